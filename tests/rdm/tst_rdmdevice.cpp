/*
 * Checks how an RDM device and its sub-devices keep their state: counters, owned child objects,
 * online state, derived outlet and model key, and the signals that announce changes. Each test
 * builds its own catalogue and then a device that points to it, calls setters as if answers had
 * arrived, and compares getters and signal counts. Texts and sensor definitions live in the
 * catalogue under the model key, so two devices with the same key share them. Tests that need a
 * gateway node first feed discovery and poll records into the network data and look the node up by
 * address.
 */
#include "ArtNetProtocol.h"
#include "NetworkDeviceData.h"
#include "NetworkPeer.h"
#include "OrvinetDetect.h"
#include "RdmContainer.h"
#include "RdmDevice.h"
#include "RdmDimmerInfo.h"
#include "RdmDmxModeInfo.h"
#include "RdmEndpointInfo.h"
#include "RdmNetworkInterface.h"
#include "RdmSensor.h"
#include "RdmSensorDefinition.h"
#include "RdmStatusMessage.h"

#include <QPointer>
#include <QtTest>

#include <cstring>

namespace {
// The first two bytes are the manufacturer id, 0x7FF7, which also forms the top 16 bits of the
// model key. The text form below is passed separately and has to be kept in step by hand.
const quint8 ownUid[6] = {0x7F, 0xF7, 0x00, 0x00, 0x00, 0x01};
const QString ownUidText = QStringLiteral("7f:f7:00:00:00:01");

// A discovery record of the maker's node with that product id, MAC as in pollReply.
OrvinetDetect detect(quint16 productId)
{
    OrvinetDetect record;
    std::memset(&record, 0, sizeof record);
    // Eight bytes are the seven letters plus the terminating zero of the literal.
    std::memcpy(record.magic, "OrviNet", 8);
    record.kind[0] = 0x07;
    record.protocol[1] = 2;
    record.version[1] = 4;
    // The product id goes in high byte first: 69 becomes 0x00, 0x45.
    record.productId[0] = quint8(productId >> 8);
    record.productId[1] = quint8(productId);
    const quint8 mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    std::memcpy(record.mac, mac, 6);
    return record;
}

ArtPollReply pollReply(quint8 bindIndex, quint16 numPorts)
{
    ArtPollReply reply;
    ArtNet::initRecord(reply, ArtNet::OpPollReply);
    std::strncpy(reply.ShortName, "Node", sizeof reply.ShortName - 1);
    const quint8 mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    std::memcpy(reply.MAC, mac, 6);
    reply.OemHi = 0x00;
    reply.Oem = 0x01;
    reply.BindIndex = bindIndex;
    // The port count is split over two bytes, so 4 ports give high 0 and low 4.
    reply.NumPortsHi = quint8(numPorts >> 8);
    reply.NumPortsLo = quint8(numPorts & 0xFF);
    return reply;
}

// An own splitter with the given model id and software version.
void makeSplitter(RdmSubDevice& device, quint16 modelId, quint32 softwareVersion)
{
    // The key is built from the model id and the software version, so both must be set before
    // updateModelKey runs; otherwise the key would still carry the earlier values.
    device.setModelId(modelId);
    device.setSoftwareVersionId(softwareVersion);
    device.updateModelKey();
}
} // namespace

// Qt Test calls the private slots in the order they are declared. A slot ending in _data is no
// test itself: it supplies the rows for the slot of the same name, which then runs once per row.
class TestRdmDevice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void construction();
    void manufacturerWithoutLabel();
    void modelTextsLiveInTheCatalogue();
    void settersAnnounceEvenWithoutChange();
    void subDeviceCounts();
    void subDeviceNumbersAscend();
    void keepAliveTakesSilentDeviceOffline();
    void newDeviceThatAnswersIsOnline();
    void identifyAnswerMeansOnline();
    void dmxBlockAddress();
    void personalityChangeOfOwnSplitter_data();
    void personalityChangeOfOwnSplitter();
    void patchMarkNeedsFootprint();
    void outletFollowsBindIndex_data();
    void outletFollowsBindIndex();
    void modelKeyFollowsFirmware();
    void endpointPids_data();
    void endpointPids();
    void sensorCountGrowsOrRebuilds();
    void sensorsBindToTheCatalogue();
    void twoDevicesSurviveRecreatedDefinitions();
    void endpointReplacement();
    void recordsAreReplaced();
    void customPidValueIsTheAnswer();
    void statusMessagesAndIdRequests();
    void statusMessagesKeepTheNewestThousand();
    void deviceOutlivesItsNode();
};

