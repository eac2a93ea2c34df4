#include "ArtNetMetaTypes.h"
#include "LoopbackNamespace.h"
#include "NetworkAttachment.h"
#include "NetworkDevice.h"
#include "NetworkDeviceData.h"
#include "NetworkPeer.h"
#include "OperatorWarning.h"
#include "OrvinetEngine.h"
#include "ZarbNode.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QSettings>
#include <QUdpSocket>
#include <QtTest>

namespace {
// Waits for the next datagram on the socket; a null datagram when none came in time.
QNetworkDatagram nextDatagram(QUdpSocket& socket, int timeoutMs = 3000)
{
    QElapsedTimer timer;
    timer.start();
    while (!socket.hasPendingDatagrams() && timer.elapsed() < timeoutMs)
        QTest::qWait(5);
    return socket.hasPendingDatagrams() ? socket.receiveDatagram() : QNetworkDatagram();
}

QUdpSocket::BindMode shared()
{
    return QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint;
}
} // namespace

// The program's own discovery heartbeat as the start-up wiring sets it up, on loopback inside
// the tests' private network namespace.
class TestNetHeartbeat : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void heartbeatOfTheProgram();
};

void TestNetHeartbeat::initTestCase()
{
    // Never on a real network: only where loopback is the one interface there is.
    if (!onlyLoopbackInterfaces())
        QSKIP("needs a private network namespace with loopback only (scripts/test)");
    registerArtNetMetaTypes();
    OperatorWarning::setHandler(
        [](QWidget*, const QString& title, const QString& text) { QFAIL(qPrintable(title + ": " + text)); });
}

// Started with -nohost on the stored interface, the program announces itself every 2 s and
// files itself as another monitor (product 35), as every monitor on the network does.
void TestNetHeartbeat::heartbeatOfTheProgram()
{
    {
        QSettings settings;
        settings.setValue("Network/ip", "127.0.0.1");
        settings.setValue("Network/subnet", "255.0.0.0");
        settings.setValue("Network/bcast", "127.255.255.255");
        settings.setValue("Network/mac", "02:00:00:00:00:01");
    }
    QUdpSocket listener;
    QVERIFY(listener.bind(QHostAddress::AnyIPv4, OrvinetEngine::Port, shared()));

    NetworkDeviceData registry;
    NetworkAttachment::Engines engines;
    NetworkAttachment::Interface chosen;
    QVERIFY(NetworkAttachment::selectInterface(nullptr, engines, chosen, {"prog", "-nohost"}));
    const NetworkAttachment::Wiring wiring =
        NetworkAttachment::wireEngines(nullptr, engines, &registry, nullptr);
    QVERIFY(wiring.orvinetBound);
    QVERIFY(wiring.connected.at(9));

    const QByteArray expected = QByteArray::fromHex("4F7276694E65740007000002000400237F000001020000000001");
    QElapsedTimer timer;
    timer.start();
    QList<qint64> arrivals;
    for (int i = 0; i < 3; ++i) {
        const QNetworkDatagram heartbeat = nextDatagram(listener, 3000);
        QCOMPARE(heartbeat.data(), expected);
        QCOMPARE(heartbeat.destinationPort(), int(OrvinetEngine::Port));
        arrivals << timer.elapsed();
    }
    for (int i = 1; i < arrivals.size(); ++i) {
        const qint64 interval = arrivals.at(i) - arrivals.at(i - 1);
        QVERIFY2(qAbs(interval - OrvinetEngine::HeartbeatMs) <= 200, qPrintable(QString::number(interval)));
    }
    QTRY_VERIFY(registry.findDevice("02:00:00:00:00:01"));
    NetworkDevice* self = registry.findDevice("02:00:00:00:00:01");
    QCOMPARE(self->productId(), quint16(35));
    QVERIFY(self->nodeAt(QHostAddress("127.0.0.1")));
    QVERIFY(!self->nodeAt(QHostAddress("127.0.0.1"))->isConnected());
    NetworkAttachment::deleteEngines(engines);
    QSettings().remove("Network");
}

QTEST_MAIN(TestNetHeartbeat)
#include "tst_net_heartbeat.moc"
