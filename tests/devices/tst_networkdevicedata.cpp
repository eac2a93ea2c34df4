/*
 * Exercises a registry of network devices, their peers and the Art-Net universes heard from them,
 * by handing it hand-built packets and small XML files instead of using a real network. Small
 * helpers make the packets, write an XML file and flatten the device tree to text. The tests then
 * compare what the registry holds, the signals it emits and the XML it writes. Most tests build
 * their own registry and temporary directory, so they share little beyond the application
 * settings, which two of them change and clean up again. The two silence tests also supply their
 * own clock, so they can age a peer without waiting for real time to pass.
 */
#include "ArtNetDeviceData.h"
#include "ArtNetMetaTypes.h"
#include "ArtNetProtocol.h"
#include "ArtNetUniverseItem.h"
#include "NetworkDevice.h"
#include "NetworkDeviceData.h"
#include "NetworkPeer.h"
#include "ZarbNode.h"

#include <QDomDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <cstring>

namespace {
// Makes a packet with the given 15-bit port address and a full-size length. The length is split
// over two bytes, high byte first: 2 * 256 + 0 = 512 channels. Channel levels are not set here, as
// no test depends on them.
ArtDmx dmx(quint16 portAddress)
{
    ArtDmx packet;
    ArtNet::initRecord(packet, ArtNet::OpDmx);
    ArtNet::setPortAddress(packet, portAddress);
    packet.LengthHi = 2;
    packet.Length = 0;
    return packet;
}

// The last MAC byte decides which device the reply belongs to, since the other five bytes are
// fixed: 0x55 is heard as 00:11:22:33:44:55. Two calls with the same byte speak for one device,
// even when name or OEM code differ.
ArtPollReply reply(const char* shortName, quint8 lastMacByte, quint16 oem = 0x0001, quint8 bindIndex = 1)
{
    ArtPollReply r;
    ArtNet::initRecord(r, ArtNet::OpPollReply);
    // Copies at most one byte less than the field holds, so a long name can never overwrite the
    // field's last byte.
    std::strncpy(r.ShortName, shortName, sizeof(r.ShortName) - 1);
    const quint8 mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, lastMacByte};
    std::memcpy(r.MAC, mac, 6);
    // The OEM code travels as two separate bytes: 0x0102 would become OemHi 0x01 and Oem 0x02.
    r.OemHi = quint8(oem >> 8);
    r.Oem = quint8(oem & 0xff);
    r.BindIndex = bindIndex;
    return r;
}

// Makes a detect record for one device. Its MAC prefix differs from the one in reply(), so devices
// made by the two helpers never collide, whatever last byte a test picks.
OrvinetDetect detect(quint8 lastMacByte, quint16 productId)
{
    OrvinetDetect record;
    // Clears the whole record first, because only some of its bytes are set below and the rest
    // would otherwise be undefined.
    std::memset(&record, 0, sizeof(record));
    std::memcpy(record.magic, OrvinetRecord::Magic, sizeof(record.magic));
    record.kind[0] = 0x07;
    record.protocol[1] = 2;
    record.version[1] = 4;
    OrvinetRecord::write16(record.productId, productId);
    const quint8 mac[6] = {0x02, 0x4b, 0x56, 0x00, 0x01, lastMacByte};
    std::memcpy(record.mac, mac, 6);
    return record;
}

