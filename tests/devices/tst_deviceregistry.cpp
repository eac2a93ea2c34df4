/*
 * Feeds hand-built Art-Net poll replies and OrviNet detect records straight into a
 * NetworkDeviceData registry and checks the devices, addresses, nodes and signals that come out.
 * No network traffic is needed: the record builders fill the structs, FakeClock supplies the time,
 * and silenceTick() runs the registry's time-out check on demand. The usual course of a test is to
 * file records, attach signal spies, move the clock or send another record, then compare. Window
 * factory, menu presenter and QSettings are process-wide, so a test that changes one puts it back
 * before it ends.
 */
#include "ArtNetDeviceData.h"
#include "ArtNetMetaTypes.h"
#include "ArtNetProtocol.h"
#include "DeviceMenuPresenter.h"
#include "NetworkDevice.h"
#include "NetworkDeviceData.h"
#include "NetworkPeer.h"
#include "PeerWindowFactory.h"
#include "ZarbDmxNode.h"
#include "ZarbNode.h"

#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {
const QHostAddress node2("127.0.0.2");
const QHostAddress node3("127.0.0.3");

// Builds a poll reply whose MAC ends in 00:00:lastMacByte. detect() below ends its MAC in
// 00:01:lastMacByte, so the same argument gives two different devices unless a test rewrites the
// MAC bytes to make them meet.
ArtPollReply reply(quint8 lastMacByte, quint16 oem = 0x0001, quint8 style = 0)
{
    ArtPollReply r;
    ArtNet::initRecord(r, ArtNet::OpPollReply);
    // strncpy fills the rest of its range with zeros, so this short literal ends up terminated
    // whatever the record held before.
    std::strncpy(r.ShortName, "Node", sizeof(r.ShortName) - 1);
    const quint8 mac[6] = {0x02, 0x4b, 0x56, 0x00, 0x00, lastMacByte};
    std::memcpy(r.MAC, mac, 6);
    // The OEM code travels as two bytes: 0x7F10 becomes 0x7F in OemHi and 0x10 in Oem.
    r.OemHi = quint8(oem >> 8);
    r.Oem = quint8(oem & 0xff);
    r.Style = style;
    r.BindIndex = 1;
    return r;
}

// Builds a detect record. Version and product id go in high byte first, so product 100 is stored
// as 0x00, 0x64 and version 5 as 0x00, 0x05.
OrvinetDetect detect(quint8 lastMacByte, quint16 productId, quint16 version = 4)
{
    OrvinetDetect record;
    // Clears the whole struct first, so that fields no test sets are zero and not stack garbage.
    std::memset(&record, 0, sizeof(record));
    // Eight bytes for seven letters: the terminating zero is part of the magic.
    std::memcpy(record.magic, "OrviNet", 8);
    record.kind[0] = 0x07;
    record.protocol[1] = 2;
    record.version[0] = quint8(version >> 8);
    record.version[1] = quint8(version);
    record.productId[0] = quint8(productId >> 8);
    record.productId[1] = quint8(productId);
    const quint8 mac[6] = {0x02, 0x4b, 0x56, 0x00, 0x01, lastMacByte};
    std::memcpy(record.mac, mac, 6);
    return record;
}

// A clock the test moves by hand.
struct FakeClock
{
    // Held by shared pointer because the registry keeps the clock function: both sides then read
    // the same number, and the function stays usable even after the FakeClock is gone.
    std::shared_ptr<qint64> now = std::make_shared<qint64>(1000000);
    ArtNetDeviceData::Clock clock() const
    {
        // The lambda captures a copy of the pointer, not of the number, so a later advance() shows
        // in the next reading.
        auto shared = now;
        return [shared] { return *shared; };
    }
    // Changes the reading and fires nothing. A test has to call silenceTick() afterwards for the
    // registry to notice that time has passed.
    void advance(qint64 ms) { *now += ms; }
};

// Runs the registry's time-out slot by name through the meta-object, so it need not be public. The
// direct connection makes it finish before the call returns, and callers may compare signals right
// away. A failed QVERIFY here leaves this helper, not the calling test, though the test still
// counts as failed.
void silenceTick(NetworkDeviceData& registry)
{
    QVERIFY(QMetaObject::invokeMethod(&registry, "ArtNetTimerTimedOut", Qt::DirectConnection));
}

// Records the windows it is asked for: one QObject per window, with a close slot.
class RecordedWindow : public QObject
{
    Q_OBJECT
public:
    // Shows that closing happened exactly once, before the object is deleted.
    int closed = 0;
public slots:
    // Has to be a slot: the peer holds this window as a plain QObject pointer, which has no
    // close() of its own, so the call must go through the meta-object.
    void close() { ++closed; }
};

class RecordingWindowFactory : public PeerWindowFactory
{
public:
    // Returns a window without parent and keeps no ownership of it. The test relies on the peer to
    // close and delete it, and watches that through the QPointers.
    QObject* createWindow(NetworkPeer*, Kind kind) override
    {
        kinds << kind;
        auto* window = new RecordedWindow;
        windows << window;
        return window;
    }
    void showWindow(QObject* window) override { shown << window; }

    QList<Kind> kinds;
    // QPointer turns null when its object is deleted, which makes the deletion visible without
    // touching freed memory.
    QList<QPointer<RecordedWindow>> windows;
    QList<QObject*> shown;
};
} // namespace

