/*
 * Checks how ReceivedUniverses turns ArtDmx records into rows, one for each pair of source and
 * universe, with their packet counts, levels and frame rates. Most tests hand records straight to
 * processArtDmx(); one sends raw datagrams through an engine with a fake transport, connected by
 * signal. The items read their time from fakeNow, which init() sets back before each test and data
 * row, so frame rates come out exact. The helpers build valid frames whose length field can then
 * be falsified.
 */
#include "ArtNetEngine.h"
#include "ArtNetFakeTransport.h"
#include "ArtNetMetaTypes.h"
#include "ArtNetUniverseItem.h"
#include "ReceivedUniverses.h"
#include "UniverseTestPackets.h"

#include <QDomDocument>
#include <QSettings>
#include <QtTest>

#include <cstring>

using namespace UniverseTestPackets;

namespace {
// Milliseconds, moved by hand; time stands still unless a test adds to it.
qint64 fakeNow = 0;
qint64 fakeClock()
{
    return fakeNow;
}

// The Length field (bytes 16 and 17, high byte first) says how many DMX slots follow.
void setLength(ArtDmx& packet, int length)
{
    // 513 becomes high byte 2 and low byte 1. Only the field changes, never the slots, so a length
    // beyond 512 can be claimed without writing past the record.
    packet.LengthHi = quint8(length >> 8);
    packet.Length = quint8(length & 0xff);
}

// Levels 1, 2, 3, ... over the slots, so that a shifted or cut copy shows.
ArtDmx levelRamp(quint16 portAddress, int length)
{
    // All 512 slots are filled whatever length is claimed, so the data behind a short length is
    // not zero. Levels wrap at 256: slot 256 holds 0 and slot 257 holds 1.
    ArtDmx packet = ramp(portAddress, 512);
    setLength(packet, length);
    return packet;
}
} // namespace

// The received universes driven directly: which ArtDmx records and datagrams count, what they
// leave behind (rows, levels, counters, the row signal), clearing, and the project log section.
class TestReceivedUniverses : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void records_data();
    void records();
    void everyLengthField();
    void everyDatagramSize();
    void rowsPerSourceInFirstSeenOrder();
    void clearingForgetsEverySource();
    void projectLogRoundTrip();
};

void TestReceivedUniverses::initTestCase()
{
    // A default QSettings is located by these two names; they keep the clear() in init() to this
    // test's own settings.
    QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
    QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor tst_receiveduniverses"));
    registerArtNetMetaTypes();
    ArtNetUniverseItem::setClock(fakeClock);
}

void TestReceivedUniverses::init()
{
    QSettings().clear();
    fakeNow = 1000000;
}

void TestReceivedUniverses::cleanupTestCase()
{
    ArtNetUniverseItem::setClock(nullptr);
}

