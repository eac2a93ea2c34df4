/*
 * Builds projects in the one GlobalVar instance, saves them as archives, opens them again and
 * checks what became of the device network, the profile maps and the RDM devices. Network data
 * enters as ArtPollReply records, archives are inspected or altered by Python scripts run through
 * ZipTestArchives, and message boxes end up in a list the tests count and read. The instance
 * outlives a single test, so each test begins with newData() to drop what the one before it left.
 * The settings paths, the pages factory and the scripted dialogs have to be in place before the
 * first project call.
 */
#include "ArtNetProtocol.h"
#include "GlobalVar.h"
#include "NetworkDevice.h"
#include "NetworkDeviceData.h"
#include "NetworkPeer.h"
#include "PreferencePages.h"
#include "Preferences.h"
#include "ProfileMap.h"
#include "ProfileMapData.h"
#include "ProfileMapItem.h"
#include "ProjectDialogs.h"
#include "RdmDevice.h"
#include "RdmDeviceData.h"
#include "ZipTestArchives.h"

#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

namespace {

// The operator, scripted: says OK and records every box.
class Dialogs : public ProjectDialogs
{
public:
    // Any question the project code asks is answered with yes, so no test waits for a person.
    bool confirm(const QString&) override { return true; }
    QString openFileName(const QString&, const QString&) override { return QString(); }
    QString saveFileName(const QString&, const QString&, const QString&) override { return QString(); }
    // Warnings and critical boxes share one list as "title: text". The tests rely on that form
    // when they look for a box that starts with "Open Project: ", and on the list's size when they
    // expect a single box.
    void warning(const QString& title, const QString& text) override { boxes << title + ": " + text; }
    void critical(const QString& title, const QString& text) override { boxes << title + ": " + text; }
    void setBusy(bool) override {}

    // Grows until cleared: init() does so before each test, and tests that judge one particular
    // open clear it again just before that open.
    QStringList boxes;
};

// The preferences dialog as far as the project needs it: the stored values.
class Pages : public PreferencePages
{
public:
    // The unnamed first argument plays no part: group and key alone pick the value. A name the
    // test sets with setPref() is therefore what the project code reads here.
    QVariant getPref(const QString&, const QString& group, const QString& key) const override
    {
        return Preferences::instance()->getPref(group, key);
    }
    void saveAllSettings() override {}
    void reloadSettings() override {}
    void clearProjectSettings() override {}
    // No dialog stands behind these pages, so a caller asking for one gets null.
    PreferenceDialog* dialog() override { return nullptr; }
};

// Makes the reply of a node with MAC 00:11:22:33:44:xx, where xx is lastMacByte: reply(0x31) is
// the node findDevice() knows as "00:11:22:33:44:31". The IP address is not part of it but is
// handed to processArtPollReply(), so the same byte with two addresses gives one device with two
// peers.
ArtPollReply reply(quint8 lastMacByte)
{
    ArtPollReply r;
    // The fields below are set after this call, so that initialising the record can't overwrite
    // them.
    ArtNet::initRecord(r, ArtNet::OpPollReply);
    const quint8 mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, lastMacByte};
    std::memcpy(r.MAC, mac, 6);
    r.Oem = 1;
    return r;
}