void TestRdmDevice::initTestCase()
{
    // Qt derives the places of settings and standard paths from these two names, so a name of its
    // own keeps the test apart from data stored under other application names.
    QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
    QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor tst_rdmdevice"));
}

void TestRdmDevice::construction()
{
    // The catalogue is declared before the device so that it is destroyed after it; the device
    // holds a pointer to it. The other tests follow the same order.
    RdmContainer catalogue;
    const RdmDevice device(nullptr, 1, 0x0102, ownUidText, ownUid, nullptr, &catalogue);
    QCOMPARE(device.objectName(), QStringLiteral("RdmDevice"));
    QCOMPARE(device.uid(), ownUidText);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(device.uidBytes()), 6),
             QByteArray(reinterpret_cast<const char*>(ownUid), 6));
    // Only the manufacturer part is filled at first: model id and software version are still zero
    // in the lower 48 bits.
    QCOMPARE(device.modelKey(), 0x7FF7000000000000ULL);
    QCOMPARE(device.manufacturerId(), quint16(0x7FF7));
    QCOMPARE(device.onlineState(), int(RdmDevice::NotYetAnswered));
    QCOMPARE(device.location(), QStringLiteral("Undefined"));
    // Without a node there is no bind index to add, so the outlet is simply the port number passed
    // in.
    QCOMPARE(device.outlet(), quint8(1));
    QCOMPARE(device.universe(), quint16(0x0102));
    QVERIFY(device.isOwnManufacturer());
    // Several fields start at values other than zero, so a check for zero does not tell whether a
    // device has reported them yet.
    QCOMPARE(device.productCategory(), quint16(0x7FFF));
    QCOMPARE(device.dmxPersonality(), quint8(0xFF));
    QCOMPARE(device.lampState(), 4u);
    QCOMPARE(device.powerState(), 0xFEu);
    QCOMPARE(device.endpointListChangeNumber(), 0xFFFFFFFFu);
    QCOMPARE(device.sensorCount(), quint8(0));
    QCOMPARE(device.dimmerInfo(), nullptr);
    QVERIFY(!device.hasDmxFailModeInfo());
}

void TestRdmDevice::manufacturerWithoutLabel()
{
    RdmContainer catalogue;
    const quint8 uid[6] = {0x00, 0xA5, 0x12, 0x34, 0x56, 0x78};
    RdmDevice device(nullptr, 1, 0, "00:a5:12:34:56:78", uid, nullptr, &catalogue);
    // The number is padded with blanks, not zeros, to four places: 0x00A5 gives two blanks and
    // "a5". This text stands in until a manufacturer label is set.
    QCOMPARE(device.manufacturer(), QStringLiteral("ESTA: 0x  a5"));
    QVERIFY(!device.isOwnManufacturer());
    device.setManufacturer("Acme");
    QCOMPARE(device.manufacturer(), QStringLiteral("Acme"));
}

void TestRdmDevice::modelTextsLiveInTheCatalogue()
{
    RdmContainer catalogue;
    RdmDevice first(nullptr, 1, 0, ownUidText, ownUid, nullptr, &catalogue);
    // The text uid differs but the uid bytes are the same, and with them the model key. That is
    // what makes both devices read the same catalogue entry.
    RdmDevice second(nullptr, 2, 0, "7f:f7:00:00:00:02", ownUid, nullptr, &catalogue);
    QSignalSpy updated(&first, &RdmSubDevice::rdmDeviceUpdated);
    first.setModelDescr("Splitter");
    first.setSwLabel("1.2.3");
    // Model texts go to the catalogue without an update signal from the device, unlike the label
    // or the start address.
    QCOMPARE(updated.count(), 0);
    QCOMPARE(second.modelDescr(), QStringLiteral("Splitter"));
    QCOMPARE(second.swLabel(), QStringLiteral("1.2.3"));
    second.setModelDescr("Other");
    // The first text stored for a key stays; a later one from another device with that key does
    // not replace it.
    QCOMPARE(first.modelDescr(), QStringLiteral("Splitter"));
    // A sub-device keeps its own texts.
    first.setSubDeviceCount(1);
    first.createSubDevice(1);
    QCOMPARE(first.subDevice(1)->modelDescr(), QString());
}

