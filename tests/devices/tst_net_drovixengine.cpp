/*
 * Feeds link report datagrams to a DrovixEngine over loopback multicast and follows the result
 * through its signal, then into the device registry, then into the tree model. A test starts a
 * small web server on a 127.0.0.x address and binds a SwitchSender to that same address, because
 * the model query goes to the address the report came from. The server must listen before the
 * first report is sent, since one MAC is queried just once and a failed query is not repeated. The
 * answers arrive through the event loop, so counts are polled with QTRY macros, and short waits
 * give unwanted extra events time to show up.
 */
#include "ArtNetMetaTypes.h"
#include "DrovixEngine.h"
#include "HttpRealmServer.h"
#include "LinkReports.h"
#include "NetworkDevice.h"
#include "NetworkDeviceData.h"
#include "OperatorWarning.h"
#include "OrvinetDeviceModel.h"
#include "ZarbNode.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QNetworkInterface>
#include <QSettings>
#include <QSignalSpy>
#include <QUdpSocket>
#include <QtTest>

using namespace LinkReports;

namespace {
// A switch on loopback: sends its link reports from its own address to the reports' group.
class SwitchSender
{
public:
    // QVERIFY in a constructor only returns from it. The object still exists after a failed bind,
    // with the test marked as failed.
    explicit SwitchSender(const char* address)
    {
        // The bound address becomes the source address of the report, which tells the switches
        // apart. Port 0 lets the system pick a free port, so several senders can live side by
        // side.
        QVERIFY(m_socket.bind(QHostAddress(QString::fromLatin1(address)), 0));
        // Binding to a loopback address does not choose the way out for multicast, so the
        // interface is set as well. Qt needs the socket to be bound before this call.
        m_socket.setMulticastInterface(QNetworkInterface::interfaceFromName(QStringLiteral("lo")));
    }
    void send(const QByteArray& mac = SwitchMac)
    {
        // A report with one MAC record is 31 bytes long. A failed write returns -1 and so fails
        // the comparison too.
        QCOMPARE(m_socket.writeDatagram(report(macRecord(1, mac)),
                                        QHostAddress(QStringLiteral("239.192.243.243")), 19243),
                 qint64(31));
    }

private:
    QUdpSocket m_socket;
};

QStringList models(const QSignalSpy& spy)
{
    QStringList texts;
    for (const QList<QVariant>& signal : spy)
        texts << signal.at(0).toString() + ' ' + signal.at(1).value<QHostAddress>().toString() + ' ' +
                     signal.at(2).toString();
    return texts;
}
} // namespace

// Link reports over the real multicast socket on loopback, and the model query to the switch's
// own web server (a stand-in answering with an authentication challenge).
class TestNetDrovixEngine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void modelComesFromTheRealmOnce();
    void eachSwitchGetsItsOwnModel();
    void serverWithoutAnswer();
    void reportsMakeSwitchDevices();
    void linkReportsThroughTheTreeModel();
};

void TestNetDrovixEngine::initTestCase()
{
    // The names must be set before the first QSettings object, which takes its storage place from
    // them. The test has an application name of its own, so the value "lo" stays out of the
    // settings kept under another name.
    QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
    QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor tst_net_drovixengine"));
    QSettings().setValue(QStringLiteral("Network/interface"), QStringLiteral("lo"));
    registerArtNetMetaTypes();
    // No operator warning is expected here, so one fails the running test. QFAIL leaves only the
    // lambda, and the test function itself runs on.
    OperatorWarning::setHandler(
        [](QWidget*, const QString& title, const QString& text) { QFAIL(qPrintable(title + ": " + text)); });
}