// QtTest runs the private slots in the order of their declaration and calls a slot ending in _data
// first to fill the table for its test. Each test builds its own registry, so devices do not carry
// over.
class TestDeviceRegistry : public QObject
{
    Q_OBJECT
private slots:
    void oneMacFromTwoAddressesIsOneDevice();
    void twoOemCodesAtOneAddressAreTwoEntries();
    void silenceFailsEveryAddressThenRecoversOnce();
    void styleNames_data();
    void styleNames();
    void newerNodeAnsweringArtNetGetsItsNode_data();
    void newerNodeAnsweringArtNetGetsItsNode();
    void todRequestOnDiscovery_data();
    void todRequestOnDiscovery();
    void todPreferenceIsReadAgain();
    void detectVersionAboveFourIsDropped();
    void secondDetectConnectsTcpNode();
    void monitorNeverConnects();
    void otherProductReplacesTheNode_data();
    void otherProductReplacesTheNode();
    void productWithoutClassLeavesNoNode();
    void connectedCountCountsNewerNodesNotCoreOrMonitor();
    void silenceDisconnectsTcpNodeThroughItsSocket();
    void everyPeerRelaysFailed_data();
    void everyPeerRelaysFailed();
    void findPeerOfAddressOnTwoDevicesIsNull();
    void keepAliveGoesToConnectedTcpNodes();
    void korvaleTimeoutLine();
    void treeRows();
    void windowsAreMadeOnceAndGoWithThePeer();
    void menuGoesToTheInstalledPresenter();
    void manyDistinctMacsStayCheap();
};

// A device is identified by its MAC. The second reply differs in sender address alone, so it must
// add a second peer to the known device and not a second device.
void TestDeviceRegistry::oneMacFromTwoAddressesIsOneDevice()
{
    NetworkDeviceData registry;
    QSignalSpy items(&registry, &NetworkDeviceData::orvinetItemAdded);
    QSignalSpy log(&registry, &NetworkDeviceData::sendArtNetLogMessage);
    registry.processArtPollReply(reply(1), node2, 6454);
    registry.processArtPollReply(reply(1), node3, 6454);
    QCOMPARE(registry.devices().size(), 1);
    NetworkDevice* device = registry.devices().first();
    QCOMPARE(device->mac(), QStringLiteral("02:4b:56:00:00:01"));
    QCOMPARE(device->peers().size(), 2);
    QCOMPARE(registry.deviceMacs(), QStringList{"02:4b:56:00:00:01"});
    QCOMPARE(registry.findDevice("02:4b:56:00:00:01"), device);
    QCOMPARE(registry.findPeer(node3), device->peers().at(1));
    QCOMPARE(device->indexOfPeer(device->peers().at(1)), 1);
    QCOMPARE(registry.indexOfDevice(device), 0);
    // The device first, then its second address.
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0).at(0).value<OrvinetDeviceTreeItem*>(), device);
    QCOMPARE(items.at(1).at(0).value<OrvinetDeviceTreeItem*>(), device->peers().at(1));
    QCOMPARE(log.size(), 2);
    // The message arguments are the event, the source address, the message type and the name of
    // the reply's style. "Node" here is the text for style 0, not the short name, which happens to
    // read the same.
    for (const QList<QVariant>& message : log) {
        QCOMPARE(message.at(0).toString(), QStringLiteral("discovered"));
        QCOMPARE(message.at(2).value<MessageType>(), MessagePlain);
        QCOMPARE(message.at(3).toString(), QStringLiteral("Node"));
    }
    QCOMPARE(log.at(1).at(1).toString(), QStringLiteral("127.0.0.3"));
}

// Within one address, Art-Net entries are told apart by OEM code. Two replies with the same MAC
// and sender but codes 0x0001 and 0x0002 therefore give one device, one peer and two entries.
void TestDeviceRegistry::twoOemCodesAtOneAddressAreTwoEntries()
{
    NetworkDeviceData registry;
    registry.processArtPollReply(reply(1, 0x0001), node2, 6454);
    registry.processArtPollReply(reply(1, 0x0002), node2, 6454);
    QCOMPARE(registry.devices().size(), 1);
    NetworkPeer* peer = registry.findPeer(node2);
    QVERIFY(peer);
    QCOMPARE(registry.devices().first()->peers().size(), 1);
    QCOMPARE(peer->artNetEntries().size(), 2);
    QVERIFY(peer->artNetData(0x0001));
    QVERIFY(peer->artNetData(0x0002));
    // A code that never answered gives null, not an empty entry.
    QVERIFY(!peer->artNetData(0x0003));
}

