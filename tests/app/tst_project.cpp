/*
 * Runs new, open, save and save-as through the GlobalVar singleton and then compares the archive,
 * the settings store, the working directory and the recorded dialogs with what was there before.
 * The singleton, the settings and the dialogs object live for the whole run, so a test first
 * brings the project into a known state, resets the recorder, and then calls the operation it
 * examines. Packing goes through archiveDirectory for crafted projects and through the save itself
 * for ordinary ones, while a separate Python reader inspects the result. Cases that need a full or
 * read-only disk start this same binary again in a private mount namespace and judge it by its
 * exit code and its PASS line.
 */
#include "ArtNetProtocol.h"
#include "GlobalVar.h"
#include "KeptProjectFiles.h"
#include "NetworkPeer.h"
#include "NonRegularFiles.h"
#include "Preferences.h"
#include "ProfileMap.h"
#include "ProjectArchiveFile.h"
#include "ProjectDialogBoxes.h"
#include "ProjectDialogs.h"
#include "RdmControl.h"
#include "RdmDevice.h"
#include "RdmDeviceTreeModel.h"
#include "RdmManCustomPid.h"
#include "RdmSensorTableModel.h"
#include "TestLampLibrary.h"
#include "ZipArchive.h"
#include "ZipTestArchives.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QJsonArray>
#include <QMessageBox>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <ctime>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The operator, scripted: answers questions and file dialogs and records
// every box and the wait cursor.
class ScriptedDialogs : public ProjectDialogs
{
public:
    // The question is recorded before the answer is given, so a test can check the wording even
    // when the answer is Cancel.
    bool confirm(const QString& text) override
    {
        questions << text;
        return confirmAnswer;
    }
    KeptFileChoice keepOrReplace(const QString& text) override
    {
        keptQuestions << text;
        return keptAnswer;
    }
    QString openFileName(const QString& caption, const QString& filter) override
    {
        // Open and save dialogs share one list of triples: caption, proposed name, filter. An open
        // proposes no name, so its middle element is a null string, and the comparisons in the
        // tests rely on that position.
        fileDialogs << QStringList{caption, QString(), filter};
        return openAnswer;
    }
    QString saveFileName(const QString& caption, const QString& proposedName, const QString& filter) override
    {
        fileDialogs << QStringList{caption, proposedName, filter};
        return saveAnswer;
    }
    void warning(const QString& title, const QString& text) override
    {
        // The box is stored twice: here with kind, title and text at indexes 0, 1 and 2, which the
        // tests address by number, and in events, where just its place relative to the wait cursor
        // counts.
        boxes << QStringList{"warning", title, text};
        events << "warning";
    }
    void critical(const QString& title, const QString& text) override
    {
        boxes << QStringList{"critical", title, text};
        events << "critical";
    }
    void setBusy(bool busy) override
    {
        // The parameter hides the member of the same name, so the list has to be reached through
        // this.
        this->busy << busy;
        events << (busy ? "busy" : "idle");
    }

    // Assigning a fresh object clears the records and also puts the answers back to their
    // defaults. A test must therefore set its answers after the reset, not before. The object
    // keeps its address, so the pointer handed to the application state stays valid.
    void reset() { *this = ScriptedDialogs(); }

    bool confirmAnswer = true;
    // Keep is the default here as in the real box, so a save that asks unexpectedly leaves the
    // kept file as it was, and the question shows up in keptQuestions.
    KeptFileChoice keptAnswer = KeptFileChoice::Keep;
    QStringList keptQuestions;
    // Left null, the two file names act as a cancelled file dialog.
    QString openAnswer;
    QString saveAnswer;
    QStringList questions;
    QList<QStringList> fileDialogs;
    QList<QStringList> boxes;
    // One entry for each setBusy call. The cleanup after each test function counts true against
    // false, so an operation that returns early without ending the wait cursor fails there.
    QList<bool> busy;
    QStringList events; // boxes and wait cursor, in the order they came
};

// The preferences dialog as the settings service sees it, counting what the
// project operations ask of it.
class CountingPages : public PreferencePages
{
public:
    // The page name is ignored and the value is read straight from the settings store, so this
    // object holds no copies that could differ from what the project operations wrote.
    QVariant getPref(const QString&, const QString& group, const QString& key) const override
    {
        return Preferences::instance()->getPref(group, key);
    }
    // There are no edited widgets behind these pages, hence nothing to write back before a save.
    void saveAllSettings() override {}
    void reloadSettings() override { ++reloads; }
    void clearProjectSettings() override { ++clears; }
    PreferenceDialog* dialog() override { return nullptr; }

    // The counts run on through the whole test run, as the reset of the dialogs doesn't touch
    // them. A test takes the value first and expects it plus one afterwards.
    int reloads = 0;
    int clears = 0;
};

// In alphabetical order, because the save test compares this list with the archive's entry names
// element by element. The file names without the folder also supply the rows of the
// unwritable-file test, so a new project file added here is covered there as well.
const QStringList projectEntries{"OrviNetData/generators.xml",   "OrviNetData/lampschedule.xml",
                                 "OrviNetData/networkdata.xml",  "OrviNetData/profilemap.xml",
                                 "OrviNetData/rdmcontainer.xml", "OrviNetData/rdmschedule.xml",
                                 "OrviNetData/settings.ini"};

} // namespace

// New, open, save and save-as of a project, its archive on disk and the
// project log, driven through the application state object.
class TestProject : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls these three by name: the first once before the tests, the other two around
    // each test function and each data row.
    void initTestCase();
    void init();
    void cleanup();

    // The test functions run in the order of their declaration, and a function ending in _data
    // supplies the rows for the one without that ending. Projects, settings and logged data left
    // by one test are what the next one starts with.
    void dataDirectoryIsPrivate();
    void saveWithoutNameWritesProjectArchive();
    void openRestoresSavedValues();
    void secretsNeverTravelWithAProject();
    void cancelledSaveAsChangesNothing();
    void saveAsAddsProjectExtension_data();
    void saveAsAddsProjectExtension();
    void newProject_data();
    void newProject();
    void openDialog_data();
    void openDialog();
    void openLastProject();
    void refusedArchiveLeavesProjectUntouched_data();
    void refusedArchiveLeavesProjectUntouched();
    void openAfterBiggerProjectLoadsNoOldFiles();
    void ownerFileUnwritableFailsTheSave_data();
    void ownerFileUnwritableFailsTheSave();
    void failedSaveKeepsOldArchive_data();
    void failedSaveKeepsOldArchive();
    void fullOrReadOnlyFileSystemKeepsOldArchive();
    void withoutDialogsNothingIsAskedOrChanged();
    void questionBox_data();
    void questionBox();
    void waitCursorAndInstall();
    void projectLogsOfOneSecondShareAFile();
    void projectLogTime_data();
    void projectLogTime();
    void missingLogLocationIsReportedOncePerCondition();
    void unparsableProjectLogIsLeftAlone();
    void projectLogWriteFailureGoesToDebugLog();
    void projectLogMakesItsFolder();
    void hostileXmlStopsTheOpen_data();
    void hostileXmlStopsTheOpen();
    void filesNoLoaderReadsAreNotChecked();
    void unloadedFilesAreNamedAfterTheOpen_data();
    void unloadedFilesAreNamedAfterTheOpen();
    void unloadedFileIsKeptThroughSaves_data();
    void unloadedFileIsKeptThroughSaves();
    void onlyTheOperatorsContentIsAskedAbout_data();
    void onlyTheOperatorsContentIsAskedAbout();
    void keptFileQuestionBox_data();
    void keptFileQuestionBox();
    void noRegularFileIsNamedAndNeverWaitedOn_data();
    void noRegularFileIsNamedAndNeverWaitedOn();
    void lastProjectFileIsStoredAfterTheLoaders();
    void fixtureTypeThatContainsItselfIsNamed();
    void fixtureTypeThatMultipliesIsNamedAtOnce();
    void fullTemporaryFolderFailsSaveAndOpen();
    void projectSettingsAreTakenWithCare_data();
    void projectSettingsAreTakenWithCare();

private:
    static GlobalVar& global() { return GlobalVar::instance(); }
    // The cast holds because initTestCase installs a factory that makes CountingPages before the
    // pages are first asked for. Using this earlier, or with another factory, would make the cast
    // invalid.
    static CountingPages* pages() { return static_cast<CountingPages*>(Preferences::instance()->pages()); }
    static void setSetting(const QString& group, const QString& key, const QVariant& value)
    {
        // Writes through the application's own preferences object, not through a separate
        // QSettings, so the code under test sees the value the way it would after an edit by the
        // operator.
        Preferences::instance()->setPref(group, key, value);
    }
    static QVariant setting(const QString& group, const QString& key)
    {
        return Preferences::instance()->getPref(group, key);
    }
    static QByteArray readFile(const QString& path);
    static void writeFile(const QString& path, const QByteArray& data);
    // Relative path and bytes of every file under directory.
    static QMap<QString, QByteArray> contentsOf(const QString& directory);
    static QStringList stagingDirectories();
    QString savedProject(const QString& name);
    void runFileSystemChild(const QString& directory);
    void runFullTemporaryChild(const QString& outer);
    // Why no tmpfs can be mounted in a private mount namespace here; empty
    // when one can.
    static QString tmpfsUnavailable(const QString& mountPoint);
    // Re-runs the test function inside a private mount namespace over a
    // tmpfs of size at mountPoint, and checks that it passed there.
    void runInTmpfs(const QString& function, const QString& mountPoint, const QString& size,
                    const QProcessEnvironment& environment);
    // An archive of the open project's files with file replaced by bytes
    // (removed when bytes is null).
    QString projectWith(const QString& name, const QString& file, const QByteArray& bytes);

    // Holds the settings of this run. As a member it outlives the test functions, so the
    // redirected settings files stay in place until the test object is gone.
    QTemporaryDir m_settings;
    QTemporaryDir m_work;
    // Holds the archives built once in initTestCase. They are kept apart from m_work, so the tests
    // that write projects can't replace them.
    QTemporaryDir m_archives;
    // The application state gets the address of this object, not the object itself, so it must
    // stay alive for as long as it is installed.
    ScriptedDialogs m_dialogs;
};

void TestProject::initTestCase()
{
    // The redirection must come before the first QSettings object is made, since setPath has no
    // effect on existing ones. Both formats are redirected, so the tests neither read nor change
    // the settings of the user who runs them.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
    // A QSettings object made without arguments finds its file by these two names. They have to be
    // set before the preferences are first touched, or the direct QSettings() calls below and the
    // application could look at different files.
    QCoreApplication::setOrganizationName("Korvale");
    QCoreApplication::setApplicationName("OrviNet Monitor");
    // A zone far from UTC, so that local and UTC time stamps differ.
    qputenv("TZ", "Asia/Kathmandu");
    // Makes the C library take up the changed TZ variable. Without it, a zone that was already
    // read could stay in force, and the log tests couldn't tell local time from UTC.
    tzset();
    // Must come before the first call of pages(), which casts to the type this factory makes.
    Preferences::setPagesFactory([]() -> PreferencePages* { return new CountingPages; });
    global().setProjectDialogs(&m_dialogs);
    QVERIFY(pages());

    // A missing interpreter fails the whole run instead of skipping tests, because the refusal
    // tests would otherwise find none of their archives.
    QVERIFY2(!ZipTestArchives::python().isEmpty(), "python3 builds and inspects the test archives");
    {
        QString error;
        // Each name in this list becomes an archive that the refusal test opens as the name
        // followed by .zip, so the names must match the kind column there. The second path is a
        // place outside any project folder, and that test checks afterwards that no file has
        // appeared at it.
        QVERIFY2(ZipTestArchives::build({"dotdot", "absolute", "backslash", "drive letter", "size lies small",
                                         "bad crc", "bomb", "truncated end record", "overlong comment length",
                                         "not a zip", "empty file", "not a project"},
                                        m_archives.path(), m_work.filePath("abs_evil"), &error),
                 qPrintable(error));
    }
}

void TestProject::init()
{
    // The dialogs are installed again each time because one test takes them away. Without this
    // line and the next, the tests after it would run with nobody to answer.
    m_dialogs.reset();
    global().setProjectDialogs(&m_dialogs);
}

void TestProject::cleanup()
{
    // Every wait cursor shown was taken away again.
    QCOMPARE(m_dialogs.busy.count(true), m_dialogs.busy.count(false));
}