// Reads both project files out of the archive with Python's zipfile and parses them with its
// XML parser: the raw text's first lines, the root, and every element as "tag attr=value ...".
const char* readProjectFilesScript()
{
    // walk() puts one blank per level before the tag, so "  NetworkDevice" is an element two
    // levels below the root. Attributes are sorted by name, which keeps the expected lists
    // independent of the order the writer chose. Both entries have to be in the archive: z.read()
    // raises an error for a missing one, and then no JSON is printed.
    return R"PY(
import json, sys, zipfile
import xml.dom.minidom
result = {}
with zipfile.ZipFile(sys.argv[1]) as z:
    for name in ("networkdata.xml", "profilemap.xml"):
        raw = z.read("OrviNetData/" + name).decode("utf-8")
        dom = xml.dom.minidom.parseString(raw)
        elements = []
        def walk(node, depth):
            for child in node.childNodes:
                if child.nodeType == child.ELEMENT_NODE:
                    attrs = " ".join("%s=%s" % (k, v) for k, v in sorted(child.attributes.items()))
                    elements.append(" " * depth + child.tagName + (" " + attrs if attrs else ""))
                    walk(child, depth + 1)
        walk(dom, 0)
        result[name] = {
            "lines": raw.split("\n")[:4],
            "doctype": dom.doctype.name if dom.doctype else None,
            "elements": elements,
        }
print(json.dumps(result))
)PY";
}

// Copies the archive argv[1] to argv[2] with the entry OrviNetData/<argv[3]> replaced by the text
// argv[4], or left out when argv[4] is "-".
const char* replaceEntryScript()
{
    // An entry is replaced only when the source archive already has it; a name it lacks is not
    // added. Empty text still writes an entry of zero bytes, unlike "-". Passing info on keeps the
    // entry's name, time and compression, while the archive's own comment is not copied.
    return R"PY(
import sys, zipfile
source, target, name, text = sys.argv[1:5]
with zipfile.ZipFile(source) as z, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as out:
    for info in z.infolist():
        if info.filename == "OrviNetData/" + name:
            if text != "-":
                out.writestr(info, text.encode("utf-8"))
        else:
            out.writestr(info, z.read(info.filename))
)PY";
}

// A missing key or a value that is no array gives an empty list, so a wrong script result shows up
// as a failed comparison in the caller.
QStringList strings(const QJsonValue& value)
{
    QStringList list;
    for (const QJsonValue& item : value.toArray())
        list << item.toString();
    return list;
}

} // namespace

// The device network and the profile maps as they travel with a project.
class TestProjectNetworkData : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void savedProjectHoldsBothFiles();
    void openingTwiceKeepsOneOfEach();
    void mapsBelongToTheirProject();
    void brokenFileNamedOnceAfterOpen_data();
    void brokenFileNamedOnceAfterOpen();
    void rdmDevicesWithoutOneNodeAreKept();

private:
    static GlobalVar& global() { return GlobalVar::instance(); }
    QString path(const QString& name) const { return m_work.filePath(name); }

    // Both folders are temporary and are removed with the test object, settings and archives
    // included.
    QTemporaryDir m_settings;
    QTemporaryDir m_work;
    // GlobalVar is given the address of this member in initTestCase(), so it must live as long as
    // project calls that may show a box.
    Dialogs m_dialogs;
};

void TestProjectNetworkData::initTestCase()
{
    // Both formats are redirected before a QSettings object is made, because Qt does not apply a
    // new path to objects that already exist. Otherwise the tests could write into the settings of
    // the user running them.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
    QCoreApplication::setOrganizationName("Korvale");
    QCoreApplication::setApplicationName("OrviNet Monitor tst_projectnetworkdata");
    Preferences::setPagesFactory([]() -> PreferencePages* { return new Pages; });
    global().setProjectDialogs(&m_dialogs);
    // A failure here stops the whole test program, since QtTest runs no test function after a
    // failed initTestCase().
    QVERIFY2(!ZipTestArchives::python().isEmpty(), "python3 reads the saved archives");
}

// QtTest calls this before each test function and again before each data row. It leaves the
// project data alone; clearing that is up to the newData() at the start of each test.
void TestProjectNetworkData::init()
{
    m_dialogs.boxes.clear();
}

