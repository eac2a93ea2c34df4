/*
 * Feeds link reports, each a MAC, a sender address and a model name, straight into
 * NetworkDeviceData and inspects the devices, peers and nodes that result. No socket or engine
 * takes part. The MAC decides which device a report belongs to, the address decides which node
 * within it, and the model name sets the product id. Every test has a registry of its own, so the
 * order of reports inside a test is the whole history.
 */
#include "NetworkDevice.h"
#include "NetworkDeviceData.h"
#include "NetworkPeer.h"
#include "ZarbNode.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {
const QString SwitchMac = QStringLiteral("02:4b:56:a1:b2:c3");
const QHostAddress First(QStringLiteral("127.0.0.5"));
const QHostAddress Second(QStringLiteral("127.0.0.6"));

// Looks the node up anew on each call. Tests use it instead of keeping a pointer, because a report
// with a better model replaces the node. It gives null when the MAC has no device.
ZarbNode* nodeAt(const NetworkDeviceData& registry, const QHostAddress& address)
{
    const NetworkDevice* device = registry.findDevice(SwitchMac);
    return device ? device->nodeAt(address) : nullptr;
}
} // namespace

// Link reports turned into devices: the switch model table, no downgrade, the connected flag.
class TestDrovixData : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void modelTable_data();
    void modelTable();
    void modelsInTurn_data();
    void modelsInTurn();
    void secondAddressTakesTheKnownModel();
    void connectedWhileReportsCome();
    void otherMacsStayApart();
    void invalidMacIsIgnored();
    void upperCaseMacIsTaken();
};

void TestDrovixData::initTestCase()
{
    // A default QSettings picks its store by these two names, so this program gets one apart from
    // the others.
    QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
    QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor tst_drovixdata"));
}

void TestDrovixData::modelTable_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("product");
    QTest::newRow("generic") << "Quellon" << 1;
    QTest::newRow("Quellon10") << "Quellon10" << 58;
    QTest::newRow("Quellon12") << "Quellon12" << 36;
    QTest::newRow("Quellon14R") << "Quellon14R" << 38;
    QTest::newRow("Quellon16Xt") << "Quellon16Xt" << 48;
    QTest::newRow("Quellon16RFO") << "Quellon16RFO" << 56;
    QTest::newRow("Quellon26i") << "Quellon26i" << 52;
    QTest::newRow("unknown") << "Foo" << 1;
    // Model names are matched with their case: a lower-case first letter already makes the name
    // unknown, and unknown names share product 1 with the generic one.
    QTest::newRow("other case") << "quellon12" << 1;
    QTest::newRow("empty") << "" << 1;
}

void TestDrovixData::modelTable()
{
    QFETCH(QString, model);
    QFETCH(int, product);
    NetworkDeviceData registry;
    registry.processDrovixData(SwitchMac, First, model);
    QCOMPARE(registry.devices().size(), 1);
    const NetworkDevice* device = registry.devices().first();
    QCOMPARE(device->mac(), SwitchMac);
    QCOMPARE(device->peers().size(), 1);
    QCOMPARE(device->peers().first()->address(), First);
    ZarbNode* node = nodeAt(registry, First);
    // Stops the test here if there is no node, before the lines below dereference it.
    QVERIFY(node);
    QCOMPARE(int(node->productId()), product);
    // The generic switch is no switch model, so it is no switch to the menus either.
    QCOMPARE(NetworkPeer::productFamily(node->productId()),
             product == 1 ? ProductFamily::Other : ProductFamily::Switch);
    QCOMPARE(node->address(), First);
}

void TestDrovixData::modelsInTurn_data()
{
    QTest::addColumn<QStringList>("models");
    QTest::addColumn<int>("product");
    QTest::newRow("model then generic") << QStringList{"Quellon", "Quellon12", "Quellon"} << 36;
    QTest::newRow("model then unknown") << QStringList{"Quellon", "Quellon12", "Foo"} << 36;
    // This row and the next give the same two models in opposite order, and both end at 52. The
    // higher product id stays, not the latest one.
    QTest::newRow("higher model wins") << QStringList{"Quellon12", "Quellon26i"} << 52;
    QTest::newRow("lower model stays out") << QStringList{"Quellon26i", "Quellon12"} << 52;
    QTest::newRow("generic only") << QStringList{"Quellon", "Quellon", "Quellon"} << 1;
}

void TestDrovixData::modelsInTurn()
{
    QFETCH(QStringList, models);
    QFETCH(int, product);
    NetworkDeviceData registry;
    for (const QString& model : models)
        registry.processDrovixData(SwitchMac, First, model);
    // Repeated reports with the same MAC and address must update the one device and its one peer,
    // even when the node behind them is replaced.
    QCOMPARE(registry.devices().size(), 1);
    QCOMPARE(registry.devices().first()->peers().size(), 1);
    QCOMPARE(int(nodeAt(registry, First)->productId()), product);
}