QByteArray TestProject::readFile(const QString& path)
{
    // An unreadable file gives a marker text instead of empty bytes, so in a comparison a file
    // that is gone can't pass for one that is there but empty.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

void TestProject::writeFile(const QString& path, const QByteArray& data)
{
    // Creates the missing parent folders, which lets callers name nested paths such as
    // extra/notes.xml directly. A failed check in this helper leaves the helper but not its
    // caller; the test is still marked as failed. The data reaches the disk when the file object
    // closes at the end.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(data), qint64(data.size()));
}

QMap<QString, QByteArray> TestProject::contentsOf(const QString& directory)
{
    QMap<QString, QByteArray> contents;
    // Hidden files are included so that leftovers with a leading dot are noticed too. Empty
    // folders leave no trace in the result. The map is sorted by relative path, which is why its
    // keys can be compared with a plain sorted list.
    QDirIterator it(directory, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        contents.insert(QDir(directory).relativeFilePath(path), readFile(path));
    }
    return contents;
}

QStringList TestProject::stagingDirectories()
{
    // Lists each matching folder in the temporary directory. The refusal test takes the list
    // before and after an open, and an unpacking folder left behind by a refused archive would
    // appear as an extra entry.
    return QDir::temp().entryList(QStringList{"OrviNetMonitor-*"}, QDir::Dirs | QDir::Hidden);
}

// Saves the current project as name in the work directory.
QString TestProject::savedProject(const QString& name)
{
    // Besides writing the archive, save-as makes it the open project and stores it as the last
    // one, so the call also decides which project is current. A failed save returns a null string,
    // which each caller must check before it uses the path.
    const QString path = m_work.filePath(name);
    if (!global().saveDataAs(path))
        return QString();
    return path;
}

void TestProject::dataDirectoryIsPrivate()
{
    const QString data = global().projectDataDirectory();
    QCOMPARE(QFileInfo(data).fileName(), QString("OrviNetData"));
    QVERIFY(QFileInfo(data).isDir());
    // The folder named OrviNetData gives the archive entries their common prefix. The private
    // folder is its parent, and the name and the permissions are checked on that one.
    const QString staging = QFileInfo(data).path();
    QVERIFY(QDir(staging) != QDir::temp());
    QVERIFY2(QFileInfo(staging).fileName().startsWith("OrviNetMonitor-"), qPrintable(staging));
    struct stat status;
    QCOMPARE(::stat(QFile::encodeName(staging).constData(), &status), 0);
    // The mask removes the file type bits and leaves the permission bits. 0700 means the owner may
    // do everything and group and others nothing, so other users of the machine can't read a
    // project while it is being worked on.
    QCOMPARE(int(status.st_mode & 0777), 0700);
    QCOMPARE(status.st_uid, ::geteuid());
}

void TestProject::saveWithoutNameWritesProjectArchive()
{
    // A new project has no file name, which makes the plain save further down ask for one. The
    // question that newData asks is then dropped from the record, so the later comparisons see the
    // save alone.
    QVERIFY(global().newData());
    m_dialogs.reset();
    QVERIFY(global().projectFileName().isEmpty());
    setSetting("GeneralProjInfoPref", "projectName", "Stage A");
    // These values are planted to be searched for in the saved settings. The mail password and the
    // three groups of node entries belong to the machine, as does the library path set below, and
    // none of them may appear in the archive.
    setSetting("MailAccountPref", "password", "secret-mail");
    setSetting("NodeLM", "10.0.0.1", "c2VjcmV0LW5vZGU=");
    setSetting("OrviNodeLM", "10.0.0.2", "c2VjcmV0LW9ydmk=");
    setSetting("QuellonLM", "10.0.0.3", "c2VjcmV0LXF1ZQ==");
    Preferences::instance()->setLampLibraryPath("/opt/lamps-here");

    const QString path = m_work.filePath("first.ovx");
    m_dialogs.saveAnswer = path;
    // The spies are attached after the set-up, so their counts belong to this one save: one change
    // of the file name, and savingData twice, true at the start and false at the end.
    QSignalSpy names(&global(), &GlobalVar::projectFileNameChanged);
    QSignalSpy saving(&global(), &GlobalVar::savingData);
    QVERIFY(global().saveData());

    // Exactly one file dialog, with the default name offered because the project had none yet.
    QCOMPARE(m_dialogs.fileDialogs,
             (QList<QStringList>{{"Save File As", "untitled.ovx", "OrviNet Project (*.ovx)"}}));
    QCOMPARE(global().projectFileName(), path);
    QCOMPARE(setting("EnvAuto", "lastProjectFile").toString(), path);
    QCOMPARE(names.count(), 1);
    QCOMPARE(saving.count(), 2);
    QCOMPARE(saving.at(0).at(0).toBool(), true);
    QCOMPARE(saving.at(1).at(0).toBool(), false);
    QCOMPARE(m_dialogs.busy, (QList<bool>{true, false}));
    QVERIFY(m_dialogs.boxes.isEmpty());

    QString error;
    // The archive is read by Python's zip code, not by the program's own unpacker, so an error
    // shared by the packer and the unpacker can't hide here.
    const QJsonObject seen = ZipTestArchives::inspect(path, &error);
    QVERIFY2(!seen.isEmpty(), qPrintable(error));
    QCOMPARE(seen.value("comment").toString(), QString("This is a OrviNetMonitor project archieve"));
    // Python's testzip returns the name of the first damaged entry and nothing when all checksums
    // agree, so null is the good result and any text is printed as the cause.
    QVERIFY2(seen.value("testzip").isNull(), qPrintable(seen.value("testzip").toString()));
    QVERIFY(seen.value("deflated").toBool());
    QStringList entries;
    for (const QJsonValue& name : seen.value("names").toArray())
        entries << name.toString();
    QCOMPARE(entries, projectEntries);
    const QString ini = seen.value("settings").toString();
    QVERIFY2(ini.contains("projectName=Stage A"), qPrintable(ini));
    // Both keys and values are searched for. The text c2VjcmV0 is the beginning that the three
    // node values share, so one search covers all of them, whatever key they might be stored
    // under.
    for (const char* secret : {"secret-mail", "password", "NodeLM", "OrviNodeLM", "QuellonLM", "c2VjcmV0",
                               "library_path_new", "lamps-here"})
        QVERIFY2(!ini.contains(secret), secret);
}

void TestProject::openRestoresSavedValues()
{
    setSetting("GeneralProjInfoPref", "projectName", "Stage B");
    setSetting("Environment", "language", "nl");
    setSetting("DmxViewPref", "displayMode", 2);
    Preferences::instance()->setLampLibraryPath("/opt/lamps-one");
    const QString path = savedProject("restore.ovx");
    QVERIFY(!path.isEmpty());
    // The folder and its contents are remembered now because the open below replaces the working
    // directory, after which the old one can't be read any more.
    const QString savedDirectory = global().projectDataDirectory();
    const QMap<QString, QByteArray> saved = contentsOf(savedDirectory);
    QCOMPARE(saved.keys().size(), projectEntries.size());

    setSetting("GeneralProjInfoPref", "projectName", "Changed");
    setSetting("Environment", "language", "de");
    setSetting("DmxViewPref", "displayMode", 0);
    // This value is not part of the project file, so it has to survive the open, in contrast to
    // the three values above it, which must return to what was saved. The library path in the next
    // line follows the same rule.
    setSetting("MailAccountPref", "password", "typed-after-save");
    Preferences::instance()->setLampLibraryPath("/opt/lamps-two");
    const int reloads = pages()->reloads;
    // Each owner of project data must announce its clearing exactly once. None would mean that
    // data of the earlier project stays in view; two would mean that it is cleared again during or
    // after the load.
    QSignalSpy showCleared(&global().showData(), &ShowData::lampDeviceDataCleared);
    QSignalSpy rdmCleared(&global().rdmDeviceData(), &RdmDeviceData::rdmDeviceDataCleared);
    QSignalSpy generatorsCleared(&global().generatorData(), &GeneratorData::generatorDataCleared);

    QVERIFY(global().openDataFile(path));
    QCOMPARE(global().projectFileName(), path);
    QCOMPARE(setting("GeneralProjInfoPref", "projectName").toString(), QString("Stage B"));
    QCOMPARE(setting("Environment", "language").toString(), QString("nl"));
    QCOMPARE(setting("DmxViewPref", "displayMode").toInt(), 2);
    QCOMPARE(setting("MailAccountPref", "password").toString(), QString("typed-after-save"));
    QCOMPARE(*Preferences::instance()->getLampLibraryPath(), QString("/opt/lamps-two"));
    // The path is checked in the preferences object and in the store as well, so a value that was
    // restored in only one of the two places would be noticed.
    QCOMPARE(setting("Lamp library", "library_path_new").toString(), QString("/opt/lamps-two"));
    QCOMPARE(setting("EnvAuto", "lastProjectFile").toString(), path);
    QCOMPARE(pages()->reloads, reloads + 1);
    QCOMPARE(showCleared.count(), 1);
    QCOMPARE(rdmCleared.count(), 1);
    QCOMPARE(generatorsCleared.count(), 1);

    // The project's files are back, in a fresh working directory; the old
    // one is gone.
    QVERIFY(global().projectDataDirectory() != savedDirectory);
    QCOMPARE(contentsOf(global().projectDataDirectory()), saved);
    QVERIFY(!QFileInfo::exists(savedDirectory));
}

void TestProject::secretsNeverTravelWithAProject()
{
    // A project file from elsewhere that carries secrets and a library path.
    const QString source = m_work.filePath("foreign-src");
    {
        // QSettings creates the folder when it writes, so no mkpath is needed. The inner block
        // ends the object's life, and the explicit sync with the status check makes sure that the
        // file is complete before it is packed.
        QSettings ini(source + "/settings.ini", QSettings::IniFormat);
        ini.setValue("GeneralProjInfoPref/projectName", "Foreign");
        ini.setValue("MailAccountPref/password", "evil-mail");
        ini.setValue("NodeLM/10.0.0.9", "ZXZpbC1ub2Rl");
        ini.setValue("OrviNodeLM/10.0.0.8", "ZXZpbC1vcnZp");
        ini.setValue("QuellonLM/10.0.0.7", "ZXZpbC1xdWU=");
        ini.setValue("Lamp library/library_path_new", "/evil/lamps");
        // An update server of the project's choosing would install its library here.
        ini.setValue("Lamp library/update_server", "http://evil.example/");
        // The interface the other machine joined on: no business of this one.
        ini.setValue("Network/interface", "evil0");
        ini.setValue("Network/ip", "10.66.66.66");
        ini.setValue("Network/mac", "02:ee:71:00:00:01");
        ini.sync();
        QCOMPARE(ini.status(), QSettings::NoError);
    }
    const QString foreign = m_work.filePath("foreign.ovx");
    QString error;
    QVERIFY2(archiveDirectory(foreign, source, "This is a OrviNetMonitor project archieve", &error),
             qPrintable(error));

    setSetting("MailAccountPref", "password", "mine");
    setSetting("NodeLM", "10.0.0.9", "bWluZQ==");
    Preferences::instance()->setLampLibraryPath("/opt/my-lamps");
    setSetting("Lamp library", "update_server", "http://127.0.0.1:9/");
    QSettings().remove("OrviNodeLM");
    QSettings().remove("QuellonLM");
    QSettings().remove("Network");
    // The network group is written directly and with values unlike the foreign ones, so each of
    // the three comparisons after the open can tell whose value is in the store.
    QSettings().setValue("Network/interface", "lo");
    QSettings().setValue("Network/ip", "127.0.0.1");
    QSettings().setValue("Network/mac", "02:00:00:00:00:01");

    QVERIFY(global().openDataFile(foreign));
    QCOMPARE(QSettings().value("Network/interface").toString(), QString("lo"));
    QCOMPARE(QSettings().value("Network/ip").toString(), QString("127.0.0.1"));
    QCOMPARE(QSettings().value("Network/mac").toString(), QString("02:00:00:00:00:01"));
    // The ordinary project value must arrive. Without this check an open that ignored the settings
    // file altogether would pass the rest of the test.
    QCOMPARE(setting("GeneralProjInfoPref", "projectName").toString(), QString("Foreign"));
    QCOMPARE(setting("MailAccountPref", "password").toString(), QString("mine"));
    QCOMPARE(setting("NodeLM", "10.0.0.9").toString(), QString("bWluZQ=="));
    // An invalid value means that the key isn't there at all, which is stricter than comparing
    // with an empty text.
    QVERIFY(!setting("OrviNodeLM", "10.0.0.8").isValid());
    QVERIFY(!setting("QuellonLM", "10.0.0.7").isValid());
    QCOMPARE(*Preferences::instance()->getLampLibraryPath(), QString("/opt/my-lamps"));
    QCOMPARE(setting("Lamp library", "update_server").toString(), QString("http://127.0.0.1:9/"));
    QCOMPARE(Preferences::instance()->getLampLibraryUpdateServer(), QString("http://127.0.0.1:9/"));

    // Saved again, the foreign secrets are not passed on either.
    QVERIFY(global().saveData());
    // The foreign archive is now the open project, so the save has overwritten it, and what is
    // inspected here is the program's own output.
    const QJsonObject seen = ZipTestArchives::inspect(foreign, &error);
    QVERIFY2(!seen.isEmpty(), qPrintable(error));
    const QString ini = seen.value("settings").toString();
    QVERIFY2(ini.contains("projectName=Foreign"), qPrintable(ini));
    // The list mixes foreign values, this machine's own values and the names of keys and groups. A
    // saved project must carry neither what it brought along nor what it could have picked up
    // here.
    for (const char* secret :
         {"evil", "ZXZpbC", "bWluZQ", "password", "NodeLM", "OrviNodeLM", "QuellonLM", "library_path_new",
          "update_server", "[Network]", "127.0.0.1", "02:00:00:00:00:01"})
        QVERIFY2(!ini.contains(secret), secret);
    // Takes the made-up interface out of the store again, so later tests don't run with it.
    QSettings().remove("Network");
}

void TestProject::cancelledSaveAsChangesNothing()
{
    const QString path = savedProject("keep-name.ovx");
    QVERIFY(!path.isEmpty());
    const QByteArray before = readFile(path);
    m_dialogs.reset();
    // A null name is what a cancelled file dialog returns.
    m_dialogs.saveAnswer = QString();
    QSignalSpy names(&global(), &GlobalVar::projectFileNameChanged);
    QSignalSpy saving(&global(), &GlobalVar::savingData);

    // Called without a path, save-as asks for one; savedProject uses the form with a path, which
    // doesn't. The dialog proposes the current project's full path, and since it is cancelled,
    // even the signal that a save has begun must not be sent.
    QVERIFY(!global().saveDataAs());
    QCOMPARE(m_dialogs.fileDialogs, (QList<QStringList>{{"Save File As", path, "OrviNet Project (*.ovx)"}}));
    QCOMPARE(global().projectFileName(), path);
    QCOMPARE(setting("EnvAuto", "lastProjectFile").toString(), path);
    QCOMPARE(names.count(), 0);
    QCOMPARE(saving.count(), 0);
    QCOMPARE(readFile(path), before);
    QVERIFY(m_dialogs.boxes.isEmpty());
}

void TestProject::saveAsAddsProjectExtension_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("no extension") << "show1"
                                  << "show1.ovx";
    QTest::newRow("project extension") << "show2.ovx"
                                       << "show2.ovx";
    QTest::newRow("other extension kept") << "show3.zip"
                                          << "show3.zip";
    // The extension is looked for in the file name, not in the whole path. Here v1.2/show4 has a
    // dot, but it belongs to the folder, so show4 counts as having no extension and becomes
    // show4.ovx.
    QTest::newRow("dot only in the folder") << "v1.2/show4"
                                            << "v1.2/show4.ovx";
}