void TestProjectNetworkData::savedProjectHoldsBothFiles()
{
    QVERIFY(global().newData());
    // The ampersand makes the writer escape the name: it must come back from the XML parser as
    // plain "Hall & Stage".
    Preferences::instance()->setPref("GeneralProjInfoPref", "projectName", "Hall & Stage");
    NetworkDeviceData& network = global().networkDeviceData();
    network.processArtPollReply(reply(0x02), QHostAddress("10.0.0.2"), 6454);
    network.processArtPollReply(reply(0x01), QHostAddress("10.0.0.1"), 6454);
    // Same MAC as the first reply with a new address, so this adds a second peer to that device.
    // The expected list below has two devices, 02 before 01, in the order their first replies
    // came.
    network.processArtPollReply(reply(0x02), QHostAddress("10.0.0.3"), 6454);
    ProfileMapItem* item = global().profileMapData().profileMap(3)->addItem("10.0.0.1");
    item->setPasswd("pw");
    item->addParam("p", "v");

    const QString file = path("both.ovx");
    QVERIFY(global().saveDataAs(file));
    QVERIFY2(m_dialogs.boxes.isEmpty(), qPrintable(m_dialogs.boxes.join('\n')));

    QByteArray output;
    QString error;
    // Reading the archive with Python's parser keeps this check independent of the program's own
    // reader, which might accept a mistake its writer makes.
    QVERIFY2(ZipTestArchives::runScript(readProjectFilesScript(), {file}, &output, &error),
             qPrintable(error));
    const QJsonObject seen = QJsonDocument::fromJson(output).object();

    const QJsonObject networkFile = seen.value("networkdata.xml").toObject();
    // The declaration and the line breaks are gone once the XML is parsed, so they are checked on
    // the raw lines.
    QCOMPARE(strings(networkFile.value("lines")).value(0),
             QString("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    QCOMPARE(strings(networkFile.value("lines")).value(2), QString(" <NetworkDeviceList>"));
    QCOMPARE(strings(networkFile.value("elements")),
             (QStringList{"NetworkData projectName=Hall & Stage", " NetworkDeviceList",
                          "  NetworkDevice group= location= mac=00:11:22:33:44:02", "   NetworkPeerList",
                          "    NetworkPeer ip=10.0.0.2", "    NetworkPeer ip=10.0.0.3",
                          "  NetworkDevice group= location= mac=00:11:22:33:44:01", "   NetworkPeerList",
                          "    NetworkPeer ip=10.0.0.1"}));

    const QJsonObject maps = seen.value("profilemap.xml").toObject();
    QCOMPARE(strings(maps.value("lines")).mid(0, 3),
             (QStringList{"<?xml version=\"1.0\" encoding=\"utf-8\"?>", "<!DOCTYPE ProfileMapData>",
                          "<ProfileMaps>"}));
    // Only the start of the tag is compared, as the attributes follow in sorted order in the
    // element list below.
    QVERIFY(strings(maps.value("lines")).value(3).startsWith(" <ProfileMap "));
    QCOMPARE(maps.value("doctype").toString(), QString("ProfileMapData"));
    QCOMPARE(
        strings(maps.value("elements")),
        (QStringList{"ProfileMaps", " ProfileMap imagePath= mapId=3 text=",
                     "  ProfileMapItem ip=10.0.0.1 netRecall=0 passwd=pw profileId=0 url= user= waitSecs=0",
                     "   Param param=p value=v"}));
}

void TestProjectNetworkData::openingTwiceKeepsOneOfEach()
{
    QVERIFY(global().newData());
    NetworkDeviceData& network = global().networkDeviceData();
    network.processArtPollReply(reply(0x05), QHostAddress("10.0.0.5"), 6454);
    network.processArtPollReply(reply(0x05), QHostAddress("10.0.0.6"), 6454);
    const QString file = path("twice.ovx");
    QVERIFY(global().saveDataAs(file));
    const int devices = network.devices().size();
    // Connected after the replies were processed, so it counts only what the opens announce.
    QSignalSpy added(&network, &NetworkDeviceData::orvinetItemAdded);
    for (int open = 0; open < 2; ++open) {
        added.clear();
        QVERIFY(global().openDataFile(file));
        QCOMPARE(network.devices().size(), devices);
        QCOMPARE(network.findDevice("00:11:22:33:44:05")->peers().size(), 2);
        // Every device and peer of the file once per open.
        int items = network.devices().size();
        for (const NetworkDevice* device : network.devices())
            items += device->peers().size();
        QCOMPARE(added.size(), items);
    }
    QVERIFY2(m_dialogs.boxes.isEmpty(), qPrintable(m_dialogs.boxes.join('\n')));
}

void TestProjectNetworkData::mapsBelongToTheirProject()
{
    QVERIFY(global().newData());
    ProfileMapData& maps = global().profileMapData();
    // The password doubles as a marker: a plain text search finds it if this map leaks into a
    // later project's file.
    maps.profileMap(1)->addItem("10.0.0.1")->setPasswd("secret-of-a");
    const QString a = path("a.ovx");
    QVERIFY(global().saveDataAs(a));

    // A new project starts without A's maps, and saves none.
    QVERIFY(global().newData());
    QCOMPARE(maps.count(), 0);
    maps.profileMap(2)->addItem("10.0.0.2")->setUser("b-user");
    const QString b = path("b.ovx");
    QVERIFY(global().saveDataAs(b));

    QVERIFY(global().newData());
    const QString empty = path("empty.ovx");
    QVERIFY(global().saveDataAs(empty));
    // The data folder holds the project's files unpacked, so the saved text can be read without
    // opening the archive.
    QFile file(global().projectDataDirectory() + "/profilemap.xml");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The blank after "ProfileMap" matters: it matches the start of a map element but neither the
    // root "<ProfileMaps>" nor the document type "ProfileMapData", both of which an empty file may
    // contain.
    QVERIFY2(!text.contains("ProfileMap ") && !text.contains("secret-of-a"), text.constData());

    // Opening B after A holds only B's maps.
    QVERIFY(global().openDataFile(a));
    // The ids are compared before profileMap(1) is called, because asking for an id that is not
    // there creates the map and would hide that it was missing.
    QCOMPARE(maps.mapIds(), QList<int>{1});
    QCOMPARE(maps.profileMap(1)->item("10.0.0.1")->passwd(), QString("secret-of-a"));
    QVERIFY(global().openDataFile(b));
    QCOMPARE(maps.mapIds(), QList<int>{2});
    QCOMPARE(maps.profileMap(2)->item("10.0.0.2")->user(), QString("b-user"));
    QVERIFY2(m_dialogs.boxes.isEmpty(), qPrintable(m_dialogs.boxes.join('\n')));
}

void TestProjectNetworkData::brokenFileNamedOnceAfterOpen_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // Tells a file that is present but can't be loaded from one that is absent. In the text column
    // "-" leaves the entry out of the archive, while an empty text keeps it with no content, so
    // the "empty" row expects a warning and the "missing" rows do not.
    QTest::addColumn<bool>("warned");
    const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
    // This text is well-formed and even holds a NetworkDeviceList, so the root element's name is
    // what has to get it refused.
    QTest::newRow("network data, wrong root")
        << "networkdata.xml" << declaration + "<ProfileMaps><NetworkDeviceList/></ProfileMaps>" << true;
    QTest::newRow("network data, not XML") << "networkdata.xml"
                                           << "<NetworkData><NetworkDeviceList>" << true;
    QTest::newRow("network data, empty") << "networkdata.xml"
                                         << "" << true;
    QTest::newRow("network data, missing") << "networkdata.xml"
                                           << "-" << false;
    QTest::newRow("profile maps, wrong root")
        << "profilemap.xml" << declaration + "<NetworkData><ProfileMap mapId=\"4\"/></NetworkData>" << true;
    QTest::newRow("profile maps, not XML") << "profilemap.xml"
                                           << "ProfileMaps mapId=4" << true;
    QTest::newRow("profile maps, missing") << "profilemap.xml"
                                           << "-" << false;
}

// A present file that is not loaded holds nothing of the project's data: the operator is told once,
// naming it; a missing file means nothing of its kind was stored.
void TestProjectNetworkData::brokenFileNamedOnceAfterOpen()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(bool, warned);
    QVERIFY(global().newData());
    // Both kinds of data go into the good archive, so that the file left intact has something to
    // show it was still loaded.
    global().networkDeviceData().processArtPollReply(reply(0x31), QHostAddress("10.0.0.31"), 6454);
    global().profileMapData().profileMap(7)->addItem("10.0.0.31")->setPasswd("kept-secret");
    const QString good = path("good-" + QString(QTest::currentDataTag()).replace(' ', '_') + ".ovx");
    QVERIFY(global().saveDataAs(good));
    const QString broken = path("broken-" + QString(QTest::currentDataTag()).replace(' ', '_') + ".ovx");
    QByteArray output;
    QString error;
    QVERIFY2(ZipTestArchives::runScript(replaceEntryScript(), {good, broken, name, text}, &output, &error),
             qPrintable(error));

    // Drops the device and map made above; left in place, they could pass for data loaded from the
    // archive.
    QVERIFY(global().newData());
    m_dialogs.boxes.clear();
    QSignalSpy announced(&global().networkDeviceData(), &NetworkDeviceData::orvinetItemAdded);
    QVERIFY(global().openDataFile(broken));
    if (!warned) {
        QVERIFY2(m_dialogs.boxes.isEmpty(), qPrintable(m_dialogs.boxes.join('\n')));
        return;
    }
    QCOMPARE(m_dialogs.boxes.size(), 1);
    const QString box = m_dialogs.boxes.first();
    QVERIFY2(box.startsWith("Open Project: ") && box.contains(broken), qPrintable(box));
    QVERIFY2(box.contains("\n" + name + ": "), qPrintable(box));
    const QString other = name == "networkdata.xml" ? "profilemap.xml" : "networkdata.xml";
    QVERIFY2(!box.contains(other), qPrintable(box));
    // The message may name the file but must not quote stored passwords.
    QVERIFY(!box.contains("kept-secret"));
    // Nothing of the broken file is loaded; the other file is.
    const bool networkBroken = name == "networkdata.xml";
    // In the profile map rows the network file is intact and holds one device with one peer, so 2
    // signals are expected. In the network rows the count is 0, and map 7 must be there instead.
    int items = 0; // every device and peer the file holds
    for (const NetworkDevice* device : global().networkDeviceData().devices())
        items += 1 + device->peers().size();
    QCOMPARE(announced.size(), networkBroken ? 0 : items);
    QCOMPARE(global().profileMapData().mapIds(), networkBroken ? QList<int>{7} : QList<int>());
}