void TestRdmDevice::settersAnnounceEvenWithoutChange()
{
    RdmContainer catalogue;
    RdmDevice device(nullptr, 1, 0, ownUidText, ownUid, nullptr, &catalogue);
    QSignalSpy updated(&device, &RdmSubDevice::rdmDeviceUpdated);
    device.setLabel("Stage left");
    device.setLabel("Stage left");
    device.setDmxStartAddress(0);
    // Two equal labels and one start address make three signals: these setters do not compare with
    // the old value.
    QCOMPARE(updated.count(), 3);
    QCOMPARE(updated.last().at(0).value<RdmSubDevice*>(), &device);
    device.setLocation("Truss 1");
    device.setLocation("Truss 1");
    // The location setter does compare, so the repeated text adds nothing and the count goes from
    // 3 to 4 only.
    QCOMPARE(updated.count(), 4);
}

void TestRdmDevice::subDeviceCounts()
{
    RdmContainer catalogue;
    RdmDevice device(nullptr, 1, 0, ownUidText, ownUid, nullptr, &catalogue);
    device.setSubDeviceCount(3);
    // Pending counts the sub-devices still to be created; the total is pending plus those already
    // held.
    QCOMPARE(device.pendingSubDeviceCount(), quint16(3));
    QCOMPARE(device.subDeviceCount(), quint16(3));

    device.createSubDevice(1);
    device.createSubDevice(2);
    // Each new sub-device takes one off pending: 3 - 2 = 1, and 1 pending plus 2 held is still 3.
    QCOMPARE(device.pendingSubDeviceCount(), quint16(1));
    QCOMPARE(device.subDeviceCount(), quint16(3));
    QPointer<RdmSubDevice> one = device.subDevice(1);
    QPointer<RdmSubDevice> two = device.subDevice(2);
    QVERIFY(one && two);
    QCOMPARE(one->parent(), &device);
    // A new sub-device starts with the model key of its parent device.
    QCOMPARE(one->modelKey(), 0x7FF7000000000000ULL);
    QCOMPARE(device.subDeviceNumber(two), quint16(2));
    // Number 0 stands for the device itself, in both directions of the lookup.
    QCOMPARE(device.subDeviceNumber(&device), quint16(0));
    QCOMPARE(device.subDevice(0), &device);
    QCOMPARE(device.subDevice(3), nullptr);

    // Creating a number that exists keeps the object and leaves pending alone; otherwise a
    // repeated answer would count one sub-device twice and pointers held elsewhere would dangle.
    device.createSubDevice(2);
    QCOMPARE(device.subDevice(2), two.data());
    QCOMPARE(device.pendingSubDeviceCount(), quint16(1));

    // The same total keeps what is held.
    device.setSubDeviceCount(3);
    QVERIFY(one && two);
    QCOMPARE(device.pendingSubDeviceCount(), quint16(3));
    // Pending is back at 3 while two are still held, hence 3 + 2 = 5.
    QCOMPARE(device.subDeviceCount(), quint16(5));

    // The new count 2 differs from the current total 5, so the held sub-devices are dropped and
    // counting starts afresh.
    device.setSubDeviceCount(2);
    // The guarded pointers are null at once, with no event loop running, so the deletion is
    // immediate and not deferred. Callers must not keep plain pointers across a changed count.
    QVERIFY(!one);
    QVERIFY(!two);
    QCOMPARE(device.pendingSubDeviceCount(), quint16(2));
    QCOMPARE(device.subDeviceCount(), quint16(2));
    QVERIFY(device.subDeviceNumbers().isEmpty());
}

void TestRdmDevice::subDeviceNumbersAscend()
{
    RdmContainer catalogue;
    RdmDevice device(nullptr, 1, 0, ownUidText, ownUid, nullptr, &catalogue);
    for (quint16 number : {300, 3, 1, 20, 2})
        device.createSubDevice(number);
    QCOMPARE(device.subDeviceNumbers(), (QList<quint16>{1, 2, 3, 20, 300}));
    // No count was announced before the five were created, so pending has to stop at zero; an
    // unsigned 16-bit value would otherwise wrap to 65531.
    QCOMPARE(device.pendingSubDeviceCount(), quint16(0));
}