// A name typed without extension is saved with the project's, so that Open
// Project's filter shows it.
void TestProject::saveAsAddsProjectExtension()
{
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    // The folder for the row with a dot in its path must exist, since a save into a missing
    // directory fails. For the other rows the call changes nothing that matters.
    QVERIFY(QDir().mkpath(m_work.filePath("v1.2")));
    m_dialogs.saveAnswer = m_work.filePath(typed);
    QSignalSpy names(&global(), &GlobalVar::projectFileNameChanged);
    QVERIFY(global().saveDataAs());
    const QString expected = m_work.filePath(saved);
    QCOMPARE(global().projectFileName(), expected);
    QCOMPARE(setting("EnvAuto", "lastProjectFile").toString(), expected);
    QCOMPARE(names.count(), 1);
    QVERIFY(QFileInfo(expected).isFile());
    // Where an extension was added, no second file may remain under the name as typed.
    if (typed != saved)
        QVERIFY(!QFileInfo::exists(m_work.filePath(typed)));
    QVERIFY(QFile::remove(expected));
}

void TestProject::newProject_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("Cancel keeps the project") << false;
    QTest::newRow("OK clears it") << true;
}

void TestProject::newProject()
{
    QFETCH(bool, answer);
    const QString path = savedProject("before-new.ovx");
    QVERIFY(!path.isEmpty());
    // A file deep in subfolders makes sure that clearing the project removes whole folder trees,
    // not just the files at the top of the working directory. After Cancel the same file has to be
    // there still.
    writeFile(global().projectDataDirectory() + "/Lamps/Maker/Spot/main.xml", "<Device/>");
    const QMap<QString, QByteArray> before = contentsOf(global().projectDataDirectory());
    const int clears = pages()->clears;
    QSignalSpy showCleared(&global().showData(), &ShowData::lampDeviceDataCleared);
    QSignalSpy rdmCleared(&global().rdmDeviceData(), &RdmDeviceData::rdmDeviceDataCleared);
    QSignalSpy generatorsCleared(&global().generatorData(), &GeneratorData::generatorDataCleared);
    m_dialogs.reset();
    m_dialogs.confirmAnswer = answer;

    QCOMPARE(global().newData(), answer);
    QCOMPARE(m_dialogs.questions, QStringList{"This will clear your complete project"});
    if (!answer) {
        QCOMPARE(global().projectFileName(), path);
        QCOMPARE(contentsOf(global().projectDataDirectory()), before);
        // Counts can't be negative, so a sum of zero proves that each of the three is zero.
        QCOMPARE(showCleared.count() + rdmCleared.count() + generatorsCleared.count(), 0);
        QCOMPARE(pages()->clears, clears);
        return;
    }
    QVERIFY(global().projectFileName().isEmpty());
    // The folder itself must exist after the clearing, empty but usable, because the owners write
    // their files into it at the next save.
    QVERIFY(QFileInfo(global().projectDataDirectory()).isDir());
    QCOMPARE(contentsOf(global().projectDataDirectory()).keys(), QStringList());
    QCOMPARE(showCleared.count(), 1);
    QCOMPARE(rdmCleared.count(), 1);
    QCOMPARE(generatorsCleared.count(), 1);
    QCOMPARE(pages()->clears, clears + 1);
}

void TestProject::openDialog_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("cancelled") << true;
    QTest::newRow("file chosen") << false;
}

void TestProject::openDialog()
{
    QFETCH(bool, cancel);
    // The order matters: the project saved last is the open one, so current.ovx is what a
    // cancelled dialog must leave in place and other.ovx is what can be chosen.
    const QString other = savedProject("other.ovx");
    const QString current = savedProject("current.ovx");
    QVERIFY(!other.isEmpty() && !current.isEmpty());
    const QString directory = global().projectDataDirectory();
    m_dialogs.reset();
    m_dialogs.openAnswer = cancel ? QString() : other;

    QCOMPARE(global().openData(), !cancel);
    QCOMPARE(m_dialogs.fileDialogs,
             (QList<QStringList>{{"Open Project", QString(), "OrviNet Project (*.ovx)"}}));
    QCOMPARE(global().projectFileName(), cancel ? current : other);
    // One comparison for both rows: the working directory must be the same if the dialog was
    // cancelled and must be a different one if a project was opened.
    QCOMPARE(global().projectDataDirectory() == directory, cancel);
    QVERIFY(m_dialogs.boxes.isEmpty());
}

void TestProject::openLastProject()
{
    const QString path = savedProject("last.ovx");
    QVERIFY(!path.isEmpty());
    QVERIFY(global().newData());
    // Set once more after newData, so the test doesn't depend on whether clearing a project also
    // forgets the last file.
    setSetting("EnvAuto", "lastProjectFile", path);
    QVERIFY(global().openLastProject());
    QCOMPARE(global().projectFileName(), path);

    // With no last project there is nothing to open and nothing to report: the call returns false,
    // shows no box and leaves the current project open.
    setSetting("EnvAuto", "lastProjectFile", QString());
    m_dialogs.reset();
    QVERIFY(!global().openLastProject());
    QCOMPARE(global().projectFileName(), path);
    QVERIFY(m_dialogs.boxes.isEmpty());
}

// Archive, title of the box, a part of its text.
void TestProject::refusedArchiveLeavesProjectUntouched_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("cause");
    // No archive is built under this name, so the path doesn't exist. This is the row with a box
    // title of its own; the others are refused after the file has been found.
    QTest::newRow("missing file") << "missing"
                                  << "Unarchive file"
                                  << "Archieve does not exist";
    QTest::newRow("../evil") << "dotdot"
                             << "Open Project"
                             << "climbs out";
    QTest::newRow("/abs") << "absolute"
                          << "Open Project"
                          << "absolute path";
    QTest::newRow("a\\b") << "backslash"
                          << "Open Project"
                          << "backslash";
    QTest::newRow("C:x") << "drive letter"
                         << "Open Project"
                         << "drive letter";
    QTest::newRow("declared size lies") << "size lies small"
                                        << "Open Project"
                                        << "more than the 10 bytes";
    QTest::newRow("damaged data") << "bad crc"
                                  << "Open Project"
                                  << "couldn't be read";
    // The number in the expected text is 1024 * 1024 * 1024, that is 1 GiB. The unpacker has to
    // stop when it passes this amount instead of filling the disk first.
    QTest::newRow("zip bomb") << "bomb"
                              << "Open Project"
                              << "more than 1073741824 bytes";
    QTest::newRow("truncated end record") << "truncated end record"
                                          << "Open Project"
                                          << "damaged or truncated";
    QTest::newRow("overlong comment length") << "overlong comment length"
                                             << "Open Project"
                                             << "damaged or truncated";
    QTest::newRow("not a zip") << "not a zip"
                               << "Open Project"
                               << "not a zip archive";
    QTest::newRow("empty file") << "empty file"
                                << "Open Project"
                                << "not a zip archive";
    // The archive itself can be read, but what it holds isn't a project. The check of the contents
    // must come before the current project is given up.
    QTest::newRow("zip without project") << "not a project"
                                         << "Open Project"
                                         << "not an OrviNet Monitor project";
}

void TestProject::refusedArchiveLeavesProjectUntouched()
{
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(QString, cause);

    const QString path = savedProject("untouched.ovx");
    QVERIFY(!path.isEmpty());
    const QString directory = global().projectDataDirectory();
    const QMap<QString, QByteArray> before = contentsOf(directory);
    // Taken while the current project's own folder exists, so that folder is in both lists, and
    // just an additional one would make them differ.
    const QStringList stagings = stagingDirectories();
    QSignalSpy showCleared(&global().showData(), &ShowData::lampDeviceDataCleared);
    QSignalSpy names(&global(), &GlobalVar::projectFileNameChanged);
    m_dialogs.reset();

    const QString hostile = m_archives.filePath(kind + ".zip");
    QVERIFY(!global().openDataFile(hostile));
    QCOMPARE(m_dialogs.boxes.size(), 1);
    QCOMPARE(m_dialogs.boxes.at(0).at(1), title);
    const QString text = m_dialogs.boxes.at(0).at(2);
    QVERIFY2(text.contains(hostile) && text.contains(cause), qPrintable(text));

    // From here on each thing an open could change is compared with its state before the call.
    // That no data was cleared shows that the refusal came before the owners were touched, not
    // that they were filled again afterwards.
    QCOMPARE(global().projectFileName(), path);
    QCOMPARE(setting("EnvAuto", "lastProjectFile").toString(), path);
    QCOMPARE(global().projectDataDirectory(), directory);
    QCOMPARE(contentsOf(directory), before);
    QCOMPARE(showCleared.count(), 0);
    QCOMPARE(names.count(), 0);
    QCOMPARE(stagingDirectories(), stagings);
    QVERIFY(!QFileInfo::exists(m_work.filePath("abs_evil")));
    // The test archives' folder and the working folders both lie in the temporary directory. An
    // entry named ../evil, unpacked without a check, would therefore land next to them, which is
    // the path looked at here.
    QVERIFY(!QFileInfo::exists(QFileInfo(m_archives.path()).path() + "/evil"));
}

void TestProject::openAfterBiggerProjectLoadsNoOldFiles()
{
    // The bigger project gets two files that the smaller one lacks. If an open unpacked into the
    // old folder instead of a fresh one, they would still be there after the second open.
    writeFile(global().projectDataDirectory() + "/Lamps/Maker/Spot/main.xml", "<Device/>");
    writeFile(global().projectDataDirectory() + "/extra.xml", "<Extra/>");
    const QString bigger = savedProject("bigger.ovx");
    QVERIFY(!bigger.isEmpty());

    const QString source = m_work.filePath("smaller-src");
    writeFile(source + "/networkdata.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<NetworkData/>\n");
    writeFile(source + "/settings.ini", "[GeneralProjInfoPref]\nprojectName=Smaller\n");
    const QString smaller = m_work.filePath("smaller.ovx");
    QVERIFY(archiveDirectory(smaller, source, "This is a OrviNetMonitor project archieve"));

    QVERIFY(global().openDataFile(bigger));
    // Confirms that the extra file really came out of the archive. Otherwise its absence after the
    // next open would prove nothing.
    QVERIFY(contentsOf(global().projectDataDirectory()).contains("extra.xml"));
    QVERIFY(global().openDataFile(smaller));
    // The folder must hold exactly the two files of the smaller archive. The project files it
    // lacks aren't created by the open.
    QCOMPARE(contentsOf(global().projectDataDirectory()).keys(),
             (QStringList{"networkdata.xml", "settings.ini"}));
    QCOMPARE(setting("GeneralProjInfoPref", "projectName").toString(), QString("Smaller"));
}

void TestProject::ownerFileUnwritableFailsTheSave_data()
{
    QTest::addColumn<QString>("file");
    // One row for each file of a project. Just the last part of the entry is used, since the file
    // is blocked in the working directory, where the archive's folder prefix is already part of
    // the path.
    for (const QString& entry : projectEntries) {
        const QString file = QFileInfo(entry).fileName();
        QTest::newRow(qPrintable(file)) << file;
    }
}

void TestProject::ownerFileUnwritableFailsTheSave()
{
    QFETCH(QString, file);
    const QString path = savedProject("owner-fails.ovx");
    QVERIFY(!path.isEmpty());
    const QByteArray before = readFile(path);
    const QString blocked = global().projectDataDirectory() + "/" + file;
    // A directory takes the place of the file. It can't be opened for writing by anyone, so the
    // failure also occurs for root, which removing the write permission would not achieve.
    QVERIFY(QFile::remove(blocked));
    QVERIFY(QDir().mkdir(blocked));
    m_dialogs.reset();
    QSignalSpy saving(&global(), &GlobalVar::savingData);

    QVERIFY(!global().saveData());
    // The blocking directory is removed before the result is checked, so a failed comparison
    // doesn't leave it in the way of the next row.
    QVERIFY(QDir().rmdir(blocked));
    QCOMPARE(readFile(path), before);
    QCOMPARE(saving.count(), 2);
    QCOMPARE(saving.at(1).at(0).toBool(), false);
    QCOMPARE(m_dialogs.boxes.size(), 1);
    QCOMPARE(m_dialogs.boxes.at(0).at(1), QString("Save Project"));
    const QString text = m_dialogs.boxes.at(0).at(2);
    QVERIFY2(text.contains(file) && text.contains(path), qPrintable(text));
    // Only the file that failed is named.
    for (const QString& entry : projectEntries) {
        // No project file name is part of another one, so a plain search for the text is enough to
        // tell that a file which was written without trouble isn't blamed.
        const QString other = QFileInfo(entry).fileName();
        QVERIFY2(other == file || !text.contains(other), qPrintable(text));
    }
    QCOMPARE(global().projectFileName(), path);
}

