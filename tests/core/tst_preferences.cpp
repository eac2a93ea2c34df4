/*
 * Drives one shared Preferences instance and the QSettings store behind it through reads, writes,
 * copies and imports, then compares ProjectSettingsFile with Qt's own INI writer. Qt Test runs the
 * slots in declaration order and the early ones build on each other: initTestCase seeds an
 * uncleaned path, the first call to instance() cleans it, and the path tests after it expect the
 * cleaned form. The copy tests use INI files in temporary directories, while the import test
 * writes to the shared store and removes its key again.
 */
#include "Preferences.h"
#include "ProjectSettingKeys.h"
#include "ProjectSettingsFile.h"

#include <QColor>
#include <QFile>
#include <QRect>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

// The settings service on its own (no preferences dialog installed): store
// access, lamp-library path cleaning and signalling, project settings copy.
class TestPreferences : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void storedPathIsCleanedOnCreation();
    void setSamePathDoesNothing();
    void setUncleanedFormRewritesAndSignals();
    void lampLibraryFile();
    void setPrefUpdatesLastProjectFile();
    void pageValueFallsBackToStoreWithoutDialog();
    void copySettingsSkipsMachineAndSecretKeys();
    void copySettingsNeverLowersLogSequence_data();
    void copySettingsNeverLowersLogSequence();
    void importKeepsToolWindowKeys_data();
    void importKeepsToolWindowKeys();
    void projectSettingsTextIsQtsOwn();
    void projectSettingsCutShortFailTheSave_data();
    void projectSettingsCutShortFailTheSave();

private:
    QTemporaryDir m_settingsDir;
};

// Redirects and seeds the store before anything asks for Preferences::instance(), because the
// first path test needs the new instance to meet an uncleaned value.
void TestPreferences::initTestCase()
{
    QVERIFY(m_settingsDir.isValid());
    // A QSettings built without arguments finds its file through these two names and the path
    // below, and setPath does not affect objects that already exist. All three calls therefore
    // come before the first QSettings.
    QCoreApplication::setOrganizationName("Korvale");
    QCoreApplication::setApplicationName("OrviNet Monitor");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings settings;
    // One value holds both kinds of clutter: "b/.." cancels out and the closing slash goes, which
    // leaves "/lib/a/c".
    settings.setValue("Lamp library/library_path_new", "/lib/a/b/../c/");
    settings.sync();
}

void TestPreferences::storedPathIsCleanedOnCreation()
{
    Preferences* prefs = Preferences::instance();
    QVERIFY(prefs->isLampLibraryPathSet());
    QCOMPARE(*prefs->getLampLibraryPath(), QString("/lib/a/c"));
    // A fresh QSettings shows that the cleaned text was written back to the store and not just
    // kept in memory.
    QCOMPARE(QSettings().value("Lamp library/library_path_new").toString(), QString("/lib/a/c"));
    QCOMPARE(prefs->getLastProjectFile(), QString());
}

void TestPreferences::setSamePathDoesNothing()
{
    Preferences* prefs = Preferences::instance();
    QSignalSpy spy(prefs, &Preferences::lampLibraryPathChanged);
    prefs->setLampLibraryPath("/lib/a/c");
    QCOMPARE(spy.count(), 0);
}

// The trailing slash makes the argument differ from the stored text, so the setter goes ahead
// although cleaning gives the old value again. Listeners get one signal with equal old and new
// paths.
void TestPreferences::setUncleanedFormRewritesAndSignals()
{
    Preferences* prefs = Preferences::instance();
    QSignalSpy spy(prefs, &Preferences::lampLibraryPathChanged);
    prefs->setLampLibraryPath("/lib/a/c/");
    QCOMPARE(spy.count(), 1);
    const auto oldPath = spy.at(0).at(0).value<std::optional<QString>>();
    const auto newPath = spy.at(0).at(1).value<std::optional<QString>>();
    QCOMPARE(oldPath.value_or("none"), QString("/lib/a/c"));
    QCOMPARE(newPath.value_or("none"), QString("/lib/a/c"));
    QCOMPARE(QSettings().value("Lamp library/library_path_new").toString(), QString("/lib/a/c"));
}

