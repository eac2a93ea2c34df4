/*
 * Exercises how RdmDeviceData saves and loads rdmschedule.xml, using files the registry wrote
 * itself and files composed by hand. Fixture holds the state a test works on: a network tree with
 * one node, a catalogue, a registry wired to both, and a temporary directory. A test puts a
 * schedule into that directory, loads it and inspects the resulting devices. The network and
 * catalogue must be set on a registry before it loads, since a device is attached to a node found
 * by its ip. Tests that reopen a project load into a second registry that shares the first one's
 * network and catalogue.
 */
#include "ArtNetMetaTypes.h"
#include "ArtNetProtocol.h"
#include "NetworkDeviceData.h"
#include "NetworkPeer.h"
#include "Preferences.h"
#include "RdmContainer.h"
#include "RdmControl.h"
#include "RdmDevice.h"
#include "RdmDeviceData.h"
#include "RdmDimmerInfo.h"
#include "RdmDmxModeInfo.h"
#include "RdmEndpointInfo.h"
#include "RdmPid.h"
#include "RdmPresetInfo.h"
#include "RdmRequest.h"
#include "RdmSensor.h"
#include "RdmSensorDefinition.h"
#include "RdmSlotFixture.h"

#include <QDomDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>
#include <cstring>

namespace {

// The XML in deviceElement() and hostileFile_data() repeats this address as literal text. Change
// them together: a device whose ip matches no node is left out of the load.
const QString nodeAddress = QStringLiteral("127.0.0.2");
// The same six bytes appear as text in the uid passed to the RdmDevice constructor, so the two
// forms have to be edited together.
const quint8 firstUid[6] = {0x7F, 0xF7, 0x00, 0x00, 0x00, 0x01};
const quint8 secondUid[6] = {0x12, 0x34, 0x00, 0x00, 0x00, 0x02};

// A file that cannot be opened gives an empty array, just as an empty file does, so a caller
// notices it only through its own checks on the content.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The Qt Test macros leave the function with a plain return when they fail, which is why this
// helper returns void. The file is closed when the QFile goes out of scope, so the content can be
// read back as soon as the helper returns.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), qint64(content.size()));
}

// The element as text with its attributes sorted, so that two writings of
// the same data compare equal whatever order the attributes come in.
QString canonical(const QDomElement& element)
{
    QStringList attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i) {
        const QDomAttr attribute = map.item(i).toAttr();
        // Values are joined without escaping, because the text is only compared with another
        // canonical text and never parsed.
        attributes << attribute.name() + "=" + attribute.value();
    }
    std::sort(attributes.begin(), attributes.end());
    // An element with id="0" and defId="5" becomes "<Sensor defId=5 id=0></Sensor>", whichever
    // attribute was written first.
    QString text = "<" + element.tagName() + " " + attributes.join(' ') + ">";
    // Child elements stay in document order, so a changed order of children still makes two texts
    // differ. Text between the elements is not looked at.
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        text += canonical(child);
    return text + "</" + element.tagName() + ">";
}

// QDom nodes are reference counted, so the returned element and its subtree stay usable after the
// local document is gone. A missing file gives a null element with an empty tag name, which then
// fails the comparison with the expected root.
QDomElement rootOf(const QString& path)
{
    QDomDocument document;
    document.setContent(readBytes(path));
    return document.documentElement();
}

// Every attribute name of the element.
QStringList attributeNames(const QDomElement& element)
{
    QStringList names;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i)
        names << map.item(i).toAttr().name();
    // The attribute map promises no order, so lists compared with this one must be sorted the same
    // way. Capitals sort before small letters: "manUrl" comes ahead of "manufacturer".
    std::sort(names.begin(), names.end());
    return names;
}

// Unlike attributeNames(), this keeps document order and repeated names, so a comparison also pins
// down the order in which children are written.
QStringList childNames(const QDomElement& element)
{
    QStringList names;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        names << child.tagName();
    return names;
}

// A device tree holding the node 127.0.0.2, a catalogue and a registry that
// finds its nodes in that tree.
struct Fixture
{
    // The registry is given pointers to the network and the catalogue. Members are destroyed in
    // reverse order of declaration, so keeping these two above it lets them outlive it.
    NetworkDeviceData network;
    RdmContainer catalogue;
    RdmDeviceData registry;
    // The directory is removed together with the fixture, so no test finds a schedule left behind
    // by another.
    QTemporaryDir dir;

    Fixture()
    {
        // Processing a poll reply is what puts the node into the tree. Until then node() has
        // nothing to find, and a load would have no node for its devices.
        network.processArtPollReply(oneOutputPollReply(), QHostAddress(nodeAddress), 6454);
        prepare(registry);
    }

    // Kept apart from the constructor so that a second registry can be wired to the same network
    // and catalogue. Call it before LoadRdmScheduleData.
    void prepare(RdmDeviceData& target)
    {
        target.setNetworkDeviceData(&network);
        target.setCatalogue(&catalogue);
    }

    NetworkPeer* node() const { return network.findPeer(QHostAddress(nodeAddress)); }

    // The registry is handed only the directory when it loads or saves, so this name has to match
    // the one it uses there.
    QString path() const { return dir.filePath(QStringLiteral("rdmschedule.xml")); }