void TestProject::failedSaveKeepsOldArchive_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("cause");
    QTest::newRow("target directory missing") << "missing directory"
                                              << "";
    QTest::newRow("file size limit") << "file size limit"
                                     << "File too large";
    QTest::newRow("read-only directory") << "read-only directory"
                                         << "";
    QTest::newRow("owner file past the file size limit") << "owner file size limit"
                                                         << "generators.xml (File too large)";
    QTest::newRow("fixture type folder not copied") << "type folder"
                                                    << "lampschedule.xml";
}

void TestProject::failedSaveKeepsOldArchive()
{
    QFETCH(QString, how);
    QFETCH(QString, cause);
    // Permission bits don't stop root, so the save would succeed and the row would fail for a
    // reason outside the program.
    if (how == "read-only directory" && ::geteuid() == 0)
        QSKIP("root writes into read-only directories; the read-only file system case covers it");

    // A folder used by this row alone. Its listing at the end then shows any temporary file that
    // the failed save left beside the old archive.
    QTemporaryDir folder;
    const QString old = folder.filePath("old.ovx");
    QVERIFY2(global().saveDataAs(old), qPrintable(m_dialogs.boxes.value(0).value(2)));
    const QByteArray before = readFile(old);
    // Incompressible, so that the new archive is far bigger than the old one.
    QByteArray noise(512 * 1024, '\0');
    // A fixed seed gives the same bytes in each run, so the size of the packed file doesn't vary
    // from one run to the next.
    QRandomGenerator generator(3);
    for (char& c : noise)
        c = char(generator.bounded(256));
    // The file is put into the working directory because a save packs what is there. With 512 KiB
    // that can't be compressed, the new archive is far above the 64 KiB limit set further down.
    const QString big = global().projectDataDirectory() + "/big.bin";
    writeFile(big, noise);
    m_dialogs.reset();

    QString target = old;
    bool saved = true;
    if (how == "missing directory") {
        target = folder.filePath("no/such/dir/new.ovx");
        saved = global().saveDataAs(target);
    } else if (how == "file size limit" || how == "owner file size limit") {
        // Enough generators for a generators.xml past the limit.
        const int generators = how == "owner file size limit" ? 1500 : 0;
        for (int i = 0; i < generators; ++i)
            global().generatorData().createGenerator();
        // A real write failure without root: the kernel refuses to let any
        // file of this process grow past 64 KiB.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved_limit;
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
        // Just the soft limit is lowered. The hard limit keeps its value, so the process may raise
        // the soft one again afterwards without special rights.
        rlimit limit = saved_limit;
        limit.rlim_cur = 64 * 1024;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        saved = global().saveDataAs(target);
        // The limit holds for each file the process writes, including the test's own output, so it
        // is lifted right after the save and before anything is checked.
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &saved_limit), 0);
        global().generatorData().clear();
    } else if (how == "type folder") {
        // A fixture whose type folder can't be made in the project: a file stands in its way.
        QTemporaryDir library;
        // The fixture type is written to a library outside the project. Saving then has to copy
        // its folder into the project, and this is the step that gets blocked.
        QVERIFY(TestLampLibrary::write(library.path()));
        Preferences::instance()->setLampLibraryPath(library.path());
        const QString main = TestLampLibrary::moverMain(library.path());
        QVERIFY(global().showData().insertLampType("Acme", main));
        QCOMPARE(global().showData().addLampDevice(main, 1, nullptr, false), 1);
        const QString blocker = global().projectDataDirectory() + "/device_library";
        // The folder may exist already from adding the fixture, and a file can't be written where
        // a folder is, so it is removed first. The plain file then makes creating the folder fail,
        // for root as well.
        QDir(blocker).removeRecursively();
        writeFile(blocker, "in the way");
        saved = global().saveDataAs(target);
        QFile::remove(blocker);
        // The fixture is dropped while its library folder still exists, since that temporary
        // folder is deleted at the end of this branch.
        global().showData().clear();
    } else {
        // Reading and entering the folder remain possible, but no new file can be made in it. The
        // permissions are restored two lines below so that the listing and the removal of the
        // temporary folder work again.
        QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner));
        saved = global().saveDataAs(target);
        QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // Removed before the checks, because it lies in the shared working directory and would
    // otherwise be packed into the archives of later tests.
    QFile::remove(big);

    QVERIFY(!saved);
    QCOMPARE(readFile(old), before);
    // The old archive must be the one entry. A half-written new archive, even a hidden one, would
    // appear here.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"old.ovx"});
    // A failed save-as must not switch to the new name: the project keeps the file that was last
    // written in full.
    QCOMPARE(global().projectFileName(), old);
    QCOMPARE(setting("EnvAuto", "lastProjectFile").toString(), old);
    QCOMPARE(m_dialogs.boxes.size(), 1);
    QCOMPARE(m_dialogs.boxes.at(0).at(1), QString("Save Project"));
    const QString text = m_dialogs.boxes.at(0).at(2);
    QVERIFY2(text.contains(target) && text.contains(cause), qPrintable(text));
}

// Runs in a private mount namespace: a tiny tmpfs that fills up, then the
// same file system read-only. Needs root for the mount; the test re-runs
// itself inside the namespace.
void TestProject::fullOrReadOnlyFileSystemKeepsOldArchive()
{
    // The variable tells the two roles apart. Unset, this is the outer run, which prepares the
    // mount; set, the process is already inside the namespace and the variable names the mounted
    // folder.
    const QByteArray childDirectory = qgetenv("ORVINET_TEST_TMPFS");
    if (!childDirectory.isEmpty()) {
        runFileSystemChild(QString::fromLocal8Bit(childDirectory));
        return;
    }
    QTemporaryDir mountPoint;
    const QString unavailable = tmpfsUnavailable(mountPoint.path());
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ORVINET_TEST_TMPFS", mountPoint.path());
    // 256 KiB lies between the two archives of the test: the small project fits, and the one with
    // 512 KiB of noise doesn't.
    runInTmpfs("fullOrReadOnlyFileSystemKeepsOldArchive", mountPoint.path(), "256k", environment);
}

QString TestProject::tmpfsUnavailable(const QString& mountPoint)
{
    // The conditions are tested from the cheapest to the dearest, and each returns the text shown
    // as the reason for skipping.
    if (::geteuid() != 0)
        return "mounting a tmpfs needs root";
    const QString unshare = QStandardPaths::findExecutable("unshare");
    if (unshare.isEmpty())
        return "unshare is not installed";
    // Tries the mount for real, since even root may be refused it, for instance in a container.
    // The folder is passed as the argument after the script, which the shell makes available as
    // $0, so unusual characters in the path do no harm. The mount belongs to the namespace and is
    // gone when the command ends.
    if (QProcess::execute(unshare, {"--mount", "--propagation", "private", "--", "sh", "-c",
                                    "mount -t tmpfs -o size=64k tmpfs \"$0\"", mountPoint}) != 0)
        return "no tmpfs can be mounted in a private mount namespace here";
    return QString();
}

void TestProject::runInTmpfs(const QString& function, const QString& mountPoint, const QString& size,
                             const QProcessEnvironment& environment)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    // Both output channels are joined so that a failure inside the namespace can be printed here
    // in full.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The shell mounts the file system on $0 and then replaces itself by the test program $1, with
    // the function's name as the argument that selects it. Because of the && a failed mount gives
    // a non-zero exit code instead of a test on the ordinary disk, and because of exec the exit
    // code is the test program's own.
    child.start(
        QStandardPaths::findExecutable("unshare"),
        {"--mount", "--propagation", "private", "--", "sh", "-c",
         QString("mount -t tmpfs -o size=%1,mode=0700 tmpfs \"$0\" && exec \"$1\" %2").arg(size, function),
         mountPoint, QCoreApplication::applicationFilePath()});
    // Up to four minutes, as the time is given in milliseconds.
    QVERIFY(child.waitForFinished(240000));
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
    // An exit code of zero isn't enough, since a skipped test function ends with zero too. The
    // PASS line proves that the function ran to its end in the child.
    QVERIFY2(output.contains(QString("PASS   : TestProject::%1()").arg(function).toUtf8()),
             output.constData());
}

void TestProject::runFileSystemChild(const QString& directory)
{
    // Just the archive lies on the small file system. The working directory stays in the ordinary
    // temporary folder, so writing the project's files succeeds and the packing is what runs out
    // of space.
    const QString old = directory + "/old.ovx";
    QVERIFY2(global().saveDataAs(old), qPrintable(m_dialogs.boxes.value(0).value(2)));
    const QByteArray before = readFile(old);
    QByteArray noise(512 * 1024, '\0');
    QRandomGenerator generator(5);
    for (char& c : noise)
        c = char(generator.bounded(256));
    const QString big = global().projectDataDirectory() + "/big.bin";
    writeFile(big, noise);

    m_dialogs.reset();
    QVERIFY(!global().saveData());
    QCOMPARE(readFile(old), before);
    // The save must also remove its unfinished file. Left behind, it would keep the little disk
    // full.
    QCOMPARE(QDir(directory).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"old.ovx"});
    QCOMPARE(m_dialogs.boxes.size(), 1);
    QVERIFY2(m_dialogs.boxes.at(0).at(2).contains("No space left on device"),
             qPrintable(m_dialogs.boxes.at(0).at(2)));

    // Small enough again, but the file system turned read-only.
    QVERIFY(QFile::remove(big));
    // Changes the mounted file system in place to read-only. As the namespace is private, the rest
    // of the machine doesn't notice. Unlike permission bits, a read-only mount holds for root too.
    QCOMPARE(
        ::mount(nullptr, QFile::encodeName(directory).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr),
        0);
    m_dialogs.reset();
    QVERIFY(!global().saveData());
    QCOMPARE(readFile(old), before);
    QCOMPARE(m_dialogs.boxes.size(), 1);
    QVERIFY2(m_dialogs.boxes.at(0).at(2).contains(old), qPrintable(m_dialogs.boxes.at(0).at(2)));
    QCOMPARE(global().projectFileName(), old);
}

void TestProject::withoutDialogsNothingIsAskedOrChanged()
{
    const QString path = savedProject("no-dialogs.ovx");
    QVERIFY(!path.isEmpty());
    const QMap<QString, QByteArray> before = contentsOf(global().projectDataDirectory());
    // Not restored here: init installs the scripted dialogs again before the next test.
    global().setProjectDialogs(nullptr);
    QVERIFY(!ProjectDialogs::installed());

    // Each of these three needs an answer from the operator. With nobody to ask, the operation
    // returns false, and an absent answer doesn't count as consent to clear the project.
    QVERIFY(!global().newData());
    QVERIFY(!global().openData());
    QVERIFY(!global().saveDataAs());
    QCOMPARE(global().projectFileName(), path);
    QCOMPARE(contentsOf(global().projectDataDirectory()), before);

    // An error nobody can see goes to the debug log.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Save Project.*no/such/dir"));
    // Save-as with a path needs no dialog, so it runs and fails because the folder is missing. The
    // expected warning must really appear: Qt Test fails a function whose ignored message doesn't
    // come.
    QVERIFY(!global().saveDataAs(m_work.filePath("no/such/dir/x.ovx")));
    QCOMPARE(global().projectFileName(), path);
}

void TestProject::questionBox_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("answer");
    QTest::newRow("Enter is OK") << int(Qt::Key_Return) << true;
    QTest::newRow("Escape is Cancel") << int(Qt::Key_Escape) << false;
}

void TestProject::questionBox()
{
    QFETCH(int, key);
    QFETCH(bool, answer);
    ProjectDialogBoxes boxes;
    QString text;
    // Starts with a value unlike the expected one, so the comparison fails if no box was ever
    // seen.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer answerer;
    answerer.setInterval(20);
    // confirm doesn't return until the box is closed, so the key has to come from a timer that
    // runs in the box's own event loop. The timer repeats every 20 ms because the box may not be
    // active yet at the first tick, and it is stopped before the key press so that no second press
    // follows.
    connect(&answerer, &QTimer::timeout, this, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            answerer.stop();
            text = box->text();
            icon = box->icon();
            QTest::keyClick(box, Qt::Key(key));
        }
    });
    answerer.start();
    QCOMPARE(boxes.confirm("This will clear your complete project"), answer);
    QCOMPARE(text, QString("This will clear your complete project"));
    QCOMPARE(icon, QMessageBox::Question);
}

void TestProject::waitCursorAndInstall()
{
    ProjectDialogBoxes boxes;
    boxes.setBusy(true);
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    boxes.setBusy(false);
    QVERIFY(!QApplication::overrideCursor());
    // An unpaired restore must not take away a cursor someone else set.
    QApplication::setOverrideCursor(Qt::CrossCursor);
    boxes.setBusy(false);
    QVERIFY(QApplication::overrideCursor());
    // Takes away the cursor that the test itself set, so none is left over for later tests.
    QApplication::restoreOverrideCursor();

    // The dialogs set in the application state don't count as installed here: this slot is a
    // separate one and is still empty although init has run. It is emptied again at the end so
    // that the test for missing dialogs finds it that way if the order changes.
    QVERIFY(!ProjectDialogs::installed());
    ProjectDialogBoxes::install();
    QVERIFY(dynamic_cast<ProjectDialogBoxes*>(ProjectDialogs::installed()));
    ProjectDialogs::install(nullptr);
}