void TestRdmDevice::keepAliveTakesSilentDeviceOffline()
{
    RdmContainer catalogue;
    RdmDevice device(nullptr, 1, 0, ownUidText, ownUid, nullptr, &catalogue);
    // The device has to be online first, since the test is about the step from online to offline.
    device.replyReceived();
    QCOMPARE(device.onlineState(), int(RdmDevice::Online));
    QSignalSpy updated(&device, &RdmSubDevice::rdmDeviceUpdated);
    QCOMPARE(device.missedReply(), quint8(1));
    QCOMPARE(device.missedReply(), quint8(2));
    QCOMPARE(device.onlineState(), int(RdmDevice::Online));
    QCOMPARE(updated.count(), 0);
    // The counter stops at 2. The first two misses only raise it; the third finds it at the limit,
    // returns 2 again, takes the device offline and announces that once.
    QCOMPARE(device.missedReply(), quint8(2));
    QCOMPARE(device.onlineState(), int(RdmDevice::Offline));
    QCOMPARE(updated.count(), 1);
    device.missedReply();
    QCOMPARE(device.onlineState(), int(RdmDevice::Offline));
    // Further misses while offline change nothing and stay silent.
    QCOMPARE(updated.count(), 1);
    device.replyReceived();
    QCOMPARE(device.onlineState(), int(RdmDevice::Online));
    QCOMPARE(updated.count(), 2);
    // One reply is enough to come back online and clear the counter, so the device again has two
    // misses to spare.
    QCOMPARE(device.missedPolls(), quint8(0));
    // An online device that answers stays quiet.
    device.replyReceived();
    QCOMPARE(updated.count(), 2);
}

void TestRdmDevice::newDeviceThatAnswersIsOnline()
{
    RdmContainer catalogue;
    RdmDevice device(nullptr, 1, 0, ownUidText, ownUid, nullptr, &catalogue);
    QSignalSpy updated(&device, &RdmSubDevice::rdmDeviceUpdated);
    device.replyReceived();
    QCOMPARE(device.onlineState(), int(RdmDevice::Online));
    QCOMPARE(updated.count(), 1);
}

void TestRdmDevice::identifyAnswerMeansOnline()
{
    RdmContainer catalogue;
    RdmDevice device(nullptr, 1, 0, ownUidText, ownUid, nullptr, &catalogue);
    QSignalSpy updated(&device, &RdmSubDevice::rdmDeviceUpdated);
    device.setIdentify(1);
    QCOMPARE(device.identifyState(), quint8(1));
    QCOMPARE(device.onlineState(), int(RdmDevice::Online));
    // The first identify answer gives two signals, one for coming online and one for the value.
    // The next gives one, as the device is already online.
    QCOMPARE(updated.count(), 2);
    device.setIdentify(0);
    QCOMPARE(updated.count(), 3);
}

void TestRdmDevice::dmxBlockAddress()
{
    RdmContainer catalogue;
    RdmDevice device(nullptr, 1, 0, ownUidText, ownUid, nullptr, &catalogue);
    // Created out of order on purpose: the addresses below must follow the sub-device number, not
    // the order of creation.
    for (quint16 number : {3, 1, 2, 4}) {
        device.createSubDevice(number);
        device.subDevice(number)->setDmxFootprint(10);
    }
    device.subDevice(4)->setDmxStartAddress(500);
    // A block of 30 channels from address 1: each sub-device starts where the one before it ends,
    // so 1, 1 + 10 = 11 and 11 + 10 = 21. The three footprints use up the 30, and sub-device 4 is
    // not reached.
    device.applyDmxBlockAddress(30, 1);
    QCOMPARE(device.subDevice(1)->dmxStartAddress(), quint16(1));
    QCOMPARE(device.subDevice(2)->dmxStartAddress(), quint16(11));
    QCOMPARE(device.subDevice(3)->dmxStartAddress(), quint16(21));
    // Beyond the total footprint nothing changes.
    QCOMPARE(device.subDevice(4)->dmxStartAddress(), quint16(500));
}

void TestRdmDevice::personalityChangeOfOwnSplitter_data()
{
    QTest::addColumn<bool>("own");
    QTest::addColumn<int>("modelId");
    // The number of end device signals expected when the personality changes. It takes both an own
    // manufacturer id and one of the two listed model ids to get one.
    QTest::addColumn<int>("announcements");
    QTest::newRow("own 0x2B") << true << 0x2B << 1;
    QTest::newRow("own 0x40") << true << 0x40 << 1;
    QTest::newRow("own other model") << true << 0x2A << 0;
    QTest::newRow("foreign 0x2B") << false << 0x2B << 0;
}

