// Patch groups through a real project: a fixture whose patch groups are types of parts of their
// own opens placed where the project stores each group and saves its patch unchanged; a refused
// Add & Patch of such a fixture leaves no slot and nothing in the saved file; a stored start of
// the parts before the first group that is no position in range places nothing, is named and is
// saved as it was; a fixture type the open refuses is named with why. A flagged part whose group
// holds no channel takes no start: the open, the dock's tabs and the save agree on one start per
// group that holds channels, and the start per flagged part earlier versions were given still opens.
#include "GlobalVar.h"
#include "LampDevice.h"
#include "LampPatchChannel.h"
#include "LampPatchRefusal.h"
#include "LampPatchRefusalText.h"
#include "LampPatchUniverse.h"
#include "MainWindowTestSupport.h"
#include "PatchParts.h"
#include "PatchTestLibrary.h"
#include "PatchTestLibraryCopy.h"
#include "PipvelDeviceScheduleModel.h"
#include "PipvelPatchTabWidget.h"
#include "PipvelPatchWidget.h"
#include "Preferences.h"
#include "ScheduleEntries.h"
#include "ShowData.h"
#include "UniverseProtocols.h"
#include "UniverseSpinBox.h"
#include "ZipArchive.h"

#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include <functional>

namespace {

const QString archiveComment = QStringLiteral("This is a OrviNetMonitor project archieve");

// A type of groups flagged parts, each a type of parts one-channel parts (Align 1) of its own.
bool writeGroupedType(const QString& folder, int groups, int parts)
{
    QByteArray main = "<?xml version=\"1.0\"?>\n<MainDevice Name=\"Nest\">\n";
    for (int g = 1; g <= groups; ++g)
        main +=
            " <SubDevice Name=\"G" + QByteArray::number(g) + "\" XmlFile=\"group/main.xml\" Patch=\"1\"/>\n";
    QByteArray group = "<?xml version=\"1.0\"?>\n<MainDevice Name=\"Group\">\n";
    for (int p = 1; p <= parts; ++p)
        group += " <SubDevice Name=\"C" + QByteArray::number(p) + "\" XmlFile=\"cell.xml\" Patch=\"0\"/>\n";
    return TestLampLibrary::writeFile(folder + "/main.xml", main + "</MainDevice>\n") &&
           TestLampLibrary::writeFile(folder + "/group/main.xml", group + "</MainDevice>\n") &&
           TestLampLibrary::writeFile(folder + "/group/cell.xml", TestLampLibrary::partOfChannels(1));
}

// The slots of the universe key that fixture id holds, as "first-last"; "none" when it holds none,
// "gaps" when they are not one run.
QString heldRun(const ShowData& show, quint64 key, int id)
{
    const LampPatchUniverse* table = show.patchUniverse(key);
    int first = 0;
    int last = 0;
    int count = 0;
    for (int slot = 0; table && slot < LampPatchUniverse::slotCount; ++slot) {
        const LampPatchChannel* channel = table->channelAt(quint16(slot));
        if (!channel || int(channel->rootDeviceId()) != id)
            continue;
        if (count == 0)
            first = slot + 1;
        last = slot + 1;
        ++count;
    }
    if (count == 0)
        return QStringLiteral("none");
    return count == last - first + 1 ? QStringLiteral("%1-%2").arg(first).arg(last) : QStringLiteral("gaps");
}

// Writes the fixture type t into root's "device_library/b/t" (false when a file failed). Cells are
// 200 one-channel parts, none flagged; Mid holds two flagged Cells (and, for "mixed", a 4-channel
// Body before them); Big holds two flagged Mids. The types:
//   big: Big, two levels of flagged parts; only the Cells groups hold channels (4 groups);
//   top: Top, two flagged Bigs, three levels (8 groups);
//   side: Side, a flagged 4-channel Head beside a flagged Mid (3 groups);
//   mixed: two flagged Mids each with a Body of its own before its Cells (6 groups);
//   leadbig: an unflagged 4-channel Front before two flagged Mids (4 groups and the Front).
bool writeNestedType(const QString& root, const QString& t)
{
    const QString folder = root + "/device_library/b/" + t;
    const auto mainXml = [](const QByteArray& name, const QList<QByteArrayList>& parts) {
        QByteArray text = "<?xml version=\"1.0\"?>\n<MainDevice Name=\"" + name + "\">\n";
        for (const QByteArrayList& part : parts)
            text += " <SubDevice Name=\"" + part.at(0) + "\" XmlFile=\"" + part.at(1) + "\" Patch=\"" +
                    part.at(2) + "\"/>\n";
        return text + "</MainDevice>\n";
    };
    const auto writeMid = [&](const QString& at, bool body) {
        QByteArray cells = "<?xml version=\"1.0\"?>\n<MainDevice Name=\"Cells\">\n";
        for (int c = 1; c <= 200; ++c)
            cells +=
                " <SubDevice Name=\"C" + QByteArray::number(c) + "\" XmlFile=\"cell.xml\" Patch=\"0\"/>\n";
        QList<QByteArrayList> parts;
        if (body)
            parts << QByteArrayList{"Body", "body.xml", "0"};
        parts << QByteArrayList{"Cells 1", "cells/main.xml", "1"}
              << QByteArrayList{"Cells 2", "cells/main.xml", "1"};
        return TestLampLibrary::writeFile(at + "/main.xml", mainXml("Mid", parts)) &&
               (!body || TestLampLibrary::writeFile(at + "/body.xml", PatchTestLibrary::part("4", 4))) &&
               TestLampLibrary::writeFile(at + "/cells/main.xml", cells + "</MainDevice>\n") &&
               TestLampLibrary::writeFile(at + "/cells/cell.xml", TestLampLibrary::partOfChannels(1));
    };
    const QList<QByteArrayList> twoMids{{"Mid 1", "mid/main.xml", "1"}, {"Mid 2", "mid/main.xml", "1"}};
    if (t == "big")
        return writeMid(folder + "/mid", false) &&
               TestLampLibrary::writeFile(folder + "/main.xml", mainXml("Big", twoMids));
    if (t == "top")
        return writeMid(folder + "/big/mid", false) &&
               TestLampLibrary::writeFile(folder + "/big/main.xml", mainXml("Big", twoMids)) &&
               TestLampLibrary::writeFile(
                   folder + "/main.xml",
                   mainXml("Top", {{"Big 1", "big/main.xml", "1"}, {"Big 2", "big/main.xml", "1"}}));
    if (t == "side")
        return writeMid(folder + "/mid", false) &&
               TestLampLibrary::writeFile(folder + "/head.xml", PatchTestLibrary::part("4", 4)) &&
               TestLampLibrary::writeFile(
                   folder + "/main.xml",
                   mainXml("Side", {{"Head", "head.xml", "1"}, {"Mid", "mid/main.xml", "1"}}));
    if (t == "mixed")
        return writeMid(folder + "/mid", true) &&
               TestLampLibrary::writeFile(folder + "/main.xml", mainXml("Mixed", twoMids));
    if (t == "leadbig")
        return writeMid(folder + "/mid", false) &&
               TestLampLibrary::writeFile(folder + "/front.xml", PatchTestLibrary::part("4", 4)) &&
               TestLampLibrary::writeFile(
                   folder + "/main.xml",
                   mainXml("LeadBig", QList<QByteArrayList>{{"Front", "front.xml", "0"}} + twoMids));
    return false;
}

// Where each group of a fixture of the nested type t lies when group g (counted from 1) starts at
// ArtNet universe 100 + g, channel 1, and the parts before the first flagged one at universe 100:
// "universe:first-last" for each universe the fixture holds slots in.
QStringList nestedRuns(const QString& t)
{
    QStringList runs;
    if (t == "side")
        return {"101:1-4", "102:1-200", "103:1-200"};
    if (t == "mixed")
        return {"101:1-4", "102:1-200", "103:1-200", "104:1-4", "105:1-200", "106:1-200"};
    if (t == "leadbig")
        runs << "100:1-4";
    const int groups = t == "top" ? 8 : 4;
    for (int g = 1; g <= groups; ++g)
        runs << QStringLiteral("%1:1-200").arg(100 + g);
    return runs;
}

// The universes 0 to 120 in which fixture id holds slots, as nestedRuns gives them.
QStringList heldRuns(const ShowData& show, int id)
{
    QStringList runs;
    for (quint64 key = 0; key <= 120; ++key) {
        const QString run = heldRun(show, key, id);
        if (run != QStringLiteral("none"))
            runs << QStringLiteral("%1:%2").arg(key).arg(run);
    }
    return runs;
}

// The entry of fixture 1 of type t as ScheduleEntries::read gives it: leadstart (none when empty) and
// one PatchInfo per "universe/channel" of starts.
QString nestedEntry(const QString& t, const QString& leadStart, const QStringList& starts)
{
    QString text = "LampId id=1";
    if (!leadStart.isEmpty())
        text += " leadstart=" + leadStart;
    text += " legend= manufacturer=B type=device_library/b/" + t;
    for (const QString& start : starts)
        text += " | PatchInfo channel=" + start.section('/', 1) +
                " protocol=ArtNet universe=" + start.section('/', 0, 0);
    return text;
}

} // namespace