void TestProject::projectLogsOfOneSecondShareAFile()
{
    QTemporaryDir logs;
    // The trailing slash is deliberate variety: other log tests give the folder without one, and
    // both forms must lead to the same kind of path.
    setSetting("RdmLogPref", "storageLocation", logs.path() + "/");
    setSetting("RdmLogPref", "logInUTC", false);
    setSetting("RdmLogPref", "logSequenceNo", 7);
    setSetting("GeneralProjInfoPref", "projectName", "Log Test");

    QDateTime first;
    // Both logs must fall into the same second, which can't be forced. If the clock moves on
    // between them, the folder is emptied and the pair is written again, up to ten times.
    for (int attempt = 0; attempt < 10; ++attempt) {
        for (const QString& name : QDir(logs.path()).entryList(QDir::Files))
            QFile::remove(logs.filePath(name));
        first = QDateTime::currentDateTime();
        QVERIFY(global().saveProjectLog());
        QVERIFY(global().saveProjectLog());
        if (QDateTime::currentDateTime().toSecsSinceEpoch() == first.toSecsSinceEpoch())
            break;
        // An invalid time marks the attempt as failed. If the last attempt fails too, the check
        // after the loop reports that instead of comparing the wrong file name.
        first = QDateTime();
    }
    QVERIFY2(first.isValid(), "two project logs never fell into one second");

    const QStringList files = QDir(logs.path()).entryList(QDir::Files);
    QCOMPARE(files, QStringList{first.toString("yyMMdd_hhmmss") + "_projectlog.xml"});
    const QByteArray text = readFile(logs.filePath(files.first()));
    QVERIFY2(text.startsWith("<!DOCTYPE ProjectLog>"), text.left(80).constData());
    QDomDocument document;
    QVERIFY(document.setContent(text));
    QCOMPARE(document.doctype().name(), QString("ProjectLog"));
    const QDomElement root = document.documentElement();
    QCOMPARE(root.tagName(), QString("ProjLog"));
    // The root's attributes come from the settings made above and from the time of the first log.
    QCOMPARE(root.attribute("seqNo"), QString("7"));
    QCOMPARE(root.attribute("projectName"), QString("Log Test"));
    QCOMPARE(root.attribute("dateTime"), first.toString("dd/MM/yy - hh:mm:ss"));
    QStringList sections;
    for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        sections << child.tagName();
    // The second log adds its two sections under the same root. A list of two would mean that it
    // had replaced the first, and a second file would already have failed the comparison of the
    // folder above.
    QCOMPARE(sections, (QStringList{"RdmData", "NetworkData", "RdmData", "NetworkData"}));
}

void TestProject::projectLogTime_data()
{
    QTest::addColumn<bool>("utc");
    QTest::newRow("local time") << false;
    QTest::newRow("UTC") << true;
}

void TestProject::projectLogTime()
{
    QFETCH(bool, utc);
    // A precondition of the test: if local time equalled UTC, both rows would expect the same
    // stamp and using the wrong clock would go unnoticed.
    QVERIFY(QDateTime::currentDateTime().offsetFromUtc() != 0);
    QTemporaryDir logs;
    setSetting("RdmLogPref", "storageLocation", logs.path());
    setSetting("RdmLogPref", "logInUTC", utc);

    QDateTime stamp;
    for (int attempt = 0; attempt < 10 && !stamp.isValid(); ++attempt) {
        for (const QString& name : QDir(logs.path()).entryList(QDir::Files))
            QFile::remove(logs.filePath(name));
        const QDateTime before = utc ? QDateTime::currentDateTimeUtc() : QDateTime::currentDateTime();
        QVERIFY(global().saveProjectLog());
        // Seconds since the epoch don't depend on the zone, so they can be compared for both rows.
        // The stamp is accepted if the second didn't change during the save; otherwise the loop
        // starts again.
        if (QDateTime::currentSecsSinceEpoch() == before.toSecsSinceEpoch())
            stamp = before;
    }
    QVERIFY(stamp.isValid());
    QCOMPARE(QDir(logs.path()).entryList(QDir::Files),
             QStringList{stamp.toString("yyMMdd_hhmmss") + "_projectlog.xml"});
    QDomDocument document;
    QVERIFY(
        document.setContent(readFile(logs.filePath(stamp.toString("yyMMdd_hhmmss") + "_projectlog.xml"))));
    QCOMPARE(document.documentElement().attribute("dateTime"), stamp.toString("dd/MM/yy - hh:mm:ss"));
}

void TestProject::missingLogLocationIsReportedOncePerCondition()
{
    QTemporaryDir logs;
    setSetting("RdmLogPref", "storageLocation", QString());
    // Three failures in a row must give one box, so a log that is written repeatedly doesn't flood
    // the operator.
    QVERIFY(!global().saveProjectLog());
    QVERIFY(!global().saveProjectLog());
    QVERIFY(!global().saveProjectLog());
    const QStringList box{"critical", "Critical Error", "RDM log path not defined"};
    QCOMPARE(m_dialogs.boxes, QList<QStringList>{box});

    setSetting("RdmLogPref", "storageLocation", logs.path());
    // A successful log ends the condition. When the location is missing again afterwards, it
    // counts as a new one and is reported a second time, which is why two equal boxes are expected
    // at the end.
    QVERIFY(global().saveProjectLog());
    setSetting("RdmLogPref", "storageLocation", QString());
    QVERIFY(!global().saveProjectLog());
    QCOMPARE(m_dialogs.boxes, (QList<QStringList>{box, box}));
}

void TestProject::unparsableProjectLogIsLeftAlone()
{
    QTemporaryDir logs;
    setSetting("RdmLogPref", "storageLocation", logs.path());
    // The names of the prepared files are made from UTC, so the log must use UTC too, or it would
    // write to a different name and succeed.
    setSetting("RdmLogPref", "logInUTC", true);
    // Garbage under this second's name and the next two.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QMap<QString, QByteArray> garbage;
    // With start second s, names exist for s, s + 1 and s + 2. The log is therefore sure to meet
    // an unparsable file even if writing these files takes the clock into the next second or the
    // one after.
    for (int s = 0; s < 3; ++s)
        garbage.insert(now.addSecs(s).toString("yyMMdd_hhmmss") + "_projectlog.xml", "<ProjLog><unclosed>");
    for (auto it = garbage.cbegin(); it != garbage.cend(); ++it)
        writeFile(logs.filePath(it.key()), it.value());

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("does not parse"));
    QVERIFY(!global().saveProjectLog());
    // The comparison covers bytes and names alike: nothing was overwritten, and no further log
    // file was placed beside them.
    QCOMPARE(contentsOf(logs.path()), garbage);
    QVERIFY(m_dialogs.boxes.isEmpty());
}

void TestProject::projectLogWriteFailureGoesToDebugLog()
{
    // A folder that can't be made: a file stands where one of its parents would be.
    writeFile(m_work.filePath("plain-file"), "x");
    setSetting("RdmLogPref", "storageLocation", m_work.filePath("plain-file/logs"));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("plain-file/logs/.*_projectlog.xml can't be written: the folder "
                                            ".*plain-file/logs can't be made"));
    // A folder can't be created below a plain file, whoever asks, so this failure needs no special
    // rights. It goes to the debug log and not to a box, unlike a location that isn't set.
    QVERIFY(!global().saveProjectLog());
    QVERIFY(m_dialogs.boxes.isEmpty());
}

void TestProject::projectLogMakesItsFolder()
{
    // Three levels are missing, so creating just the last folder wouldn't be enough.
    const QString location = m_work.filePath("not/yet/logs");
    setSetting("RdmLogPref", "storageLocation", location);
    QVERIFY(global().saveProjectLog());
    const QStringList logs = QDir(location).entryList({"*_projectlog.xml"}, QDir::Files);
    QCOMPARE(logs.size(), 1);
    QVERIFY(readFile(location + "/" + logs.first()).contains("<ProjLog"));
}

QString TestProject::projectWith(const QString& name, const QString& file, const QByteArray& bytes)
{
    const QString source = m_work.filePath(name + "-src");
    // The same name is used by several data rows, and a file from an earlier row would otherwise
    // be packed again.
    QDir(source).removeRecursively();
    // The copy is taken from the working directory of the open project, so callers save first to
    // have its files there and up to date. The copy is then changed and packed on its own, and the
    // open project isn't touched.
    const QMap<QString, QByteArray> files = contentsOf(global().projectDataDirectory());
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        writeFile(source + "/" + it.key(), it.value());
    // Null and empty differ here: QByteArray() removes the file, while QByteArray("") writes a
    // file of length zero.
    if (bytes.isNull())
        QFile::remove(source + "/" + file);
    else
        writeFile(source + "/" + file, bytes);
    const QString path = m_work.filePath(name + ".ovx");
    if (!archiveDirectory(path, source, "This is a OrviNetMonitor project archieve"))
        return QString();
    return path;
}

namespace {

QByteArray deeplyNested(const QByteArray& root, int depth)
{
    // Well-formed on purpose, so that the depth is the one thing to object to. For the root R and
    // depth 2 the body is <R><a><a></a></a></R>.
    return "<?xml version=\"1.0\"?>\n<" + root + ">" + QByteArray("<a>").repeated(depth) +
           QByteArray("</a>").repeated(depth) + "</" + root + ">\n";
}

QByteArray quadraticEntity()
{
    // One entity of 102400 characters is used 20000 times. The file is about 200 KB, but replacing
    // each use would give 102400 * 20000 = 2048000000 characters, so it must be refused before the
    // entities are expanded.
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE Generators [<!ENTITY big \"" + QByteArray(100 * 1024, 'x') +
           "\">]>\n<Generators>" + QByteArray("&big;").repeated(20000) + "</Generators>\n";
}

} // namespace

// File of the project, its hostile content, a part of the cause.
void TestProject::hostileXmlStopsTheOpen_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("cause");
    // Each project file that is read as XML, with the root element it must have. The right root
    // makes sure that the refusal comes from the depth and not from a wrong root.
    const QList<QPair<const char*, const char*>> owners{
        {"generators.xml", "Generators"},     {"lampschedule.xml", "LampSchedule"},
        {"networkdata.xml", "NetworkData"},   {"rdmschedule.xml", "RdmSchedule"},
        {"rdmcontainer.xml", "RdmContainer"}, {"profilemap.xml", "ProfileMaps"}};
    for (const auto& owner : owners)
        QTest::newRow(qPrintable(QString("%1 100000 deep").arg(owner.first)))
            << owner.first << deeplyNested(owner.second, 100000) << "cap of 256 levels";
    QTest::newRow("quadratic entity") << "generators.xml" << quadraticEntity() << "DTD internal subset";
    QTest::newRow("doctype with internal subset")
        << "networkdata.xml"
        << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE NetworkData [<!ATTLIST NetworkData a CDATA "
                      "\"x\">]>\n<NetworkData/>\n")
        << "DTD internal subset";
    // A fixture file the reader refuses keeps only the fixtures of its type
    // (tst_projectfixtures, refusedTypeFileKeepsOnlyItsFixtures).
    QByteArray attributes = "<?xml version=\"1.0\"?>\n<NetworkData";
    // Each attribute gets a name of its own, a0, a1 and so on, because a repeated name would make
    // the file malformed and hide the limit under test.
    for (int i = 0; i < 100000; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"1\"";
    QTest::newRow("100000 attributes") << "networkdata.xml" << attributes + "/>\n"
                                       << "cap of 256 attributes";
    // Four bytes times 4 * 1024 * 1024 gives 16 MB holding 4194304 elements, more than twice the
    // cap. None of them is nested, so the depth limit doesn't come into it.
    QTest::newRow("16 MB of elements")
        << "rdmschedule.xml"
        << "<RdmSchedule>" + QByteArray("<a/>").repeated(4 * 1024 * 1024) + "</RdmSchedule>\n"
        << "cap of 2000000 elements";
    // Nodes without elements and attributes spread over elements: each past
    // a cap of the file as a whole, not of one element.
    const QString otherNodes =
        "cap of 2000000 elements, comments, processing instructions and CDATA sections";
    // 2000001 comments are one more than the cap, though the file has a single element. They count
    // together with elements, processing instructions and CDATA sections.
    QTest::newRow("comment flood") << "lampschedule.xml"
                                   << "<?xml version=\"1.0\"?>\n<LampSchedule>" +
                                          QByteArray("<!-- -->").repeated(2000001) + "</LampSchedule>\n"
                                   << otherNodes;
    QTest::newRow("processing-instruction flood")
        << "profilemap.xml"
        << "<?xml version=\"1.0\"?>\n<ProfileMaps>" + QByteArray("<?a b?>").repeated(2000001) +
               "</ProfileMaps>\n"
        << otherNodes;
    QByteArray element = "<NetworkDevice";
    // 250 attributes stay below the limit of 256 for one element. Over 8001 elements they add up
    // to 2000250, just past the cap of 2000000 for the file; 8000 elements would merely reach it.
    for (int i = 0; i < 250; ++i)
        element += " a" + QByteArray::number(i) + "=\"\"";
    QTest::newRow("attributes spread over elements")
        << "networkdata.xml"
        << "<?xml version=\"1.0\"?>\n<NetworkData>" + (element + "/>\n").repeated(8001) + "</NetworkData>\n"
        << "cap of 2000000 attributes";
}

// What no loader reads is not parsed at the open, so not checked either: a
// hostile file there neither stops nor slows the open.
void TestProject::filesNoLoaderReadsAreNotChecked()
{
    global().generatorData().clear();
    global().generatorData().createGenerator();
    QVERIFY(!savedProject("with-extra-source.ovx").isEmpty());
    const QString path = projectWith("with-extra", "extra/notes.xml", deeplyNested("Notes", 100000));
    QVERIFY(!path.isEmpty());
    // Emptied so that the count of one at the end can come from the opened file alone.
    global().generatorData().clear();
    m_dialogs.reset();
    QVERIFY(global().openDataFile(path));
    QVERIFY2(m_dialogs.boxes.isEmpty(), qPrintable(m_dialogs.boxes.value(0).value(2)));
    QCOMPARE(global().generatorData().count(), 1);
}

void TestProject::hostileXmlStopsTheOpen()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, cause);

    // One generator makes the in-memory data distinguishable from an empty project, so a partial
    // clearing during the refused open would change the count checked below.
    global().generatorData().clear();
    global().generatorData().createGenerator();
    const QString previous = savedProject("previous.ovx");
    QVERIFY(!previous.isEmpty());
    const QString directory = global().projectDataDirectory();
    const QMap<QString, QByteArray> before = contentsOf(directory);
    const QString hostile = projectWith("hostile", file, bytes);
    QVERIFY(!hostile.isEmpty());
    // The file that is refused must not be altered either, so its bytes are kept for the last
    // comparison.
    const QByteArray hostileBytes = readFile(hostile);
    const int generators = global().generatorData().count();
    QSignalSpy showCleared(&global().showData(), &ShowData::lampDeviceDataCleared);
    m_dialogs.reset();

    QVERIFY(!global().openDataFile(hostile));
    QCOMPARE(m_dialogs.boxes.size(), 1);
    QCOMPARE(m_dialogs.boxes.at(0).at(1), QString("Open Project"));
    const QString text = m_dialogs.boxes.at(0).at(2);
    QVERIFY2(text.contains(hostile) && text.contains(file) && text.contains(cause), qPrintable(text));
    // The order matters here: the wait cursor is taken away before the box appears, so the
    // operator doesn't face a box while the program looks busy.
    QCOMPARE(m_dialogs.events, (QStringList{"busy", "idle", "warning"}));
    QCOMPARE(global().projectFileName(), previous);
    QCOMPARE(setting("EnvAuto", "lastProjectFile").toString(), previous);
    QCOMPARE(global().projectDataDirectory(), directory);
    QCOMPARE(contentsOf(directory), before);
    // Together with the zero count of cleared signals this shows that the check of the XML comes
    // before any owner gives up its data.
    QCOMPARE(global().generatorData().count(), generators);
    QCOMPARE(showCleared.count(), 0);
    QCOMPARE(readFile(hostile), hostileBytes);
}

