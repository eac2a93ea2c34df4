// The RDM device list model against the scripted fake node on loopback, in the test's own network
// namespace: the node's table of devices fills the rows, and an ID edit reaches the node.
#include "ArtNetMetaTypes.h"
#include "FakeNodeProcess.h"
#include "RdmDevice.h"
#include "RdmDeviceTreeModel.h"
#include "RdmNetRig.h"

#include <QAbstractItemModelTester>
#include <QSettings>
#include <QtTest>

// Runs the program's controller and the list model against a separate node process that plays two
// responders behind one port. The controller's answers reach the model on their own time, so
// values that depend on the network are polled with a time-out, while the outcome of local calls
// is compared at once. The edit is followed all the way round: into the model, out to the node's
// log, and back into the cell.
class TestNetDeviceTreeModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A skip raised in initTestCase skips the whole class, so the test below can rely on the
        // fake node being able to run.
        if (!prepareFakeNodeTest(QStringLiteral("tst_net_devicetreemodel")))
            QSKIP("python3 is not installed");
    }

    void rowsFillAndIdEditReachesTheNode()
    {
        const QJsonArray supported{0x0082, 0x00E0, 0x0656};
        const QJsonObject first = responder(
            "7ff700000001",
            {{"start", 17}, {"supported", supported}, {"params", QJsonObject{{"0x0656", "00000000"}}}});
        const QJsonObject second = responder(
            "7ff700000002",
            {{"start", 33}, {"supported", supported}, {"params", QJsonObject{{"0x0656", "00000000"}}}});
        FakeNodeProcess fake;
        QVERIFY2(fake.start(config({node("127.0.0.2", 0, 0, {port(1, 3, {first, second})})})),
                 qPrintable(fake.error()));
        RdmNetRig rig;
        QVERIFY(rig.start());
        RdmDeviceTreeModel model(rig.control.get());
        // The tester is attached while the model is still empty, so the row insertions made by the
        // registration are checked too; in Fatal mode a broken model rule aborts the test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

        QVERIFY(rig.registerDevices(QStringLiteral("127.0.0.2"), 2));
        QCOMPARE(model.rowCount(), 2);
        // The DEVICE_INFO answers fill the rows.
        const auto rowOf = [&](const QString& uid) {
            // Rows are found by UID text, so the test does not depend on the order in which the
            // model lists the devices; -1 means no match.
            for (int row = 0; row < model.rowCount(); ++row) {
                if (model.data(model.index(row, RdmDeviceTreeModel::UidColumn)).toString() == uid)
                    return row;
            }
            return -1;
        };
        const int row1 = rowOf(QStringLiteral("7f:f7:00:00:00:01"));
        const int row2 = rowOf(QStringLiteral("7f:f7:00:00:00:02"));
        QVERIFY(row1 >= 0 && row2 >= 0);
        QTRY_COMPARE_WITH_TIMEOUT(model.data(model.index(row1, RdmDeviceTreeModel::DmxColumn)), QVariant(17u),
                                  10000);
        QTRY_COMPARE_WITH_TIMEOUT(model.data(model.index(row2, RdmDeviceTreeModel::DmxColumn)), QVariant(33u),
                                  10000);
        QCOMPARE(model.data(model.index(row1, RdmDeviceTreeModel::SourceColumn)).toString(),
                 QStringLiteral("127.0.0.2"));
        QTRY_COMPARE_WITH_TIMEOUT(model.data(model.index(row1, 0)), QVariant(int(RdmDevice::Online)), 10000);

        QVERIFY(model.setData(model.index(row1, RdmDeviceTreeModel::IdColumn), QStringLiteral("12"),
                              Qt::EditRole));
        // The log is read afresh on each call, so polling this lambda sees requests that arrive
        // later. Class 0x30 is an RDM SET, which leaves out GETs of the same parameter.
        const auto unitSets = [&fake] {
            QList<QJsonObject> found;
            for (const QJsonObject& e : fake.entries(QStringLiteral("rdm"))) {
                if (e["pid"].toInt() == 0x0656 && e["cc"].toInt() == 0x30)
                    found.append(e);
            }
            return found;
        };
        QTRY_COMPARE_WITH_TIMEOUT(unitSets().size(), 1, 10000);
        const QJsonObject set = unitSets().first();
        QCOMPARE(set["dest"].toString(), QStringLiteral("7ff700000001"));
        QCOMPARE(set["sub"].toInt(), 0);
        // The text "12" is taken as decimal and travels as a four-byte big-endian number: 12 is
        // 0x0000000c.
        QCOMPARE(set["data"].toString(), QStringLiteral("0000000c"));
        QVERIFY(set["errors"].toArray().isEmpty());
        // After the node's ACK the cell shows the new number.
        QTRY_COMPARE_WITH_TIMEOUT(model.data(model.index(row1, RdmDeviceTreeModel::IdColumn)), QVariant(12u),
                                  10000);
        QCOMPARE(model.data(model.index(row2, RdmDeviceTreeModel::IdColumn)).toString(), QString());
        QVERIFY(fake.stop());
    }
};

QTEST_MAIN(TestNetDeviceTreeModel)
#include "tst_net_devicetreemodel.moc"
