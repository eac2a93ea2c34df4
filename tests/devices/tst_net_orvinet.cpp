/*
 * Runs the discovery engine, the text command engine and the Art-Net engine against plain sockets
 * that play the nodes and the asking program. A detect travels from a node socket through
 * OrvinetEngine into the registry, which makes devices and peers from it. A text command travels
 * from the asker through UdpMessageEngine to the registry, which sends a reply back the same way
 * and, when the command is valid, an ArtCommand through ArtNetEngine. Everything shares one
 * thread, so waits have to run the event loop for the engines to work at all.
 */
#include "ArtNetEngine.h"
#include "ArtNetMetaTypes.h"
#include "LoopbackNamespace.h"
#include "NetworkDevice.h"
#include "NetworkDeviceData.h"
#include "NetworkPeer.h"
#include "OperatorWarning.h"
#include "OrvinetEngine.h"
#include "UdpMessageEngine.h"
#include "ZarbNode.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QSettings>
#include <QUdpSocket>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {
// Waits for the next datagram on the socket; a null datagram when none came in time.
QNetworkDatagram nextDatagram(QUdpSocket& socket, int timeoutMs = 3000)
{
    // The wait is cut into 5 ms pieces that each run the event loop, since the engines under test
    // answer from this same thread. On a timeout the null datagram has empty data, so the caller's
    // comparison fails instead of blocking.
    QElapsedTimer timer;
    timer.start();
    while (!socket.hasPendingDatagrams() && timer.elapsed() < timeoutMs)
        QTest::qWait(5);
    return socket.hasPendingDatagrams() ? socket.receiveDatagram() : QNetworkDatagram();
}

// Only the last MAC byte varies, so equal values stand for one device. The address is a number
// with its first part in the top byte: 0x7f000002 is the loopback address ending in 2.
QByteArray detectBytes(quint8 lastMacByte, quint16 productId, quint32 ipv4)
{
    const quint8 mac[6] = {0x02, 0x4b, 0x56, 0x00, 0x02, lastMacByte};
    const OrvinetDetect record = OrvinetRecord::make(0x0700, 2, 4, productId, ipv4, mac);
    return QByteArray(reinterpret_cast<const char*>(&record), sizeof(record));
}

// The engine and both node sockets sit on port 6454 in one process, which an exclusive bind would
// refuse.
QUdpSocket::BindMode shared()
{
    return QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint;
}
} // namespace

// Discovery and text commands on real sockets, inside the tests' private network namespace:
// detects go to 127.255.255.255:7362, nodes listen on 127.0.0.x:6454, commands go to 51000.
class TestNetOrvinet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void detectsOfNodesOnLoopback();
    void nodeCommandsOverUdp_data();
    void nodeCommandsOverUdp();
};

void TestNetOrvinet::initTestCase()
{
    // Never on a real network: only where loopback is the one interface there is.
    if (!onlyLoopbackInterfaces())
        QSKIP("needs a private network namespace with loopback only (scripts/test)");
    registerArtNetMetaTypes();
    // A warning becomes a test failure instead of a box that waits for a click. QFAIL returns only
    // from this lambda, so the running test is marked as failed but continues.
    OperatorWarning::setHandler(
        [](QWidget*, const QString& title, const QString& text) { QFAIL(qPrintable(title + ": " + text)); });
}