// File of the project, its content (null: removed), a part of the warning
// (empty: no warning).
void TestProject::unloadedFilesAreNamedAfterTheOpen_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("cause");
    QTest::newRow("truncated") << "rdmschedule.xml"
                               << QByteArray("<?xml version=\"1.0\"?>\n<RdmSchedule>\n<RdmDev")
                               << "rdmschedule.xml: it is not well-formed XML (line 3, column 7";
    // This is an empty byte array, not a null one, so projectWith writes a file of length zero.
    // The row named missing below uses a null array, which removes the file, and a file that is
    // simply absent gives no warning.
    QTest::newRow("empty") << "networkdata.xml" << QByteArray("")
                           << "networkdata.xml: it is not well-formed XML";
    QTest::newRow("wrong root") << "profilemap.xml" << QByteArray("<NetworkData/>")
                                << "profilemap.xml: its root element is \"NetworkData\", not \"ProfileMaps\"";
    // The length is given explicitly because the first byte is zero, at which a plain C string
    // would end.
    QTest::newRow("binary") << "generators.xml" << QByteArray("\x00\xff\x10", 3)
                            << "generators.xml: it is not";
    QTest::newRow("missing") << "rdmcontainer.xml" << QByteArray() << "";
    QTest::newRow("fixture schedule of another root")
        << "lampschedule.xml" << QByteArray("<LampScheduleData/>")
        << "lampschedule.xml: its root element is \"LampScheduleData\", not \"LampSchedule\"";
    QTest::newRow("fixture schedule truncated") << "lampschedule.xml" << QByteArray("<LampSchedule><LampId")
                                                << "lampschedule.xml: it is not well-formed XML";
}

void TestProject::unloadedFilesAreNamedAfterTheOpen()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, cause);

    // A new project: a file an earlier row left unloaded would be kept by the save below.
    QVERIFY(global().newData());
    global().generatorData().createGenerator();
    QVERIFY(!savedProject("good.ovx").isEmpty());
    const QString damaged = projectWith("damaged", file, bytes);
    QVERIFY(!damaged.isEmpty());
    m_dialogs.reset();

    // These two loaders log a wrong root of their own accord. The message is announced as expected
    // just for the rows that cause it, since an announced message that doesn't come fails the
    // test.
    if (file == "profilemap.xml")
        QTest::ignoreMessage(QtWarningMsg, "loadProfileMapData: invalid root element: NetworkData");
    if (bytes.startsWith("<LampScheduleData"))
        QTest::ignoreMessage(QtWarningMsg, "LoadLampScheduleData: invalid root element: LampScheduleData");
    // In contrast to the hostile files, one unusable file doesn't stop the open: the project
    // becomes the current one, and the operator is told afterwards what is missing.
    QVERIFY(global().openDataFile(damaged));
    QCOMPARE(global().projectFileName(), damaged);
    QCOMPARE(setting("EnvAuto", "lastProjectFile").toString(), damaged);
    // The other owners still loaded.
    QCOMPARE(global().generatorData().count(), file == "generators.xml" ? 0 : 1);
    if (cause.isEmpty()) {
        QVERIFY(m_dialogs.boxes.isEmpty());
    } else {
        QCOMPARE(m_dialogs.events, (QStringList{"busy", "idle", "warning"}));
        QCOMPARE(m_dialogs.boxes.at(0).at(1), QString("Open Project"));
        const QString text = m_dialogs.boxes.at(0).at(2);
        QVERIFY2(text.contains(damaged) && text.contains(cause), qPrintable(text));
    }
}

void TestProject::unloadedFileIsKeptThroughSaves_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("made"); // what the question names once the operator made content
    // The length counts the zero byte in the middle: 18 characters of text and two more bytes make
    // 20. Reading the text as a C string would cut it short, so this row also shows that the file
    // is carried as raw bytes.
    QTest::newRow("generators, not XML")
        << "generators.xml" << QByteArray("<Generators><Gener\x00\xff", 20) << "generator 1 added";
    // The damaged file mentions map 4 while the content made later is map 7, so the question can't
    // have taken its text from the file.
    QTest::newRow("profile maps, wrong root")
        << "profilemap.xml" << QByteArray("<NetworkData mapId=\"4\"/>\n") << "profile map 7 added";
}

// A file that the open reported as not loaded goes back into the project byte for byte with every
// save and save-as, and is reported again after the reopen. Once the operator made content of its
// kind, the save asks first, naming what was made: Cancel saves nothing; the default keeps the
// file and saves the rest, and holds until the next open; Replace puts the content in its place.
void TestProject::unloadedFileIsKeptThroughSaves()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, made);
    const bool generators = file == "generators.xml";
    // Makes content of the same kind as the kept file through the data objects. For the profile
    // maps, adding an address to map 7 is what counts as the operator's work.
    const auto makeContent = [generators] {
        if (generators)
            global().generatorData().createGenerator();
        else
            global().profileMapData().profileMap(7)->addItem("10.0.0.31");
    };
    // One call expects one warning, so it is repeated before each open of a file that still has
    // the wrong root, and it is left out before the last open, when the file has been replaced.
    const auto ignoreRootWarning = [generators] {
        if (!generators)
            QTest::ignoreMessage(QtWarningMsg, "loadProfileMapData: invalid root element: NetworkData");
    };

    QVERIFY(global().newData());
    global().generatorData().createGenerator();
    QVERIFY(!savedProject("kept-good.ovx").isEmpty());
    const QString damaged = projectWith("kept-damaged", file, bytes);
    QVERIFY(!damaged.isEmpty());
    ignoreRootWarning();
    QVERIFY(global().openDataFile(damaged));
    QCOMPARE(m_dialogs.boxes.size(), 1);
    QVERIFY2(m_dialogs.boxes.at(0).at(2).contains("saving the project keeps them as they are"),
             qPrintable(m_dialogs.boxes.at(0).at(2)));

    // Save, save-as and the reopen keep it.
    m_dialogs.reset();
    // No content of this kind has been made since the open, so there is nothing to decide, and
    // both saves go through without a question.
    QVERIFY(global().saveData());
    QCOMPARE(projectFile(damaged, file), bytes);
    const QString copy = m_work.filePath("kept-copy.ovx");
    QVERIFY(global().saveDataAs(copy));
    QCOMPARE(projectFile(copy, file), bytes);
    QVERIFY(m_dialogs.keptQuestions.isEmpty());
    QVERIFY(m_dialogs.boxes.isEmpty());
    ignoreRootWarning();
    // Opens the copy, so the file has now been through a save and a save-as. It is still
    // unloadable and must be reported again, not dropped silently.
    QVERIFY(global().openDataFile(copy));
    QCOMPARE(m_dialogs.boxes.size(), 1);
    QVERIFY(m_dialogs.boxes.at(0).at(2).contains(file + ": "));
    QVERIFY(global().saveData());
    QCOMPARE(projectFile(copy, file), bytes);
    QVERIFY(m_dialogs.keptQuestions.isEmpty());

    // Content of its kind made since: the save asks, naming it. Cancel saves nothing.
    makeContent();
    m_dialogs.reset();
    // Set after the reset, which would have put the answer back to Keep.
    m_dialogs.keptAnswer = ProjectDialogs::KeptFileChoice::Cancel;
    const QByteArray before = readFile(copy);
    QVERIFY(!global().saveData());
    QCOMPARE(m_dialogs.keptQuestions.size(), 1);
    const QString question = m_dialogs.keptQuestions.at(0);
    // The content is looked for between two line breaks, so it must stand on a line of its own in
    // the question and not be part of a longer description.
    QVERIFY2(question.contains(file) && question.contains("\n" + made + "\n"), qPrintable(question));
    QVERIFY(m_dialogs.boxes.isEmpty());
    QCOMPARE(readFile(copy), before);

    // The default keeps the file and saves the rest; the answer holds until the next open.
    m_dialogs.reset();
    // A changed setting shows whether the rest of the project is really written when the file is
    // kept. Looking at the kept file alone would also pass if the save did nothing.
    setSetting("GeneralProjInfoPref", "projectName", "Kept " + file);
    QVERIFY(global().saveData());
    QCOMPARE(m_dialogs.keptQuestions.size(), 1);
    QCOMPARE(projectFile(copy, file), bytes);
    QVERIFY(projectFile(copy, "settings.ini").contains(("Kept " + file).toUtf8()));
    makeContent();
    m_dialogs.reset();
    // More content was made, yet no question comes, because the answer given at the previous save
    // applies until the project is opened again.
    QVERIFY(global().saveData());
    QVERIFY(m_dialogs.keptQuestions.isEmpty());
    QCOMPARE(projectFile(copy, file), bytes);

    // After the next open the question comes again; replacing is the operator's explicit choice.
    ignoreRootWarning();
    QVERIFY(global().openDataFile(copy));
    makeContent();
    m_dialogs.reset();
    // The open before this has ended the earlier answer, so the question returns and can now be
    // answered differently.
    m_dialogs.keptAnswer = ProjectDialogs::KeptFileChoice::Replace;
    QVERIFY(global().saveData());
    QCOMPARE(m_dialogs.keptQuestions.size(), 1);
    const QByteArray replaced = projectFile(copy, file);
    QVERIFY(replaced != bytes);
    QVERIFY(replaced.contains(generators ? "<Generators" : "<ProfileMaps"));
    m_dialogs.reset();
    // After the replacement the file is an ordinary one: further saves ask nothing and write the
    // same bytes, and the open below finds nothing to report.
    QVERIFY(global().saveData());
    QVERIFY(m_dialogs.keptQuestions.isEmpty());
    QCOMPARE(projectFile(copy, file), replaced);
    QVERIFY(global().openDataFile(copy));
    QVERIFY(m_dialogs.boxes.isEmpty());
}

// File kept by the open, what the operator does (none: nothing), and what the question then names
// (empty: no question, the operator can't make content of that kind).
void TestProject::onlyTheOperatorsContentIsAskedAbout_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("made");
    // This row has no action and expects no question at all, even though a node is added to the
    // network data in the course of the test.
    QTest::newRow("device network") << "networkdata.xml"
                                    << "none" << QString();
    QTest::newRow("generators") << "generators.xml"
                                << "add generator"
                                << "generator 1 added";
    QTest::newRow("RDM location") << "rdmschedule.xml"
                                  << "location"
                                  << "the location of RDM device 7f:f7:00:00:00:01 changed";
    QTest::newRow("RDM comment") << "rdmschedule.xml"
                                 << "comment"
                                 << "the comment of RDM device 7f:f7:00:00:00:01 changed";
    QTest::newRow("RDM sensor") << "rdmschedule.xml"
                                << "sensor"
                                << "the settings of sensor 1 of RDM device 7f:f7:00:00:00:01 changed";
    QTest::newRow("RDM removal") << "rdmschedule.xml"
                                 << "remove"
                                 << "RDM device 7f:f7:00:00:00:01 removed";
    // The path isn't known until the test has written its file, so the placeholder is filled in
    // there.
    QTest::newRow("custom PIDs") << "rdmcontainer.xml"
                                 << "custom PIDs"
                                 << "custom PIDs loaded from %1";
}