void TestReceivedUniverses::records_data()
{
    // The record travels as raw bytes and is copied back into an ArtDmx by records(). Rejected
    // rows carry 0 for universe and channels, although their packet still holds port-address
    // 0x0123.
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("universe");
    QTest::addColumn<int>("channels");

    const ArtDmx good = levelRamp(0x0123, 512);
    QTest::newRow("full frame") << bytes(good) << true << 0x0123 << 512;
    QTest::newRow("one slot") << bytes(levelRamp(0x0123, 1)) << true << 0x0123 << 1;
    QTest::newRow("24 slots") << bytes(levelRamp(7, 24)) << true << 7 << 24;
    QTest::newRow("highest port-address") << bytes(levelRamp(0x7fff, 512)) << true << 0x7fff << 512;

    ArtDmx p = good;
    setLength(p, 0);
    QTest::newRow("no slots") << bytes(p) << false << 0 << 0;
    p = good;
    setLength(p, 513);
    QTest::newRow("513 slots") << bytes(p) << false << 0 << 0;
    p = good;
    setLength(p, 0xffff);
    QTest::newRow("65535 slots") << bytes(p) << false << 0 << 0;

    p = good;
    p.ID[0] = 'a';
    QTest::newRow("identifier first letter") << bytes(p) << false << 0 << 0;
    p = good;
    // The eighth byte is the identifier's terminating zero and is part of the comparison.
    p.ID[7] = 'x';
    QTest::newRow("identifier not terminated") << bytes(p) << false << 0 << 0;
    p = good;
    std::memset(p.ID, 0, sizeof(p.ID));
    QTest::newRow("no identifier") << bytes(p) << false << 0 << 0;

    p = good;
    // The opcode is stored low byte first, so index 1 is the high byte and 0x5000 becomes 0x5100.
    p.OpCode[1] = 0x51;
    QTest::newRow("opcode 0x5100") << bytes(p) << false << 0 << 0;
    p = good;
    p.OpCode[0] = 0x50;
    p.OpCode[1] = 0x00;
    QTest::newRow("opcode bytes swapped") << bytes(p) << false << 0 << 0;
    p = good;
    p.OpCode[0] = 0x00;
    p.OpCode[1] = 0x20;
    QTest::newRow("poll opcode") << bytes(p) << false << 0 << 0;

    // The version bytes are not looked at: a frame of another version is still a frame.
    p = good;
    p.ProtVerLo = 0;
    QTest::newRow("version 0") << bytes(p) << true << 0x0123 << 512;
    p = good;
    p.ProtVerHi = 0xff;
    p.ProtVerLo = 0xff;
    QTest::newRow("version 65535") << bytes(p) << true << 0x0123 << 512;

    // The port-address has 15 bits: the top bit of Net is not part of it.
    p = good;
    // 0x81 without its top bit is 0x01, which with SubUni 0x23 gives 0x0123 again.
    p.Net = 0x81;
    p.SubUni = 0x23;
    QTest::newRow("Net top bit") << bytes(p) << true << 0x0123 << 512;
    p = good;
    p.Net = 0xff;
    p.SubUni = 0xff;
    QTest::newRow("Net 0xff") << bytes(p) << true << 0x7fff << 512;
}

void TestReceivedUniverses::records()
{
    QFETCH(QByteArray, record);
    QFETCH(bool, accepted);
    QFETCH(int, universe);
    QFETCH(int, channels);
    ArtDmx packet;
    std::memcpy(&packet, record.constData(), sizeof(packet));
    const QHostAddress source("10.0.0.9");

    // As the first record of a new source.
    ReceivedUniverses universes;
    QSignalSpy added(&universes, &ReceivedUniverses::universeAdded);
    universes.processArtDmx(packet, source, 6454);
    QCOMPARE(universes.universeCount(), accepted ? 1 : 0);
    QCOMPARE(added.count(), accepted ? 1 : 0);
    if (accepted) {
        QCOMPARE(added.at(0).at(0).toInt(), 0);
        const ArtNetUniverseItem* item = universes.universeAt(0);
        QCOMPARE(int(item->universe()), universe);
        QCOMPARE(int(item->channelCount()), channels);
        QCOMPARE(item->packetCount(), 1);
        QCOMPARE(item->sourceAddress(), source);
        // The record is kept byte for byte: with Net 0x81, universe() reads 0x0123 while the
        // stored packet still holds 0x81.
        QVERIFY(std::memcmp(&item->lastPacket(), &packet, sizeof(packet)) == 0);
    }

    // As a further record of a known source, for a new universe and for a known one.
    ReceivedUniverses known;
    // Level 9 in all slots against the ramp's 1 in the first tells below which record was kept
    // last.
    known.processArtDmx(dmx(0x0500, 512, 9), source, 6454);
    known.processArtDmx(dmx(quint16(universe), 512, 9), source, 6454);
    const int before = known.universeCount();
    // The last row is the universe under test. For a rejected record that is universe 0, while the
    // packet names 0x0123, so letting it in would add a third row and fail the count.
    const ArtNetUniverseItem* sameUniverse = known.universeAt(before - 1);
    QSignalSpy knownAdded(&known, &ReceivedUniverses::universeAdded);
    known.processArtDmx(packet, source, 6454);
    QCOMPARE(known.universeCount(), before);
    QCOMPARE(knownAdded.count(), 0);
    QCOMPARE(sameUniverse->packetCount(), accepted ? 2 : 1);
    QCOMPARE(int(sameUniverse->channelCount()), accepted ? channels : 512);
    QCOMPARE(int(sameUniverse->lastPacket().Data[0]), accepted ? 1 : 9);

    ReceivedUniverses other;
    other.processArtDmx(dmx(0x0500), source, 6454);
    QSignalSpy otherAdded(&other, &ReceivedUniverses::universeAdded);
    // Universes such as 7 or 0x0123 are lower than 0x0500 and still get row 1: rows follow
    // arrival, not number.
    other.processArtDmx(packet, source, 6454);
    QCOMPARE(other.universeCount(), accepted ? 2 : 1);
    QCOMPARE(otherAdded.count(), accepted ? 1 : 0);
    if (accepted) {
        QCOMPARE(otherAdded.at(0).at(0).toInt(), 1);
        QCOMPARE(int(other.universeAt(1)->universe()), universe);
        QCOMPARE(other.universeAt(1)->packetCount(), 1);
    }
}

