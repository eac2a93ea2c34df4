/*
 * Feeds "RDM" text commands to RdmControl::processUdpRdmMsg() and checks both of its results: the
 * reply signalled through sendUdpMessage and the requests left waiting in the registry.
 * TextCommandFixture holds two devices on two ports of one node and records the replies. drain()
 * or takeDueRequests() then hands out the queued packets, whose bytes the helpers in the unnamed
 * namespace read. Tests of commands that go to every port call openPortQueues() first, so that
 * both ports have a queue and the count starts at zero. The SET tests go one step further and
 * answer with an acknowledgement of their own through processArtRdm().
 */
#include "ArtNetMetaTypes.h"
#include "RdmAnswer.h"
#include "RdmSlotFixture.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

namespace {

// Art-Net carries the RDM message without its start code, so the offsets in these helpers are one
// lower than in the RDM message itself: the destination UID is at 2 and the source UID at 8. The
// explicit length matters, since a UID may contain zero bytes.
QByteArray destinationOf(const ArtRdm& packet)
{
    return QByteArray(reinterpret_cast<const char*>(packet.RdmPacket + 2), 6);
}

// The high byte comes first: 0x10 and 0x00 give 0x1000. Both bytes are widened to int before the
// shift, so no bits are lost.
quint16 pidOf(const ArtRdm& packet)
{
    return quint16(packet.RdmPacket[20] << 8 | packet.RdmPacket[21]);
}

// The same byte order as the PID: 0x00 and 0x02 give sub-device 2.
quint16 subDeviceOf(const ArtRdm& packet)
{
    return quint16(packet.RdmPacket[17] << 8 | packet.RdmPacket[18]);
}

// Byte 22 holds the number of data bytes that start at 23. With a zero there the result is empty,
// and the checksum behind the data is not part of it.
QByteArray dataOf(const ArtRdm& packet)
{
    return QByteArray(reinterpret_cast<const char*>(packet.RdmPacket + 23), packet.RdmPacket[22]);
}

// The acknowledgement of a SET from the fixture's device, transaction 0, no data.
ArtRdm setAcknowledgement(quint16 pid)
{
    // Bytes that are not set below keep what blankRecord() gives them.
    ArtRdm packet = RdmAnswer::blankRecord();
    quint8* m = packet.RdmPacket;
    // The message length without data. It counts everything in front of the checksum, including
    // the start code that the packet does not carry.
    m[1] = 24;
    // The UIDs trade places compared with a request: the controller is now the destination and the
    // device the source.
    std::memcpy(m + 2, RdmSlotFixture::ControllerUid, 6);
    std::memcpy(m + 8, RdmSlotFixture::DeviceUid, 6);
    // The command class of a SET response, one above the 0x30 that the SET requests in these tests
    // carry.
    m[19] = 0x31;
    m[20] = quint8(pid >> 8);
    m[21] = quint8(pid);
    // Has to come last, because the checksum covers the bytes written above.
    RdmRequest::writeChecksum(packet);
    return packet;
}

// The fixture's device on port 2 plus a second one on port 3 of the same node and universe, whose
// UID has "ff" parts.
struct TextCommandFixture : RdmSlotFixture
{
    // Four bytes match a broadcast UID's ff parts or come close to it, but the last one is 02, so
    // this must still be handled as a single device.
    static constexpr quint8 SecondUid[6] = {0x7F, 0xF7, 0xFF, 0xFF, 0xFF, 0x02};
    RdmDevice* second = nullptr;
    // The spy can take the address of control here because the base class, which owns it, is
    // constructed before the members of this struct.
    QSignalSpy replies{&control, &RdmControl::sendUdpMessage};
    const QHostAddress sender{QStringLiteral("127.0.0.9")};

    TextCommandFixture()
    {
        second = new RdmDevice(&node, 3, 0x0123, QStringLiteral("7f:f7:ff:ff:ff:02"), SecondUid, nullptr,
                               &catalogue);
        registry.addDevice(second->uid(), second);
    }

    // Splitting keeps empty fields, so a trailing bar counts: "RDM|GET|60|uid|0|5|" has seven
    // fields, the last being empty data, and without that bar it has six.
    void send(const QString& datagram) { control.processUdpRdmMsg(datagram.split(QLatin1Char('|')), sender); }

    // Every reply so far, each checked to go back to the sender.
    QList<QByteArray> replyTexts()
    {
        QList<QByteArray> texts;
        for (const QList<QVariant>& reply : qAsConst(replies)) {
            // A misdirected reply adds an extra entry to the list, which then cannot equal what
            // any of the tests expects.
            if (reply.at(1).value<QHostAddress>() != sender)
                texts.append("wrong address");
            texts.append(reply.at(0).toByteArray());
        }
        return texts;
    }