// A project file the open could not load is written back byte for byte as long as only the program
// fills in content of its kind (a node answering a poll, an RDM device found behind it with its
// model's texts) and the project is renamed: no question. Once the operator makes content of the
// kind, through the operation a window calls, the save asks, naming it, and the default keeps it.
void TestProject::onlyTheOperatorsContentIsAskedAbout()
{
    QFETCH(QString, file);
    QFETCH(QString, action);
    QFETCH(QString, made);
    // Two tags that are opened and not closed, built from the file's name: for generators.xml it
    // reads <generators><cut. It can't be loaded, so the open must keep it.
    const QByteArray bytes = "<" + QFileInfo(file).baseName().toUtf8() + "><cut";
    QVERIFY(global().newData());
    QVERIFY(!savedProject("operator-good.ovx").isEmpty());
    const QString damaged = projectWith("operator-damaged", file, bytes);
    QVERIFY(!damaged.isEmpty());
    RdmControl control(&global().networkDeviceData(), &global().rdmDeviceData());
    control.enableRdmTraffic(false);
    // The model is made before the open and shows the devices of the registry, so the device added
    // below has to appear in it without a new model being built.
    RdmDeviceTreeModel devices(&control);
    QVERIFY(global().openDataFile(damaged));
    QCOMPARE(m_dialogs.boxes.size(), 1);

    // What the program fills in by itself: a node answers a poll, an RDM device is found behind
    // it, and the catalogue takes what the device tells of its model.
    ArtPollReply reply;
    ArtNet::initRecord(reply, ArtNet::OpPollReply);
    const quint8 mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x71};
    // The reply is filled in by hand and passed straight to the device data, so the node is
    // entered the way a polled one would be while nothing is sent over the network.
    std::memcpy(reply.MAC, mac, 6);
    reply.Oem = 1;
    const QHostAddress node("127.0.0.71");
    global().networkDeviceData().processArtPollReply(reply, node, ArtNet::Port);
    QVERIFY(global().networkDeviceData().findPeer(node));
    const quint8 uid[6] = {0x7F, 0xF7, 0, 0, 0, 1};
    // The text form and the six bytes name the same device, and the expected questions in the data
    // rows repeat the text form. The device needs its node as parent connection, so the reply has
    // to be processed first.
    auto* device = new RdmDevice(global().networkDeviceData().findPeer(node), 1, 0, "7f:f7:00:00:00:01", uid,
                                 nullptr, &global().rdmContainer());
    QVERIFY(global().rdmDeviceData().addDevice(device->uid(), device));
    // Two sensors are needed because the sensor action below changes the one with index 1.
    device->setSensorCount(2);
    global().rdmContainer().addModel(device->modelKey(), "Found model");
    global().rdmContainer().addSupportedParam(device->modelKey(), 0x8001);
    QCOMPARE(devices.rowCount(), 1);
    // A new name for the project, which some files carry in their root.
    setSetting("GeneralProjInfoPref", "projectName", "Renamed " + file);

    m_dialogs.reset();
    QVERIFY(global().saveData());
    // The first of two saves: a node, a device, its model texts and a new project name have all
    // arrived, yet none of them is the operator's work on this kind of file. A question here would
    // trouble the operator about things done by the program.
    QVERIFY2(m_dialogs.keptQuestions.isEmpty(), qPrintable(m_dialogs.keptQuestions.join('\n')));
    QCOMPARE(projectFile(damaged, file), bytes);

    // What the operator makes, through the operations the windows call.
    if (action == "add generator") {
        global().generatorData().createGenerator();
    } else if (action == "location") {
        QVERIFY(devices.setData(devices.index(0, RdmDeviceTreeModel::LocationColumn), "Truss 2"));
    } else if (action == "comment") {
        QVERIFY(devices.setData(devices.index(0, RdmDeviceTreeModel::CommentColumn), "Spare"));
    } else if (action == "sensor") {
        // Created after the device, so it must find the two existing sensors. Row 1 is the sensor
        // called 1 in the expected question, as the numbering starts at zero.
        RdmSensorTableModel sensors(&control);
        QCOMPARE(sensors.rowCount(), 2);
        QVERIFY(sensors.setData(sensors.index(1, RdmSensorTableModel::PollColumn), Qt::Checked,
                                Qt::CheckStateRole));
    } else if (action == "remove") {
        devices.removeDevices({devices.index(0, RdmDeviceTreeModel::UidColumn)});
        QCOMPARE(devices.rowCount(), 0);
    } else if (action == "custom PIDs") {
        const QString pids = m_work.filePath("custom-pids.xml");
        // The parameter 32769 is 0x8001, the same number that was added above for the found model.
        // The program adding it raised no question, while loading it from a file chosen by the
        // operator must.
        writeFile(pids, "<RdmManCustomPid><SupParams><SupParamsList id=\"5\"><SupParam param=\"32769\"/>"
                        "</SupParamsList></SupParams></RdmManCustomPid>");
        QVERIFY(RdmManCustomPid::loadFile(pids, global().rdmContainer()));
        made = made.arg(pids);
    }
    m_dialogs.reset();
    QVERIFY(global().saveData());
    if (made.isEmpty()) {
        QVERIFY2(m_dialogs.keptQuestions.isEmpty(), qPrintable(m_dialogs.keptQuestions.join('\n')));
    } else {
        QCOMPARE(m_dialogs.keptQuestions.size(), 1);
        const QString question = m_dialogs.keptQuestions.at(0);
        QVERIFY2(question.contains(file) && question.contains("\n" + made + "\n"), qPrintable(question));
    }
    // The scripted answer is Keep after the reset, so the file is unchanged whether or not a
    // question was asked.
    QCOMPARE(projectFile(damaged, file), bytes);
    QVERIFY(m_dialogs.boxes.isEmpty());
    // The registry's devices go with the next project.
    QVERIFY(global().newData());
}

// Key or button, and the choice it gives.
void TestProject::keptFileQuestionBox_data()
{
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("choice");
    QTest::newRow("Enter keeps") << "Enter" << int(ProjectDialogs::KeptFileChoice::Keep);
    QTest::newRow("Escape cancels") << "Escape" << int(ProjectDialogs::KeptFileChoice::Cancel);
    QTest::newRow("Replace the file") << "Replace the file" << int(ProjectDialogs::KeptFileChoice::Replace);
    QTest::newRow("Cancel") << "Cancel" << int(ProjectDialogs::KeptFileChoice::Cancel);
}

// The real box of the question: Enter keeps the file, replacing is a button of its own.
void TestProject::keptFileQuestionBox()
{
    QFETCH(QString, press);
    QFETCH(int, choice);
    ProjectDialogBoxes boxes;
    QString text;
    QStringList buttons;
    QTimer answerer;
    answerer.setInterval(20);
    // As with the other box, the answer has to come from within its event loop. The texts and
    // buttons are copied while the box exists, because it can't be read once keepOrReplace has
    // returned.
    connect(&answerer, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        answerer.stop();
        text = box->text();
        // The ampersand marks the shortcut letter and isn't part of the visible label. It is
        // removed from a copy of the text, so the button itself stays as it is.
        for (QAbstractButton* button : box->buttons())
            buttons << button->text().remove('&');
        if (press == "Enter" || press == "Escape") {
            QTest::keyClick(box, press == "Enter" ? Qt::Key_Return : Qt::Key_Escape);
            return;
        }
        for (QAbstractButton* button : box->buttons()) {
            if (button->text().remove('&') == press) {
                button->click();
                return;
            }
        }
        // A box without that button is closed, so that the test fails instead of waiting on it.
        box->reject();
    });
    answerer.start();
    QCOMPARE(int(boxes.keepOrReplace("The file generators.xml ...")), choice);
    QCOMPARE(text, QString("The file generators.xml ..."));
    // Sorted because the order of the buttons depends on the desktop's conventions. What matters
    // is which buttons there are.
    buttons.sort();
    QCOMPARE(buttons, (QStringList{"Cancel", "Keep the file", "Replace the file"}));
}

// Where the project file or a file the open kept should be, a FIFO, a directory or a link to
// /dev/zero (also one a path switches to between a look and an open): it is named as no regular
// file at once, and nothing waits in the open or reads without end.
void TestProject::noRegularFileIsNamedAndNeverWaitedOn_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("kind");
    // Two places times four kinds give eight rows, from a FIFO in place of the project to a
    // swapped path in place of a kept file.
    for (const char* target : {"project", "kept file"}) {
        for (const char* kind : {"fifo", "directory", "device link", "swapped"})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(target, kind))) << target << kind;
    }
}

void TestProject::noRegularFileIsNamedAndNeverWaitedOn()
{
    QFETCH(QString, target);
    QFETCH(QString, kind);
    QVERIFY(global().newData());
    const QString good = savedProject("regular.ovx");
    QVERIFY(!good.isEmpty());
    QTemporaryDir paths;
    QTemporaryDir restored;
    // For example, the kind device link for the project becomes device-link.ovx, and for a kept
    // file device-link.xml.
    const QString name = QString(kind).replace(' ', '-') + (target == "project" ? ".ovx" : ".xml");
    NonRegularFiles::Probe probe;
    if (target == "project") {
        // The callback reports in three ways: an empty text if the path was opened, the word
        // refused if the box has exactly the expected wording, and otherwise the text that was
        // shown, so that a failure explains itself. It resets the dialogs first because the probe
        // may call it more than once.
        probe = NonRegularFiles::probe(kind, paths.path(), name, readFile(good), [this](const QString& path) {
            m_dialogs.reset();
            if (global().openDataFile(path))
                return QString();
            const QString expected = QString("%1 can't be opened: it is not a regular file").arg(path);
            if (m_dialogs.boxes.size() == 1 && m_dialogs.boxes.at(0).at(2) == expected)
                return QString("refused");
            return m_dialogs.boxes.isEmpty() ? QString("no box") : m_dialogs.boxes.at(0).at(2);
        });
    } else {
        // The kept file is tried without the application state: a fresh object reads the file from
        // one folder and writes it to another. The same three kinds of answer are used, so both
        // branches are judged by the same checks below.
        probe = NonRegularFiles::probe(kind, paths.path(), name, "<Generators/>", [&](const QString& path) {
            KeptProjectFiles kept;
            const QString file = QFileInfo(path).fileName();
            kept.keep(paths.path(), file, XmlFiles::maxFileSize);
            QString cause;
            if (kept.restore(restored.path(), file, &cause))
                return QString();
            return cause.endsWith(": it is not a regular file") ? QString("refused") : cause;
        });
    }
    QVERIFY(probe.ready);
    QVERIFY2(!probe.waited, "an open of the project was held in the FIFO until it was let go");
    for (const QString& refusal : probe.refusals)
        QCOMPARE(refusal, QString("refused"));
    // A fixed kind is tried once and refused once. With a path that keeps changing the number
    // depends on timing, so at least one refusal is required, which also shows that the moment
    // between look and open was really hit.
    if (kind != "swapped")
        QCOMPARE(probe.refusals.size(), 1);
    else
        QVERIFY(!probe.refusals.isEmpty());
}

// A small project whose one fixture type names its own "main.xml" as its part: it opens (no
// endless reading, no crash), and the box after the open names the type.
void TestProject::fixtureTypeThatContainsItselfIsNamed()
{
    const QString source = m_work.filePath("loop-src");
    // Removes what an earlier run of the test in the same work folder may have left, so the
    // archive holds just the two files written next.
    QDir(source).removeRecursively();
    writeFile(source + "/lampschedule.xml",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE LampScheduleData>\n<LampSchedule>\n"
              " <LampId id=\"1\" manufacturer=\"L\" type=\"device_library/l/loop\" legend=\"\"/>\n"
              "</LampSchedule>\n");
    // The part's file name is resolved beside the type's own file, so main.xml means this very
    // file and following it would go round without end.
    writeFile(source + "/device_library/l/loop/main.xml",
              "<MainDevice Name=\"Loop\">\n <SubDevice Name=\"Self\" XmlFile=\"main.xml\" Patch=\"true\"/>\n"
              "</MainDevice>\n");
    const QString path = m_work.filePath("loop.ovx");
    QVERIFY(archiveDirectory(path, source, "This is a OrviNetMonitor project archieve"));
    // Shows how little it takes: the archive is under 1 KiB, so a limit on the size of the file
    // would not catch it.
    QVERIFY2(QFileInfo(path).size() < 1024, qPrintable(QString::number(QFileInfo(path).size())));
    m_dialogs.reset();
    // The project opens in spite of the unusable type. The fixture is left out and named in a
    // single box, in the same manner as a project file that can't be loaded.
    QVERIFY(global().openDataFile(path));
    QCOMPARE(global().projectFileName(), path);
    QVERIFY(global().showData().lampDeviceIds().isEmpty());
    QCOMPARE(m_dialogs.boxes.size(), 1);
    QCOMPARE(m_dialogs.boxes.at(0).at(1), QString("Open Project"));
    const QString text = m_dialogs.boxes.at(0).at(2);
    QVERIFY2(text.contains(path) && text.contains("device_library/l/loop/main.xml") &&
                 text.contains("the fixture type \"Loop\"") && text.contains("contains itself as a part"),
             qPrintable(text));
}

