// Fixtures through a real project: what the add-and-patch dock placed is what Save Project As
// writes and Open places again, a fixture type gone from the library neither vanishes from a
// save nor lets the save report success, an open that skips a fixture names it, and a fixture
// whose stored patch can't be placed opens unpatched, named, and keeps its patch through a save.
#include "GlobalVar.h"
#include "LampDevice.h"
#include "LampType.h"
#include "MainWindowTestSupport.h"
#include "PatchParts.h"
#include "PatchTestLibrary.h"
#include "PipvelPatchTabWidget.h"
#include "PipvelPatchWidget.h"
#include "Preferences.h"
#include "ShowData.h"
#include "UniverseProtocols.h"
#include "ZipArchive.h"

#include <QComboBox>
#include <QDomDocument>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include <functional>

class TestProjectFixtures : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void addAndPatchSurvivesSaveAndOpen_data();
    void addAndPatchSurvivesSaveAndOpen();
    void typeGoneFromLibraryFailsTheSave();
    void typeGoneFromLibraryKeepsTheProjectsFolder();
    void openNamesSkippedFixtures();
    void openNamesDroppedEntriesApart();
    void unplaceablePatchKeptThroughOpenAndSave_data();
    void unplaceablePatchKeptThroughOpenAndSave();
    void fixturesTheOpenCannotTakeAreKept();
    void keptScheduleAsksOnlyOnceAFixtureIsAdded();

private:
    static GlobalVar& global() { return GlobalVar::instance(); }
    QStringList fixtures() const;
    QString addFixture(int id, const QString& type);
    // The PatchInfo elements of lampschedule.xml in directory: "id:universe/channel" in file order.
    static QStringList storedPatches(const QString& directory);
    // The open project, changed on disk by change (given its data folder), archived as name.
    QString archivedCopy(const QString& name, const std::function<bool(const QString&)>& change);

    QTemporaryDir m_library;
    QTemporaryDir m_projects;
    MainWindowTest::ScriptedProjectDialogs m_dialogs;
    UniverseProtocols m_protocols;
};

void TestProjectFixtures::initTestCase()
{
    MainWindowTest::usePrivateSettings();
    global().setProjectDialogs(&m_dialogs);
}

void TestProjectFixtures::init()
{
    // A fresh library each time: some tests take a type folder away.
    QDir(m_library.path()).removeRecursively();
    QVERIFY(QDir().mkpath(m_library.path()));
    QVERIFY(PatchTestLibrary::write(m_library.path()));
    Preferences::instance()->setLampLibraryPath(m_library.path());
    global().loadLampEnumerations();
    QVERIFY(global().newProject());
    m_dialogs = MainWindowTest::ScriptedProjectDialogs();
}

QStringList TestProjectFixtures::fixtures() const
{
    QStringList texts;
    for (const int id : global().showData().lampDeviceIds())
        texts << QStringLiteral("%1=%2").arg(id).arg(PatchParts::text(global().showData().lampDevice(id)));
    return texts;
}

// Adds a fixture of a type of manufacturer "B" as the dock's Add does; its "main.xml".
QString TestProjectFixtures::addFixture(int id, const QString& type)
{
    PipvelPatchWidget widget(global().showData(), m_protocols);
    if (!PatchParts::selectType(widget, type))
        return QString();
    widget.startIdSpinBox()->setValue(id);
    widget.amountSpinBox()->setValue(1);
    QTest::mouseClick(widget.findChild<QPushButton*>("addButton"), Qt::LeftButton);
    return global().showData().lampDevice(id) ? widget.typePath() : QString();
}

void TestProjectFixtures::addAndPatchSurvivesSaveAndOpen_data()
{
    QTest::addColumn<QStringList>("tabSettings"); // "channel/align" per tab
    QTest::addColumn<QString>("box");             // the dock's box, empty for none
    QTest::addColumn<QStringList>("placed");      // "id=parts" after the patch

    // Two "Bar" fixtures: groups Left (+Middle) and Right. With every tab at channel 1 the first
    // fixture's Right group lies on its own Left group.
    QTest::newRow("default tabs")
        << QStringList{"1/16", "1/4"}
        << "Unable to patch following devices some patch channels are already in "
           "use:\nDevice 1: Bar\n\nDevices are added to schedule but left unpatched."
        << QStringList{"1=-,-,-", "2=0:17,0:25,0:5"};
    QTest::newRow("Right at 10 meets Middle") << QStringList{"1/16", "10/4"}
                                              << "Unable to patch following devices some patch channels are "
                                                 "already in use:\nDevice 1: Bar\n\nDevices are added to "
                                                 "schedule but left unpatched."
                                              << QStringList{"1=-,-,-", "2=0:17,0:25,0:14"};
    QTest::newRow("every group placed")
        << QStringList{"1/16", "100/4"} << QString() << QStringList{"1=0:1,0:9,0:100", "2=0:17,0:25,0:104"};
}

