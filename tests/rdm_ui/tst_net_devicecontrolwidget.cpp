// The RDM device control panel against the scripted fake node on loopback, in the test's own
// network namespace: the device label read from the node and set on it.
#include "ArtNetMetaTypes.h"
#include "FakeNodeProcess.h"
#include "RdmContainer.h"
#include "RdmCtrlWidgetText.h"
#include "RdmDevice.h"
#include "RdmDeviceControlWidget.h"
#include "RdmNetRig.h"

#include <QAbstractButton>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QSettings>
#include <QtTest>

class TestNetDeviceControlWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!prepareFakeNodeTest(QStringLiteral("tst_net_devicecontrolwidget")))
            QSKIP("python3 is not installed");
    }

    void deviceLabel()
    {
        const QJsonObject one = responder(
            "7ff700000001", {{"supported", QJsonArray{0x0082}},
                             {"params", QJsonObject{{"0x0082", QString(QByteArray("Balcony").toHex())}}}});
        FakeNodeProcess fake;
        QVERIFY2(fake.start(config({node("127.0.0.2", 0, 0, {port(1, 3, {one})})})),
                 qPrintable(fake.error()));
        RdmNetRig rig;
        QVERIFY(rig.start());
        QVERIFY(rig.registerDevices(QStringLiteral("127.0.0.2"), 1));
        RdmDevice* device = rig.registry.deviceList().first();
        QTRY_VERIFY_WITH_TIMEOUT(rig.control->catalogue()->isParamSupported(device->modelKey(), 0x0082),
                                 10000);
        QTRY_VERIFY_WITH_TIMEOUT(rig.registry.pendingRequestCount() == 0, 10000);

        const QList<RdmDevice*> devices{device};
        QDialog host;
        RdmDeviceControlWidget panel(&devices, rig.control.get(), &host);
        RdmCtrlWidgetText* label = nullptr;
        for (auto* text : panel.page(RdmDeviceControlWidget::InfoTab)->findChildren<RdmCtrlWidgetText*>()) {
            if (text->findChild<QGroupBox*>()->title() == QStringLiteral("Device label"))
                label = text;
        }
        QVERIFY(label);
        label->lineEdit()->clear();
        label->getButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(label->lineEdit()->text(), QStringLiteral("Balcony"), 10000);

        label->lineEdit()->setText(QStringLiteral("Stage left"));
        label->setButton()->click();
        const auto sets = [&fake] {
            QList<QJsonObject> found;
            for (const QJsonObject& e : fake.entries(QStringLiteral("rdm"))) {
                if (e["pid"].toInt() == 0x0082 && e["cc"].toInt() == 0x30)
                    found.append(e);
            }
            return found;
        };
        QTRY_COMPARE_WITH_TIMEOUT(sets().size(), 1, 10000);
        QVERIFY(sets().first()["data"].toString().startsWith(QString(QByteArray("Stage left").toHex())));
        QVERIFY(sets().first()["errors"].toArray().isEmpty());
        QVERIFY(fake.stop());
    }
};

QTEST_MAIN(TestNetDeviceControlWidget)
#include "tst_net_devicecontrolwidget.moc"
