// Fixtures through a real project: what the add-and-patch dock placed is what Save Project As
// writes and Open places again, a fixture type gone from the library neither vanishes from a
// save nor lets the save report success, an open that skips a fixture names it, and a fixture
// whose stored patch can't be placed opens unpatched, named, and keeps its patch through a save.
// A fixture the open can't take shows in the schedule, holds its ID and stored addresses and can
// be removed; there are at most so many of them, and a schedule of more is kept whole.
#include "GlobalVar.h"
#include "LampDevice.h"
#include "LampType.h"
#include "MainWindowTestSupport.h"
#include "PatchParts.h"
#include "PatchTestLibrary.h"
#include "PatchTestLibraryCopy.h"
#include "PipvelDeviceSchedule.h"
#include "PipvelDeviceScheduleModel.h"
#include "PipvelPatchTabWidget.h"
#include "PipvelPatchWidget.h"
#include "Preferences.h"
#include "ProcessFigures.h"
#include "ProjectArchiveFile.h"
#include "ScheduleEntries.h"
#include "ShowData.h"
#include "TestLampLibrary.h"
#include "UniverseProtocols.h"
#include "UniverseSpinBox.h"
#include "ZipArchive.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDomDocument>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeView>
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
    void openKeepsTheEntriesItSkips();
    void unplaceablePatchKeptThroughOpenAndSave_data();
    void unplaceablePatchKeptThroughOpenAndSave();
    void fixturesTheOpenCannotTakeAreKept();
    void keptScheduleAsksOnlyOnceAFixtureIsAdded();
    void keptFixturesShowInTheScheduleAndCanBeRemoved();
    void keptFixturesHaveABoundOfTheirOwn_data();
    void keptFixturesHaveABoundOfTheirOwn();
    void refusedTypeFileKeepsOnlyItsFixtures_data();
    void refusedTypeFileKeepsOnlyItsFixtures();

private:
    static GlobalVar& global() { return GlobalVar::instance(); }
    QStringList fixtures() const;
    QString addFixture(int id, const QString& type);
    // The PatchInfo elements of lampschedule.xml in directory: "id:universe/channel" in file order.
    static QStringList storedPatches(const QString& directory);
    // The open project, changed on disk by change (given its data folder), archived as name.
    QString archivedCopy(const QString& name, const std::function<bool(const QString&)>& change);
    // A project of fixture 1 of a type that contains itself (stored at ArtNet 4/7), fixture 2 of a
    // type the project lacks (1/100 and 2/200), fixture 3 a Block (0/33) and fixture 4 of a type
    // whose file is not XML (5/1), archived as name; its PatchInfo elements as storedPatches gives
    // them in stored.
    QString keptProject(const QString& name, QStringList* stored);
    // The schedule's rows in the order it shows them: "id|type|patched".
    static QStringList scheduleRows(const PipvelDeviceSchedule& schedule);
    // Selects the rows of the IDs in the schedule as the operator would.
    static void selectRows(PipvelDeviceSchedule& schedule, const QList<int>& ids);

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
    QVERIFY(freshPatchTestLibrary(m_library.path()));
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
           "use:\nDevice 1: Bar, two of its channels would share DMX address 1 of universe 0\n\nDevices are "
           "added to schedule but left unpatched."
        << QStringList{"1=-,-,-", "2=0:17,0:25,0:5"};
    QTest::newRow("Right at 10 meets Middle") << QStringList{"1/16", "10/4"}
                                              << "Unable to patch following devices some patch channels are "
                                                 "already in use:\nDevice 1: Bar, two of its channels would "
                                                 "share DMX address 10 of universe 0\n\nDevices are added to "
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

