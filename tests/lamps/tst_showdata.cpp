// The show and its project file "lampschedule.xml": adding, removing and clearing fixtures, the
// round trip through a project with the type folders copied in, hostile paths, and the patch
// labels the DMX views read.
#include "ArtNetUniverseItem.h"
#include "DmxValueTexts.h"
#include "GeneratorControlPanel.h"
#include "LampDevice.h"
#include "LampPatchChannel.h"
#include "LampPatchGroup.h"
#include "LampPatchRefusal.h"
#include "LampType.h"
#include "PipvelDeviceSchedule.h"
#include "Preferences.h"
#include "ShowData.h"
#include "ShowSlotLabels.h"

#include "DebugLog.h"
#include "ProcessFigures.h"
#include "TestLampLibrary.h"
#include "UniverseTestPackets.h"

#include <QDirIterator>
#include <QDomDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

namespace {
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below a folder, relative to it.
QStringList filesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

using ProcessFigures::peakRssKb;
using ProcessFigures::sanitizerSlowdown;

// A type in the project's folder "device_library/m/<name>": parts "flag:channels", each part a
// description of that many one-byte channels (Align 1 each).
bool writeProjectType(const QString& project, const QString& name, const QStringList& parts)
{
    const QString folder = project + "/device_library/m/" + name;
    QByteArray main = "<MainDevice Name=\"" + name.toUtf8() + "\">\n";
    bool ok = true;
    for (int i = 0; i < parts.size(); ++i) {
        const QString file = QStringLiteral("part%1.xml").arg(i + 1);
        QByteArray part = TestLampLibrary::partOfChannels(parts.at(i).section(':', 1).toInt());
        part.replace("Align=\"1\"", "Align=\"" + parts.at(i).section(':', 1).toUtf8() + "\"");
        ok = ok && TestLampLibrary::writeFile(folder + "/" + file, part);
        main += QStringLiteral(" <SubDevice Name=\"P%1\" XmlFile=\"%2\" Patch=\"%3\"/>\n")
                    .arg(i + 1)
                    .arg(file, parts.at(i).section(':', 0, 0))
                    .toUtf8();
    }
    return ok && TestLampLibrary::writeFile(folder + "/main.xml", main + "</MainDevice>\n");
}

// The PatchInfo elements of the schedule: "id:universe/channel", and each LampId's "leadstart" as
// "id lead:value", in file order.
QStringList storedPatches(const QString& project)
{
    QDomDocument document;
    QFile file(project + "/lampschedule.xml");
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return {"unreadable"};
    QStringList patches;
    for (QDomElement entry = document.documentElement().firstChildElement("LampId"); !entry.isNull();
         entry = entry.nextSiblingElement("LampId")) {
        if (entry.hasAttribute("leadstart"))
            patches << entry.attribute("id") + " lead:" + entry.attribute("leadstart");
        for (QDomElement info = entry.firstChildElement("PatchInfo"); !info.isNull();
             info = info.nextSiblingElement("PatchInfo"))
            patches << entry.attribute("id") + ":" + info.attribute("universe") + "/" +
                           info.attribute("channel");
    }
    return patches;
}

// The occupied slots of every universe of the show: "universe:count".
QStringList occupied(const ShowData& show, int universes)
{
    QStringList counts;
    for (int u = 0; u < universes; ++u) {
        int count = 0;
        if (const LampPatchUniverse* table = show.patchUniverse(quint64(u))) {
            for (int slot = 0; slot < LampPatchUniverse::slotCount; ++slot)
                count += table->channelAt(slot) ? 1 : 0;
        }
        counts << QStringLiteral("%1:%2").arg(u).arg(count);
    }
    return counts;
}

} // namespace

class TestShowData : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void addRemoveAndLookUps();
    void clearEmitsAroundTheRemoval();
    void roundTripThroughAProject();
    void libraryPathChangedBeforeTheSave();
    void loaderSkipsBadEntries();
    void hostilePathsStayInsideTheProject_data();
    void hostilePathsStayInsideTheProject();
    void copyFollowsNoLink();
    void typeThatContainsItselfIsRefused_data();
    void typeThatContainsItselfIsRefused();
    void typeOfTooManyPartsOrChannelsIsRefused_data();
    void typeOfTooManyPartsOrChannelsIsRefused();
    void foldersNamedLikeTheTypeFileStayWhereTheyAre_data();
    void foldersNamedLikeTheTypeFileStayWhereTheyAre();
    void failedTypeFolderFailsTheSave();
    void fixturesSpanningUniversesSurviveSaveAndReopen();
    void fanOutTypeIsRefusedAtOnce();
    void leadingPartsKeepTheirStart_data();
    void leadingPartsKeepTheirStart();
    void keptTypeFolderThatIsGoneFailsTheSave();
    void keptStartHoldsItsAddress_data();
    void keptStartHoldsItsAddress();
    void showBoundOpensAndKeepsTheRest_data();
    void showBoundOpensAndKeepsTheRest();
    void wrongRootIsNamed_data();
    void wrongRootIsNamed();
    void universeHeardAfterThePatchShowsLabels();

private:
    void useLibrary(ShowData& show);
    LampDevice* addMover(ShowData& show, int id, quint64 key, quint16 address);

    QTemporaryDir m_settings;
    std::unique_ptr<QTemporaryDir> m_library;
    std::unique_ptr<QTemporaryDir> m_work;
};

void TestShowData::initTestCase()
{
    QCoreApplication::setOrganizationName("Korvale");
    QCoreApplication::setApplicationName("OrviNet Monitor tst_showdata");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
}

void TestShowData::init()
{
    m_library = std::make_unique<QTemporaryDir>();
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(TestLampLibrary::write(m_library->path()));
    Preferences::instance()->setLampLibraryPath(m_library->path());
}

void TestShowData::useLibrary(ShowData& show)
{
    show.setLampEnumerations(&TestLampLibrary::expectedCategories(),
                             &TestLampLibrary::expectedChannelNames());
}

