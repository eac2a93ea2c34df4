#include "ArtNetEngine.h"
#include "ArtNetFakeTransport.h"
#include "ArtNetProtocol.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace {

void put16be(QByteArray& b, int offset, quint16 v)
{
    b[offset] = char(v >> 8);
    b[offset + 1] = char(v & 0xff);
}

void put32le(QByteArray& b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
}

// One Ethernet/IPv4/UDP frame around an Art-Net payload, as it would leave the interface.
QByteArray frame(const QByteArray& payload, quint32 source, quint32 destination)
{
    QByteArray f(14 + 20 + 8, '\0');
    std::memcpy(f.data(), "\xff\xff\xff\xff\xff\xff\x02\x4b\x56\x00\x00\x01\x08\x00", 14);
    char* ip = f.data() + 14;
    ip[0] = 0x45;
    put16be(f, 16, quint16(20 + 8 + payload.size()));
    ip[8] = 64;
    ip[9] = 17; // UDP
    for (int i = 0; i < 4; ++i) {
        ip[12 + i] = char(source >> (24 - 8 * i));
        ip[16 + i] = char(destination >> (24 - 8 * i));
    }
    quint32 sum = 0;
    for (int i = 0; i < 20; i += 2)
        sum += (quint8(ip[i]) << 8) | quint8(ip[i + 1]);
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    put16be(f, 24, quint16(~sum));
    put16be(f, 34, 6454);
    put16be(f, 36, 6454);
    put16be(f, 38, quint16(8 + payload.size()));
    // UDP checksum 0: not computed (allowed for IPv4).
    return f + payload;
}

} // namespace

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

        auto* transport = new ArtNetFakeTransport;
        ArtNetEngine engine(QHostAddress("127.0.0.1"), 6454, 6, true, transport);
        engine.setShortName("OrviNet Monitor");
        engine.setLongName("Korvale OrviNet Monitor");
        engine.setBroadcastAddress("127.255.255.255");
        engine.setMacAddress("02:4b:56:00:00:01");
        QVERIFY(engine.bindSockets());

        QByteArray poll(14, '\0');
        std::memcpy(poll.data(), "Art-Net\0\x00\x20\x00\x0e\x01", 13);
        transport->inject(poll, QHostAddress("127.0.0.5"), 50000); // answered with the poll reply
        engine.sendArtPoll(QHostAddress(), false);
        engine.sendArtPoll(QHostAddress("127.0.0.5"), true);
        engine.sendArtDmxPackets(0x100, 0x101, QByteArray(512, char(0x80)));
        engine.sendArtDmxPackets(3, 3, QByteArray(24, char(0x10)));
        engine.sendArtSync();
        engine.sendArtTodRequest(QList<quint8>{0, 1, 2}, 1, QHostAddress());
        engine.sendArtTimeCode(1, QHostAddress());
        engine.restartTimeCode();
        engine.sendArtTimeCode(2, QHostAddress("127.0.0.5"));

        ArtCommand command;
        ArtNet::initRecord(command, ArtNet::OpCommand);
        command.EstaManHi = 0x7F;
        command.EstaManLo = 0xF7;
        const char text[] = "SwoutText=Playback&";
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
        const quint8 message[] = {0x01, 0x18, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f, 0xf7, 0x1a, 0x26,
                                  0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x20, 0x00, 0x60, 0x00};
        std::memcpy(rdm.RdmPacket, message, sizeof(message));
        quint16 checksum = 0xcc;
        for (quint8 b : message)
            checksum = quint16(checksum + b);
        rdm.RdmPacket[sizeof(message)] = quint8(checksum >> 8);
        rdm.RdmPacket[sizeof(message) + 1] = quint8(checksum & 0xff);
        engine.sendArtRdm(rdm, QHostAddress("127.0.0.5"));

        engine.sendForceDiscovery();

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("artnet.pcap");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray pcap;
        put32le(pcap, 0xa1b2c3d4);
        pcap.append("\x02\x00\x04\x00", 4); // version 2.4
        put32le(pcap, 0);
        put32le(pcap, 0);
        put32le(pcap, 65535);
        put32le(pcap, 1); // Ethernet
        quint32 usec = 0;
        for (const ArtNetFakeTransport::Sent& sent : transport->sent) {
            QCOMPARE(sent.port, quint16(6454));
            const QByteArray f =
                frame(sent.data, QHostAddress("127.0.0.1").toIPv4Address(), sent.address.toIPv4Address());
            put32le(pcap, 1700000000);
            put32le(pcap, usec += 100);
            put32le(pcap, quint32(f.size()));
            put32le(pcap, quint32(f.size()));
            pcap += f;
        }
        file.write(pcap);
        file.close();
        const int frames = transport->sent.size();

        QProcess process;
        process.start(tshark, {"-n", "-r", path, "-T", "fields", "-e", "artnet.header.opcode", "-e",
                               "_ws.malformed", "-e", "_ws.expert.severity"});
        QVERIFY(process.waitForFinished(120000));
        QCOMPARE(process.exitCode(), 0);
        const QStringList lines =
            QString::fromLatin1(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), frames);
        for (int i = 0; i < lines.size(); ++i) {
            const QStringList fields = lines.at(i).split('\t');
            // Decoded as Art-Net with the OpCode the engine sent, no malformed mark, no expert
            // notes of warning or error severity.
            const quint16 sentOpCode = quint16(quint8(transport->sent.at(i).data.at(8)) |
                                               (quint8(transport->sent.at(i).data.at(9)) << 8));
            QVERIFY2(fields.value(0).toUShort(nullptr, 0) == sentOpCode,
                     qPrintable(QString("frame %1: %2").arg(i + 1).arg(lines.at(i))));
            QVERIFY2(fields.value(1).isEmpty(), qPrintable(QString("frame %1 malformed").arg(i + 1)));
            const QStringList severities = fields.value(2).split(',', Qt::SkipEmptyParts);
            for (const QString& severity : severities)
                QVERIFY2(severity.toUInt(nullptr, 0) < 0x00600000,
                         qPrintable(QString("frame %1: expert %2").arg(i + 1).arg(lines.at(i))));
        }

        process.start(tshark, {"-n", "-r", path, "-Y", "_ws.malformed || _ws.expert.severity >= warning"});
        QVERIFY(process.waitForFinished(120000));
        QCOMPARE(QString::fromLatin1(process.readAllStandardOutput()).trimmed(), QString());
    }
};

QTEST_GUILESS_MAIN(TestArtNetDissector)
#include "tst_artnetdissector.moc"
