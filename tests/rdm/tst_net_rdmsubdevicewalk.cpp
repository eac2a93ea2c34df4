// Sub-devices read through discovery from the scripted fake node. A responder announcing the
// largest number of sub-devices beside two plain responders on the same port, at the controller's
// default pace: while the big one's sub-devices are still being found, the others on its port are
// read within seconds of their discovery. A dimmer whose channels describe their personalities: the
// descriptions are asked for once the channels' DEVICE_INFO gives their count, once each, also
// when a reopened project already knew the count.
#include "FakeNodeProcess.h"
#include "RdmContainer.h"
#include "RdmDevice.h"
#include "RdmNetRig.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString hexText(const char* text)
{
    return QString::fromLatin1(QByteArray(text).toHex());
}

// What the control panel lists for the sub-device's personalities.
QStringList personalityTexts(const RdmContainer& catalogue, RdmDevice* device, quint16 n)
{
    QStringList texts;
    const RdmSubDevice* sub = device->subDevice(n);
    if (!sub)
        return texts;
    for (int p = 1; p <= sub->dmxPersTot(); ++p)
        texts << catalogue.personalityText(sub->modelKey(), n, quint8(p),
                                           p == sub->dmxPersonality() ? sub->dmxFootprint() : 0);
    return texts;
}

// DMX_PERSONALITY_DESCRIPTION requests the node saw from entry `from` on, by "sub/personality".
QHash<QString, int> personalityRequests(const FakeNodeProcess& fake, int from)
{
    QHash<QString, int> counts;
    const QList<QJsonObject> entries = fake.entries(QStringLiteral("rdm"));
    for (int i = from; i < entries.size(); ++i) {
        const QJsonObject& entry = entries.at(i);
        if (entry.value("pid").toInt() == 0x00E1)
            ++counts
                [QStringLiteral("%1/%2").arg(entry.value("sub").toInt()).arg(entry.value("data").toString())];
    }
    return counts;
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
    }

    void othersOnThePortAreReadWhileTheWalkGoesOn()
    {
        // The pace an operator gets: one request per port every 200 ms.
        QSettings().setValue(QStringLiteral("RdmTimingPref/outletTrafficTime"), 200);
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

    void subDevicePersonalitiesAreDescribed()
    {
        QSettings().setValue(QStringLiteral("RdmTimingPref/outletTrafficTime"), 20);
        const QString eight = hexText("8 bit dimming");
        const QString sixteen = hexText("16 bit dimming");
        const QJsonObject channel{{"footprint", 1}, {"personality", 1}, {"personalities", 2}};
        const QJsonObject dimmer =
            responder("7ff700000010", {{"model", 0x0041},
                                       {"personalities", 1},
                                       {"footprint", 2},
                                       {"sub_devices", 2},
                                       {"sub_info", QJsonObject{{"1", channel}, {"2", channel}}},
                                       {"supported", QJsonArray{0x0082, 0x00E0, 0x00E1}},
                                       {"params", QJsonObject{{"0x00e1/0:01", "010002" + hexText("Rack")},
                                                              {"0x00e1/1:01", "010001" + eight},
                                                              {"0x00e1/1:02", "020002" + sixteen},
                                                              {"0x00e1/2:01", "010001" + eight},
                                                              {"0x00e1/2:02", "020002" + sixteen}}}});
        FakeNodeProcess fake;
        QVERIFY2(fake.start(config({node("127.0.0.2", 0, 0, {port(1, 3, {dimmer})})})),
                 qPrintable(fake.error()));
        const QStringList described{"8 bit dimming (1)", "16 bit dimming (2)"};
        const QHash<QString, int> once{{"0/01", 1}, {"1/01", 1}, {"1/02", 1}, {"2/01", 1}, {"2/02", 1}};
        QTemporaryDir project;
        {
            RdmContainer catalogue;
            RdmNetRig rig;
            rig.registry.setCatalogue(&catalogue);
            QVERIFY(rig.start());
            QVERIFY(rig.registerDevices(QStringLiteral("127.0.0.2"), 1));
            RdmDevice* rack = rig.registry.device(QStringLiteral("7f:f7:00:00:00:10"));
            QVERIFY(rack);
            const auto read = [&] {
                return personalityTexts(catalogue, rack, 1) == described &&
                       personalityTexts(catalogue, rack, 2) == described;
            };
            QTRY_VERIFY_WITH_TIMEOUT(read(), 20000);
            QCOMPARE(personalityTexts(catalogue, rack, 0), QStringList{"Rack (2)"});
            QTRY_COMPARE_WITH_TIMEOUT(rig.registry.pendingRequestCount(), 0, 20000);
            QCOMPARE(personalityRequests(fake, 0), once);
            QVERIFY(rig.registry.saveRdmScheduleData(project.path()));
            QVERIFY(catalogue.saveRdmContainerData(project.path()));
        }

        // The project reopened: the channels and their personality count come from the schedule,
        // their descriptions are not in the catalogue file. Their default information asks for
        // them before their DEVICE_INFO answers; neither asks twice.
        const int before = fake.entries(QStringLiteral("rdm")).size();
        RdmContainer catalogue;
        RdmNetRig rig;
        rig.registry.setCatalogue(&catalogue);
        QVERIFY(rig.start());
        QVERIFY(rig.discover({QStringLiteral("127.0.0.2")}));
        rig.registry.setNetworkDeviceData(&rig.network);
        QVERIFY(catalogue.loadRdmContainerData(project.path()));
        QVERIFY(rig.registry.LoadRdmScheduleData(project.path()));
        RdmDevice* rack = rig.registry.device(QStringLiteral("7f:f7:00:00:00:10"));
        QVERIFY(rack && rack->subDevice(1) && rack->subDevice(2));
        QCOMPARE(rack->subDevice(1)->dmxPersTot(), quint8(2));
        rig.control->rdmGetDeviceInfo(rack);
        QTRY_COMPARE_WITH_TIMEOUT(personalityTexts(catalogue, rack, 2), described, 20000);
        QCOMPARE(personalityTexts(catalogue, rack, 1), described);
        QTRY_COMPARE_WITH_TIMEOUT(rig.registry.pendingRequestCount(), 0, 20000);
        QTest::qWait(200);
        QHash<QString, int> again = once;
        again.remove(QStringLiteral("0/01"));
        QCOMPARE(personalityRequests(fake, before), again);
    }
};

QTEST_MAIN(TestNetRdmSubDeviceWalk)
#include "tst_net_rdmsubdevicewalk.moc"