// A project of a few kilobytes whose fixture type names its next level ten times on each of eight
// levels (a fixture of 10^8 parts) and a fixture of a small type: it opens at once without
// growing, the box after the open names the type, and the small fixture loads.
void TestProject::fixtureTypeThatMultipliesIsNamedAtOnce()
{
    const QString source = m_work.filePath("multiply-src");
    QDir(source).removeRecursively();
    writeFile(source + "/lampschedule.xml",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE LampScheduleData>\n<LampSchedule>\n"
              " <LampId id=\"1\" manufacturer=\"M\" type=\"device_library/m/multiply\" legend=\"\"/>\n"
              " <LampId id=\"2\" manufacturer=\"M\" type=\"device_library/m/small\" legend=\"\"/>\n"
              "</LampSchedule>\n");
    // Ten parts on each of eight levels make 10 * 10 * ... = 100000000 parts from a handful of
    // files. The second type, with two parts on one level, is harmless and must load beside it.
    QVERIFY(TestLampLibrary::writeMultiplyingType(source + "/device_library/m/multiply", 10, 8, 1));
    QVERIFY(TestLampLibrary::writeMultiplyingType(source + "/device_library/m/small", 2, 1, 1));
    const QString path = m_work.filePath("multiply.ovx");
    QVERIFY(archiveDirectory(path, source, "This is a OrviNetMonitor project archieve"));
    QVERIFY2(QFileInfo(path).size() < 4096, qPrintable(QString::number(QFileInfo(path).size())));
    m_dialogs.reset();
    rusage before;
    // The resource figures are taken directly around the open. The memory figure is the highest
    // value the process has reached so far, so the difference shows by how much this open exceeded
    // everything before it.
    QCOMPARE(::getrusage(RUSAGE_SELF, &before), 0);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(global().openDataFile(path));
    const qint64 ms = timer.elapsed();
    rusage after;
    QCOMPARE(::getrusage(RUSAGE_SELF, &after), 0);
    QVERIFY2(ms < 5000, qPrintable(QString::number(ms)));
    // Linux gives this figure in KiB, so the bound is 200 MiB. Building the fixture in full would
    // need far more, and stopping early stays well below it.
    QVERIFY2(after.ru_maxrss - before.ru_maxrss < 200 * 1024, qPrintable(QString::number(after.ru_maxrss)));
    QCOMPARE(global().projectFileName(), path);
    // Fixture 1 is left out and fixture 2 is there: one unusable type doesn't take the others with
    // it.
    QCOMPARE(global().showData().lampDeviceIds(), QList<int>{2});
    QCOMPARE(m_dialogs.boxes.size(), 1);
    QCOMPARE(m_dialogs.boxes.at(0).at(1), QString("Open Project"));
    const QString text = m_dialogs.boxes.at(0).at(2);
    // The named level follows from counting upwards: level 8 gathers 10 parts, level 7 100 and
    // level 6 1000, the first number above 512. Level 6 lies five folders below the type, hence
    // the five n in the path.
    QVERIFY2(text.contains(path) && text.contains("device_library/m/multiply/n/n/n/n/n/main.xml") &&
                 text.contains("the fixture type \"Level 6\"") &&
                 text.contains("makes a patch group of more than 512 DMX channels, more than a universe can "
                               "carry"),
             qPrintable(text));
    // Removes the loaded fixture, so later tests don't save it with their projects.
    global().showData().clear();
}

void TestProject::lastProjectFileIsStoredAfterTheLoaders()
{
    global().generatorData().clear();
    global().generatorData().createGenerator();
    const QString previous = savedProject("stored-before.ovx");
    QVERIFY(!previous.isEmpty());
    // The null bytes remove settings.ini, so nothing in the project's own settings can have a part
    // in what is stored as the last project.
    const QString next = projectWith("stored-after", "settings.ini", QByteArray());
    QVERIFY(!next.isEmpty());

    // Were the program to end inside a loader, the next start would load
    // the project that was open before.
    QStringList seen;
    // The signal is sent while the generators are being loaded, and the handler notes which
    // project the store names at that moment. With one generator in the file, exactly one value is
    // noted.
    const auto connection = connect(&global().generatorData(), &GeneratorData::generatorAdded, this,
                                    [&seen] { seen << setting("EnvAuto", "lastProjectFile").toString(); });
    QVERIFY(global().openDataFile(next));
    // The handler refers to a local list, so it must be cut off before this function returns.
    disconnect(connection);
    QCOMPARE(seen, QStringList{previous});
    QCOMPARE(setting("EnvAuto", "lastProjectFile").toString(), next);
}

namespace {

// Writes until the file system is full.
void fillFileSystem(const QString& path)
{
    QFile filler(path);
    // Unbuffered, so that each write reaches the file system and its result tells at once whether
    // space is left. The loop ends at the first write that takes less than a whole chunk.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    const QByteArray chunk(64 * 1024, 'f');
    while (filler.write(chunk) == chunk.size()) {
    }
}

} // namespace

// Saving and opening with a full temporary folder (where the working
// directory lives): a tmpfs in a private mount namespace as TMPDIR. Needs
// root for the mount; the test re-runs itself inside the namespace.
void TestProject::fullTemporaryFolderFailsSaveAndOpen()
{
    // As in the other test with a mount, the variable separates the outer run from the one in the
    // namespace. Here it names the folder outside the small file system.
    const QByteArray outer = qgetenv("ORVINET_TEST_FULL_TMP_OUTER");
    if (!outer.isEmpty()) {
        runFullTemporaryChild(QString::fromLocal8Bit(outer));
        return;
    }
    QTemporaryDir temporary;
    // A second folder for the archives, outside the mount. Archives must still be writable while
    // the temporary folder is full, otherwise the wrong step would fail.
    QTemporaryDir archives;
    const QString unavailable = tmpfsUnavailable(temporary.path());
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ORVINET_TEST_FULL_TMP_OUTER", archives.path());
    // Points the child's temporary folder at the mount, so the working directory is created there
    // and is what runs out of space.
    environment.insert("TMPDIR", temporary.path());
    runInTmpfs("fullTemporaryFolderFailsSaveAndOpen", temporary.path(), "16m", environment);
}

void TestProject::runFullTemporaryChild(const QString& outer)
{
    // Fails early if the child didn't take over the temporary folder, in which case filling it
    // would hit the wrong disk.
    QVERIFY(QDir::tempPath() != outer);
    global().generatorData().clear();
    global().generatorData().createGenerator();
    const QString old = outer + "/old.ovx";
    QVERIFY2(global().saveDataAs(old), qPrintable(m_dialogs.boxes.value(0).value(2)));
    const QByteArray before = readFile(old);

    // Save: the working directory can't take the files any more.
    const QString filler = QDir::temp().filePath("filler");
    fillFileSystem(filler);
    // A second generator makes the generators' file longer than the one already there, so the save
    // needs space that no longer exists.
    global().generatorData().createGenerator();
    m_dialogs.reset();
    QVERIFY(!global().saveData());
    QCOMPARE(readFile(old), before);
    QCOMPARE(QDir(outer).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"old.ovx"});
    QCOMPARE(m_dialogs.boxes.size(), 1);
    QCOMPARE(m_dialogs.boxes.at(0).at(1), QString("Save Project"));
    QString text = m_dialogs.boxes.at(0).at(2);
    QVERIFY2(text.contains(old) && text.contains("generators.xml") &&
                 text.contains("No space left on device"),
             qPrintable(text));

    // Open: a project whose files no longer fit once unpacked.
    const QString source = outer + "/big-src";
    // 1 MiB that can't be compressed, well above the room left free further down.
    QByteArray noise(1024 * 1024, '\0');
    QRandomGenerator generator(7);
    for (char& c : noise)
        c = char(generator.bounded(256));
    writeFile(source + "/big.bin", noise);
    writeFile(source + "/generators.xml", "<?xml version=\"1.0\"?>\n<Generators/>\n");
    const QString big = outer + "/big.ovx";
    QVERIFY(archiveDirectory(big, source, "This is a OrviNetMonitor project archieve"));
    // The filler is written anew so that it takes up the whole free space again. Its size is then
    // a reliable base for giving back a known amount.
    QVERIFY(QFile::remove(filler));
    fillFileSystem(filler);
    {
        // Nearly full: room for the small files, not for all of them. The
        // room is no whole number of the unpacker's chunks, so that the disk
        // fills inside a write, which the system reports as a short write
        // without a cause.
        QFile file(filler);
        // Frees 256 KiB + 12 KiB = 268 KiB, enough for the small files but not for the 1 MiB one,
        // so the unpacking starts and breaks off in the middle of it.
        QVERIFY(file.resize(file.size() - 256 * 1024 - 12 * 1024));
    }
    m_dialogs.reset();
    QVERIFY(!global().openDataFile(big));
    QCOMPARE(m_dialogs.boxes.size(), 1);
    QCOMPARE(m_dialogs.boxes.at(0).at(1), QString("Open Project"));
    text = m_dialogs.boxes.at(0).at(2);
    // The real cause must be named. A short write alone sets no error, so the program has to find
    // the reason out by itself, and a message about an unknown error would mean that it didn't.
    QVERIFY2(text.contains(big) && text.contains("No space left on device") &&
                 !text.contains("Unknown error"),
             qPrintable(text));
    QCOMPARE(global().projectFileName(), old);
    QCOMPARE(setting("EnvAuto", "lastProjectFile").toString(), old);
    // The generator added before the failed save is still there. Neither the failed save nor the
    // refused open may cost the operator unsaved work.
    QCOMPARE(global().generatorData().count(), 2);
}

namespace {

// A settings file as Qt writes it, holding one value.
QByteArray iniWith(const QString& key, const QVariant& value)
{
    QTemporaryDir directory;
    {
        // The inner block matters: the settings object writes its file when it is destroyed, so it
        // has to be gone before the file is read.
        QSettings ini(directory.filePath("settings.ini"), QSettings::IniFormat);
        ini.setValue(key, value);
    }
    QFile file(directory.filePath("settings.ini"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The project's settings.ini, the key looked at, what the store holds after
// the open ("Kept" and rgb(1, 2, 3) are the values before it).
void TestProject::projectSettingsAreTakenWithCare_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");
    const QString name = "GeneralProjInfoPref/projectName";
    const QString colour = "DmxViewPref/viewBackground";
    const QVariant kept("Kept");
    // Both starting values are unlike any value offered in the rows, so keeping the old one can't
    // be mistaken for accepting the new one.
    const QVariant keptColour = QColor(1, 2, 3);
    const QByteArray section = "[GeneralProjInfoPref]\nprojectName=";

    QTest::newRow("plain value") << section + "New name\n" << name << QVariant("New name");
    // This row and the next mark the limit on both sides: a text of 4096 characters is taken, one
    // of 4097 is dropped and the value from before stays.
    QTest::newRow("4096 characters") << section + QByteArray(4096, 'x') + "\n"
                                     << name << QVariant(QString(4096, 'x'));
    QTest::newRow("4097 characters") << section + QByteArray(4097, 'x') + "\n" << name << kept;
    // Same outcome as for 4097 characters, but with a size at which reading or copying the value
    // carelessly would be felt.
    QTest::newRow("100 MB value") << section + QByteArray(100 * 1024 * 1024, 'x') + "\n" << name << kept;
    QTest::newRow("colour") << iniWith(colour, QColor(10, 20, 30)) << colour << QVariant(QColor(10, 20, 30));
    QTest::newRow("malformed colour")
        << QByteArray("[DmxViewPref]\nviewBackground=@Variant("
                      "\\0\\0\\0\\x43\\x7f\\xff\\xff\\0\\0\\0\\0\\0\\0\\0\\0)\n")
        << colour << keptColour;
    QTest::newRow("truncated colour")
        << QByteArray("[DmxViewPref]\nviewBackground=@Variant(\\0\\0\\0\\x43\\x1)\n") << colour << keptColour;
    // This is a properly stored value, written by Qt itself, but of a type the key doesn't hold.
    // The type is compared with that of the setting and not just checked for being readable.
    QTest::newRow("other type for a colour") << iniWith(colour, QRect(1, 2, 3, 4)) << colour << keptColour;
    QTest::newRow("text for a colour") << iniWith(colour, "red") << colour << keptColour;
    QTest::newRow("colour for text") << iniWith(name, QColor(10, 20, 30)) << name << kept;
    // The at sign is written as the escape \x40, so a search of the raw text for @Variant wouldn't
    // find it, while reading the file as settings would turn it back. It must be treated like the
    // unescaped form.
    QTest::newRow("escaped @Variant")
        << section + "\"\\x40Variant(\\0\\0\\0\\x43\\x7f\\xff\\xff\\0\\0\\0\\0\\0\\0\\0\\0)\"\n"
        << name << kept;
    // The backslash at the line's end joins the two lines into one value, so the part with
    // @Variant stands at the start of a line without being a key of its own.
    QTest::newRow("continued line") << section + "a\\\n@Variant(\\0\\0\\0\\x43\\x7f)\n" << name << kept;
    // The expected value is an invalid one, which means that the key must not appear in the store
    // at all.
    QTest::newRow("unknown key") << QByteArray("[Bogus]\nkey=1\n") << "Bogus/key" << QVariant();
}

void TestProject::projectSettingsAreTakenWithCare()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, key);
    QFETCH(QVariant, expected);

    // Both values are set in each row, although a row looks at just one of them, so the starting
    // point is the same whichever key is tested.
    setSetting("GeneralProjInfoPref", "projectName", "Kept");
    setSetting("DmxViewPref", "viewBackground", QColor(1, 2, 3));
    QVERIFY(!savedProject("settings-before.ovx").isEmpty());
    const QString path = projectWith("settings", "settings.ini", ini);
    QVERIFY(!path.isEmpty());
    const QByteArray archive = readFile(path);
    m_dialogs.reset();

    QVERIFY(global().openDataFile(path));
    // A dropped value isn't reported and doesn't stop the open; the rest of the project is used as
    // usual.
    QVERIFY(m_dialogs.boxes.isEmpty());
    // Read directly from the store and not through the preferences object, so a key that the
    // preferences don't know can be checked as well.
    QCOMPARE(QSettings().value(key), expected);
    QCOMPARE(setting("EnvAuto", "lastProjectFile").toString(), path);
    // Opening must not write to the archive, even when some of its settings were dropped.
    QCOMPARE(readFile(path), archive);
}

// Creates the application object and runs the test functions. The tests with message boxes need
// the widget form of that object, and the include below is needed because the class with Q_OBJECT
// is defined in a source file.
QTEST_MAIN(TestProject)
#include "tst_project.moc"