class TestProjectPatchGroups : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void nestedGroupsOpenWhereStoredAndSaveUnchanged_data();
    void nestedGroupsOpenWhereStoredAndSaveUnchanged();
    void refusedNestedAddAndPatchHoldsNothing();
    void leadStartOutOfRangePlacesNothingAndIsKept_data();
    void leadStartOutOfRangePlacesNothingAndIsKept();
    void refusedTypeIsNamedWithItsCause_data();
    void refusedTypeIsNamedWithItsCause();
    void flaggedPartsWithoutChannelsTakeNoStart_data();
    void flaggedPartsWithoutChannelsTakeNoStart();
    void addAndPatchNestedGroupsSavesAndReopens_data();
    void addAndPatchNestedGroupsSavesAndReopens();

private:
    static GlobalVar& global() { return GlobalVar::instance(); }
    // A project of one data folder, made by fill, archived as name; its path, empty on failure.
    QString project(const QString& name, const std::function<bool(const QString&)>& fill);
    static QByteArray schedule(const QByteArray& entries);

    QTemporaryDir m_library;
    QTemporaryDir m_projects;
    MainWindowTest::ScriptedProjectDialogs m_dialogs;
    UniverseProtocols m_protocols;
};

void TestProjectPatchGroups::initTestCase()
{
    MainWindowTest::usePrivateSettings();
    global().setProjectDialogs(&m_dialogs);
}