void TestProjectFixtures::addAndPatchSurvivesSaveAndOpen()
{
    QFETCH(QStringList, tabSettings);
    QFETCH(QString, box);
    QFETCH(QStringList, placed);

    {
        PipvelPatchWidget widget(global().showData(), m_protocols);
        QVERIFY(PatchParts::selectType(widget, "Bar"));
        QList<PipvelPatchTabWidget*> tabs;
        for (int i = 0; i < widget.deviceTabWidget()->count(); ++i) {
            if (auto* tab = qobject_cast<PipvelPatchTabWidget*>(widget.deviceTabWidget()->widget(i)))
                tabs << tab;
        }
        QCOMPARE(tabs.size(), tabSettings.size());
        for (int i = 0; i < tabs.size(); ++i) {
            tabs.at(i)->channelSpinBox()->setValue(tabSettings.at(i).section('/', 0, 0).toInt());
            tabs.at(i)->alignSpinBox()->setValue(tabSettings.at(i).section('/', 1, 1).toInt());
        }
        widget.amountSpinBox()->setValue(2);
        MainWindowTest::ModalAnswerer answerer(QMessageBox::Ok);
        QTest::mouseClick(widget.findChild<QPushButton*>("addPatchButton"), Qt::LeftButton);
        QCOMPARE(answerer.seen, box.isEmpty() ? QStringList() : QStringList{box});
    }
    QCOMPARE(fixtures(), placed);

    const QString file = m_projects.filePath(QStringLiteral("%1.ovx").arg(QTest::currentDataTag()));
    QVERIFY(global().saveDataAs(file));
    QVERIFY(global().newProject());
    QVERIFY(fixtures().isEmpty());
    QVERIFY(global().openDataFile(file));
    QCOMPARE(fixtures(), placed);
    QCOMPARE(m_dialogs.errors, QStringList());
}

void TestProjectFixtures::typeGoneFromLibraryFailsTheSave()
{
    QVERIFY(!addFixture(1, "Block").isEmpty());
    QVERIFY(QDir(m_library.filePath("device_library/b/block")).removeRecursively());

    const QString file = m_projects.filePath(QStringLiteral("gone.ovx"));
    QVERIFY(!global().saveDataAs(file));
    QVERIFY(!QFileInfo::exists(file));
    QCOMPARE(m_dialogs.errors.size(), 1);
    const QString text = m_dialogs.errors.first();
    QVERIFY2(text.startsWith("Save Project: ") && text.contains("device_library/b/block") &&
                 text.contains("fixture 1"),
             qPrintable(text));
    // Still a fixture of the show, and the next save does not pass over it either.
    QVERIFY(global().showData().lampDevice(1));
    QVERIFY(!global().saveDataAs(file));
}

void TestProjectFixtures::typeGoneFromLibraryKeepsTheProjectsFolder()
{
    QVERIFY(!addFixture(1, "Block").isEmpty());
    const QString first = m_projects.filePath(QStringLiteral("kept-1.ovx"));
    QVERIFY(global().saveDataAs(first));
    QVERIFY(global().newProject());
    QVERIFY(global().openDataFile(first));
    // A second fixture of the same type, added from the library before the type goes.
    QVERIFY(!addFixture(2, "Block").isEmpty());
    QVERIFY(QDir(m_library.filePath("device_library/b/block")).removeRecursively());

    const QString second = m_projects.filePath(QStringLiteral("kept-2.ovx"));
    QVERIFY(global().saveDataAs(second));
    QVERIFY(global().newProject());
    QVERIFY(global().openDataFile(second));
    QCOMPARE(fixtures(), QStringList({"1=-", "2=-"}));
    QCOMPARE(global().showData().lampDevice(2)->type()->name(), QStringLiteral("Block"));
    QCOMPARE(m_dialogs.errors, QStringList());
}

