/*
 * Checks the discovery endpoint over a fake UDP transport, in both directions. Outgoing, the
 * engine announces itself with a fixed-size heartbeat built from its address and MAC, and the
 * tests compare bytes, destination and timing. Incoming, datagrams are queued in the fake and the
 * accepted ones are counted through the engine's detect signal. Sending and receiving both depend
 * on a successful bind, and the periodic heartbeat also waits for a MAC address.
 */
#include "ArtNetMetaTypes.h"
#include "OrvinetDetect.h"
#include "OrvinetEngine.h"
#include "UdpMessageFakeTransport.h"

#include <QtTest>

namespace {
// The program's heartbeat on 127.0.0.1 with MAC 02:00:00:00:00:01.
const QByteArray heartbeat = QByteArray::fromHex("4F7276694E6574000700000200040023"
                                                 "7F000001020000000001");

QByteArray validDetect()
{
    const quint8 mac[6] = {0x02, 0x4b, 0x56, 0x00, 0x00, 0x07};
    const OrvinetDetect record = OrvinetRecord::make(0x0700, 2, 4, 8, 0x7f000002, mac);
    return QByteArray(reinterpret_cast<const char*>(&record), sizeof(record));
}
} // namespace

// The discovery endpoint over a fake socket: what it announces, when, and which datagrams it takes.
class TestOrvinetEngine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerArtNetMetaTypes(); }
    void heartbeatOnlyOnceTheMacIsKnown();
    void heartbeatBytesAndDestination();
    void emptyBroadcastTextMeansLimitedBroadcast();
    void bindsAnyIpv4SharedOn7362();
    void bindFailureIsReportedAndSilent();
    void acceptsOnlyWellFormedDetects_data();
    void acceptsOnlyWellFormedDetects();
    void macTextsOfEitherCase_data();
    void macTextsOfEitherCase();
};

void TestOrvinetEngine::heartbeatOnlyOnceTheMacIsKnown()
{
    auto* transport = new UdpMessageFakeTransport;
    OrvinetEngine engine(QHostAddress("127.0.0.1"), transport);
    engine.setBroadcastAddress("127.255.255.255");
    QVERIFY(engine.bindLimitedBroadcast());
    QVERIFY(!engine.isHeartbeatRunning());
    // Waits longer than one period, so a timer started by the bind alone would have sent something
    // by now.
    QTest::qWait(OrvinetEngine::HeartbeatMs + 200);
    QCOMPARE(transport->sent.size(), 0);

    engine.setMacAddress("02:00:00:00:00:01");
    QVERIFY(engine.isHeartbeatRunning());
    QElapsedTimer timer;
    timer.start();
    // The first heartbeat is due one full period after the MAC is set, not at once, and may be off
    // by 200 ms either way. The 3000 ms limit has to stay above HeartbeatMs plus that margin.
    QTRY_COMPARE_WITH_TIMEOUT(transport->sent.size(), 1, 3000);
    QVERIFY2(qAbs(timer.elapsed() - OrvinetEngine::HeartbeatMs) <= 200,
             qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(transport->sent.first().data, heartbeat);
}

void TestOrvinetEngine::heartbeatBytesAndDestination()
{
    auto* transport = new UdpMessageFakeTransport;
    OrvinetEngine engine(QHostAddress("127.0.0.1"), transport);
    engine.setSubnetMask("255.0.0.0");
    engine.setBroadcastAddress("127.255.255.255");
    engine.setMacAddress("02:00:00:00:00:01");
    engine.sendHeartbeat(); // not bound: nothing
    QCOMPARE(transport->sent.size(), 0);
    QVERIFY(engine.bindLimitedBroadcast());
    engine.sendHeartbeat();
    QCOMPARE(transport->sent.size(), 1);
    // The 26 bytes are the 8-byte magic, four 16-bit numbers, the 4 address bytes and the 6 MAC
    // bytes.
    QCOMPARE(transport->sent.first().data, heartbeat);
    QCOMPARE(transport->sent.first().address, QHostAddress("127.255.255.255"));
    QCOMPARE(transport->sent.first().port, quint16(7362));
    QCOMPARE(engine.subnetMask(), QHostAddress("255.0.0.0"));
}

void TestOrvinetEngine::emptyBroadcastTextMeansLimitedBroadcast()
{
    auto* transport = new UdpMessageFakeTransport;
    OrvinetEngine engine(QHostAddress("127.0.0.1"), transport);
    QCOMPARE(engine.broadcastAddress(), QHostAddress(QHostAddress::Broadcast));
    // A different address is set first, so the check shows that the empty text resets it and does
    // not merely leave the default alone.
    engine.setBroadcastAddress("127.255.255.255");
    engine.setBroadcastAddress("");
    QVERIFY(engine.bindLimitedBroadcast());
    engine.sendHeartbeat();
    QCOMPARE(transport->sent.first().address, QHostAddress("255.255.255.255"));
}

void TestOrvinetEngine::bindsAnyIpv4SharedOn7362()
{
    auto* transport = new UdpMessageFakeTransport;
    OrvinetEngine engine(QHostAddress("127.0.0.1"), transport);
    QVERIFY(!engine.isBound());
    QVERIFY(engine.bindLimitedBroadcast());
    QVERIFY(engine.isBound());
    QCOMPARE(transport->boundAddress, QHostAddress(QHostAddress::AnyIPv4));
    QCOMPARE(transport->boundPort, quint16(7362));
    // The mode is a set of flags, so each one is tested with a mask and further flags would not
    // fail the test.
    QVERIFY(transport->boundMode & QAbstractSocket::ShareAddress);
    QVERIFY(transport->boundMode & QAbstractSocket::ReuseAddressHint);
}

void TestOrvinetEngine::bindFailureIsReportedAndSilent()
{
    auto* transport = new UdpMessageFakeTransport;
    transport->bindFails = true;
    OrvinetEngine engine(QHostAddress("127.0.0.1"), transport);
    // With the MAC set, the failed bind is the only reason left for the engine to stay silent.
    engine.setMacAddress("02:00:00:00:00:01");
    QTest::ignoreMessage(QtDebugMsg, "OrvinetEngine Unable to bind to limited broadcast");
    QVERIFY(!engine.bindLimitedBroadcast());
    QVERIFY(!engine.isBound());
    engine.sendHeartbeat();
    QCOMPARE(transport->sent.size(), 0);
    QSignalSpy detects(&engine, &OrvinetEngine::receivedOrvinetDetect);
    // A well-formed datagram, so it is ignored because the engine is not bound and not because of
    // its content.
    transport->deliver(validDetect());
    QCOMPARE(detects.size(), 0);
}

void TestOrvinetEngine::acceptsOnlyWellFormedDetects_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("accepted");
    const QByteArray valid = validDetect();
    QTest::newRow("valid") << valid << true;
    QByteArray version5 = valid;
    // Offset 13 is the low byte of the version, which turns 4 into 5.
    version5[13] = 5; // judged by the registry, not here
    QTest::newRow("version 5") << version5 << true;
    QTest::newRow("25 bytes") << valid.left(25) << false;
    QTest::newRow("27 bytes") << valid + '\0' << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("one byte") << QByteArray(1, 'O') << false;
    // 26 * 2000 is 52000 bytes. The datagram still begins with a valid record, so only its length
    // can rule it out.
    QTest::newRow("oversized") << valid.repeated(2000) << false;
    QByteArray kind = valid;
    // Offset 9 is the low byte of the kind: 0x0700 becomes 0x0701.
    kind[9] = 0x01;
    QTest::newRow("kind 0x0701") << kind << false;
    QByteArray noNul = valid;
    noNul[7] = 'X';
    QTest::newRow("byte 7 not NUL") << noNul << false;
    QByteArray magic = valid;
    magic[0] = 'o';
    QTest::newRow("wrong magic") << magic << false;
}

