// Patch groups through a real project: a fixture whose patch groups are types of parts of their
// own opens placed where the project stores each group and saves its patch unchanged; a refused
// Add & Patch of such a fixture leaves no slot and nothing in the saved file; a stored start of
// the parts before the first group that is no position in range places nothing, is named and is
// saved as it was; a fixture type the open refuses is named with why.
#include "GlobalVar.h"
#include "LampDevice.h"
#include "LampPatchChannel.h"
#include "LampPatchRefusal.h"
#include "LampPatchUniverse.h"
#include "MainWindowTestSupport.h"
#include "PatchParts.h"
#include "PatchTestLibrary.h"
#include "PatchTestLibraryCopy.h"
#include "PipvelDeviceScheduleModel.h"
#include "PipvelPatchTabWidget.h"
#include "PipvelPatchWidget.h"
#include "Preferences.h"
#include "ShowData.h"
#include "UniverseProtocols.h"
#include "UniverseSpinBox.h"
#include "ZipArchive.h"

#include <QDomDocument>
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

// Every LampId of lampschedule.xml in directory with its attributes and its children's, each list
// sorted by name: what the file holds, whatever order the attributes were written in.
QStringList scheduleEntries(const QString& directory)
{
    QFile file(directory + "/lampschedule.xml");
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return {"unreadable"};
    const auto attributes = [](const QDomElement& element) {
        QStringList texts;
        const QDomNamedNodeMap map = element.attributes();
        for (int i = 0; i < map.count(); ++i)
            texts << map.item(i).nodeName() + "=" + map.item(i).nodeValue();
        texts.sort();
        return element.tagName() + " " + texts.join(' ');
    };
    QStringList entries;
    for (QDomElement entry = document.documentElement().firstChildElement(); !entry.isNull();
         entry = entry.nextSiblingElement()) {
        QString text = attributes(entry);
        for (QDomElement child = entry.firstChildElement(); !child.isNull();
             child = child.nextSiblingElement())
            text += " | " + attributes(child);
        entries << text;
    }
    return entries;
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
            stored = scheduleEntries(data);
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
        QCOMPARE(scheduleEntries(global().projectDataDirectory()), stored);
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
        scheduleEntries(global().projectDataDirectory()),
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
            stored = scheduleEntries(data);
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
    QCOMPARE(scheduleEntries(global().projectDataDirectory()), stored);
    const QString again =
        m_projects.filePath(QStringLiteral("lead-again-%1.ovx").arg(QTest::currentDataTag()));
    QVERIFY(global().saveDataAs(again));
    QVERIFY(global().newProject());
    QVERIFY(global().openDataFile(again));
    QCOMPARE(PatchParts::text(global().showData().lampDevice(1)),
             placed ? QStringLiteral("3:20,0:100,0:200") : QStringLiteral("-,-,-"));
    QCOMPARE(scheduleEntries(global().projectDataDirectory()), stored);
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

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    TestProjectPatchGroups test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_projectpatchgroups.moc"