LampDevice* TestShowData::addMover(ShowData& show, int id, quint64 key, quint16 address)
{
    const QString main = TestLampLibrary::moverMain(m_library->path());
    if (!show.insertLampType("Acme", main) || show.addLampDevice(main, id, nullptr, false) != id)
        return nullptr;
    LampDevice* device = show.lampDevice(id);
    QList<PatchPosition> starts{{key, address}};
    PatchPosition running = starts.first();
    if (show.patchLampDevice(device, starts, running, false) != 0)
        return nullptr;
    return device;
}

void TestShowData::addRemoveAndLookUps()
{
    ShowData show;
    useLibrary(show);
    const QString main = TestLampLibrary::moverMain(m_library->path());
    QVERIFY(show.insertLampType("Acme", main));
    QCOMPARE(show.insertLampType("Other", main), show.lampType(main));
    QCOMPARE(show.lampType(main)->manufacturer(), QString("Acme"));
    QCOMPARE(show.lampType(main)->name(), QString("Mover"));
    QSignalSpy added(&show, &ShowData::lampDeviceAdded);
    QCOMPARE(show.addLampDevice(main, 5, nullptr, false), 5);
    QCOMPARE(show.addLampDevice(main, 9, nullptr, false), 9);
    // An ID in use is refused.
    QCOMPARE(show.addLampDevice(main, 5, nullptr, false), 0);
    QCOMPARE(show.addLampDevice(main, 0, nullptr, false), 0);
    // A file without a type read first, or of another kind.
    QCOMPARE(show.addLampDevice(TestLampLibrary::barMain(m_library->path()), 11, nullptr, false), 0);
    QCOMPARE(show.addLampDevice(m_library->filePath("device_library/list.xml"), 12, nullptr, false), 0);
    QCOMPARE(added.count(), 2);
    QCOMPARE(added.at(1).at(0).toInt(), 1);
    QCOMPARE(show.lampDeviceIds(), QList<int>({5, 9}));
    QCOMPARE(show.lampDeviceIdAt(-1), 0);
    QCOMPARE(show.lampDeviceIdAt(2), 0);
    QCOMPARE(show.lampDeviceIdAt(1), 9);
    LampDevice* nine = show.lampDevice(9);
    QCOMPARE(show.lampDeviceRow(nine), 1);
    QCOMPARE(show.lampDeviceId(nine), 9);
    QCOMPARE(nine->subDevices().size(), size_t(1));
    QVERIFY(nine->subDevices().at(1)->patchFlag());
    QCOMPARE(nine->subDevices().at(1)->rootId(), 9);

    QSignalSpy changed(&show, &ShowData::lampDeviceChanged);
    show.removeLampDevice(0, nullptr);
    QCOMPARE(show.lampDeviceIds(), QList<int>({9}));
    QCOMPARE(show.lampDeviceRow(nine), 0);
    show.removeLampDevice(nine);
    QVERIFY(show.lampDeviceIds().isEmpty());
    QCOMPARE(changed.count(), 0);
}

void TestShowData::clearEmitsAroundTheRemoval()
{
    ShowData show;
    useLibrary(show);
    QStringList events;
    connect(&show, &ShowData::lampDeviceDataAboutToBeCleared, this,
            [&] { events << QStringLiteral("about:%1").arg(show.lampDeviceIds().size()); });
    connect(&show, &ShowData::lampDeviceDataCleared, this,
            [&] { events << QStringLiteral("cleared:%1").arg(show.lampDeviceIds().size()); });
    show.clear();
    QCOMPARE(events, QStringList({"about:0", "cleared:0"}));
    QVERIFY(addMover(show, 1, 0, 1));
    QVERIFY(addMover(show, 2, 0, 20));
    events.clear();
    show.clear();
    QCOMPARE(events, QStringList({"about:2", "cleared:0"}));
    QVERIFY(!show.patchUniverse(0)->channelAt(0));
    // The same IDs may be added again.
    QVERIFY(addMover(show, 1, 0, 1));
}

void TestShowData::roundTripThroughAProject()
{
    const QString project = m_work->filePath("OrviNetData");
    QVERIFY(QDir().mkpath(project));
    {
        ShowData show;
        useLibrary(show);
        LampDevice* mover = addMover(show, 3, 7, 10);
        QVERIFY(mover);
        mover->setLegend("Stage left");
        QVERIFY(show.SaveLampScheduleData(project));
    }
    const QByteArray saved = readAll(project + "/lampschedule.xml");
    QVERIFY2(saved.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE LampScheduleData>\n"
                              "<LampSchedule>"),
             saved.constData());
    QVERIFY(saved.contains("type=\"device_library/acme/mover\""));
    QVERIFY(saved.contains("legend=\"Stage left\""));
    QVERIFY(saved.contains("<PatchInfo"));
    QCOMPARE(filesBelow(project),
             QStringList({"device_library/acme/mover/main.xml", "device_library/acme/mover/mover.xml",
                          "device_library/acme/mover/thumb.png", "lampschedule.xml"}));
    // Another parser reads it.
    QProcess python;
    python.start("python3", {"-c",
                             "import sys, xml.dom.minidom as m; d = m.parse(sys.argv[1]); "
                             "print(d.doctype.name, d.documentElement.tagName, "
                             "d.getElementsByTagName('PatchInfo')[0].getAttribute('universe'))",
                             project + "/lampschedule.xml"});
    if (python.waitForFinished(20000) && python.exitStatus() == QProcess::NormalExit) {
        QCOMPARE(python.exitCode(), 0);
        QCOMPARE(python.readAllStandardOutput().trimmed(), QByteArray("LampScheduleData LampSchedule 7"));
    } else {
        qWarning("python3 not found: the file was not checked by another parser");
    }

    // Reopened from the project alone: the library is gone.
    m_library.reset();
    QFile::remove(project + "/device_library/acme/mover/thumb.png");
    ShowData reopened;
    useLibrary(reopened);
    QSignalSpy changed(&reopened, &ShowData::lampDeviceChanged);
    QVERIFY(reopened.LoadLampScheduleData(project));
    QCOMPARE(reopened.lampDeviceIds(), QList<int>({3}));
    QCOMPARE(changed.count(), 1);
    LampDevice* mover = reopened.lampDevice(3);
    QCOMPARE(mover->legend(), QString("Stage left"));
    QCOMPARE(mover->patchStarts().size(), 1);
    QCOMPARE(mover->patchStarts().first(), (PatchPosition{7, 10}));
    QCOMPARE(reopened.patchUniverse(7)->channelAt(9)->rootDeviceId(), 3u);
    QVERIFY(reopened.SaveLampScheduleData(project));
    QCOMPARE(readAll(project + "/lampschedule.xml"), saved);
    // Nothing was copied again.
    QVERIFY(!QFile::exists(project + "/device_library/acme/mover/thumb.png"));
}