// Five reports from one switch must give six signals: one generic signal for each report, and a
// single one with the realm "Quellon12" after the first.
void TestNetDrovixEngine::modelComesFromTheRealmOnce()
{
    HttpRealmServer server(QHostAddress(QStringLiteral("127.0.0.5")), QStringLiteral("Quellon12"));
    QVERIFY(server.isListening());
    DrovixEngine engine(QHostAddress(QHostAddress::AnyIPv4), nullptr);
    QVERIFY(engine.hasJoined());
    QSignalSpy received(&engine, &DrovixEngine::receivedDrovixData);
    SwitchSender sender("127.0.0.5");
    sender.send();
    QTRY_COMPARE(received.count(), 2); // the model follows the first report
    for (int i = 1; i < 5; ++i) {
        sender.send();
        // Waiting after each report keeps the order fixed. With i = 1 the count is 3, and with i =
        // 4 it is 6.
        QTRY_COMPARE(received.count(), 2 + i);
    }
    // A second query would reach the server a little later, so it gets time to arrive before the
    // requests are counted.
    QTest::qWait(100);
    QCOMPARE(server.requests, 1);
    QCOMPARE(server.requestLines.first().left(6), QByteArray("GET / "));
    const QString generic = "02:4b:56:a1:b2:c3 127.0.0.5 Quellon";
    QCOMPARE(models(received), (QStringList{generic, "02:4b:56:a1:b2:c3 127.0.0.5 Quellon12", generic,
                                            generic, generic, generic}));
}

void TestNetDrovixEngine::eachSwitchGetsItsOwnModel()
{
    HttpRealmServer first(QHostAddress(QStringLiteral("127.0.0.5")), QStringLiteral("Quellon12"));
    HttpRealmServer second(QHostAddress(QStringLiteral("127.0.0.6")), QStringLiteral("Foo"));
    DrovixEngine engine(QHostAddress(QHostAddress::AnyIPv4), nullptr);
    QSignalSpy received(&engine, &DrovixEngine::receivedDrovixData);
    SwitchSender a("127.0.0.5");
    SwitchSender b("127.0.0.6");
    const QByteArray otherMac = QByteArray::fromHex("024b56000002");
    // Both queries are under way at once.
    a.send();
    b.send(otherMac);
    // Two generic signals and two answered models make four.
    QTRY_COMPARE(received.count(), 4);
    QTest::qWait(100);
    QStringList seen = models(received);
    // The generic signals come in sending order, ahead of both answers. The answers may overtake
    // each other, so that half is sorted before it is compared.
    QCOMPARE(seen.mid(0, 2),
             (QStringList{"02:4b:56:a1:b2:c3 127.0.0.5 Quellon", "02:4b:56:00:00:02 127.0.0.6 Quellon"}));
    seen = seen.mid(2);
    seen.sort();
    QCOMPARE(seen, (QStringList{"02:4b:56:00:00:02 127.0.0.6 Foo", "02:4b:56:a1:b2:c3 127.0.0.5 Quellon12"}));
    // Both models have arrived, so a sum of 2 means one request for each server.
    QCOMPARE(first.requests + second.requests, 2);
}

void TestNetDrovixEngine::serverWithoutAnswer()
{
    // Nothing listens at the switch's address: the query fails once, the reports go on.
    DrovixEngine engine(QHostAddress(QHostAddress::AnyIPv4), nullptr);
    QSignalSpy received(&engine, &DrovixEngine::receivedDrovixData);
    SwitchSender sender("127.0.0.7");
    sender.send();
    QTRY_COMPARE(received.count(), 1);
    // Lets the refused connection be handled before the next report, so that report meets a query
    // that has already failed.
    QTest::qWait(200);
    sender.send();
    QTRY_COMPARE(received.count(), 2);
    // The MAC stays in the list after the failure, which is what keeps the second report from
    // starting another query.
    QCOMPARE(engine.queriedMacs().size(), 1);
    QCOMPARE(received.last().at(2).toString(), QStringLiteral("Quellon"));
}