void TestProjectFixtures::openNamesSkippedFixtures()
{
    QVERIFY(!addFixture(1, "Block").isEmpty());
    QVERIFY(!addFixture(2, "Octo").isEmpty());
    const QString good = m_projects.filePath(QStringLiteral("good.ovx"));
    QVERIFY(global().saveDataAs(good));

    // The project as an earlier save left it: the Block folder there, but empty.
    const QString damaged = archivedCopy(QStringLiteral("damaged.ovx"), [](const QString& data) {
        return QFile::remove(data + "/device_library/b/block/main.xml");
    });
    QVERIFY(!damaged.isEmpty());

    QVERIFY(global().newProject());
    m_dialogs.errors.clear();
    QVERIFY(global().openDataFile(damaged));
    QCOMPARE(global().showData().lampDeviceIds(), QList<int>{2});
    QCOMPARE(m_dialogs.errors.size(), 1);
    const QString text = m_dialogs.errors.first();
    QVERIFY2(text.startsWith("Open Project: ") && text.contains(damaged) &&
                 text.contains(
                     "saving the project keeps them as they are stored, with their patch and type "
                     "folder:\nfixture 1 skipped: its type device_library/b/block is not in the project"),
             qPrintable(text));
}

// An entry that repeats an ID is not loaded and not kept: the box says so, and does not count it
// among the files the saves keep.
void TestProjectFixtures::openNamesDroppedEntriesApart()
{
    QVERIFY(!addFixture(1, "Block").isEmpty());
    QVERIFY(!addFixture(2, "Octo").isEmpty());
    const QString good = m_projects.filePath(QStringLiteral("good.ovx"));
    QVERIFY(global().saveDataAs(good));

    const QString damaged = archivedCopy(QStringLiteral("twice.ovx"), [](const QString& data) {
        QFile file(data + "/lampschedule.xml");
        QDomDocument document;
        if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
            return false;
        file.close();
        const QDomElement second = document.documentElement().lastChildElement("LampId");
        if (second.attribute("id") != QLatin1String("2"))
            return false;
        document.documentElement().appendChild(second.cloneNode(true));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write(document.toByteArray()) > 0;
    });
    QVERIFY(!damaged.isEmpty());

    QVERIFY(global().newProject());
    m_dialogs.errors.clear();
    QVERIFY(global().openDataFile(damaged));
    QCOMPARE(global().showData().lampDeviceIds(), QList<int>({1, 2}));
    QCOMPARE(m_dialogs.errors.size(), 1);
    const QString text = m_dialogs.errors.first();
    QVERIFY2(text.contains("these entries of lampschedule.xml were not loaded, and saving the project drops "
                           "them:\nfixture 2 skipped: its ID is given twice") &&
                 !text.contains("files were not loaded"),
             qPrintable(text));
}

QString TestProjectFixtures::archivedCopy(const QString& name,
                                          const std::function<bool(const QString&)>& change)
{
    QTemporaryDir copy;
    const QString data = copy.filePath("OrviNetData");
    if (!QDir().mkpath(data) || !ShowData::copyDirectory(global().projectDataDirectory(), data) ||
        !change(data))
        return QString();
    const QString archive = m_projects.filePath(name);
    QString error;
    if (!archiveDirectory(archive, data, QStringLiteral("This is a OrviNetMonitor project archieve"),
                          &error)) {
        qWarning() << "archivedCopy:" << error;
        return QString();
    }
    return archive;
}

QStringList TestProjectFixtures::storedPatches(const QString& directory)
{
    QFile file(directory + "/lampschedule.xml");
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return {"unreadable"};
    QStringList patches;
    for (QDomElement entry = document.documentElement().firstChildElement("LampId"); !entry.isNull();
         entry = entry.nextSiblingElement("LampId")) {
        for (QDomElement info = entry.firstChildElement("PatchInfo"); !info.isNull();
             info = info.nextSiblingElement("PatchInfo"))
            patches << QStringLiteral("%1:%2 %3/%4")
                           .arg(entry.attribute("id"), info.attribute("protocol"), info.attribute("universe"),
                                info.attribute("channel"));
    }
    return patches;
}