    // A schedule file of the given devices, written by hand.
    void writeSchedule(const QByteArray& devices)
    {
        // The devices are inserted as they are, without escaping, so the caller has to pass
        // well-formed XML.
        writeFile(path(), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE RdmScheduleData>\n"
                          "<RdmSchedule projectName=\"p\">" +
                              devices + "</RdmSchedule>");
    }

    // The ip is already filled in, and a second one would be a duplicate attribute, which XML
    // forbids; a row that needs another address spells out its element itself. Being static, it
    // can be used by the _data functions, which have no Fixture.
    static QByteArray deviceElement(const QByteArray& attributes, const QByteArray& children = QByteArray())
    {
        return "<RdmDevice ip=\"127.0.0.2\" " + attributes + ">" + children + "</RdmDevice>";
    }

    // Files the definitions in the catalogue first and then ties the target's sensors to them. The
    // target's model key must be final before the call, because the definitions are filed under
    // it. The number is 0 for the device itself and the sub-device's own number otherwise. The
    // count is narrowed to 8 bits further down, so it must not exceed 255.
    void fillSensor(RdmSubDevice* target, quint16 number, int count)
    {
        catalogue.setSensorCount(target->modelKey(), number, quint16(count));
        for (int index = 0; index < count; ++index) {
            // The sub-device number goes into the lookup next to the model key. That keeps the
            // definitions of the three sub-devices apart although they are given the same model id
            // and software version. The description shows both numbers: number 3 with index 0
            // gives "Sensor 3.0".
            RdmSensorDefinition* definition =
                catalogue.sensorDefinition(target->modelKey(), number, quint16(index));
            definition->setType(1);
            definition->setUnit(2);
            definition->setRangeMin(-40);
            definition->setRangeMax(120);
            definition->setDescription(QStringLiteral("Sensor %1.%2").arg(number).arg(index));
        }
        // The count has to be set before sensor(index) is used in the next loop, and the
        // definitions must already be in the catalogue when the sensors are bound to them.
        target->setSensorCount(quint8(count));
        target->rebindSensorDefinitions(number);
        for (int index = 0; index < count; ++index) {
            RdmSensor* sensor = target->sensor(quint8(index));
            // The first value depends on the index, 20 for sensor 0 and 21 for sensor 1, so
            // sensors that change places on the way through the file are noticed.
            sensor->update(qint16(20 + index), -3, 77, 19);
            sensor->setMaxAlarm(60);
            // The round trip test counts these sensors through polledSensors(), so removing this
            // line breaks its expected total.
            sensor->setPoll(1);
            sensor->setMailAlarm(1);
        }
    }