// Follows two addresses of one device through time-out and return. Failure and recovery are
// reported per address, and once per change of state, not once per check or reply.
void TestDeviceRegistry::silenceFailsEveryAddressThenRecoversOnce()
{
    FakeClock clock;
    NetworkDeviceData registry(nullptr, clock.clock());
    registry.processArtPollReply(reply(1, 0x0001, 1), node2, 6454);
    registry.processArtPollReply(reply(1, 0x0001, 1), node3, 6454);
    // The spies start after the first replies, so the two "discovered" messages are not among
    // those counted.
    QSignalSpy log(&registry, &NetworkDeviceData::sendArtNetLogMessage);
    QSignalSpy changed(&registry, &NetworkDeviceData::dataChanged);

    clock.advance(4000);
    silenceTick(registry);
    QCOMPARE(log.size(), 0); // four seconds are not more than the time-out

    // One more millisecond makes 4001, the first value above the time-out of 4000.
    clock.advance(1);
    silenceTick(registry);
    QCOMPARE(log.size(), 2);
    // Each failed entry also asks the views to refresh, hence two signals for the two addresses.
    QCOMPARE(changed.size(), 2);
    QStringList sources;
    for (const QList<QVariant>& message : log) {
        QCOMPARE(message.at(0).toString(), QStringLiteral("failed"));
        QCOMPARE(message.at(2).value<MessageType>(), MessageFailed);
        QCOMPARE(message.at(3).toString(), QStringLiteral("Server"));
        sources << message.at(1).toString();
    }
    QCOMPARE(sources, (QStringList{"127.0.0.2", "127.0.0.3"}));
    silenceTick(registry);
    QCOMPARE(log.size(), 2); // offline entries do not fail again

    log.clear();
    // Six replies arrive but two messages are expected: the first round brings both entries back
    // online, and the later rounds find them online already.
    for (int round = 0; round < 3; ++round) {
        registry.processArtPollReply(reply(1, 0x0001, 1), node2, 6454);
        registry.processArtPollReply(reply(1, 0x0001, 1), node3, 6454);
    }
    QCOMPARE(log.size(), 2);
    QCOMPARE(log.at(0).at(0).toString(), QStringLiteral("recovered"));
    QCOMPARE(log.at(0).at(1).toString(), QStringLiteral("127.0.0.2"));
    QCOMPARE(log.at(0).at(2).value<MessageType>(), MessageRecovered);
    QCOMPARE(log.at(1).at(1).toString(), QStringLiteral("127.0.0.3"));
}

// Maps the reply's style byte to the name shown in the log. Values without a name, such as 7 and
// 255, give an empty text and must still be logged.
void TestDeviceRegistry::styleNames_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("name");
    QTest::newRow("node") << 0 << "Node";
    QTest::newRow("routing") << 3 << "Routing device";
    QTest::newRow("visualiser") << 6 << "Visualiser / monitor";
    QTest::newRow("7") << 7 << "";
    QTest::newRow("255") << 255 << "";
}

// The short name in the reply stays "Node" in every row, so a name like "Routing device" can come
// from the style byte alone.
void TestDeviceRegistry::styleNames()
{
    QFETCH(int, style);
    QFETCH(QString, name);
    NetworkDeviceData registry;
    QSignalSpy log(&registry, &NetworkDeviceData::sendArtNetLogMessage);
    registry.processArtPollReply(reply(1, 0x0001, quint8(style)), node2, 6454);
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.first().at(3).toString(), name);
}

// Pairs an OEM code with the product id the registry must derive from it. Product id 0 in the last
// row means that no node is expected.
void TestDeviceRegistry::newerNodeAnsweringArtNetGetsItsNode_data()
{
    QTest::addColumn<quint16>("oem");
    QTest::addColumn<quint16>("productId");
    const QList<QPair<quint16, quint16>> rows{{0x7F10, 69}, {0x7F11, 70}, {0x7F12, 71},
                                              {0x7F13, 72}, {0x7F14, 73}, {0x7F15, 74},
                                              {0x7F16, 82}, {0x7F17, 86}, {0x7F18, 99}};
    // addRow() formats the row name like printf, so the first row is called 0x7F10 and can be
    // picked by that name on the command line.
    for (const auto& row : rows)
        QTest::addRow("0x%04X", row.first) << row.first << row.second;
    QTest::newRow("first-generation DMX8: no node") << quint16(ArtNet::OemOrviNetDmx8) << quint16(0);
}

// A poll reply alone, without any detect record, must be enough to create the node for these OEM
// codes, with the sender as its address and 4 as its version.
void TestDeviceRegistry::newerNodeAnsweringArtNetGetsItsNode()
{
    QFETCH(quint16, oem);
    QFETCH(quint16, productId);
    NetworkDeviceData registry;
    registry.processArtPollReply(reply(9, oem), node2, 6454);
    QCOMPARE(registry.devices().size(), 1);
    NetworkDevice* device = registry.devices().first();
    QCOMPARE(device->peers().size(), 1);
    NetworkPeer* peer = device->peers().first();
    QCOMPARE(device->productId(), productId);
    // The first-generation code files device and peer like the others but creates no node, so the
    // checks of the node are skipped.
    if (productId == 0) {
        QVERIFY(!peer->node());
        return;
    }
    QVERIFY(peer->node());
    QCOMPARE(peer->node()->productId(), productId);
    QCOMPARE(peer->node()->version(), quint16(4));
    QCOMPARE(peer->node()->address(), node2);
    // The node comes in addition to the Art-Net entry and does not replace it.
    QVERIFY(peer->artNetData(oem));
}

// A universe in the expected lists has the low nibble of SubSwitch as its high digit and the low
// nibble of the port's SwOut as its low digit. With SubSwitch 0x13 and SwOut 0x1f that gives 0x3f.
void TestDeviceRegistry::todRequestOnDiscovery_data()
{
    QTest::addColumn<int>("numPorts");
    QTest::addColumn<QByteArray>("portTypes");
    QTest::addColumn<QList<quint8>>("universes");
    // The length is passed because the data contains zero bytes, at which a construction from a
    // plain literal would stop.
    QTest::newRow("two outputs") << 2 << QByteArray("\x80\x80\x00\x00", 4) << QList<quint8>{0x31, 0x32};
    // The skipped port keeps its position: the second port still uses the second SwOut value, so
    // 0x32 remains and not 0x31.
    QTest::newRow("input port skipped") << 2 << QByteArray("\x40\x80\x00\x00", 4) << QList<quint8>{0x32};
    QTest::newRow("four ports") << 4 << QByteArray("\x80\x80\x80\x80", 4)
                                << QList<quint8>{0x31, 0x32, 0x3f, 0x30};
    // The record has room for four ports. A count of five gives no request at all, not one for the
    // first four.
    QTest::newRow("five ports: none") << 5 << QByteArray("\x80\x80\x80\x80", 4) << QList<quint8>{};
    QTest::newRow("no outputs: none") << 2 << QByteArray("\x00\x00\x00\x00", 4) << QList<quint8>{};
}