void TestProjectPatchGroups::init()
{
    QVERIFY(freshPatchTestLibrary(m_library.path()));
    global().loadLampEnumerations();
    QVERIFY(global().newProject());
    m_dialogs = MainWindowTest::ScriptedProjectDialogs();
}

QByteArray TestProjectPatchGroups::schedule(const QByteArray& entries)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE LampScheduleData>\n<LampSchedule>\n" +
           entries + "</LampSchedule>\n";
}

QString TestProjectPatchGroups::project(const QString& name, const std::function<bool(const QString&)>& fill)
{
    QTemporaryDir copy;
    const QString data = copy.filePath("OrviNetData");
    if (!QDir().mkpath(data) || !fill(data))
        return QString();
    const QString archive = m_projects.filePath(name);
    QString error;
    if (!archiveDirectory(archive, data, archiveComment, &error)) {
        qWarning() << "project:" << error;
        return QString();
    }
    return archive;
}

void TestProjectPatchGroups::nestedGroupsOpenWhereStoredAndSaveUnchanged_data()
{
    QTest::addColumn<int>("groups");
    QTest::addColumn<int>("parts");

    QTest::newRow("2 x 256") << 2 << 256;
    QTest::newRow("2 x 400") << 2 << 400;
    QTest::newRow("3 x 256") << 3 << 256;
    QTest::newRow("16 x 511") << 16 << 511;
}

// Group g of the fixture is stored at ArtNet universe 99 + g, channel 1: each group opens there,
// the schedule shows each start, and Save writes the stored patch back as it was.
void TestProjectPatchGroups::nestedGroupsOpenWhereStoredAndSaveUnchanged()
{
    QFETCH(int, groups);
    QFETCH(int, parts);

    QByteArray entry = " <LampId id=\"1\" manufacturer=\"B\" type=\"device_library/b/nest\" legend=\"\">\n";
    QStringList shown;
    for (int g = 1; g <= groups; ++g) {
        entry += "  <PatchInfo protocol=\"ArtNet\" universe=\"" + QByteArray::number(99 + g) +
                 "\" channel=\"1\"/>\n";
        shown << QStringLiteral("ArtNet %1-1").arg(99 + g);
    }
    entry += " </LampId>\n";
    QStringList stored;
    const QString file =
        project(QStringLiteral("nest-%1.ovx").arg(QTest::currentDataTag()), [&](const QString& data) {
            const bool ok = TestLampLibrary::writeFile(data + "/lampschedule.xml", schedule(entry)) &&
                            writeGroupedType(data + "/device_library/b/nest", groups, parts);
            stored = ScheduleEntries::read(data);
            return ok;
        });
    QVERIFY(!file.isEmpty());
    QCOMPARE(stored.size(), 1);

    for (int round = 0; round < 2; ++round) {
        QVERIFY(global().newProject());
        m_dialogs.errors.clear();
        QVERIFY(global().openDataFile(file));
        QCOMPARE(m_dialogs.errors, QStringList());
        const ShowData& show = global().showData();
        QVERIFY(show.lampDevice(1));
        for (int g = 1; g <= groups; ++g)
            QCOMPARE(heldRun(show, quint64(99 + g), 1), QStringLiteral("1-%1").arg(parts));
        QCOMPARE(heldRun(show, quint64(99 + groups + 1), 1), QStringLiteral("none"));
        PipvelDeviceScheduleModel model(global().showData());
        model.setProtocolNames(&m_protocols.names());
        QCOMPARE(model.index(0, PipvelDeviceScheduleModel::PatchedColumn).data().toString(),
                 shown.join(" / "));

        QVERIFY(global().saveData());
        QCOMPARE(ScheduleEntries::read(global().projectDataDirectory()), stored);
    }
}