void TestRdmDevice::personalityChangeOfOwnSplitter()
{
    QFETCH(bool, own);
    QFETCH(int, modelId);
    QFETCH(int, announcements);
    RdmContainer catalogue;
    const quint8 foreignUid[6] = {0x41, 0x4C, 0, 0, 0, 9};
    // The text uid stays the own one even in the foreign row: whether a device is an own one is
    // decided by the uid bytes.
    RdmDevice device(nullptr, 1, 0, ownUidText, own ? ownUid : foreignUid, nullptr, &catalogue);
    makeSplitter(device, quint16(modelId), 5);
    // The spies are set up after the model data, so signals from that preparation are not counted.
    QSignalSpy endDevices(&device, &RdmSubDevice::rdmUpdateEndDevices);
    QSignalSpy updated(&device, &RdmSubDevice::rdmDeviceUpdated);
    // The first personality reported is no change.
    device.setDmxPersonality(1);
    QCOMPARE(endDevices.count(), 0);
    device.setDmxPersonality(2);
    QCOMPARE(endDevices.count(), announcements);
    // The ordinary update comes for both personalities and in every row; only the end device
    // signal depends on the model.
    QCOMPARE(updated.count(), 2);
    QCOMPARE(device.dmxPersonality(), quint8(2));
}

void TestRdmDevice::patchMarkNeedsFootprint()
{
    RdmContainer catalogue;
    RdmDevice device(nullptr, 1, 0, ownUidText, ownUid, nullptr, &catalogue);
    device.setDmxStartAddress(0xFFFF);
    QSignalSpy updated(&device, &RdmSubDevice::rdmDeviceUpdated);
    device.setPatchMark(7);
    // With a start address of 0xFFFF the mark is not taken over and stays 0, yet the update is
    // still announced. Once the address is 1 the same call stores 7.
    QCOMPARE(device.patchMark(), 0);
    QCOMPARE(updated.count(), 1);
    device.setDmxStartAddress(1);
    device.setPatchMark(7);
    QCOMPARE(device.patchMark(), 7);
}

void TestRdmDevice::outletFollowsBindIndex_data()
{
    QTest::addColumn<int>("bindIndex");
    QTest::addColumn<int>("numPorts");
    QTest::addColumn<int>("productId");
    QTest::addColumn<int>("outlet");
    // The outlet counts through the ports of the preceding bind indexes: (3 - 1) * 4 + 2 = 10.
    QTest::newRow("bind index 3 of 4 ports") << 3 << 4 << 0 << 10;
    QTest::newRow("bind index 1") << 1 << 4 << 0 << 2;
    // Bind index 0 is treated like 1; subtracting one from it without care would give a negative
    // offset.
    QTest::newRow("no bind index") << 0 << 4 << 0 << 2;
    QTest::newRow("maker's DMX node") << 3 << 4 << 8 << 10;
    // For product id 69 the bind index is left out of the sum, so the outlet is the port number 2
    // although the index is 3.
    QTest::newRow("maker's newer node") << 3 << 4 << 69 << 2;
}

void TestRdmDevice::outletFollowsBindIndex()
{
    QFETCH(int, bindIndex);
    QFETCH(int, numPorts);
    QFETCH(int, productId);
    QFETCH(int, outlet);
    NetworkDeviceData network;
    const QHostAddress address(QStringLiteral("127.0.0.5"));
    // Product id 0 means that no detection record is sent, which leaves the peer known from its
    // poll reply alone. In the other rows detection comes first, so the reply joins a peer that
    // already has its product id.
    if (productId)
        network.processOrvinetDetect(detect(quint16(productId)), address);
    network.processArtPollReply(pollReply(quint8(bindIndex), quint16(numPorts)), address, ArtNet::Port);
    NetworkPeer* node = network.findPeer(address);
    QVERIFY(node);
    QVERIFY(node->artNetData(0));
    // The peer has a node record only if it was detected; a poll reply by itself does not create
    // one.
    QCOMPARE(node->node() != nullptr, productId != 0);
    RdmContainer catalogue;
    RdmDevice device(node, 2, 7, ownUidText, ownUid, nullptr, &catalogue);
    QCOMPARE(int(device.outlet()), outlet);
    QCOMPARE(device.portNo(), quint8(2));
    QCOMPARE(device.gatewayNode(), node);
    QCOMPARE(device.nodeAddress(), address);
    QCOMPARE(device.nodeAddressText(), QStringLiteral("127.0.0.5"));

    // Found again behind another port of the node.
    QSignalSpy updated(&device, &RdmSubDevice::rdmDeviceUpdated);
    device.setNode(node, 1, 8);
    // Moving from port 2 to port 1 lowers the outlet by one, from 10 to 9 or from 2 to 1, so
    // setNode must derive it again and not keep the old one.
    QCOMPARE(int(device.outlet()), outlet - 1);
    QCOMPARE(device.universe(), quint16(8));
    // New port and new universe are announced together in one signal.
    QCOMPARE(updated.count(), 1);
}