// Sends the same reply twice and then a changed one, to show that a request goes out for a new or
// different reply but not for a repeat.
void TestDeviceRegistry::todRequestOnDiscovery()
{
    QFETCH(int, numPorts);
    QFETCH(QByteArray, portTypes);
    QFETCH(QList<quint8>, universes);
    NetworkDeviceData registry;
    // Precondition of the next check: with a stored value the default would not be what is tested.
    QVERIFY(!QSettings().contains("RdmGeneralPref/getTod"));
    QVERIFY(registry.requestsTodOnDiscovery()); // "getTod" is on by default
    QSignalSpy tod(&registry, &NetworkDeviceData::requestArtTod);
    ArtPollReply r = reply(1);
    // The port count is split into two bytes like the OEM code, although the values here fit in
    // the low one.
    r.NumPortsHi = quint8(numPorts >> 8);
    r.NumPortsLo = quint8(numPorts);
    std::memcpy(r.PortTypes, portTypes.constData(), 4);
    r.SubSwitch = 0x13; // only the low nibble counts
    const quint8 swOut[4] = {0x01, 0x02, 0x1f, 0x00};
    std::memcpy(r.SwOut, swOut, 4);
    // The request must carry 0x05, so the top bit of this byte is masked off.
    r.NetSwitch = 0x85;
    registry.processArtPollReply(r, node2, 6454);
    registry.processArtPollReply(r, node2, 6454); // unchanged: no second request
    if (universes.isEmpty()) {
        QCOMPARE(tod.size(), 0);
        return;
    }
    QCOMPARE(tod.size(), 1);
    QCOMPARE(tod.first().at(0).value<QList<quint8>>(), universes);
    QCOMPARE(tod.first().at(1).value<uchar>(), uchar(0x05));
    QCOMPARE(tod.first().at(2).value<QHostAddress>(), node2);
    // A changed reply asks again.
    r.ShortName[0] = 'X';
    registry.processArtPollReply(r, node2, 6454);
    QCOMPARE(tod.size(), 2);
}

// Switches the stored preference off and on again. After each change handleSettingsChanged() tells
// the same registry to take the new value over.
void TestDeviceRegistry::todPreferenceIsReadAgain()
{
    NetworkDeviceData registry;
    QSignalSpy tod(&registry, &NetworkDeviceData::requestArtTod);
    ArtPollReply r = reply(1);
    r.NumPortsLo = 1;
    r.PortTypes[0] = 0x80;
    QSettings().setValue("RdmGeneralPref/getTod", false);
    registry.handleSettingsChanged();
    registry.processArtPollReply(r, node2, 6454);
    QCOMPARE(tod.size(), 0);
    QSettings().setValue("RdmGeneralPref/getTod", true);
    registry.handleSettingsChanged();
    // This reply names no output port, so it adds no request even though the preference is on
    // again. The single request counted below comes from the next reply.
    registry.processArtPollReply(reply(2), node3, 6454);
    // A new MAC makes the record a new device. Sent unchanged from the old address it would count
    // as known and ask for nothing.
    r.MAC[5] = 3;
    registry.processArtPollReply(r, QHostAddress("127.0.0.4"), 6454);
    QCOMPARE(tod.size(), 1);
    // Leaves the settings as they were found; todRequestOnDiscovery() insists on the key being
    // absent, also in the next run.
    QSettings().remove("RdmGeneralPref/getTod");
}

// Version 4 is the highest accepted. A record with version 5 is dropped before a device is filed,
// and the same MAC must still be accepted when it comes with version 4.
void TestDeviceRegistry::detectVersionAboveFourIsDropped()
{
    NetworkDeviceData registry;
    // ignoreMessage() also fails the test if this exact text is not printed, so it doubles as a
    // check of the message.
    QTest::ignoreMessage(QtDebugMsg, "Unsuported OrviNet Version 5");
    registry.processOrvinetDetect(detect(1, 8, 5), node2);
    QCOMPARE(registry.devices().size(), 0);
    registry.processOrvinetDetect(detect(1, 8, 4), node2);
    QCOMPARE(registry.devices().size(), 1);
    QCOMPARE(registry.devices().first()->productId(), quint16(8));
}