    // A device with every attribute and child of the file set to a value
    // that is not its default, and three sub-devices.
    RdmDevice* addFullDevice()
    {
        auto* device = new RdmDevice(node(), 2, 0x0123, QStringLiteral("7f:f7:00:00:00:01"), firstUid,
                                     nullptr, &catalogue);
        // The registry refers to this same object, so values set after this call are still part of
        // a later save.
        registry.addDevice(device->uid(), device);
        device->setModelId(0x0010);
        device->setSoftwareVersionId(7);
        // Has to follow the model id and version and come before fillSensor(), which files
        // definitions under the key. The key also appears in the saved file as the defId of a
        // sensor.
        device->updateModelKey();
        device->setManufacturer(QStringLiteral("Korvale"));
        device->setModelDescr(QStringLiteral("Splitter 8"));
        device->setSwLabel(QStringLiteral("7.0"));
        device->setManUrl(QStringLiteral("http://maker.example/"));
        device->setProdUrl(QStringLiteral("http://maker.example/splitter"));
        device->setFirmUrl(QStringLiteral("http://maker.example/fw"));
        device->setBootVerId(3);
        device->setBootVerLabel(QStringLiteral("boot 3"));
        // Holds the characters that XML gives a meaning of its own. They must be escaped when
        // written and come back unchanged.
        device->setLabel(QStringLiteral("Truss <A> & \"B\""));
        device->setDmxStartAddress(17);
        device->setPatchMark(4);
        device->setDmxFootprint(12);
        device->setDmxPersonality(2);
        device->setDmxPersTot(3);
        device->setLockState(1);
        device->setShippingLock(1);
        device->setComment(QStringLiteral("above the stage"));
        device->setFixtureId(42);
        device->setIdentifyTimeout(30);
        device->setLocation(QStringLiteral("Stage left"));
        fillSensor(device, 0, 2);

        auto* dimmer = new RdmDimmerInfo;
        // The four limits are all different, so two of them swapped between writing and reading
        // would change the second file.
        dimmer->setMinLvlLowLim(1);
        dimmer->setMinLvlUpLim(2);
        dimmer->setMaxLvlLowLim(3);
        dimmer->setMaxLvlUpLim(4);
        dimmer->setLevelResolution(16);
        dimmer->setMinLvlSplitSup(1);
        dimmer->setCurveId(5);
        device->setDimmerInfo(dimmer);
        auto* fail = new RdmDmxModeInfo;
        fail->setScene(1);
        fail->setDelay(20);
        // The largest 16-bit value, to show that it is neither narrowed nor turned negative on its
        // way through the text.
        fail->setHold(0xFFFF);
        fail->setLevel(200);
        device->setDmxFailModeInfo(fail);
        auto* startup = new RdmDmxModeInfo;
        startup->setScene(2);
        startup->setDelay(3);
        startup->setHold(4);
        startup->setLevel(5);
        device->setDmxStartupModeInfo(startup);
        auto* preset = new RdmPresetInfo;
        preset->setLevelFieldSupported(true);
        preset->setSplitTimesSupported(true);
        preset->setStartupInfiniteHoldSupported(true);
        preset->setMaxSceneNumber(9);
        // The twelve times run from 1 to 12 without a repeat, so an attribute read into the wrong
        // field shows up when the two files are compared.
        preset->setMinFadeTime(1);
        preset->setMaxFadeTime(2);
        preset->setMinWaitTime(3);
        preset->setMaxWaitTime(4);
        preset->setMinFailDelayTime(5);
        preset->setMaxFailDelayTime(6);
        preset->setMinFailHoldTime(7);
        preset->setMaxFailHoldTime(8);
        preset->setMinStartupDelayTime(9);
        preset->setMaxStartupDelayTime(10);
        preset->setMinStartupHoldTime(11);
        preset->setMaxStartupHoldTime(12);
        device->setPresetInfo(preset);
        // Added as 3 and then 1 on purpose of the order check: the saved file is expected to list
        // endpoint 1 first and endpoint 3 last.
        for (quint16 id : {quint16(3), quint16(1)}) {
            auto* endpoint = new RdmEndpointInfo(id, device, device);
            endpoint->setLabel(QStringLiteral("Out %1").arg(id));
            endpoint->setActiveTiming(2);
            endpoint->setTimingCount(3);
            endpoint->setUniverse(quint16(100 + id));
            endpoint->setPhysical(true);
            endpoint->setMode(2);
            endpoint->setFilterEnabled(true);
            endpoint->setDiscoveryState(1);
            endpoint->setBackgroundDisc(true);
            endpoint->setBackgroundDiscSupported(true);
            endpoint->setListChangeNumber(77);
            endpoint->setListAgeTime(5);
            // With id 3 the two calls add "12:34:00:00:00:03" and "12:34:00:00:00:13", which the
            // round trip test looks for by value.
            endpoint->addDevice(QStringLiteral("12:34:00:00:00:0%1").arg(id));
            endpoint->addDevice(QStringLiteral("12:34:00:00:00:1%1").arg(id));
            device->addEndpoint(id, endpoint);
        }

        // The count has to agree with the numbers created below. After reopening, the test expects
        // sub-devices 1, 2 and 3 and none still pending.
        device->setSubDeviceCount(3);
        for (quint16 number = 1; number <= 3; ++number) {
            device->createSubDevice(number);
            RdmSubDevice* sub = device->subDevice(number);
            sub->setModelId(0x0011);
            sub->setSoftwareVersionId(2);
            sub->updateModelKey();
            sub->setLabel(QStringLiteral("Sub %1").arg(number));
            sub->setComment(QStringLiteral("Comment %1").arg(number));
            // Gives 100, 200 and 300. The last does not fit into 8 bits, so a start address cut to
            // a byte would be noticed.
            sub->setDmxStartAddress(quint16(100 * number));
            fillSensor(sub, number, 1);
        }
        // Only a start-up mode: no fail-mode element is written for it.
        device->subDevice(2)->setDmxStartupModeInfo(new RdmDmxModeInfo);
        return device;
    }

    // Adds a second device that keeps the values it was constructed with. Its element must have no
    // children, and it gives the load a second entry for checking count and order.
    void addPlainDevice()
    {
        auto* device = new RdmDevice(node(), 1, 0x0001, QStringLiteral("12:34:00:00:00:02"), secondUid,
                                     nullptr, &catalogue);
        registry.addDevice(device->uid(), device);
    }

    // The GET requests filed so far, as "uid pid" texts.
    static QStringList drainGets(RdmDeviceData& target, qint64& now)
    {
        // The target's clock must read the same variable that is passed as now; otherwise moving
        // it forward would not make waiting requests due.
        QStringList gets;
        // The limit on rounds ends the loop even if some request never becomes due.
        for (int round = 0; round < 10000 && target.pendingRequestCount() > 0; ++round) {
            for (RdmRequest* request : target.takeDueRequests()) {
                const quint8* message = request->packet().RdmPacket;
                // The message is held without its start code, so the destination uid begins at
                // offset 2 and the parameter id at offset 20, high byte first. Bytes 0x00 and 0x60
                // give 0x0060, printed as "60". The uid comes out in lower case with colons, the
                // same form the registry uses.
                const QByteArray uid(reinterpret_cast<const char*>(message + 2), 6);
                gets << QString::fromLatin1(uid.toHex(':')) + " " +
                            QString::number(message[20] << 8 | message[21], 16);
                // The requests taken from the registry belong to this loop, which frees them once
                // their bytes have been read.
                delete request;
            }
            // Moves the simulated time on, so that requests held back until later are handed out
            // in a following round.
            now += 1000;
        }
        return gets;
    }
};

} // namespace

// Qt Test runs initTestCase first, then the other slots in order of declaration. A slot ending in
// _data fills a table, and the slot of the same name without the ending runs once per row, so both
// names must match exactly. The class has no data members; what can carry over between tests is
// application-wide, such as Preferences.
class TestRdmScheduleFile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void roundTripKeepsEveryAttributeAndChild();
    void writtenFilesParseEverywhere();
    void portNumber_data();
    void portNumber();
    void dimmerInfoWithoutMaximumLimit();
    void emptyLabelsStayUnread();
    void endpointCountFollowsListedDevices();
    void devicesKeptOrSkipped_data();
    void devicesKeptOrSkipped();
    void wrongRootLoadsNothing();
    void hostileFile_data();
    void hostileFile();
    void deviceInformationIsAskedAfterLoading_data();
    void deviceInformationIsAskedAfterLoading();
};

