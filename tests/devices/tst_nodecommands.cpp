/*
 * Checks how the device registry answers "NODE" text commands and which Art-Net bytes leave as a
 * result. The table-driven test feeds one split command line into a fresh registry and catches two
 * signals with spies: the text reply and, for an accepted trigger, the binary command with its
 * target address. A second test joins the registry to an engine over a fake transport, writes what
 * was sent into a capture file and lets tshark decode it. Expected trigger packets are built by
 * hand in one helper, so they do not depend on the code being tested.
 */
#include "ArtNetEngine.h"
#include "ArtNetFakeTransport.h"
#include "ArtNetMetaTypes.h"
#include "ArtNetPcap.h"
#include "ArtNetProtocol.h"
#include "NetworkDeviceData.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace {
const QHostAddress asker("127.0.0.9");

// The ArtCommand bytes a trigger sends: the fixed head, then universe, channel and value.
QByteArray triggerBytes(quint16 universe, quint16 channel, quint8 value)
{
    // The zero fill counts: the comparison covers all 528 bytes, and everything after the value at
    // offset 24 must be 0.
    QByteArray bytes(528, '\0');
    // The opcode is stored low byte first, so 0x00, 0x24 is 0x2400, while the protocol version
    // after it is high byte first, 0x00, 0x0e for 14. 0xf7 needs its cast because it does not fit
    // a signed char and a braced initializer refuses narrowing.
    const char head[] = {'A',  'r',  't',  '-',        'N',  'e',  't',  0,    0x00, 0x24,
                         0x00, 0x0e, 0x7f, char(0xf7), 0x00, 0x09, 0x00, 0x01, 0x00, 0x01};
    std::memcpy(bytes.data(), head, sizeof(head));
    // Universe and channel go high byte first: channel 512 is 0x0200, so offset 22 holds 0x02 and
    // offset 23 holds 0x00.
    bytes[20] = char(universe >> 8);
    bytes[21] = char(universe & 0xff);
    bytes[22] = char(channel >> 8);
    bytes[23] = char(channel & 0xff);
    bytes[24] = char(value);
    return bytes;
}

QByteArray bytesOf(const ArtCommand& command)
{
    // Copies the record's raw memory, so a comparison with triggerBytes() also fails if the size
    // of the struct or its padding changes.
    return QByteArray(reinterpret_cast<const char*>(&command), sizeof(command));
}
} // namespace

// "NODE" text commands: every reply in the order the checks run, and the ArtCommand they send.
class TestNodeCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerArtNetMetaTypes(); }
    void replies_data();
    void replies();
    void sentBytesDecodeAsArtNet();
};