// The first detect creates the node and leaves it unconnected; the second one asks for the socket.
// A pending attempt ends by itself after the time-out, and a connected node is left alone.
void TestDeviceRegistry::secondDetectConnectsTcpNode()
{
    NetworkDeviceData registry;
    QSignalSpy items(&registry, &NetworkDeviceData::orvinetItemAdded);
    // The sender comes as an IPv6-mapped address, and the peer is then looked up by the plain IPv4
    // form. Without that conversion the second detect would count as another address.
    registry.processOrvinetDetect(detect(1, 8), QHostAddress("::ffff:127.0.0.2"));
    QCOMPARE(items.size(), 1);
    NetworkPeer* peer = registry.findPeer(node2);
    QVERIFY(peer);
    ZarbNode* node = peer->node();
    QVERIFY(node);
    QVERIFY(node->hasTcp());
    QVERIFY(!node->isConnected());
    QVERIFY(!node->isConnectPending());
    QSignalSpy connects(node, &ZarbNode::connectSocket);
    registry.processOrvinetDetect(detect(1, 8), node2);
    QCOMPARE(connects.size(), 1);
    QVERIFY(node->isConnectPending());
    // Started after the node's own timer, so it may read slightly less than the full time-out. The
    // lower bound below takes off a further 50 ms for that.
    QElapsedTimer elapsed;
    elapsed.start();
    QTRY_VERIFY_WITH_TIMEOUT(!node->isConnectPending(), 5000);
    // The time-out is a coarse timer, which Qt may fire up to 5 % early.
    QVERIFY2(elapsed.elapsed() >= ZarbNode::ConnectTimeoutMs * 95 / 100 - 50,
             qPrintable(QString::number(elapsed.elapsed())));
    QCOMPARE(items.size(), 1); // a known node is no new item
    // Once the socket is up, detects change nothing.
    node->setConnected(true);
    registry.processOrvinetDetect(detect(1, 8), node2);
    QCOMPARE(connects.size(), 1);
    QVERIFY(node->isConnected());
}

// Product 35 has a TCP channel yet must not be asked to connect, however often it is detected.
// Four detects go out in total, where an ordinary TCP node would ask at the second.
void TestDeviceRegistry::monitorNeverConnects()
{
    NetworkDeviceData registry;
    registry.processOrvinetDetect(detect(1, 35), node2);
    ZarbNode* node = registry.findPeer(node2)->node();
    QVERIFY(node && node->hasTcp());
    QSignalSpy connects(node, &ZarbNode::connectSocket);
    for (int i = 0; i < 3; ++i)
        registry.processOrvinetDetect(detect(1, 35), node2);
    QCOMPARE(connects.size(), 0);
    QVERIFY(!node->isConnectPending());
    QCOMPARE(registry.findPeer(node2)->childCount(), 0);
}

// Covers changes within a node class and between classes. The last column is the connection state
// expected of the new node right after the second detect.
void TestDeviceRegistry::otherProductReplacesTheNode_data()
{
    QTest::addColumn<quint16>("first");
    QTest::addColumn<quint16>("second");
    QTest::addColumn<bool>("connected");
    // A TCP node is connected by its socket, a node without channel by being announced.
    QTest::newRow("DMX node to DMX node") << quint16(8) << quint16(30) << false;
    QTest::newRow("newer node to newer node") << quint16(69) << quint16(70) << true;
    QTest::newRow("switch to DMX node") << quint16(38) << quint16(8) << false;
}

void TestDeviceRegistry::otherProductReplacesTheNode()
{
    QFETCH(quint16, first);
    QFETCH(quint16, second);
    QFETCH(bool, connected);
    NetworkDeviceData registry;
    registry.processOrvinetDetect(detect(1, first), node2);
    NetworkPeer* peer = registry.findPeer(node2);
    // Guards against reading a deleted object: the pointer turns null by itself once the old node
    // is gone.
    QPointer<ZarbNode> old = peer->node();
    QVERIFY(old);
    QSignalSpy items(&registry, &NetworkDeviceData::orvinetItemAdded);
    registry.processOrvinetDetect(detect(1, second), node2);
    // The peer is announced again although it is not new, because views have to rebuild what lies
    // below it.
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first().at(0).value<OrvinetDeviceTreeItem*>(), peer);
    QVERIFY(peer->node());
    QVERIFY(peer->node() != old);
    QCOMPARE(peer->node()->productId(), second);
    QCOMPARE(peer->node()->isConnected(), connected);
    QCOMPARE(registry.devices().first()->productId(), second);
    // The old node may be deleted later from the event loop, so this waits and lets events run.
    QTRY_VERIFY(old.isNull());
}

// Product 100 has no node class. Device and address are filed all the same, but the product id
// stays 0 until a record with a known product arrives.
void TestDeviceRegistry::productWithoutClassLeavesNoNode()
{
    NetworkDeviceData registry;
    registry.processOrvinetDetect(detect(1, 100), node2);
    QCOMPARE(registry.devices().size(), 1);
    QVERIFY(registry.findPeer(node2));
    QVERIFY(!registry.findPeer(node2)->node());
    QCOMPARE(registry.devices().first()->productId(), quint16(0));
    // A record for a second address of the same device adds the peer and takes the product.
    QSignalSpy items(&registry, &NetworkDeviceData::orvinetItemAdded);
    registry.processOrvinetDetect(detect(1, 8), node3);
    QCOMPARE(items.size(), 1);
    QCOMPARE(registry.devices().first()->peers().size(), 2);
    QCOMPARE(registry.devices().first()->productId(), quint16(8));
    // An address known without node (a loaded project) gets one; the product sticks.
    registry.processOrvinetDetect(detect(1, 0), node2);
    // Product 0 creates no node here either, and it does not overwrite the 8 that came in through
    // the other address.
    QVERIFY(!registry.findPeer(node2)->node());
    QCOMPARE(registry.devices().first()->productId(), quint16(8));
}

