/*
 * Builds datagrams, injects them into an ArtNetEngine through a fake transport, and checks what
 * the engine counted and which records it signalled. init() makes a new engine for each data row
 * and connectAll() hooks up the signals under test. A test sets m_lastSize before it injects,
 * because the handlers measure the received record against that size. They leave their results in
 * m_emitted and m_failure, which the test reads once inject() has returned, so delivery has to be
 * synchronous.
 */
#include "ArtNetEngine.h"
#include "ArtNetFakeTransport.h"
#include "ArtNetProtocol.h"

#include <QtTest>

#include <cstring>

// Feeds the engine every Art-Net OpCode at every length from 0 to 1228 bytes, with good and
// broken identifiers. Run under AddressSanitizer: the fake transport hands out buffers of exactly
// the datagram's size, so any read past a short datagram aborts the test.
class TestArtNetMalformed : public QObject
{
    Q_OBJECT

    ArtNetFakeTransport* m_transport = nullptr;
    ArtNetEngine* m_engine = nullptr;
    int m_emitted = 0;
    int m_lastSize = 0;
    // Handlers store a message here because a QVERIFY inside a lambda would leave only the lambda,
    // not the test. The test turns a non-empty text into a failure; a later message replaces an
    // earlier one.
    QString m_failure;

    // Whatever a signal carries must be zero beyond the datagram and its counts must fit in it.
    template <typename Record> void checkRecord(const Record& record)
    {
        ++m_emitted;
        const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
        // Starts at the first byte the datagram did not supply. A 20-byte ArtDmx must have bytes
        // 20 to 529 zero; a datagram as long as the record or longer leaves nothing to check.
        for (size_t i = size_t(m_lastSize); i < sizeof(Record); ++i) {
            if (bytes[i] != 0) {
                m_failure = QString("byte %1 of a %2-byte datagram is not zero").arg(i).arg(m_lastSize);
                return;
            }
        }
    }

    // Except for ArtPoll, each handler checks the minimum size first. All of them count the
    // signal, so everyLength() also notices a record dispatched too early or not at all.
    void connectAll()
    {
        connect(m_engine, &ArtNetEngine::receivedArtPoll, this,
                [this](const ArtPoll& r, const QHostAddress&, ushort) { checkRecord(r); });
        connect(m_engine, &ArtNetEngine::receivedArtPollReply, this,
                [this](const ArtPollReply& r, const QHostAddress&, ushort) {
                    checkRecord(r);
                    if (m_lastSize < 239)
                        m_failure = "short ArtPollReply dispatched";
                });
        connect(m_engine, &ArtNetEngine::receivedArtCommand, this,
                [this](const ArtCommand& r, const QHostAddress&, ushort) {
                    if (m_lastSize < 16)
                        m_failure = "short ArtCommand dispatched";
                    // The datagram claimed 0xFFFF, or 65535 bytes, so this value shows what the
                    // engine made of it. For a 100-byte datagram at most 84 may remain, and for 16
                    // bytes only 0.
                    const int length = (r.LengthHi << 8) | r.LengthLo;
                    if (length > 512 || length > m_lastSize - 16)
                        m_failure = QString("ArtCommand length %1 of %2 bytes").arg(length).arg(m_lastSize);
                    // The length field was rewritten; check the bytes after it.
                    ArtCommand copy = r;
                    copy.LengthHi = copy.LengthLo = 0;
                    // The tail check runs only when both length bytes, 14 and 15, lie inside the
                    // datagram. A shorter one has already set m_failure and is merely counted,
                    // which keeps m_emitted equal to the number of signals.
                    if (m_lastSize > 15)
                        checkRecord(copy);
                    else
                        ++m_emitted;
                });
        connect(m_engine, &ArtNetEngine::receivedArtDmx, this,
                [this](const ArtDmx& r, const QHostAddress&, ushort) {
                    if (m_lastSize < 18)
                        m_failure = "short ArtDmx dispatched";
                    // The length must fit both the 512-byte data field and the bytes that arrived
                    // after the 18-byte header: 82 for a 100-byte datagram, 0 for one of exactly
                    // 18.
                    const int length = ArtNet::dmxLengthOf(r);
                    if (length > 512 || length > m_lastSize - 18)
                        m_failure = QString("ArtDmx length %1 of %2 bytes").arg(length).arg(m_lastSize);
                    checkRecord(r);
                });
        connect(m_engine, &ArtNetEngine::receivedArtSync, this,
                [this](const ArtSync& r, const QHostAddress&, ushort) {
                    if (m_lastSize < 14)
                        m_failure = "short ArtSync dispatched";
                    checkRecord(r);
                });
        connect(m_engine, &ArtNetEngine::receivedArtTodData, this,
                [this](const ArtTodData& r, const QHostAddress&, ushort) {
                    if (m_lastSize < 28)
                        m_failure = "short ArtTodData dispatched";
                    // Each UID takes 6 bytes after the 28-byte header. A 100-byte datagram holds
                    // at most 12, since 28 + 72 = 100, and the full 1228 bytes hold 200, although
                    // the injected count byte says 255.
                    if (r.UidCount > 200 || 28 + 6 * r.UidCount > m_lastSize)
                        m_failure =
                            QString("ArtTodData UidCount %1 of %2 bytes").arg(r.UidCount).arg(m_lastSize);
                    ArtTodData copy = r;
                    copy.UidCount = 0;
                    if (m_lastSize > 27)
                        checkRecord(copy);
                    else
                        ++m_emitted;
                });
        connect(m_engine, &ArtNetEngine::receivedArtRdm, this,
                [this](const ArtRdm& r, const QHostAddress&, ushort) {
                    if (m_lastSize < 26)
                        m_failure = "short ArtRdm dispatched";
                    checkRecord(r);
                });
    }

