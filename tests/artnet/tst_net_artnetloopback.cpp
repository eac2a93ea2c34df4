/*
 * Exchanges real UDP datagrams between an ArtNetEngine and plain sockets that play nodes, pollers
 * and DMX senders on other loopback addresses. The tests build their packets with header(), watch
 * incoming traffic through the engine's signals, and read what it sends with nextOfKind(). Each
 * test starts with a newly bound engine. A listening socket has to be bound before the engine
 * sends, because UDP keeps nothing for a socket that does not exist yet.
 */
#include "ArtNetEngine.h"
#include "ArtNetProtocol.h"
#include "ArtNetUdpTransport.h"
#include "LoopbackNamespace.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QSignalSpy>
#include <QUdpSocket>
#include <QtTest>

#include <cstring>

namespace {

// Builds a packet of size bytes with the common start filled in and the rest zero; the caller sets
// further fields. The size must be at least 12, because byte 11 is written. The OpCode goes low
// byte first, so 0x5000 is stored as 00 50.
QByteArray header(quint16 opCode, int size)
{
    QByteArray bytes(size, '\0');
    // Eight bytes for seven letters: the terminating zero is part of the identifier.
    std::memcpy(bytes.data(), "Art-Net", 8);
    bytes[8] = char(opCode & 0xff);
    bytes[9] = char(opCode >> 8);
    bytes[11] = 14;
    return bytes;
}

// Waits for the next datagram on the socket whose OpCode matches.
QNetworkDatagram nextOfKind(QUdpSocket& socket, quint16 opCode, int timeoutMs = 3000)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram d = socket.receiveDatagram();
            const QByteArray data = d.data();
            // The size check comes first, so bytes 8 and 9 exist. The casts to quint8 keep a byte
            // of 0x80 or more from turning negative. Datagrams of another kind are dropped and
            // cannot be read later.
            if (data.size() >= 10 && quint16(quint8(data[8]) | (quint8(data[9]) << 8)) == opCode)
                return d;
        }
        // Runs the event loop between looks at the socket, which gives the engine the chance to
        // handle traffic and answer.
        QTest::qWait(5);
    }
    // After the timeout the result is empty, so the size checks in the tests fail with 0.
    return QNetworkDatagram();
}

} // namespace

// The engine on a real socket, on loopback only, inside the private network namespace the tests
// run in: one socket on any IPv4 address gets unicast and broadcast traffic and answers polls.
class TestNetArtNetLoopback : public QObject
{
    Q_OBJECT

    ArtNetEngine* m_engine = nullptr;

private slots:
    // A skip at this point skips all tests of the class.
    void initTestCase()
    {
        // Never on a real network: only where loopback is the one interface there is.
        if (!onlyLoopbackInterfaces())
            QSKIP("needs a private network namespace with loopback only (scripts/test)");
        registerArtNetMetaTypes();
    }

    void init()
    {
        m_engine = new ArtNetEngine(QHostAddress("127.0.0.1"), 6454, 6, true);
        m_engine->setBroadcastAddress("127.255.255.255");
        m_engine->setMacAddress("02:4b:56:00:00:01");
        QVERIFY(m_engine->bindSockets());
    }
    void cleanup()
    {
        delete m_engine;
        // One test deletes the engine itself and sets the pointer to null; deleting null here is
        // then harmless.
        m_engine = nullptr;
    }

