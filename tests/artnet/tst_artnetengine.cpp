/*
 * Drives the engine through a fake transport, injecting datagrams as if they came from the network
 * and reading what the engine sent from a recorded list. Each test function and data row starts
 * with a new engine, already bound, with a loopback broadcast address. Most expected datagrams are
 * built by header() and then patched at fixed byte offsets, so the tests pin the wire layout and
 * not just the record fields. Received packets are observed through signal spies, which see the
 * signal before inject() returns. A few tests measure real time and allow a margin for it.
 */
#include "ArtNetEngine.h"
#include "ArtNetFakeTransport.h"
#include "ArtNetProtocol.h"

#include <QSignalSpy>
#include <QtTest>

#include <cstring>

namespace {

// Gives a zeroed datagram with the fields common to Art-Net packets. The OpCode is stored low byte
// first: 0x5000 becomes 0x00, 0x50. The size must be at least 10, since bytes 8 and 9 are written
// without a check.
QByteArray header(quint16 opCode, int size)
{
    QByteArray bytes(size, '\0');
    std::memcpy(bytes.data(), "Art-Net", 8);
    bytes[8] = char(opCode & 0xff);
    bytes[9] = char(opCode >> 8);
    // Byte 11 is the low byte of the protocol version. In an ArtPollReply it belongs to the IP
    // address instead, so there the 14 is just an address byte.
    if (size > 11)
        bytes[11] = 14;
    return bytes;
}

// char may be signed, so values from 0x80 up would compare as negative without the cast.
quint8 byteAt(const QByteArray& bytes, int offset)
{
    return quint8(bytes.at(offset));
}

} // namespace

// Checks the engine byte for byte through a fake transport: what it sends, to where, and what it
// makes of what it receives.
class TestArtNetEngine : public QObject
{
    Q_OBJECT

    ArtNetFakeTransport* m_transport = nullptr;
    ArtNetEngine* m_engine = nullptr;

    // Replaces both the engine and the transport. A test that calls it again must create its spies
    // and read m_transport afterwards, as pollNotAnsweredWhenAnsweringOff() does.
    void makeEngine(bool replyToPolls = true)
    {
        delete m_engine;
        m_transport = new ArtNetFakeTransport;
        m_engine = new ArtNetEngine(QHostAddress("127.0.0.1"), 6454, 6, replyToPolls, m_transport);
        m_engine->setBroadcastAddress("127.255.255.255");
        QVERIFY(m_engine->bindSockets());
    }

private slots:
    // The spies store the records in QVariants and one test sends a record through a queued
    // connection; both need the types registered.
    void initTestCase() { registerArtNetMetaTypes(); }
    void init() { makeEngine(); }
    void cleanup()
    {
        delete m_engine;
        // makeEngine() deletes the old pointer before each test, so it has to be null here to
        // prevent a second delete.
        m_engine = nullptr;
    }

    void bindsOneSocketOnTheArtNetPort()
    {
        QCOMPARE(m_transport->bindCount, 1);
        QCOMPARE(m_transport->boundPort, quint16(6454));
        QVERIFY(m_engine->bindSockets()); // rebinding works
        QCOMPARE(m_transport->bindCount, 2);
        // A failed bind is reported through the return value, even on an engine that was bound
        // before.
        m_transport->setBindFails(true);
        QVERIFY(!m_engine->bindSockets());
    }

    void pollWithFlagAnsweredToSenderOnArtNetPort()
    {
        m_engine->setShortName("OrviNet Monitor");
        m_engine->setLongName("Korvale OrviNet Monitor");
        m_engine->setMacAddress("00:11:22:33:44:55");
        QSignalSpy polls(m_engine, &ArtNetEngine::receivedArtPoll);
        QByteArray poll = header(ArtNet::OpPoll, 14);
        // Bit 0 of Flags asks for the reply to go to the sender. Only the address is taken from
        // the sender: the reply goes to port 6454, not to source port 50000.
        poll[12] = 0x01;
        m_transport->inject(poll, QHostAddress("127.0.0.5"), 50000);

        QCOMPARE(polls.count(), 1);
        QCOMPARE(polls.at(0).at(1).value<QHostAddress>(), QHostAddress("127.0.0.5"));
        QCOMPARE(polls.at(0).at(2).value<ushort>(), ushort(50000));
        QCOMPARE(m_transport->sent.size(), 1);
        const ArtNetFakeTransport::Sent& sent = m_transport->sent.at(0);
        QCOMPARE(sent.address, QHostAddress("127.0.0.5"));
        QCOMPARE(sent.port, quint16(6454));
        const QByteArray& r = sent.data;
        QCOMPARE(r.size(), 239);
        QCOMPARE(r.left(8), QByteArray("Art-Net\0", 8));
        QCOMPARE(byteAt(r, 8), quint8(0x00));
        QCOMPARE(byteAt(r, 9), quint8(0x21));
        QCOMPARE(r.mid(10, 4), QByteArray("\x7f\x00\x00\x01", 4)); // IP, first octet first
        // 6454 is 0x1936, so 0x36 comes first.
        QCOMPARE(r.mid(14, 2), QByteArray("\x36\x19", 2));         // port low byte first
        QCOMPARE(byteAt(r, 20), quint8(0x7F));                     // own OEM code 0x7F00
        QCOMPARE(byteAt(r, 21), quint8(0x00));
        QCOMPARE(byteAt(r, 24), quint8(0xF7)); // ESTA id low byte first
        QCOMPARE(byteAt(r, 25), quint8(0x7F));
        QCOMPARE(QByteArray(r.constData() + 26), QByteArray("OrviNet Monitor"));
        QCOMPARE(QByteArray(r.constData() + 44), QByteArray("Korvale OrviNet Monitor"));
        QCOMPARE(byteAt(r, 200), quint8(6)); // style
        QCOMPARE(r.mid(201, 6), QByteArray("\x00\x11\x22\x33\x44\x55", 6));
        QCOMPARE(byteAt(r, 212), quint8(0x08)); // 15-bit port-addresses
        // The 26 bytes from offset 213 complete the 239 and must be sent as zeros.
        QCOMPARE(r.mid(213), QByteArray(26, '\0'));
    }