void TestShowData::libraryPathChangedBeforeTheSave()
{
    const QString project = m_work->filePath("OrviNetData");
    QVERIFY(QDir().mkpath(project));
    ShowData show;
    useLibrary(show);
    QVERIFY(addMover(show, 1, 0, 1));
    QTemporaryDir other;
    Preferences::instance()->setLampLibraryPath(other.path());
    QVERIFY(show.SaveLampScheduleData(project));
    QVERIFY(readAll(project + "/lampschedule.xml").contains("type=\"device_library/acme/mover\""));
    QVERIFY(QFile::exists(project + "/device_library/acme/mover/mover.xml"));
}

void TestShowData::loaderSkipsBadEntries()
{
    const QString project = m_work->filePath("OrviNetData");
    QVERIFY(QDir().mkpath(project));
    QVERIFY(ShowData::copyDirectory(m_library->filePath("device_library"), project + "/device_library"));
    QVERIFY(TestLampLibrary::writeFile(
        project + "/lampschedule.xml",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE LampScheduleData>\n<LampSchedule>\n"
        " <LampId id=\"0\" type=\"device_library/acme/mover\"/>\n"
        " <LampId id=\"4\"/>\n"
        " <LampId id=\"x\" type=\"device_library/acme/mover\"/>\n"
        " <LampId id=\"5\" type=\"device_library/acme/mover\" legend=\"first\">\n"
        "  <PatchInfo protocol=\"Smoke\" universe=\"2\" channel=\"30\"/>\n"
        " </LampId>\n"
        " <LampId id=\"5\" type=\"device_library/brightline/tribar\" legend=\"repeated\"/>\n"
        " <LampId id=\"6\" type=\"device_library/brightline/tribar\"/>\n"
        " <LampId id=\"7\" type=\"device_library/none\"/>\n"
        "</LampSchedule>\n"));
    ShowData show;
    useLibrary(show);
    QSignalSpy changed(&show, &ShowData::lampDeviceChanged);
    DebugLog log;
    QVERIFY(show.LoadLampScheduleData(project));
    QCOMPARE(show.lampDeviceIds(), QList<int>({5, 6}));
    QCOMPARE(show.lampDevice(5)->legend(), QString("first"));
    // An unknown protocol reads as Art-Net.
    QCOMPARE(show.lampDevice(5)->patchStarts(), QList<PatchPosition>({{2, 30}}));
    // Only the patched one is announced.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 0);
    // Each entry not loaded is kept, named with why.
    const QString notANumber = "its ID is not a number from 1 to 2147483647";
    QCOMPARE(show.keptLampDevices(),
             QStringList({"fixture \"0\" skipped: " + notANumber, "fixture 4 skipped: it names no type",
                          "fixture \"x\" skipped: " + notANumber, "fixture 5 skipped: its ID is given twice",
                          "fixture 7 skipped: its type device_library/none is not in the project"}));
    QVERIFY(log.contains("entry of id 5 not loaded: its ID is given twice"));
}

void TestShowData::hostilePathsStayInsideTheProject_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("xmlFile"); // of the project's own type folder "device_library/m/t"
    QTest::newRow("..") << "../outside" << QString();
    QTest::newRow("absolute") << "ABS" << QString();
    QTest::newRow("backslash") << "device_library\\acme\\mover" << QString();
    QTest::newRow("drive letter") << "C:x" << QString();
    QTest::newRow("climbing") << "device_library/../../outside" << QString();
    QTest::newRow("dot") << "device_library/./acme/mover" << QString();
    QTest::newRow("empty name") << "device_library//acme/mover" << QString();
    QTest::newRow("XmlFile outside") << "device_library/m/t"
                                     << "../../../../outside/part.xml";
}

void TestShowData::hostilePathsStayInsideTheProject()
{
    QFETCH(QString, type);
    QFETCH(QString, xmlFile);

    // Next to the project a complete type that must never be read.
    const QString outside = m_work->filePath("outside");
    QVERIFY(ShowData::copyDirectory(m_library->filePath("device_library/acme/mover"), outside));
    QVERIFY(
        QFile::copy(m_library->filePath("device_library/brightline/tribar/left.xml"), outside + "/part.xml"));
    const QString project = m_work->filePath("OrviNetData");
    QVERIFY(QDir().mkpath(project));
    if (type == "ABS")
        type = outside;
    if (!xmlFile.isEmpty()) {
        QVERIFY(TestLampLibrary::writeFile(project + "/" + type + "/main.xml",
                                           "<MainDevice Name=\"T\"><SubDevice Name=\"P\" XmlFile=\"" +
                                               xmlFile.toUtf8() + "\" Patch=\"1\"/></MainDevice>"));
    }
    QVERIFY(TestLampLibrary::writeFile(project + "/lampschedule.xml",
                                       "<!DOCTYPE LampScheduleData>\n<LampSchedule><LampId id=\"1\" type=\"" +
                                           type.toHtmlEscaped().toUtf8() +
                                           "\" manufacturer=\"M\"/></LampSchedule>"));
    const QStringList before = filesBelow(m_work->path());
    ShowData show;
    useLibrary(show);
    const XmlFiles::LoadResult result = show.LoadLampScheduleData(project);
    QVERIFY(result);
    if (!xmlFile.isEmpty()) {
        // The type is refused, and named with the part it reached for; the fixture is kept.
        const QString kept = show.keptLampDevices().value(0);
        QVERIFY2(kept.startsWith("fixture 1 skipped: its type device_library/m/t is refused, ") &&
                     kept.contains("\"T\"") && kept.contains(xmlFile),
                 qPrintable(kept));
    }
    QVERIFY(show.lampDeviceIds().isEmpty());
    QVERIFY(show.SaveLampScheduleData(project));
    QCOMPARE(filesBelow(m_work->path()), before);
}

