#include "ArtNetDeviceData.h"
#include "ArtNetProtocol.h"
#include "ArtNetUniverseItem.h"
#include "NetworkDevice.h"
#include "NetworkDeviceData.h"
#include "NetworkPeer.h"

#include <QDomDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

namespace {
ArtDmx dmx(quint16 portAddress)
{
    ArtDmx packet;
    ArtNet::initRecord(packet, ArtNet::OpDmx);
    ArtNet::setPortAddress(packet, portAddress);
    packet.LengthHi = 2;
    packet.Length = 0;
    return packet;
}

ArtPollReply reply(const char* shortName, quint8 lastMacByte, quint16 oem = 0x0001, quint8 bindIndex = 1)
{
    ArtPollReply r;
    ArtNet::initRecord(r, ArtNet::OpPollReply);
    std::strncpy(r.ShortName, shortName, sizeof(r.ShortName) - 1);
    const quint8 mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, lastMacByte};
    std::memcpy(r.MAC, mac, 6);
    r.OemHi = quint8(oem >> 8);
    r.Oem = quint8(oem & 0xff);
    r.BindIndex = bindIndex;
    return r;
}
} // namespace

class TestNetworkDeviceData : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void rowsStayTogetherPerSourceInFirstSeenOrder();
    void knownUniverseIsUpdatedWithoutSignal();
    void clearUniverses();
    void pollRepliesLandInThePeer();
    void findPeerRefusesAmbiguousAddresses();
    void projectLogSection();
    void networkDataFileRoundTrip();
    void settingsAndHighlightReachEveryUniverse();
};

void TestNetworkDeviceData::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
    QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor tst_networkdevicedata"));
}

void TestNetworkDeviceData::rowsStayTogetherPerSourceInFirstSeenOrder()
{
    NetworkDeviceData registry;
    QSignalSpy added(&registry, &NetworkDeviceData::artNetUniverseAdded);
    const QHostAddress a("10.0.0.1"), b("10.0.0.2");
    struct Step
    {
        QHostAddress source;
        quint16 universe;
        int row;
    };
    // Each new universe's announced row is where it really sits: behind its own source's rows.
    const QList<Step> steps{{a, 7, 0}, {b, 5, 1}, {a, 2, 1}, {b, 1, 3}, {a, 0x7fff, 2}, {b, 0, 5}};
    for (const Step& step : steps) {
        registry.processArtDmx(dmx(step.universe), step.source, 6454);
        QCOMPARE(added.last().at(0).toInt(), step.row);
        QCOMPARE(registry.universeAt(step.row)->universe(), step.universe);
        QCOMPARE(registry.universeAt(step.row)->sourceAddress(), step.source);
    }
    QCOMPARE(registry.universeCount(), 6);
    const QList<quint16> order{7, 2, 0x7fff, 5, 1, 0};
    for (int row = 0; row < order.size(); ++row)
        QCOMPARE(registry.universeAt(row)->universe(), order.at(row));
    QVERIFY(!registry.universeAt(6));
    QVERIFY(!registry.universeAt(-1));
}

void TestNetworkDeviceData::knownUniverseIsUpdatedWithoutSignal()
{
    NetworkDeviceData registry;
    QSignalSpy added(&registry, &NetworkDeviceData::artNetUniverseAdded);
    registry.processArtDmx(dmx(3), QHostAddress("10.0.0.1"), 6454);
    registry.processArtDmx(dmx(3), QHostAddress("10.0.0.1"), 6454);
    registry.processArtDmx(dmx(3), QHostAddress("10.0.0.1"), 50000);
    QCOMPARE(added.count(), 1);
    QCOMPARE(registry.universeAt(0)->packetCount(), 3);
    // The same universe from another source is another row.
    registry.processArtDmx(dmx(3), QHostAddress("10.0.0.2"), 6454);
    QCOMPARE(registry.universeCount(), 2);
}

void TestNetworkDeviceData::clearUniverses()
{
    NetworkDeviceData registry;
    registry.processArtDmx(dmx(1), QHostAddress("10.0.0.1"), 6454);
    registry.processArtDmx(dmx(2), QHostAddress("10.0.0.2"), 6454);
    QPointer<ArtNetUniverseItem> item = registry.universeAt(0);
    registry.clearUniverses();
    QCOMPARE(registry.universeCount(), 0);
    QVERIFY(!registry.universeAt(0));
    QVERIFY(item.isNull());
    QSignalSpy added(&registry, &NetworkDeviceData::artNetUniverseAdded);
    registry.processArtDmx(dmx(2), QHostAddress("10.0.0.2"), 6454);
    QCOMPARE(added.last().at(0).toInt(), 0);
}

void TestNetworkDeviceData::pollRepliesLandInThePeer()
{
    NetworkDeviceData registry;
    const QHostAddress address("10.0.0.5");
    registry.processArtPollReply(reply("Node A", 0x55), address, 6454);
    QCOMPARE(registry.devices().size(), 1);
    QCOMPARE(registry.devices().first()->mac(), QStringLiteral("00:11:22:33:44:55"));
    NetworkPeer* peer = registry.findPeer(address);
    QVERIFY(peer);
    QCOMPARE(peer->artNetShortNames(), QStringLiteral("Node A"));
    QVERIFY(peer->artNetData(0x0001));
    QCOMPARE(peer->artNetData(0), peer->artNetData(0x0001));

    // A changed reply replaces the stored one; a second OEM code at the address adds an entry.
    registry.processArtPollReply(reply("Node A2", 0x55), address, 6454);
    QCOMPARE(peer->artNetShortNames(), QStringLiteral("Node A2"));
    registry.processArtPollReply(reply("Node B", 0x55, 0x0002), address, 6454);
    const QStringList names = peer->artNetShortNames().split(" / ");
    QCOMPARE(QSet<QString>(names.begin(), names.end()), (QSet<QString>{"Node A2", "Node B"}));
    QCOMPARE(registry.devices().size(), 1);
    QCOMPARE(registry.devices().first()->peers().size(), 1);
    QVERIFY(!registry.findPeer(QHostAddress("10.0.0.6")));
}