// The file name is the one the registry looks for in the directory it is given. A failed check in
// here marks the running test as failed but leaves only this helper, so the caller carries on. The
// file is closed when the helper returns, so a load right afterwards sees all the bytes.
void writeNetworkData(const QString& directory, const QByteArray& bytes)
{
    QFile file(directory + QStringLiteral("/networkdata.xml"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// Devices and their peers as "mac: ip ip" lines, in tree order.
QStringList treeOf(const NetworkDeviceData& registry)
{
    QStringList lines;
    for (const NetworkDevice* device : registry.devices()) {
        QStringList peers;
        for (const NetworkPeer* peer : device->peers())
            peers << (peer->address().isNull() ? QStringLiteral("null") : peer->address().toString());
        lines << device->mac() + QStringLiteral(": ") + peers.join(QLatin1Char(' '));
    }
    return lines;
}
} // namespace

// The test runner calls each private slot as one test. A slot whose name ends in _data fills the
// table for the test of the same name, which then runs once per row and reads its row with QFETCH.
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
    void oemEntriesInAscendingOrderRefreshedInPlace();
    void peerFoundInEveryFormOfItsAddress_data();
    void peerFoundInEveryFormOfItsAddress();
    void projectMacTextMeetsHeardMac_data();
    void projectMacTextMeetsHeardMac();
    void manyAddressesOfOneDevice();
    void addressTextMatchesQt_data();
    void addressTextMatchesQt();
    void projectLogSection();
    void networkDataFileRoundTrip();
    void loadingAnnouncesEveryDeviceAndPeerOncePerLoad();
    void loadedPeerThatFallsSilentFails();
    void heldEventLoopFailsOnlyTheSilentPeer();
    void networkDataFile_data();
    void networkDataFile();
    void savedFileLayout();
    void malformedNetworkData_data();
    void malformedNetworkData();
    void projectLogNodes();
    void settingsAndHighlightReachEveryUniverse();
};

// Runs once before the other tests. QSettings objects made without arguments take their storage
// place from these two names, so they must be set before any test touches the settings; the
// separate application name keeps test values apart from those of other programs.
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
    // The third step shows the rule: universe 2 from a goes to row 1, behind a's universe 7, and
    // pushes b's universe 5 down to row 2. b's next universe, 1, therefore lands at row 3.
    for (const Step& step : steps) {
        registry.processArtDmx(dmx(step.universe), step.source, 6454);
        // The signal's first argument is the row, and the checks below read that row at once, so
        // the item must already be in place when the signal has been sent.
        QCOMPARE(added.last().at(0).toInt(), step.row);
        QCOMPARE(registry.universeAt(step.row)->universe(), step.universe);
        QCOMPARE(registry.universeAt(step.row)->sourceAddress(), step.source);
    }
    QCOMPARE(registry.universeCount(), 6);
    // The final order is a's universes 7, 2, 0x7fff and then b's 5, 1, 0. Within a source the
    // order of arrival counts, not the universe number.
    const QList<quint16> order{7, 2, 0x7fff, 5, 1, 0};
    for (int row = 0; row < order.size(); ++row)
        QCOMPARE(registry.universeAt(row)->universe(), order.at(row));
    // A row past the end or below zero gives a null pointer, so callers can probe a row without
    // checking the range first.
    QVERIFY(!registry.universeAt(6));
    QVERIFY(!registry.universeAt(-1));
}

void TestNetworkDeviceData::knownUniverseIsUpdatedWithoutSignal()
{
    NetworkDeviceData registry;
    QSignalSpy added(&registry, &NetworkDeviceData::artNetUniverseAdded);
    registry.processArtDmx(dmx(3), QHostAddress("10.0.0.1"), 6454);
    registry.processArtDmx(dmx(3), QHostAddress("10.0.0.1"), 6454);
    // Another source port does not make another row: only the address and the universe identify
    // one. The packet is still counted, which brings the total to 3.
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
    // A QPointer turns null when its object is destroyed. The check after clearing thus proves
    // that the item is really gone at that moment, not merely taken out of the list or queued for
    // later deletion.
    QPointer<ArtNetUniverseItem> item = registry.universeAt(0);
    registry.clearUniverses();
    QCOMPARE(registry.universeCount(), 0);
    QVERIFY(!registry.universeAt(0));
    QVERIFY(item.isNull());
    // Clearing must also forget where each source's rows were. This universe sat at row 1 before,
    // and with nothing left in front of it, it has to be announced at row 0.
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
    // Asking for OEM code 0 means no particular entry and gives the first one, here the only one.
    QCOMPARE(peer->artNetData(0), peer->artNetData(0x0001));

    // A changed reply replaces the stored one; a second OEM code at the address adds an entry.
    registry.processArtPollReply(reply("Node A2", 0x55), address, 6454);
    QCOMPARE(peer->artNetShortNames(), QStringLiteral("Node A2"));
    registry.processArtPollReply(reply("Node B", 0x55, 0x0002), address, 6454);
    // Compared as sets, so this test only asks that both names are there; their order is checked
    // by the test for ascending OEM codes.
    const QStringList names = peer->artNetShortNames().split(" / ");
    QCOMPARE(QSet<QString>(names.begin(), names.end()), (QSet<QString>{"Node A2", "Node B"}));
    // Neither the changed reply nor the second OEM code may add a device or a peer, because MAC
    // and address stayed the same.
    QCOMPARE(registry.devices().size(), 1);
    QCOMPARE(registry.devices().first()->peers().size(), 1);
    QVERIFY(!registry.findPeer(QHostAddress("10.0.0.6")));
}

// Two devices with different MACs report from one address. A lookup by address alone cannot tell
// which is meant, so it gives null and does not pick one of them.
void TestNetworkDeviceData::findPeerRefusesAmbiguousAddresses()
{
    NetworkDeviceData registry;
    registry.processArtPollReply(reply("One", 0x01), QHostAddress("10.0.0.5"), 6454);
    registry.processArtPollReply(reply("Two", 0x02), QHostAddress("10.0.0.5"), 6454);
    QCOMPARE(registry.devices().size(), 2);
    QVERIFY(!registry.findPeer(QHostAddress("10.0.0.5")));
}

