// The endpoint and sensor views against the scripted fake node on loopback, in the test's own
// network namespace: an endpoint label edit reaches the node, and an operator's alarm threshold
// survives the node's next sensor value.
#include "ArtNetMetaTypes.h"
#include "FakeNodeProcess.h"
#include "RdmDevice.h"
#include "RdmEndpointInfo.h"
#include "RdmEndpointTreeModel.h"
#include "RdmNetRig.h"
#include "RdmSensor.h"
#include "RdmSensorTableModel.h"

#include <QAbstractItemModelTester>
#include <QSettings>
#include <QtTest>

// Takes one device with one sensor through two views in turn, using the program's controller and a
// node process. The endpoint view comes first: its label is shown locally at once and then looked
// for in the node's log. The sensor view follows on the same device: a threshold is entered, fresh
// values are requested, and the threshold is read again once the answer has arrived. The initial
// read of the device has to be over before either view is used.
class TestNetRdmViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!prepareFakeNodeTest(QStringLiteral("tst_net_rdmviews")))
            QSKIP("python3 is not installed");
    }

    void endpointLabelAndSensorThreshold()
    {
        // Sensor 0 answers value 30, lowest -20, highest 40.
        const QJsonObject one =
            responder("7ff700000001", {{"sensors", 1},
                                       {"supported", QJsonArray{0x0082, 0x0905, 0x0201}},
                                       {"params", QJsonObject{{"0x0201", "00001effec00280000"}}}});
        FakeNodeProcess fake;
        QVERIFY2(fake.start(config({node("127.0.0.2", 0, 0, {port(1, 3, {one})})})),
                 qPrintable(fake.error()));
        RdmNetRig rig;
        QVERIFY(rig.start());
        QVERIFY(rig.registerDevices(QStringLiteral("127.0.0.2"), 1));
        RdmDevice* device = rig.registry.deviceList().first();
        QTRY_COMPARE_WITH_TIMEOUT(int(device->sensorCount()), 1, 10000);
        // Let the full read of the device end before the views send their own requests.
        QTRY_VERIFY_WITH_TIMEOUT(rig.registry.pendingRequestCount() == 0, 10000);

        // The endpoint is added by hand, before the model is built, and gives the model its row 0;
        // the device is passed as its parent.
        device->addEndpoint(1, new RdmEndpointInfo(1, device, device));
        RdmEndpointTreeModel endpoints(device, device, rig.control.get());
        QAbstractItemModelTester endpointTester(&endpoints,
                                                QAbstractItemModelTester::FailureReportingMode::Fatal);
        QVERIFY(endpoints.setData(endpoints.index(0, 1), QStringLiteral("Stage"), Qt::EditRole));
        // Compared without waiting, so the cell has to show the new label before the node has
        // answered.
        QCOMPARE(endpoints.data(endpoints.index(0, 1)).toString(), QStringLiteral("Stage"));
        const auto sets = [&fake](int pid) {
            QList<QJsonObject> found;
            for (const QJsonObject& e : fake.entries(QStringLiteral("rdm"))) {
                if (e["pid"].toInt() == pid && e["cc"].toInt() == 0x30)
                    found.append(e);
            }
            return found;
        };
        QTRY_COMPARE_WITH_TIMEOUT(sets(0x0905).size(), 1, 10000);
        // The controller sends the label in its 32-byte field.
        QCOMPARE(sets(0x0905).first()["data"].toString(),
                 QString::fromLatin1(
                     (QByteArray("\x00\x01", 2) + QByteArray("Stage").leftJustified(32, '\0')).toHex()));
        QVERIFY(sets(0x0905).first()["errors"].toArray().isEmpty());

        RdmSensorTableModel sensors(rig.control.get());
        QAbstractItemModelTester sensorTester(&sensors,
                                              QAbstractItemModelTester::FailureReportingMode::Fatal);
        QCOMPARE(sensors.rowCount(), 1);
        // One more than 32767, the largest signed 16-bit value, has to be refused and not wrapped
        // to -32768.
        QVERIFY(
            !sensors.setData(sensors.index(0, RdmSensorTableModel::MinAlarmColumn), "32768", Qt::EditRole));
        QVERIFY(sensors.setData(sensors.index(0, RdmSensorTableModel::MinAlarmColumn), "-5", Qt::EditRole));
        QCOMPARE(sensors.data(sensors.index(0, RdmSensorTableModel::MinAlarmColumn)).toInt(), -5);
        // Asked for only after the threshold is set, so the answer arrives while the operator's
        // value is in place.
        sensors.requestAllValues();
        QTRY_COMPARE_WITH_TIMEOUT(sensors.data(sensors.index(0, RdmSensorTableModel::ActLevelColumn)).toInt(),
                                  30, 10000);
        // The scripted bytes ffec are -20 as a signed 16-bit number. Together with the level 30
        // this proves that the answer has been taken in, so the threshold check that follows is
        // not made too early.
        QCOMPARE(device->sensor(0)->minValue(), qint16(-20));
        QCOMPARE(sensors.data(sensors.index(0, RdmSensorTableModel::MinAlarmColumn)).toInt(), -5);
        QVERIFY(fake.stop());
    }
};

QTEST_MAIN(TestNetRdmViews)
#include "tst_net_rdmviews.moc"
