/*
 * Feeds hand-built poll replies to a single device object and checks what it stores, reports as
 * changed and writes to XML. Time comes from a counter in the test class, handed to the device as
 * its clock, so time-outs are reached by adding milliseconds and no test waits. A typical test
 * constructs the device from one reply, moves the counter or passes another reply to
 * updatePacket(), then reads the getters or calls checkTimeOut(). The counter is set back before
 * each test function and data row.
 */
#include "ArtNetDeviceData.h"
#include "ArtNetProtocol.h"

#include <QDomDocument>
#include <QtTest>

#include <cstring>

namespace {

// Builds a reply in which only the bind index, OEM code and short name vary. The OEM code is split
// over two bytes: 0x1234 gives OemHi 0x12 and Oem 0x34. Equal arguments have to give equal bytes,
// because timeOut() passes a second record built this way and expects no change.
ArtPollReply makeReply(quint8 bindIndex, quint16 oem, const char* shortName = "Node")
{
    ArtPollReply reply;
    ArtNet::initRecord(reply, ArtNet::OpPollReply);
    reply.BindIndex = bindIndex;
    reply.OemHi = quint8(oem >> 8);
    reply.Oem = quint8(oem & 0xff);
    // strncpy fills the rest of the field with zeros, so no stray bytes can count as a change. A
    // name of 18 characters or more would be stored without a terminating zero.
    std::strncpy(reply.ShortName, shortName, sizeof(reply.ShortName));
    reply.NumPortsHi = 0;
    reply.NumPortsLo = 4;
    reply.Style = 0;
    return reply;
}

} // namespace

// One Art-Net device's poll replies: storage by bind index, change detection, time-out, XML.
class TestArtNetDeviceData : public QObject
{
    Q_OBJECT

    qint64 m_now = 1000000;
    // The lambda captures this, not the value, so a device built earlier sees each later step of
    // m_now.
    ArtNetDeviceData::Clock clock()
    {
        return [this] { return m_now; };
    }

private slots:
    void init() { m_now = 1000000; }

    void constructedFromFirstReply()
    {
        ArtNetDeviceData device(makeReply(1, 0x0000), clock());
        QVERIFY(device.isOnline());
        QVERIFY(device.hasBeenSeen());
        // The first reply counts as a change in itself, without any updatePacket() call.
        QVERIFY(device.hasChanged());
        QCOMPARE(device.timeOut(), 4u);
        QCOMPARE(device.m_oemManufacturer, QString("Artistic Licence Engineering Ltd"));
        QCOMPARE(device.m_oemProduct, QString("Dmx Hub"));
        QCOMPARE(device.getBindIndex(), quint8(1));
        QCOMPARE(device.getNumPorts(), quint16(4));
        QCOMPARE(device.getShortName(), QString("Node"));
        QVERIFY(device.lastSeen().isValid());
    }

    void sameReplyTwiceIsNoChange()
    {
        const ArtPollReply reply = makeReply(1, 0x0001);
        ArtNetDeviceData device(reply, clock());
        m_now += 3000;
        // An identical reply returns false but still restarts the time-out. Without that the
        // device would be 6 s old at the check below, beyond the default 4 s.
        QVERIFY(!device.updatePacket(reply));
        m_now += 3000; // 3 s after the refresh, 6 s after the first reply
        QVERIFY(device.checkTimeOut());
    }

    void oneByteDifferenceIsAChange_data()
    {
        QTest::addColumn<int>("offset");
        // The offsets lie near the start, in the middle and on the last byte of the 239-byte
        // record, so a comparison that skips the filler or the address would fail.
        QTest::newRow("NodeReport") << 108;
        QTest::newRow("last filler byte") << 238;
        QTest::newRow("first IP byte") << 10;
    }
    void oneByteDifferenceIsAChange()
    {
        QFETCH(int, offset);
        ArtPollReply reply = makeReply(1, 0x0001);
        ArtNetDeviceData device(reply, clock());
        // Flipping one bit makes the byte differ whatever value it held.
        reinterpret_cast<unsigned char*>(&reply)[offset] ^= 0x01;
        QVERIFY(device.updatePacket(reply));
        QVERIFY(device.hasChanged());
        QVERIFY(!device.updatePacket(reply)); // stored now
    }

    void firstReplyIsLowestBindIndex()
    {
        ArtNetDeviceData device(makeReply(2, 0x0001, "Second"), clock());
        QCOMPARE(device.getShortName(), QString("Second"));
        QCOMPARE(device.m_oemProduct, QString("Netgate"));
        // Bind index 1 arrives after 2 and takes over: the getters and the OEM texts follow the
        // lowest index stored, not the first or the latest reply.
        QVERIFY(device.updatePacket(makeReply(1, 0x0002, "First")));
        QCOMPARE(device.getBindIndex(), quint8(1));
        QCOMPARE(device.getShortName(), QString("First"));
        QCOMPARE(device.getOem(), quint16(0x0002));
        QCOMPARE(device.m_oemProduct, QString("MAHub"));
    }

    void repliesInBindIndexOrder()
    {
        ArtNetDeviceData device(makeReply(3, 0x0001, "Third"), clock());
        device.updatePacket(makeReply(1, 0x0001, "First"));
        device.updatePacket(makeReply(2, 0x0001, "Second"));
        // A known bind index replaces its stored reply, so four replies leave three entries,
        // sorted 1, 2, 3 although they arrived as 3, 1, 2, 1.
        device.updatePacket(makeReply(1, 0x0001, "First again")); // refreshed, not added
        const QList<ArtPollReply> replies = device.replies();
        QCOMPARE(replies.size(), 3);
        QCOMPARE(QString::fromLatin1(replies.at(0).ShortName), QString("First again"));
        QCOMPARE(int(replies.at(1).BindIndex), 2);
        QCOMPARE(int(replies.at(2).BindIndex), 3);
    }

