// A responder announcing the largest number of sub-devices beside two plain responders on the same
// port of the scripted fake node, at the controller's default pace: while the big one's sub-devices
// are still being found, the others on its port are read within seconds of their discovery.
#include "FakeNodeProcess.h"
#include "RdmDevice.h"
#include "RdmNetRig.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QtTest>

namespace {

QString hexText(const char* text)
{
    return QString::fromLatin1(QByteArray(text).toHex());
}

} // namespace

class TestNetRdmSubDeviceWalk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!prepareFakeNodeTest(QStringLiteral("tst_net_rdmsubdevicewalk")))
            QSKIP("python3 is not installed");
        // The pace an operator gets: one request per port every 200 ms.
        QSettings().setValue(QStringLiteral("RdmTimingPref/outletTrafficTime"), 200);
    }

    void othersOnThePortAreReadWhileTheWalkGoesOn()
    {
        const QJsonArray supported{0x0080, 0x0082};
        // Listed first in the node's table: its device information is asked for first.
        const QJsonObject big =
            responder("7ff700000001", {{"model", 0x0031},
                                       {"sub_devices", 512},
                                       {"supported", supported},
                                       {"params", QJsonObject{{"0x0080", hexText("Dimmer rack 512")}}}});
        const QJsonObject first =
            responder("7ff700000002", {{"model", 0x0032},
                                       {"footprint", 7},
                                       {"supported", supported},
                                       {"params", QJsonObject{{"0x0080", hexText("Spot A")}}}});
        const QJsonObject second =
            responder("7ff700000003", {{"model", 0x0033},
                                       {"footprint", 9},
                                       {"supported", supported},
                                       {"params", QJsonObject{{"0x0080", hexText("Spot B")}}}});
        FakeNodeProcess fake;
        QVERIFY2(fake.start(config({node("127.0.0.2", 0, 0, {port(1, 3, {big, first, second})})})),
                 qPrintable(fake.error()));
        RdmNetRig rig;
        QVERIFY(rig.start());
        QVERIFY(rig.registerDevices(QStringLiteral("127.0.0.2"), 3));
        QElapsedTimer sinceDiscovery;
        sinceDiscovery.start();
        RdmDevice* rack = rig.registry.device(QStringLiteral("7f:f7:00:00:00:01"));
        RdmDevice* a = rig.registry.device(QStringLiteral("7f:f7:00:00:00:02"));
        RdmDevice* b = rig.registry.device(QStringLiteral("7f:f7:00:00:00:03"));
        QVERIFY(rack && a && b);

        // Their DEVICE_INFO answers (footprint) and the default information that follows them.
        const auto othersRead = [&] {
            return a->dmxFootprint() == 7 && b->dmxFootprint() == 9 &&
                   a->modelDescr() == QStringLiteral("Spot A") && b->modelDescr() == QStringLiteral("Spot B");
        };
        QVERIFY(QTest::qWaitFor(othersRead, 10000));
        QVERIFY2(sinceDiscovery.elapsed() < 10000, qPrintable(QString::number(sinceDiscovery.elapsed())));
        // The walk is under way and far from its end: the others did not wait for it.
        QVERIFY(rack->pendingSubDeviceCount() > 400);
        QCOMPARE(rack->modelDescr(), QStringLiteral("Dimmer rack 512"));
        QVERIFY(rig.registry.pendingRequestCount() > 0);
    }
};

QTEST_MAIN(TestNetRdmSubDeviceWalk)
#include "tst_net_rdmsubdevicewalk.moc"