void TestNetworkDeviceData::findPeerRefusesAmbiguousAddresses()
{
    NetworkDeviceData registry;
    registry.processArtPollReply(reply("One", 0x01), QHostAddress("10.0.0.5"), 6454);
    registry.processArtPollReply(reply("Two", 0x02), QHostAddress("10.0.0.5"), 6454);
    QCOMPARE(registry.devices().size(), 2);
    QVERIFY(!registry.findPeer(QHostAddress("10.0.0.5")));
}

void TestNetworkDeviceData::projectLogSection()
{
    NetworkDeviceData registry;
    registry.processArtPollReply(reply("Node A", 0x55), QHostAddress("10.0.0.5"), 6454);
    registry.processArtDmx(dmx(10), QHostAddress("10.0.0.5"), 6454);
    registry.processArtDmx(dmx(11), QHostAddress("10.0.0.5"), 6454);
    registry.processArtDmx(dmx(1), QHostAddress("10.0.0.6"), 6454);
    QDomDocument document;
    const QDomElement element = registry.toXml(document);
    QCOMPARE(element.tagName(), QStringLiteral("NetworkData"));
    const QDomElement device = element.firstChildElement("DeviceData").firstChildElement("NetworkDevice");
    QCOMPARE(device.attribute("mac"), QStringLiteral("00:11:22:33:44:55"));
    const QDomElement peer = device.firstChildElement("NetworkPeer");
    QCOMPARE(peer.attribute("ip"), QStringLiteral("10.0.0.5"));
    QCOMPARE(peer.firstChildElement("ArtNetData").attribute("oem"), QStringLiteral("1"));
    const QDomElement universes = element.firstChildElement("UniverseData");
    QDomElement list = universes.firstChildElement("UniverseList");
    QCOMPARE(list.attribute("SrcIp"), QStringLiteral("10.0.0.5"));
    QCOMPARE(list.elementsByTagName("Universe").count(), 2);
    list = list.nextSiblingElement("UniverseList");
    QCOMPARE(list.attribute("SrcIp"), QStringLiteral("10.0.0.6"));
    QCOMPARE(list.firstChildElement("Universe").attribute("id"), QStringLiteral("1"));
}

void TestNetworkDeviceData::networkDataFileRoundTrip()
{
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    {
        NetworkDeviceData registry;
        registry.processArtPollReply(reply("Node A", 0x55), QHostAddress("10.0.0.5"), 6454);
        registry.processArtPollReply(reply("Node A", 0x55), QHostAddress("10.0.0.7"), 6454);
        QVERIFY(registry.saveNetworkDeviceData(directory.path()));
    }
    QFile file(directory.filePath("networkdata.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QDomDocument document;
    QVERIFY(document.setContent(&file));
    QCOMPARE(document.documentElement().tagName(), QStringLiteral("NetworkData"));
    QVERIFY(document.documentElement().hasAttribute("projectName"));

    NetworkDeviceData loaded;
    loaded.loadNetworkDeviceData(directory.path());
    loaded.loadNetworkDeviceData(directory.path());
    QCOMPARE(loaded.devices().size(), 1);
    QCOMPARE(loaded.devices().first()->peers().size(), 2);
    QVERIFY(loaded.findPeer(QHostAddress("10.0.0.7")));
    // Loaded peers carry no Art-Net data until the network answers again.
    QCOMPARE(loaded.findPeer(QHostAddress("10.0.0.7"))->artNetShortNames(), QString());
}

void TestNetworkDeviceData::settingsAndHighlightReachEveryUniverse()
{
    NetworkDeviceData registry;
    registry.processArtDmx(dmx(1), QHostAddress("10.0.0.1"), 6454);
    registry.processArtDmx(dmx(2), QHostAddress("10.0.0.2"), 6454);
    QSignalSpy colours(registry.universeAt(1), &ArtNetUniverseItem::coloursChanged);
    QSignalSpy refresh(registry.universeAt(1), &ArtNetUniverseItem::refreshPreferencesChanged);
    QSettings().setValue("DmxViewPref/refreshSync", true);
    QVERIFY(!registry.universeAt(0)->refreshSync());
    registry.handleSettingsChanged();
    QCOMPARE(colours.count(), 1);
    QCOMPARE(refresh.count(), 1);
    QVERIFY(registry.universeAt(0)->refreshSync());
    QSettings().remove("DmxViewPref/refreshSync");

    const quint32 serial = registry.universeAt(0)->levelSerial();
    registry.highlightDevices({1, 2});
    QVERIFY(registry.universeAt(0)->levelSerial() != serial);
    QVERIFY(!registry.universeAt(0)->isHighlighted(0));
}

QTEST_MAIN(TestNetworkDeviceData)
#include "tst_networkdevicedata.moc"