void TestProjectFixtures::unplaceablePatchKeptThroughOpenAndSave_data()
{
    QTest::addColumn<QString>("secondType"); // fixture 1 is an Octo (8 channels)
    QTest::addColumn<QStringList>("stored"); // "id:protocol universe/channel" as the file holds them
    QTest::addColumn<QStringList>("placed"); // "id=parts" after the open
    QTest::addColumn<QString>("named");      // the box's line for fixture 2

    QTest::newRow("slot in use")
        << "Octo" << QStringList{"1:ArtNet 0/10", "2:ArtNet 0/14"} << QStringList{"1=0:10", "2=-"}
        << "fixture 2 (Octo): DMX address 14 of ArtNet universe 0 is in use by fixture 1";
    QTest::newRow("past the last slot")
        << "Octo" << QStringList{"1:ArtNet 0/10", "2:ArtNet 0/508"} << QStringList{"1=0:10", "2=-"}
        << "fixture 2 (Octo): part 1 channel 6 would lie at DMX address 513";
    // Only its Right group meets fixture 1: neither Left nor Middle is placed either.
    QTest::newRow("one group of several in use")
        << "Bar" << QStringList{"1:ArtNet 0/10", "2:ArtNet 0/30", "2:ArtNet 0/17"}
        << QStringList{"1=0:10", "2=-,-,-"}
        << "fixture 2 (Bar): DMX address 17 of ArtNet universe 0 is in use by fixture 1";
    QTest::newRow("another universe")
        << "Octo" << QStringList{"1:ArtNet 3/20", "2:ArtNet 3/13"} << QStringList{"1=3:20", "2=-"}
        << "fixture 2 (Octo): DMX address 20 of ArtNet universe 3 is in use by "
           "fixture 1";
}

// The project's file as an earlier program (or an edit by hand) left it: two fixtures whose stored
// patches can't both be placed. The open places the first, names the second, and every save writes
// both stored patches as they were.
void TestProjectFixtures::unplaceablePatchKeptThroughOpenAndSave()
{
    QFETCH(QString, secondType);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, placed);
    QFETCH(QString, named);

    QVERIFY(!addFixture(1, "Octo").isEmpty());
    QVERIFY(!addFixture(2, secondType).isEmpty());
    const QString saved = m_projects.filePath(QStringLiteral("fixtures-%1.ovx").arg(QTest::currentDataTag()));
    QVERIFY(global().saveDataAs(saved));

    QTemporaryDir copy;
    const QString data = copy.filePath("OrviNetData");
    QVERIFY(QDir().mkpath(data));
    QVERIFY(ShowData::copyDirectory(global().projectDataDirectory(), data));
    QByteArray schedule = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE LampScheduleData>\n"
                          "<LampSchedule>\n";
    for (const int id : {1, 2}) {
        const QString type = id == 1 ? QStringLiteral("octo") : secondType.toLower();
        schedule += QStringLiteral(" <LampId id=\"%1\" manufacturer=\"B\" type=\"device_library/b/%2\" "
                                   "legend=\"\">\n")
                        .arg(id)
                        .arg(type)
                        .toUtf8();
        for (const QString& patch : stored) {
            if (patch.section(':', 0, 0).toInt() != id)
                continue;
            const QString where = patch.section(':', 1);
            schedule += QStringLiteral("  <PatchInfo protocol=\"%1\" universe=\"%2\" channel=\"%3\"/>\n")
                            .arg(where.section(' ', 0, 0), where.section(' ', 1).section('/', 0, 0),
                                 where.section('/', 1))
                            .toUtf8();
        }
        schedule += " </LampId>\n";
    }
    schedule += "</LampSchedule>\n";
    QFile file(data + "/lampschedule.xml");
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(schedule), qint64(schedule.size()));
    file.close();
    QCOMPARE(storedPatches(data), stored);
    const QString project = m_projects.filePath(QStringLiteral("stored-%1.ovx").arg(QTest::currentDataTag()));
    QString error;
    QVERIFY2(
        archiveDirectory(project, data, QStringLiteral("This is a OrviNetMonitor project archieve"), &error),
        qPrintable(error));

    QVERIFY(global().newProject());
    m_dialogs.errors.clear();
    QVERIFY(global().openDataFile(project));
    QCOMPARE(fixtures(), placed);
    QCOMPARE(m_dialogs.errors.size(), 1);
    const QString text = m_dialogs.errors.first();
    QVERIFY2(text.startsWith("Open Project: The project " + project +
                             " was opened, but these fixtures were left "
                             "unpatched") &&
                 text.endsWith(":\n" + named),
             qPrintable(text));
    QVERIFY2(text.count("\nfixture ") == 1, qPrintable(text));

    // Saved twice, under the same and under another name: both stored patches stay as they were.
    QVERIFY(global().saveData());
    QCOMPARE(storedPatches(global().projectDataDirectory()), stored);
    const QString again = m_projects.filePath(QStringLiteral("again-%1.ovx").arg(QTest::currentDataTag()));
    QVERIFY(global().saveDataAs(again));
    QVERIFY(global().newProject());
    m_dialogs.errors.clear();
    QVERIFY(global().openDataFile(again));
    QCOMPARE(fixtures(), placed);
    QCOMPARE(storedPatches(global().projectDataDirectory()), stored);
    QCOMPARE(m_dialogs.errors.size(), 1);
}

