/*
 * Sends packets of many kinds through the engine, saves what the fake transport recorded as a
 * capture file and has tshark decode it. The check runs twice: frame by frame against the OpCode
 * in the sent bytes, then once more with a tshark filter that must find nothing. The frame number
 * links both sides, so the order of the recorded list and of the capture must stay the same.
 * Without tshark the test is skipped, not failed.
 */
#include "ArtNetEngine.h"
#include "ArtNetFakeTransport.h"
#include "ArtNetPcap.h"
#include "ArtNetProtocol.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

// What the engine sends must decode cleanly in a standard Art-Net dissector: the datagrams
// captured from the fake transport are written as a capture file and read back by tshark.
class TestArtNetDissector : public QObject
{
    Q_OBJECT

private slots:
    void everySentPacketDecodesCleanly()
    {
        const QString tshark = QStandardPaths::findExecutable("tshark");
        if (tshark.isEmpty())
            QSKIP("tshark is not installed");

        // The pointer is kept after the engine gets it, because the recorded datagrams are read
        // from it at the end.
        auto* transport = new ArtNetFakeTransport;
        ArtNetEngine engine(QHostAddress("127.0.0.1"), 6454, 6, true, transport);
        engine.setShortName("OrviNet Monitor");
        engine.setLongName("Korvale OrviNet Monitor");
        engine.setBroadcastAddress("127.255.255.255");
        engine.setMacAddress("02:4b:56:00:00:01");
        QVERIFY(engine.bindSockets());

        QByteArray poll(14, '\0');
        // Thirteen bytes are copied: the identifier with its zero, OpCode 0x2000 low byte first,
        // version 14 high byte first and Flags 0x01. The fourteenth byte stays 0.
        std::memcpy(poll.data(), "Art-Net\0\x00\x20\x00\x0e\x01", 13);
        transport->inject(poll, QHostAddress("127.0.0.5"), 50000); // answered with the poll reply
        engine.sendArtPoll(QHostAddress(), false);
        engine.sendArtPoll(QHostAddress("127.0.0.5"), true);
        // The range is inclusive, so this gives two full frames; the next call adds a frame of 24
        // slots.
        engine.sendArtDmxPackets(0x100, 0x101, QByteArray(512, char(0x80)));
        engine.sendArtDmxPackets(3, 3, QByteArray(24, char(0x10)));
        engine.sendArtSync();
        engine.sendArtTodRequest(QList<quint8>{0, 1, 2}, 1, QHostAddress());
        // One time code goes out before the restart, standing at zero, and one after it with the
        // clock running.
        engine.sendArtTimeCode(1, QHostAddress());
        engine.restartTimeCode();
        engine.sendArtTimeCode(2, QHostAddress("127.0.0.5"));

        ArtCommand command;
        ArtNet::initRecord(command, ArtNet::OpCommand);
        command.EstaManHi = 0x7F;
        command.EstaManLo = 0xF7;
        const char text[] = "SwoutText=Playback&";
        // sizeof counts the terminating zero: 19 characters give a length of 20, and the zero is
        // sent with the text.
        command.LengthLo = sizeof(text);
        std::memcpy(command.Data, text, sizeof(text));
        engine.sendArtCommand(command, QHostAddress("127.0.0.5"));

        ArtAddress address;
        ArtNet::initRecord(address, ArtNet::OpAddress);
        std::strcpy(address.ShortName, "Renamed");
        address.Command = 0x00;
        engine.sendArtAddress(address, QHostAddress("127.0.0.5"));

        ArtTodControl control;
        ArtNet::initRecord(control, ArtNet::OpTodControl);
        control.Command = 1;
        engine.sendArtTodControl(control, QHostAddress("127.0.0.5"));

        // A GET DEVICE_INFO request as the RDM controller builds it (24-byte message + checksum).
        ArtRdm rdm;
        ArtNet::initRecord(rdm, ArtNet::OpRdm);
        rdm.RdmVer = 1;
        // The 0xCC start code is not part of the packet field, so 23 bytes are listed while the
        // length byte 0x18 says 24. The source UID 7f f7 1a 26 00 01 is the one the engine derives
        // from the MAC address set above.
        const quint8 message[] = {0x01, 0x18, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f, 0xf7, 0x1a, 0x26,
                                  0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x20, 0x00, 0x60, 0x00};
        std::memcpy(rdm.RdmPacket, message, sizeof(message));
        // The sum starts at 0xCC because the start code counts although it is not stored. The 23
        // bytes add up to 0x084B, so the checksum is 0x0917, stored as 0x09, 0x17.
        quint16 checksum = 0xcc;
        for (quint8 b : message)
            checksum = quint16(checksum + b);
        rdm.RdmPacket[sizeof(message)] = quint8(checksum >> 8);
        rdm.RdmPacket[sizeof(message) + 1] = quint8(checksum & 0xff);
        engine.sendArtRdm(rdm, QHostAddress("127.0.0.5"));

        // This adds 256 frames at once, so most of the capture consists of ArtTodControl packets.
        engine.sendForceDiscovery();

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("artnet.pcap");
        for (const ArtNetFakeTransport::Sent& sent : transport->sent)
            QCOMPARE(sent.port, quint16(6454));
        QVERIFY(ArtNetPcap::write(path, transport->sent, QHostAddress("127.0.0.1")));
        const int frames = transport->sent.size();

        const QStringList lines = ArtNetPcap::fields(
            tshark, path, {"artnet.header.opcode", "_ws.malformed", "_ws.expert.severity"});
        // One line per frame is what allows index i to be used for both the tshark output and the
        // sent list.
        QCOMPARE(lines.size(), frames);
        for (int i = 0; i < lines.size(); ++i) {
            const QStringList fields = lines.at(i).split('\t');
            // Decoded as Art-Net with the OpCode the engine sent, no malformed mark, no expert
            // notes of warning or error severity.
            const quint16 sentOpCode = quint16(quint8(transport->sent.at(i).data.at(8)) |
                                               (quint8(transport->sent.at(i).data.at(9)) << 8));
            // Base 0 lets toUShort accept the value in hexadecimal with 0x as well as in decimal.
            QVERIFY2(fields.value(0).toUShort(nullptr, 0) == sentOpCode,
                     qPrintable(QString("frame %1: %2").arg(i + 1).arg(lines.at(i))));
            QVERIFY2(fields.value(1).isEmpty(), qPrintable(QString("frame %1 malformed").arg(i + 1)));
            // A frame can carry several expert notes, which tshark joins with commas; a frame
            // without notes gives an empty list and passes.
            const QStringList severities = fields.value(2).split(',', Qt::SkipEmptyParts);
            for (const QString& severity : severities)
                QVERIFY2(severity.toUInt(nullptr, 0) < 0x00600000,
                         qPrintable(QString("frame %1: expert %2").arg(i + 1).arg(lines.at(i))));
        }

        QProcess process;
        // The same conditions are now left to tshark's own filter, which prints the matching
        // frames, so the output must be empty.
        process.start(tshark, {"-n", "-r", path, "-Y", "_ws.malformed || _ws.expert.severity >= warning"});
        QVERIFY(process.waitForFinished(120000));
        QCOMPARE(QString::fromLatin1(process.readAllStandardOutput()).trimmed(), QString());
    }
};

QTEST_GUILESS_MAIN(TestArtNetDissector)
#include "tst_artnetdissector.moc"