void TestNetworkDeviceData::oemEntriesInAscendingOrderRefreshedInPlace()
{
    NetworkDeviceData registry;
    const QHostAddress address("10.0.0.5");
    // Replies arrive in the order 3, 1, 2, so an implementation that simply appends would fail the
    // order checks below.
    registry.processArtPollReply(reply("Three", 0x55, 0x0003), address, 6454);
    registry.processArtPollReply(reply("One", 0x55, 0x0001), address, 6454);
    registry.processArtPollReply(reply("Two", 0x55, 0x0002), address, 6454);
    NetworkPeer* peer = registry.findPeer(address);
    QVERIFY(peer);
    // Kept to compare after the refresh: a repeated reply has to update this same object, so
    // pointers held elsewhere stay valid.
    ArtNetDeviceData* two = peer->artNetData(0x0002);
    QVERIFY(two);
    registry.processArtPollReply(reply("Two again", 0x55, 0x0002), address, 6454);

    QCOMPARE(peer->artNetData(0x0002), two);
    QCOMPARE(peer->artNetShortNames(), QStringLiteral("One / Two again / Three"));
    // Code 0 gives the entry with the lowest OEM code, not the one heard first, which was 0x0003.
    QCOMPARE(peer->artNetData(0), peer->artNetData(0x0001));
    QCOMPARE(peer->artNetData(0x0001)->getShortName(), QStringLiteral("One"));
    QCOMPARE(peer->artNetData(0x0003)->getShortName(), QStringLiteral("Three"));
    QVERIFY(!peer->artNetData(0x0004));
    const QList<ArtNetDeviceData*> entries = peer->artNetEntries();
    QCOMPARE(entries.size(), 3);
    // Entry i must carry code i + 1, so the list reads 1, 2, 3.
    for (int i = 0; i < entries.size(); ++i)
        QCOMPARE(entries.at(i)->getOem(), quint16(i + 1));
}

// Each row gives the address a reply came from, the address then asked for, and whether the two
// count as the same peer.
void TestNetworkDeviceData::peerFoundInEveryFormOfItsAddress_data()
{
    QTest::addColumn<QHostAddress>("heard");
    QTest::addColumn<QHostAddress>("asked");
    QTest::addColumn<bool>("found");
    QTest::newRow("ipv4") << QHostAddress("10.0.0.5") << QHostAddress("10.0.0.5") << true;
    // A dual-stack socket reports IPv4 senders as ::ffff:a.b.c.d, so the plain and the mapped form
    // must meet, whichever of them was heard first.
    QTest::newRow("ipv4 asked mapped") << QHostAddress("10.0.0.5") << QHostAddress("::ffff:10.0.0.5") << true;
    QTest::newRow("mapped asked ipv4") << QHostAddress("::ffff:10.0.0.5") << QHostAddress("10.0.0.5") << true;
    QTest::newRow("other ipv4") << QHostAddress("10.0.0.5") << QHostAddress("10.0.0.6") << false;
    QTest::newRow("ipv4 asked as unmapped ipv6")
        << QHostAddress("10.0.0.5") << QHostAddress("::a00:5") << false;
    QTest::newRow("ipv6") << QHostAddress("fe80::1") << QHostAddress("fe80::1") << true;
    QTest::newRow("other ipv6") << QHostAddress("fe80::1") << QHostAddress("fe80::2") << false;
    QTest::newRow("unmapped ipv6 asked as ipv4")
        << QHostAddress("::a00:5") << QHostAddress("10.0.0.5") << false;
}

void TestNetworkDeviceData::peerFoundInEveryFormOfItsAddress()
{
    QFETCH(QHostAddress, heard);
    QFETCH(QHostAddress, asked);
    QFETCH(bool, found);
    NetworkDeviceData registry;
    registry.processArtPollReply(reply("Node A", 0x55), heard, 6454);
    NetworkPeer* peer = registry.devices().first()->peers().first();
    // The registry-wide lookup and the device's own lookup must agree for every row, so both are
    // asked.
    QCOMPARE(registry.findPeer(asked), found ? peer : nullptr);
    QCOMPARE(registry.devices().first()->peerAt(asked), found ? peer : nullptr);
}

void TestNetworkDeviceData::projectMacTextMeetsHeardMac_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("devices");
    // Only the text a heard MAC is written as names the same device; any other text stays a
    // device of its own, as the project file had it.
    QTest::newRow("as written") << "00:11:22:33:44:aa" << 1;
    QTest::newRow("upper case") << "00:11:22:33:44:AA" << 2;
    QTest::newRow("dashes") << "00-11-22-33-44-aa" << 2;
    QTest::newRow("one digit short") << "00:11:22:33:44:a" << 2;
    QTest::newRow("other mac") << "00:11:22:33:44:ab" << 2;
}