// A fixture type that is its own part, or whose parts nest without end, is refused with its name
// (no endless reading); the other fixtures of the project load, and a nesting of a few levels is
// read as before.
void TestShowData::typeThatContainsItselfIsRefused_data()
{
    QTest::addColumn<int>("levels");     // type folders nested in one another, each the next's part
    QTest::addColumn<bool>("selfAtEnd"); // the innermost type names its own "main.xml" as a part
    QTest::addColumn<QString>("cause");  // empty: the type loads; %1: the named type's "main.xml"
    QTest::addColumn<int>("named");      // the level of the named type, from 1
    QTest::newRow("itself") << 1 << true << "the fixture type \"Loop 1\" (%1) contains itself as a part" << 1;
    QTest::newRow("itself three levels in")
        << 3 << true << "the fixture type \"Loop 3\" (%1) contains itself as a part" << 3;
    QTest::newRow("nine levels") << 9 << false
                                 << "the fixture type \"Loop 9\" (%1) is nested deeper than 8 levels of parts"
                                 << 9;
    QTest::newRow("eight levels") << 8 << false << QString() << 0;
}

void TestShowData::typeThatContainsItselfIsRefused()
{
    QFETCH(int, levels);
    QFETCH(bool, selfAtEnd);
    QFETCH(QString, cause);
    QFETCH(int, named);
    const QString project = m_work->filePath("OrviNetData");
    QVERIFY(QDir().mkpath(project));
    QVERIFY(ShowData::copyDirectory(m_library->filePath("device_library"), project + "/device_library"));
    const QString top = project + "/device_library/loop/t";
    QString folder = top;
    QStringList mains;
    for (int level = 1; level <= levels; ++level) {
        const bool last = level == levels;
        QByteArray main = "<MainDevice Name=\"Loop " + QByteArray::number(level) + "\">";
        if (!last)
            main += "<SubDevice Name=\"N\" XmlFile=\"n/main.xml\" Patch=\"1\"/>";
        else if (selfAtEnd)
            main += "<SubDevice Name=\"Self\" XmlFile=\"main.xml\" Patch=\"1\"/>";
        else
            main += "<SubDevice Name=\"Part\" XmlFile=\"part.xml\" Patch=\"1\"/>";
        main += "</MainDevice>";
        QVERIFY(TestLampLibrary::writeFile(folder + "/main.xml", main));
        mains << folder + "/main.xml";
        if (last && !selfAtEnd)
            QVERIFY(QFile::copy(m_library->filePath("device_library/acme/mover/mover.xml"),
                                folder + "/part.xml"));
        folder += "/n";
    }
    QVERIFY(TestLampLibrary::writeFile(
        project + "/lampschedule.xml",
        "<!DOCTYPE LampScheduleData>\n<LampSchedule>"
        "<LampId id=\"1\" type=\"device_library/loop/t\" manufacturer=\"L\"/>"
        "<LampId id=\"2\" type=\"device_library/acme/mover\" manufacturer=\"Acme\"/>"
        "</LampSchedule>"));
    ShowData show;
    useLibrary(show);
    const XmlFiles::LoadResult result = show.LoadLampScheduleData(project);
    if (cause.isEmpty()) {
        QVERIFY(result);
        QCOMPARE(show.lampDeviceIds(), QList<int>({1, 2}));
        return;
    }
    // The open goes on, and names the fixture with why its type is refused.
    QVERIFY(result);
    const QString expected = cause.arg(mains.value(named - 1));
    QCOMPARE(show.keptLampDevices(),
             QStringList{"fixture 1 skipped: its type device_library/loop/t is refused, " +
                         QString(expected).replace(project + "/", QString())});
    QCOMPARE(show.lampDeviceIds(), QList<int>({2}));
    // Asked again (the add-and-patch dock's way), the type is refused again with its cause.
    QString again;
    QVERIFY(!show.insertLampType("L", top + "/main.xml", project, &again));
    QCOMPARE(again, expected);
}

// A fixture type whose levels each name the next several times would make a fixture of
// fanOut^levels parts from a few small files: a type whose fixture holds more parts or DMX
// channels than a universe carries is refused with its name, and the project's other fixtures
// load; up to the caps a type loads.
void TestShowData::typeOfTooManyPartsOrChannelsIsRefused_data()
{
    QTest::addColumn<int>("fanOut");    // the parts each level names
    QTest::addColumn<int>("levels");    // levels of types, each the next's part
    QTest::addColumn<int>("channels");  // the DMX channels of the innermost part
    QTest::addColumn<QString>("cause"); // empty: the type loads; %1: the named file
    QTest::addColumn<int>("named");     // the level of the named type; 0: the innermost part
    const QString parts =
        QStringLiteral("the fixture type \"Level 1\" (%1) makes a fixture of more than 8192 parts");
    const QString channels =
        QStringLiteral("the fixture type \"%1\" (%2) makes a fixture of more than 8192 DMX channels");
    const QString group = QStringLiteral(
        "the fixture type \"%1\" (%2) makes a patch group of more than 512 DMX channels, more than a "
        "universe can carry");
    QTest::newRow("10 x 2") << 10 << 2 << 1 << QString() << 0;
    QTest::newRow("8 x 3: 512 parts") << 8 << 3 << 1 << QString() << 0;
    // Ten groups of 100 channels each.
    QTest::newRow("10 x 3") << 10 << 3 << 1 << QString() << 0;
    QTest::newRow("10 x 4 without channels") << 10 << 4 << 0 << parts << 1;
    QTest::newRow("8193 x 1 without channels") << 8193 << 1 << 0 << parts << 1;
    // Two groups of 400 channels: a fixture over two universes.
    QTest::newRow("2 x 2 of 200 channels") << 2 << 2 << 200 << QString() << 0;
    // The second level alone is a group of 600 channels.
    QTest::newRow("2 x 2 of 300 channels") << 2 << 2 << 300 << group.arg("Level 2", "%1") << 2;
    QTest::newRow("17 x 1 of 512 channels") << 17 << 1 << 512 << channels.arg("Level 1", "%1") << 1;
    QTest::newRow("a part of 512 channels") << 1 << 1 << 512 << QString() << 0;
    QTest::newRow("a part of 513 channels") << 1 << 1 << 513 << group.arg("Cell", "%1") << 0;
}