// Settings that Qt files by organization and application name then go under names used for this
// test. The names must be in place before anything reads or writes such settings.
void TestRdmScheduleFile::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
    QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor tst_rdmschedulefile"));
}

// Saves, checks the XML, loads it into a second registry, checks the objects, then saves again and
// compares both files. The final comparison covers values not checked one by one. It could not
// reveal an attribute that is missing from both files, which is why the attribute names are listed
// in full.
void TestRdmScheduleFile::roundTripKeepsEveryAttributeAndChild()
{
    Fixture f;
    RdmDevice* original = f.addFullDevice();
    f.addPlainDevice();
    QVERIFY(f.registry.saveRdmScheduleData(f.dir.path()));

    const QDomElement written = rootOf(f.path());
    QCOMPARE(written.tagName(), QStringLiteral("RdmSchedule"));
    // Only its presence is checked, because this test sets no project name.
    QVERIFY(written.hasAttribute("projectName"));
    const QDomElement element = written.firstChildElement("RdmDevice");
    QCOMPARE(attributeNames(element),
             (QStringList{"bootVerId",    "bootVerLabel", "comment",     "dmxFootprint", "dmxPersAct",
                          "dmxPersTot",   "dmxStart",     "firmUrl",     "fixtureId",    "identifyTimeout",
                          "ip",           "label",        "location",    "lockState",    "manUrl",
                          "manufacturer", "modelDescr",   "modelId",     "outlet",       "patchMark",
                          "portNo",       "prodUrl",      "sensorCount", "shippingLock", "swLabel",
                          "swVerId",      "uid",          "universe"}));
    QCOMPARE(childNames(element),
             (QStringList{"SensorInfo", "DimmerInfo", "DmxFailModeInfo", "DmxStartupModeInfo",
                          "DmxPresetInfo", "EndpointInfo", "RdmSubDeviceInfo"}));
    // The model key is written as a decimal number and links the sensor to its definitions in the
    // catalogue.
    QCOMPARE(element.firstChildElement("SensorInfo").firstChildElement("Sensor").attribute("defId"),
             QString::number(original->modelKey()));
    const QDomElement endpoints = element.firstChildElement("EndpointInfo");
    QCOMPARE(endpoints.firstChildElement("Endpoint").attribute("id"), QStringLiteral("1"));
    QCOMPARE(endpoints.lastChildElement("Endpoint").attribute("id"), QStringLiteral("3"));
    const QDomElement subDevices = element.firstChildElement("RdmSubDeviceInfo");
    QCOMPARE(childNames(subDevices), (QStringList{"RdmSubDevice", "RdmSubDevice", "RdmSubDevice"}));
    // The second element is sub-device 2, the one given a start-up mode in addFullDevice(). The
    // check relies on sub-devices being written in order of their numbers.
    QCOMPARE(childNames(subDevices.firstChildElement().nextSiblingElement()),
             (QStringList{"SensorInfo", "DmxStartupModeInfo"}));
    // A device without sub-devices or records writes no children.
    QCOMPARE(childNames(written.lastChildElement("RdmDevice")), QStringList());

    // The project is reopened: the catalogue was read first.
    RdmDeviceData reopened;
    // Shares the fixture's catalogue object, so the definitions filed by fillSensor() are there
    // when the loaded sensors are bound.
    f.prepare(reopened);
    QSignalSpy added(&reopened, &RdmDeviceData::rdmDeviceAdded);
    // The additions are announced as one load: every one between its start and its end.
    int addedBeforeLoading = -1;
    // Starting at -1 tells a signal that never came from one that came when no device had been
    // added yet, for which the count is 0.
    int addedWhenLoaded = -1;
    connect(&reopened, &RdmDeviceData::rdmDevicesLoading, this, [&] { addedBeforeLoading = added.count(); });
    connect(&reopened, &RdmDeviceData::rdmDevicesLoaded, this, [&] { addedWhenLoaded = added.count(); });
    QVERIFY(reopened.LoadRdmScheduleData(f.dir.path()));
    QCOMPARE(added.count(), 2);
    QCOMPARE(addedBeforeLoading, 0);
    QCOMPARE(addedWhenLoaded, 2);
    QCOMPARE(reopened.deviceList().size(), 2);
    // Devices keep the order in which they stand in the file.
    QCOMPARE(reopened.deviceAt(0)->uid(), QStringLiteral("7f:f7:00:00:00:01"));
    QCOMPARE(reopened.deviceAt(1)->uid(), QStringLiteral("12:34:00:00:00:02"));

    RdmDevice* device = reopened.deviceAt(0);
    // Compares pointers: both registries use the same network, so the ip has to lead to the same
    // node object.
    QCOMPARE(device->gatewayNode(), f.node());
    QCOMPARE(device->portNo(), original->portNo());
    QCOMPARE(device->outlet(), original->outlet());
    QCOMPARE(device->universe(), quint16(0x0123));
    QCOMPARE(device->location(), QStringLiteral("Stage left"));
    QCOMPARE(device->modelKey(), original->modelKey());
    QCOMPARE(device->label(), QStringLiteral("Truss <A> & \"B\""));
    QCOMPARE(device->subDeviceNumbers(), (QList<quint16>{1, 2, 3}));
    QCOMPARE(device->pendingSubDeviceCount(), quint16(0));
    QCOMPARE(device->subDevice(2)->label(), QStringLiteral("Sub 2"));
    QCOMPARE(device->subDevice(3)->comment(), QStringLiteral("Comment 3"));
    QCOMPARE(device->subDevice(3)->sensorCount(), quint8(1));
    // Checked on its own because the next line dereferences it.
    QVERIFY(device->subDevice(3)->sensor(0)->definition());
    QCOMPARE(device->subDevice(3)->sensor(0)->definition()->sensorNumber(), quint16(0));
    QCOMPARE(device->subDevice(3)->sensor(0)->maxAlarm(), qint16(60));
    // Reading the limit back is not enough; the sensor must also report it as set, not as a
    // default.
    QVERIFY(device->subDevice(3)->sensor(0)->maxAlarmSet());
    QVERIFY(device->subDevice(2)->hasDmxStartupModeInfo());
    QVERIFY(!device->subDevice(2)->hasDmxFailModeInfo());
    QCOMPARE(device->endpoint(3)->getDevices(), (QStringList{"12:34:00:00:00:03", "12:34:00:00:00:13"}));
    // Two polled sensors on the device and one on each sub-device.
    QCOMPARE(reopened.polledSensors().size(), 5);

    // Written again, the file holds exactly what it held.
    QTemporaryDir again;
    // A second directory keeps the first file as it was, so both can be inspected.
    QVERIFY(reopened.saveRdmScheduleData(again.path()));
    QCOMPARE(canonical(rootOf(again.filePath("rdmschedule.xml"))), canonical(written));
}