// The text is loaded from a file first and the MAC is heard from the network afterwards, so the
// reply has to find the loaded device or make a new one.
void TestNetworkDeviceData::projectMacTextMeetsHeardMac()
{
    QFETCH(QString, text);
    QFETCH(int, devices);
    QTemporaryDir directory;
    writeNetworkData(directory.path(), "<NetworkData><NetworkDeviceList><NetworkDevice mac=\"" +
                                           text.toLatin1() + "\"/></NetworkDeviceList></NetworkData>");
    NetworkDeviceData registry;
    registry.loadNetworkDeviceData(directory.path());
    NetworkDevice* loaded = registry.findDevice(text);
    QVERIFY(loaded);
    // The last byte 0xaa is heard as 00:11:22:33:44:aa, in lower case with colons. A text in any
    // other spelling therefore leaves two devices.
    registry.processArtPollReply(reply("Node A", 0xaa), QHostAddress("10.0.0.5"), 6454);

    QCOMPARE(registry.devices().size(), devices);
    // The loaded device stays reachable under its own text, even when the reply has created a
    // second device beside it.
    QCOMPARE(registry.findDevice(text), loaded);
    NetworkDevice* heard = registry.findDevice(QStringLiteral("00:11:22:33:44:aa"));
    QVERIFY(heard);
    QCOMPARE(heard == loaded, devices == 1);
    // The peer belongs to the device with the heard spelling, whether that one was loaded or newly
    // made.
    QCOMPARE(heard->peers().size(), 1);
}

void TestNetworkDeviceData::manyAddressesOfOneDevice()
{
    // Past a few addresses a device finds its peers through a hash: every address, the early
    // ones too, must still be found, also when asked in its IPv4-mapped IPv6 form.
    NetworkDeviceData registry;
    QSignalSpy log(&registry, &NetworkDeviceData::sendArtNetLogMessage);
    constexpr int addresses = 20;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < addresses; ++i)
            registry.processArtPollReply(reply("Node A", 0x55), QHostAddress(0x0a000001u + quint32(i)), 6454);
    }
    QCOMPARE(registry.devices().size(), 1);
    NetworkDevice* device = registry.devices().first();
    QCOMPARE(device->peers().size(), addresses);
    QCOMPARE(log.count(), addresses); // the second round only refreshes
    for (int i = 0; i < addresses; ++i) {
        const quint32 ip = 0x0a000001u + quint32(i);
        NetworkPeer* peer = device->peerAt(QHostAddress(ip));
        QVERIFY(peer);
        // Peers keep the order in which they were first heard, and the repeated round must not
        // move them.
        QCOMPARE(peer->row(), i);
        QCOMPARE(device->peerAt(QHostAddress(QStringLiteral("::ffff:") + QHostAddress(ip).toString())), peer);
        QCOMPARE(registry.findPeer(QHostAddress(ip)), peer);
        QCOMPARE(log.at(i).at(1).toString(), QHostAddress(ip).toString());
    }
    QVERIFY(!device->peerAt(QHostAddress(0x0a000001u + quint32(addresses))));
}

// The rows mix numbers of one, two and three digits, zeros included, where hand-written number
// formatting goes wrong most easily. Two IPv6 forms cover addresses that are not plain IPv4.
void TestNetworkDeviceData::addressTextMatchesQt_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("zero") << "0.0.0.0";
    QTest::newRow("private") << "10.0.0.5";
    QTest::newRow("broadcast") << "127.255.255.255";
    QTest::newRow("mixed widths") << "1.20.199.250";
    QTest::newRow("tens") << "99.100.10.9";
    QTest::newRow("ipv6") << "fe80::1";
    QTest::newRow("ipv4-mapped") << "::ffff:10.0.0.1";
}

void TestNetworkDeviceData::addressTextMatchesQt()
{
    QFETCH(QString, address);
    const QHostAddress host(address);
    // Catches a mistyped row: text that cannot be parsed gives a null address, and comparing two
    // empty texts would prove nothing.
    QVERIFY(!host.isNull());
    QCOMPARE(NetworkDevice::addressText(host), host.toString());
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
    // Both universes of a source share one UniverseList; the next source gets a list of its own,
    // in the order of the rows.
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
    // Only the presence of the attribute is checked, as its value depends on the project name in
    // the settings.
    QVERIFY(document.documentElement().hasAttribute("projectName"));

    NetworkDeviceData loaded;
    loaded.loadNetworkDeviceData(directory.path());
    // The second load of the same file must merge into what is there: one device and two peers,
    // not twice as many.
    loaded.loadNetworkDeviceData(directory.path());
    QCOMPARE(loaded.devices().size(), 1);
    QCOMPARE(loaded.devices().first()->peers().size(), 2);
    QVERIFY(loaded.findPeer(QHostAddress("10.0.0.7")));
    // Loaded peers carry no Art-Net data until the network answers again.
    QCOMPARE(loaded.findPeer(QHostAddress("10.0.0.7"))->artNetShortNames(), QString());
}

