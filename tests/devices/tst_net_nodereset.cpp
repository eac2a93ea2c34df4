/*
 * Checks the reset window in two ways: once through a real multicast datagram, and once through
 * the peers of a registry that is fed records directly. In the first path a click on the reset
 * button leads through a Yes/No question to bytes on the wire, which a plain socket in the same
 * process reads back. In the second, each peer hands out its own window, so the test compares
 * window pointers and MAC texts. The settings must point at loopback before a window is
 * constructed.
 */
#include "MainWindowTestSupport.h"
#include "NetworkDevice.h"
#include "NetworkDeviceData.h"
#include "NetworkPeer.h"
#include "OrviNodeReset.h"
#include "PeerWindows.h"
#include "ZarbNode.h"

#include <cstring>

#include <QLineEdit>
#include <QNetworkInterface>
#include <QPushButton>
#include <QUdpSocket>
#include <QtTest>

// The node reset over the real socket: a node listening on the reset group on loopback gets
// the datagram.
class TestNetNodeReset : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void nodeOnTheGroupGetsTheReset();
    void onePeerWindowPerAddress();
};

void TestNetNodeReset::initTestCase()
{
    // Switched first, because the QSettings object below must already write to the private store
    // and not to the user's own.
    MainWindowTest::usePrivateSettings();
    QSettings settings;
    settings.setValue("Network/ip", "127.0.0.1");
    settings.setValue("Network/interface", "lo");
}

void TestNetNodeReset::nodeOnTheGroupGetsTheReset()
{
    QUdpSocket node;
    // The shared bind lets this socket hold the port even when another socket in the process or on
    // the machine uses it too.
    QVERIFY(node.bind(QHostAddress::AnyIPv4, 11461, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
    QVERIFY(node.joinMulticastGroup(QHostAddress(QStringLiteral("224.0.0.197")),
                                    QNetworkInterface::interfaceFromName(QStringLiteral("lo"))));
    MainWindowTest::ModalAnswerer yes(QMessageBox::Yes);
    OrviNodeReset window(QStringLiteral("02:4b:56:12:9a:0c"));
    QVERIFY(yes.seen.isEmpty()); // bound without complaint
    window.show();
    // The click is queued, so it runs inside the event loop of QTRY_VERIFY below, where the
    // question it raises can be answered while the test waits.
    QTimer::singleShot(0, window.findChild<QPushButton*>("resetButton"), &QPushButton::click);
    QTRY_VERIFY(node.hasPendingDatagrams());
    QHostAddress from;
    // The buffer is larger than the 18 bytes expected and is cut to the length read, so a longer
    // datagram would fail the comparison instead of being clipped to fit.
    QByteArray datagram(64, 0);
    datagram.truncate(int(node.readDatagram(datagram.data(), datagram.size(), &from)));
    // Bytes 4 to 9 are the MAC handed to the constructor, 02 4b 56 12 9a 0c, in the order it is
    // written.
    QCOMPARE(datagram.toHex(' '), QByteArray("aa 01 00 06 02 4b 56 12 9a 0c 02 00 01 00 03 00 01 01"));
    QCOMPARE(from, QHostAddress(QStringLiteral("127.0.0.1")));
    QCOMPARE(yes.seen, QStringList{"Are you sure you like to reset the OrviNode?"});
}

namespace {
OrvinetDetect newerNode(quint8 lastMacByte)
{
    OrvinetDetect record;
    std::memset(&record, 0, sizeof(record));
    // Eight bytes take in the terminating null of the seven-letter text.
    std::memcpy(record.magic, "OrviNet", 8);
    record.version[1] = 4;
    record.productId[1] = 69;
    const quint8 mac[6] = {0x02, 0x4b, 0x56, 0x00, 0x01, lastMacByte};
    std::memcpy(record.mac, mac, 6);
    return record;
}

QList<OrviNodeReset*> resetWindows()
{
    QList<OrviNodeReset*> windows;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<OrviNodeReset*>(top))
            windows << window;
    return windows;
}
} // namespace

// A newer node's "Reset device" opens the reset window of its address, filled with its MAC.
void TestNetNodeReset::onePeerWindowPerAddress()
{
    PeerWindows::install();
    NetworkDeviceData registry;
    registry.processOrvinetDetect(newerNode(0x0a), QHostAddress(QStringLiteral("127.0.0.2")));
    registry.processOrvinetDetect(newerNode(0x0b), QHostAddress(QStringLiteral("127.0.0.3")));
    QCOMPARE(registry.devices().size(), 2);
    NetworkPeer* first = registry.devices().at(0)->peers().first();
    NetworkPeer* second = registry.devices().at(1)->peers().first();
    QCOMPARE(NetworkPeer::productFamily(first->node()->productId()), ProductFamily::NewerNode);
    // Only the growth is checked at the end, so reset windows that already exist do not disturb
    // the count.
    const int before = resetWindows().size();

    first->resetOrviNode();
    auto* window = qobject_cast<OrviNodeReset*>(first->orviNodeResetWindow());
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->findChild<QLineEdit*>("macLineEdit")->text(), QStringLiteral("02:4b:56:00:01:0a"));
    window->close();
    QVERIFY(!window->isVisible());
    first->resetOrviNode();
    // The same pointer after a close shows that closing only hides the window and the peer goes on
    // using it.
    QCOMPARE(first->orviNodeResetWindow(), window);
    QVERIFY(window->isVisible());

    second->resetOrviNode();
    auto* other = qobject_cast<OrviNodeReset*>(second->orviNodeResetWindow());
    QVERIFY(other && other != window);
    QCOMPARE(other->findChild<QLineEdit*>("macLineEdit")->text(), QStringLiteral("02:4b:56:00:01:0b"));
    QCOMPARE(resetWindows().size(), before + 2);
}

QTEST_MAIN(TestNetNodeReset)
#include "tst_net_nodereset.moc"