void TestDrovixData::secondAddressTakesTheKnownModel()
{
    NetworkDeviceData registry;
    registry.processDrovixData(SwitchMac, First, QStringLiteral("Quellon12"));
    // A first report from another address knows no node there yet; the next one looks at the
    // whole device.
    registry.processDrovixData(SwitchMac, Second, QStringLiteral("Quellon"));
    QCOMPARE(int(nodeAt(registry, Second)->productId()), 1);
    // The same generic report as before now yields 36, a value that only the node at the first
    // address could supply.
    registry.processDrovixData(SwitchMac, Second, QStringLiteral("Quellon"));
    QCOMPARE(int(nodeAt(registry, Second)->productId()), 36);
    QCOMPARE(registry.devices().size(), 1);
    QCOMPARE(registry.devices().first()->peers().size(), 2);
}

void TestDrovixData::connectedWhileReportsCome()
{
    NetworkDeviceData registry;
    QElapsedTimer clock;
    clock.start();
    registry.processDrovixData(SwitchMac, First, QStringLiteral("Quellon"));
    QVERIFY(nodeAt(registry, First)->isConnected());
    // The model answer replaces the node; the new one is connected and times out as well.
    registry.processDrovixData(SwitchMac, First, QStringLiteral("Quellon12"));
    QVERIFY(nodeAt(registry, First)->isConnected());
    QVERIFY(nodeAt(registry, First)->isConnectTimerActive());
    // qWait runs the event loop, so the connect timer could fire during the pause. A plain sleep
    // would hide an early timeout.
    QTest::qWait(2000);
    registry.processDrovixData(SwitchMac, First, QStringLiteral("Quellon"));
    // Read after the report has restarted the timer, so the span measured from here can only come
    // out slightly shorter than the real one.
    const qint64 lastReport = clock.elapsed();
    QTest::qWait(2000);
    QVERIFY(nodeAt(registry, First)->isConnected()); // 4 s after the first, 2 s after the last
    // The timer is due about 3300 ms after the last report, of which 2000 have passed. Roughly
    // 1300 ms remain, well inside the 3000 ms limit. Five percent off 3300 is 3135, so the lower
    // bound of 3100 leaves 35 ms for the late clock reading.
    QTRY_VERIFY_WITH_TIMEOUT(!nodeAt(registry, First)->isConnected(), 3000);
    // 3300 ms; a coarse timer may fire up to 5 % early.
    QVERIFY2(clock.elapsed() - lastReport >= 3100, qPrintable(QString::number(clock.elapsed() - lastReport)));
    // Losing the connection changes only the flag: the node stays and keeps its model, although
    // the last report was generic.
    QCOMPARE(int(nodeAt(registry, First)->productId()), 36);
}

void TestDrovixData::otherMacsStayApart()
{
    NetworkDeviceData registry;
    registry.processDrovixData(SwitchMac, First, QStringLiteral("Quellon12"));
    registry.processDrovixData(QStringLiteral("02:4b:56:00:00:02"), Second, QStringLiteral("Foo"));
    QCOMPARE(registry.devices().size(), 2);
    QCOMPARE(int(nodeAt(registry, First)->productId()), 36);
    // Goes through findDevice because the helper only knows SwitchMac. An unknown model on a
    // second switch stays at 1 and takes nothing from the 36 found on the first.
    QCOMPARE(int(registry.findDevice(QStringLiteral("02:4b:56:00:00:02"))->nodeAt(Second)->productId()), 1);
}

void TestDrovixData::invalidMacIsIgnored()
{
    NetworkDeviceData registry;
    // In order: empty, five octets, a last octet of one digit, letters that are not hex, and seven
    // octets. A single accepted one would leave a device behind.
    for (const char* mac :
         {"", "02:4b:56:a1:b2", "02:4b:56:a1:b2:c", "02:4b:56:a1:b2:zz", "02:4b:56:a1:b2:c3:d4"})
        registry.processDrovixData(QString::fromLatin1(mac), First, QStringLiteral("Quellon"));
    QVERIFY(registry.devices().isEmpty());
}

void TestDrovixData::upperCaseMacIsTaken()
{
    // A MAC in upper case names the same switch: the report makes it and keeps it connected.
    NetworkDeviceData registry;
    registry.processDrovixData(SwitchMac.toUpper(), First, QStringLiteral("Quellon"));
    QCOMPARE(registry.devices().size(), 1);
    // The device carries the lower-case form whatever the report used, which is why the lookups by
    // SwitchMac below find it.
    QCOMPARE(registry.devices().first()->mac(), SwitchMac);
    QVERIFY(nodeAt(registry, First));
    QVERIFY(nodeAt(registry, First)->isConnected());
}

QTEST_MAIN(TestDrovixData)
#include "tst_drovixdata.moc"
