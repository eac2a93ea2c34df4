/*
 * Checks which node object a product id leads to and how that node is tied into the device
 * registry. The first test calls NodeFactory directly with a peer on the stack. The others feed
 * hand-made detect records into NetworkDeviceData, which creates, replaces and shuts down nodes
 * itself, and watch the outcome through signal spies and QPointers. The records identify a device
 * by its MAC and an address by the sender, so repeating both with another product id is what
 * triggers a replacement.
 */
#include "DmxPort.h"
#include "NetworkDevice.h"
#include "NetworkDeviceData.h"
#include "NetworkPeer.h"
#include "NodeFactory.h"
#include "OrvinetDetect.h"
#include "ZarbDevNode.h"
#include "ZarbDmxNode.h"
#include "ZarbProductNode.h"
#include "ZarbSocketThread.h"

#include <QPointer>
#include <QtTest>
#include <cstring>
#include <memory>

namespace {
const QHostAddress node2("127.0.0.2");

// Ids go in high byte first: 0x7F10 becomes 0x7F, 0x10. Calls with the same lastMacByte describe
// the same device. The version fills one byte, so it has to stay below 256.
OrvinetDetect detect(quint8 lastMacByte, quint16 productId, quint16 version = 2)
{
    OrvinetDetect record{};
    // Eight bytes are the seven letters and the terminating zero.
    std::memcpy(record.magic, "OrviNet", 8);
    record.kind[0] = 0x07;
    record.protocol[1] = 2;
    record.version[1] = quint8(version);
    record.productId[0] = quint8(productId >> 8);
    record.productId[1] = quint8(productId);
    const quint8 mac[6] = {0x02, 0x00, 0x00, 0xAA, 0x00, lastMacByte};
    std::memcpy(record.mac, mac, 6);
    return record;
}
} // namespace

class TestProductNodes : public QObject
{
    Q_OBJECT
private slots:
    void factory_data();
    void factory();
    void factoryWiresDmxNodes();
    void replacedNodeIsUnwired();
    void shutdownJoinsEveryNodeThread();
};

void TestProductNodes::factory_data()
{
    QTest::addColumn<int>("productId");
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("ports");
    QTest::addColumn<bool>("tcp");
    const QList<int> fourPorts{8, 14, 25, 29, 30, 37, 40, 42};
    const QList<int> twoPorts{11, 17, 18, 32, 39, 45, 60};
    const QList<int> deviceOnly{27, 69, 70, 71, 72, 73, 74, 82, 86, 99};
    // Pads the id to three digits: 8 gives ZarbTq0100008Node.
    const auto name = [](int id) {
        return QStringLiteral("ZarbTq0100%1Node").arg(id, 3, 10, QLatin1Char('0'));
    };
    for (int id : fourPorts)
        QTest::addRow("%d", id) << id << name(id) << 4 << true;
    for (int id : twoPorts)
        QTest::addRow("%d", id) << id << name(id) << 2 << true;
    for (int id : deviceOnly)
        QTest::addRow("%d", id) << id << name(id) << 0 << false;
    // The switch models share the class of id 38, yet the node must still report the id it was
    // created with.
    for (int id : {36, 38, 48, 52, 56, 58})
        QTest::addRow("switch %d", id) << id << name(38) << 0 << false;
    QTest::newRow("another monitor") << 35 << name(35) << 0 << true;
    QTest::newRow("generic switch") << 1 << "ZarbNode" << 0 << false;
    // An empty class name stands for "the factory returns null" in factory().
    for (int id : {0, 2, 28, 31, 33, 100, 0x7F10})
        QTest::addRow("no class %d", id) << id << QString() << 0 << false;
}

void TestProductNodes::factory()
{
    QFETCH(int, productId);
    QFETCH(QString, className);
    QFETCH(int, ports);
    QFETCH(bool, tcp);
    NetworkDeviceData registry;
    NetworkDevice device(&registry, QStringLiteral("02:00:00:aa:00:01"));
    NetworkPeer peer(&device, node2);
    // The node is a QObject child of the peer and is also held by this pointer. Being declared
    // after the peer, the pointer deletes the node first, which takes it off the peer's child
    // list; in the other order it would be deleted twice.
    std::unique_ptr<ZarbNode> node(NodeFactory::create(quint16(productId), 3, node2, &peer));
    if (className.isEmpty()) {
        QVERIFY(!node);
        return;
    }
    QVERIFY(node);
    QCOMPARE(QString::fromLatin1(node->metaObject()->className()), className);
    QCOMPARE(node->productId(), quint16(productId));
    QCOMPARE(node->version(), quint16(3));
    QCOMPARE(node->address(), node2);
    QCOMPARE(node->hasTcp(), tcp);
    // The factory's answer by id and the finished node's own answer have to agree.
    QCOMPARE(node->hasTcp(), NodeFactory::usesTcp(quint16(productId)));
    QCOMPARE(node->isProduct(), productId != 1);
    QCOMPARE(node->socketThread() != nullptr, tcp);
    QCOMPARE(node->parent(), &peer);
    ZarbDmxNode* dmx = node->dmxNode();
    QCOMPARE(dmx ? dmx->portCount() : 0, ports);
    // Without a DMX node both sides are null, so this also proves that such a node adds no row to
    // the tree.
    QCOMPARE(node->treeItem(), static_cast<OrvinetDeviceTreeItem*>(dmx));
    if (dmx) {
        QCOMPARE(dmx->node(), node.get());
        QCOMPARE(dmx->parentItem(), &peer);
        QCOMPARE(dmx->ports().size(), ports);
    }
    // The generic switch is a plain ZarbNode, for which the cast gives null and the block is
    // skipped.
    if (auto* product = qobject_cast<ZarbProductNode*>(node.get())) {
        QVERIFY(product->devNode());
        QCOMPARE(product->devNode()->node(), node.get());
        QCOMPARE(product->devNode()->objectName(), QStringLiteral("ZarbDevNode"));
    }
}