void TestPreferences::lampLibraryFile()
{
    QCOMPARE(Preferences::instance()->getLampLibraryPath("declarations.xsd").value_or("none"),
             QString("/lib/a/c/declarations.xsd"));
    QVERIFY(Preferences::instance()->getDefaultLampLibraryPath().endsWith("/lamplibrary"));
}

void TestPreferences::setPrefUpdatesLastProjectFile()
{
    Preferences::instance()->setPref("EnvAuto", "lastProjectFile", "/shows/a.ovx");
    QCOMPARE(Preferences::instance()->getLastProjectFile(), QString("/shows/a.ovx"));
    QCOMPARE(Preferences::instance()->getPref("EnvAuto", "lastProjectFile").toString(),
             QString("/shows/a.ovx"));
    QVERIFY(!Preferences::instance()->getPref("EnvAuto", "noSuchKey").isValid());
}

void TestPreferences::pageValueFallsBackToStoreWithoutDialog()
{
    Preferences::instance()->setPref("DmxViewPref", "refreshFps", 25);
    QCOMPARE(Preferences::instance()->getPref("DmxView", "DmxViewPref", "refreshFps").toInt(), 25);
}

void TestPreferences::copySettingsSkipsMachineAndSecretKeys()
{
    // Declared before both stores and so destroyed after them: QSettings writes unsaved values in
    // its destructor and needs the directory to be there still.
    QTemporaryDir dir;
    QSettings source(dir.filePath("source.ini"), QSettings::IniFormat);
    source.setValue("Environment/language", "nl");
    source.setValue("Lamp library/library_path_new", "/elsewhere");
    source.setValue("Lamp library/update_server", "http://elsewhere.example/");
    source.setValue("MailAccountPref/password", "secret");
    source.setValue("MailAccountPref/userName", "tech");
    source.setValue("NodeLM/10.0.0.1", "cGFzcw==");
    source.setValue("OrviNodeLM/x", "cGFzcw==");
    source.setValue("QuellonLM/y", "cGFzcw==");
    QSettings target(dir.filePath("target.ini"), QSettings::IniFormat);
    // The target is the first argument. The filter looks at keys within a group: of
    // MailAccountPref the user name is copied and the password is not.
    Preferences::instance()->copySettings(target, source);
    QCOMPARE(target.value("Environment/language").toString(), QString("nl"));
    QCOMPARE(target.value("MailAccountPref/userName").toString(), QString("tech"));
    QVERIFY(!target.contains("Lamp library/library_path_new"));
    QVERIFY(!target.contains("Lamp library/update_server"));
    QVERIFY(!target.contains("MailAccountPref/password"));
    QVERIFY(!target.contains("NodeLM/10.0.0.1"));
    QVERIFY(!target.contains("OrviNodeLM/x"));
    QVERIFY(!target.contains("QuellonLM/y"));
}

void TestPreferences::copySettingsNeverLowersLogSequence_data()
{
    // QVariant columns let a row say "nothing stored" with an invalid value. The larger number is
    // expected: 40 and 7 give 40, whichever side holds the 40.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("fromProject");
    QTest::addColumn<qulonglong>("expected");
    QTest::newRow("older project keeps ours") << QVariant(40) << QVariant(7) << 40ull;
    QTest::newRow("newer project wins") << QVariant(7) << QVariant(40) << 40ull;
    QTest::newRow("none stored yet") << QVariant() << QVariant(12) << 12ull;
}