void TestRdmDevice::modelKeyFollowsFirmware()
{
    RdmContainer catalogue;
    RdmDevice device(nullptr, 1, 0, ownUidText, ownUid, nullptr, &catalogue);
    makeSplitter(device, 0x2B, 5);
    // From the top: 16 bits manufacturer 0x7FF7, 16 bits model 0x002B, 32 bits software version 5.
    // New firmware therefore means a new key, and with it a different catalogue entry.
    QCOMPARE(device.modelKey(), 0x7FF7002B00000005ULL);
    makeSplitter(device, 0x2B, 6);
    QCOMPARE(device.modelKey(), 0x7FF7002B00000006ULL);
    QCOMPARE(device.manufacturerId(), quint16(0x7FF7));
}

void TestRdmDevice::endpointPids_data()
{
    QTest::addColumn<int>("modelId");
    QTest::addColumn<int>("softwareVersion");
    QTest::addColumn<bool>("final");
    // Only the splitter with a version below 6 gets false. The last row shows that the version
    // does not matter for a model outside that group: version 1 is already final there.
    QTest::newRow("splitter before 6") << 0x2C << 5 << false;
    QTest::newRow("splitter 6") << 0x3F << 6 << true;
    QTest::newRow("other model") << 0x10 << 1 << true;
}

void TestRdmDevice::endpointPids()
{
    QFETCH(int, modelId);
    QFETCH(int, softwareVersion);
    QFETCH(bool, final);
    RdmContainer catalogue;
    RdmDevice device(nullptr, 1, 0, ownUidText, ownUid, nullptr, &catalogue);
    makeSplitter(device, quint16(modelId), quint32(softwareVersion));
    QCOMPARE(device.usesFinalEndpointPids(), final);
}

void TestRdmDevice::sensorCountGrowsOrRebuilds()
{
    RdmContainer catalogue;
    RdmDevice device(nullptr, 1, 0, ownUidText, ownUid, nullptr, &catalogue);
    device.setSensorCount(4);
    QPointer<RdmSensor> first = device.sensor(0);
    first->update(5, 1, 9, 0);
    device.setSensorCount(2);
    // Going from 4 to 2 rebuilds the whole list, so even sensor 0, whose index is still valid, is
    // deleted and starts again at value 0.
    QVERIFY(!first);
    QCOMPARE(device.sensorCount(), quint8(2));
    QCOMPARE(device.sensor(0)->value(), qint16(0));
    QCOMPARE(device.sensor(2), nullptr);

    QPointer<RdmSensor> kept = device.sensor(1);
    kept->setPoll(1);
    device.setSensorCount(5);
    QCOMPARE(device.sensorCount(), quint8(5));
    // Going from 2 to 5 only appends: existing sensors keep their address and their poll setting.
    QCOMPARE(device.sensor(1), kept.data());
    QCOMPARE(kept->poll(), quint8(1));
}

void TestRdmDevice::sensorsBindToTheCatalogue()
{
    RdmContainer catalogue;
    RdmDevice device(nullptr, 1, 0, ownUidText, ownUid, nullptr, &catalogue);
    device.setSensorCount(2);
    // The catalogue gets one definition for two sensors, so sensor 1 has nothing to bind to and
    // must report null.
    catalogue.setSensorCount(device.modelKey(), 0, 1);
    device.rebindSensorDefinitions(0);
    QCOMPARE(device.sensor(0)->definition(), catalogue.sensorDefinition(device.modelKey(), 0, 0));
    QCOMPARE(device.sensor(1)->definition(), nullptr);
}