// The count is announced from the time-out check and only when it differs from the last one. Of
// the four products, 69 and 8 count once connected; 74 and 35 do not.
void TestDeviceRegistry::connectedCountCountsNewerNodesNotCoreOrMonitor()
{
    NetworkDeviceData registry;
    QSignalSpy count(&registry, &NetworkDeviceData::connectedOrviNetDmxCount);
    registry.processOrvinetDetect(detect(1, 69), node2);
    registry.processOrvinetDetect(detect(2, 74), node3);
    registry.processOrvinetDetect(detect(3, 35), QHostAddress("127.0.0.4"));
    registry.processOrvinetDetect(detect(4, 8), QHostAddress("127.0.0.5"));
    silenceTick(registry);
    QCOMPARE(count.size(), 1);
    QCOMPARE(count.last().at(0).toInt(), 1); // the silent 69 only
    registry.findPeer(QHostAddress("127.0.0.4"))->node()->setConnected(true);
    registry.findPeer(node3)->node()->setConnected(true);
    silenceTick(registry);
    QCOMPARE(count.size(), 1); // neither 35 nor 74 counts
    registry.findPeer(QHostAddress("127.0.0.5"))->node()->setConnected(true);
    silenceTick(registry);
    QCOMPARE(count.size(), 2);
    // Made up of product 69, connected by being announced, and product 8, set connected just
    // above.
    QCOMPARE(count.last().at(0).toInt(), 2);
    QCOMPARE(registry.connectedCount(), 2);
}

// The silence of an Art-Net entry also ends the connection of the node at that address. A node
// with TCP is asked to close through a signal, while a node without channel has its flag cleared
// directly.
void TestDeviceRegistry::silenceDisconnectsTcpNodeThroughItsSocket()
{
    FakeClock clock;
    NetworkDeviceData registry(nullptr, clock.clock());
    registry.processOrvinetDetect(detect(1, 8), node2);
    registry.processArtPollReply(reply(1), node2, 6454); // another MAC: the detect's is 00:01:01
    ArtPollReply dmx8 = reply(1);
    // Changes the MAC to the pattern of detect(), so this reply joins the device made by the
    // detect record.
    dmx8.MAC[4] = 0x01;
    registry.processArtPollReply(dmx8, node2, 6454);
    registry.processOrvinetDetect(detect(2, 69), node3);
    ArtPollReply orviNode = reply(2, ArtNet::OemOrviNode1);
    orviNode.MAC[4] = 0x01;
    registry.processArtPollReply(orviNode, node3, 6454);

    // Looked up by MAC, because node2 now belongs to two devices and findPeer() gives null for
    // such an address.
    NetworkDevice* dmxDevice = registry.findDevice("02:4b:56:00:01:01");
    ZarbNode* tcpNode = dmxDevice->nodeAt(node2);
    ZarbNode* plainNode = registry.findDevice("02:4b:56:00:01:02")->nodeAt(node3);
    QVERIFY(tcpNode && plainNode);
    tcpNode->setConnected(true);
    plainNode->setConnected(true);
    QSignalSpy disconnects(tcpNode, &ZarbNode::disConnectSocket);
    clock.advance(4001);
    silenceTick(registry);
    QCOMPARE(disconnects.size(), 1);
    QVERIFY(tcpNode->isConnected()); // the socket thread clears it when the socket goes
    QVERIFY(!plainNode->isConnected());
}

// Names the three ways in which the device can exist before node2 answers. In the third, node2
// becomes the second address of a known device.
void TestDeviceRegistry::everyPeerRelaysFailed_data()
{
    QTest::addColumn<QString>("madeBy");
    QTest::newRow("discovery record") << "detect";
    QTest::newRow("project file") << "file";
    QTest::newRow("second address of a reply") << "reply";
}