void TestNetworkDeviceData::loadingAnnouncesEveryDeviceAndPeerOncePerLoad()
{
    QTemporaryDir directory;
    {
        NetworkDeviceData registry;
        registry.processArtPollReply(reply("Node A", 0x55), QHostAddress("10.0.0.5"), 6454);
        registry.processArtPollReply(reply("Node A", 0x55), QHostAddress("10.0.0.7"), 6454);
        registry.processArtPollReply(reply("Node B", 0x56), QHostAddress("10.0.0.9"), 6454);
        QVERIFY(registry.saveNetworkDeviceData(directory.path()));
    }
    NetworkDeviceData loaded;
    // One device is already known from the network, with one of its two addresses.
    loaded.processArtPollReply(reply("Node A", 0x55), QHostAddress("10.0.0.5"), 6454);
    // Created after the reply above, so the spy records only what loading announces.
    QSignalSpy added(&loaded, &NetworkDeviceData::orvinetItemAdded);
    // Both rounds expect the same five announcements. Devices and peers that are already known are
    // announced again with every load, while the tree itself does not grow.
    for (int round = 0; round < 2; ++round) {
        added.clear();
        loaded.loadNetworkDeviceData(directory.path());
        QStringList announced;
        for (const QList<QVariant>& signal : added) {
            // The signal carries the common base type, so a cast decides whether the item is a
            // device, named by its MAC, or a peer, named by its address.
            auto* item = signal.at(0).value<OrvinetDeviceTreeItem*>();
            if (const auto* device = qobject_cast<NetworkDevice*>(item))
                announced << device->mac();
            else if (const auto* peer = qobject_cast<NetworkPeer*>(item))
                announced << peer->address().toString();
        }
        // Sorting leaves the order of the announcements open; the test only asks that each comes
        // exactly once.
        announced.sort();
        QCOMPARE(announced,
                 (QStringList{"00:11:22:33:44:55", "00:11:22:33:44:56", "10.0.0.5", "10.0.0.7", "10.0.0.9"}));
        QCOMPARE(treeOf(loaded),
                 (QStringList{"00:11:22:33:44:55: 10.0.0.5 10.0.0.7", "00:11:22:33:44:56: 10.0.0.9"}));
    }
}

void TestNetworkDeviceData::loadedPeerThatFallsSilentFails()
{
    QTemporaryDir directory;
    writeNetworkData(directory.path(),
                     "<NetworkData><NetworkDeviceList><NetworkDevice mac=\"00:11:22:33:44:55\">"
                     "<NetworkPeerList><NetworkPeer ip=\"10.0.0.5\"/></NetworkPeerList></NetworkDevice>"
                     "</NetworkDeviceList></NetworkData>");
    // The clock is a shared number that the registry reads through the lambda. The lambda copies
    // the shared pointer, so changing the number here moves the registry's time too.
    auto now = std::make_shared<qint64>(1000000);
    NetworkDeviceData registry(nullptr, [now]() { return *now; });
    registry.loadNetworkDeviceData(directory.path());
    QSignalSpy log(&registry, &NetworkDeviceData::sendArtNetLogMessage);
    // The loaded peer counts as discovered only now, with its first reply. That reply also makes
    // it eligible to fail later.
    registry.processArtPollReply(reply("Node A", 0x55), QHostAddress("10.0.0.5"), 6454);
    // The reply has to reach the loaded peer, not add a second one with the same address.
    QCOMPARE(registry.devices().first()->peers().size(), 1);
    *now += 10000;
    // Calls the check by name instead of waiting for its timer. Registry and test live in one
    // thread, so the call runs at once and its messages are in the spy when it returns.
    QVERIFY(QMetaObject::invokeMethod(&registry, "ArtNetTimerTimedOut"));
    QStringList messages;
    for (const QList<QVariant>& message : log)
        messages << message.at(0).toString() + QLatin1Char(' ') + message.at(1).toString();
    QCOMPARE(messages, (QStringList{"discovered 10.0.0.5", "failed 10.0.0.5"}));
}