// A project whose fixture 1 is of a type that contains itself, fixture 2 of a type the project
// lacks, and fixture 3 an ordinary one: the open names the first two, and Save, Save As and a
// reopen keep all three entries with their stored patches, and the refused type's folder.
void TestProjectFixtures::fixturesTheOpenCannotTakeAreKept()
{
    QVERIFY(!addFixture(3, "Block").isEmpty());
    const QString saved = m_projects.filePath(QStringLiteral("ordinary.ovx"));
    QVERIFY(global().saveDataAs(saved));

    QTemporaryDir copy;
    const QString data = copy.filePath("OrviNetData");
    QVERIFY(QDir().mkpath(data));
    QVERIFY(ShowData::copyDirectory(global().projectDataDirectory(), data));
    QFile loop(data + "/device_library/b/loop/main.xml");
    QVERIFY(QDir().mkpath(data + "/device_library/b/loop"));
    QVERIFY(loop.open(QIODevice::WriteOnly));
    loop.write("<MainDevice Name=\"Loop\">\n <SubDevice Name=\"Self\" XmlFile=\"main.xml\" Patch=\"true\"/>\n"
               "</MainDevice>\n");
    loop.close();
    const QByteArray schedule =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE LampScheduleData>\n<LampSchedule>\n"
        " <LampId id=\"1\" manufacturer=\"B\" type=\"device_library/b/loop\" legend=\"looped\">\n"
        "  <PatchInfo protocol=\"ArtNet\" universe=\"4\" channel=\"7\"/>\n </LampId>\n"
        " <LampId id=\"2\" manufacturer=\"B\" type=\"device_library/b/gone\" legend=\"\">\n"
        "  <PatchInfo protocol=\"ArtNet\" universe=\"1\" channel=\"100\"/>\n"
        "  <PatchInfo protocol=\"ArtNet\" universe=\"2\" channel=\"200\"/>\n </LampId>\n"
        " <LampId id=\"3\" manufacturer=\"B\" type=\"device_library/b/block\" legend=\"\">\n"
        "  <PatchInfo protocol=\"ArtNet\" universe=\"0\" channel=\"33\"/>\n </LampId>\n</LampSchedule>\n";
    QFile file(data + "/lampschedule.xml");
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(schedule), qint64(schedule.size()));
    file.close();
    const QStringList stored{"1:ArtNet 4/7", "2:ArtNet 1/100", "2:ArtNet 2/200", "3:ArtNet 0/33"};
    QCOMPARE(storedPatches(data), stored);
    const QString project = m_projects.filePath(QStringLiteral("kept.ovx"));
    QString error;
    QVERIFY2(
        archiveDirectory(project, data, QStringLiteral("This is a OrviNetMonitor project archieve"), &error),
        qPrintable(error));

    QVERIFY(global().newProject());
    m_dialogs.errors.clear();
    QVERIFY(global().openDataFile(project));
    QCOMPARE(fixtures(), QStringList{"3=0:33"});
    QCOMPARE(m_dialogs.errors.size(), 1);
    const QString text = m_dialogs.errors.first();
    QVERIFY2(
        text.contains("these fixtures were not loaded; saving the project keeps them as they are stored, "
                      "with their patch and type folder:\n"
                      "fixture 1 skipped: its type device_library/b/loop is refused, the fixture type "
                      "\"Loop\" (device_library/b/loop/main.xml) contains itself as a part\n"
                      "fixture 2 skipped: its type device_library/b/gone is not in the project"),
        qPrintable(text));
    // The box as the program shows it, on the screen, for looking at.
    const QString screenshots = qEnvironmentVariable("ORVINET_SCREENSHOT_DIR");
    if (!screenshots.isEmpty()) {
        QMessageBox box(QMessageBox::Critical, "Open Project",
                        text.mid(QStringLiteral("Open Project: ").size()), QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QTest::qWait(500);
        QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(screenshots +
                                                                     "/open_project_kept_fixtures.png"));
    }
    // The IDs stay taken.
    {
        MainWindowTest::ModalAnswerer answerer(QMessageBox::Ok);
        QVERIFY(addFixture(1, "Block").isEmpty());
        QCOMPARE(answerer.seen, QStringList{"Device ID 1 already used in device schedule\n"});
    }

    QVERIFY(global().saveData());
    QCOMPARE(storedPatches(global().projectDataDirectory()), stored);
    const QString again = m_projects.filePath(QStringLiteral("kept-again.ovx"));
    QVERIFY(global().saveDataAs(again));
    QVERIFY(global().newProject());
    m_dialogs.errors.clear();
    QVERIFY(global().openDataFile(again));
    QCOMPARE(fixtures(), QStringList{"3=0:33"});
    QCOMPARE(storedPatches(global().projectDataDirectory()), stored);
    QVERIFY(QFileInfo(global().projectDataDirectory() + "/device_library/b/loop/main.xml").isFile());
    QCOMPARE(m_dialogs.errors.size(), 1);
}