void TestRdmDevice::twoDevicesSurviveRecreatedDefinitions()
{
    RdmContainer catalogue;
    RdmDevice first(nullptr, 1, 0, ownUidText, ownUid, nullptr, &catalogue);
    RdmDevice second(nullptr, 2, 0, "7f:f7:00:00:00:02", ownUid, nullptr, &catalogue);
    const quint64 key = first.modelKey();
    // Definitions have to exist before the devices bind to them. Both devices end up pointing at
    // the same three objects, which the catalogue owns.
    catalogue.setSensorCount(key, 0, 3);
    for (RdmDevice* device : {&first, &second}) {
        device->setSensorCount(3);
        device->rebindSensorDefinitions(0);
    }
    catalogue.sensorDefinition(key, 0, 1)->setDescription("old");

    // The definitions are recreated (a project's file says two sensors).
    catalogue.setSensorCount(key, 0, 2);
    // Nobody calls rebindSensorDefinitions here. Both devices must have followed the change on
    // their own, or their sensors would point at deleted definitions.
    for (RdmDevice* device : {&first, &second}) {
        QCOMPARE(device->sensor(0)->definition(), catalogue.sensorDefinition(key, 0, 0));
        QCOMPARE(device->sensor(1)->definition(), catalogue.sensorDefinition(key, 0, 1));
        QCOMPARE(device->sensor(2)->definition(), nullptr);
        // The empty description shows that definition 1 is a new object; the old one said "old".
        QCOMPARE(device->sensor(1)->definition()->description(), QString());
    }
    // A count of zero removes the definitions, and the sensors must fall back to null.
    catalogue.setSensorCount(key, 0, 0);
    QCOMPARE(first.sensor(0)->definition(), nullptr);
}

void TestRdmDevice::endpointReplacement()
{
    RdmContainer catalogue;
    RdmDevice device(nullptr, 1, 0, ownUidText, ownUid, nullptr, &catalogue);
    device.createSubDevice(1);
    RdmSubDevice* sub = device.subDevice(1);
    QSignalSpy added(sub, &RdmSubDevice::endpointAdded);
    QPointer<RdmEndpointInfo> old = new RdmEndpointInfo(4, &device, sub, sub);
    sub->addEndpoint(4, old);
    sub->addEndpoint(2, new RdmEndpointInfo(2, &device, sub, sub));
    // A null endpoint is ignored: no entry under 9 and no signal, so the count stays at 2.
    sub->addEndpoint(9, nullptr);
    QCOMPARE(added.count(), 2);
    QCOMPARE(added.first().at(0).value<RdmEndpointInfo*>(), old.data());
    QCOMPARE(sub->endpoints().keys(), (QList<quint16>{2, 4}));
    QCOMPARE(old->device(), &device);
    QCOMPARE(old->subDevice(), sub);

    auto* replacement = new RdmEndpointInfo(4, &device, sub, sub);
    sub->addEndpoint(4, replacement);
    // Adding under a number in use deletes the former endpoint and takes the new one. The number
    // of entries stays 2, but the signal is sent again so that listeners can pick up the new
    // pointer.
    QVERIFY(!old);
    QCOMPARE(sub->endpoint(4), replacement);
    QCOMPARE(sub->endpointCount(), 2);
    QCOMPARE(added.count(), 3);

    // Endpoints go with their sub-device.
    QPointer<RdmEndpointInfo> held = replacement;
    // One sub-device is held, so the count 0 differs from the total and clears the list.
    device.setSubDeviceCount(0);
    QVERIFY(!held);
}

void TestRdmDevice::recordsAreReplaced()
{
    RdmContainer catalogue;
    RdmDevice device(nullptr, 1, 0, ownUidText, ownUid, nullptr, &catalogue);
    QSignalSpy updated(&device, &RdmSubDevice::rdmDeviceUpdated);
    device.setDimmerInfo(new RdmDimmerInfo);
    device.setDimmerInfo(new RdmDimmerInfo);
    // Handing back the record already held must not delete it, or the device would keep a dangling
    // pointer. It is still announced.
    device.setDimmerInfo(device.dimmerInfo());
    device.setDmxFailModeInfo(new RdmDmxModeInfo);
    device.addNetworkInterface(1, new RdmNetworkInterface(1, 6));
    device.addNetworkInterface(1, new RdmNetworkInterface(1, 7));
    // Three calls for the dimmer, one for the fail mode and two for the interface: replaced and
    // repeated records count like new ones.
    QCOMPARE(updated.count(), 6);
    QVERIFY(device.dimmerInfo());
    QVERIFY(device.hasDmxFailModeInfo());
    QVERIFY(!device.hasDmxStartupModeInfo());
    // The second interface with number 1 took the place of the first, so 7 is read and not 6.
    QCOMPARE(device.networkInterface(1)->hardwareType(), quint16(7));
    QCOMPARE(device.networkInterface(2), nullptr);
}