void TestPreferences::copySettingsNeverLowersLogSequence()
{
    QFETCH(QVariant, stored);
    QFETCH(QVariant, fromProject);
    QFETCH(qulonglong, expected);
    QTemporaryDir dir;
    QSettings source(dir.filePath("project.ini"), QSettings::IniFormat);
    source.setValue("RdmLogPref/logSequenceNo", fromProject);
    QSettings target(dir.filePath("store.ini"), QSettings::IniFormat);
    // Storing an invalid QVariant would still create the key, so the row without a stored number
    // leaves it out altogether.
    if (stored.isValid())
        target.setValue("RdmLogPref/logSequenceNo", stored);
    Preferences::instance()->copySettings(target, source);
    QCOMPARE(target.value("RdmLogPref/logSequenceNo").toULongLong(), expected);
}

// Keys of tool windows and production tests that no page owns still come in with a project on a
// machine that never stored them, when their value has the key's type.
void TestPreferences::importKeepsToolWindowKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("imported");
    QTest::newRow("patch window level") << "RdmPatchWidget/OverRuleLevel"
                                        << "40" << true;
    QTest::newRow("patch window flag") << "RdmPatchWidget/OverRule"
                                       << "true" << true;
    QTest::newRow("flag of another type") << "RdmPatchWidget/OverRule"
                                          << "maybe" << false;
    QTest::newRow("level of another type") << "RdmPatchWidget/OverRuleLevel"
                                           << "x" << false;
    QTest::newRow("upgrade reset") << "RdmRideRoror/ResetAfterUpgrade"
                                   << "true" << true;
    // Both the group and the key carry a number, 12 and 3 here. The next three rows break one of
    // them at a time: 12 missing, "x" in place of 12, "x" in place of 3.
    QTest::newRow("numbered group and key") << "Test-Quellon 12/ip3"
                                            << "127.0.0.5" << true;
    QTest::newRow("group without its number") << "Test-Quellon /ip3"
                                              << "127.0.0.5" << false;
    QTest::newRow("group with a word for its number") << "Test-Quellon x/ip3"
                                                      << "127.0.0.5" << false;
    QTest::newRow("key with a word for its number") << "Test-Quellon 12/ipx"
                                                    << "127.0.0.5" << false;
    QTest::newRow("unknown key of a known group") << "RdmPatchWidget/other"
                                                  << "1" << false;
    QTest::newRow("hub test") << "Test-Hub210/testip4"
                              << "127.0.0.9" << true;
    QTest::newRow("splitter test") << "RideRoror210/quick"
                                   << "false" << true;
}

void TestPreferences::importKeepsToolWindowKeys()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, imported);
    // The store outlives the rows, so a value left by a row that stopped early would make
    // contains() true without any import.
    QSettings().remove(key);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    {
        // The inner scope destroys the QSettings, which writes the file before the import opens
        // it.
        QSettings project(path, QSettings::IniFormat);
        project.setValue(key, value);
    }
    // A refused key does not make the import fail: true is expected in each row, and contains()
    // tells whether the key came in.
    QVERIFY(Preferences::instance()->importProjectSettings(path));
    QCOMPARE(QSettings().contains(key), imported);
    if (imported)
        QCOMPARE(QSettings().value(key).toString(), value);
    QSettings().remove(key);
}