void TestOrvinetEngine::acceptsOnlyWellFormedDetects()
{
    QFETCH(QByteArray, datagram);
    QFETCH(bool, accepted);
    auto* transport = new UdpMessageFakeTransport;
    OrvinetEngine engine(QHostAddress("127.0.0.1"), transport);
    QVERIFY(engine.bindLimitedBroadcast());
    QSignalSpy detects(&engine, &OrvinetEngine::receivedOrvinetDetect);
    // The datagram under test, then a valid one from another address: the loop goes on.
    transport->pending.append({datagram, QHostAddress("::ffff:127.0.0.2"), 7362});
    transport->deliver(validDetect(), QHostAddress("127.0.0.3"), 7362);
    // The second datagram is valid in every row, so there is at least one signal. A count of 0
    // would mean that a rejected datagram had stopped the read loop.
    QCOMPARE(detects.size(), accepted ? 2 : 1);
    if (accepted) {
        // The record must come through unchanged. The sender is compared as text because a mapped
        // address would print as ::ffff:127.0.0.2.
        const OrvinetDetect record = detects.first().at(0).value<OrvinetDetect>();
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(&record), sizeof(record)), datagram);
        // An IPv4-mapped sender arrives as plain IPv4.
        QCOMPARE(detects.first().at(1).value<QHostAddress>().toString(), QStringLiteral("127.0.0.2"));
    }
    QCOMPARE(detects.last().at(1).value<QHostAddress>(), QHostAddress("127.0.0.3"));
    QVERIFY(transport->pending.isEmpty());
}

void TestOrvinetEngine::macTextsOfEitherCase_data()
{
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("lower") << "02:4b:56:0a:bc:ff" << QByteArray::fromHex("024b560abcff");
    QTest::newRow("upper") << "02:4B:56:0A:BC:FF" << QByteArray::fromHex("024b560abcff");
    // Groups that are missing count as 0, and the bytes always number six.
    QTest::newRow("short") << "02:4b" << QByteArray::fromHex("024b00000000");
    // "zz" is not hex and "100" does not fit in a byte; both become 0, while the other groups keep
    // their places.
    QTest::newRow("garbage") << "zz:4b:56:100:00:01" << QByteArray::fromHex("004b56000001");
}

void TestOrvinetEngine::macTextsOfEitherCase()
{
    QFETCH(QString, mac);
    QFETCH(QByteArray, bytes);
    OrvinetEngine engine(QHostAddress("10.1.2.3"), new UdpMessageFakeTransport);
    engine.setMacAddress(mac);
    // The text is returned as it was given, in its original case and even if malformed; only the
    // record holds the parsed bytes.
    QCOMPARE(engine.macAddress(), mac);
    const OrvinetDetect& record = engine.detectTemplate();
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(record.mac), 6), bytes);
    // The address comes from the constructor, first octet first, and is in place without a bind.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(record.ipv4), 4), QByteArray::fromHex("0a010203"));
}

QTEST_MAIN(TestOrvinetEngine)
#include "tst_orvinetengine.moc"