void TestShowData::typeOfTooManyPartsOrChannelsIsRefused()
{
    QFETCH(int, fanOut);
    QFETCH(int, levels);
    QFETCH(int, channels);
    QFETCH(QString, cause);
    QFETCH(int, named);
    const QString project = m_work->filePath("OrviNetData");
    QVERIFY(QDir().mkpath(project));
    QVERIFY(ShowData::copyDirectory(m_library->filePath("device_library"), project + "/device_library"));
    const QString top = project + "/device_library/m/t";
    QVERIFY(TestLampLibrary::writeMultiplyingType(top, fanOut, levels, channels));
    QVERIFY(TestLampLibrary::writeFile(
        project + "/lampschedule.xml",
        "<!DOCTYPE LampScheduleData>\n<LampSchedule>"
        "<LampId id=\"1\" type=\"device_library/m/t\" manufacturer=\"M\"/>"
        "<LampId id=\"2\" type=\"device_library/acme/mover\" manufacturer=\"Acme\"/>"
        "</LampSchedule>"));
    ShowData show;
    useLibrary(show);
    const XmlFiles::LoadResult result = show.LoadLampScheduleData(project);
    if (cause.isEmpty()) {
        QVERIFY(result);
        QCOMPARE(show.lampDeviceIds(), QList<int>({1, 2}));
        QCOMPARE(int(show.lampDevice(1)->subDevices().size()), fanOut);
        return;
    }
    QVERIFY(result);
    const QString namedFile = named ? top + QStringLiteral("/n").repeated(named - 1) + "/main.xml"
                                    : top + QStringLiteral("/n").repeated(levels - 1) + "/part.xml";
    const QString expected = cause.arg(namedFile);
    QCOMPARE(show.keptLampDevices(),
             QStringList{"fixture 1 skipped: its type device_library/m/t is refused, " +
                         QString(expected).replace(project + "/", QString())});
    QCOMPARE(show.lampDeviceIds(), QList<int>({2}));
    // Asked again (the add-and-patch dock's way), the type is refused again with its cause.
    QString again;
    QVERIFY(!show.insertLampType("M", top + "/main.xml", project, &again));
    QCOMPARE(again, expected);
}

// A part file is named relative to the folder of its type's "main.xml": a folder whose name holds
// "main.xml" (".main.xml.", "main.xml") is kept as it is, read there, and saved under its name.
void TestShowData::foldersNamedLikeTheTypeFileStayWhereTheyAre_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow(".main.xml.") << "device_library/m/.main.xml.";
    QTest::newRow(".main.xml. twice") << "device_library/.main.xml./.main.xml.";
    QTest::newRow("main.xml") << "device_library/m/main.xml";
}

void TestShowData::foldersNamedLikeTheTypeFileStayWhereTheyAre()
{
    QFETCH(QString, type);
    const QString project = m_work->filePath("OrviNetData");
    QVERIFY(QDir().mkpath(project + "/" + type));
    QVERIFY(ShowData::copyDirectory(m_library->filePath("device_library/acme/mover"), project + "/" + type));
    QVERIFY(TestLampLibrary::writeFile(project + "/lampschedule.xml",
                                       "<!DOCTYPE LampScheduleData>\n<LampSchedule><LampId id=\"1\" type=\"" +
                                           type.toUtf8() + "\" manufacturer=\"Acme\"/></LampSchedule>"));
    const QStringList before = filesBelow(m_work->path());
    ShowData show;
    useLibrary(show);
    QVERIFY(show.LoadLampScheduleData(project));
    QCOMPARE(show.lampDeviceIds(), QList<int>({1}));
    const LampDevice* part = show.lampDevice(1)->subDevices().begin()->second.get();
    QCOMPARE(part->type()->filePath(), project + "/" + type + "/mover.xml");
    QVERIFY(show.SaveLampScheduleData(project));
    QVERIFY2(readAll(project + "/lampschedule.xml").contains("type=\"" + type.toUtf8() + "\""),
             readAll(project + "/lampschedule.xml").constData());
    QCOMPARE(filesBelow(m_work->path()), before);
}

void TestShowData::copyFollowsNoLink()
{
    const QString source = m_work->filePath("source");
    QVERIFY(TestLampLibrary::writeFile(source + "/a.txt", "a"));
    QVERIFY(TestLampLibrary::writeFile(source + "/sub/b.txt", "b"));
    QVERIFY(TestLampLibrary::writeFile(m_work->filePath("secret/key.txt"), "secret"));
    QVERIFY(QFile::link(m_work->filePath("secret"), source + "/linked"));
    QVERIFY(QFile::link(m_work->filePath("secret/key.txt"), source + "/key.txt"));
    QVERIFY(TestLampLibrary::writeFile(m_work->filePath("target/a.txt"), "kept"));
    QVERIFY(ShowData::copyDirectory(source, m_work->filePath("target")));
    QCOMPARE(filesBelow(m_work->filePath("target")), QStringList({"a.txt", "sub/b.txt"}));
    QCOMPARE(readAll(m_work->filePath("target/a.txt")), QByteArray("kept"));
    // A missing source copies nothing and is no failure.
    QVERIFY(ShowData::copyDirectory(m_work->filePath("none"), m_work->filePath("target2")));
    QVERIFY(!QFile::exists(m_work->filePath("target2")));
}