void TestNodeCommands::replies_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QByteArray>("sent");     // empty: nothing sent
    QTest::addColumn<QString>("destination"); // empty: broadcast

    const QByteArray none;
    // Replies are compared byte for byte, so the blank before the 1 is part of the expected text.
    QTest::newRow("NODE alone") << "NODE"
                                << "ERROR|UNSUFICIENT_PARAMETERS| 1" << none << "";
    QTest::newRow("unknown word") << "NODE|STATUS|1|1|1"
                                  << "NODE|ERROR|UNKNOWN_PARAMETER|STATUS" << none << "";
    // Splitting "NODE|" gives two fields, the second one empty. That counts as an unknown word,
    // not as a missing one, and the echoed word leaves the reply ending in a separator.
    QTest::newRow("empty word") << "NODE|"
                                << "NODE|ERROR|UNKNOWN_PARAMETER|" << none << "";
    QTest::newRow("no value") << "NODE|TRIGGER|1|1"
                              << "NODE|TRIGGER|PARSE_ERROR" << none << "";
    QTest::newRow("bad universe") << "NODE|TRIGGER|xyz|1|1"
                                  << "NODE|TRIGGER|INVALID_UNIVERSE" << none << "";
    // The numbers are hexadecimal: 100000000 is 2^32, one more than 32 bits can hold, and is
    // refused, while 10001 further down is accepted and cut to 16 bits.
    QTest::newRow("universe too big") << "NODE|TRIGGER|100000000|1|1"
                                      << "NODE|TRIGGER|INVALID_UNIVERSE" << none << "";
    QTest::newRow("bad channel checked before bad value") << "NODE|TRIGGER|1|q|q"
                                                          << "NODE|TRIGGER|INVALID_CHANNEL" << none << "";
    QTest::newRow("channel 0") << "NODE|TRIGGER|1|0|1"
                               << "NODE|TRIGGER|INVALID_CHANNEL" << none << "";
    // 201 hex is 513, one past the last channel, 512.
    QTest::newRow("channel 201") << "NODE|TRIGGER|1|201|1"
                                 << "NODE|TRIGGER|INVALID_CHANNEL" << none << "";
    // 10000 hex is 65536, whose low 16 bits are 0. The channel range applies to the value after
    // the cut, which is also why 10001 passes below as channel 1.
    QTest::newRow("channel 10000 is 0") << "NODE|TRIGGER|1|10000|1"
                                        << "NODE|TRIGGER|INVALID_CHANNEL" << none << "";
    QTest::newRow("bad value") << "NODE|TRIGGER|1|1|zz"
                               << "NODE|TRIGGER|INVALID_VALUE" << none << "";
    QTest::newRow("lower-case word, broadcast") << "NODE|trigger|1|1|1"
                                                << "NODE|TRIGGER|BCAST|OK" << triggerBytes(1, 1, 1) << "";
    QTest::newRow("channel 200 is 512") << "NODE|TRIGGER|0|200|80"
                                        << "NODE|TRIGGER|BCAST|OK" << triggerBytes(0, 512, 0x80) << "";
    QTest::newRow("channel 10001 is 1") << "NODE|TRIGGER|0|10001|1"
                                        << "NODE|TRIGGER|BCAST|OK" << triggerBytes(0, 1, 1) << "";
    // Universe 10001 is cut to 0x0001 and value 1FF to 0xff, but channel 200 (512) fits its 16
    // bits and goes out whole.
    QTest::newRow("low bits sent") << "NODE|TRIGGER|10001|200|1FF|127.0.0.2"
                                   << "NODE|TRIGGER|OK" << triggerBytes(1, 512, 0xff) << "127.0.0.2";
    QTest::newRow("lower-case digits")
        << "NODE|TRIGGER|7fff|1ff|ab|127.0.0.3"
        << "NODE|TRIGGER|OK" << triggerBytes(0x7fff, 0x1ff, 0xab) << "127.0.0.3";
    // The trailing separator yields a sixth field that is empty; it must act like an absent
    // address and broadcast, not fail as an invalid one.
    QTest::newRow("empty address is none") << "NODE|TRIGGER|1|1|1|"
                                           << "NODE|TRIGGER|BCAST|OK" << triggerBytes(1, 1, 1) << "";
    QTest::newRow("host name") << "NODE|TRIGGER|1|1|1|nohost"
                               << "NODE|TRIGGER|INVALID_ADDRESS" << none << "";
    QTest::newRow("short address") << "NODE|TRIGGER|1|1|1|127.1"
                                   << "NODE|TRIGGER|INVALID_ADDRESS" << none << "";
    QTest::newRow("octet too big") << "NODE|TRIGGER|1|1|1|127.0.0.256"
                                   << "NODE|TRIGGER|INVALID_ADDRESS" << none << "";
    QTest::newRow("IPv6") << "NODE|TRIGGER|1|1|1|::1"
                          << "NODE|TRIGGER|INVALID_ADDRESS" << none << "";
    QTest::newRow("seventh field ignored") << "NODE|TRIGGER|1|1|1|127.0.0.2|extra"
                                           << "NODE|TRIGGER|OK" << triggerBytes(1, 1, 1) << "127.0.0.2";
}

void TestNodeCommands::replies()
{
    QFETCH(QString, command);
    QFETCH(QString, reply);
    QFETCH(QByteArray, sent);
    QFETCH(QString, destination);
    NetworkDeviceData registry;
    // The spies must be attached before the command runs: the signals are expected during the call
    // itself and are counted right after it, with no event loop in between.
    QSignalSpy replies(&registry, &NetworkDeviceData::sendUdpMessage);
    QSignalSpy commands(&registry, &NetworkDeviceData::sendArtCommand);
    registry.processUdpNodeMsg(command.split('|'), asker);
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies.first().at(0).toByteArray(), reply.toLatin1());
    QCOMPARE(replies.first().at(1).value<QHostAddress>(), asker);
    if (sent.isEmpty()) {
        QCOMPARE(commands.size(), 0);
        return;
    }
    QCOMPARE(commands.size(), 1);
    QCOMPARE(bytesOf(commands.first().at(0).value<ArtCommand>()), sent);
    const QHostAddress target = commands.first().at(1).value<QHostAddress>();
    // A null address stands for broadcast. The registry does not know the broadcast address; the
    // engine fills it in, as the next test shows.
    if (destination.isEmpty())
        QVERIFY(target.isNull());
    else
        QCOMPARE(target, QHostAddress(destination));
}