// Entries the open can't read as a fixture: an ID of 0, one that is not a number, one past the
// largest, none at all, an entry without a type, one that repeats an ID and one whose type lies
// outside the project, each with a stored patch. They are kept and named with why, show in the
// schedule, and every save writes them back as they stand, where the file had them. They hold no
// address: fixture 2 opens placed at 0/100, where the entry of ID 0 stores its patch; and the
// IDs they could not have stay free.
void TestProjectFixtures::openKeepsTheEntriesItSkips()
{
    QVERIFY(!addFixture(1, "Block").isEmpty());
    QVERIFY(!addFixture(2, "Octo").isEmpty());
    QVERIFY(global().saveDataAs(m_projects.filePath(QStringLiteral("good.ovx"))));
    const auto entry = [](const QByteArray& attributes, int channel) {
        return " <LampId " + attributes +
               " manufacturer=\"B\" legend=\"\">\n  <PatchInfo protocol=\"ArtNet\" "
               "universe=\"0\" channel=\"" +
               QByteArray::number(channel) + "\"/>\n </LampId>\n";
    };
    const QByteArray block = "type=\"device_library/b/block\"";
    const QByteArray octo = "type=\"device_library/b/octo\"";
    QStringList stored;
    const QString damaged = archivedCopy(QStringLiteral("skipped.ovx"), [&](const QString& data) {
        const bool written = TestLampLibrary::writeFile(
            data + "/lampschedule.xml",
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE LampScheduleData>\n<LampSchedule>\n" +
                entry("id=\"1\" " + block, 1) + entry("id=\"0\" " + octo, 100) +
                entry("id=\"abc\" " + octo, 120) + entry("id=\"2147483648\" " + octo, 130) +
                entry(octo, 140) + entry("id=\"3\"", 150) + entry("id=\"1\" " + octo, 160) +
                entry("id=\"4\" type=\"../outside\"", 180) + entry("id=\"2\" " + octo, 100) +
                "</LampSchedule>\n");
        stored = ScheduleEntries::read(data);
        return written;
    });
    QVERIFY(!damaged.isEmpty());
    QCOMPARE(stored.size(), 9);

    PipvelDeviceSchedule schedule(global().showData());
    schedule.setProtocolNames(&global().protocolNames());
    const QString notANumber = "its ID is not a number from 1 to 2147483647";
    QString opened = damaged;
    for (int round = 0; round < 2; ++round) {
        QVERIFY(global().newProject());
        m_dialogs.errors.clear();
        QVERIFY(global().openDataFile(opened));
        QCOMPARE(fixtures(), QStringList({"1=0:1", "2=0:100"}));
        QCOMPARE(m_dialogs.errors.size(), 1);
        const QString text = m_dialogs.errors.first();
        QVERIFY2(text.endsWith("these fixtures were not loaded; saving the project keeps them as they are "
                               "stored, with their patch and type folder:\n"
                               "fixture \"0\" skipped: " +
                               notANumber +
                               "\n"
                               "fixture \"abc\" skipped: " +
                               notANumber +
                               "\n"
                               "fixture \"2147483648\" skipped: " +
                               notANumber +
                               "\n"
                               "fixture \"\" skipped: " +
                               notANumber +
                               "\n"
                               "fixture 3 skipped: it names no type\n"
                               "fixture 1 skipped: its ID is given twice\n"
                               "fixture 4 skipped: its type ../outside lies outside the project"),
                 qPrintable(text));
        // Sorted by ID: those without a usable one first, by the text they store.
        QCOMPARE(scheduleRows(schedule),
                 QStringList({"\"\"|device_library/b/octo|not loaded: " + notANumber,
                              "\"0\"|device_library/b/octo|not loaded: " + notANumber,
                              "\"2147483648\"|device_library/b/octo|not loaded: " + notANumber,
                              "\"abc\"|device_library/b/octo|not loaded: " + notANumber, "1|Block|ArtNet 0-1",
                              "1|device_library/b/octo|not loaded: its ID is given twice",
                              "2|Octo|ArtNet 0-100", "3||not loaded: it names no type",
                              "4|../outside|not loaded: its type ../outside lies outside the project"}));
        QVERIFY(global().saveData());
        QCOMPARE(ScheduleEntries::read(global().projectDataDirectory()), stored);
        opened = m_projects.filePath(QStringLiteral("skipped-again-%1.ovx").arg(round));
        QVERIFY(global().saveDataAs(opened));
        QCOMPARE(ScheduleEntries::read(global().projectDataDirectory()), stored);
    }
    // An ID such an entry could not have is free; one it stores without a type is its own.
    {
        MainWindowTest::ModalAnswerer answerer(QMessageBox::Ok);
        QVERIFY(addFixture(3, "Block").isEmpty());
        QCOMPARE(answerer.seen,
                 QStringList{"Device ID 3 already used in device schedule by a fixture that was "
                             "not loaded: it names no type"});
        QVERIFY(!addFixture(5, "Block").isEmpty());
    }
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

QString TestProjectFixtures::keptProject(const QString& name, QStringList* stored)
{
    if (addFixture(3, "Block").isEmpty())
        return QString();
    if (!global().saveDataAs(m_projects.filePath(name + "-ordinary.ovx")))
        return QString();
    QTemporaryDir copy;
    const QString data = copy.filePath("OrviNetData");
    if (!QDir().mkpath(data) || !ShowData::copyDirectory(global().projectDataDirectory(), data) ||
        !TestLampLibrary::writeFile(
            data + "/device_library/b/loop/main.xml",
            "<MainDevice Name=\"Loop\">\n <SubDevice Name=\"Self\" XmlFile=\"main.xml\" Patch=\"true\"/>\n"
            "</MainDevice>\n") ||
        !TestLampLibrary::writeFile(data + "/device_library/b/torn/main.xml",
                                    "<MainDevice Name=\"Torn\">\n <SubDevice"))
        return QString();
    const QByteArray schedule =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE LampScheduleData>\n<LampSchedule>\n"
        " <LampId id=\"1\" manufacturer=\"B\" type=\"device_library/b/loop\" legend=\"looped\">\n"
        "  <PatchInfo protocol=\"ArtNet\" universe=\"4\" channel=\"7\"/>\n </LampId>\n"
        " <LampId id=\"2\" manufacturer=\"B\" type=\"device_library/b/gone\" legend=\"\">\n"
        "  <PatchInfo protocol=\"ArtNet\" universe=\"1\" channel=\"100\"/>\n"
        "  <PatchInfo protocol=\"ArtNet\" universe=\"2\" channel=\"200\"/>\n </LampId>\n"
        " <LampId id=\"3\" manufacturer=\"B\" type=\"device_library/b/block\" legend=\"\">\n"
        "  <PatchInfo protocol=\"ArtNet\" universe=\"0\" channel=\"33\"/>\n </LampId>\n"
        " <LampId id=\"4\" manufacturer=\"B\" type=\"device_library/b/torn\" legend=\"\">\n"
        "  <PatchInfo protocol=\"ArtNet\" universe=\"5\" channel=\"1\"/>\n </LampId>\n</LampSchedule>\n";
    if (!TestLampLibrary::writeFile(data + "/lampschedule.xml", schedule))
        return QString();
    *stored = storedPatches(data);
    const QString project = m_projects.filePath(name + ".ovx");
    QString error;
    if (!archiveDirectory(project, data, QStringLiteral("This is a OrviNetMonitor project archieve"),
                          &error)) {
        qWarning() << "keptProject:" << error;
        return QString();
    }
    return project;
}

QStringList TestProjectFixtures::scheduleRows(const PipvelDeviceSchedule& schedule)
{
    QStringList rows;
    const QAbstractItemModel* proxy = schedule.proxy();
    for (int row = 0; row < proxy->rowCount(); ++row)
        rows << QStringLiteral("%1|%2|%3")
                    .arg(proxy->index(row, 0).data().toString())
                    .arg(proxy->index(row, 2).data().toString(), proxy->index(row, 4).data().toString());
    return rows;
}

void TestProjectFixtures::selectRows(PipvelDeviceSchedule& schedule, const QList<int>& ids)
{
    QItemSelection selection;
    const QAbstractItemModel* proxy = schedule.proxy();
    for (int row = 0; row < proxy->rowCount(); ++row) {
        if (ids.contains(proxy->index(row, 0).data().toInt()))
            selection.select(proxy->index(row, 0), proxy->index(row, proxy->columnCount() - 1));
    }
    schedule.view()->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// Fixture 1 of a type that contains itself, fixture 2 of a type the project lacks, fixture 4 of a
// type that is not XML, and fixture 3 an ordinary one: the open names the first ones, and Save,
// Save As and a reopen keep all entries with their stored patches, and the refused type's folder.
void TestProjectFixtures::fixturesTheOpenCannotTakeAreKept()
{
    QStringList stored;
    const QString project = keptProject(QStringLiteral("kept"), &stored);
    QVERIFY(!project.isEmpty());
    QCOMPARE(stored, QStringList({"1:ArtNet 4/7", "2:ArtNet 1/100", "2:ArtNet 2/200", "3:ArtNet 0/33",
                                  "4:ArtNet 5/1"}));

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
                      "fixture 2 skipped: its type device_library/b/gone is not in the project\n"
                      "fixture 4 skipped: its type device_library/b/torn is refused, the fixture file "
                      "device_library/b/torn/main.xml can't be read: "),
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

// The fixtures the open could not take, in the schedule as the window shows it: each listed with
// its ID, stored type and why it is not loaded, not controllable; Add with its ID and Add & Patch
// over its stored addresses are refused naming it; Remove takes it away, its addresses are free,
// and the next save drops it.
void TestProjectFixtures::keptFixturesShowInTheScheduleAndCanBeRemoved()
{
    QStringList stored;
    const QString project = keptProject(QStringLiteral("listed"), &stored);
    QVERIFY(!project.isEmpty());
    PipvelDeviceSchedule schedule(global().showData());
    QAbstractItemModelTester tester(schedule.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    schedule.setProtocolNames(&global().protocolNames());
    schedule.resize(900, 400);
    schedule.show();
    QVERIFY(QTest::qWaitForWindowExposed(&schedule));
    QVERIFY(global().newProject());
    QVERIFY(global().openDataFile(project));
    const QString loop = "1|device_library/b/loop|not loaded: its type device_library/b/loop is refused, the "
                         "fixture type \"Loop\" (device_library/b/loop/main.xml) contains itself as a part";
    const QString gone =
        "2|device_library/b/gone|not loaded: its type device_library/b/gone is not in the project";
    QStringList rows = scheduleRows(schedule);
    QCOMPARE(rows.mid(0, 3), QStringList({loop, gone, "3|Block|ArtNet 0-33"}));
    QVERIFY2(rows.value(3).startsWith(
                 "4|device_library/b/torn|not loaded: its type device_library/b/torn is refused, the "
                 "fixture file device_library/b/torn/main.xml can't be read: "),
             qPrintable(rows.value(3)));
    QCOMPARE(rows.size(), 4);
    const QString screenshots = qEnvironmentVariable("ORVINET_SCREENSHOT_DIR");
    if (!screenshots.isEmpty()) {
        QTest::qWait(300);
        QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(screenshots +
                                                                     "/schedule_kept_fixtures.png"));
    }

    // Not controllable: Control names it, and opens no panel for it.
    selectRows(schedule, {2});
    {
        MainWindowTest::ModalAnswerer answerer(QMessageBox::Ok);
        QTest::mouseClick(schedule.findChild<QPushButton*>("controlButton"), Qt::LeftButton);
        QCOMPARE(answerer.seen, QStringList{"These devices were not loaded with the project and can't be "
                                            "controlled:\nDevice 2: its type device_library/b/gone is not in "
                                            "the project"});
    }
    // Its ID is taken, by it.
    {
        MainWindowTest::ModalAnswerer answerer(QMessageBox::Ok);
        QVERIFY(addFixture(2, "Block").isEmpty());
        QCOMPARE(answerer.seen,
                 QStringList{"Device ID 2 already used in device schedule by a fixture that was "
                             "not loaded: its type device_library/b/gone is not in the "
                             "project"});
    }
    // So are its stored addresses: an Octo at ArtNet 1/95 would take 100.
    {
        PipvelPatchWidget widget(global().showData(), m_protocols);
        QVERIFY(PatchParts::selectType(widget, "Octo"));
        auto* tab = qobject_cast<PipvelPatchTabWidget*>(widget.deviceTabWidget()->widget(0));
        QVERIFY(tab);
        tab->universeSpinBox()->setValue(1);
        tab->channelSpinBox()->setValue(95);
        widget.startIdSpinBox()->setValue(6);
        MainWindowTest::ModalAnswerer answerer(QMessageBox::Ok);
        QTest::mouseClick(widget.findChild<QPushButton*>("addPatchButton"), Qt::LeftButton);
        QCOMPARE(answerer.seen,
                 QStringList{"Unable to patch following devices some patch channels are already in "
                             "use:\nDevice 6: Octo, DMX address 100 of universe 1 is held by "
                             "fixture 2, which was not loaded\n\nDevices are added to schedule but "
                             "left unpatched."});
    }
    QCOMPARE(fixtures(), QStringList({"3=0:33", "6=-"}));

    // Removed: gone from the schedule, its addresses free for the fixture that waited for them.
    selectRows(schedule, {2});
    schedule.removeDevice();
    rows = scheduleRows(schedule);
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.at(0), loop);
    QCOMPARE(rows.mid(1, 1), QStringList{"3|Block|ArtNet 0-33"});
    QCOMPARE(rows.at(3), QStringLiteral("6|Octo|"));
    QVERIFY(!global().showData().isLampDeviceIdInUse(2));
    selectRows(schedule, {6});
    {
        MainWindowTest::ModalAnswerer answerer(QMessageBox::Ok);
        QVERIFY(QMetaObject::invokeMethod(&schedule, "patchDevice"));
        QCOMPARE(answerer.seen, QStringList());
    }
    QCOMPARE(fixtures(), QStringList({"3=0:33", "6=1:95"}));

    // The save drops it and keeps the others.
    QVERIFY(global().saveData());
    const QStringList saved{"1:ArtNet 4/7", "3:ArtNet 0/33", "4:ArtNet 5/1", "6:ArtNet 1/95"};
    QCOMPARE(storedPatches(global().projectDataDirectory()), saved);
    QVERIFY(global().newProject());
    QVERIFY(global().openDataFile(project));
    QCOMPARE(storedPatches(global().projectDataDirectory()), saved);
    rows = scheduleRows(schedule);
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.at(0), loop);
    QCOMPARE(rows.mid(1, 1), QStringList{"3|Block|ArtNet 0-33"});
    QCOMPARE(rows.at(3), QStringLiteral("6|Octo|ArtNet 1-95"));
}