    void pollWithFlagAnsweredToSenderOnArtNetPort()
    {
        QUdpSocket node; // what a node at 127.0.0.5 listens on
        QVERIFY(node.bind(QHostAddress("127.0.0.5"), 6454,
                          QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
        QUdpSocket poller;
        QVERIFY(poller.bind(QHostAddress("127.0.0.5"), 50000));
        QSignalSpy polls(m_engine, &ArtNetEngine::receivedArtPoll);

        QByteArray poll = header(ArtNet::OpPoll, 14);
        poll[12] = 0x01;
        poller.writeDatagram(poll, QHostAddress("127.0.0.1"), 6454);
        QTRY_COMPARE(polls.count(), 1);
        QCOMPARE(polls.at(0).at(1).value<QHostAddress>(), QHostAddress("127.0.0.5"));
        QCOMPARE(polls.at(0).at(2).value<ushort>(), ushort(50000));

        const QNetworkDatagram reply = nextOfKind(node, ArtNet::OpPollReply);
        QCOMPARE(reply.data().size(), 239);
        QCOMPARE(reply.data().mid(10, 4), QByteArray("\x7f\x00\x00\x01", 4));
        QCOMPARE(reply.data().mid(201, 6), QByteArray("\x02\x4b\x56\x00\x00\x01", 6));
        QCOMPARE(reply.senderPort(), 6454);
        // The reply goes to the sender's address but to port 6454, not to port 50000 the poll came
        // from.
        QVERIFY(!poller.hasPendingDatagrams()); // nothing to the poll's source port
    }

    void pollWithoutFlagAnsweredToBroadcast()
    {
        QSignalSpy polls(m_engine, &ArtNetEngine::receivedArtPoll);
        QSignalSpy replies(m_engine, &ArtNetEngine::receivedArtPollReply);
        QUdpSocket listener; // a second listener on the port sees broadcasts too
        QVERIFY(listener.bind(QHostAddress::AnyIPv4, 6454,
                              QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
        QUdpSocket poller;
        QVERIFY(poller.bind(QHostAddress("127.0.0.5"), 50001));
        poller.writeDatagram(header(ArtNet::OpPoll, 14), QHostAddress("127.255.255.255"), 6454);

        QTRY_COMPARE(polls.count(), 1);
        const QNetworkDatagram reply = nextOfKind(listener, ArtNet::OpPollReply);
        QCOMPARE(reply.data().size(), 239);
        // The engine hears its own broadcast reply on the same socket.
        QTRY_COMPARE(replies.count(), 1);
    }

    void receivesDmxAndSendsFrames()
    {
        QSignalSpy dmx(m_engine, &ArtNetEngine::receivedArtDmx);
        QUdpSocket sender;
        QVERIFY(sender.bind(QHostAddress("127.0.0.6"), 50002));
        QByteArray packet = header(ArtNet::OpDmx, 530);
        // The universe is stored low byte first, 01 02 for 0x0201. Byte 16 is the high byte of the
        // length, 0x0200 = 512, and 18 bytes of header plus 512 of data make the 530.
        packet[14] = 0x01;
        packet[15] = 0x02;
        packet[16] = 0x02;
        packet[18] = char(0xAB);
        sender.writeDatagram(packet, QHostAddress("127.0.0.1"), 6454);
        QTRY_COMPARE(dmx.count(), 1);
        const ArtDmx received = dmx.at(0).at(0).value<ArtDmx>();
        QCOMPARE(ArtNet::portAddressOf(received), quint16(0x0201));
        QCOMPARE(received.Data[0], quint8(0xAB));
        QCOMPARE(dmx.at(0).at(1).value<QHostAddress>(), QHostAddress("127.0.0.6"));
        // Read before the engine sends anything, so it counts just the one packet from the sender.
        QCOMPARE(m_engine->packetCount(), quint64(1));

        QUdpSocket listener;
        QVERIFY(listener.bind(QHostAddress::AnyIPv4, 6454,
                              QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
        m_engine->sendArtDmxPackets(0x100, 0x101, QByteArray(512, char(0x33)));
        const QNetworkDatagram first = nextOfKind(listener, ArtNet::OpDmx);
        const QNetworkDatagram second = nextOfKind(listener, ArtNet::OpDmx);
        QCOMPARE(first.data().size(), 530);
        QCOMPARE(first.data().mid(14, 2), QByteArray("\x00\x01", 2));
        QCOMPARE(second.data().mid(14, 2), QByteArray("\x01\x01", 2));
        QCOMPARE(first.destinationPort(), 6454);
    }

    void burstsArriveWholeAndSilenceIsWatched()
    {
        QSignalSpy dmx(m_engine, &ArtNetEngine::receivedArtDmx);
        QUdpSocket sender;
        QVERIFY(sender.bind(QHostAddress("127.0.0.6"), 50003));
        QByteArray packet = header(ArtNet::OpDmx, 530);
        packet[16] = 0x02;
        // More than one read of the engine takes at a time, sent faster than it reads.
        for (int i = 0; i < 3000; ++i) {
            // Numbers the packets through the universe, so 2999 = 0x0BB7 is sent as b7 0b. The
            // full count and this last number together show that nothing was lost.
            packet[14] = char(i & 0xff);
            packet[15] = char((i >> 8) & 0x7f);
            sender.writeDatagram(packet, QHostAddress("127.0.0.1"), 6454);
        }
        QTRY_COMPARE_WITH_TIMEOUT(dmx.count(), 3000, 5000);
        QCOMPARE(ArtNet::portAddressOf(dmx.last().at(0).value<ArtDmx>()), quint16(2999));

        // After a silence the socket is watched again: a lone datagram arrives promptly.
        QTest::qWait(100);
        dmx.clear();
        QElapsedTimer timer;
        timer.start();
        sender.writeDatagram(packet, QHostAddress("127.0.0.1"), 6454);
        QTRY_COMPARE_WITH_TIMEOUT(dmx.count(), 1, 2000);
        // The wait above allows two seconds, so a slow arrival fails here with its measured time
        // instead of as a missing packet.
        QVERIFY2(timer.elapsed() < 500, qPrintable(QString::number(timer.elapsed())));
    }

    void largeReceiveBuffer()
    {
        auto* transport = qobject_cast<ArtNetUdpTransport*>(m_engine->transport());
        QVERIFY(transport);
        // At least the kernel's default maximum, so a busy network survives a slow moment.
        QVERIFY2(transport->receiveBufferSize() >= 200000,
                 qPrintable(QString::number(transport->receiveBufferSize())));
    }

    void bindFailsWhenPortHeldExclusively()
    {
        // The engine from init() holds port 6454, so it has to go before the exclusive bind below
        // can succeed.
        delete m_engine;
        m_engine = nullptr;
        QUdpSocket holder;
        QVERIFY(holder.bind(QHostAddress::AnyIPv4, 6454, QUdpSocket::DontShareAddress));
        ArtNetEngine engine(QHostAddress("127.0.0.1"), 6454, 6, true);
        QVERIFY(!engine.bindSockets());
        holder.close();
        // The same engine tries again, so a failed bind must leave it able to bind later.
        QVERIFY(engine.bindSockets());
    }
};

// No widgets are used, so the tests run without a display.
QTEST_GUILESS_MAIN(TestNetArtNetLoopback)
#include "tst_net_artnetloopback.moc"