    // A datagram of the given size: identifier, OpCode, then 0xFF so that every length and count
    // field claims as much as it can.
    static QByteArray datagram(quint16 opCode, int size, int idVariant)
    {
        QByteArray bytes(size, char(0xFF));
        // The explicit length keeps the terminating zero, which is part of the identifier. With
        // the OpCode, low byte first, the head is 10 bytes.
        QByteArray head("Art-Net\0", 8);
        head.append(char(opCode & 0xff));
        head.append(char(opCode >> 8));
        if (idVariant == 1)
            head[7] = 'X'; // identifier not zero-terminated
        else if (idVariant == 2)
            head[0] = 'a'; // wrong first letter
        // Sizes below 10 cut the head short, so the copy is limited to the smaller size. Below 8
        // bytes idVariant 1 gives the same bytes as idVariant 0, because the altered byte is cut
        // off.
        std::memcpy(bytes.data(), head.constData(), size_t(std::min(size, int(head.size()))));
        return bytes;
    }

private slots:
    // Qt Test calls this before every test function and every data row, so counts and failures
    // start from zero each time.
    void init()
    {
        m_transport = new ArtNetFakeTransport;
        m_engine = new ArtNetEngine(QHostAddress("127.0.0.1"), 6454, 6, true, m_transport);
        m_engine->setBroadcastAddress("127.255.255.255");
        QVERIFY(m_engine->bindSockets());
        // The connections die with the engine in cleanup(), so they have to be made again here and
        // one signal is never counted twice.
        connectAll();
        m_emitted = 0;
        m_failure.clear();
    }
    void cleanup()
    {
        delete m_engine;
        m_engine = nullptr;
    }