    void pollWithoutFlagAnsweredToBroadcast()
    {
        // With Flags 0 the reply goes to the broadcast address, although the sender's address is
        // known.
        m_transport->inject(header(ArtNet::OpPoll, 14), QHostAddress("127.0.0.5"), 50000);
        QCOMPARE(m_transport->sent.size(), 1);
        QCOMPARE(m_transport->sent.at(0).address, QHostAddress("127.255.255.255"));
        QCOMPARE(m_transport->sent.at(0).port, quint16(6454));
    }

    void pollNotAnsweredWhenAnsweringOff()
    {
        makeEngine(false);
        QSignalSpy polls(m_engine, &ArtNetEngine::receivedArtPoll);
        QByteArray poll = header(ArtNet::OpPoll, 14);
        poll[12] = 0x01;
        m_transport->inject(poll, QHostAddress("127.0.0.5"), 50000);
        // Switching replies off silences the answer alone; the poll is still reported by its
        // signal.
        QCOMPARE(polls.count(), 1);
        QVERIFY(m_transport->sent.isEmpty());
    }

    void autoPollOncePerSecond_data()
    {
        QTest::addColumn<bool>("limited");
        QTest::addColumn<QStringList>("destinations");
        QTest::newRow("directed") << false << QStringList{"127.255.255.255"};
        QTest::newRow("limited too") << true << QStringList{"127.255.255.255", "255.255.255.255"};
    }
    void autoPollOncePerSecond()
    {
        QFETCH(bool, limited);
        QFETCH(QStringList, destinations);
        m_engine->setLimitedBroadcast(limited);
        // The engine reuses its poll record, so the flag set here would leak into the automatic
        // polls if they did not clear it. The list is then emptied so that the timed polls are
        // counted alone.
        m_engine->sendArtPoll(QHostAddress("127.0.0.9"), true); // leaves Flags bit 0 set
        m_transport->sent.clear();
        m_engine->startAutoPoll();
        QVERIFY(m_engine->isAutoPolling());
        // The first poll may take a full second, and 1500 ms leaves room for a late timer. With
        // the limited broadcast on, a single tick sends two datagrams, the directed one first.
        QTRY_COMPARE_WITH_TIMEOUT(m_transport->sent.size(), destinations.size(), 1500);
        for (int i = 0; i < destinations.size(); ++i) {
            const auto& sent = m_transport->sent.at(i);
            QCOMPARE(sent.address, QHostAddress(destinations.at(i)));
            QCOMPARE(sent.port, quint16(6454));
            QCOMPARE(sent.data, header(ArtNet::OpPoll, 14)); // Flags cleared
        }
        // This wait is much shorter than the second until the next tick, so any extra datagram
        // would mean polling too often.
        QTest::qWait(300);
        QCOMPARE(m_transport->sent.size(), destinations.size()); // not more than once a second
        m_engine->stopAutoPoll();
        QVERIFY(!m_engine->isAutoPolling());
    }

    void forcedDiscoverySends256TodControls()
    {
        m_engine->sendForceDiscovery();
        QCOMPARE(m_transport->sent.size(), 256);
        // One packet goes out for each value of the address byte, in ascending order from 0 to
        // 255. The other bytes stay the same, with byte 22 at 1.
        for (int i = 0; i < 256; ++i) {
            const auto& sent = m_transport->sent.at(i);
            QByteArray expected = header(ArtNet::OpTodControl, 24);
            expected[22] = 1;
            expected[23] = char(i);
            QCOMPARE(sent.data, expected);
            QCOMPARE(sent.address, QHostAddress("127.255.255.255"));
        }
    }

