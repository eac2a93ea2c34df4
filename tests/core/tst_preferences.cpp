#include "Preferences.h"
#include "ProjectSettingKeys.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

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

private:
    QTemporaryDir m_settingsDir;
};

void TestPreferences::initTestCase()
{
    QVERIFY(m_settingsDir.isValid());
    QCoreApplication::setOrganizationName("Korvale");
    QCoreApplication::setApplicationName("OrviNet Monitor");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings settings;
    settings.setValue("Lamp library/library_path_new", "/lib/a/b/../c/");
    settings.sync();
}

void TestPreferences::storedPathIsCleanedOnCreation()
{
    Preferences* prefs = Preferences::instance();
    QVERIFY(prefs->isLampLibraryPathSet());
    QCOMPARE(*prefs->getLampLibraryPath(), QString("/lib/a/c"));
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
    QTemporaryDir dir;
    QSettings source(dir.filePath("source.ini"), QSettings::IniFormat);
    source.setValue("Environment/language", "nl");
    source.setValue("Lamp library/library_path_new", "/elsewhere");
    source.setValue("MailAccountPref/password", "secret");
    source.setValue("MailAccountPref/userName", "tech");
    source.setValue("NodeLM/10.0.0.1", "cGFzcw==");
    source.setValue("OrviNodeLM/x", "cGFzcw==");
    source.setValue("QuellonLM/y", "cGFzcw==");
    QSettings target(dir.filePath("target.ini"), QSettings::IniFormat);
    Preferences::instance()->copySettings(target, source);
    QCOMPARE(target.value("Environment/language").toString(), QString("nl"));
    QCOMPARE(target.value("MailAccountPref/userName").toString(), QString("tech"));
    QVERIFY(!target.contains("Lamp library/library_path_new"));
    QVERIFY(!target.contains("MailAccountPref/password"));
    QVERIFY(!target.contains("NodeLM/10.0.0.1"));
    QVERIFY(!target.contains("OrviNodeLM/x"));
    QVERIFY(!target.contains("QuellonLM/y"));
}

void TestPreferences::copySettingsNeverLowersLogSequence_data()
{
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
    QSettings().remove(key);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    {
        QSettings project(path, QSettings::IniFormat);
        project.setValue(key, value);
    }
    QVERIFY(Preferences::instance()->importProjectSettings(path));
    QCOMPARE(QSettings().contains(key), imported);
    if (imported)
        QCOMPARE(QSettings().value(key).toString(), value);
    QSettings().remove(key);
}

QTEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