// A long open or save holds the window past a silence check while the peers' replies wait unread in
// the socket: the late check judges nobody, and the next one, on time, fails only the peer that
// really stayed silent.
void TestNetworkDeviceData::heldEventLoopFailsOnlyTheSilentPeer()
{
    auto now = std::make_shared<qint64>(1000000);
    NetworkDeviceData registry(nullptr, [now]() { return *now; });
    registry.processArtPollReply(reply("Node A", 0x55), QHostAddress("10.0.0.5"), 6454);
    registry.processArtPollReply(reply("Node B", 0x56), QHostAddress("10.0.0.6"), 6454);
    QSignalSpy log(&registry, &NetworkDeviceData::sendArtNetLogMessage);
    // Reads the spy anew on each call, so the same helper serves both the immediate check and the
    // repeated one at the end. Messages other than "failed" are passed over.
    const auto failed = [&log] {
        QStringList sources;
        for (const QList<QVariant>& message : log) {
            if (message.at(0).toString() == QLatin1String("failed"))
                sources << message.at(1).toString();
        }
        return sources;
    };
    // From here on the real timer runs, while the age of the peers is still measured with the
    // test's own clock.
    registry.startSilenceCheck();
    // The hold itself: past the check's time and the peers' time-out.
    QThread::msleep(NetworkDeviceData::SilenceCheckMs + 2 * NetworkDeviceData::LateCheckMs);
    *now += 10000;
    // Delivers the overdue timer event. Both peers are now 10000 past their last reply, so a check
    // that judged them here would report both as failed.
    QCoreApplication::processEvents();
    QCOMPARE(failed(), QStringList());
    // The socket is read after the hold: node A's reply was waiting, node B sent none.
    registry.processArtPollReply(reply("Node A", 0x55), QHostAddress("10.0.0.5"), 6454);
    // Keeps the event loop running until a check comes on time, for at most four intervals. The
    // test clock stands still meanwhile: node A replied at 1010000 and is fresh, node B's last
    // reply is from 1000000 and is too old.
    QTRY_COMPARE_WITH_TIMEOUT(failed(), QStringList{"10.0.0.6"}, 4 * NetworkDeviceData::SilenceCheckMs);
}

void TestNetworkDeviceData::networkDataFile_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QStringList>("tree");

    QTest::newRow("empty list") << QByteArray("<NetworkDeviceList/>") << QStringList();
    QTest::newRow("device without mac is keyed empty, once")
        << QByteArray("<NetworkDeviceList><NetworkDevice/><NetworkDevice location=\"x\">"
                      "<NetworkPeerList><NetworkPeer ip=\"10.0.0.1\"/></NetworkPeerList></NetworkDevice>"
                      "</NetworkDeviceList>")
        << QStringList{": 10.0.0.1"};
    // A missing and an empty ip both give a null address, so the first device has one null peer
    // for the two elements. Device b has its own, as peers are told apart only within their
    // device.
    QTest::newRow("peers without ip are one null peer per device")
        << QByteArray("<NetworkDeviceList><NetworkDevice mac=\"a\"><NetworkPeerList><NetworkPeer/>"
                      "<NetworkPeer ip=\"\"/><NetworkPeer ip=\"10.0.0.1\"/></NetworkPeerList></NetworkDevice>"
                      "<NetworkDevice mac=\"b\"><NetworkPeerList><NetworkPeer/></NetworkPeerList>"
                      "</NetworkDevice></NetworkDeviceList>")
        << QStringList{"a: null 10.0.0.1", "b: null"};
    QTest::newRow("repeated devices and peers merge")
        << QByteArray("<NetworkDeviceList><NetworkDevice mac=\"a\"><NetworkPeerList>"
                      "<NetworkPeer ip=\"10.0.0.1\"/></NetworkPeerList></NetworkDevice></NetworkDeviceList>"
                      "<NetworkDeviceList><NetworkDevice mac=\"a\"><NetworkPeerList>"
                      "<NetworkPeer ip=\"10.0.0.1\"/><NetworkPeer ip=\"10.0.0.2\"/></NetworkPeerList>"
                      "</NetworkDevice></NetworkDeviceList>")
        << QStringList{"a: 10.0.0.1 10.0.0.2"};
    // Skipped are a device outside a NetworkDeviceList, an unknown element inside one, a peer
    // outside its NetworkPeerList and an unknown element in that list. Device a remains, without
    // peers.
    QTest::newRow("other elements skipped")
        << QByteArray("<Junk><NetworkDevice mac=\"x\"/></Junk><NetworkDeviceList><Other mac=\"y\"/>"
                      "<NetworkDevice mac=\"a\"><NetworkPeer ip=\"10.0.0.9\"/><NetworkPeerList><Peer "
                      "ip=\"1.1.1.1\"/>"
                      "</NetworkPeerList></NetworkDevice></NetworkDeviceList>")
        << QStringList{"a: "};
}

void TestNetworkDeviceData::networkDataFile()
{
    QFETCH(QByteArray, list);
    QFETCH(QStringList, tree);
    QTemporaryDir directory;
    // The rows give only the inner part, which is wrapped here in the XML declaration and the root
    // element.
    writeNetworkData(directory.path(),
                     "<?xml version=\"1.0\"?><NetworkData projectName=\"P\">" + list + "</NetworkData>");
    NetworkDeviceData loaded;
    loaded.loadNetworkDeviceData(directory.path());
    QCOMPARE(treeOf(loaded), tree);

    // What was read is written back and read again unchanged.
    QTemporaryDir again;
    // A second directory is used, so the reopened registry cannot read the file the test wrote
    // itself. The round trip must also keep empty MACs and null peers.
    QVERIFY(loaded.saveNetworkDeviceData(again.path()));
    NetworkDeviceData reopened;
    reopened.loadNetworkDeviceData(again.path());
    QCOMPARE(treeOf(reopened), tree);
}

