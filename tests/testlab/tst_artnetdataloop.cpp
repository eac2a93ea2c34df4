/*
 * Exercises an ArtNetDataLoop on a real engine whose fake transport records what is sent and lets
 * the tests inject what arrives. init() gives every test a fresh transport and a bound engine,
 * with the time scale at a tenth, and cleanup() deletes the engine and puts the scale back. The
 * tests cover the prepared send pattern, a complete run of five ticks and a stop in mid-run. Each
 * builds its loop as a local on the shared engine, so the loop is gone before the engine is
 * deleted.
 */
#include "ArtNetDataLoop.h"
#include "ArtNetEngine.h"
#include "ArtNetFakeTransport.h"
#include "TestLabHooks.h"

#include <QtTest>
#include <cstring>

namespace {
// The port address is split into SubUni (low byte) and Net (the rest), so 14 becomes 14 and 0. The
// length goes into the header alone: all 512 data bytes are filled and returned whatever it says,
// which lets a test send a packet with a short Length.
QByteArray artDmx(int portAddress, quint8 fill, int length = 512)
{
    ArtDmx dmx;
    std::memset(&dmx, 0, sizeof dmx);
    std::memcpy(dmx.ID, "Art-Net", 8);
    // The opcode is 0x5000, low byte first; byte 0 stays zero from the memset.
    dmx.OpCode[1] = 0x50;
    dmx.ProtVerLo = 14;
    dmx.SubUni = quint8(portAddress & 0xff);
    dmx.Net = quint8(portAddress >> 8);
    dmx.LengthHi = quint8(length >> 8);
    dmx.Length = quint8(length & 0xff);
    std::memset(dmx.Data, fill, 512);
    return QByteArray(reinterpret_cast<const char*>(&dmx), sizeof dmx);
}

QByteArray data(const ArtDmx& dmx)
{
    return QByteArray(reinterpret_cast<const char*>(dmx.Data), 512);
}
} // namespace

// The Art-Net loop of the DMX production tests over the real engine and a
// transport without a network.
class TestArtNetDataLoop : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void patternRecords();
    void ticksSendsAndReceives();
    void stopEndsWithoutFinishing();

private:
    ArtNetFakeTransport* m_transport = nullptr;
    ArtNetEngine* m_engine = nullptr;
};

void TestArtNetDataLoop::init()
{
    TestLabHooks::setTimeScale(0.1);
    m_transport = new ArtNetFakeTransport;
    m_engine = new ArtNetEngine(QHostAddress("127.0.0.1"), 6454, 6, false, m_transport);
    m_engine->setBroadcastAddress("127.255.255.255");
    QVERIFY(m_engine->bindSockets());
}

void TestArtNetDataLoop::cleanup()
{
    delete m_engine;
    m_engine = nullptr;
    TestLabHooks::setTimeScale(1.0);
}

void TestArtNetDataLoop::patternRecords()
{
    ArtNetDataLoop loop(m_engine, 14, 200);
    const ArtDmx& record = loop.sent(13);
    const QByteArray bytes(reinterpret_cast<const char*>(&record), sizeof record);
    QCOMPARE(bytes.left(18), QByteArray("Art-Net\0\x00\x50\x00\x0e\x00\x00\x0d\x00\x02\x00", 18));
    QCOMPARE(quint8(record.Data[0]), quint8(13));
    // The slots checked fit port plus slot number modulo 256: 13 + 242 = 255, and 13 + 243 = 256
    // wraps to 0.
    QCOMPARE(quint8(record.Data[242]), quint8(255));
    QCOMPARE(quint8(record.Data[243]), quint8(0));
    QCOMPARE(data(loop.received(13)), QByteArray(512, '\0'));
}

void TestArtNetDataLoop::ticksSendsAndReceives()
{
    ArtNetDataLoop loop(m_engine, 14, 200);
    QSignalSpy progress(&loop, &ArtNetDataLoop::stepProgress);
    QSignalSpy finished(&loop, &ArtNetDataLoop::finished);
    const QHostAddress node("127.0.10.3");
    const QHostAddress sender("127.0.10.4");
    // Injecting from inside the loop's own progress signal ties each packet to a tick number
    // instead of to the clock.
    connect(&loop, &ArtNetDataLoop::stepProgress, this, [&](int tick, int) {
        if (tick == 1) {
            // Before tick 3: cleared by the buffer reset.
            m_transport->inject(artDmx(2, 0x11), sender, 6454);
        } else if (tick == 3) {
            m_transport->inject(artDmx(5, 0x22), sender, 6454);
            // Port 14 is one past the last of the loop's 14 ports (0 to 13), so this packet must
            // leave no trace.
            m_transport->inject(artDmx(14, 0x33), sender, 6454);
            m_transport->inject(artDmx(6, 0x44), sender, 6454);
            // A later packet replaces all 512 bytes, whatever its Length says.
            QByteArray shorter = artDmx(6, 0x00, 2);
            // The data starts at byte 18, after the header, so these are the first two slots.
            shorter[18] = 1;
            shorter[19] = 2;
            m_transport->inject(shorter, sender, 6454);
        }
    });
    m_transport->sent.clear();
    loop.start(4, node);
    QVERIFY(finished.wait(2000));
    QCOMPARE(finished.count(), 1);
    QVERIFY(!loop.isRunning());

    // One signal for each tick from 0 to 4, and below one packet per tick, each equal to the
    // record prepared for port 4.
    QCOMPARE(progress.count(), 5);
    for (int tick = 0; tick < 5; ++tick)
        QCOMPARE(progress.at(tick), QVariantList({tick, 4}));
    const QByteArray pattern(reinterpret_cast<const char*>(&loop.sent(4)), sizeof(ArtDmx));
    QCOMPARE(m_transport->sent.size(), 5);
    for (const ArtNetFakeTransport::Sent& sent : qAsConst(m_transport->sent)) {
        QCOMPARE(sent.address, node);
        QCOMPARE(sent.port, quint16(6454));
        QCOMPARE(sent.data, pattern);
    }

    QCOMPARE(data(loop.received(2)), QByteArray(512, '\0'));
    QCOMPARE(data(loop.received(5)), QByteArray(512, '\x22'));
    QByteArray expected(512, '\0');
    expected[0] = 1;
    expected[1] = 2;
    QCOMPARE(data(loop.received(6)), expected);
    QCOMPARE(loop.ports(), 14);
    for (int port : {0, 1, 3, 4, 7, 13})
        QCOMPARE(data(loop.received(port)), QByteArray(512, '\0'));
}

void TestArtNetDataLoop::stopEndsWithoutFinishing()
{
    ArtNetDataLoop loop(m_engine, 14, 200);
    QSignalSpy finished(&loop, &ArtNetDataLoop::finished);
    QSignalSpy progress(&loop, &ArtNetDataLoop::stepProgress);
    loop.start(0, QHostAddress("127.0.10.2"));
    QVERIFY(progress.wait(1000));
    loop.stop();
    // The loop was running when it was stopped, so this count must still hold after the 200 ms
    // wait.
    const int sent = m_transport->sent.size();
    QTest::qWait(200);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(m_transport->sent.size(), sent);
    QCOMPARE(loop.tickCount(), 0);
    // Not listening any more.
    m_transport->inject(artDmx(3, 0x55), QHostAddress("127.0.10.2"), 6454);
    // Gives anything still queued a chance to land before the buffer is checked.
    QCoreApplication::processEvents();
    QCOMPARE(data(loop.received(3)), QByteArray(512, '\0'));
}

QTEST_GUILESS_MAIN(TestArtNetDataLoop)
#include "tst_artnetdataloop.moc"