// An 8 x 8 x 8 fixture (eight groups of 64 one-channel parts) with its first group at universe 13
// and the others on channels in use is refused whole: it holds no slot, another fixture is placed
// at 13/1, and the saved file gives the refused one no patch at all.
void TestProjectPatchGroups::refusedNestedAddAndPatchHoldsNothing()
{
    const QString types = m_library.filePath("device_library/b");
    QVERIFY(TestLampLibrary::writeMultiplyingType(types + "/nest", 8, 3, 1));
    QVERIFY(TestLampLibrary::writeFile(types + "/list.xml",
                                       "<TypeList Name=\"B\">\n <Type Name=\"Nest\" Location=\"nest/\"/>\n"
                                       " <Type Name=\"Octo\" Location=\"octo/\"/>\n"
                                       " <Type Name=\"Block\" Location=\"block/\"/>\n</TypeList>\n"));
    PipvelPatchWidget widget(global().showData(), m_protocols);
    const auto addAndPatch = [&](const QString& type, int id, int universe) {
        QStringList seen;
        if (!PatchParts::selectType(widget, type))
            return QStringList{"no type " + type};
        const QList<PipvelPatchTabWidget*> tabs = widget.findChildren<PipvelPatchTabWidget*>();
        for (PipvelPatchTabWidget* tab : tabs) {
            if (widget.deviceTabWidget()->indexOf(tab) == 0)
                tab->universeSpinBox()->setValue(universe);
        }
        widget.startIdSpinBox()->setValue(id);
        widget.amountSpinBox()->setValue(1);
        MainWindowTest::ModalAnswerer answerer(QMessageBox::Ok);
        QTest::mouseClick(widget.findChild<QPushButton*>("addPatchButton"), Qt::LeftButton);
        return answerer.seen;
    };
    // Block takes ArtNet 0/1-16, where every group of Nest but the first is set.
    QCOMPARE(addAndPatch("Block", 1, 0), QStringList());
    QCOMPARE(addAndPatch("Nest", 2, 13),
             QStringList{"Unable to patch following devices some patch channels are already in use:\n"
                         "Device 2: Level 1, DMX address 1 of universe 0 is held by fixture 1\n\nDevices are "
                         "added to schedule but left unpatched."});
    QVERIFY(global().showData().lampDevice(2));
    QVERIFY(!global().showData().lampDevice(2)->isPatched());
    QCOMPARE(heldRun(global().showData(), 13, 2), QStringLiteral("none"));
    QCOMPARE(heldRun(global().showData(), 0, 1), QStringLiteral("1-16"));

    QCOMPARE(addAndPatch("Octo", 3, 13), QStringList());
    QCOMPARE(heldRun(global().showData(), 13, 3), QStringLiteral("1-8"));

    const QString file = m_projects.filePath("refused-nest.ovx");
    QVERIFY(global().saveDataAs(file));
    QCOMPARE(
        ScheduleEntries::read(global().projectDataDirectory()),
        QStringList({"LampId id=1 legend= manufacturer=B type=device_library/b/block | PatchInfo channel=1 "
                     "protocol=ArtNet universe=0",
                     "LampId id=2 legend= manufacturer=B type=device_library/b/nest",
                     "LampId id=3 legend= manufacturer=B type=device_library/b/octo | PatchInfo channel=1 "
                     "protocol=ArtNet universe=13"}));
    QVERIFY(global().newProject());
    QVERIFY(global().openDataFile(file));
    QCOMPARE(m_dialogs.errors, QStringList());
    QCOMPARE(heldRun(global().showData(), 13, 3), QStringLiteral("1-8"));
    QVERIFY(!global().showData().lampDevice(2)->isPatched());
}