void TestNetworkDeviceData::savedFileLayout()
{
    // The name holds characters that are special in XML, to show that & and < are escaped while >
    // may stay as it is.
    QSettings().setValue("GeneralProjInfoPref/projectName", "Hall & <Stage>");
    NetworkDeviceData registry;
    QTemporaryDir directory;
    // Slashes at the end of the path must not change where the file lands, since it is opened
    // below through the plain path.
    QVERIFY(registry.saveNetworkDeviceData(directory.path() + "//"));
    QFile empty(directory.filePath("networkdata.xml"));
    QVERIFY(empty.open(QIODevice::ReadOnly));
    // Compares the exact bytes: the declaration, one space of indentation per level, an empty list
    // as a single closed tag, and a line feed at the end.
    QCOMPARE(empty.readAll(), QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                         "<NetworkData projectName=\"Hall &amp; &lt;Stage>\">\n"
                                         " <NetworkDeviceList/>\n</NetworkData>\n"));
    // Closed before the next save writes the same file again.
    empty.close();

    registry.processArtPollReply(reply("Node B", 0x56), QHostAddress("10.0.0.9"), 6454);
    registry.processArtPollReply(reply("Node A", 0x55), QHostAddress("10.0.0.5"), 6454);
    // The first device is node B, because devices keep the order in which they were heard; the
    // file is checked for that same order, with ...:56 ahead of ...:55.
    registry.devices().first()->setLocation("Rack 2");
    registry.devices().first()->setGroup("Truss");
    QVERIFY(registry.saveNetworkDeviceData(directory.path()));
    QFile file(directory.filePath("networkdata.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QDomDocument document;
    QVERIFY(document.setContent(&file));
    const QDomElement list = document.documentElement().firstChildElement("NetworkDeviceList");
    QDomElement device = list.firstChildElement("NetworkDevice");
    QCOMPARE(device.attribute("mac"), QString("00:11:22:33:44:56"));
    QCOMPARE(device.attribute("location"), QString("Rack 2"));
    QCOMPARE(device.attribute("group"), QString("Truss"));
    QCOMPARE(device.firstChildElement("NetworkPeerList").firstChildElement("NetworkPeer").attribute("ip"),
             QString("10.0.0.9"));
    device = device.nextSiblingElement("NetworkDevice");
    QCOMPARE(device.attribute("mac"), QString("00:11:22:33:44:55"));
    // A device without a location still gets the attribute, with an empty value.
    QVERIFY(device.hasAttribute("location") && device.attribute("location").isEmpty());
    // The settings outlive this test, so the name is taken out again for the tests and runs that
    // follow.
    QSettings().remove("GeneralProjInfoPref/projectName");
}

// Rows with an empty debugLine name no expected message. The rows with a wrong root are
// well-formed XML, so they are turned down by the root's name, which has to match exactly.
void TestNetworkDeviceData::malformedNetworkData_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("debugLine");

    const QByteArray list("<NetworkDeviceList><NetworkDevice mac=\"a\"/></NetworkDeviceList>");
    QTest::newRow("wrong root") << QByteArray("<NetworkDataX>" + list + "</NetworkDataX>")
                                << "loadNetworkDeviceData: invalid root element: NetworkDataX";
    QTest::newRow("profile map file") << QByteArray("<!DOCTYPE ProfileMapData><ProfileMaps/>")
                                      << "loadNetworkDeviceData: invalid root element: ProfileMaps";
    QTest::newRow("not XML") << QByteArray("NetworkData") << QString();
    // The first 40 bytes end inside the device's start tag: 13 for the root tag, 19 for the list
    // tag and 8 more, which leaves "<Network".
    QTest::newRow("truncated") << QByteArray("<NetworkData>" + list).left(40) << QString();
    QTest::newRow("empty") << QByteArray() << QString();
    // The length is given because the text holds a zero byte, where a plain C string would end: 3
    // + 1 + 13 = 17 bytes.
    QTest::newRow("binary") << QByteArray("\xef\xbb\xbf\x00<NetworkData>", 17) << QString();
}

void TestNetworkDeviceData::malformedNetworkData()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, debugLine);
    QTemporaryDir directory;
    writeNetworkData(directory.path(), bytes);
    NetworkDeviceData registry;
    QSignalSpy added(&registry, &NetworkDeviceData::orvinetItemAdded);
    // Has to be announced before the load. The test also fails if the expected warning never
    // appears, so this checks the message as well as hiding it.
    if (!debugLine.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(debugLine));
    registry.loadNetworkDeviceData(directory.path());
    QCOMPARE(registry.devices().size(), 0);
    // A rejected file must not announce anything, not even items that were dropped again.
    QCOMPARE(added.size(), 0);
    // A missing file: nothing, silently.
    registry.loadNetworkDeviceData(directory.filePath("nowhere"));
    QCOMPARE(registry.devices().size(), 0);
}