// A node replaced with its address kept leaves two nodes at one address in the network file: the
// RDM devices found through that address, and those of an address no node has, stay in the project
// with everything stored of them, and the operator hears of them once.
void TestProjectNetworkData::rdmDevicesWithoutOneNodeAreKept()
{
    QVERIFY(global().newData());
    // This save supplies the archive with its usual entries. The script only replaces entries that
    // exist, one per run, so the test goes from good to halfway to kept, writing a new archive
    // each time.
    const QString good = path("rdm-good.ovx");
    QVERIFY(global().saveDataAs(good));
    const QString network =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<NetworkData><NetworkDeviceList>"
        "<NetworkDevice group=\"\" location=\"\" mac=\"00:11:22:33:44:01\"><NetworkPeerList>"
        "<NetworkPeer ip=\"10.0.0.7\"/></NetworkPeerList></NetworkDevice>"
        "<NetworkDevice group=\"\" location=\"\" mac=\"00:11:22:33:44:02\"><NetworkPeerList>"
        "<NetworkPeer ip=\"10.0.0.7\"/></NetworkPeerList></NetworkDevice>"
        "</NetworkDeviceList></NetworkData>";
    const QString schedule = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<RdmSchedule>"
                             "<RdmDevice uid=\"7f:f7:00:00:00:01\" ip=\"10.0.0.7\" universe=\"3\" "
                             "portNo=\"1\" label=\"Left wash\"/>"
                             "<RdmDevice uid=\"7f:f7:00:00:00:02\" ip=\"10.0.0.99\" universe=\"3\" "
                             "portNo=\"2\" label=\"Right wash\"/></RdmSchedule>";
    const QString halfway = path("rdm-halfway.ovx");
    const QString kept = path("rdm-kept.ovx");
    QByteArray output;
    QString error;
    QVERIFY2(ZipTestArchives::runScript(replaceEntryScript(), {good, halfway, "networkdata.xml", network},
                                        &output, &error),
             qPrintable(error));
    QVERIFY2(ZipTestArchives::runScript(replaceEntryScript(), {halfway, kept, "rdmschedule.xml", schedule},
                                        &output, &error),
             qPrintable(error));

    m_dialogs.boxes.clear();
    QVERIFY(global().openDataFile(kept));
    // Two nodes at one address: the address names neither.
    QVERIFY(global().networkDeviceData().findDevice("00:11:22:33:44:01"));
    QVERIFY(global().networkDeviceData().findDevice("00:11:22:33:44:02"));
    QVERIFY(!global().networkDeviceData().findPeer(QHostAddress("10.0.0.7")));
    // Two devices without a node still make one box, which lists both with their addresses.
    QCOMPARE(m_dialogs.boxes.size(), 1);
    const QString box = m_dialogs.boxes.first();
    QVERIFY2(box.startsWith("Open Project: ") && box.contains(kept), qPrintable(box));
    QVERIFY2(box.contains("7f:f7:00:00:00:01 (10.0.0.7)") && box.contains("7f:f7:00:00:00:02 (10.0.0.99)"),
             qPrintable(box));

    // Saved and opened again: both devices with their labels are still in the file.
    const QString resaved = path("rdm-resaved.ovx");
    QVERIFY(global().saveDataAs(resaved));
    QFile file(global().projectDataDirectory() + "/rdmschedule.xml");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY2(text.contains("uid=\"7f:f7:00:00:00:01\"") && text.contains("label=\"Left wash\"") &&
                 text.contains("uid=\"7f:f7:00:00:00:02\"") && text.contains("label=\"Right wash\""),
             text.constData());

    // When the device is found again, what the project stored of it is its own.
    RdmDeviceData& registry = global().rdmDeviceData();
    // The same uid as the stored "7f:f7:00:00:00:02", as bytes.
    const quint8 uid[6] = {0x7F, 0xF7, 0x00, 0x00, 0x00, 0x02};
    global().networkDeviceData().processArtPollReply(reply(0x09), QHostAddress("10.0.0.99"), 6454);
    NetworkPeer* node = global().networkDeviceData().findPeer(QHostAddress("10.0.0.99"));
    QVERIFY(node);
    // The numbers 2 and 3 match the portNo and universe of the stored entry. No label is set on
    // the new object, so "Right wash" can only come from what the project kept under this uid.
    auto* found = new RdmDevice(node, 2, 3, "7f:f7:00:00:00:02", uid);
    QVERIFY(registry.addDevice(found->uid(), found));
    QCOMPARE(found->label(), QString("Right wash"));
    // Adding the device takes it off the unplaced list; the one at the shared address stays.
    QCOMPARE(registry.unplacedDevices(), QStringList{"7f:f7:00:00:00:01 (10.0.0.7)"});
    // Unplaced devices belong to the project too, so a new project must not inherit the one still
    // waiting.
    QVERIFY(global().newData());
    QVERIFY(registry.unplacedDevices().isEmpty());
}

QTEST_MAIN(TestProjectNetworkData)
#include "tst_projectnetworkdata.moc"