void TestProductNodes::factoryWiresDmxNodes()
{
    NetworkDeviceData registry;
    QSignalSpy portsChanged(&registry, &NetworkDeviceData::dmxNodePortsChanged);
    registry.processOrvinetDetect(detect(1, 8), node2);
    NetworkPeer* peer = registry.findPeer(node2);
    QVERIFY(peer && peer->node());
    ZarbDmxNode* dmx = peer->node()->dmxNode();
    QVERIFY(dmx);
    QCOMPARE(peer->child(0), dmx);
    QCOMPARE(dmx->row(), 0);
    // Its port changes reach the patch mapper's side exactly once.
    emit dmx->nodeOutputPortDataChanged(dmx);
    // The spy was there before the node was, so a count of 1 also shows that creating the node
    // sent nothing.
    QCOMPARE(portsChanged.size(), 1);
    QCOMPARE(portsChanged.at(0).at(0).value<ZarbDmxNode*>(), dmx);
    // Set up this late so that row changes from adding the device and its node are not counted.
    QSignalSpy rows(&registry, &NetworkDeviceData::dataChanged);
    emit dmx->dataChanged(dmx, 2);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).at(0).value<OrvinetDeviceTreeItem*>(), dmx);
    // The column passes through unchanged.
    QCOMPARE(rows.at(0).at(1).toInt(), 2);
}

// Product 14 announces itself with the MAC and address of product 8, which makes the registry swap
// the node.
void TestProductNodes::replacedNodeIsUnwired()
{
    NetworkDeviceData registry;
    registry.processOrvinetDetect(detect(1, 8), node2);
    QPointer<ZarbDmxNode> old = registry.findPeer(node2)->node()->dmxNode();
    QVERIFY(old);
    // The spies start after the first announcement, so they record the swap and what follows it.
    QSignalSpy retired(&registry, &NetworkDeviceData::dmxNodeRetired);
    QSignalSpy portsChanged(&registry, &NetworkDeviceData::dmxNodePortsChanged);
    QSignalSpy rows(&registry, &NetworkDeviceData::dataChanged);
    registry.processOrvinetDetect(detect(1, 14), node2);
    QCOMPARE(retired.size(), 1);
    // The replaced node waits for its deletion; what it still says reaches nobody.
    QVERIFY(old);
    emit old->nodeOutputPortDataChanged(old);
    emit old->dataChanged(old, 0);
    QCOMPARE(portsChanged.size(), 0);
    QCOMPARE(rows.size(), 0);
    // The new node is wired.
    ZarbDmxNode* dmx = registry.findPeer(node2)->node()->dmxNode();
    // The old node is still alive here, so its memory cannot have been reused and different
    // pointers do mean different nodes.
    QVERIFY(dmx && dmx != old);
    emit dmx->nodeOutputPortDataChanged(dmx);
    QCOMPARE(portsChanged.size(), 1);
    registry.shutdown();
}

// Covers nodes with a socket thread (8, 11 and 14), one without (69), and one that has been
// replaced but not yet deleted.
void TestProductNodes::shutdownJoinsEveryNodeThread()
{
    NetworkDeviceData registry;
    registry.processOrvinetDetect(detect(1, 8), node2);
    registry.processOrvinetDetect(detect(2, 11), QHostAddress("127.0.0.3"));
    registry.processOrvinetDetect(detect(3, 69), QHostAddress("127.0.0.4"));
    QPointer<ZarbNode> first = registry.findPeer(node2)->node();
    // Another product at the same address replaces the node; the old one waits for its deletion.
    registry.processOrvinetDetect(detect(1, 14), node2);
    QPointer<ZarbNode> replacing = registry.findPeer(node2)->node();
    QVERIFY(first && replacing && first != replacing);
    QPointer<ZarbSocketThread> thread = replacing->socketThread();
    registry.shutdown();
    // No event loop has run since shutdown(), so the cleared pointers show that it deletes the
    // nodes and the thread before it returns, including the node that was waiting for deletion.
    QVERIFY(!first);
    QVERIFY(!replacing);
    QVERIFY(!thread);
    // Devices and peers outlive the shutdown; just their nodes and tree children are gone.
    for (const NetworkDevice* device : registry.devices()) {
        for (const NetworkPeer* peer : device->peers()) {
            QVERIFY(!peer->node());
            QCOMPARE(peer->childCount(), 0);
        }
    }
    registry.shutdown(); // twice is harmless
}

QTEST_GUILESS_MAIN(TestProductNodes)
#include "tst_productnodes.moc"