// Checks which element stands for a peer in the XML, for a node with a TCP channel, a node without
// one and a plain Art-Net peer. The product id given to detect() is what separates the first two.
void TestNetworkDeviceData::projectLogNodes()
{
    NetworkDeviceData registry;
    registry.processOrvinetDetect(detect(1, 8), QHostAddress("127.0.0.2"));  // node with TCP channel
    registry.processOrvinetDetect(detect(2, 69), QHostAddress("127.0.0.3")); // node without one
    registry.processArtPollReply(reply("Plain", 0x57), QHostAddress("127.0.0.4"), 6454);
    ZarbNode* tcpNode = registry.findPeer(QHostAddress("127.0.0.2"))->node();
    QVERIFY(tcpNode && tcpNode->hasTcp());
    QVERIFY(!registry.findPeer(QHostAddress("127.0.0.3"))->node()->hasTcp());

    // Writes the XML anew on each call, so it shows the state at that moment. It gives the first
    // child of the peer with this address, or a null element when there is none; only the first
    // peer of each device is looked at, which is enough as each has one here.
    const auto korvale = [&registry](const QString& ip) {
        QDomDocument document;
        const QDomElement data = registry.toXml(document).firstChildElement("DeviceData");
        for (QDomElement device = data.firstChildElement("NetworkDevice"); !device.isNull();
             device = device.nextSiblingElement("NetworkDevice")) {
            const QDomElement peer = device.firstChildElement("NetworkPeer");
            if (peer.attribute("ip") == ip)
                return peer.firstChildElement();
        }
        return QDomElement();
    };
    // Sets the state on the node directly, so the XML can be checked for both values without a
    // real connection.
    tcpNode->setConnected(true);
    QDomElement element = korvale("127.0.0.2");
    QCOMPARE(element.tagName(), QString("KorvaleDevice"));
    QCOMPARE(element.attribute("connected"), QString("yes"));
    QCOMPARE(element.firstChildElement().tagName(), QString("ZarbDmxNode"));
    QVERIFY(element.firstChildElement().firstChild().isNull());
    tcpNode->setConnected(false);
    QCOMPARE(korvale("127.0.0.2").attribute("connected"), QString("no"));
    element = korvale("127.0.0.3");
    QCOMPARE(element.tagName(), QString("KorvaleDevice"));
    // Without a TCP channel the device element is still written, but the ZarbDmxNode part is left
    // out.
    QVERIFY(element.firstChildElement("ZarbDmxNode").isNull());
    // A peer without a node has Art-Net entries only.
    QCOMPARE(korvale("127.0.0.4").tagName(), QString("ArtNetData"));
}

void TestNetworkDeviceData::settingsAndHighlightReachEveryUniverse()
{
    NetworkDeviceData registry;
    registry.processArtDmx(dmx(1), QHostAddress("10.0.0.1"), 6454);
    registry.processArtDmx(dmx(2), QHostAddress("10.0.0.2"), 6454);
    // The spies watch the second universe and the values are read from the first, so a change that
    // reached only one of them would be noticed.
    QSignalSpy colours(registry.universeAt(1), &ArtNetUniverseItem::coloursChanged);
    QSignalSpy refresh(registry.universeAt(1), &ArtNetUniverseItem::refreshPreferencesChanged);
    QSettings().setValue("DmxViewPref/refreshSync", true);
    // Writing the setting alone changes nothing; items take it over when handleSettingsChanged()
    // is called.
    QVERIFY(!registry.universeAt(0)->refreshSync());
    registry.handleSettingsChanged();
    QCOMPARE(colours.count(), 1);
    QCOMPARE(refresh.count(), 1);
    QVERIFY(registry.universeAt(0)->refreshSync());
    QSettings().remove("DmxViewPref/refreshSync");

    // Read after the settings change, so a difference below can come only from the highlighting.
    const quint32 serial = registry.universeAt(0)->levelSerial();
    registry.highlightDevices({1, 2});
    // The serial has to move even though no level changed, so code that compares serials notices
    // that the highlighting is different.
    QVERIFY(registry.universeAt(0)->levelSerial() != serial);
    QVERIFY(!registry.universeAt(0)->isHighlighted(0));
}

// Supplies main() with an application object, which the timer and event tests need. The moc file
// is included below it because the test class, with its Q_OBJECT, is declared in a source file and
// not in a header.
QTEST_MAIN(TestNetworkDeviceData)
#include "tst_networkdevicedata.moc"
