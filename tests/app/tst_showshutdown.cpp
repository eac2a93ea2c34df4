// The show and the node patch mapper of the application state object: the mapper follows the
// registry's nodes, and the program closes with patched fixtures on connected nodes without
// touching freed memory.
#include "GlobalVar.h"
#include "NetworkPeer.h"
#include "OrvinetDetect.h"
#include "Preferences.h"
#include "ZarbDmxNode.h"
#include "ZarbNode.h"

#include "TestLampLibrary.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
OrvinetDetect detect(quint8 lastMacByte, quint16 productId)
{
    // The record is zeroed first, so the bytes not set below are 0. The eight bytes copied into
    // magic are the seven letters and their terminating zero.
    OrvinetDetect record;
    std::memset(&record, 0, sizeof(record));
    std::memcpy(record.magic, "OrviNet", 8);
    record.kind[0] = 0x07;
    record.protocol[1] = 2;
    record.version[1] = 4;
    // The product id is stored high byte first: 8 becomes 0x00, 0x08.
    record.productId[0] = quint8(productId >> 8);
    record.productId[1] = quint8(productId);
    const quint8 mac[6] = {0x02, 0x4b, 0x56, 0x00, 0x01, lastMacByte};
    std::memcpy(record.mac, mac, 6);
    return record;
}

// Node information (version 2): ports 0 and 1 active outputs on universes 3 and 4.
QByteArray nodeInfo()
{
    QByteArray payload(142, '\0');
    const auto put32 = [&payload](int at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            payload[at + i] = char(value >> (24 - 8 * i));
    };
    // Port records start at byte 86 and are 14 bytes apart, with the universe 8 bytes into each.
    // Universe 3 therefore lands at 94 and universe 4 at 108, high byte first.
    put32(86, 0x10 | 0x40);
    put32(86 + 8, 3);
    put32(86 + 14, 0x10 | 0x40);
    put32(86 + 14 + 8, 4);
    return payload;
}
} // namespace

class TestShowShutdown : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void patchedFixturesOnRegistryNodes();

private:
    // Both directories are members because QTemporaryDir deletes its directory on destruction, and
    // the test function still reads the library after initTestCase has returned.
    QTemporaryDir m_settings;
    QTemporaryDir m_library;
};

void TestShowShutdown::initTestCase()
{
    QCoreApplication::setOrganizationName("Korvale");
    QCoreApplication::setApplicationName("OrviNet Monitor");
    // setPath affects QSettings objects created afterwards, so it has to come before the first use
    // of Preferences here.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    QVERIFY(TestLampLibrary::write(m_library.path()));
    Preferences::instance()->setLampLibraryPath(m_library.path());
}

void TestShowShutdown::patchedFixturesOnRegistryNodes()
{
    GlobalVar& global = GlobalVar::instance();
    QCOMPARE(global.lampCategories(), TestLampLibrary::expectedCategories());
    NetworkDeviceData& registry = global.networkDeviceData();
    const QHostAddress address("127.0.0.2");
    // The detect record has to be processed first: it creates the peer whose DMX node then takes
    // the node information.
    registry.processOrvinetDetect(detect(1, 8), address);
    NetworkPeer* peer = registry.findPeer(address);
    QVERIFY(peer && peer->node() && peer->node()->dmxNode());
    ZarbDmxNode* dmx = peer->node()->dmxNode();
    dmx->handleDmxGetNodeInfoReply(nodeInfo(), 2, 2);

    ShowData& show = global.showData();
    const QString main = TestLampLibrary::moverMain(m_library.path());
    QVERIFY(show.insertLampType("Acme", main));
    for (int id = 1; id <= 2; ++id) {
        QCOMPARE(show.addLampDevice(main, id, nullptr, false), id);
        // Fixture 1 starts on universe 3 and fixture 2 on universe 4, the two universes that
        // nodeInfo() announces.
        QList<PatchPosition> starts{{quint64(2 + id), 1}};
        PatchPosition running = starts.first();
        QCOMPARE(show.patchLampDevice(show.lampDevice(id), starts, running, false), 0);
    }
    NodePatchMapper& mapper = global.nodePatchMapper();
    // The test makes no call that updates the mapper, so these totals show that it followed the
    // registry and the patch by itself.
    QCOMPARE(mapper.linkCount(), 8);
    QCOMPARE(mapper.patchedChannelCount(), 8);
    // The program closes with the show patched and the node in the registry.
}

QTEST_MAIN(TestShowShutdown)
#include "tst_showshutdown.moc"