void TestProjectPatchGroups::leadStartOutOfRangePlacesNothingAndIsKept_data()
{
    QTest::addColumn<QString>("leadStart");
    QTest::addColumn<bool>("placed");

    QTest::newRow("in range") << "ArtNet/3/20" << true;
    QTest::newRow("four fields") << "ArtNet/0/10/5" << false;
    QTest::newRow("universe past ArtNet's last") << "ArtNet/32768/5" << false;
    QTest::newRow("universe past 32 bits") << "ArtNet/4294967296/5" << false;
    QTest::newRow("channel 0") << "ArtNet/0/0" << false;
    QTest::newRow("channel 513") << "ArtNet/0/513" << false;
    QTest::newRow("signed channel") << "ArtNet/0/+5" << false;
    QTest::newRow("space") << "ArtNet/0/ 5" << false;
    QTest::newRow("unknown protocol") << "sACN/0/5" << false;
    QTest::newRow("no protocol") << "/0/5" << false;
    QTest::newRow("junk") << "junk" << false;
    QTest::newRow("empty") << "" << false;
}

// The Lead type's Front part comes before its two groups: leadstart gives its start. Only a
// protocol/universe/channel in range places it; any other value leaves the whole fixture
// unplaced, named with the value, and every save writes the value and both starts back.
void TestProjectPatchGroups::leadStartOutOfRangePlacesNothingAndIsKept()
{
    QFETCH(QString, leadStart);
    QFETCH(bool, placed);

    QStringList stored;
    const QString file =
        project(QStringLiteral("lead-%1.ovx").arg(QTest::currentDataTag()), [&](const QString& data) {
            const QByteArray entry =
                " <LampId id=\"1\" manufacturer=\"B\" type=\"device_library/b/lead\" legend=\"\" "
                "leadstart=\"" +
                leadStart.toUtf8() +
                "\">\n"
                "  <PatchInfo protocol=\"ArtNet\" universe=\"0\" channel=\"100\"/>\n"
                "  <PatchInfo protocol=\"ArtNet\" universe=\"0\" channel=\"200\"/>\n </LampId>\n";
            const bool ok = TestLampLibrary::writeFile(data + "/lampschedule.xml", schedule(entry)) &&
                            QDir().mkpath(data + "/device_library/b") &&
                            ShowData::copyDirectory(m_library.filePath("device_library/b/lead"),
                                                    data + "/device_library/b/lead");
            stored = ScheduleEntries::read(data);
            return ok && QDir().exists(data + "/device_library/b/lead");
        });
    QVERIFY(!file.isEmpty());
    QCOMPARE(stored.size(), 1);

    QVERIFY(global().openDataFile(file));
    LampDevice* device = global().showData().lampDevice(1);
    QVERIFY(device);
    if (placed) {
        QCOMPARE(PatchParts::text(device), QStringLiteral("3:20,0:100,0:200"));
        QCOMPARE(m_dialogs.errors, QStringList());
    } else {
        QCOMPARE(PatchParts::text(device), QStringLiteral("-,-,-"));
        QCOMPARE(m_dialogs.errors.size(), 1);
        QVERIFY2(m_dialogs.errors.first().endsWith(
                     ":\nfixture 1 (Lead): its leadstart \"" + leadStart +
                     "\" is not a protocol/universe/channel in range, so nothing says where its parts before "
                     "the first patch group go"),
                 qPrintable(m_dialogs.errors.first()));
        // Patch in the schedule's menu does not guess a start for them either.
        const QList<LampPatchRefusal> refusals = global().showData().patchPendingLampDevices({1});
        QCOMPARE(refusals.size(), 1);
        QCOMPARE(refusals.first().reason, LampPatchRefusal::Reason::LeadStartUnreadable);
        QCOMPARE(refusals.first().leadStart, leadStart);
        QCOMPARE(PatchParts::text(device), QStringLiteral("-,-,-"));
    }
    QVERIFY(global().saveData());
    QCOMPARE(ScheduleEntries::read(global().projectDataDirectory()), stored);
    const QString again =
        m_projects.filePath(QStringLiteral("lead-again-%1.ovx").arg(QTest::currentDataTag()));
    QVERIFY(global().saveDataAs(again));
    QVERIFY(global().newProject());
    QVERIFY(global().openDataFile(again));
    QCOMPARE(PatchParts::text(global().showData().lampDevice(1)),
             placed ? QStringLiteral("3:20,0:100,0:200") : QStringLiteral("-,-,-"));
    QCOMPARE(ScheduleEntries::read(global().projectDataDirectory()), stored);
}