void TestReceivedUniverses::everyLengthField()
{
    // Length 1..512 counts; 0 and anything above the 512 slots a record holds does not.
    ReceivedUniverses universes;
    const QHostAddress source("10.0.0.9");
    // This first frame is why counted starts at 1 and the shown length at 512.
    universes.processArtDmx(dmx(3, 512, 5), source, 6454);
    ArtNetUniverseItem* item = universes.universeAt(0);
    int counted = 1;
    int shownLength = 512;
    for (int length = 0; length <= 0xffff; ++length) {
        universes.processArtDmx(levelRamp(3, length), source, 6454);
        if (length >= 1 && length <= 512) {
            ++counted;
            shownLength = length;
        }
        // Checked after rejected lengths too: they must leave the count and the last valid length
        // as they were.
        QCOMPARE(item->packetCount(), counted);
        QCOMPARE(int(item->channelCount()), shownLength);
        QCOMPARE(universes.universeCount(), 1);
        if (length == 600)
            length = 0xfffe; // then only the largest
    }
    // The first frame plus the 512 valid lengths.
    QCOMPARE(counted, 513);
    QCOMPARE(shownLength, 512);
}

void TestReceivedUniverses::everyDatagramSize()
{
    // Datagrams through the engine, as the socket hands them over: every size from empty to the
    // largest the engine reads, of a frame that claims all 512 slots. The engine counts only the
    // slots that arrived, so a datagram cut inside the slots is a shorter frame, and one without
    // any slot (18 bytes, the header alone) or cut inside the header is no frame.
    auto* transport = new ArtNetFakeTransport;
    // The fake transport delivers inside inject() on this thread, and the connection below is
    // direct, so results can be compared right after it without running the event loop.
    ArtNetEngine engine(QHostAddress("127.0.0.1"), 6454, 6, false, transport);
    QVERIFY(engine.bindSockets());
    ReceivedUniverses universes;
    connect(&engine, &ArtNetEngine::receivedArtDmx, &universes, &ReceivedUniverses::processArtDmx);

    // 530 bytes: 18 of header and 512 slots.
    const QByteArray full = bytes(levelRamp(0x0042, 512));
    const QHostAddress source("127.0.0.9");
    int counted = 0;
    for (int size = 0; size <= ArtNet::MaxPacketSize; ++size) {
        QByteArray datagram = full.left(size);
        // Beyond 530 bytes the datagram is padded with 0x55, which must not reach the slots or
        // raise the channel count.
        datagram.append(QByteArray(std::max(0, size - full.size()), char(0x55)));
        transport->inject(datagram, source, 6454);
        // A size of 100 leaves 82 slots, the last at level 82; sizes up to 18 give zero or less,
        // and larger ones stop at 512.
        const int arrived = std::min(size - 18, 512);
        if (arrived >= 1)
            ++counted;
        QCOMPARE(universes.universeCount(), counted > 0 ? 1 : 0);
        if (counted == 0)
            continue;
        const ArtNetUniverseItem* item = universes.universeAt(0);
        QCOMPARE(item->packetCount(), counted);
        QCOMPARE(int(item->universe()), 0x0042);
        if (arrived >= 1) {
            QCOMPARE(int(item->channelCount()), arrived);
            // The mask follows the ramp's wrap: with 256 slots the last level is 0.
            QCOMPARE(int(item->lastPacket().Data[arrived - 1]), arrived & 0xff);
        }
    }
    // Sizes 19 to 530 give 512 frames of growing length; the larger, padded sizes each give one
    // full frame.
    QCOMPARE(counted, 512 + (ArtNet::MaxPacketSize - 530));
}

