/*
 * Pins the memory layout of the Art-Net records to fixed numbers, so that a reordered member, a
 * resized array or compiler padding fails a test. Two table-driven tests compare field offsets and
 * whole record sizes, and byteOrder() checks the bytes that the helpers write and read back. The
 * sizes are fetched through Qt's meta-type registry, which tests the registration at the same
 * time.
 */
#include "ArtNetMetaTypes.h"
#include "ArtNetProtocol.h"

#include <QtTest>

#include <cstddef>

// The packet records are the wire bytes: their field offsets and the byte-order helpers are what
// every producer and consumer relies on.
class TestArtNetRecords : public QObject
{
    Q_OBJECT

private slots:
    void fieldOffsets_data()
    {
        QTest::addColumn<int>("actual");
        QTest::addColumn<int>("expected");
// Builds a row name such as "ArtPoll.Flags" from the arguments. The cast is needed because
// offsetof gives a size_t while the column is declared as int, and Qt Test insists on the exact
// type.
#define ROW(type, field, offset) QTest::newRow(#type "." #field) << int(offsetof(type, field)) << (offset)
        ROW(ArtPoll, Flags, 12);
        ROW(ArtPoll, DiagPriority, 13);
        ROW(ArtPollReply, IpAddress, 10);
        ROW(ArtPollReply, Port, 14);
        ROW(ArtPollReply, OemHi, 20);
        ROW(ArtPollReply, EstaManLo, 24);
        // Neighbouring offsets also bound the field sizes: ShortName has at most 44 - 26 = 18
        // bytes, LongName and NodeReport at most 64 each.
        ROW(ArtPollReply, ShortName, 26);
        ROW(ArtPollReply, LongName, 44);
        ROW(ArtPollReply, NodeReport, 108);
        ROW(ArtPollReply, NumPortsHi, 172);
        ROW(ArtPollReply, PortTypes, 174);
        ROW(ArtPollReply, SwIn, 186);
        ROW(ArtPollReply, SwOut, 190);
        ROW(ArtPollReply, SwVideo, 194);
        ROW(ArtPollReply, Spare, 197);
        ROW(ArtPollReply, Style, 200);
        ROW(ArtPollReply, MAC, 201);
        ROW(ArtPollReply, BindIp, 207);
        ROW(ArtPollReply, BindIndex, 211);
        ROW(ArtPollReply, Status2, 212);
        ROW(ArtPollReply, Filler, 213);
        ROW(ArtDmx, Sequence, 12);
        ROW(ArtDmx, SubUni, 14);
        ROW(ArtDmx, Net, 15);
        ROW(ArtDmx, LengthHi, 16);
        ROW(ArtDmx, Data, 18);
        ROW(ArtSync, Aux2, 13);
        ROW(ArtCommand, EstaManHi, 12);
        ROW(ArtCommand, LengthLo, 15);
        ROW(ArtCommand, Data, 16);
        ROW(ArtAddress, NetSwitch, 12);
        ROW(ArtAddress, ShortName, 14);
        ROW(ArtAddress, LongName, 32);
        ROW(ArtAddress, SwIn, 96);
        ROW(ArtAddress, SwOut, 100);
        ROW(ArtAddress, SubSwitch, 104);
        ROW(ArtAddress, Command, 106);
        ROW(ArtTodRequest, Spare, 14);
        ROW(ArtTodRequest, Net, 21);
        // AdCount takes byte 23 here and pushes Address to 24. In ArtTodControl, ArtTodData and
        // ArtRdm, Address itself is at 23, so code for one record cannot be reused for another by
        // offset.
        ROW(ArtTodRequest, AdCount, 23);
        ROW(ArtTodRequest, Address, 24);
        ROW(ArtTodControl, Net, 21);
        ROW(ArtTodControl, Address, 23);
        ROW(ArtTodData, RdmVer, 12);
        ROW(ArtTodData, BindIndex, 20);
        ROW(ArtTodData, Address, 23);
        ROW(ArtTodData, UidCount, 27);
        ROW(ArtTodData, Tod, 28);
        ROW(ArtRdm, Net, 21);
        ROW(ArtRdm, Address, 23);
        ROW(ArtRdm, RdmPacket, 24);
        ROW(ArtTimeCode, Frames, 14);
        ROW(ArtTimeCode, Hours, 17);
        ROW(ArtTimeCode, Type, 18);
#undef ROW
    }
    void fieldOffsets()
    {
        QFETCH(int, actual);
        QFETCH(int, expected);
        QCOMPARE(actual, expected);
    }

    void byteOrder()
    {
        ArtDmx dmx;
        ArtNet::initRecord(dmx, ArtNet::OpDmx);
        // Only the 12 header bytes are compared. The length is given because the text contains
        // zeros; 0x5000 appears as 00 50, low byte first, while the version that follows is 00 0e,
        // high byte first.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(&dmx), 12),
                 QByteArray("Art-Net\0\x00\x50\x00\x0e", 12));
        // The low byte goes to SubUni and the high byte to Net. Reading the OpCode afterwards
        // shows that setting the address left the header alone.
        ArtNet::setPortAddress(dmx, 0x0123);
        QCOMPARE(dmx.SubUni, quint8(0x23));
        QCOMPARE(dmx.Net, quint8(0x01));
        QCOMPARE(ArtNet::portAddressOf(dmx), quint16(0x0123));
        QCOMPARE(ArtNet::opCodeOf(dmx), quint16(0x5000));

        // The poll reply has no ProtVer: bytes 10-11 are the first octets of its IP address.
        ArtPollReply reply;
        ArtNet::initRecord(reply, ArtNet::OpPollReply);
        // If initRecord() wrote a version here as it does for ArtDmx, the second octet would be
        // 14.
        QCOMPARE(reply.IpAddress[0], quint8(0));
        QCOMPARE(reply.IpAddress[1], quint8(0));
        QCOMPARE(reply.OpCode[1], quint8(0x21));
    }

    void metaTypesRegistered_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("size");
        // Odd sizes such as 107 and 19 leave no room for padding: Command is the last byte of
        // ArtAddress at 106, and Type the last of ArtTimeCode at 18.
        const struct
        {
            const char* name;
            int size;
        } rows[] = {{"ArtPoll", 14},       {"ArtPollReply", 239}, {"ArtCommand", 528},   {"ArtDmx", 530},
                    {"ArtSync", 14},       {"ArtAddress", 107},   {"ArtTodRequest", 56}, {"ArtTodData", 1228},
                    {"ArtTodControl", 24}, {"ArtRdm", 303},       {"ArtTimeCode", 19}};
        for (const auto& row : rows)
            QTest::newRow(row.name) << QByteArray(row.name) << row.size;
    }
    void metaTypesRegistered()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, size);
        registerArtNetMetaTypes();
        registerArtNetMetaTypes(); // twice is harmless
        // The lookup is by name because queued signal connections find their argument types that
        // way; an unregistered name gives UnknownType.
        const int id = QMetaType::type(name);
        QVERIFY(id != QMetaType::UnknownType);
        QCOMPARE(QMetaType::sizeOf(id), size);
        QVERIFY(QMetaType::type("TODUnivList") != QMetaType::UnknownType);
        QVERIFY(QMetaType::type("QHostAddress") != QMetaType::UnknownType);
    }
};

QTEST_GUILESS_MAIN(TestArtNetRecords)
#include "tst_artnetrecords.moc"