// The engine wired to the registry as the main window wires it.
void TestNetDrovixEngine::reportsMakeSwitchDevices()
{
    HttpRealmServer known(QHostAddress(QStringLiteral("127.0.0.5")), QStringLiteral("Quellon12"));
    HttpRealmServer unknown(QHostAddress(QStringLiteral("127.0.0.6")), QStringLiteral("Foo"));
    DrovixEngine engine(QHostAddress(QHostAddress::AnyIPv4), nullptr);
    NetworkDeviceData registry;
    connect(&engine, &DrovixEngine::receivedDrovixData, &registry, &NetworkDeviceData::processDrovixData);
    SwitchSender a("127.0.0.5");
    const QString mac = QStringLiteral("02:4b:56:a1:b2:c3");
    // Looks the node up afresh on every call and gives nullptr while the device is unknown, so it
    // can be polled and no pointer is kept across updates.
    auto node = [&registry](const QString& mac, const char* address) -> ZarbNode* {
        const NetworkDevice* device = registry.findDevice(mac);
        return device ? device->nodeAt(QHostAddress(QString::fromLatin1(address))) : nullptr;
    };

    a.send();
    QTRY_VERIFY(node(mac, "127.0.0.5"));
    // The product number follows from the model, which comes after the report that created the
    // device, so it has to be polled.
    QTRY_COMPARE(int(node(mac, "127.0.0.5")->productId()), 36);
    QCOMPARE(registry.devices().size(), 1);
    QVERIFY(node(mac, "127.0.0.5")->isConnected());
    for (int i = 0; i < 4; ++i)
        a.send();
    QTest::qWait(200);
    QCOMPARE(known.requests, 1);
    QCOMPARE(registry.devices().size(), 1);
    // The four later reports carry the generic model again and must not put the product back from
    // 36 to the generic 1.
    QCOMPARE(int(node(mac, "127.0.0.5")->productId()), 36);
    QVERIFY(node(mac, "127.0.0.5")->isConnected());

    SwitchSender b("127.0.0.6");
    const QString otherMac = QStringLiteral("02:4b:56:00:00:02");
    b.send(QByteArray::fromHex("024b56000002"));
    QTRY_COMPARE(unknown.requests, 1);
    QTRY_VERIFY(node(otherMac, "127.0.0.6"));
    // The request has been counted, but its answer may still be on the way. "Foo" matches no known
    // model, so the product must still be 1 afterwards.
    QTest::qWait(200);
    QCOMPARE(int(node(otherMac, "127.0.0.6")->productId()), 1);
    QCOMPARE(registry.devices().size(), 2);
}

// A generic switch as the device tree shows it: orange while its reports come, red 3300 ms after
// the last one, with the model consistent all along.
void TestNetDrovixEngine::linkReportsThroughTheTreeModel()
{
    HttpRealmServer server(QHostAddress(QStringLiteral("127.0.0.5")), QStringLiteral("Foo"));
    DrovixEngine engine(QHostAddress(QHostAddress::AnyIPv4), nullptr);
    NetworkDeviceData registry;
    connect(&engine, &DrovixEngine::receivedDrovixData, &registry, &NetworkDeviceData::processDrovixData);
    OrvinetDeviceModel model(&registry);
    // Checks the model on every change signal and aborts at the first inconsistency. It has to be
    // attached before the first report to see the row being inserted.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QString orange = QStringLiteral(":/device_icon/node_orange");
    const QString red = QStringLiteral(":/device_icon/node_red");
    SwitchSender sender("127.0.0.5");
    QElapsedTimer clock;

    for (int report = 0; report < 3; ++report) {
        sender.send();
        // Restarted for each report, so after the loop the clock counts from the last one.
        clock.start();
        if (report == 0) {
            // The row must exist before first() is called below, as first() on an empty list is
            // not allowed.
            QTRY_COMPARE(model.rowCount(), 1);
            QTRY_COMPARE(server.requests, 1);
        }
        QTRY_COMPARE(registry.devices().first()->statusIconName(), orange);
        // 1500 ms is less than the 3300 ms limit, but three rounds take at least 4500 ms. The icon
        // stays orange to the end only if each report starts the limit anew.
        QTest::qWait(1500);
        QCOMPARE(registry.devices().first()->statusIconName(), orange);
    }
    NetworkDevice* device = registry.devices().first();
    QCOMPARE(int(device->productId()), 1);
    const QModelIndex row = model.index(0, 0);
    QCOMPARE(model.item(row), device);
    QCOMPARE(row.data().toString(), QStringLiteral("Quellon"));
    QCOMPARE(model.rowCount(row), 1); // its address
    // About 1500 ms have passed since the last report, so red is due in some 1800 ms, well inside
    // the timeout. Five percent off 3300 ms is 3135 ms, hence the lower bound of 3100 ms below.
    QTRY_COMPARE_WITH_TIMEOUT(device->statusIconName(), red, 3000);
    // 3300 ms after the last report; a coarse timer may fire up to 5 % early.
    QVERIFY2(clock.elapsed() >= 3100, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(server.requests, 1);
    // A switch that has gone red stays in the registry.
    QCOMPARE(registry.devices().size(), 1);
}

QTEST_MAIN(TestNetDrovixEngine)
#include "tst_net_drovixengine.moc"