void TestProjectPatchGroups::refusedTypeIsNamedWithItsCause_data()
{
    QTest::addColumn<QString>("file");    // in the type folder "bad"
    QTest::addColumn<QByteArray>("text"); // the file's content
    QTest::addColumn<QString>("cause");   // what the box says after "is refused, " (its start)

    QTest::newRow("ChannelNo 513") << "part1.xml"
                                   << QByteArray("<?xml version=\"1.0\"?>\n<DeviceDescription>\n"
                                                 " <ManufacturerInfo Manufacturer=\"B\" Model=\"Part\"/>\n"
                                                 " <ChannelDefinition Align=\"16\">\n"
                                                 "  <Channel ChannelNo=\"1\" Category=\"Intensity\" "
                                                 "Name=\"Dimmer\"/>\n"
                                                 "  <Channel ChannelNo=\"513\" Category=\"Intensity\" "
                                                 "Name=\"Dimmer\"/>\n"
                                                 " </ChannelDefinition>\n</DeviceDescription>\n")
                                   << "the fixture type \"Part\" (device_library/b/bad/part1.xml): ChannelNo "
                                      "\"513\" at line 6 is outside 1 to 512";
    QTest::newRow("main.xml not well-formed")
        << "main.xml"
        << QByteArray("<?xml version=\"1.0\"?>\n<MainDevice Name=\"Bad\">\n"
                      " <SubDevice Name=\"Body\" XmlFile=\"part1.xml\" Patch=\"true\">\n</MainDevice>\n")
        << "the fixture file device_library/b/bad/main.xml can't be read: it is not well-formed XML (line 4, "
           "column ";
}

// A fixture whose type the open can't take because of what a file of the type says: the Open
// Project box names the file and why, as it does for a whole project file.
void TestProjectPatchGroups::refusedTypeIsNamedWithItsCause()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, text);
    QFETCH(QString, cause);

    const QString archive =
        project(QStringLiteral("bad-%1.ovx").arg(QTest::currentDataTag()), [&](const QString& data) {
            const QString folder = data + "/device_library/b/bad";
            return QDir().mkpath(data + "/device_library/b") &&
                   ShowData::copyDirectory(m_library.filePath("device_library/b/block"), folder) &&
                   TestLampLibrary::writeFile(folder + "/" + file, text) &&
                   TestLampLibrary::writeFile(data + "/lampschedule.xml",
                                              schedule(" <LampId id=\"1\" manufacturer=\"B\" "
                                                       "type=\"device_library/b/bad\" legend=\"\"/>\n"));
        });
    QVERIFY(!archive.isEmpty());
    QVERIFY(global().openDataFile(archive));
    QVERIFY(!global().showData().lampDevice(1));
    QCOMPARE(m_dialogs.errors.size(), 1);
    QVERIFY2(m_dialogs.errors.first().contains(
                 "\nfixture 1 skipped: its type device_library/b/bad is refused, " + cause),
             qPrintable(m_dialogs.errors.first()));
}

void TestProjectPatchGroups::flaggedPartsWithoutChannelsTakeNoStart_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("leadStart");  // stored; empty for none
    QTest::addColumn<QStringList>("starts"); // stored, "universe/channel"
    QTest::addColumn<QString>("refusal");    // the open's line for the fixture; empty: placed
    QTest::addColumn<QString>("patchText");  // what Patch in the schedule's menu then says
    QTest::addColumn<QString>("savedLead");  // what the saves write, when placed
    QTest::addColumn<QStringList>("saved");

    const QString none;
    const QStringList four{"101/1", "102/1", "103/1", "104/1"};
    QTest::newRow("two levels, a start per group") << "big" << none << four << none << none << none << four;
    // Earlier versions gave each flagged part a start, those of the Mid parts unused.
    QTest::newRow("two levels, a start per flagged part")
        << "big" << none << QStringList{"0/1", "101/1", "102/1", "0/300", "103/1", "104/1"} << none << none
        << none << four;
    const QStringList eight{"101/1", "102/1", "103/1", "104/1", "105/1", "106/1", "107/1", "108/1"};
    QTest::newRow("three levels, a start per group")
        << "top" << none << eight << none << none << none << eight;
    QTest::newRow("three levels, a start per flagged part")
        << "top" << none << QStringList{"0/1", "0/2", "101/1", "102/1", "0/3", "103/1", "104/1",
                                        "0/4", "0/5", "105/1", "106/1", "0/6", "107/1", "108/1"}
        << none << none << none << eight;
    const QStringList three{"101/1", "102/1", "103/1"};
    QTest::newRow("a flagged part with channels beside nested groups")
        << "side" << none << three << none << none << none << three;
    QTest::newRow("a flagged part with channels beside nested groups, a start per flagged part")
        << "side" << none << QStringList{"101/1", "0/9", "102/1", "103/1"} << none << none << none << three;
    // Each Mid holds a Body of its own: every flagged part takes a start.
    const QStringList six{"101/1", "102/1", "103/1", "104/1", "105/1", "106/1"};
    QTest::newRow("nested groups with channels of their own")
        << "mixed" << none << six << none << none << none << six;
    QTest::newRow("a leading part before nested groups")
        << "leadbig"
        << "ArtNet/100/1" << four << none << none << "ArtNet/100/1" << four;
    // Without leadstart the Front follows on from the first stored start, as it always has.
    QTest::newRow("a leading part before nested groups, a start per flagged part")
        << "leadbig" << none << QStringList{"100/1", "101/1", "102/1", "100/300", "103/1", "104/1"} << none
        << none << "ArtNet/100/1" << four;
    // Neither one start per group nor one per flagged part: which start is whose is not known.
    QTest::newRow("five starts")
        << "big" << none << QStringList{"101/1", "102/1", "103/1", "104/1", "105/1"}
        << "fixture 1 (Big): its patch gives 5 start addresses, its type needs 4"
        << "Unable to patch following devices, their patch gives more start addresses "
           "than they have patch groups, and which group each is for is not known:\n"
           "Device 1: Big\n"
        << none << QStringList();
    QTest::newRow("three starts")
        << "big" << none << QStringList{"101/1", "102/1", "103/1"}
        << "fixture 1 (Big): its patch gives 3 start addresses, its type needs 4"
        << "Unable to patch following devices, their patch gives fewer start addresses "
           "than they have patch groups:\nDevice 1: Big\n"
        << none << QStringList();
    QTest::newRow("one start")
        << "big" << none << QStringList{"101/1"}
        << "fixture 1 (Big): its patch gives 1 start address, its type needs 4"
        << "Unable to patch following devices, their patch gives fewer start addresses "
           "than they have patch groups:\nDevice 1: Big\n"
        << none << QStringList();
}