void TestShowData::failedTypeFolderFailsTheSave()
{
    const QString project = m_work->filePath("OrviNetData");
    QVERIFY(TestLampLibrary::writeFile(project + "/device_library", "a file where the folder goes"));
    ShowData show;
    useLibrary(show);
    QVERIFY(addMover(show, 1, 0, 1));
    QVERIFY(!show.SaveLampScheduleData(project));
}

// A fixture whose patch groups each take a universe of their own: two groups of 300 channels in
// universes 0 and 1, four of 510 in universes 2 to 5. Both open with every channel patched, and a
// save and a reopen keep every start.
void TestShowData::fixturesSpanningUniversesSurviveSaveAndReopen()
{
    const QString project = m_work->filePath("OrviNetData");
    QVERIFY(writeProjectType(project, "wall", {"true:300", "true:300"}));
    QVERIFY(writeProjectType(project, "quad", {"true:510", "true:510", "true:510", "true:510"}));
    QByteArray schedule =
        "<!DOCTYPE LampScheduleData>\n<LampSchedule>\n"
        " <LampId id=\"1\" manufacturer=\"M\" type=\"device_library/m/wall\" legend=\"\">\n"
        "  <PatchInfo protocol=\"ArtNet\" universe=\"0\" channel=\"1\"/>\n"
        "  <PatchInfo protocol=\"ArtNet\" universe=\"1\" channel=\"1\"/>\n </LampId>\n"
        " <LampId id=\"2\" manufacturer=\"M\" type=\"device_library/m/quad\" legend=\"\">\n";
    for (int u = 2; u <= 5; ++u)
        schedule +=
            "  <PatchInfo protocol=\"ArtNet\" universe=\"" + QByteArray::number(u) + "\" channel=\"3\"/>\n";
    schedule += " </LampId>\n</LampSchedule>\n";
    QVERIFY(TestLampLibrary::writeFile(project + "/lampschedule.xml", schedule));
    const QStringList stored = storedPatches(project);
    const QStringList taken{"0:300", "1:300", "2:510", "3:510", "4:510", "5:510"};
    for (int round = 0; round < 2; ++round) {
        ShowData show;
        useLibrary(show);
        QVERIFY(show.LoadLampScheduleData(project));
        QCOMPARE(show.lampDeviceIds(), QList<int>({1, 2}));
        QVERIFY(show.unplacedLampDevices().isEmpty());
        QVERIFY(show.keptLampDevices().isEmpty());
        QCOMPARE(occupied(show, 6), taken);
        QVERIFY(show.SaveLampScheduleData(project));
        QCOMPARE(storedPatches(project), stored);
    }
}

// A type whose levels each name the next ten times on eight levels is still refused while it is
// read, at once.
void TestShowData::fanOutTypeIsRefusedAtOnce()
{
    const QString project = m_work->filePath("OrviNetData");
    QVERIFY(TestLampLibrary::writeMultiplyingType(project + "/device_library/m/t", 10, 8, 1));
    ShowData show;
    useLibrary(show);
    // Processor time of this thread, which the machine's other work does not add to.
    const qint64 start = ProcessFigures::threadCpuNs();
    QString cause;
    QVERIFY(!show.insertLampType("M", project + "/device_library/m/t/main.xml", project, &cause));
    const qint64 ms = (ProcessFigures::threadCpuNs() - start) / 1000000;
    QVERIFY2(ms < 1000 * sanitizerSlowdown, qPrintable(QString::number(ms)));
    QVERIFY2(cause.contains("more than 512 DMX channels"), qPrintable(cause));
}

// A type of one unflagged part and then one flagged part (4 channels each): the unflagged one
// placed at 10 and the flagged one at 20 reopens there. A file without the lead's start opens as
// it always has: the unflagged part follows on from the first start and meets the flagged one.
void TestShowData::leadingPartsKeepTheirStart_data()
{
    QTest::addColumn<QString>("leadstart");  // the attribute as the file holds it; empty for none
    QTest::addColumn<QStringList>("placed"); // the parts' lowest addresses after the open
    QTest::addColumn<QString>("unplaced");
    QTest::newRow("lead at 10") << "ArtNet/0/10" << QStringList{"10", "20"} << QString();
    QTest::newRow("without the attribute")
        << QString() << QStringList{"-", "-"}
        << "fixture 1 (lead): two of its channels would share DMX address 20 of ArtNet universe 0";
}

void TestShowData::leadingPartsKeepTheirStart()
{
    QFETCH(QString, leadstart);
    QFETCH(QStringList, placed);
    QFETCH(QString, unplaced);
    const QString project = m_work->filePath("OrviNetData");
    QVERIFY(writeProjectType(project, "lead", {"false:4", "true:4"}));
    const QString type = project + "/device_library/m/lead/main.xml";
    if (leadstart.isEmpty()) {
        QVERIFY(TestLampLibrary::writeFile(
            project + "/lampschedule.xml",
            "<!DOCTYPE LampScheduleData>\n<LampSchedule>\n"
            " <LampId id=\"1\" manufacturer=\"M\" type=\"device_library/m/lead\" legend=\"\">\n"
            "  <PatchInfo protocol=\"ArtNet\" universe=\"0\" channel=\"20\"/>\n "
            "</LampId>\n</LampSchedule>\n"));
    } else {
        // Placed as Add & Patch places it, and saved.
        ShowData show;
        useLibrary(show);
        QVERIFY(show.insertLampType("M", type, project));
        QCOMPARE(show.addLampDevice(type, 1, nullptr, false), 1);
        QVERIFY(!show.placeLampDevice(show.lampDevice(1), {{0, 20}}, {0, 10}));
        QVERIFY(show.SaveLampScheduleData(project));
        QCOMPARE(storedPatches(project), QStringList({"1 lead:" + leadstart, "1:0/20"}));
    }
    const QStringList stored = storedPatches(project);
    ShowData show;
    useLibrary(show);
    QVERIFY(show.LoadLampScheduleData(project));
    QStringList got;
    for (const auto& part : show.lampDevice(1)->subDevices())
        got << (part.second->isPatched() ? QString::number(part.second->lowestPatchPosition().address)
                                         : QStringLiteral("-"));
    QCOMPARE(got, placed);
    QCOMPARE(show.unplacedLampDevices(), unplaced.isEmpty() ? QStringList() : QStringList{unplaced});
    // Saved again unchanged.
    QVERIFY(show.SaveLampScheduleData(project));
    QCOMPARE(storedPatches(project), stored);
}