void TestReceivedUniverses::rowsPerSourceInFirstSeenOrder()
{
    ReceivedUniverses universes;
    QSignalSpy added(&universes, &ReceivedUniverses::universeAdded);
    const QHostAddress a("10.0.0.1"), b("10.0.0.2"), c("10.0.0.3");
    // A new universe goes behind the last row of its own source and moves later sources down.
    // After a5 and b1, a2 is announced at row 1 and b1 moves to row 2; c9 then takes row 3 until
    // b7 claims that row and pushes it to 4. Address 0x8005 loses its top bit and counts for
    // universe 5.
    const struct
    {
        QHostAddress source;
        quint16 universe;
        int row; // the row announced, -1 for none
    } steps[] = {
        {a, 5, 0},  {b, 1, 1},       {a, 2, 1},  {c, 9, 3}, {b, 7, 3},
        {a, 5, -1}, {a, 0x8005, -1}, {b, 7, -1}, {a, 3, 2},
    };
    for (const auto& step : steps) {
        universes.processArtDmx(dmx(step.universe), step.source, 6454);
        if (step.row < 0) {
            QCOMPARE(added.count(), 0);
            continue;
        }
        QCOMPARE(added.count(), 1);
        // takeFirst() empties the spy, so the next step again expects exactly one signal or none.
        QCOMPARE(added.takeFirst().at(0).toInt(), step.row);
    }
    const struct
    {
        QHostAddress source;
        quint16 universe;
        int packets;
    } rows[] = {{a, 5, 3}, {a, 2, 1}, {a, 3, 1}, {b, 1, 1}, {b, 7, 2}, {c, 9, 1}};
    // a5 has three packets: its first, its repeat and the one sent as 0x8005.
    QCOMPARE(universes.universeCount(), 6);
    for (int row = 0; row < 6; ++row) {
        QCOMPARE(universes.universeAt(row)->sourceAddress(), rows[row].source);
        QCOMPARE(universes.universeAt(row)->universe(), rows[row].universe);
        QCOMPARE(universes.universeAt(row)->packetCount(), rows[row].packets);
    }
    // Rows on either side of the valid range 0 to 5 give null, not a failed access.
    QVERIFY(!universes.universeAt(6));
    QVERIFY(!universes.universeAt(-1));
}