    void unknownOemKeepsTexts()
    {
        ArtNetDeviceData fresh(makeReply(1, 0x7F04), clock());
        QVERIFY(fresh.m_oemManufacturer.isEmpty());
        QVERIFY(fresh.m_oemProduct.isEmpty());

        // A code that is not found leaves the texts of the previous code in place, while a device
        // that starts with such a code has empty texts.
        ArtNetDeviceData device(makeReply(1, 0x7F00), clock());
        QVERIFY(device.updatePacket(makeReply(1, 0x7F04)));
        QCOMPARE(device.m_oemManufacturer, QString("Korvale"));
        QCOMPARE(device.m_oemProduct, QString("OrviNet Monitor"));
    }

    void timeOut_data()
    {
        QTest::addColumn<qint64>("after");
        QTest::addColumn<bool>("online");
        // The limit is inclusive: exactly 4000 ms is still online and 4001 ms is not. A clock that
        // went back gives a negative age, which counts as online.
        QTest::newRow("4 s") << qint64(4000) << true;
        QTest::newRow("4.001 s") << qint64(4001) << false;
        QTest::newRow("5 s") << qint64(5000) << false;
        QTest::newRow("clock went back") << qint64(-60000) << true;
    }
    void timeOut()
    {
        QFETCH(qint64, after);
        QFETCH(bool, online);
        ArtNetDeviceData device(makeReply(1, 0x0001), clock());
        m_now += after;
        QCOMPARE(device.checkTimeOut(), online);
        QCOMPARE(device.isOnline(), online);
        QVERIFY(device.hasBeenSeen());
        if (!online) {
            // The same bytes after a time-out are no change, yet they bring the device back
            // online, so a caller cannot rely on the return value to notice the return.
            QVERIFY(!device.updatePacket(makeReply(1, 0x0001)));
            QVERIFY(device.isOnline()); // back with the next reply
        }
    }

    void wallClockDoesNotDecide()
    {
        ArtNetDeviceData device(makeReply(1, 0x0001), clock());
        // A wall clock set years forward or back takes nothing offline.
        QVERIFY(device.checkTimeOut(QDateTime::currentDateTime().addYears(5)));
        QVERIFY(device.checkTimeOut(QDateTime::currentDateTime().addYears(-5)));
        // Only the injected clock moves the result: 10 s on it exceeds the 4 s limit, although the
        // date passed in is the current one.
        m_now += 10000;
        QVERIFY(!device.checkTimeOut(QDateTime::currentDateTime()));
    }

    void configurableTimeOut()
    {
        ArtNetDeviceData device(makeReply(1, 0x0001), clock());
        device.setTimeOut(10);
        m_now += 9000;
        QVERIFY(device.checkTimeOut());
        // The check at 9 s must not restart the interval. The age is now 11 s, over the limit of
        // 10; counted from the last check it would be 2 s.
        m_now += 2000;
        QVERIFY(!device.checkTimeOut());
    }

    void readers()
    {
        ArtPollReply reply = makeReply(3, 0x1234);
        reply.NumPortsHi = 0x01;
        reply.NumPortsLo = 0x02;
        reply.Style = 6;
        // 0x09 and the later 0x08 differ in bit 0 alone, so that bit decides supportsWebConfig().
        reply.Status2 = 0x09;
        // With all 18 bytes used, the getter has to stop at the end of the field instead of
        // searching for a zero.
        std::memset(reply.ShortName, 'A', sizeof(reply.ShortName)); // no terminating zero
        ArtNetDeviceData device(reply, clock());
        QCOMPARE(device.getNumPorts(), quint16(0x0102));
        QCOMPARE(device.getOem(), quint16(0x1234));
        QCOMPARE(device.getStyle(), quint8(6));
        QVERIFY(device.supportsWebConfig());
        QCOMPARE(device.getShortName(), QString(18, 'A'));
        reply.Status2 = 0x08;
        device.updatePacket(reply);
        QVERIFY(!device.supportsWebConfig());
    }

    void saveXml()
    {
        ArtNetDeviceData device(makeReply(1, 0x0001), clock());
        QDomDocument doc;
        QDomElement online = device.saveXml(doc);
        QCOMPARE(online.tagName(), QString("ArtNetData"));
        // The OEM code is written as a decimal number; 0xFFFF further down gives 65535, so it is
        // not treated as signed.
        QCOMPARE(online.attribute("oem"), QString("1"));
        QCOMPARE(online.attribute("online"), QString("yes"));
        QCOMPARE(online.attributes().count(), 2);
        m_now += 5000;
        // The device is 5 s old here, and checkTimeOut() takes it offline before the state is
        // written again.
        device.checkTimeOut();
        QCOMPARE(device.saveXml(doc).attribute("online"), QString("no"));

        ArtNetDeviceData big(makeReply(1, 0xFFFF), clock());
        QCOMPARE(big.saveXml(doc).attribute("oem"), QString("65535"));
    }
};

QTEST_GUILESS_MAIN(TestArtNetDeviceData)
#include "tst_artnetdevicedata.moc"