    void everyLength_data()
    {
        QTest::addColumn<int>("opCode");
        QTest::addColumn<int>("minimumDispatched"); // -1: never dispatched
        // Rows with -1 must not raise any of the connected signals, yet their datagrams still
        // count as packets. The byte-swapped row would be dispatched as DMX if the OpCode were
        // read high byte first.
        const struct
        {
            const char* name;
            int opCode;
            int minimum;
        } rows[] = {
            {"OpPoll", 0x2000, 14},
            {"OpPollReply", 0x2100, 239},
            {"OpDiagData", 0x2300, -1},
            {"OpCommand", 0x2400, 16},
            {"OpDataRequest", 0x2700, -1},
            {"OpDataReply", 0x2800, -1},
            {"OpDmx", 0x5000, 18},
            {"OpNzs", 0x5100, -1},
            {"OpSync", 0x5200, 14},
            {"OpAddress", 0x6000, -1},
            {"OpInput", 0x7000, -1},
            {"OpTodRequest", 0x8000, -1},
            {"OpTodData", 0x8100, 28},
            {"OpTodControl", 0x8200, -1},
            {"OpRdm", 0x8300, 26},
            {"OpRdmSub", 0x8400, -1},
            {"OpMedia", 0x9000, -1},
            {"OpMediaPatch", 0x9100, -1},
            {"OpMediaControl", 0x9200, -1},
            {"OpMediaContrlReply", 0x9300, -1},
            {"OpTimeCode", 0x9700, -1},
            {"OpTimeSync", 0x9800, -1},
            {"OpTrigger", 0x9900, -1},
            {"OpDirectory", 0x9a00, -1},
            {"OpDirectoryReply", 0x9b00, -1},
            {"OpVideoSetup", 0xa010, -1},
            {"OpVideoPalette", 0xa020, -1},
            {"OpVideoData", 0xa040, -1},
            {"OpMacMaster", 0xf000, -1},
            {"OpMacSlave", 0xf100, -1},
            {"OpFirmwareMaster", 0xf200, -1},
            {"OpFirmwareReply", 0xf300, -1},
            {"OpFileTnMaster", 0xf400, -1},
            {"OpFileFnMaster", 0xf500, -1},
            {"OpFileFnReply", 0xf600, -1},
            {"OpIpProg", 0xf800, -1},
            {"OpIpProgReply", 0xf900, -1},
            {"unassigned 0x0000", 0x0000, -1},
            {"unassigned 0xffff", 0xffff, -1},
            {"byte-swapped OpDmx", 0x0050, -1},
        };
        for (const auto& row : rows)
            QTest::newRow(row.name) << row.opCode << row.minimum;
    }
    void everyLength()
    {
        QFETCH(int, opCode);
        QFETCH(int, minimumDispatched);
        quint64 expectedCount = 0;
        int expectedEmitted = 0;
        for (int size = 0; size <= 1228; ++size) {
            for (int idVariant = 0; idVariant < 3; ++idVariant) {
                m_lastSize = size;
                m_transport->inject(datagram(quint16(opCode), size, idVariant), QHostAddress("127.0.0.9"),
                                    6454);
                // Checked before the counters so that the handler's specific message is reported
                // rather than a bare count mismatch.
                if (!m_failure.isEmpty())
                    QFAIL(qPrintable(m_failure));
                // Eight bytes of good identifier are enough to be counted, even with no complete
                // OpCode. Over all sizes that makes 1228 - 8 + 1 = 1221 packets, while OpDmx, with
                // minimum 18, signals 1211 times.
                if (idVariant == 0 && size >= 8) {
                    ++expectedCount;
                    if (minimumDispatched >= 0 && size >= minimumDispatched)
                        ++expectedEmitted;
                }
                QCOMPARE(m_engine->packetCount(), expectedCount);
                QCOMPARE(m_emitted, expectedEmitted);
            }
        }
        // Polls are answered (to the broadcast address: Flags 0xFF has bit 0 set, sender known).
        if (opCode == ArtNet::OpPoll)
            QCOMPARE(m_transport->sent.size(), 1228 - 14 + 1);
        else
            QVERIFY(m_transport->sent.isEmpty());
    }

    void longerThanTheBuffer()
    {
        for (int size : {1229, 1500, 9000, 65507}) {
            // The record cannot hold more than 1228 bytes, so the handler must judge UidCount
            // against that limit and not against the injected size. The count byte of 255 has to
            // come out as 200 or less.
            m_lastSize = 1228;
            m_transport->inject(datagram(ArtNet::OpTodData, size, 0), QHostAddress("127.0.0.9"), 6454);
            QVERIFY2(m_failure.isEmpty(), qPrintable(m_failure));
        }
        QCOMPARE(m_emitted, 4);
        QCOMPARE(m_engine->packetCount(), quint64(4));
    }

    void everyOpCodeAtHeaderBoundaries()
    {
        quint64 expectedCount = 0;
        // The counter is an int because a 16-bit one would wrap to 0 after 0xffff and the loop
        // would never end.
        for (int opCode = 0; opCode <= 0xffff; ++opCode) {
            // Size 9 lacks the OpCode's high byte and 10 just completes it. The others are one
            // byte short of the minimums 14, 18, 26, 28 and 239, where a wrong comparison would
            // let a short record through.
            for (int size : {9, 10, 13, 17, 25, 27, 238}) {
                m_lastSize = size;
                m_transport->inject(datagram(quint16(opCode), size, 0), QHostAddress("127.0.0.9"), 6454);
                ++expectedCount;
            }
            if (!m_failure.isEmpty())
                QFAIL(qPrintable(m_failure));
        }
        QCOMPARE(m_engine->packetCount(), expectedCount);
    }
};

QTEST_GUILESS_MAIN(TestArtNetMalformed)
#include "tst_artnetmalformed.moc"