void TestReceivedUniverses::clearingForgetsEverySource()
{
    ReceivedUniverses universes;
    universes.processArtDmx(dmx(1), QHostAddress("10.0.0.1"), 6454);
    universes.processArtDmx(dmx(2), QHostAddress("10.0.0.2"), 6454);
    // QPointer turns null when its object is destroyed. The check directly after clearing, with no
    // event loop between, demands immediate deletion, not a deferred one.
    QPointer<ArtNetUniverseItem> item = universes.universeAt(1);
    universes.clearUniverses();
    QVERIFY(item.isNull());
    QCOMPARE(universes.universeCount(), 0);
    QVERIFY(!universes.universeAt(0));
    QDomDocument document;
    QVERIFY(!universes.toXml(document).hasChildNodes());

    // A source heard before is new again: its universe is announced at row 0.
    QSignalSpy added(&universes, &ReceivedUniverses::universeAdded);
    universes.processArtDmx(dmx(2), QHostAddress("10.0.0.2"), 6454);
    QCOMPARE(added.count(), 1);
    // Row 0, not its former row 1: the order of sources is forgotten along with the rows.
    QCOMPARE(added.at(0).at(0).toInt(), 0);
    QCOMPARE(universes.universeAt(0)->packetCount(), 1);
}

void TestReceivedUniverses::projectLogRoundTrip()
{
    ReceivedUniverses universes;
    const QHostAddress a("10.0.0.5"), b("192.168.1.20");
    // 60 frames of universe 10 from a in 1500 ms: 40 frames/s. The others stay at their first
    // frame, whose rate is 1 until a second has passed, then 1 / 1.5.
    universes.processArtDmx(dmx(10), a, 6454);
    // Source b speaks between two universes of a, yet the log must group both universes of a in
    // one list ahead of b.
    universes.processArtDmx(dmx(0x0123), b, 6454);
    universes.processArtDmx(dmx(0x7fff), a, 6454);
    for (int i = 1; i < 60; ++i)
        universes.processArtDmx(dmx(10), a, 6454);
    // Moving the clock alone changes the rates: 60 / 1.5 = 40, and a single frame gives 1 / 1.5,
    // so they are worked out when the log is written, not when a frame arrives.
    fakeNow += 1500;

    QDomDocument written;
    QDomElement root = written.createElement(QStringLiteral("Log"));
    // toXml() returns an element and not a document, so it needs a root to hang under.
    written.appendChild(root);
    root.appendChild(universes.toXml(written));

    QDomDocument read;
    // Reading back from text shows what a saved file would hold, including how the numbers were
    // printed.
    QVERIFY(read.setContent(written.toString()));
    const QDomElement data = read.documentElement().firstChildElement();
    QCOMPARE(data.tagName(), QStringLiteral("UniverseData"));
    QCOMPARE(data.attributes().count(), 0);
    const struct
    {
        QString source;
        QList<QPair<int, double>> universes; // id, Fps
    } expected[] = {
        {QStringLiteral("10.0.0.5"), {{10, 40.0}, {0x7fff, 1.0 / 1.5}}},
        {QStringLiteral("192.168.1.20"), {{0x0123, 1.0 / 1.5}}},
    };
    QDomElement list = data.firstChildElement();
    for (const auto& source : expected) {
        QCOMPARE(list.tagName(), QStringLiteral("UniverseList"));
        QCOMPARE(list.attribute(QStringLiteral("SrcIp")), source.source);
        QCOMPARE(list.attributes().count(), 1);
        QDomElement universe = list.firstChildElement();
        for (const auto& expectedUniverse : source.universes) {
            QCOMPARE(universe.tagName(), QStringLiteral("Universe"));
            QCOMPARE(universe.attributes().count(), 2);
            QCOMPARE(universe.attribute(QStringLiteral("id")), QString::number(expectedUniverse.first));
            // QCOMPARE lets doubles differ by about one part in 10^12, so 1 / 1.5 written with six
            // digits as 0.666667 would fail: Fps must be written with nearly full precision.
            QCOMPARE(universe.attribute(QStringLiteral("Fps")).toDouble(), expectedUniverse.second);
            universe = universe.nextSiblingElement();
        }
        // Nothing may follow the expected universes; without this check, extra ones would go
        // unnoticed.
        QVERIFY(universe.isNull());
        list = list.nextSiblingElement();
    }
    QVERIFY(list.isNull());
}

QTEST_MAIN(TestReceivedUniverses)
#include "tst_receiveduniverses.moc"