// A flagged part whose group holds no channel (a type of flagged parts of its own) takes no start:
// the open places the fixture by one start per group that holds channels, as the save writes
// them, and also reads the start per flagged part that earlier versions were given. Saved,
// opened again and saved once more, every entry stays as the first save wrote it; a fixture
// whose starts fit neither count is named, left unpatched and saved as it was stored.
void TestProjectPatchGroups::flaggedPartsWithoutChannelsTakeNoStart()
{
    QFETCH(QString, type);
    QFETCH(QString, leadStart);
    QFETCH(QStringList, starts);
    QFETCH(QString, refusal);
    QFETCH(QString, patchText);
    QFETCH(QString, savedLead);
    QFETCH(QStringList, saved);

    QByteArray entry =
        " <LampId id=\"1\" manufacturer=\"B\" type=\"device_library/b/" + type.toUtf8() + "\" legend=\"\"";
    if (!leadStart.isEmpty())
        entry += " leadstart=\"" + leadStart.toUtf8() + "\"";
    entry += ">\n";
    for (const QString& start : starts)
        entry += "  <PatchInfo protocol=\"ArtNet\" universe=\"" + start.section('/', 0, 0).toUtf8() +
                 "\" channel=\"" + start.section('/', 1).toUtf8() + "\"/>\n";
    entry += " </LampId>\n";
    QStringList stored;
    const QString file =
        project(QStringLiteral("nested-%1.ovx").arg(QTest::currentDataTag()), [&](const QString& data) {
            const bool ok = TestLampLibrary::writeFile(data + "/lampschedule.xml", schedule(entry)) &&
                            writeNestedType(data, type);
            stored = ScheduleEntries::read(data);
            return ok;
        });
    QVERIFY(!file.isEmpty());
    QCOMPARE(stored, QStringList{nestedEntry(type, leadStart, starts)});
    const QStringList expectedSaved =
        refusal.isEmpty() ? QStringList{nestedEntry(type, savedLead, saved)} : stored;
    const QStringList runs = refusal.isEmpty() ? nestedRuns(type) : QStringList();

    QString opened = file;
    for (int round = 0; round < 2; ++round) {
        QVERIFY(global().newProject());
        m_dialogs.errors.clear();
        QVERIFY(global().openDataFile(opened));
        if (refusal.isEmpty()) {
            QCOMPARE(m_dialogs.errors, QStringList());
        } else {
            QCOMPARE(m_dialogs.errors.size(), 1);
            QVERIFY2(m_dialogs.errors.first().endsWith(":\n" + refusal),
                     qPrintable(m_dialogs.errors.first()));
            // Patch in the schedule's menu tries the stored patch again, and says why it can't.
            QCOMPARE(LampPatchRefusalText::sections(global().showData().patchPendingLampDevices({1})),
                     patchText);
        }
        QVERIFY(global().showData().lampDevice(1));
        QCOMPARE(heldRuns(global().showData(), 1), runs);
        QVERIFY(global().saveData());
        QCOMPARE(ScheduleEntries::read(global().projectDataDirectory()), expectedSaved);
        opened = m_projects.filePath(
            QStringLiteral("nested-again-%1-%2.ovx").arg(QTest::currentDataTag()).arg(round));
        QVERIFY(global().saveDataAs(opened));
    }
}

