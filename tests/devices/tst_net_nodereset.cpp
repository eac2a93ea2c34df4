#include "../core/MainWindowTestSupport.h"
#include "OrviNodeReset.h"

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
};

void TestNetNodeReset::initTestCase()
{
    MainWindowTest::usePrivateSettings();
    QSettings settings;
    settings.setValue("Network/ip", "127.0.0.1");
    settings.setValue("Network/interface", "lo");
}

void TestNetNodeReset::nodeOnTheGroupGetsTheReset()
{
    QUdpSocket node;
    QVERIFY(node.bind(QHostAddress::AnyIPv4, 11461, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
    QVERIFY(node.joinMulticastGroup(QHostAddress(QStringLiteral("224.0.0.197")),
                                    QNetworkInterface::interfaceFromName(QStringLiteral("lo"))));
    MainWindowTest::ModalAnswerer yes(QMessageBox::Yes);
    OrviNodeReset window(QStringLiteral("02:4b:56:12:9a:0c"));
    QVERIFY(yes.seen.isEmpty()); // bound without complaint
    window.show();
    QTimer::singleShot(0, window.findChild<QPushButton*>("resetButton"), &QPushButton::click);
    QTRY_VERIFY(node.hasPendingDatagrams());
    QHostAddress from;
    QByteArray datagram(64, 0);
    datagram.truncate(int(node.readDatagram(datagram.data(), datagram.size(), &from)));
    QCOMPARE(datagram.toHex(' '), QByteArray("aa 01 00 06 02 4b 56 12 9a 0c 02 00 01 00 03 00 01 01"));
    QCOMPARE(from, QHostAddress(QStringLiteral("127.0.0.1")));
    QCOMPARE(yes.seen, QStringList{"Are you sure you like to reset the OrviNode?"});
}

QTEST_MAIN(TestNetNodeReset)
#include "tst_net_nodereset.moc"