// A lamp schedule the open can't take is written back byte for byte while the show holds no
// fixture, also under a new project name; once the operator adds a fixture in the dock, the save
// asks, naming it, and the default keeps the file.
void TestProjectFixtures::keptScheduleAsksOnlyOnceAFixtureIsAdded()
{
    QVERIFY(global().saveDataAs(m_projects.filePath(QStringLiteral("schedule-good.ovx"))));
    const QByteArray cut = "<?xml version=\"1.0\"?>\n<LampSchedule>\n <LampId id=\"9\" manu";
    const QString project = archivedCopy(QStringLiteral("schedule-cut.ovx"), [&](const QString& data) {
        QFile file(data + "/lampschedule.xml");
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(cut) == cut.size();
    });
    QVERIFY(!project.isEmpty());
    const auto stored = [&project] {
        QTemporaryDir unpacked;
        QFile file(unpacked.filePath("OrviNetData/lampschedule.xml"));
        return unarchiveFile(project, unpacked.path()) && file.open(QIODevice::ReadOnly) ? file.readAll()
                                                                                         : QByteArray();
    };
    QVERIFY(global().newProject());
    QVERIFY(global().openDataFile(project));
    QCOMPARE(m_dialogs.errors.size(), 1);
    QVERIFY2(m_dialogs.errors.first().contains("lampschedule.xml: it is not well-formed XML"),
             qPrintable(m_dialogs.errors.first()));

    Preferences::instance()->setPref("GeneralProjInfoPref", "projectName", "Schedule renamed");
    QVERIFY(global().saveData());
    QVERIFY(m_dialogs.keptQuestions.isEmpty());
    QCOMPARE(stored(), cut);

    QVERIFY(!addFixture(4, "Block").isEmpty());
    QVERIFY(global().saveData());
    QCOMPARE(m_dialogs.keptQuestions.size(), 1);
    const QString question = m_dialogs.keptQuestions.first();
    QVERIFY2(question.contains("The file lampschedule.xml of this project was not loaded") &&
                 question.contains("\nfixture 4 (Block) added\n"),
             qPrintable(question));
    QCOMPARE(stored(), cut);
    QCOMPARE(m_dialogs.errors.size(), 1);
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    TestProjectFixtures test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_projectfixtures.moc"