void TestProjectPatchGroups::addAndPatchNestedGroupsSavesAndReopens_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("tabs"); // the patch tabs' names
    QTest::addColumn<QString>("savedLead");
    QTest::addColumn<QStringList>("saved");

    QTest::newRow("two levels") << "big" << QStringList{"Cells 1", "Cells 2", "Cells 1", "Cells 2"} << ""
                                << QStringList{"101/1", "102/1", "103/1", "104/1"};
    QStringList unnamed;
    for (int i = 0; i < 8; ++i)
        unnamed << QString();
    QTest::newRow("three levels") << "top" << unnamed << ""
                                  << QStringList{"101/1", "102/1", "103/1", "104/1",
                                                 "105/1", "106/1", "107/1", "108/1"};
    QTest::newRow("a flagged part with channels beside nested groups")
        << "side" << QStringList{"Head", "Cells 1", "Cells 2"} << ""
        << QStringList{"101/1", "102/1", "103/1"};
    QTest::newRow("nested groups with channels of their own")
        << "mixed" << QStringList{"Mid 1", "Cells 1", "Cells 2", "Mid 2", "Cells 1", "Cells 2"} << ""
        << QStringList{"101/1", "102/1", "103/1", "104/1", "105/1", "106/1"};
    QTest::newRow("a leading part before nested groups")
        << "leadbig" << QStringList{"", "Cells 1", "Cells 2", "Cells 1", "Cells 2"} << "ArtNet/100/1"
        << QStringList{"101/1", "102/1", "103/1", "104/1"};
}

// The dock offers one patch tab per group that holds channels, and Add & Patch places the fixture
// by them: it is saved with those starts and opens again where it was placed.
void TestProjectPatchGroups::addAndPatchNestedGroupsSavesAndReopens()
{
    QFETCH(QString, type);
    QFETCH(QStringList, tabs);
    QFETCH(QString, savedLead);
    QFETCH(QStringList, saved);

    QVERIFY(writeNestedType(m_library.path(), type));
    QVERIFY(TestLampLibrary::writeFile(m_library.filePath("device_library/b/list.xml"),
                                       "<TypeList Name=\"B\">\n <Type Name=\"Nested\" Location=\"" +
                                           type.toUtf8() + "/\"/>\n</TypeList>\n"));
    PipvelPatchWidget widget(global().showData(), m_protocols);
    QVERIFY(PatchParts::selectType(widget, "Nested"));
    QTabWidget* pages = widget.deviceTabWidget();
    QStringList names;
    int group = 0;
    for (int i = 0; i < pages->count(); ++i) {
        auto* tab = qobject_cast<PipvelPatchTabWidget*>(pages->widget(i));
        QVERIFY2(tab, qPrintable(pages->tabText(i)));
        // Tabs without a name are shown as "undefined": the rows name only those they check.
        names << (tabs.value(i).isEmpty() ? QString() : pages->tabText(i).remove('&'));
        tab->universeSpinBox()->setValue(tab->startsGroup() ? 100 + ++group : 100);
    }
    QCOMPARE(names, tabs);
    widget.startIdSpinBox()->setValue(1);
    widget.amountSpinBox()->setValue(1);
    {
        MainWindowTest::ModalAnswerer answerer(QMessageBox::Ok);
        QTest::mouseClick(widget.findChild<QPushButton*>("addPatchButton"), Qt::LeftButton);
        QCOMPARE(answerer.seen, QStringList());
    }
    QCOMPARE(heldRuns(global().showData(), 1), nestedRuns(type));

    const QString file = m_projects.filePath(QStringLiteral("dock-%1.ovx").arg(QTest::currentDataTag()));
    QVERIFY(global().saveDataAs(file));
    const QStringList expected{nestedEntry(type, savedLead, saved)};
    QCOMPARE(ScheduleEntries::read(global().projectDataDirectory()), expected);
    QVERIFY(global().newProject());
    m_dialogs.errors.clear();
    QVERIFY(global().openDataFile(file));
    QCOMPARE(m_dialogs.errors, QStringList());
    QCOMPARE(heldRuns(global().showData(), 1), nestedRuns(type));
    QVERIFY(global().saveData());
    QCOMPARE(ScheduleEntries::read(global().projectDataDirectory()), expected);
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    TestProjectPatchGroups test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_projectpatchgroups.moc"