// Puts characters that XML 1.0 cannot hold into both saved files, then has them read by Qt and by
// a parser that shares no code with it.
void TestRdmScheduleFile::writtenFilesParseEverywhere()
{
    Fixture f;
    RdmDevice* device = f.addFullDevice();
    // U+0001 and U+001F are not allowed in XML 1.0, not even as character references, and 0xD800
    // is half of a surrogate pair with no partner. The writer has to drop the three and keep the
    // letters, so the label is read back as "ABCD".
    const QString hostile = QStringLiteral("A") + QChar(0x01) + "B" + QChar(0xD800) + "C" + QChar(0x1F) + "D";
    device->setLabel(hostile);
    device->subDevice(1)->setComment(hostile);
    device->endpoint(1)->setLabel(hostile);
    // Carries the same text into the catalogue file. The key is one above the device's own, so
    // that model's entry is left alone.
    f.catalogue.addModel(device->modelKey() + 1, hostile);
    QVERIFY(f.registry.saveRdmScheduleData(f.dir.path()));
    QVERIFY(f.catalogue.saveRdmContainerData(f.dir.path()));

    for (const QString& name : {QStringLiteral("rdmschedule.xml"), QStringLiteral("rdmcontainer.xml")}) {
        const QByteArray bytes = readBytes(f.dir.filePath(name));
        QVERIFY2(bytes.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"), bytes.left(80).constData());
        const int doctype = bytes.indexOf("<!DOCTYPE ");
        // indexOf() returns -1 for text it cannot find, so a missing document type or a missing
        // root fails here as well as a wrong order. The name inside the document type does not
        // match, since "<Rdm" includes the bracket.
        QVERIFY(doctype > 0 && doctype < bytes.indexOf("<Rdm"));
    }
    RdmDeviceData reopened;
    f.prepare(reopened);
    QVERIFY(reopened.LoadRdmScheduleData(f.dir.path()));
    QCOMPARE(reopened.deviceAt(0)->label(), QStringLiteral("ABCD"));

    // The skip comes after the checks made with Qt, so these still count on a machine without
    // Python.
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        QSKIP("python3 is not installed");
    QProcess process;
    // minidom raises an exception on a file it cannot parse. Python then exits with a non-zero
    // code and prints the reason to standard error, which becomes the failure message below.
    process.start(python, {"-c", "import sys, xml.dom.minidom as m\nfor p in sys.argv[1:]: m.parse(p)",
                           f.dir.filePath("rdmschedule.xml"), f.dir.filePath("rdmcontainer.xml")});
    // Also false when the process could not be started, not only after 30 seconds without an end.
    QVERIFY(process.waitForFinished(30000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
}

void TestRdmScheduleFile::portNumber_data()
{
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<int>("port");
    // The expected ports equal the remainder of the outlet divided by 4: outlet 6 gives 2 and
    // outlet 7 gives 3. A portNo of 0 counts as not given, while any other value here takes
    // precedence over the outlet.
    QTest::newRow("outlet 6 without portNo") << QByteArray("outlet=\"6\"") << 2;
    QTest::newRow("portNo 0 falls back to outlet") << QByteArray("outlet=\"7\" portNo=\"0\"") << 3;
    QTest::newRow("portNo wins") << QByteArray("outlet=\"6\" portNo=\"1\"") << 1;
    // With no port information the device is still kept, with port 0.
    QTest::newRow("neither") << QByteArray() << 0;
}

void TestRdmScheduleFile::portNumber()
{
    QFETCH(QByteArray, attributes);
    QFETCH(int, port);
    Fixture f;
    f.writeSchedule(Fixture::deviceElement("uid=\"7f:f7:00:00:00:01\" " + attributes));
    QVERIFY(f.registry.LoadRdmScheduleData(f.dir.path()));
    QCOMPARE(f.registry.deviceList().size(), 1);
    QCOMPARE(int(f.registry.deviceAt(0)->portNo()), port);
}

void TestRdmScheduleFile::dimmerInfoWithoutMaximumLimit()
{
    Fixture f;
    // Leaves out both upper limits, which have different defaults: the missing maxLvlUpLim becomes
    // 0xFFFF, while the missing minLvlUpLim becomes 0.
    f.writeSchedule(Fixture::deviceElement(
        "uid=\"7f:f7:00:00:00:01\"", "<DimmerInfo minLvlLowLim=\"5\" maxLvlLowLim=\"7\" curveId=\"2\"/>"));
    QVERIFY(f.registry.LoadRdmScheduleData(f.dir.path()));
    const RdmDimmerInfo* dimmer = f.registry.deviceAt(0)->dimmerInfo();
    QVERIFY(dimmer);
    QCOMPARE(dimmer->maxLvlUpLim(), quint16(0xFFFF));
    QCOMPARE(dimmer->maxLvlLowLim(), quint16(7));
    QCOMPARE(dimmer->minLvlLowLim(), quint16(5));
    QCOMPARE(dimmer->minLvlUpLim(), quint16(0));
    QCOMPARE(dimmer->curveId(), quint8(2));
}

// The file writes an empty label for a label never read (the whole read asks no sub-device for
// its own): reopened, such a label is still unread, so no form offers it as the device's; a
// label with text is the device's.
void TestRdmScheduleFile::emptyLabelsStayUnread()
{
    Fixture f;
    f.writeSchedule(Fixture::deviceElement("uid=\"7f:f7:00:00:00:01\" label=\"\"",
                                           "<RdmSubDeviceInfo>"
                                           "<RdmSubDevice id=\"1\" label=\"Dummy Dimmer\"/>"
                                           "<RdmSubDevice id=\"2\" label=\"\"/>"
                                           "</RdmSubDeviceInfo>"));
    QVERIFY(f.registry.LoadRdmScheduleData(f.dir.path()));
    RdmDevice* device = f.registry.deviceAt(0);
    QVERIFY(device && device->subDevice(1) && device->subDevice(2));
    // hasValue() is needed here because label() returns an empty string for an unread label too.
    QVERIFY(!device->hasValue(Rdm::PidDeviceLabel));
    QVERIFY(device->subDevice(1)->hasValue(Rdm::PidDeviceLabel));
    QCOMPARE(device->subDevice(1)->label(), QStringLiteral("Dummy Dimmer"));
    QVERIFY(!device->subDevice(2)->hasValue(Rdm::PidDeviceLabel));
    QCOMPARE(device->subDevice(2)->label(), QString());
}

// The devCount of 5 in the file is not taken over. Three entries are listed, one of them twice, so
// the endpoint ends up with 2 devices.
void TestRdmScheduleFile::endpointCountFollowsListedDevices()
{
    Fixture f;
    f.writeSchedule(Fixture::deviceElement(
        "uid=\"7f:f7:00:00:00:01\"", "<EndpointInfo><Endpoint id=\"4\" devCount=\"5\" label=\"E\">"
                                     "<device id=\"12:34:00:00:00:01\"/><device id=\"12:34:00:00:00:02\"/>"
                                     "<device id=\"12:34:00:00:00:02\"/></Endpoint></EndpointInfo>"));
    QVERIFY(f.registry.LoadRdmScheduleData(f.dir.path()));
    const RdmEndpointInfo* endpoint = f.registry.deviceAt(0)->endpoint(4);
    QVERIFY(endpoint);
    QCOMPARE(endpoint->getDevCount(), quint16(2));
    QCOMPARE(endpoint->getDevices().size(), 2);
    QCOMPARE(endpoint->getLabel(), QStringLiteral("E"));
}

// An element with an unusable uid is skipped on its own and does not make the load fail. A uid
// needs six pairs of hexadecimal digits separated by colons.
void TestRdmScheduleFile::devicesKeptOrSkipped_data()
{
    QTest::addColumn<QByteArray>("devices");
    QTest::addColumn<QStringList>("uids");
    QTest::newRow("upper case is stored in lower case")
        << Fixture::deviceElement("uid=\"7F:F7:00:00:00:0A\"") << QStringList{"7f:f7:00:00:00:0a"};
    QTest::newRow("not hexadecimal") << Fixture::deviceElement("uid=\"zz:f7:00:00:00:01\"") << QStringList();
    QTest::newRow("five pairs") << Fixture::deviceElement("uid=\"7f:f7:00:00:01\"") << QStringList();
    QTest::newRow("three digits") << Fixture::deviceElement("uid=\"7f:f7:00:00:00:001\"") << QStringList();
    QTest::newRow("no separators") << Fixture::deviceElement("uid=\"7ff700000001\"") << QStringList();
    QTest::newRow("missing uid") << Fixture::deviceElement("") << QStringList();
    // Uids are compared after conversion to lower case, so the first two elements name the same
    // device. The earlier one is kept and the device after them is still loaded.
    QTest::newRow("second element of one uid")
        << Fixture::deviceElement("uid=\"7f:f7:00:00:00:01\" label=\"first\"") +
               Fixture::deviceElement("uid=\"7F:F7:00:00:00:01\" label=\"second\"") +
               Fixture::deviceElement("uid=\"7f:f7:00:00:00:02\"")
        << QStringList{"7f:f7:00:00:00:01", "7f:f7:00:00:00:02"};
    QTest::newRow("node not in the tree")
        << QByteArray("<RdmDevice uid=\"7f:f7:00:00:00:01\" ip=\"127.0.0.9\"/>") +
               Fixture::deviceElement("uid=\"7f:f7:00:00:00:02\"")
        << QStringList{"7f:f7:00:00:00:02"};
    // The Device element has a valid uid and a known ip, so only its tag name keeps it out.
    QTest::newRow("other elements are passed over")
        << QByteArray("<RdmScheduleData/><Device uid=\"7f:f7:00:00:00:03\" ip=\"127.0.0.2\"/>") +
               Fixture::deviceElement("uid=\"7f:f7:00:00:00:02\"")
        << QStringList{"7f:f7:00:00:00:02"};
}

void TestRdmScheduleFile::devicesKeptOrSkipped()
{
    QFETCH(QByteArray, devices);
    QFETCH(QStringList, uids);
    Fixture f;
    f.writeSchedule(devices);
    // The load counts as successful even in rows where not one device is kept.
    QVERIFY(f.registry.LoadRdmScheduleData(f.dir.path()));
    QStringList loaded;
    for (const RdmDevice* device : f.registry.deviceList()) {
        loaded << device->uid();
        // The lookup by uid and the list must lead to the same object.
        QCOMPARE(f.registry.device(device->uid()), device);
    }
    QCOMPARE(loaded, uids);
    // Only the row with the repeated uid contains this label, so the check applies to that row
    // alone.
    if (!uids.isEmpty() && devices.contains("label=\"first\""))
        QCOMPARE(f.registry.deviceAt(0)->label(), QStringLiteral("first"));
}

void TestRdmScheduleFile::wrongRootLoadsNothing()
{
    Fixture f;
    // The device inside is valid, which leaves the root tag as the only reason to load nothing.
    // writeSchedule() cannot be used because it supplies the proper root.
    writeFile(f.path(), "<Schedule>" + Fixture::deviceElement("uid=\"7f:f7:00:00:00:01\"") + "</Schedule>");
    // Must be announced before the load. Qt Test also fails the test if the message does not
    // appear.
    QTest::ignoreMessage(QtWarningMsg, "LoadRdmScheduleData: invalid root element: Schedule");
    const XmlFiles::LoadResult result = f.registry.LoadRdmScheduleData(f.dir.path());
    QCOMPARE(result.status, XmlFiles::LoadResult::Status::WrongRoot);
    QVERIFY(result.cause.contains("Schedule"));
    QVERIFY(f.registry.deviceList().isEmpty());
}

void TestRdmScheduleFile::hostileFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("subDevices"); // held by the one device; -1: no device loaded
    // The start tag of the device is left open, so a row can add attributes before closing it.
    const QByteArray head = "<RdmSchedule><RdmDevice uid=\"7f:f7:00:00:00:01\" ip=\"127.0.0.2\" ";

    // The count is the largest 32-bit number, and the ids run from 0 to 299 over and over, so the
    // rows hold both repeated ids and ids that do not fit into 8 bits.
    QByteArray manySensors = head + "sensorCount=\"4294967295\"><SensorInfo>";
    for (int i = 0; i < 100000; ++i)
        manySensors += "<Sensor id=\"" + QByteArray::number(i % 300) + "\" value=\"1\" log=\"1\"/>";
    QTest::newRow("sensorCount 4294967295 and 100,000 sensors")
        << manySensors + "</SensorInfo></RdmDevice></RdmSchedule>" << 0;

    // Ids 1 to 600 are offered, of which 512 are expected to be kept; the other 88 are dropped.
    // Each also asks for 300 sensors, more than the 255 allowed by the checks.
    QByteArray manySubDevices = head + "><RdmSubDeviceInfo>";
    for (int id = 1; id <= 600; ++id)
        manySubDevices += "<RdmSubDevice id=\"" + QByteArray::number(id) + "\" sensorCount=\"300\"/>";
    manySubDevices += "<RdmSubDevice id=\"70000\"/><RdmSubDevice id=\"-1\"/><RdmSubDevice id=\"x\"/>";
    QTest::newRow("600 sub-devices and id 70000")
        << manySubDevices + "</RdmSubDeviceInfo></RdmDevice></RdmSchedule>" << 512;

    // Values that are no usable numbers must not cost the device itself: the row expects one
    // device without sub-devices.
    QTest::newRow("non-numbers") << head + "universe=\"-1\" outlet=\"abc\" portNo=\"1e9\" dmxStart=\"0x10\" "
                                           "modelId=\"99999999999999999999999\" sensorCount=\"two\">"
                                           "<SensorInfo><Sensor id=\"-1\"/><Sensor id=\"nan\" value=\"x\"/>"
                                           "</SensorInfo><EndpointInfo><Endpoint id=\"70000\" mode=\"-9\"/>"
                                           "</EndpointInfo><DmxFailModeInfo><DmxModeInfo lvl=\"70000\"/>"
                                           "</DmxFailModeInfo></RdmDevice></RdmSchedule>"
                                 << 0;
    QTest::newRow("control character") << head + "label=\"a&#1;b\"/></RdmSchedule>" << -1;
    QTest::newRow("raw control character") << head + "label=\"a\x02z\"/></RdmSchedule>" << -1;
    // The start tag of the device is complete, yet nothing before the break is kept.
    QTest::newRow("truncated") << head + "label=\"a\"><SensorInfo><Sens" << -1;
    QTest::newRow("empty") << QByteArray() << -1;
}

void TestRdmScheduleFile::hostileFile()
{
    QFETCH(QByteArray, content);
    QFETCH(int, subDevices);
    Fixture f;
    writeFile(f.path(), content);
    // The outcome differs from row to row, so it is judged by the device list below.
    f.registry.LoadRdmScheduleData(f.dir.path());
    for (RdmDevice* device : f.registry.deviceList()) {
        QVERIFY(device->sensorCount() <= 255);
        const QList<quint16> numbers = device->subDeviceNumbers();
        QVERIFY(numbers.size() <= 512);
        // Sub-devices that were dropped must not remain as pending, or they would still be waited
        // for.
        QCOMPARE(device->pendingSubDeviceCount(), quint16(0));
        for (quint16 number : numbers) {
            QVERIFY(number >= 1 && number <= 512);
            QVERIFY(device->subDevice(number)->sensorCount() <= 255);
        }
        // The record may be absent. Where it exists, a level of 70000 in the file must have been
        // brought down to at most 255.
        if (const RdmDmxModeInfo* fail = device->dmxFailModeInfo())
            QVERIFY(fail->level() <= 255);
    }
    QCOMPARE(f.registry.deviceList().size(), subDevices < 0 ? 0 : 1);
    if (subDevices >= 0)
        QCOMPARE(f.registry.deviceAt(0)->subDeviceNumbers().size(), subDevices);
    // What was kept is written so that it is read again.
    QVERIFY(f.registry.saveRdmScheduleData(f.dir.path()));
    // The save went to the same directory, so this load reads what the registry wrote and no
    // longer the content of the row. With no devices the file must load as well.
    RdmDeviceData reopened;
    f.prepare(reopened);
    QVERIFY(reopened.LoadRdmScheduleData(f.dir.path()));
    QCOMPARE(reopened.deviceList().size(), f.registry.deviceList().size());
}

void TestRdmScheduleFile::deviceInformationIsAskedAfterLoading_data()
{
    QTest::addColumn<bool>("defaultInfo");
    QTest::newRow("defaultInfo on") << true;
    QTest::newRow("defaultInfo off") << false;
}

// Runs a load with a control attached and a clock moved by hand, then collects what the registry
// asks of the devices. The preference decides whether each loaded device is asked for its
// information.
void TestRdmScheduleFile::deviceInformationIsAskedAfterLoading()
{
    QFETCH(bool, defaultInfo);
    Fixture f;
    f.writeSchedule(Fixture::deviceElement("uid=\"7f:f7:00:00:00:01\" portNo=\"1\"") +
                    Fixture::deviceElement("uid=\"12:34:00:00:00:02\" portNo=\"1\""));
    // Has to be set before the load, which is when the preference takes effect.
    Preferences::instance()->setPref(QStringLiteral("RdmGeneralPref"), QStringLiteral("defaultInfo"),
                                     defaultInfo);
    // The clock callback refers to this variable, so it is declared ahead of the registry and
    // outlives it. The fixed start keeps the test independent of the real time.
    qint64 now = 1000000;
    RdmDeviceData registry;
    registry.setClock([&now] { return now; });
    f.prepare(registry);
    RdmControl control(&f.network, &registry);
    // The control and the spy must be in place before the load, since the request for the table of
    // devices is sent in the course of it.
    registry.setRdmControl(&control);
    QSignalSpy tod(&control, &RdmControl::requestArtTod);

    QVERIFY(registry.LoadRdmScheduleData(f.dir.path()));
    // Preferences is shared by the whole process, so the value is put back. Doing it before the
    // requests are drained also shows that the choice was made during the load and not afterwards.
    Preferences::instance()->setPref(QStringLiteral("RdmGeneralPref"), QStringLiteral("defaultInfo"), true);
    // One table-of-devices request per stored poll reply.
    QCOMPARE(tod.count(), 1);
    QCOMPARE(tod.at(0).at(2).value<QHostAddress>(), QHostAddress(nodeAddress));
    // Once per device.
    QStringList expected;
    if (defaultInfo)
        expected = QStringList{"7f:f7:00:00:00:01 60", "12:34:00:00:00:02 60"};
    // The numbers after the uids are parameter ids in hexadecimal, so "60" stands for 0x0060, the
    // request for device information.
    QStringList gets = Fixture::drainGets(registry, now);
    // Both lists are sorted because the order in which the devices are asked is not part of the
    // expectation.
    std::sort(gets.begin(), gets.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(gets, expected);
}

// Supplies main() with an application object and runs the slots. The class with Q_OBJECT is
// defined in this source and not in a header, so the moc output has to be included after it.
QTEST_MAIN(TestRdmScheduleFile)
#include "tst_rdmschedulefile.moc"