    void dmxPacketsOverPortAddressRange_data()
    {
        QTest::addColumn<uint>("first");
        QTest::addColumn<uint>("last");
        QTest::addColumn<QList<quint16>>("portAddresses");
        // Both ends of the range are included. A last value beyond 0x7fff is cut to it, so 0x7ffe
        // to 0xffffffff gives two packets instead of billions, and a reversed range gives none.
        QTest::newRow("two, net 1") << 0x100u << 0x101u << QList<quint16>{0x100, 0x101};
        QTest::newRow("reversed") << 5u << 3u << QList<quint16>{};
        QTest::newRow("stops at 32767") << 0x7ffeu << 0xffffffffu << QList<quint16>{0x7ffe, 0x7fff};
        QTest::newRow("beyond 15 bits") << 0x8000u << 0x8001u << QList<quint16>{};
    }
    void dmxPacketsOverPortAddressRange()
    {
        QFETCH(uint, first);
        QFETCH(uint, last);
        QFETCH(QList<quint16>, portAddresses);
        QByteArray frame(512, '\0');
        // Multiplying by 7 makes neighbouring slots differ, so data shifted by a byte would be
        // noticed.
        for (int i = 0; i < frame.size(); ++i)
            frame[i] = char(i * 7);
        m_engine->sendArtDmxPackets(first, last, frame);
        QCOMPARE(m_transport->sent.size(), portAddresses.size());
        for (int i = 0; i < portAddresses.size(); ++i) {
            const QByteArray& d = m_transport->sent.at(i).data;
            // 18 header bytes and 512 slots.
            QCOMPARE(d.size(), 530);
            QCOMPARE(d.left(12), header(ArtNet::OpDmx, 12));
            QCOMPARE(byteAt(d, 12), quint8(0)); // sequence
            QCOMPARE(byteAt(d, 13), quint8(0)); // physical
            // The port-address is sent low byte first, 0x7ffe as 0xfe, 0x7f, while the length in
            // bytes 16 and 17 is high byte first, 512 as 0x02, 0x00.
            QCOMPARE(byteAt(d, 14), quint8(portAddresses.at(i) & 0xff));
            QCOMPARE(byteAt(d, 15), quint8(portAddresses.at(i) >> 8));
            QCOMPARE(byteAt(d, 16), quint8(0x02));
            QCOMPARE(byteAt(d, 17), quint8(0x00));
            QCOMPARE(d.mid(18), frame);
            QCOMPARE(m_transport->sent.at(i).address, QHostAddress("127.255.255.255"));
        }
    }

    void dmxTemplateZeroedOnLengthChangeOnly()
    {
        m_engine->sendArtDmxPackets(1, 1, QByteArray(512, char(0xAA)));
        // The datagram stays 530 bytes long for a short frame; only the length field says 24.
        // Slots 24 to 511 must be zero, or the 0xAA of the frame before would still go out.
        m_engine->sendArtDmxPackets(1, 1, QByteArray(24, char(0x11)));
        QByteArray second = m_transport->sent.at(1).data;
        QCOMPARE(byteAt(second, 16), quint8(0));
        QCOMPARE(byteAt(second, 17), quint8(24));
        QCOMPARE(second.mid(18, 24), QByteArray(24, char(0x11)));
        QCOMPARE(second.mid(18 + 24), QByteArray(512 - 24, '\0'));

        // Same length again: slots the frame does not cover keep what the template holds.
        m_engine->sendArtDmxPackets(1, 1, QByteArray(24, char(0x22)));
        QCOMPARE(m_transport->sent.at(2).data.mid(18 + 24), QByteArray(512 - 24, '\0'));
        QCOMPARE(m_transport->sent.at(2).data.mid(18, 24), QByteArray(24, char(0x22)));
    }

    void dmxFrameLongerThan512IsCut()
    {
        // The length field has to be cut along with the data: it says 512, not 600.
        m_engine->sendArtDmxPackets(0, 0, QByteArray(600, char(0x55)));
        const QByteArray d = m_transport->sent.at(0).data;
        QCOMPARE(d.size(), 530);
        QCOMPARE(byteAt(d, 16), quint8(0x02));
        QCOMPARE(byteAt(d, 17), quint8(0x00));
        QCOMPARE(d.mid(18), QByteArray(512, char(0x55)));
    }