// The trigger and the TOD request of a poll reply, sent through the Art-Net engine and read
// back by a standard dissector.
void TestNodeCommands::sentBytesDecodeAsArtNet()
{
    // Looked up before anything is created. Without tshark the whole test is skipped, including
    // the checks on the fake transport that do not need it.
    const QString tshark = QStandardPaths::findExecutable("tshark");
    if (tshark.isEmpty())
        QSKIP("tshark is not installed");

    auto* transport = new ArtNetFakeTransport;
    ArtNetEngine engine(QHostAddress("127.0.0.1"), 6454, 6, true, transport);
    engine.setBroadcastAddress("127.255.255.255");
    QVERIFY(engine.bindSockets());
    // Drops anything sent while binding, so that the indexes 0 to 2 below belong to the three
    // packets this test causes.
    transport->sent.clear();
    NetworkDeviceData registry;
    connect(&registry, &NetworkDeviceData::sendArtCommand, &engine, &ArtNetEngine::sendArtCommand);
    connect(&registry, &NetworkDeviceData::requestArtTod, &engine,
            qOverload<const QList<quint8>&, uchar, const QHostAddress&>(&ArtNetEngine::sendArtTodRequest));

    registry.processUdpNodeMsg(QString("NODE|TRIGGER|10001|200|1FF|127.0.0.2").split('|'), asker);
    registry.processUdpNodeMsg(QString("NODE|TRIGGER|2|1|0").split('|'), asker);

    ArtPollReply reply; // "getTod" is on by default
    ArtNet::initRecord(reply, ArtNet::OpPollReply);
    reply.NumPortsLo = 2;
    // Bit 7 marks a port that can output data from the network. Sub-net 3 with the port values 1
    // and 2 gives the addresses 0x31 and 0x32 expected in the request.
    reply.PortTypes[0] = 0x80;
    reply.PortTypes[1] = 0x80;
    reply.SubSwitch = 3;
    reply.SwOut[0] = 1;
    reply.SwOut[1] = 2;
    // Only the low seven bits are the net number, so 0x85 has to come out as 0x05.
    reply.NetSwitch = 0x85;
    reply.MAC[5] = 1;
    registry.processArtPollReply(reply, QHostAddress("127.0.0.2"), 6454);

    // The order follows the calls above: unicast trigger, broadcast trigger, then the TOD request,
    // which goes back to the address the poll reply came from.
    QCOMPARE(transport->sent.size(), 3);
    QCOMPARE(transport->sent.at(0).data, triggerBytes(1, 512, 0xff));
    QCOMPARE(transport->sent.at(0).address, QHostAddress("127.0.0.2"));
    QCOMPARE(transport->sent.at(1).address, QHostAddress("127.255.255.255"));
    QCOMPARE(transport->sent.at(2).address, QHostAddress("127.0.0.2"));
    for (const ArtNetFakeTransport::Sent& sent : transport->sent)
        QCOMPARE(sent.port, quint16(6454));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("node.pcap");
    QVERIFY(ArtNetPcap::write(path, transport->sent, QHostAddress("127.0.0.1")));
    const QStringList lines =
        ArtNetPcap::fields(tshark, path,
                           {"artnet.header.opcode", "artnet.header.protver", "artnet.tod_request.net",
                            "artnet.tod_request.ad_count", "artnet.tod_request.address", "_ws.malformed"});
    QCOMPARE(lines.size(), 3);
    const QStringList trigger = lines.at(0).split('\t');
    // Base 0 lets the parser accept both the 0x form and plain decimal, whichever tshark prints
    // for a field.
    QCOMPARE(trigger.value(0).toUShort(nullptr, 0), quint16(0x2400));
    QCOMPARE(trigger.value(1).toUShort(nullptr, 0), quint16(14));
    QVERIFY2(trigger.value(5).isEmpty(), qPrintable(lines.at(0)));
    const QStringList tod = lines.at(2).split('\t');
    QCOMPARE(tod.value(0).toUShort(nullptr, 0), quint16(0x8000));
    QCOMPARE(tod.value(2).toUShort(nullptr, 0), quint16(0x05));
    QCOMPARE(tod.value(3).toUShort(nullptr, 0), quint16(2));
    // The separators are removed first so the address bytes read as one hex string; only its start
    // is compared, as the field may run on past the two addresses.
    QVERIFY2(tod.value(4).remove(':').startsWith("3132"), qPrintable(lines.at(2)));
    QVERIFY2(tod.value(5).isEmpty(), qPrintable(lines.at(2)));
}

QTEST_MAIN(TestNodeCommands)
#include "tst_nodecommands.moc"