void TestRdmDevice::customPidValueIsTheAnswer()
{
    RdmContainer catalogue;
    RdmDevice device(nullptr, 1, 0, ownUidText, ownUid, nullptr, &catalogue);
    QCOMPARE(device.customPidValue(0x8001), nullptr);
    device.setCustomPidValue(0x8001, QByteArray("\x01\x02\x03\x04", 4));
    device.setCustomPidValue(0x8001, QByteArray("\x09", 1));
    // The one-byte value replaces the four bytes entirely; nothing of the longer one remains.
    QCOMPARE(*device.customPidValue(0x8001), QByteArray("\x09", 1));
    device.setCustomPidValue(0x8001, QByteArray());
    // An empty value is still an answer: the pointer is valid and the array empty, whereas null
    // means that nothing was stored for this PID.
    QCOMPARE(*device.customPidValue(0x8001), QByteArray());
}

// Without snapshots nothing empties the list: the newest thousand stay, the oldest go.
void TestRdmDevice::statusMessagesKeepTheNewestThousand()
{
    RdmContainer catalogue;
    RdmDevice device(nullptr, 1, 0, ownUidText, ownUid, nullptr, &catalogue);
    QSignalSpy added(&device, &RdmDevice::addMessage);
    // The running number travels in the first data value, so the messages that remain can be told
    // apart.
    for (int i = 0; i < 1005; ++i)
        device.addStatusMessage(new RdmStatusMessage(0, 3, 0x0021, qint16(i), 0, 5));
    QCOMPARE(added.count(), 1005);
    const QList<RdmStatusMessage*> kept = device.statusMessages();
    QCOMPARE(kept.size(), 1000);
    // 1005 - 1000 = 5 messages were dropped from the front, numbers 0 to 4. Each of the 1005 was
    // still announced when it was added.
    QCOMPARE(kept.first()->dataValue1(), qint16(5));
    QCOMPARE(kept.last()->dataValue1(), qint16(1004));
}

void TestRdmDevice::statusMessagesAndIdRequests()
{
    RdmContainer catalogue;
    RdmDevice device(nullptr, 1, 0, ownUidText, ownUid, nullptr, &catalogue);
    QSignalSpy added(&device, &RdmDevice::addMessage);
    auto* message = new RdmStatusMessage(0, 3, 0x0021, 1, 80, 5);
    device.addStatusMessage(message);
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.last().at(0).value<RdmStatusMessage*>(), message);
    QCOMPARE(device.statusMessages(), QList<RdmStatusMessage*>{message});
    device.clearStatusMessages();
    QVERIFY(device.statusMessages().isEmpty());

    // Zero means that the queue is empty, so it cannot serve as a queued id.
    QCOMPARE(device.takeStatusIdRequest(), quint16(0));
    device.queueStatusIdRequest(0x8001, false);
    device.queueStatusIdRequest(0x8002, false);
    device.queueStatusIdRequest(0x8003, true);
    // The flag true puts an id in front of those waiting; the others leave in the order they came.
    QCOMPARE(device.takeStatusIdRequest(), quint16(0x8003));
    QCOMPARE(device.takeStatusIdRequest(), quint16(0x8001));
    QCOMPARE(device.takeStatusIdRequest(), quint16(0x8002));
    QCOMPARE(device.takeStatusIdRequest(), quint16(0));
}

void TestRdmDevice::deviceOutlivesItsNode()
{
    RdmContainer catalogue;
    // On the heap so that the test decides the order: the network and its nodes go first, the
    // device after them.
    auto* network = new NetworkDeviceData;
    const QHostAddress address(QStringLiteral("127.0.0.6"));
    network->processArtPollReply(pollReply(1, 4), address, ArtNet::Port);
    auto* device = new RdmDevice(network->findPeer(address), 1, 0, ownUidText, ownUid, nullptr, &catalogue);
    device->addStatusMessage(new RdmStatusMessage(0, 2, 1, 0, 0, 0));
    device->createSubDevice(1);
    // Gives the device nested children, so that its deletion without a node also has sub-devices
    // and sensors to clear away.
    device->subDevice(1)->setSensorCount(2);
    delete network;
    // The device must notice that the node is gone and return null instead of a stale pointer.
    QCOMPARE(device->gatewayNode(), nullptr);
    // Requests still find their way to the node's address.
    QCOMPARE(device->nodeAddress(), address);
    delete device;
}

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestRdmDevice)
#include "tst_rdmdevice.moc"