void TestNetOrvinet::detectsOfNodesOnLoopback()
{
    OrvinetEngine engine(QHostAddress("127.0.0.1"));
    QVERIFY(engine.bindLimitedBroadcast());
    NetworkDeviceData registry;
    connect(&engine, &OrvinetEngine::receivedOrvinetDetect, &registry,
            &NetworkDeviceData::processOrvinetDetect);
    // Connected after the registry, so by the time the spy counts a record the registry has
    // already handled it.
    QSignalSpy heard(&engine, &OrvinetEngine::receivedOrvinetDetect);

    QUdpSocket node;
    QVERIFY(node.bind(QHostAddress("127.0.0.2"), 0));
    const QHostAddress broadcast("127.255.255.255");
    // One record cut to 25 bytes and one with a byte too many go out ahead of the good one. Had
    // either been accepted, the count would pass 1 and the totals below would not fit.
    node.writeDatagram(detectBytes(1, 8, 0x7f000002).left(25), broadcast, OrvinetEngine::Port);
    node.writeDatagram(detectBytes(1, 8, 0x7f000002) + 'x', broadcast, OrvinetEngine::Port);
    node.writeDatagram(detectBytes(1, 8, 0x7f000002), broadcast, OrvinetEngine::Port);
    QTRY_COMPARE(heard.size(), 1);
    QCOMPARE(heard.first().at(1).value<QHostAddress>(), QHostAddress("127.0.0.2"));
    NetworkPeer* peer = registry.findPeer(QHostAddress("127.0.0.2"));
    QVERIFY(peer && peer->node());
    // The spy has to exist before the next detect: the first record made the node, and the second
    // is the one that asks it to connect.
    QSignalSpy connects(peer->node(), &ZarbNode::connectSocket);
    node.writeDatagram(detectBytes(1, 8, 0x7f000002), broadcast, OrvinetEngine::Port);
    QTRY_COMPARE(connects.size(), 1);
    QVERIFY(peer->node()->isConnectPending());

    // The same MAC from a second address is one device with two addresses.
    QUdpSocket second;
    QVERIFY(second.bind(QHostAddress("127.0.0.3"), 0));
    second.writeDatagram(detectBytes(1, 8, 0x7f000003), QHostAddress("255.255.255.255"), OrvinetEngine::Port);
    QTRY_COMPARE(heard.size(), 3);
    QCOMPARE(registry.devices().size(), 1);
    QCOMPARE(registry.devices().first()->peers().size(), 2);
    // Gives a late signal time to arrive, so that the unchanged count means something.
    QTest::qWait(50);
    QCOMPARE(heard.size(), 3); // the malformed ones were dropped, not late
}

void TestNetOrvinet::nodeCommandsOverUdp_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("reaches"); // the listening node that gets the ArtCommand, or empty
    QTest::newRow("NODE alone") << QByteArray("NODE") << QByteArray("ERROR|UNSUFICIENT_PARAMETERS| 1") << "";
    QTest::newRow("unknown") << QByteArray("NODE|STATUS") << QByteArray("NODE|ERROR|UNKNOWN_PARAMETER|STATUS")
                             << "";
    QTest::newRow("four fields") << QByteArray("NODE|TRIGGER|1|1") << QByteArray("NODE|TRIGGER|PARSE_ERROR")
                                 << "";
    QTest::newRow("bad universe") << QByteArray("NODE|TRIGGER|g|1|1")
                                  << QByteArray("NODE|TRIGGER|INVALID_UNIVERSE") << "";
    // Channels are read as hexadecimal: 201 is 513, one past the 512 channels of a universe, while
    // the 200 of the last row is 512 and accepted.
    QTest::newRow("channel 201") << QByteArray("NODE|TRIGGER|1|201|1")
                                 << QByteArray("NODE|TRIGGER|INVALID_CHANNEL") << "";
    QTest::newRow("channel 0") << QByteArray("NODE|TRIGGER|1|0|1")
                               << QByteArray("NODE|TRIGGER|INVALID_CHANNEL") << "";
    QTest::newRow("bad value") << QByteArray("NODE|TRIGGER|1|1|-") << QByteArray("NODE|TRIGGER|INVALID_VALUE")
                               << "";
    QTest::newRow("lower case, broadcast")
        << QByteArray("NODE|trigger|1|1|1") << QByteArray("NODE|TRIGGER|BCAST|OK") << "127.255.255.255";
    QTest::newRow("empty sixth field")
        << QByteArray("NODE|TRIGGER|1|1|1|") << QByteArray("NODE|TRIGGER|BCAST|OK") << "127.255.255.255";
    QTest::newRow("no address") << QByteArray("NODE|TRIGGER|1|1|1|nohost")
                                << QByteArray("NODE|TRIGGER|INVALID_ADDRESS") << "";
    // Shows how large numbers are cut: universe 10001 is sent as 00 01, its low 16 bits, channel
    // 200 as 02 00, and value 1FF as ff, its low byte.
    QTest::newRow("to a node") << QByteArray("NODE|TRIGGER|10001|200|1FF|127.0.0.2")
                               << QByteArray("NODE|TRIGGER|OK") << "127.0.0.2";
}