void TestProjectFixtures::keptFixturesHaveABoundOfTheirOwn_data()
{
    QTest::addColumn<int>("kept");   // fixtures of a type the project lacks, first in the file
    QTest::addColumn<int>("loaded"); // fixtures of one one-channel part, each patched, after them
    // The bound on the open's processor time, as a multiple of the open of the same show without
    // its kept fixtures, made just before in this process (0: none), so that a loaded machine,
    // which slows both, moves no bound. The loaded fixtures alone take 1.3 s here, with the kept
    // ones twice that; a scan of the kept fixtures per loaded one takes six times that.
    QTest::addColumn<double>("timesLoadedAlone");
    // The bound in seconds where nothing is loaded to compare with: keeping the file whole takes
    // 1.7 s.
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("megabytes");
    QTest::addColumn<bool>("whole"); // past the bound: the schedule file is kept whole
    // The kept entries name only their ID and type, without patch: so many more of them stay
    // within the reader's caps of one file (attributes and elements).
    QTest::addColumn<bool>("bare");
    QTest::newRow("32,768 kept and 32,768 loaded") << 32768 << 32768 << 4.0 << 0 << 1024 << false << false;
    QTest::newRow("one kept past the bound") << 32769 << 10 << 0.0 << 8 << 1024 << true << false;
    // Found before a document of the entries is built, which took 35 s and 1.4 GB.
    QTest::newRow("999,990 kept") << 999990 << 0 << 0.0 << 8 << 512 << true << true;
}