    // Creates the queues of both ports and empties them again.
    void openPortQueues()
    {
        // One request to each port brings its queue into being; draining them leaves two empty
        // queues and a pending count of 0.
        control.rdmGetDeviceInfo(dev);
        control.rdmGetDeviceInfo(second);
        drain();
    }
};

} // namespace

// The "RDM" text commands: every reply and error, and the requests a GET or SET files.
class TestRdmTextCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_rdmtextcommands"));
        // The spy in the fixture stores signal arguments as QVariant, which needs this type
        // registered before the first fixture is made.
        qRegisterMetaType<QHostAddress>();
    }

    // The fields of a GET or SET are, in order: "RDM", the verb, the PID in hexadecimal, the UID,
    // the sub-device, the transaction and the data. The requests column is what waits in all
    // queues together after the one command.
    void replies_data()
    {
        QTest::addColumn<QString>("datagram");
        QTest::addColumn<QByteArray>("reply"); // empty: none
        QTest::addColumn<int>("requests");

        const QString uid = QStringLiteral("7f:f7:00:00:00:01");
        // Replies are compared literally, spelling included. This is the one reply in the table
        // that does not begin with "RDM".
        QTest::newRow("one field") << "RDM" << QByteArray("ERROR|UNSUFICIENT_PARAMETERS|1") << 0;
        QTest::newRow("unknown keyword") << "RDM|FOO" << QByteArray("RDM|ERROR|UNKNOWN_PARAMETER|FOO") << 0;
        QTest::newRow("unknown keyword as received")
            << "RDM|foo|x" << QByteArray("RDM|ERROR|UNKNOWN_PARAMETER|foo") << 0;
        QTest::newRow("empty keyword") << "RDM|" << QByteArray("RDM|ERROR|UNKNOWN_PARAMETER|") << 0;
        // Keywords are matched whatever their case, and the confirmation names them in upper case.
        QTest::newRow("discovery") << "RDM|discovery" << QByteArray("RDM|DISCOVERY|OK") << 0;
        QTest::newRow("refresh: device information of both")
            << "RDM|Refresh" << QByteArray("RDM|REFRESH|OK") << 2;
        // SNAPSHOT needs DOUBLECLEAR as its third field; a missing or different one is a parse
        // error.
        QTest::newRow("snapshot alone") << "RDM|SNAPSHOT" << QByteArray("RDM|SNAPSHOT|PARSE_ERROR") << 0;
        QTest::newRow("snapshot other")
            << "RDM|SNAPSHOT|CLEAR" << QByteArray("RDM|SNAPSHOT|PARSE_ERROR") << 0;
        QTest::newRow("double clear for all")
            << "RDM|snapshot|doubleClear" << QByteArray("RDM|SNAPSHOT|DOUBLECLEAR|OK") << 0;
        // Given a list of UIDs, the command sends no confirmation, unlike the form for all devices
        // above. The second UID here is not registered, and that is not answered either.
        QTest::newRow("double clear for a list")
            << "RDM|SNAPSHOT|DOUBLECLEAR|7f:f7:00:00:00:01,7F:F7:00:00:00:09" << QByteArray() << 0;
        // For GET and SET the error repeats the verb as it was typed: "get" stays "get" and "Set"
        // stays "Set".
        QTest::newRow("get with two fields") << "RDM|get" << QByteArray("RDM|get|ERROR|PARSE_ERROR") << 0;
        QTest::newRow("set with five fields")
            << "RDM|Set|60|" + uid + "|0" << QByteArray("RDM|Set|ERROR|PARSE_ERROR") << 0;
        // Six fields, since the final bar is missing. Fewer than six are answered with an error,
        // but this form gets no reply and files nothing.
        QTest::newRow("six fields: dropped") << "RDM|GET|60|" + uid + "|0|5" << QByteArray() << 0;
        QTest::newRow("pid") << "RDM|GET|6x|" + uid + "|0|5|" << QByteArray("RDM|ERROR|INVALID_PID") << 0;
        QTest::newRow("empty pid") << "RDM|GET||" + uid + "|0|5|" << QByteArray("RDM|ERROR|INVALID_PID") << 0;
        QTest::newRow("sub-device") << "RDM|GET|60|" + uid + "|zz|5|"
                                    << QByteArray("RDM|ERROR|INVALID_SUBDEV") << 0;
        QTest::newRow("transaction") << "RDM|GET|60|" + uid + "|0|g|"
                                     << QByteArray("RDM|ERROR|INVALID_TRANSACTIONID") << 0;
        // The numbers are checked from left to right and the first bad one is the one reported:
        // PID, then sub-device, then transaction.
        QTest::newRow("pid checked before sub-device")
            << "RDM|GET|x|" + uid + "|y|z|" << QByteArray("RDM|ERROR|INVALID_PID") << 0;
        QTest::newRow("registered device") << "RDM|GET|60|" + uid + "|0|5|" << QByteArray() << 1;
        QTest::newRow("registered device in upper case")
            << "RDM|GET|60|7F:F7:00:00:00:01|0|5|" << QByteArray() << 1;
        // ff parts alone do not make a broadcast: a registered UID is looked up as a device and
        // gets one request.
        QTest::newRow("registered device with ff parts")
            << "RDM|GET|60|7f:f7:ff:ff:ff:02|0|5|" << QByteArray() << 1;
        // The parts in front of the star are a prefix. None matches both devices, 7f:f7 still
        // matches both, and 7f:f7:ff leaves just the second.
        QTest::newRow("wildcard for all") << "RDM|GET|60|*|0|5|" << QByteArray() << 2;
        QTest::newRow("wildcard manufacturer") << "RDM|GET|60|7f:f7:*|0|5|" << QByteArray() << 2;
        QTest::newRow("wildcard one device") << "RDM|GET|60|7f:f7:ff:*|0|5|" << QByteArray() << 1;
        QTest::newRow("wildcard of another maker") << "RDM|GET|60|7a:70:*|0|5|" << QByteArray() << 0;
        // Six parts in front of the star are the most that is allowed and name exactly one device;
        // the row with seven is refused.
        QTest::newRow("wildcard of six bytes") << "RDM|GET|60|7f:f7:00:00:00:01:*|0|5|" << QByteArray() << 1;
        // A wildcard reaches registered devices alone, so no match means no request and no error.
        // A full UID that is not registered is treated differently, see below.
        QTest::newRow("wildcard without match") << "RDM|GET|60|12:*|0|5|" << QByteArray() << 0;
        QTest::newRow("wildcard not hexadecimal")
            << "RDM|GET|60|7f:zz:*|0|5|" << QByteArray("RDM|ERROR|WILDC_UID_INVALID_VALUE") << 0;
        QTest::newRow("wildcard part above a byte")
            << "RDM|GET|60|7f:100:*|0|5|" << QByteArray("RDM|ERROR|WILDC_UID_INVALID_VALUE") << 0;
        // Two colons in a row leave an empty part, which is refused and not read as 0.
        QTest::newRow("wildcard empty part")
            << "RDM|GET|60|7f::*|0|5|" << QByteArray("RDM|ERROR|WILDC_UID_INVALID_VALUE") << 0;
        QTest::newRow("wildcard of seven parts") << "RDM|GET|60|7f:f7:00:00:00:01:02:*|0|5|"
                                                 << QByteArray("RDM|ERROR|WILDC_UID_INVALID_VALUE") << 0;
        // Nothing may follow the "*" and a broadcast has six parts: junk in a UID never reaches
        // every device.
        QTest::newRow("wildcard with a part after it")
            << "RDM|GET|60|*:zz|0|5|" << QByteArray("RDM|GET|ERROR|PARSE_ERROR") << 0;
        // With something behind the star the reply is the general parse error that names the verb,
        // not the wildcard error.
        QTest::newRow("SET to a wildcard with a part after it")
            << "RDM|SET|1000|*:zz|0|0|01" << QByteArray("RDM|SET|ERROR|PARSE_ERROR") << 0;
        QTest::newRow("wildcard with a byte after it")
            << "RDM|GET|60|7f:f7:*:00|0|5|" << QByteArray("RDM|GET|ERROR|PARSE_ERROR") << 0;
        QTest::newRow("wildcard twice")
            << "RDM|GET|60|7f:*:*|0|5|" << QByteArray("RDM|GET|ERROR|PARSE_ERROR") << 0;
        QTest::newRow("broadcast with a part after it")
            << "RDM|GET|60|ff:ff:ff:ff:ff:ff:zz|0|5|" << QByteArray("RDM|GET|ERROR|PARSE_ERROR") << 0;
        QTest::newRow("SET broadcast with a part after it")
            << "RDM|SET|1000|ff:ff:ff:ff:ff:ff:zz|0|0|01" << QByteArray("RDM|SET|ERROR|PARSE_ERROR") << 0;
        // The general parse error again, as seven parts are too many; too few ff parts have an
        // error of their own, as the row "broadcast short" shows.
        QTest::newRow("broadcast of seven parts")
            << "RDM|SET|1000|ff:ff:ff:ff:ff:ff:ff|0|0|01" << QByteArray("RDM|SET|ERROR|PARSE_ERROR") << 0;
        QTest::newRow("ff part in a UID of eight parts")
            << "RDM|GET|60|7f:f7:00:00:00:ff:zz:99|0|5|" << QByteArray("RDM|GET|ERROR|PARSE_ERROR") << 0;
        // Qt's own number conversion accepts a plus sign, a 0x prefix and surrounding blanks. The
        // rows from here to the signed wildcard part make sure that a UID part consists of
        // hexadecimal digits and nothing else.
        QTest::newRow("broadcast part with a sign") << "RDM|SET|1000|ff:ff:ff:ff:ff:+f|0|0|01"
                                                    << QByteArray("RDM|ERROR|BCAST_UID_INVALID_VALUE") << 0;
        QTest::newRow("UID part written 0x7f")
            << "RDM|GET|60|0x7f:f7:00:00:00:01|0|5|" << QByteArray("RDM|GET|ERROR|PARSE_ERROR") << 0;
        QTest::newRow("UID part with a blank")
            << "RDM|GET|60| 7f:f7:00:00:00:01|0|5|" << QByteArray("RDM|GET|ERROR|PARSE_ERROR") << 0;
        QTest::newRow("wildcard part with a sign")
            << "RDM|GET|60|+7f:*|0|5|" << QByteArray("RDM|ERROR|WILDC_UID_INVALID_VALUE") << 0;
        // Copies are counted by port, not by device: the node has two ports in use, so there are
        // two requests.
        QTest::newRow("broadcast: one copy per port")
            << "RDM|SET|1000|FF:FF:FF:FF:FF:FF|0|0|01" << QByteArray() << 2;
        QTest::newRow("manufacturer broadcast")
            << "RDM|SET|1000|7f:f7:ff:ff:ff:ff|0|0|01" << QByteArray() << 2;
        // Three parts, each valid, so the complaint is about the format and not about a value.
        QTest::newRow("broadcast short")
            << "RDM|SET|1000|ff:ff:ff|0|0|01" << QByteArray("RDM|ERROR|BCAST_UID_INCORRECT_FORMAT") << 0;
        QTest::newRow("broadcast not hexadecimal") << "RDM|SET|1000|ff:ff:ff:ff:ff:gg|0|0|01"
                                                   << QByteArray("RDM|ERROR|BCAST_UID_INVALID_VALUE") << 0;
        QTest::newRow("broadcast part above a byte") << "RDM|SET|1000|ff:ff:ff:ff:ff:1ff|0|0|01"
                                                     << QByteArray("RDM|ERROR|BCAST_UID_INVALID_VALUE") << 0;
        // Nothing tells which port such a responder is connected to, so the request goes out on
        // both.
        QTest::newRow("unregistered UID: to every port")
            << "RDM|GET|60|01:02:03:04:05:06|0|5|" << QByteArray() << 2;
        QTest::newRow("UID without colons")
            << "RDM|GET|60|4a4c00000010|0|5|" << QByteArray("RDM|GET|ERROR|PARSE_ERROR") << 0;
        QTest::newRow("UID of five parts")
            << "RDM|Set|60|4a:4c:00:00:10|0|5|" << QByteArray("RDM|Set|ERROR|PARSE_ERROR") << 0;
        QTest::newRow("UID of seven parts")
            << "RDM|GET|60|4a:4c:00:00:00:10:01|0|5|" << QByteArray("RDM|GET|ERROR|PARSE_ERROR") << 0;
        QTest::newRow("UID part not hexadecimal")
            << "RDM|GET|60|4a:4c:00:00:00:1g|0|5|" << QByteArray("RDM|GET|ERROR|PARSE_ERROR") << 0;
        QTest::newRow("UID part above a byte")
            << "RDM|GET|60|4a:4c:00:00:00:100|0|5|" << QByteArray("RDM|GET|ERROR|PARSE_ERROR") << 0;
        QTest::newRow("empty UID") << "RDM|get|60||0|5|" << QByteArray("RDM|get|ERROR|PARSE_ERROR") << 0;
        // Two digits make a byte, so 462 digits are 231 bytes. That is the most a message can
        // carry: its length, 24 plus the data, is kept in one byte, and 24 + 231 = 255.
        QTest::newRow("231 data bytes")
            << "RDM|SET|8001|" + uid + "|0|5|" + QString(462, QLatin1Char('a')) << QByteArray() << 1;
        // One byte more would make the length 256. The command is refused as a whole; the data is
        // not cut short.
        QTest::newRow("232 data bytes") << "RDM|SET|8001|" + uid + "|0|5|" + QString(464, QLatin1Char('a'))
                                        << QByteArray("RDM|ERROR|INVALID_DATA") << 0;
        QTest::newRow("232 data bytes to all") << "RDM|SET|8001|*|0|5|" + QString(464, QLatin1Char('a'))
                                               << QByteArray("RDM|ERROR|INVALID_DATA") << 0;
        // 70,000 digits are 35,000 bytes, and they are refused the same way for a broadcast,
        // without a copy on either port.
        QTest::newRow("very long data")
            << "RDM|SET|8001|ff:ff:ff:ff:ff:ff|0|5|" + QString(70000, QLatin1Char('1'))
            << QByteArray("RDM|ERROR|INVALID_DATA") << 0;
    }

    void replies()
    {
        QFETCH(QString, datagram);
        QFETCH(QByteArray, reply);
        QFETCH(int, requests);
        TextCommandFixture f;
        // Has to precede the command: it removes the fixture's own requests from the count and
        // gives a broadcast two queues to go to.
        f.openPortQueues();
        f.send(datagram);
        // An empty reply column stands for no reply at all, so the expected list is empty and does
        // not hold one empty text.
        QCOMPARE(f.replyTexts(), reply.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{reply});
        QCOMPARE(f.registry.pendingRequestCount(), requests);
    }

    void getQueuesAtTheHeadOfTheDevicesQueue()
    {
        TextCommandFixture f;
        // These two wait in the queue first, so that the text command has something to overtake.
        f.control.rdmGetManLabel(f.dev);
        f.control.rdmGetDevLabel(f.dev);
        f.send(QStringLiteral("RDM|get|60|7f:f7:00:00:00:01|0|5|"));
        const QList<ArtRdm> packets = f.drain();
        QCOMPARE(packets.size(), 3);
        const ArtRdm& first = packets.first();
        QCOMPARE(pidOf(first), quint16(0x0060));
        QCOMPARE(int(first.RdmPacket[19]), 0x20);
        QCOMPARE(subDeviceOf(first), quint16(0));
        // A GET without data has the bare message length; each data byte would add one to it.
        QCOMPARE(int(first.RdmPacket[1]), 24);
        QCOMPARE(destinationOf(first), QByteArray(reinterpret_cast<const char*>(f.DeviceUid), 6));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(first.RdmPacket + 8), 6),
                 QByteArray(reinterpret_cast<const char*>(f.ControllerUid), 6));
        QCOMPARE(int(first.RdmPacket[15]), 2); // the device's port
        // Net and Address are the high and the low byte of the node's port address 0x0123.
        QCOMPARE(int(first.Net), 0x01);
        QCOMPARE(int(first.Address), 0x23);
        // The request filed first comes next, so the text command is put in front of the others
        // without changing their order.
        QCOMPARE(pidOf(packets.at(1)), quint16(0x0081));
        QVERIFY(f.replies.isEmpty());
    }

    void wildcardQueuesOnePerDevice()
    {
        TextCommandFixture f;
        f.send(QStringLiteral("RDM|GET|60|*|2|5|"));
        const QList<ArtRdm> packets = f.drain();
        QCOMPARE(packets.size(), 2);
        QList<QByteArray> destinations;
        for (const ArtRdm& packet : packets) {
            QCOMPARE(pidOf(packet), quint16(0x0060));
            QCOMPARE(subDeviceOf(packet), quint16(2));
            destinations.append(destinationOf(packet));
        }
        // Which port is served first does not matter here. Sorting puts the UID with 00 in its
        // third byte ahead of the one with ff.
        std::sort(destinations.begin(), destinations.end());
        QCOMPARE(destinations,
                 (QList<QByteArray>{QByteArray(reinterpret_cast<const char*>(f.DeviceUid), 6),
                                    QByteArray(reinterpret_cast<const char*>(f.SecondUid), 6)}));
    }

    // A responder that is not registered is addressed by the UID the command gives, never by
    // another one.
    void unregisteredUidIsAddressedAsGiven()
    {
        // Both ports need a queue here, as the UID is unknown and the request is copied to each of
        // them.
        TextCommandFixture f;
        f.openPortQueues();
        f.send(QStringLiteral("RDM|GET|82|4A:4C:00:00:00:10|0|5|"));
        const QList<ArtRdm> packets = f.drain();
        QCOMPARE(packets.size(), 2);
        for (const ArtRdm& packet : packets) {
            // The length has to be given, because the literal contains zero bytes and would
            // otherwise end after 4c. The command wrote the UID in upper case, which makes no
            // difference to the bytes.
            QCOMPARE(destinationOf(packet), QByteArray("\x4a\x4c\x00\x00\x00\x10", 6));
            QCOMPARE(pidOf(packet), quint16(0x0082));
            QCOMPARE(int(packet.RdmPacket[19]), 0x20);
        }
        QVERIFY(f.replies.isEmpty());
    }

    void broadcastSetGoesAheadOnEveryPort()
    {
        TextCommandFixture f;
        f.openPortQueues();
        // One request waits on each port before the broadcast arrives; the broadcast must be
        // handed out ahead of both.
        f.control.rdmGetManLabel(f.dev);
        f.control.rdmGetManLabel(f.second);
        f.send(QStringLiteral("RDM|SET|1000|FF:FF:FF:FF:FF:FF|0|0|01"));
        // Gives at most one request per port, the head of its queue, and passes ownership to the
        // caller, who deletes them below. The packet references in the loop are valid until then.
        QList<RdmRequest*> heads = f.registry.takeDueRequests();
        QCOMPARE(heads.size(), 2);
        QList<int> ports;
        for (RdmRequest* request : heads) {
            const ArtRdm& packet = request->packet();
            QCOMPARE(destinationOf(packet), QByteArray(6, '\xff'));
            QCOMPARE(pidOf(packet), quint16(0x1000));
            QCOMPARE(int(packet.RdmPacket[19]), 0x30);
            QCOMPARE(dataOf(packet), QByteArray("\x01", 1));
            // 24 for the message without data plus the one data byte 01.
            QCOMPARE(int(packet.RdmPacket[1]), 25);
            ports.append(packet.RdmPacket[15]);
        }
        qDeleteAll(heads);
        std::sort(ports.begin(), ports.end());
        QCOMPARE(ports, (QList<int>{2, 3}));
        QVERIFY(f.replies.isEmpty());
    }

    // A flood of commands to one port: 1,000 wait, the rest are answered with an error and
    // queue nothing; the other port and the program's own requests are not held to the cap.
    void textCommandsPerPortAreCapped_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("device") << QStringLiteral("7f:f7:00:00:00:01");
        // This prefix matches the first device alone, so it fills a single port and has the same
        // counts as the row for the device.
        QTest::newRow("wildcard") << QStringLiteral("7f:f7:00:*");
        QTest::newRow("broadcast") << QStringLiteral("FF:FF:FF:FF:FF:FF");
    }

    void textCommandsPerPortAreCapped()
    {
        QFETCH(QString, target);
        // A broadcast puts a copy on both ports, so with the cap of 1,000 it leaves 2,000 requests
        // waiting where the other two targets leave 1,000.
        const bool broadcast = target.startsWith(QLatin1String("FF"));
        // The loop below sends a thousand commands; their debug output is switched off until the
        // end of the test.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
        TextCommandFixture f;
        f.openPortQueues();
        const int cap = RdmDeviceData::maxWaitingTextCommands;
        const QString command = QStringLiteral("RDM|GET|82|%1|0|0|").arg(target);
        for (int i = 0; i < cap; ++i)
            f.send(command);
        QVERIFY(f.replies.isEmpty());
        QCOMPARE(f.registry.pendingRequestCount(), broadcast ? 2 * cap : cap);
        f.send(command);
        // One command gets one error, even when a broadcast is refused on two ports.
        QCOMPARE(f.replyTexts(), (QList<QByteArray>{"RDM|ERROR|QUEUE_FULL"}));
        // The refused command has left nothing behind on either port.
        QCOMPARE(f.registry.pendingRequestCount(), broadcast ? 2 * cap : cap);
        // The other port still takes commands (unless a broadcast filled it too), and the
        // program's own requests are no text commands.
        f.send(QStringLiteral("RDM|GET|82|7f:f7:ff:ff:ff:02|0|0|"));
        f.control.rdmGetDevLabel(f.dev);
        // After a broadcast flood the second port is full as well, so the command to it adds a
        // second error; otherwise it is accepted and the first error stays the only one.
        QCOMPARE(f.replies.size(), broadcast ? 2 : 1);
        // With both ports full just the program's own label request is added: 2,001. Otherwise the
        // command to the second port counts too: 1,002.
        QCOMPARE(f.registry.pendingRequestCount(), broadcast ? 2 * cap + 1 : cap + 2);
        // One leaves: room for one more.
        qDeleteAll(f.registry.takeDueRequests());
        // Taking the due requests removed the head of each port, so this command fits again; the
        // unchanged number of replies shows that it was accepted.
        f.send(QStringLiteral("RDM|GET|82|7f:f7:00:00:00:01|0|0|"));
        QCOMPARE(f.replies.size(), broadcast ? 2 : 1);
        QLoggingCategory::setFilterRules(QString());
    }

    void dataPairs_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("pairs") << "0aFF10" << QByteArray("\x0a\xff\x10", 3);
        // Five digits make two pairs, and the single digit left over is dropped without an error.
        QTest::newRow("odd last digit ignored") << "01020" << QByteArray("\x01\x02", 2);
        // A bad pair still takes up its byte, so the 03 behind it stays in third place.
        QTest::newRow("not hexadecimal gives 0") << "01zz03" << QByteArray("\x01\x00\x03", 3);
    }

    void dataPairs()
    {
        QFETCH(QString, data);
        QFETCH(QByteArray, bytes);
        TextCommandFixture f;
        // The data follows the trailing bar and so becomes the seventh field; an empty one is
        // valid and gives a message without data.
        f.send(QStringLiteral("RDM|SET|8001|7f:f7:00:00:00:01|0|5|") + data);
        const QList<ArtRdm> packets = f.drain();
        QCOMPARE(packets.size(), 1);
        QCOMPARE(dataOf(packets.first()), bytes);
        // The message length has to follow the data: three bytes give 27, none gives 24.
        QCOMPARE(int(packets.first().RdmPacket[1]), 24 + bytes.size());
    }

    // A SET sent as a text command commits, on its acknowledgement, the value it carried.
    void acknowledgedSetCommitsTheSentValue_data()
    {
        // PID and data are hexadecimal, the value is the decimal or plain text the device reports
        // afterwards: 0010 becomes 16, 0000004d becomes 77, and 0384 becomes 3 * 256 + 132 = 900.
        QTest::addColumn<QString>("pid");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("start address") << "f0"
                                       << "0010"
                                       << "start"
                                       << "16";
        QTest::newRow("identify") << "1000"
                                  << "01"
                                  << "identify"
                                  << "1";
        QTest::newRow("label") << "82"
                               << "4c616d70"
                               << "label"
                               << "Lamp";
        // The closing zero byte is sent but does not become part of the label, so both label rows
        // end in the same four letters.
        QTest::newRow("label with its zero byte") << "82"
                                                  << "4c616d7000"
                                                  << "label"
                                                  << "Lamp";
        QTest::newRow("personality") << "e0"
                                     << "02"
                                     << "personality"
                                     << "2";
        QTest::newRow("unit number") << "656"
                                     << "0000004d"
                                     << "unit"
                                     << "77";
        QTest::newRow("maximum level") << "342"
                                       << "0384"
                                       << "max"
                                       << "900";
    }

    void acknowledgedSetCommitsTheSentValue()
    {
        QFETCH(QString, pid);
        QFETCH(QString, data);
        QFETCH(QString, field);
        QFETCH(QString, value);
        TextCommandFixture f;
        f.send(QStringLiteral("RDM|SET|%1|7f:f7:00:00:00:01|0|0|%2").arg(pid, data));
        // The SET has to be taken out of the queue, as if sent, before an acknowledgement for it
        // can arrive.
        QCOMPARE(f.drain().size(), 1);
        // The acknowledgement carries no data, so the value committed can come from nowhere but
        // the request that was sent.
        f.control.processArtRdm(setAcknowledgement(quint16(pid.toUInt(nullptr, 16))), f.node.address(), 6454);
        const RdmSubDevice* sub = f.dev;
        // All getters run for each row, not just the one that is compared, so dimmerInfo() has to
        // be valid even in the label rows.
        const QMap<QString, QString> read{
            {"start", QString::number(sub->dmxStartAddress())},
            {"identify", QString::number(sub->identifyState())},
            {"label", sub->label()},
            {"personality", QString::number(sub->dmxPersonality())},
            {"unit", QString::number(sub->fixtureId())},
            {"max", QString::number(f.dev->dimmerInfo()->maxLevel())},
        };
        // A field name missing from the map reads as empty text and fails here.
        QCOMPARE(read.value(field), value);
    }

    // Data that does not hold the parameter's value leaves nothing to commit: the device is asked
    // for the value it really has.
    void setWithoutValueIsReadBack_data()
    {
        QTest::addColumn<QString>("datagram");
        QTest::addColumn<quint16>("pid");
        // The start address takes two bytes, as 0010 in the test above shows, so the single byte
        // 10 is not a value that could be committed.
        QTest::newRow("start address of one byte")
            << "RDM|SET|f0|7f:f7:00:00:00:01|0|0|10" << quint16(0x00F0);
        QTest::newRow("endpoint label") << "RDM|SET|905|7f:f7:00:00:00:01|0|0|00014c" << quint16(0x0905);
    }

    void setWithoutValueIsReadBack()
    {
        QFETCH(QString, datagram);
        QFETCH(quint16, pid);
        TextCommandFixture f;
        f.send(datagram);
        const QList<ArtRdm> packets = f.drain();
        // The SET still goes out, followed by a GET for the same PID. No acknowledgement is fed in
        // here, so the second request does not depend on one.
        QCOMPARE(packets.size(), 2);
        QCOMPARE(int(packets.at(0).RdmPacket[19]), 0x30);
        QCOMPARE(int(packets.at(1).RdmPacket[19]), 0x20);
        QCOMPARE(pidOf(packets.at(1)), pid);
    }

    void enableTwiceOnlyReplies()
    {
        TextCommandFixture f;
        f.send(QStringLiteral("RDM|DISABLE"));
        // Requests are still accepted while RDM is switched off; this one is there to show what
        // the next two commands do to the queue.
        f.control.rdmGetManLabel(f.dev);
        f.send(QStringLiteral("RDM|disable"));
        // Switching off again drops nothing.
        QCOMPARE(f.registry.pendingRequestCount(), 1);
        f.send(QStringLiteral("RDM|enable"));
        // Switched on: the queues start empty and every device is asked for its information.
        QCOMPARE(f.registry.pendingRequestCount(), 2);
        // Switching on while already on must not empty the queues or ask again, so the count stays
        // at one request per device.
        f.send(QStringLiteral("RDM|ENABLE"));
        QCOMPARE(f.registry.pendingRequestCount(), 2);
        // Each command is confirmed, including the two that changed nothing.
        QCOMPARE(f.replyTexts(),
                 (QList<QByteArray>{"RDM|DISABLE|OK", "RDM|DISABLE|OK", "RDM|ENABLE|OK", "RDM|ENABLE|OK"}));
    }

    void discoveryAsksForIt()
    {
        TextCommandFixture f;
        // Set up before the command is sent, because a spy misses signals emitted earlier. The
        // controller does not search itself here; it signals that discovery is wanted.
        QSignalSpy discovery(&f.control, &RdmControl::requestForceDiscovery);
        f.send(QStringLiteral("RDM|DISCOVERY"));
        QCOMPARE(discovery.count(), 1);
    }

    // Short, empty and oversized fields never read outside what arrived.
    void malformedDatagrams_data()
    {
        // The rows are ready-made lists and bypass send(), since splitting text gives at least one
        // field and could not produce the empty list in the first row.
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("nothing") << QStringList();
        QTest::newRow("one empty field") << QStringList{QString()};
        QTest::newRow("empty get") << QStringList{"RDM", "GET", "", "", "", "", ""};
        // Five colons split into six parts, so the number is right for a UID while each part is
        // empty.
        QTest::newRow("only colons") << QStringList{"RDM", "GET", "60", ":::::", "0", "0", ""};
        QTest::newRow("only stars") << QStringList{"RDM", "GET", "60", "*:*:*", "0", "0", ""};
        // More digits than a 32-bit number can hold, so the conversion itself has to report the
        // failure.
        QTest::newRow("huge numbers") << QStringList{"RDM", "SET", "ffffffffffffffffff", "*", "1", "1", "00"};
        // 5,000 colons make 5,001 parts, far beyond the six bytes of a UID.
        QTest::newRow("long uid") << QStringList{"RDM", "SET", "60", QString(5000, QLatin1Char(':')),
                                                 "1",   "1",   ""};
        // Eight fields and a thousand more, where a complete GET or SET has seven.
        QTest::newRow("many fields") << (QStringList{"RDM", "GET", "60", "*", "0", "0", "", "x"} +
                                         QVector<QString>(1000, QStringLiteral("y")).toList());
        QTest::newRow("double clear empty list") << QStringList{"RDM", "SNAPSHOT", "DOUBLECLEAR", ""};
    }

    void malformedDatagrams()
    {
        QFETCH(QStringList, fields);
        TextCommandFixture f;
        f.control.processUdpRdmMsg(fields, f.sender);
        // Whether there is an error and how it is worded is left open here; a command must just
        // not be answered more than once.
        QVERIFY(f.replies.size() <= 1);
        // Takes out whatever was queued, so that packets built from such fields are handled as
        // well.
        f.drain();
    }
};

// Runs the private slots in the order they are declared; a slot whose name ends in _data supplies
// the rows for the test of the same name and is not a test itself.
QTEST_GUILESS_MAIN(TestRdmTextCommands)
#include "tst_rdmtextcommands.moc"