namespace {

// Values of every kind the store holds, with the escapes Qt's writer makes.
QMap<QString, QVariant> variedSettings()
{
    // "top level" has no group and goes under Qt's General section, from which the real group
    // "general" must be kept apart. The slash and percent sign in "a/b%c" need escaping, as does a
    // leading "@" in text, which otherwise marks a typed value. The byte array is given its length
    // because of the embedded zero. The "1" after \x01 is a separate literal, since the compiler
    // would read it as part of the hex escape.
    return {{"GeneralProjInfoPref/projectName", QString("Show; \"main\" = stage\\2 ")},
            {"GeneralProjInfoPref/notes", QString("line\nnext\ttab \u00e9t\u00e9 \u4e2d @at\x01"
                                                  "1")},
            {"RdmTimingPref/outletTrafficTime", 200},
            {"RdmTimingPref/keepAlive", true},
            {"RdmLogPref/logSequenceNo", qulonglong(1234567890123ULL)},
            {"DmxViewPref/viewBackground", QColor(10, 20, 30)},
            {"Window/geometry", QByteArray("\x01\xff\0()", 6)},
            {"Window/rect", QRect(1, 2, 3, 4)},
            {"Lists/names", QStringList{"a", "b,c", "@d"}},
            {"Lists/empty", QStringList()},
            {"Lists/one", QStringList{"only"}},
            {"top level", QString("x")},
            {"general/odd", QString("y")},
            {"Deep/a/b%c", QString("z")},
            {"Empty/value", QString()}};
}

// Gives an empty array when the file can't be opened, so a missing file and an empty one look
// alike.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The project's settings.ini is rendered by the program itself (so that the
// written size can be checked) and must read as Qt's own file does.
void TestPreferences::projectSettingsTextIsQtsOwn()
{
    QTemporaryDir directory;
    const QMap<QString, QVariant> values = variedSettings();
    {
        QSettings qt(directory.filePath("qt.ini"), QSettings::IniFormat);
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            qt.setValue(it.key(), it.value());
    }
    QCOMPARE(ProjectSettingsFile::render(values), readAll(directory.filePath("qt.ini")));
    QString cause;
    QVERIFY2(ProjectSettingsFile::write(directory.filePath("own.ini"), values, &cause), qPrintable(cause));
    QCOMPARE(readAll(directory.filePath("own.ini")), readAll(directory.filePath("qt.ini")));
}

void TestPreferences::projectSettingsCutShortFailTheSave_data()
{
    // Bytes taken off the end of the rendered text. 2 removes the last "0" and the line break,
    // leaving a number that still reads well; 1 removes just the line break, so the value is whole
    // and yet the save must fail; 100000 exceeds the length and gives a limit of 0.
    QTest::addColumn<int>("cut");
    QTest::newRow("inside the last line") << 2;
    QTest::newRow("before the last line break") << 1;
    QTest::newRow("at the start") << 100000;
}

// A file-size limit stands in for a disk that fills: "outletTrafficTime=20"
// instead of 200 used to be saved and reported as success.
void TestPreferences::projectSettingsCutShortFailTheSave()
{
    QFETCH(int, cut);
    QTemporaryDir directory;
    const QString path = directory.filePath("settings.ini");
    const QMap<QString, QVariant> values{{"GeneralProjInfoPref/projectName", QString("Old")},
                                         {"RdmTimingPref/outletTrafficTime", 200}};
    const QByteArray text = ProjectSettingsFile::render(values);
    // The cuts count from the end, so the number has to be on the last line. QMap sorts by key,
    // which puts RdmTimingPref after GeneralProjInfoPref.
    QVERIFY(text.endsWith("outletTrafficTime=200\n"));
    QString cause;
    // An earlier good save, so that there is content a failed one could damage.
    QVERIFY(ProjectSettingsFile::write(path, {{"Old/key", 1}}, &cause));
    const QByteArray before = readAll(path);

    // Past the limit a write fails with EFBIG instead of the signal.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Only the soft limit is lowered. The hard limit keeps its value, because the soft one can't
    // be raised again beyond it.
    rlimit limited = previous;
    limited.rlim_cur = rlim_t(qMax(0, text.size() - cut));
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The result is kept for later: a failing QVERIFY returns from the function at once and would
    // leave the whole process under the limit.
    const bool written = ProjectSettingsFile::write(path, values, &cause);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &previous), 0);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(!written);
    QVERIFY2(cause.contains("File too large"), qPrintable(cause));
    // The failed save must leave the earlier file as it was, and the listing below allows no
    // partial or temporary file beside it.
    QCOMPARE(readAll(path), before);
    QCOMPARE(QDir(directory.path()).entryList(QDir::Files), QStringList{"settings.ini"});
}

QTEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