// A fixture the open could not take goes with its type folder: saved into another directory once
// the folder is gone from where it was read, the save fails and says which.
void TestShowData::keptTypeFolderThatIsGoneFailsTheSave()
{
    const QString project = m_work->filePath("OrviNetData");
    QVERIFY(
        TestLampLibrary::writeFile(project + "/device_library/m/loop/main.xml",
                                   "<MainDevice Name=\"Loop\"><SubDevice Name=\"Self\" XmlFile=\"main.xml\" "
                                   "Patch=\"1\"/></MainDevice>"));
    QVERIFY(TestLampLibrary::writeFile(
        project + "/lampschedule.xml",
        "<!DOCTYPE LampScheduleData>\n<LampSchedule><LampId id=\"4\" manufacturer=\"M\" "
        "type=\"device_library/m/loop\" legend=\"\"/></LampSchedule>"));
    ShowData show;
    useLibrary(show);
    QVERIFY(show.LoadLampScheduleData(project));
    QCOMPARE(show.keptLampDevices().size(), 1);
    const QString other = m_work->filePath("Other");
    QVERIFY(QDir().mkpath(other));
    QVERIFY(show.SaveLampScheduleData(other));
    QVERIFY(QFileInfo(other + "/device_library/m/loop/main.xml").isFile());
    QVERIFY(QDir(project + "/device_library").removeRecursively());
    const QString third = m_work->filePath("Third");
    QVERIFY(QDir().mkpath(third));
    QVERIFY(!show.SaveLampScheduleData(third));
    QCOMPARE(
        show.lastSaveProblem(),
        QStringLiteral("the type folder device_library/m/loop of fixture 4, which the open could not take, "
                       "can't be kept"));
    // The entry itself is still written.
    QVERIFY(readAll(third + "/lampschedule.xml").contains("type=\"device_library/m/loop\""));
}

// A start address that a fixture the open could not take stores stays its own: a patch over it is
// refused naming that fixture as not loaded, whether a batch is checked or placed or the schedule
// patches the fixture again; a patch over a loaded fixture names no such fixture.
void TestShowData::keptStartHoldsItsAddress_data()
{
    // Held at ArtNet 0/10 by the kept fixture 2, or else by the loaded fixture 7 patched there.
    QTest::addColumn<bool>("kept");
    // "how: owner@universe key/address", with " not loaded" where the owner is a kept fixture.
    QTest::addColumn<QStringList>("refusals");
    QTest::newRow("a kept fixture's stored start")
        << true
        << QStringList{"checked: 2@0/10 not loaded", "placed: 2@0/10 not loaded",
                       "pending: 2@0/10 not loaded"};
    QTest::newRow("a patched fixture")
        << false << QStringList{"checked: 7@0/10", "placed: 7@0/10", "pending: 7@0/10"};
}

void TestShowData::keptStartHoldsItsAddress()
{
    QFETCH(bool, kept);
    QFETCH(QStringList, refusals);
    const QString project = m_work->filePath("OrviNetData");
    const QByteArray entry = kept ? "<LampId id=\"2\" manufacturer=\"M\" type=\"device_library/m/gone\" "
                                    "legend=\"\"><PatchInfo protocol=\"ArtNet\" universe=\"0\" "
                                    "channel=\"10\"/></LampId>"
                                  : "";
    QVERIFY(TestLampLibrary::writeFile(project + "/lampschedule.xml",
                                       "<!DOCTYPE LampScheduleData>\n<LampSchedule>" + entry +
                                           "</LampSchedule>"));
    ShowData show;
    useLibrary(show);
    QVERIFY(show.LoadLampScheduleData(project));
    QCOMPARE(show.kept().count(), kept ? 1 : 0);
    if (!kept)
        QVERIFY(addMover(show, 7, 0, 10));
    const QString main = TestLampLibrary::moverMain(m_library->path());
    QVERIFY(show.insertLampType("Acme", main));
    QCOMPARE(show.addLampDevice(main, 5, nullptr, false), 5);

    const auto text = [](const QString& how, const QList<LampPatchRefusal>& list) {
        if (list.size() != 1 || list.first().id != 5 ||
            list.first().reason != LampPatchRefusal::Reason::SlotsTaken)
            return how + QStringLiteral(": not one refusal of slots taken");
        const LampPatchRefusal& refusal = list.first();
        return QStringLiteral("%1: %2@%3/%4%5")
            .arg(how)
            .arg(refusal.owner)
            .arg(refusal.universeKey)
            .arg(refusal.address)
            .arg(refusal.ownerNotLoaded ? QStringLiteral(" not loaded") : QString());
    };
    // Four channels from 0/8: the slot at 10 is the first one held.
    const QList<LampPatchGroup> groups{{0, 8, 4, 4, true}};
    QStringList got;
    got << text("checked", show.patchLampDevices({5}, groups, true));
    got << text("placed", show.patchLampDevices({5}, groups));
    got << text("pending", show.patchPendingLampDevices({5}));
    QCOMPARE(got, refusals);
    QVERIFY(!show.lampDevice(5)->isPatched());
}

