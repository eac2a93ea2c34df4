#include "NetworkDevice.h"
#include "NetworkDeviceData.h"
#include "NetworkPeer.h"
#include "OrvinetDetect.h"
#include "PeerWindows.h"
#include "QuellonLoadMonitor.h"
#include "QuellonLoadPoller.h"
#include "ZarbNode.h"

#include <QPointer>
#include <QWindow>
#include <QtTest>
#include <cstring>
#include <memory>

namespace {
OrvinetDetect detect(quint8 lastMacByte, quint16 productId)
{
    OrvinetDetect record{};
    std::memcpy(record.magic, "OrviNet", 8);
    record.kind[0] = 0x07;
    record.protocol[1] = 2;
    record.version[1] = 2;
    record.productId[0] = quint8(productId >> 8);
    record.productId[1] = quint8(productId);
    const quint8 mac[6] = {0x02, 0x00, 0x00, 0xAA, 0x00, lastMacByte};
    std::memcpy(record.mac, mac, 6);
    return record;
}

const QHostAddress first(QStringLiteral("127.0.0.2"));
const QHostAddress second(QStringLiteral("127.0.0.3"));
} // namespace

// The tool windows of an address as the device tree makes them.
class TestPeerWindows : public QObject
{
    Q_OBJECT
private slots:
    void loadMonitorTakesTheNodesProduct();
    void windowsBelongToTheOwner();
};

// One switch answering at two addresses with two models: each address's monitor shows the sensors
// of the model at that address, whatever the device row last heard.
void TestPeerWindows::loadMonitorTakesTheNodesProduct()
{
    NetworkDeviceData registry;
    registry.processOrvinetDetect(detect(4, 58), first);
    registry.processOrvinetDetect(detect(4, 36), second);
    NetworkPeer* peer = registry.findPeer(first);
    QVERIFY(peer && peer->node());
    QCOMPARE(peer->node()->productId(), quint16(58));
    QCOMPARE(peer->device()->productId(), quint16(36));
    PeerWindows windows;
    std::unique_ptr<QObject> window(windows.createWindow(peer, PeerWindowFactory::Kind::QuellonLoadMonitor));
    auto* monitor = qobject_cast<QuellonLoadMonitor*>(window.get());
    QVERIFY(monitor);
    QCOMPARE(monitor->poller()->productId(), 58);
    registry.shutdown();
}

// With an owner (the main window) every tool window is a window of its own that stays above it,
// also for the window manager (a tool window whose transient parent is the owner's); the address
// still deletes it.
void TestPeerWindows::windowsBelongToTheOwner()
{
    NetworkDeviceData registry;
    registry.processOrvinetDetect(detect(4, 36), first);
    NetworkPeer* peer = registry.findPeer(first);
    QVERIFY(peer);
    PeerWindows windows;
    {
        std::unique_ptr<QObject> loose(
            windows.createWindow(peer, PeerWindowFactory::Kind::QuellonProfileList));
        QVERIFY(!qobject_cast<QWidget*>(loose.get())->parentWidget());
    }
    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    PeerWindows::setOwner(&owner);
    for (const auto kind :
         {PeerWindowFactory::Kind::QuellonLoadMonitor, PeerWindowFactory::Kind::QuellonProfileList,
          PeerWindowFactory::Kind::NodeProfileList, PeerWindowFactory::Kind::OrviNodeProfileList,
          PeerWindowFactory::Kind::OrviNodeReset}) {
        QPointer<QObject> made = windows.createWindow(peer, kind);
        auto* widget = qobject_cast<QWidget*>(made.data());
        QVERIFY(widget);
        QCOMPARE(widget->parentWidget(), &owner);
        QVERIFY(widget->isWindow());
        QVERIFY(!widget->testAttribute(Qt::WA_QuitOnClose));
        widget->show();
        QCOMPARE(widget->windowType(), Qt::Tool);
        QVERIFY(widget->windowHandle());
        QCOMPARE(widget->windowHandle()->transientParent(), owner.windowHandle());
        delete made.data();
        QVERIFY(!made);
    }
    PeerWindows::setOwner(nullptr);
    registry.shutdown();
}

QTEST_MAIN(TestPeerWindows)
#include "tst_peerwindows.moc"