    void sendSlotsUseBroadcastForNullAddress_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("size");
        // The sizes are those of the whole records, so a record sent short or with padding fails.
        // Rows 0 and 8 cover two overloads: one sends the caller's record, the other the engine's
        // own.
        QTest::newRow("ArtPoll record") << 0 << 14;
        QTest::newRow("ArtCommand") << 1 << 528;
        QTest::newRow("ArtDmx") << 2 << 530;
        QTest::newRow("ArtPollReply") << 3 << 239;
        QTest::newRow("ArtTodControl") << 4 << 24;
        QTest::newRow("ArtTodRequest record") << 5 << 56;
        QTest::newRow("ArtAddress") << 6 << 107;
        QTest::newRow("ArtTimeCode") << 7 << 19;
        QTest::newRow("ArtPoll template") << 8 << 14;
    }
    void sendSlotsUseBroadcastForNullAddress()
    {
        QFETCH(int, kind);
        QFETCH(int, size);
        // Each kind is sent twice, first with a null address, which means the broadcast address,
        // then to a given one. The list is cleared in between so that index 0 is the packet just
        // sent.
        for (const QHostAddress& to : {QHostAddress(), QHostAddress("127.0.0.7")}) {
            m_transport->sent.clear();
            switch (kind) {
            case 0: {
                ArtPoll r;
                ArtNet::initRecord(r, ArtNet::OpPoll);
                m_engine->sendArtPoll(r, to);
                break;
            }
            case 1: {
                ArtCommand r;
                ArtNet::initRecord(r, ArtNet::OpCommand);
                m_engine->sendArtCommand(r, to);
                break;
            }
            case 2: {
                ArtDmx r;
                ArtNet::initRecord(r, ArtNet::OpDmx);
                m_engine->sendArtDmx(r, to);
                break;
            }
            case 3:
                // The engine's own poll reply serves as the record here, so none has to be built.
                m_engine->sendArtPollReply(m_engine->pollReply(), to);
                break;
            case 4: {
                ArtTodControl r;
                ArtNet::initRecord(r, ArtNet::OpTodControl);
                m_engine->sendArtTodControl(r, to);
                break;
            }
            case 5: {
                ArtTodRequest r;
                ArtNet::initRecord(r, ArtNet::OpTodRequest);
                m_engine->sendArtTodRequest(r, to);
                break;
            }
            case 6: {
                ArtAddress r;
                ArtNet::initRecord(r, ArtNet::OpAddress);
                m_engine->sendArtAddress(r, to);
                break;
            }
            case 7:
                m_engine->sendArtTimeCode(1, to);
                break;
            case 8:
                m_engine->sendArtPoll(to, false);
                break;
            }
            QCOMPARE(m_transport->sent.size(), 1);
            QCOMPARE(m_transport->sent.at(0).data.size(), size);
            QCOMPARE(m_transport->sent.at(0).port, quint16(6454));
            QCOMPARE(m_transport->sent.at(0).address, to.isNull() ? QHostAddress("127.255.255.255") : to);
        }
    }

    void artRdmSentAsMessageLengthPlus40()
    {
        ArtRdm rdm;
        ArtNet::initRecord(rdm, ArtNet::OpRdm);
        rdm.RdmPacket[0] = 0x01;
        // Byte 1 of the RDM packet is the message length, and it sets how much of the record is
        // sent: 24 gives 64 bytes, and 255 gives 295, which is less than the 303 of a full record.
        rdm.RdmPacket[1] = 24;
        m_engine->sendArtRdm(rdm, QHostAddress("127.0.0.8"));
        QCOMPARE(m_transport->sent.at(0).data.size(), 64);
        rdm.RdmPacket[1] = 255; // the largest length byte still stays inside the record
        m_engine->sendArtRdm(rdm, QHostAddress("127.0.0.8"));
        QCOMPARE(m_transport->sent.at(1).data.size(), 295);
    }

    void todRequestFromList()
    {
        m_engine->sendArtTodRequest(QList<quint8>{1, 2, 3}, 0x05, QHostAddress());
        QCOMPARE(m_transport->sent.size(), 1);
        QByteArray expected = header(ArtNet::OpTodRequest, 56);
        // Byte 21 takes the second argument, byte 23 the number of entries, and the entries follow
        // from byte 24.
        expected[21] = 0x05;
        expected[23] = 3;
        expected[24] = 1;
        expected[25] = 2;
        expected[26] = 3;
        QCOMPARE(m_transport->sent.at(0).data, expected);
        QCOMPARE(m_transport->sent.at(0).address, QHostAddress("127.255.255.255"));

        // Entries beyond the count are zero, not left over from the request before.
        m_engine->sendArtTodRequest(QList<quint8>{9}, 0, QHostAddress("127.0.0.3"));
        expected[21] = 0;
        expected[23] = 1;
        expected[24] = 9;
        expected[25] = 0;
        expected[26] = 0;
        QCOMPARE(m_transport->sent.at(1).data, expected);

        // The record has room for 32 entries, 24 + 32 = 56 bytes. A list of 33 is refused as a
        // whole and not cut to 32.
        QList<quint8> full;
        for (int i = 0; i < 32; ++i)
            full << quint8(i);
        m_engine->sendArtTodRequest(full, 0, QHostAddress());
        QCOMPARE(m_transport->sent.size(), 3);
        full << 32;
        m_engine->sendArtTodRequest(full, 0, QHostAddress());
        QCOMPARE(m_transport->sent.size(), 3); // more than 32: nothing
    }

    void broadcastAddressText()
    {
        m_engine->setBroadcastAddress("");
        QCOMPARE(m_engine->broadcastAddress(), QHostAddress("255.255.255.255"));
        m_engine->setBroadcastAddress("127.255.255.255");
        QCOMPARE(m_engine->broadcastAddress(), QHostAddress("127.255.255.255"));
    }

    void controllerUidFromMac_data()
    {
        QTest::addColumn<QString>("mac");
        QTest::addColumn<QByteArray>("uid");
        // The UID starts with three fixed bytes and ends with the last two MAC bytes. The fourth
        // is the fourth MAC byte plus 0x26: 0x33 gives 0x59. In the second row 0xDD + 0x26 is
        // 0x103, which wraps to 0x03 without a carry into 0x1a.
        QTest::newRow("example") << "00:11:22:33:44:55" << QByteArray("\x7f\xf7\x1a\x59\x44\x55", 6);
        QTest::newRow("upper case, wraps")
            << "AA:BB:CC:DD:EE:FF" << QByteArray("\x7f\xf7\x1a\x03\xee\xff", 6);
    }
    void controllerUidFromMac()
    {
        QFETCH(QString, mac);
        QFETCH(QByteArray, uid);
        // Code that holds this pointer sees the new UID after a MAC change, so the engine has to
        // write into the same array and not replace it.
        const quint8* pointer = m_engine->rdmUid();
        m_engine->setMacAddress(mac);
        QCOMPARE(m_engine->rdmUid(), pointer); // changes in place
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(pointer), 6), uid);
        QCOMPARE(m_engine->macAddress(), mac);
    }

    void unparsableMacKeepsPreviousBytes_data()
    {
        QTest::addColumn<QString>("mac");
        QTest::newRow("empty") << "";
        // Accepted text has six groups of hexadecimal digits separated by colons; too few groups,
        // a group of three digits or another separator rejects the whole text.
        QTest::newRow("five bytes") << "00:11:22:33:44";
        QTest::newRow("not hex") << "00:11:22:33:44:zz";
        QTest::newRow("three digits") << "00:11:22:33:44:555";
        QTest::newRow("dashes") << "00-11-22-33-44-55";
    }
    void unparsableMacKeepsPreviousBytes()
    {
        QFETCH(QString, mac);
        m_engine->setMacAddress("00:11:22:33:44:55");
        m_engine->setMacAddress(mac);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(m_engine->rdmUid()), 6),
                 QByteArray("\x7f\xf7\x1a\x59\x44\x55", 6));
        // The MAC address feeds both the UID and the poll reply, so both must stay as they were.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(m_engine->pollReply().MAC), 6),
                 QByteArray("\x00\x11\x22\x33\x44\x55", 6));
    }

    void namesKeepTerminatingZero_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("shortField");
        QTest::newRow("short") << "Desk" << QByteArray("Desk") + QByteArray(14, '\0');
        // The 18-byte field holds 17 characters and a zero, so a name of exactly 18 loses its last
        // letter.
        QTest::newRow("exactly 18") << "ABCDEFGHIJKLMNOPQR"
                                    << QByteArray("ABCDEFGHIJKLMNOPQ") + QByteArray(1, '\0');
        QTest::newRow("longer") << QString(40, 'x') << QByteArray(17, 'x') + QByteArray(1, '\0');
    }
    void namesKeepTerminatingZero()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, shortField);
        m_engine->setShortName(name);
        // The 80 added characters make each row exceed the 64-byte field, so 63 characters must
        // remain.
        m_engine->setLongName(name + QString(80, 'y'));
        const ArtPollReply& r = m_engine->pollReply();
        QCOMPARE(QByteArray(r.ShortName, 18), shortField);
        QCOMPARE(r.LongName[63], '\0');
        QCOMPARE(int(qstrlen(r.LongName)), 63);
    }

    void byteRateAndPacketCount()
    {
        QCOMPARE(m_engine->receivedByteRate(), 0u); // nothing received
        // The wait puts a lower bound on the measured interval, and so an upper bound on the rate:
        // 630 bytes in 20 ms is 31500 bytes/s.
        QTest::qWait(20);
        m_transport->inject(header(ArtNet::OpDmx, 530), QHostAddress("127.0.0.2"), 6454);
        // An unknown OpCode counts in both figures, while a wrong identifier counts in neither.
        // That leaves two packets and 530 + 100 = 630 bytes.
        m_transport->inject(header(0x1234, 100), QHostAddress("127.0.0.2"), 6454); // unknown: counted
        m_transport->inject(QByteArray("Art-Nex\0\0\0", 10), QHostAddress("127.0.0.2"), 6454);
        QCOMPARE(m_engine->packetCount(), quint64(2));
        const quint32 rate = m_engine->receivedByteRate();
        // 630 bytes over the interval since bind (at least 20 ms): at most 31500 bytes/s.
        QVERIFY2(rate > 0 && rate <= 31500, qPrintable(QString::number(rate)));
        // Reading the rate starts a new measurement, so two readers would take bytes from each
        // other. The packet count has its own reset.
        QCOMPARE(m_engine->receivedByteRate(), 0u); // measurement started again
        m_engine->resetPacketCount();
        QCOMPARE(m_engine->packetCount(), quint64(0));
    }

    void byteRateWithinOneMillisecondKeepsCounting()
    {
        // A new engine keeps the time between bind and query as short as possible.
        makeEngine();
        m_transport->inject(header(ArtNet::OpDmx, 530), QHostAddress("127.0.0.2"), 6454);
        // Asked at once: either no millisecond passed (0, keep counting) or a real rate.
        const quint32 first = m_engine->receivedByteRate();
        // After a 0 the bytes must still be held, or the query 5 ms later would have nothing to
        // report. If a millisecond had already passed, the first rate was real and there is
        // nothing more to check.
        if (first == 0) {
            QTest::qWait(5);
            QVERIFY(m_engine->receivedByteRate() > 0);
        }
    }

    void timeCode_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("frames");
        // 999 ms into the second.
        QTest::newRow("film") << 0 << 23;
        QTest::newRow("EBU") << 1 << 24;
        QTest::newRow("drop frame") << 2 << 29;
        QTest::newRow("SMPTE") << 3 << 29;
        QTest::newRow("other") << 9 << 23;
    }
    void timeCode()
    {
        QFETCH(int, type);
        // Before the first restart the time code stands at zero.
        m_engine->sendArtTimeCode(quint8(type), QHostAddress());
        // Everything but the type byte is zero, since the clock has not been started.
        QByteArray expected = header(ArtNet::OpTimeCode, 19);
        expected[18] = char(type);
        QCOMPARE(m_transport->sent.at(0).data, expected);

        m_engine->restartTimeCode();
        QTest::qWait(30);
        m_engine->sendArtTimeCode(quint8(type), QHostAddress("127.0.0.4"));
        const QByteArray d = m_transport->sent.at(1).data;
        QCOMPARE(d.size(), 19);
        QCOMPARE(byteAt(d, 17), quint8(0)); // hours
        QCOMPARE(byteAt(d, 16), quint8(0)); // minutes
        // The upper bound allows for a slow machine: at 30 frames per second the fourth frame
        // starts only after about 133 ms.
        QVERIFY(byteAt(d, 14) <= 3);        // a few frames in
        QCOMPARE(byteAt(d, 18), quint8(type));
    }

    // The position fields for a given run time, per type: the frames of each rate at the end
    // of a second and in its middle, and the hours wrapping after a day.
    void timeCodePosition_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<quint64>("elapsedMs");
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("frames");
        // This makes 3723000 ms. The rows add a part of a second to it, and that part alone gives
        // the frame number.
        const quint64 hms = 3600000ull + 2 * 60000ull + 3 * 1000ull; // 01:02:03
        // Frames are the milliseconds times the rate, divided by 1000 and cut off. With 999 ms, 24
        // per second gives 23.976, so 23, and 25 gives 24.975, so 24.
        QTest::newRow("film, 999 ms") << 0 << hms + 999 << 1 << 2 << 3 << 23;
        QTest::newRow("EBU, 999 ms") << 1 << hms + 999 << 1 << 2 << 3 << 24;
        QTest::newRow("drop frame, 999 ms") << 2 << hms + 999 << 1 << 2 << 3 << 29;
        QTest::newRow("SMPTE, 999 ms") << 3 << hms + 999 << 1 << 2 << 3 << 29;
        QTest::newRow("film, 500 ms") << 0 << hms + 500 << 1 << 2 << 3 << 12;
        QTest::newRow("EBU, 500 ms") << 1 << hms + 500 << 1 << 2 << 3 << 12;
        // The drop-frame type counts 29.97 per second: 500 ms gives 14.985, cut to 14, where the
        // 30 of the next row gives 15. At 34 ms it is 1.019, just past the first frame.
        QTest::newRow("drop frame, 500 ms") << 2 << hms + 500 << 1 << 2 << 3 << 14;
        QTest::newRow("SMPTE, 500 ms") << 3 << hms + 500 << 1 << 2 << 3 << 15;
        QTest::newRow("drop frame, 34 ms") << 2 << quint64(34) << 0 << 0 << 0 << 1;
        QTest::newRow("unknown type counts film") << 7 << hms + 999 << 1 << 2 << 3 << 23;
        // One millisecond before midnight is the highest position, 23:59:59 with frame 29; one
        // millisecond more gives zero in all fields.
        QTest::newRow("last frame of a day") << 3 << 24 * 3600000ull - 1 << 23 << 59 << 59 << 29;
        QTest::newRow("a day wraps to zero") << 1 << 24 * 3600000ull << 0 << 0 << 0 << 0;
        QTest::newRow("a day and 01:02:03") << 1 << 24 * 3600000ull + hms + 40 << 1 << 2 << 3 << 1;
        QTest::newRow("ten days") << 0 << 240 * 3600000ull + 5 * 3600000ull << 5 << 0 << 0 << 0;
    }
    void timeCodePosition()
    {
        QFETCH(int, type);
        QFETCH(quint64, elapsedMs);
        QFETCH(int, hours);
        QFETCH(int, minutes);
        QFETCH(int, seconds);
        QFETCH(int, frames);
        ArtTimeCode record;
        ArtNet::initRecord(record, ArtNet::OpTimeCode);
        // The run time is an argument here, so positions days ahead can be checked without
        // waiting. An unknown type is still written to the record as given, although its frames
        // are counted as film.
        ArtNetEngine::setTimeCodePosition(record, elapsedMs, quint8(type));
        QCOMPARE(int(record.Type), type);
        QCOMPARE(int(record.Hours), hours);
        QCOMPARE(int(record.Minutes), minutes);
        QCOMPARE(int(record.Seconds), seconds);
        QCOMPARE(int(record.Frames), frames);
    }

    void receivedPacketsDispatched_data()
    {
        QTest::addColumn<int>("opCode");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("signal");
        QTest::newRow("ArtPoll") << 0x2000 << 14 << "receivedArtPoll";
        // 239 bytes is the least an ArtPollReply may have; one byte less and no signal comes.
        QTest::newRow("ArtPollReply 239") << 0x2100 << 239 << "receivedArtPollReply";
        QTest::newRow("ArtPollReply 238") << 0x2100 << 238 << "";
        QTest::newRow("ArtCommand") << 0x2400 << 528 << "receivedArtCommand";
        QTest::newRow("ArtDmx") << 0x5000 << 530 << "receivedArtDmx";
        QTest::newRow("ArtSync") << 0x5200 << 14 << "receivedArtSync";
        QTest::newRow("ArtTodData") << 0x8100 << 1228 << "receivedArtTodData";
        QTest::newRow("ArtRdm") << 0x8300 << 303 << "receivedArtRdm";
        // The engine sends these two kinds but raises none of the seven signals for them on
        // receipt. They still count as packets.
        QTest::newRow("ArtTodRequest") << 0x8000 << 56 << "";
        QTest::newRow("ArtAddress") << 0x6000 << 107 << "";
    }
    void receivedPacketsDispatched()
    {
        QFETCH(int, opCode);
        QFETCH(int, size);
        QFETCH(QString, signal);
        const QStringList names{"receivedArtPoll", "receivedArtPollReply", "receivedArtCommand",
                                "receivedArtDmx",  "receivedArtSync",      "receivedArtTodData",
                                "receivedArtRdm"};
        QList<QSignalSpy*> spies;
        const QMetaObject* meta = m_engine->metaObject();
        for (const QString& name : names) {
            // The signals are looked up by name because the rows name the one they expect.
            // Starting at methodOffset() leaves out those inherited from QObject.
            for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
                const QMetaMethod method = meta->method(i);
                if (method.methodType() == QMetaMethod::Signal && method.name() == name.toLatin1())
                    spies << new QSignalSpy(m_engine, method);
            }
        }
        // One spy per name keeps the two lists in step, so index i means the same signal in both.
        QCOMPARE(spies.size(), names.size());
        m_transport->inject(header(quint16(opCode), size), QHostAddress("127.0.0.6"), 6000);
        QCOMPARE(m_engine->packetCount(), quint64(1));
        for (int i = 0; i < names.size(); ++i) {
            // Each row checks all seven spies, so a packet that also raised a second signal would
            // fail.
            QCOMPARE(spies.at(i)->count(), names.at(i) == signal ? 1 : 0);
            if (names.at(i) == signal) {
                QCOMPARE(spies.at(i)->at(0).at(1).value<QHostAddress>(), QHostAddress("127.0.0.6"));
                QCOMPARE(spies.at(i)->at(0).at(2).value<ushort>(), ushort(6000));
            }
        }
        qDeleteAll(spies);
    }

    void wrongIdentifierNeitherCountedNorDispatched()
    {
        QSignalSpy dmx(m_engine, &ArtNetEngine::receivedArtDmx);
        QByteArray bad = header(ArtNet::OpDmx, 530);
        // The identifier is eight bytes with its zero, so matching the seven letters is not
        // enough.
        bad[7] = 'X'; // "Art-Net" followed by a non-zero byte
        m_transport->inject(bad, QHostAddress("127.0.0.6"), 6454);
        QCOMPARE(dmx.count(), 0);
        QCOMPARE(m_engine->packetCount(), quint64(0));
    }

    void receivedDmxLengthClamped_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("lengthField");
        QTest::addColumn<int>("expected");
        // The length handed on is the smallest of the length field, the bytes that arrived after
        // the 18-byte header, and 512. A datagram of 28 bytes claiming 512 gives 10, and the
        // header alone gives 0.
        QTest::newRow("whole") << 530 << 512 << 512;
        QTest::newRow("short frame") << 18 + 24 << 24 << 24;
        QTest::newRow("claims more than sent") << 18 + 10 << 512 << 10;
        QTest::newRow("claims more than 512") << 530 << 0xffff << 512;
        QTest::newRow("header only") << 18 << 512 << 0;
    }
    void receivedDmxLengthClamped()
    {
        QFETCH(int, size);
        QFETCH(int, lengthField);
        QFETCH(int, expected);
        QSignalSpy spy(m_engine, &ArtNetEngine::receivedArtDmx);
        QByteArray d = header(ArtNet::OpDmx, size);
        d[14] = 0x23;
        d[15] = 0x01;
        d[16] = char(lengthField >> 8);
        d[17] = char(lengthField & 0xff);
        for (int i = 18; i < size; ++i)
            d[i] = char(0xC0);
        m_transport->inject(d, QHostAddress("127.0.0.6"), 6454);
        QCOMPARE(spy.count(), 1);
        const ArtDmx dmx = spy.at(0).at(0).value<ArtDmx>();
        QCOMPARE(int(ArtNet::dmxLengthOf(dmx)), expected);
        QCOMPARE(ArtNet::portAddressOf(dmx), quint16(0x0123));
        // Slots that were not received must not show bytes left from an earlier datagram. For the
        // 28-byte row the check starts at slot 10; for a full datagram there is nothing to check.
        for (int i = size - 18; i < 512; ++i)
            QCOMPARE(dmx.Data[i], quint8(0)); // beyond the datagram: zero
    }

    void receivedTodDataUidCountClamped_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("uidCount");
        QTest::addColumn<int>("expected");
        QTest::newRow("full") << 1228 << 200 << 200;
        // The UIDs follow a 28-byte header, six bytes each, with room for 200: 28 + 1200 = 1228.
        // The count is cut to the whole UIDs received, so 17 bytes give 2 and the five left over
        // are ignored.
        QTest::newRow("claims 255") << 1228 << 255 << 200;
        QTest::newRow("three UIDs sent") << 28 + 18 << 200 << 3;
        QTest::newRow("partial UID") << 28 + 17 << 3 << 2;
        QTest::newRow("header only") << 28 << 1 << 0;
    }
    void receivedTodDataUidCountClamped()
    {
        QFETCH(int, size);
        QFETCH(int, uidCount);
        QFETCH(int, expected);
        QSignalSpy spy(m_engine, &ArtNetEngine::receivedArtTodData);
        QByteArray d = header(ArtNet::OpTodData, size);
        d[27] = char(uidCount);
        m_transport->inject(d, QHostAddress("127.0.0.6"), 6454);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(int(spy.at(0).at(0).value<ArtTodData>().UidCount), expected);
    }

    void receivedCommandLengthClamped()
    {
        QSignalSpy spy(m_engine, &ArtNetEngine::receivedArtCommand);
        QByteArray d = header(ArtNet::OpCommand, 16 + 5);
        // The field claims 0x0200, 512 bytes, but five arrived, so the record must say 5 and the
        // byte after the text must be zero.
        d[14] = char(0x02);
        d[15] = char(0x00);
        std::memcpy(d.data() + 16, "hello", 5);
        m_transport->inject(d, QHostAddress("127.0.0.6"), 6454);
        QCOMPARE(spy.count(), 1);
        const ArtCommand command = spy.at(0).at(0).value<ArtCommand>();
        QCOMPARE((command.LengthHi << 8) | command.LengthLo, 5);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(command.Data), 6), QByteArray("hello\0", 6));
    }

    void oversizedDatagramCutToBuffer()
    {
        QSignalSpy spy(m_engine, &ArtNetEngine::receivedArtDmx);
        // The datagram is larger than any Art-Net record used here, yet it is still dispatched,
        // from its first bytes, as an ordinary ArtDmx.
        m_transport->inject(header(ArtNet::OpDmx, 4000), QHostAddress("127.0.0.6"), 6454);
        QCOMPARE(spy.count(), 1);
        // At most 1228 bytes are taken, and a rate is given only once a millisecond has passed, so
        // 1228 * 1000 is the highest possible value.
        QVERIFY(m_engine->receivedByteRate() <= 1228u * 1000u);
    }

    void queuedConnectionCarriesRecordByValue()
    {
        // A receiver on another thread gets its own copy of the record.
        QThread thread;
        QObject receiver;
        // The receiver decides where the queued lambda runs: in the event loop of the new thread,
        // while this thread goes on.
        receiver.moveToThread(&thread);
        thread.start();
        QByteArray got;
        QSemaphore done;
        connect(
            m_engine, &ArtNetEngine::receivedArtDmx, &receiver,
            [&](const ArtDmx& dmx, const QHostAddress&, ushort) {
                // The whole record is copied out, so the comparisons below cover the bytes as they
                // arrived in the other thread.
                got = QByteArray(reinterpret_cast<const char*>(&dmx), sizeof(dmx));
                done.release();
            },
            Qt::QueuedConnection);
        QByteArray d = header(ArtNet::OpDmx, 530);
        d[17] = char(0x10);
        d[18] = char(0x7f);
        m_transport->inject(d, QHostAddress("127.0.0.6"), 6454);
        // The semaphore makes it certain that the copy is complete before it is read here.
        // Blocking is possible because delivery does not need this thread's event loop.
        QVERIFY(done.tryAcquire(1, 5000));
        thread.quit();
        // The thread has to be finished before it and the receiver go out of scope, since
        // destroying a running QThread ends the program.
        thread.wait();
        QCOMPARE(got.size(), 530);
        QCOMPARE(got.at(18), char(0x7f));
        QCOMPARE(got.at(17), char(0x10));
    }
};

QTEST_GUILESS_MAIN(TestArtNetEngine)
#include "tst_artnetengine.moc"