// The show's bound: a project of fixtures of one one-channel part each, every one patched, opens
// up to the bound in linear time with the schedule's model attached; the fixtures past it are not
// loaded, are named, and a save keeps them.
void TestShowData::showBoundOpensAndKeepsTheRest_data()
{
    QTest::addColumn<int>("fixtures");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("megabytes");
    QTest::newRow("10,000") << 10000 << 5 << 500;
    QTest::newRow("the bound and two more") << ShowData::maxShowParts + 2 << 10 << 1024;
}

void TestShowData::showBoundOpensAndKeepsTheRest()
{
    QFETCH(int, fixtures);
    QFETCH(int, seconds);
    QFETCH(int, megabytes);
    const QString project = m_work->filePath("OrviNetData");
    QVERIFY(writeProjectType(project, "one", {"true:1"}));
    QByteArray schedule = "<!DOCTYPE LampScheduleData>\n<LampSchedule>\n";
    for (int i = 0; i < fixtures; ++i)
        schedule += TestLampLibrary::scheduleEntry(i + 1, "M", "device_library/m/one", i / 512, 1 + i % 512);
    schedule += "</LampSchedule>\n";
    QVERIFY(TestLampLibrary::writeFile(project + "/lampschedule.xml", schedule));
    const int loaded = std::min(fixtures, ShowData::maxShowParts);
    {
        ShowData show;
        useLibrary(show);
        // The schedule as the window shows it: sorted, every row's part asked for its parent.
        PipvelDeviceSchedule schedule(show);
        schedule.resize(600, 400);
        schedule.show();
        QVERIFY(QTest::qWaitForWindowExposed(&schedule));
        const qint64 before = peakRssKb();
        // Processor time of this thread (the open runs on it alone), which the machine's other
        // work does not add to.
        const qint64 start = ProcessFigures::threadCpuNs();
        QVERIFY(show.LoadLampScheduleData(project));
        QCoreApplication::processEvents();
        const qint64 ms = (ProcessFigures::threadCpuNs() - start) / 1000000;
        QAbstractItemModel& model = *schedule.view()->model();
        const qint64 grownMb = (peakRssKb() - before) / 1024;
        qInfo("%d fixtures: %lld ms of processor time, %lld MB", fixtures, ms, grownMb);
        QVERIFY2(ms < seconds * 1000 * sanitizerSlowdown, qPrintable(QString::number(ms)));
        QVERIFY2(grownMb < megabytes, qPrintable(QString::number(grownMb)));
        // The fixtures past the bound are listed too, as not loaded.
        QCOMPARE(model.rowCount(), fixtures);
        QCOMPARE(show.showParts(), loaded);
        QVERIFY(show.unplacedLampDevices().isEmpty());
        const QStringList kept = show.keptLampDevices();
        if (fixtures > loaded) {
            QCOMPARE(kept.size(), fixtures - loaded);
            QCOMPARE(kept.first(),
                     QStringLiteral("fixture %1 skipped: the show would hold more than 32768 parts "
                                    "or 65536 DMX channels")
                         .arg(loaded + 1));
            // The IDs stay taken.
            QVERIFY(show.isLampDeviceIdInUse(fixtures));
            QCOMPARE(
                show.addLampDevice(project + "/device_library/m/one/main.xml", fixtures + 1, nullptr, false),
                0);
        } else {
            QVERIFY(kept.isEmpty());
        }
        QVERIFY(show.SaveLampScheduleData(project));
    }
    QCOMPARE(readAll(project + "/lampschedule.xml").count("<PatchInfo"), fixtures);
}

void TestShowData::wrongRootIsNamed_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("reportable");
    QTest::newRow("old root") << QByteArray("<LampScheduleData/>") << true;
    QTest::newRow("broken") << QByteArray("<LampSchedule><LampId") << true;
    QTest::newRow("missing") << QByteArray() << false;
}

void TestShowData::wrongRootIsNamed()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, reportable);
    const QString project = m_work->filePath("OrviNetData");
    QVERIFY(QDir().mkpath(project));
    if (!content.isNull())
        QVERIFY(TestLampLibrary::writeFile(project + "/lampschedule.xml", content));
    ShowData show;
    DebugLog log;
    const XmlFiles::LoadResult result = show.LoadLampScheduleData(project);
    QVERIFY(!result);
    QCOMPARE(result.isReportable(), reportable);
    if (content.startsWith("<LampScheduleData"))
        QVERIFY(log.contains("LoadLampScheduleData: invalid root element: LampScheduleData"));
}

void TestShowData::universeHeardAfterThePatchShowsLabels()
{
    ShowData show;
    useLibrary(show);
    LampDevice* mover = addMover(show, 12, 0x0042, 10);
    QVERIFY(mover);
    ShowSlotLabels labels(show);
    DmxSlotLabels::install(&labels);
    struct Uninstall
    {
        ~Uninstall() { DmxSlotLabels::install(nullptr); }
    } uninstall;

    DmxValueTexts texts;
    ArtNetUniverseItem universe(&texts, UniverseTestPackets::dmx(0x0042), QHostAddress("10.0.0.5"));
    // Dimmer at 10, the 16-bit pan at 11 and 12, tilt at 13.
    QCOMPARE(universe.deviceId(9), 12);
    QCOMPARE(universe.functionText(9), QString("Dimmer"));
    QCOMPARE(universe.functionText(10), QString("Pan"));
    QCOMPARE(universe.functionText(11), QString("Pan fine"));
    QCOMPARE(universe.deviceId(12), 12);
    QCOMPARE(universe.functionText(12), QString("Tilt"));
    QCOMPARE(universe.deviceId(13), 0);
    QCOMPARE(GeneratorControlPanel::faderTitle(10, &labels, 0x0042), QString("11 Pan"));
}

QTEST_MAIN(TestShowData)
#include "tst_showdata.moc"