void TestNetOrvinet::nodeCommandsOverUdp()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, reply);
    QFETCH(QString, reaches);

    UdpMessageEngine textCommands(QHostAddress("127.0.0.1"));
    QVERIFY(textCommands.connectSocket(UdpMessageEngine::ListenPort));
    ArtNetEngine artNet(QHostAddress("127.0.0.1"), 6454, 6, true);
    artNet.setBroadcastAddress("127.255.255.255");
    QVERIFY(artNet.bindSockets());
    NetworkDeviceData registry;
    connect(&textCommands, &UdpMessageEngine::receivedNodeMessage, &registry,
            &NetworkDeviceData::processUdpNodeMsg);
    connect(&registry, &NetworkDeviceData::sendUdpMessage, &textCommands, &UdpMessageEngine::sendMessage);
    connect(&registry, &NetworkDeviceData::sendArtCommand, &artNet, &ArtNetEngine::sendArtCommand);

    QUdpSocket node2;
    QVERIFY(node2.bind(QHostAddress("127.0.0.2"), 6454, shared()));
    QUdpSocket broadcastNode;
    QVERIFY(broadcastNode.bind(QHostAddress("127.255.255.255"), 6454, shared()));
    QUdpSocket asker;
    // The asker sends from the reply port and listens on it, so one socket is enough for both
    // directions.
    QVERIFY(asker.bind(QHostAddress("127.0.0.9"), UdpMessageEngine::ReplyPort));
    asker.writeDatagram(command, QHostAddress("127.0.0.1"), UdpMessageEngine::ListenPort);

    const QNetworkDatagram answer = nextDatagram(asker);
    QCOMPARE(answer.data(), reply);
    QCOMPARE(answer.senderAddress(), QHostAddress("127.0.0.1"));

    // The ArtCommand goes where it is meant to, and nowhere else.
    QUdpSocket& meant = reaches == "127.0.0.2" ? node2 : broadcastNode;
    QUdpSocket& other = reaches == "127.0.0.2" ? broadcastNode : node2;
    if (reaches.isEmpty()) {
        // There is no packet to wait for, so a fixed wait has to pass before silence on both
        // sockets counts as proof.
        QTest::qWait(100);
        QVERIFY(!node2.hasPendingDatagrams());
        QVERIFY(!broadcastNode.hasPendingDatagrams());
        return;
    }
    const QNetworkDatagram packet = nextDatagram(meant);
    QCOMPARE(packet.data().size(), 528);
    // The length is given because the text holds null bytes and would otherwise end at the first.
    // After the eight-byte name come the ArtCommand opcode 0x2400, low byte first, and protocol
    // version 14, high byte first.
    QCOMPARE(packet.data().mid(0, 12), QByteArray("Art-Net\0\x00\x24\x00\x0e", 12));
    // The last two bytes are the data length, high byte first: 9 covers bytes 16 to 24, and the
    // remaining 503 bytes up to 528 are zero padding.
    QCOMPARE(packet.data().mid(12, 4), QByteArray("\x7f\xf7\x00\x09", 4));
    QCOMPARE(packet.data().mid(16, 4), QByteArray("\x00\x01\x00\x01", 4));
    if (reaches == "127.0.0.2") {
        QCOMPARE(packet.data().mid(20, 5), QByteArray("\x00\x01\x02\x00\xff", 5));
    } else {
        QCOMPARE(packet.data().mid(20, 5), QByteArray("\x00\x01\x00\x01\x01", 5));
    }
    QCOMPARE(packet.data().mid(25), QByteArray(503, '\0'));
    QCOMPARE(packet.destinationPort(), 6454);
    QTest::qWait(50);
    QVERIFY(!other.hasPendingDatagrams());
}

QTEST_MAIN(TestNetOrvinet)
#include "tst_net_orvinet.moc"