// Fixtures the open can't take count toward a bound of their own: up to it they open beside as
// many loaded fixtures within the bounds of time and memory, every one in the schedule; past it
// the schedule file is not loaded, the box says so, and the saves keep it byte for byte.
void TestProjectFixtures::keptFixturesHaveABoundOfTheirOwn()
{
    QFETCH(int, kept);
    QFETCH(int, loaded);
    QFETCH(double, timesLoadedAlone);
    QFETCH(int, seconds);
    QFETCH(int, megabytes);
    QFETCH(bool, whole);
    QFETCH(bool, bare);
    // A project of the fixtures of the type the project lacks, first, and of the loaded ones.
    const auto project = [this, loaded, bare](int kept, const QString& name) {
        QTemporaryDir source;
        const QString data = source.filePath("OrviNetData");
        QByteArray schedule =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE LampScheduleData>\n<LampSchedule>\n";
        for (int i = 0; i < kept; ++i)
            schedule +=
                bare ? " <LampId id=\"" + QByteArray::number(i + 1) + "\" type=\"device_library/b/gone\"/>\n"
                     : TestLampLibrary::scheduleEntry(i + 1, "B", "device_library/b/gone", 100 + i / 512,
                                                      1 + i % 512);
        for (int i = 0; i < loaded; ++i)
            schedule += TestLampLibrary::scheduleEntry(kept + i + 1, "B", "device_library/b/one", i / 512,
                                                       1 + i % 512);
        schedule += "</LampSchedule>\n";
        const QString file = m_projects.filePath(name);
        QString error;
        if (!TestLampLibrary::writeFile(data + "/device_library/b/one/main.xml",
                                        "<MainDevice Name=\"One\">\n <SubDevice Name=\"Cell\" "
                                        "XmlFile=\"part.xml\" Patch=\"true\"/>\n</MainDevice>\n") ||
            !TestLampLibrary::writeFile(data + "/device_library/b/one/part.xml",
                                        PatchTestLibrary::part("1", 1)) ||
            !TestLampLibrary::writeFile(data + "/lampschedule.xml", schedule) ||
            !archiveDirectory(file, data, QStringLiteral("This is a OrviNetMonitor project archieve"),
                              &error)) {
            qWarning() << "keptFixturesHaveABoundOfTheirOwn:" << error;
            return std::make_pair(QString(), QByteArray());
        }
        return std::make_pair(file, schedule);
    };
    const auto [file, schedule] = project(kept, QStringLiteral("bound-%1.ovx").arg(kept));
    QVERIFY(!file.isEmpty());

    // The schedule as the window shows it: sorted, every row's part asked for its parent.
    PipvelDeviceSchedule view(global().showData());
    view.setProtocolNames(&global().protocolNames());
    view.resize(600, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Processor time of this thread (the open runs on it alone) in ms, which the machine's other
    // work adds less to than to the time on the clock. A debug line per fixture read would be
    // most of the time; the window shows none of them.
    const auto openTime = [](const QString& path) {
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
        const qint64 start = ProcessFigures::threadCpuNs();
        const bool opened = global().openDataFile(path);
        QCoreApplication::processEvents();
        const qint64 ms = (ProcessFigures::threadCpuNs() - start) / 1000000;
        QLoggingCategory::setFilterRules(QString());
        return opened ? ms : qint64(-1);
    };
    const qint64 before = ProcessFigures::peakRssKb();
    // The bound: a multiple of the open of the same show without its kept fixtures, made first
    // (it also takes the costs of a first open), or a bound of its own.
    qint64 boundMs = seconds * 1000 * ProcessFigures::sanitizerSlowdown;
    if (timesLoadedAlone > 0) {
        const QString alone = project(0, QStringLiteral("bound-%1-alone.ovx").arg(kept)).first;
        QVERIFY(!alone.isEmpty());
        const qint64 aloneMs = openTime(alone);
        QVERIFY(aloneMs >= 0);
        qInfo("%d loaded fixtures alone: %lld ms of processor time", loaded, aloneMs);
        boundMs = qint64(aloneMs * timesLoadedAlone);
    }
    m_dialogs.errors.clear();
    const qint64 ms = openTime(file);
    // The peak of both opens; the second holds more.
    const qint64 grownMb = (ProcessFigures::peakRssKb() - before) / 1024;
    QVERIFY(ms >= 0);
    qInfo("%d kept and %d loaded fixtures: %lld ms of processor time, %lld MB", kept, loaded, ms, grownMb);
    QVERIFY2(ms < boundMs, qPrintable(QStringLiteral("%1 ms, bound %2 ms").arg(ms).arg(boundMs)));
    QVERIFY2(grownMb < megabytes, qPrintable(QString::number(grownMb)));
    const ShowData& show = global().showData();
    QCOMPARE(m_dialogs.errors.size(), 1);
    const QString text = m_dialogs.errors.first();
    if (!whole) {
        QCOMPARE(show.lampDeviceIds().size(), loaded);
        QCOMPARE(view.proxy()->rowCount(), kept + loaded);
        QCOMPARE(view.proxy()->index(0, 4).data().toString(),
                 QStringLiteral("not loaded: its type device_library/b/gone is not in the project"));
        QVERIFY2(
            text.contains("\nfixture 1 skipped: its type device_library/b/gone is not in the project\n") &&
                text.endsWith(QStringLiteral("\nand %1 more").arg(kept - 20)),
            qPrintable(text.left(2000)));
        QVERIFY(global().showData().isLampDeviceIdInUse(kept));
        QVERIFY(global().saveData());
        QCOMPARE(storedPatches(global().projectDataDirectory()).size(), kept + loaded);
        return;
    }
    // Past the bound nothing of the file is loaded, and it is kept as it was.
    QVERIFY(show.lampDeviceIds().isEmpty());
    QCOMPARE(view.proxy()->rowCount(), 0);
    QVERIFY(!global().showData().isLampDeviceIdInUse(1));
    QVERIFY2(
        text.contains(QStringLiteral("these of its files were not loaded; saving the project keeps them as "
                                     "they are until content of their kind is made, and then asks before "
                                     "it replaces them:\nlampschedule.xml: it names more than 32768 "
                                     "fixtures that can't be loaded")),
        qPrintable(text.left(2000)));
    QVERIFY(global().saveData());
    QFile saved(global().projectDataDirectory() + "/lampschedule.xml");
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll() == schedule);
}