// A peer must pass on the failure of its entries no matter how it was created. Each branch
// prepares the device, then the same poll reply and the same 4001 ms of silence follow.
void TestDeviceRegistry::everyPeerRelaysFailed()
{
    QFETCH(QString, madeBy);
    FakeClock clock;
    NetworkDeviceData registry(nullptr, clock.clock());
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    if (madeBy == "detect") {
        OrvinetDetect record = detect(1, 8);
        // Takes over the MAC of reply(1); otherwise the reply below would open a second device
        // instead of using this peer.
        std::memcpy(record.mac, reply(1).MAC, 6);
        registry.processOrvinetDetect(record, node2);
    } else if (madeBy == "file") {
        QFile file(directory.filePath("networkdata.xml"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            "<NetworkData><NetworkDeviceList><NetworkDevice mac=\"02:4b:56:00:00:01\"><NetworkPeerList>"
            "<NetworkPeer ip=\"127.0.0.2\"/></NetworkPeerList></NetworkDevice></NetworkDeviceList>"
            "</NetworkData>");
        // Closing writes the buffered text to disk before the registry reads the file.
        file.close();
        registry.loadNetworkDeviceData(directory.path());
    } else {
        registry.processArtPollReply(reply(1), node3, 6454);
    }
    QVERIFY(registry.findDevice("02:4b:56:00:00:01"));
    registry.processArtPollReply(reply(1), node2, 6454);
    QCOMPARE(registry.devices().size(), 1);
    QSignalSpy log(&registry, &NetworkDeviceData::sendArtNetLogMessage);
    clock.advance(4001);
    silenceTick(registry);
    QStringList failed;
    for (const QList<QVariant>& message : log) {
        // In the third row node3 falls silent as well, so the list is searched for node2 and not
        // compared as a whole.
        if (message.at(0).toString() == QLatin1String("failed"))
            failed << message.at(1).toString();
    }
    QVERIFY2(failed.contains("127.0.0.2"), qPrintable(failed.join(',')));
}

// An address shared by two MACs has no single answer, so the registry returns null rather than the
// first match. Asking the device itself still works.
void TestDeviceRegistry::findPeerOfAddressOnTwoDevicesIsNull()
{
    NetworkDeviceData registry;
    registry.processOrvinetDetect(detect(1, 8), node2);
    QVERIFY(registry.findPeer(node2));
    registry.processOrvinetDetect(detect(2, 8), node2);
    QCOMPARE(registry.devices().size(), 2);
    QVERIFY(!registry.findPeer(node2));
    QVERIFY(registry.devices().at(1)->peerAt(node2));
}

// Sends one keep-alive round with two TCP nodes, one connected and one idle. The connected node
// sends and its DMX side asks for information; the idle one must stay quiet on both signals.
void TestDeviceRegistry::keepAliveGoesToConnectedTcpNodes()
{
    NetworkDeviceData registry;
    registry.processOrvinetDetect(detect(1, 8), node2);
    registry.processOrvinetDetect(detect(2, 8), node3);
    ZarbNode* connected = registry.findPeer(node2)->node();
    ZarbNode* idle = registry.findPeer(node3)->node();
    connected->setConnected(true);
    QSignalSpy sentConnected(connected, &ZarbNode::sendData);
    QSignalSpy sentIdle(idle, &ZarbNode::sendData);
    // A DMX node asks for its node information and port configuration after the keep-alive.
    QSignalSpy requested(connected->dmxNode(), &ZarbDmxNode::sendData);
    QSignalSpy requestedIdle(idle->dmxNode(), &ZarbDmxNode::sendData);
    QVERIFY(QMetaObject::invokeMethod(&registry, "keepAlive", Qt::DirectConnection));
    QCOMPARE(sentConnected.size(), 1);
    // The hex text spells 20 bytes and is cut to 18, the length of the packet. It begins with the
    // magic and its terminating zero.
    QCOMPARE(sentConnected.first().at(0).toByteArray(),
             QByteArray::fromHex("4F7276694E657400000100020000000000000000").left(18));
    QCOMPARE(sentIdle.size(), 0);
    QCOMPARE(requested.size(), 5);
    QCOMPARE(requested.at(0).at(0).toByteArray().mid(12, 4), QByteArray::fromHex("02000004"));
    // Compared from byte 12 to the end, so this fixes the length too: 12 bytes before and 7 here
    // make 19.
    QCOMPARE(requested.at(4).at(0).toByteArray().mid(12), QByteArray::fromHex("02050004000103"));
    QCOMPARE(requestedIdle.size(), 0);
}

// The time-out clears a different flag depending on the channel. With TCP it ends the pending
// attempt and keeps the connection; without TCP it ends the connection.
void TestDeviceRegistry::korvaleTimeoutLine()
{
    ZarbNode tcp(node2, 8, 2, true);
    tcp.setConnectPending(true);
    tcp.setConnected(true);
    // In the source each pair of backslashes stands for one in the output, and the text has to
    // match exactly.
    QTest::ignoreMessage(QtDebugMsg, "Korvale TIMEOUTED \\\\\\\\\\\\\\\\\\\\\\\\\\\\");
    tcp.korvaleTimeout();
    QVERIFY(!tcp.isConnectPending());
    QVERIFY(tcp.isConnected());

    ZarbNode plain(node2, 1, 2, false);
    plain.setConnected(true);
    QTest::ignoreMessage(QtDebugMsg, "Korvale TIMEOUTED \\\\\\\\\\\\\\\\\\\\\\\\\\\\");
    plain.korvaleTimeout();
    QVERIFY(!plain.isConnected());
}

// Walks the item tree from the registry, its invisible root, over device and address to the DMX
// side and its ports. Row and parent of an item must agree with where its parent lists it, since
// the model builds its indexes from them.
void TestDeviceRegistry::treeRows()
{
    NetworkDeviceData registry;
    registry.processArtPollReply(reply(1), node2, 6454);
    registry.processOrvinetDetect(detect(2, 8), node3);
    QCOMPARE(registry.childCount(), 2);
    QCOMPARE(registry.columnCount(), 2);
    QVERIFY(!registry.parentItem());
    // Asking for a child past the end gives null.
    QVERIFY(!registry.child(2));
    OrvinetDeviceTreeItem* second = registry.child(1);
    QCOMPARE(second->row(), 1);
    QCOMPARE(second->parentItem(), &registry);
    QCOMPARE(second->childCount(), 1);
    OrvinetDeviceTreeItem* peer = second->child(0);
    QCOMPARE(peer->parentItem(), second);
    QCOMPARE(peer->row(), 0);
    QCOMPARE(peer->columnCount(), 2);
    // A DMX node's row is its DMX side, with the product's ports below it.
    QCOMPARE(peer->childCount(), 1);
    OrvinetDeviceTreeItem* dmx = peer->child(0);
    QVERIFY(dmx);
    QCOMPARE(dmx->parentItem(), peer);
    QCOMPARE(dmx->row(), 0);
    QCOMPARE(dmx->childCount(), 4);
    QCOMPARE(dmx->child(3)->parentItem(), dmx);
    QCOMPARE(dmx->child(3)->row(), 3);
    QVERIFY(!peer->child(1));
    // The address heard through Art-Net alone has no node and therefore nothing below it.
    QCOMPARE(registry.child(0)->child(0)->childCount(), 0);
}

// Windows are created on first use, reused afterwards, and closed and deleted together with the
// peer that asked for them.
void TestDeviceRegistry::windowsAreMadeOnceAndGoWithThePeer()
{
    RecordingWindowFactory factory;
    PeerWindowFactory::install(&factory);
    // Kept on the heap so that the test can destroy the registry halfway and look at the windows
    // afterwards.
    auto registry = std::make_unique<NetworkDeviceData>();
    registry->processOrvinetDetect(detect(1, 38), node2);
    NetworkPeer* peer = registry->findPeer(node2);
    // Asking for the window must not create one.
    QVERIFY(!peer->quellonLoadMonitorWindow());
    peer->openQuellonLoadMonitor();
    peer->openQuellonLoadMonitor();
    QCOMPARE(factory.windows.size(), 1);
    QCOMPARE(factory.shown.size(), 2);
    QCOMPARE(factory.shown.at(0), factory.shown.at(1));
    QCOMPARE(peer->quellonLoadMonitorWindow(), factory.windows.first().data());

    // Made for the drop upload: hidden, and the same one the menu shows later.
    QObject* list = peer->ensureQuellonProfileList();
    QCOMPARE(peer->ensureQuellonProfileList(), list);
    QCOMPARE(factory.shown.size(), 2);
    peer->openQuellonProfileList();
    QCOMPARE(factory.shown.last(), list);
    peer->openNodeProfileList();
    peer->resetOrviNode();
    QVERIFY(peer->ensureOrviNodeProfileList());
    QCOMPARE(factory.kinds, (QList<PeerWindowFactory::Kind>{PeerWindowFactory::Kind::QuellonLoadMonitor,
                                                            PeerWindowFactory::Kind::QuellonProfileList,
                                                            PeerWindowFactory::Kind::NodeProfileList,
                                                            PeerWindowFactory::Kind::OrviNodeReset,
                                                            PeerWindowFactory::Kind::OrviNodeProfileList}));

    // Destroying the registry closes the windows at once but only schedules their deletion, so the
    // pointers are still valid in the loop below.
    registry.reset();
    for (const QPointer<RecordedWindow>& window : factory.windows) {
        QVERIFY(window);
        QCOMPARE(window->closed, 1);
    }
    // Delivers the scheduled deletions by hand, since no event loop runs at this point to do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<RecordedWindow>& window : factory.windows)
        QVERIFY(window.isNull());
    // Must come before the factory leaves scope, or the installed pointer would outlive it.
    PeerWindowFactory::install(nullptr);

    // Without a factory there is no window and nothing breaks.
    NetworkDeviceData bare;
    bare.processOrvinetDetect(detect(1, 38), node2);
    bare.findPeer(node2)->openQuellonLoadMonitor();
    QVERIFY(!bare.findPeer(node2)->quellonLoadMonitorWindow());
}

// present() hands the entries to whatever presenter is installed and does not run a callback
// itself. The recorder stores them, so the chosen number changes only when the test calls a
// callback.
void TestDeviceRegistry::menuGoesToTheInstalledPresenter()
{
    struct Recorder : DeviceMenuPresenter
    {
        QList<QList<Entry>> menus;
        void showMenu(const QList<Entry>& entries) override { menus << entries; }
    };
    int chosen = 0;
    const QList<DeviceMenuPresenter::Entry> entries{{"List Profiles", [&chosen] { chosen = 1; }},
                                                    {"Reset device", [&chosen] { chosen = 2; }}};
    DeviceMenuPresenter::present(entries); // none installed: no menu, nothing runs
    QCOMPARE(chosen, 0);
    Recorder recorder;
    DeviceMenuPresenter::install(&recorder);
    DeviceMenuPresenter::present(entries);
    // Takes the local recorder out again before it is destroyed.
    DeviceMenuPresenter::install(nullptr);
    QCOMPARE(recorder.menus.size(), 1);
    QCOMPARE(recorder.menus.first().size(), 2);
    QCOMPARE(recorder.menus.first().at(1).text, QStringLiteral("Reset device"));
    recorder.menus.first().at(1).callback();
    QCOMPARE(chosen, 2);
}

void TestDeviceRegistry::manyDistinctMacsStayCheap()
{
    // Lookups are hashed: filing tens of thousands of devices must not cost quadratic time
    // (a linear walk per reply would take minutes here).
    NetworkDeviceData registry;
    const int count = 40000;
    QElapsedTimer timer;
    timer.start();
    ArtPollReply r = reply(0);
    // Spreads the counter over the last three MAC bytes, giving each device its own MAC. The last
    // value, 39999, is 0x009C3F and yields the ending 00:9c:3f that is looked up below.
    for (int i = 0; i < count; ++i) {
        r.MAC[3] = quint8(i >> 16);
        r.MAC[4] = quint8(i >> 8);
        r.MAC[5] = quint8(i);
        registry.processArtPollReply(r, QHostAddress(quint32(0x0a000000 + i)), 6454);
    }
    QCOMPARE(registry.devices().size(), count);
    QCOMPARE(registry.findDevice("02:4b:56:00:9c:3f")->row(), count - 1);
    QVERIFY(registry.findPeer(QHostAddress(quint32(0x0a000000 + count - 1))));
    // The duration is printed for information and not compared with a limit.
    qDebug() << "filed" << count << "devices in" << timer.elapsed() << "ms";
}

QTEST_MAIN(TestDeviceRegistry)
#include "tst_deviceregistry.moc"