void TestProjectFixtures::refusedTypeFileKeepsOnlyItsFixtures_data()
{
    QTest::addColumn<QString>("file"); // of the type folder device_library/b/bad, refused by the reader
    QTest::newRow("main.xml") << "main.xml";
    QTest::newRow("part file") << "part.xml";
}

// A fixture file the reader refuses, be it the type's main.xml or a part's file, keeps the fixtures
// of that type, with their patch and the type folder byte for byte, and the rest of the project
// opens; saved and opened again, every entry is as it was.
void TestProjectFixtures::refusedTypeFileKeepsOnlyItsFixtures()
{
    QFETCH(QString, file);
    QTemporaryDir source;
    const QString data = source.filePath("OrviNetData");
    const QByteArray hostile = "<?xml version=\"1.0\"?>\n<MainDevice>" + QByteArray("<a>").repeated(300) +
                               QByteArray("</a>").repeated(300) + "</MainDevice>\n";
    const QByteArray main = "<MainDevice Name=\"One\">\n <SubDevice Name=\"Cell\" XmlFile=\"part.xml\" "
                            "Patch=\"true\"/>\n</MainDevice>\n";
    const QByteArray schedule =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE LampScheduleData>\n<LampSchedule>\n" +
        TestLampLibrary::scheduleEntry(1, "B", "device_library/b/one", 0, 1) +
        TestLampLibrary::scheduleEntry(2, "B", "device_library/b/bad", 0, 2) +
        TestLampLibrary::scheduleEntry(3, "B", "device_library/b/one", 0, 3) + "</LampSchedule>\n";
    const QString project =
        m_projects.filePath(QStringLiteral("refused-%1.ovx").arg(QTest::currentDataTag()));
    QString error;
    QVERIFY(TestLampLibrary::writeFile(data + "/device_library/b/one/main.xml", main));
    QVERIFY(
        TestLampLibrary::writeFile(data + "/device_library/b/one/part.xml", PatchTestLibrary::part("1", 1)));
    QVERIFY(TestLampLibrary::writeFile(data + "/device_library/b/bad/main.xml",
                                       file == "main.xml" ? hostile : main));
    QVERIFY(TestLampLibrary::writeFile(data + "/device_library/b/bad/part.xml",
                                       file == "part.xml" ? hostile : PatchTestLibrary::part("1", 1)));
    QVERIFY(TestLampLibrary::writeFile(data + "/lampschedule.xml", schedule));
    QVERIFY2(
        archiveDirectory(project, data, QStringLiteral("This is a OrviNetMonitor project archieve"), &error),
        qPrintable(error));

    m_dialogs.errors.clear();
    QVERIFY2(global().openDataFile(project), qPrintable(m_dialogs.errors.join('\n')));
    QCOMPARE(fixtures(), QStringList({"1=0:1", "3=0:3"}));
    QCOMPARE(m_dialogs.errors.size(), 1);
    QVERIFY2(
        m_dialogs.errors.first().contains(
            "with their patch and type folder:\nfixture 2 skipped: its type device_library/b/bad is refused, "
            "the fixture file device_library/b/bad/" +
            file + " can't be read: refused: its elements are nested deeper than the cap of 256 levels"),
        qPrintable(m_dialogs.errors.first()));
    const QStringList stored{"1:ArtNet 0/1", "2:ArtNet 0/2", "3:ArtNet 0/3"};
    QCOMPARE(storedPatches(global().projectDataDirectory()), stored);

    const QString saved =
        m_projects.filePath(QStringLiteral("refused-%1-saved.ovx").arg(QTest::currentDataTag()));
    QVERIFY(global().saveDataAs(saved));
    QVERIFY(global().newProject());
    m_dialogs.errors.clear();
    QVERIFY(global().openDataFile(saved));
    QCOMPARE(fixtures(), QStringList({"1=0:1", "3=0:3"}));
    QCOMPARE(m_dialogs.errors.size(), 1);
    QCOMPARE(storedPatches(global().projectDataDirectory()), stored);
    // Entry by entry: the type folders as the project had them.
    for (const QString name : {"device_library/b/bad/main.xml", "device_library/b/bad/part.xml",
                               "device_library/b/one/main.xml", "device_library/b/one/part.xml"}) {
        QFile original(data + "/" + name);
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(projectFile(saved, name), original.readAll());
    }
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    TestProjectFixtures test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_projectfixtures.moc"
