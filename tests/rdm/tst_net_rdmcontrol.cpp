// The RDM controller with the program's Art-Net engine against the scripted fake node, on
// loopback in the test's own network namespace: tables of devices, forced discovery, pacing at
// the node, keep-alive, snapshots and identify-all-off on the wire.
#include "ArtNetEngine.h"
#include "ArtNetMetaTypes.h"
#include "ArtNetProtocol.h"
#include "FakeNodeProcess.h"
#include "NetworkDeviceData.h"
#include "NetworkPeer.h"
#include "RdmAnswer.h"
#include "RdmContainer.h"
#include "RdmControl.h"
#include "RdmDevice.h"
#include "RdmDeviceData.h"
#include "RdmNetRig.h"
#include "RdmRequest.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QUdpSocket>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

void setPref(const char* group, const char* key, const QVariant& value)
{
    QSettings().setValue(QStringLiteral("%1/%2").arg(QLatin1String(group), QLatin1String(key)), value);
}

int countWhere(const QList<QJsonObject>& entries, const std::function<bool(const QJsonObject&)>& test)
{
    return int(std::count_if(entries.begin(), entries.end(), test));
}

// The fake node's RDM requests grouped by node, port-address and port id, in arrival order.
QMap<QString, QList<QJsonObject>> byPort(const QList<QJsonObject>& requests)
{
    QMap<QString, QList<QJsonObject>> ports;
    for (const QJsonObject& e : requests) {
        const QString key = QStringLiteral("%1/%2/%3")
                                .arg(e["node"].toString())
                                .arg(e["net"].toInt() << 8 | e["address"].toInt())
                                .arg(e["port"].toInt());
        ports[key].append(e);
    }
    return ports;
}

} // namespace

class TestNetRdmControl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
        QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor tst_net_rdmcontrol"));
        registerArtNetMetaTypes();
        if (FakeNodeProcess::python().isEmpty())
            QSKIP("python3 is not installed");
    }

    void init()
    {
        QSettings().clear();
        setPref("RdmTimingPref", "outletTrafficTime", 20);
        setPref("RdmTimingPref", "keepAlive", false);
    }

    void tablesOfDevices()
    {
        // Node A: two responders plus a null and a manufacturer-broadcast UID on port 1, and a table
        // that claims 200 UIDs but carries 2 on port 2. Node B lists A's first responder again on
        // another universe. Node C has an empty table.
        const QJsonObject junk{{"extra_uids", QJsonArray{"000000000000", "7ff7ffffffff"}}};
        const QJsonObject a =
            node("127.0.0.2", 1, 2,
                 {port(1, 3, {quiet("7ff700000001"), quiet("7ff700000002")}, junk),
                  port(2, 4, {quiet("7ff700000003"), quiet("7ff700000004")}, {{"uid_count_extra", 198}})});
        const QJsonObject b = node("127.0.0.3", 0, 0, {port(1, 5, {quiet("7ff700000001")})});
        const QJsonObject c = node("127.0.0.4", 0, 0, {port(1, 6, {})});
        FakeNodeProcess fake;
        QVERIFY2(fake.start(config({a, b, c})), qPrintable(fake.error()));
        RdmNetRig rig;
        QVERIFY(rig.start());
        QSignalSpy tables(&rig.engine, &ArtNetEngine::receivedArtTodData);

        // A and C: one ArtTodRequest per stored poll reply, each to its node.
        QVERIFY(rig.discover({"127.0.0.2", "127.0.0.4"}));
        rig.control->requestDefaultInfoAll();
        QTRY_COMPARE(tables.count(), 3);
        const QList<QJsonObject> requests = fake.entries("tod_request");
        QCOMPARE(requests.size(), 2);
        QCOMPARE(countWhere(requests, [](const QJsonObject& e) { return e["to"] == "127.0.0.2"; }), 1);
        QCOMPARE(countWhere(requests, [](const QJsonObject& e) { return e["to"] == "127.0.0.4"; }), 1);
        QCOMPARE(rig.registry.deviceList().size(), 4);
        for (const char* junkUid : {"00:00:00:00:00:00", "7f:f7:ff:ff:ff:ff"})
            QVERIFY(!rig.registry.device(QLatin1String(junkUid)));

        // One GET DEVICE_INFO per new UID, through its node with its Net, Address and port.
        auto deviceInfos = [&fake](const QString& uid) {
            QList<QJsonObject> found;
            for (const QJsonObject& e : fake.entries("rdm")) {
                if (e["pid"].toInt() == 0x60 && e["dest"].toString() == uid)
                    found.append(e);
            }
            return found;
        };
        QTRY_VERIFY(deviceInfos("7ff700000004").size() == 1);
        const struct
        {
            const char* uid;
            int address;
            int port;
        } expected[] = {{"7ff700000001", 0x23, 1},
                        {"7ff700000002", 0x23, 1},
                        {"7ff700000003", 0x24, 2},
                        {"7ff700000004", 0x24, 2}};
        for (const auto& e : expected) {
            const QList<QJsonObject> found = deviceInfos(QLatin1String(e.uid));
            QCOMPARE(found.size(), 1);
            QCOMPARE(found.first()["node"].toString(), QStringLiteral("127.0.0.2"));
            QCOMPARE(found.first()["net"].toInt(), 1);
            QCOMPARE(found.first()["address"].toInt(), e.address);
            QCOMPARE(found.first()["port"].toInt(), e.port);
            QCOMPARE(found.first()["cc"].toInt(), 0x20);
            QVERIFY(found.first()["errors"].toArray().isEmpty());
        }

        // B lists a known UID: the device moves, nothing new is made or asked for.
        QVERIFY(rig.discover({"127.0.0.3"}));
        RdmDevice* moved = rig.registry.device("7f:f7:00:00:00:01");
        QVERIFY(moved);
        QSignalSpy updated(moved, &RdmSubDevice::rdmDeviceUpdated);
        rig.engine.sendArtTodRequest({5}, 0, QHostAddress("127.0.0.3"));
        QTRY_COMPARE(tables.count(), 4);
        QCOMPARE(rig.registry.deviceList().size(), 4);
        QCOMPARE(moved->nodeAddress(), QHostAddress("127.0.0.3"));
        QCOMPARE(moved->universe(), quint16(0x0005));
        QCOMPARE(moved->portNo(), quint8(1));
        QCOMPARE(updated.count(), 1);
        QTest::qWait(200);
        QCOMPARE(rig.registry.pendingRequestCount(), 0);
        QCOMPARE(deviceInfos("7ff700000001").size(), 1);

        // A second device claims A's address: A's tables are ignored from now on.
        ArtPollReply other;
        std::memset(&other, 0, sizeof other);
        ArtNet::initRecord(other, ArtNet::OpPollReply);
        const quint8 mac[6] = {0x02, 0x4B, 0x56, 0x00, 0x00, 0x99};
        std::memcpy(other.MAC, mac, 6);
        rig.network.processArtPollReply(other, QHostAddress("127.0.0.2"), 6454);
        QVERIFY(!rig.network.findPeer(QHostAddress("127.0.0.2")));
        QTest::ignoreMessage(QtDebugMsg, "Peer is not unique: 127.0.0.2");
        rig.engine.sendArtTodRequest({0x23}, 1, QHostAddress("127.0.0.2"));
        QTRY_COMPARE(tables.count(), 5);
        QCOMPARE(moved->nodeAddress(), QHostAddress("127.0.0.3"));
        QCOMPARE(rig.registry.deviceList().size(), 4);

        // Forced discovery: 256 ArtTodControl, Address 0 to 255, to the broadcast address.
        rig.control->forceDiscovery();
        QTRY_COMPARE(fake.entries("tod_control").size(), 256);
        const QList<QJsonObject> controls = fake.entries("tod_control");
        for (int i = 0; i < 256; ++i) {
            QCOMPARE(controls.at(i)["address"].toInt(), i);
            QCOMPARE(controls.at(i)["command"].toInt(), 1);
            QCOMPARE(controls.at(i)["to"].toString(), QStringLiteral("127.255.255.255"));
        }
        QVERIFY(fake.stop());
    }

    // Requests for 3 responders on each of 2 ports, and the full read of each device that their
    // answers start: the node sees each port paced by "outletTrafficTime" (100 ms after
    // SUPPORTED_PARAMETERS), good checksums and numbers, and every pool tick gives the three counters.
    void pacingAtTheNode()
    {
        const int pace = 30;
        setPref("RdmTimingPref", "outletTrafficTime", pace);
        const QJsonObject a = node(
            "127.0.0.2", 0, 1,
            {port(1, 0, {responder("7ff700000011"), responder("7ff700000012"), responder("7ff700000013")}),
             port(2, 1, {responder("7ff700000021"), responder("7ff700000022"), responder("7ff700000023")})});
        FakeNodeProcess fake;
        QVERIFY2(fake.start(config({a})), qPrintable(fake.error()));
        RdmNetRig rig;
        QVERIFY(rig.start());
        QStringList counters;
        int taken = 0;
        QObject::connect(rig.control.get(), &RdmControl::rdmPoolCount, [&](int) { counters << "pool"; });
        QObject::connect(rig.control.get(), &RdmControl::rdmMsgProcessCount, [&](int n) {
            counters << "taken";
            taken += n;
        });
        QObject::connect(rig.control.get(), &RdmControl::rdmMsgCount, [&](int) { counters << "waiting"; });

        // With nothing to send the pool rests: at most the first tick, which found nothing, counts.
        QTest::qWait(5 * pace);
        QVERIFY2(counters.size() <= 3, qPrintable(counters.join(' ')));
        QVERIFY(!rig.control->poolTimer()->isActive());
        QVERIFY(rig.registerDevices("127.0.0.2", 6));
        for (RdmDevice* device : rig.registry.deviceList()) {
            rig.control->rdmGetSupportedParameters(device);
            rig.control->rdmGetSoftVerLabel(device);
            rig.control->rdmGetDmxStartAddr(device);
            rig.control->rdmGetIdentifyDevice(device);
        }
        // The answers start the full read of each device: wait until the last request is out.
        int requests = -1;
        for (int round = 0; round < 300; ++round) {
            QTest::qWait(200);
            const int seen = fake.entries("rdm").size();
            if (rig.registry.pendingRequestCount() == 0 && seen == taken && seen == requests)
                break;
            requests = seen;
        }
        QCOMPARE(rig.registry.pendingRequestCount(), 0);
        QCOMPARE(taken, requests);
        QVERIFY(requests > 6 * 5);
        QCOMPARE(counters.size() % 3, 0);
        for (int i = 0; i < counters.size(); i += 3)
            QCOMPARE(counters.mid(i, 3), QStringList({"pool", "taken", "waiting"}));

        const auto ports = byPort(fake.entries("rdm"));
        QCOMPARE(ports.size(), 2);
        double smallestGap = 1e9;
        for (const QList<QJsonObject>& requestsOfPort : ports) {
            QVERIFY(requestsOfPort.size() > 15);
            for (int i = 0; i < requestsOfPort.size(); ++i) {
                const QJsonObject& e = requestsOfPort.at(i);
                QVERIFY2(e["errors"].toArray().isEmpty(), QJsonDocument(e).toJson().constData());
                QCOMPARE(e["tn"].toInt(), i % 256);
                if (i == 0)
                    continue;
                const QJsonObject& before = requestsOfPort.at(i - 1);
                const char* stamp = e.contains("rx") ? "rx" : "t";
                const double gapMs = (e[stamp].toDouble() - before[stamp].toDouble()) * 1000.0;
                const double wait = before["pid"].toInt() == 0x0050 ? qMax(100, pace) : pace;
                smallestGap = qMin(smallestGap, gapMs - wait);
                // Stamped by the kernel on arrival (a tenth of a millisecond for clock rounding).
                // Hold-offs run on a whole-millisecond clock: up to one millisecond less.
                const double tolerance = before["pid"].toInt() == 0x0050 ? 1.0 : 0.1;
                QVERIFY2(gapMs >= wait - tolerance,
                         qPrintable(QStringLiteral("gap %1 ms after PID 0x%2")
                                        .arg(gapMs)
                                        .arg(before["pid"].toInt(), 4, 16, QLatin1Char('0'))));
            }
        }
        qInfo("smallest gap above the required wait: %.3f ms", smallestGap);
        QVERIFY(fake.stop());
    }

    void trafficOffSendsNothing()
    {
        const QJsonObject a = node("127.0.0.2", 0, 0, {port(1, 0, {quiet("7ff700000031")})});
        FakeNodeProcess fake;
        QVERIFY2(fake.start(config({a})), qPrintable(fake.error()));
        RdmNetRig rig;
        QVERIFY(rig.start());
        QVERIFY(rig.discover({"127.0.0.2"}));
        rig.control->requestDefaultInfoAll();
        QTRY_COMPARE(fake.entries("rdm").size(), 1);
        RdmDevice* device = rig.registry.deviceList().value(0);
        QVERIFY(device);

        rig.control->enableRdmTraffic(false);
        rig.control->rdmGetDeviceInfo(device);
        rig.control->identifyAllOff();
        QTest::qWait(300);
        QCOMPARE(fake.entries("rdm").size(), 1);

        // A save pauses the traffic too, and keeps what was queued.
        rig.control->enableRdmTraffic(true);
        QTRY_COMPARE(fake.entries("rdm").size(), 2);
        rig.control->savingData(true);
        rig.control->rdmGetDeviceInfo(device);
        QTest::qWait(300);
        QCOMPARE(fake.entries("rdm").size(), 2);
        rig.control->savingData(false);
        QTRY_COMPARE(fake.entries("rdm").size(), 3);
        QVERIFY(fake.stop());
    }

    // A responder that never answers: offline at the third keep-alive tick, polled with GET
    // QUEUED_MESSAGE, announced once.
    void silentResponderGoesOffline()
    {
        setPref("RdmTimingPref", "keepAlive", true);
        setPref("RdmTimingPref", "keepAliveInterval", 1);
        const QJsonObject silent{{"script", QJsonObject{{"*", QJsonObject{{"silence", true}}}}}};
        const QJsonObject a = node("127.0.0.2", 0, 0, {port(1, 0, {responder("7ff700000041", silent)})});
        FakeNodeProcess fake;
        QVERIFY2(fake.start(config({a})), qPrintable(fake.error()));
        RdmNetRig rig;
        QVERIFY(rig.start());
        QVERIFY(rig.registerDevices("127.0.0.2", 1));
        RdmDevice* device = rig.registry.deviceList().first();
        QSignalSpy updated(device, &RdmSubDevice::rdmDeviceUpdated);
        QSignalSpy ticks(rig.control->keepAliveTimer(), &QTimer::timeout);
        QVERIFY(ticks.wait(3000));
        QCOMPARE(device->onlineState(), int(RdmDevice::NotYetAnswered));
        QVERIFY(ticks.wait(3000));
        QCOMPARE(device->onlineState(), int(RdmDevice::NotYetAnswered));
        QVERIFY(ticks.wait(3000));
        QCOMPARE(device->onlineState(), int(RdmDevice::Offline));
        QCOMPARE(updated.count(), 1);
        QTRY_COMPARE(fake.entries("rdm").size(), 4);
        QList<int> pids;
        for (const QJsonObject& e : fake.entries("rdm"))
            pids << e["pid"].toInt();
        QCOMPARE(pids, QList<int>({0x0060, 0x0020, 0x0020, 0x0020}));
        QVERIFY(fake.stop());
    }

    // 40 answering responders behind one port at 200 ms a request and a keep-alive of 2 s: a
    // round of polls takes 8 s, yet no device is taken offline and the queue never grows. Their
    // answers are decoded by the program as in use.
    void answeringDevicesStayOnline()
    {
        setPref("RdmTimingPref", "outletTrafficTime", 200);
        setPref("RdmTimingPref", "keepAlive", true);
        setPref("RdmTimingPref", "keepAliveInterval", 2);
        QJsonObject a = node("127.0.0.2", 0, 0, {});
        // DEVICE_INFO is refused (a NACK is an answer too): no full read of 40 devices fills the port.
        a.insert("generate", QJsonObject{{"responders", 40},
                                         {"ports", 1},
                                         {"first_uid", "7ff700000100"},
                                         {"script", QJsonObject{{"0x0060", QJsonObject{{"nack", 0}}}}}});
        FakeNodeProcess fake;
        QVERIFY2(fake.start(config({a})), qPrintable(fake.error()));
        RdmNetRig rig;
        QVERIFY(rig.start());
        int ticks = 0;
        int mostWaiting = 0;
        QStringList wentOffline;
        QObject::connect(rig.control->keepAliveTimer(), &QTimer::timeout, [&] {
            ++ticks;
            mostWaiting = qMax(mostWaiting, rig.registry.pendingRequestCount());
            for (const RdmDevice* device : rig.registry.deviceList()) {
                if (device->onlineState() == RdmDevice::Offline)
                    wentOffline << device->uid();
            }
        });
        QVERIFY(rig.registerDevices("127.0.0.2", 40));
        QTest::qWait(17000);
        QVERIFY(ticks >= 7);
        QVERIFY2(wentOffline.isEmpty(), qPrintable(wentOffline.join(' ')));
        QVERIFY2(mostWaiting <= 40, qPrintable(QString::number(mostWaiting)));
        for (const RdmDevice* device : rig.registry.deviceList())
            QCOMPARE(device->onlineState(), int(RdmDevice::Online));
        // Polls went out: the port was busy all along.
        const QList<QJsonObject> requests = fake.entries("rdm");
        QVERIFY(countWhere(requests, [](const QJsonObject& e) { return e["pid"].toInt() == 0x0020; }) > 20);
        QVERIFY(fake.stop());
    }

    // An answer for a known responder through the engine counts only when it comes from the node
    // that carries the responder; from any other host it changes nothing.
    void answersOnlyFromTheNodeOfTheDevice()
    {
        const QJsonObject a = node("127.0.0.2", 0, 0, {port(1, 0, {quiet("7ff700000051")})});
        FakeNodeProcess fake;
        QVERIFY2(fake.start(config({a})), qPrintable(fake.error()));
        RdmNetRig rig;
        QVERIFY(rig.start());
        QVERIFY(rig.registerDevices("127.0.0.2", 1));
        RdmDevice* device = rig.registry.deviceList().first();
        const ArtRdm answer = RdmAnswer::build(*device, RdmNetRig::controllerUid, 0x21, 0x0082,
                                               RdmAnswer::Ack, QByteArray("Spoofed"));
        QSignalSpy received(&rig.engine, &ArtNetEngine::receivedArtRdm);
        const auto sendFrom = [&](const char* address) {
            QUdpSocket socket;
            QVERIFY(socket.bind(QHostAddress(QLatin1String(address)), 0));
            const int size = 24 + answer.RdmPacket[1] + 1;
            QCOMPARE(socket.writeDatagram(reinterpret_cast<const char*>(&answer), size,
                                          QHostAddress(QStringLiteral("127.0.0.1")), ArtNet::Port),
                     qint64(size));
        };
        sendFrom("127.0.0.9");
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(device->label(), QString());
        sendFrom("127.0.0.2");
        QTRY_COMPARE(received.count(), 2);
        QCOMPARE(device->label(), QStringLiteral("Spoofed"));
        QVERIFY(fake.stop());
    }

    // Snapshots and identify-all-off as the node sees them, at the head of every port queue.
    void snapshotAndIdentifyOnTheWire()
    {
        const QJsonObject a = node("127.0.0.2", 1, 2,
                                   {port(1, 3, {quiet("7ff700000051"), quiet("7ff700000052")}),
                                    port(2, 4, {quiet("7ff700000061")})});
        FakeNodeProcess fake;
        QVERIFY2(fake.start(config({a})), qPrintable(fake.error()));
        RdmNetRig rig;
        QVERIFY(rig.start());
        QVERIFY(rig.registerDevices("127.0.0.2", 3));
        QTRY_COMPARE(fake.entries("rdm").size(), 3);
        RdmContainer& catalogue = *rig.control->catalogue();
        for (RdmDevice* device : rig.registry.deviceList())
            catalogue.addSupportedParam(device->modelKey(), 0x0032);
        setPref("RdmLogPref", "logSequenceNo", 7);

        // One round: requests wait in both queues, then the snapshot, then identify-all-off.
        struct Round
        {
            const char* name;
            QVariantMap settings;
            QStringList list; // armed double clear for these UIDs
            bool armAll;
            int broadcasts;
            QStringList directed;
        };
        const QList<Round> rounds{
            {"plain", {}, {}, false, 1, {}},
            {"timed double clear",
             {{"RdmLogPref/doubleClearCheck", true}, {"RdmLogPref/doubleClearHour", 0}},
             {},
             false,
             2,
             {}},
            {"list", {}, {"7F:F7:00:00:00:61", "01:02:03:04:05:06"}, false, 1, {"7ff700000061"}},
        };
        int seen = fake.entries("rdm").size();
        for (const Round& round : rounds) {
            QSettings store;
            for (auto it = round.settings.constBegin(); it != round.settings.constEnd(); ++it)
                store.setValue(it.key(), it.value());
            store.sync();
            // All of the round is filed before the pool timer can run again.
            for (RdmDevice* device : rig.registry.deviceList())
                rig.control->rdmGetDeviceInfo(device);
            if (!round.list.isEmpty())
                rig.control->armDoubleClear(round.list);
            QVERIFY(QMetaObject::invokeMethod(rig.control.get(), "handleRdmSnapShotTimeOut",
                                              Qt::DirectConnection));
            rig.control->identifyAllOff();
            const int expected = 3 + 2 * round.broadcasts + round.directed.size() + 2;
            QTRY_COMPARE_WITH_TIMEOUT(fake.entries("rdm").size(), seen + expected, 10000);
            const QList<QJsonObject> fresh = fake.entries("rdm").mid(seen);
            seen += expected;
            const auto ports = byPort(fresh);
            QCOMPARE(ports.keys(), QStringList({"127.0.0.2/291/1", "127.0.0.2/292/2"}));
            QStringList directed;
            for (auto it = ports.constBegin(); it != ports.constEnd(); ++it) {
                const QList<QJsonObject>& requests = it.value();
                const int portId = it.key().endsWith("/1") ? 1 : 2;
                // Identify-all-off went in front of the snapshot's clears.
                const QJsonObject& identify = requests.at(0);
                QCOMPARE(identify["dest"].toString(), QStringLiteral("ffffffffffff"));
                QCOMPARE(identify["src"].toString(), QStringLiteral("7ff7fe000001"));
                QCOMPARE(identify["length"].toInt(), 0x19);
                QCOMPARE(identify["port"].toInt(), portId);
                QCOMPARE(identify["sub"].toInt(), 0);
                QCOMPARE(identify["cc"].toInt(), 0x30);
                QCOMPARE(identify["pid"].toInt(), 0x1000);
                QCOMPARE(identify["pdl"].toInt(), 1);
                QCOMPARE(identify["data"].toString(), QStringLiteral("00"));
                for (int i = 1; i <= round.broadcasts; ++i) {
                    const QJsonObject& clear = requests.at(i);
                    QCOMPARE(clear["dest"].toString(), QStringLiteral("ffffffffffff"));
                    QCOMPARE(clear["pid"].toInt(), 0x0032);
                    QCOMPARE(clear["cc"].toInt(), 0x30);
                    QCOMPARE(clear["length"].toInt(), 24);
                    QCOMPARE(clear["net"].toInt(), 1);
                    QCOMPARE(clear["address"].toInt(), portId == 1 ? 0x23 : 0x24);
                    QCOMPARE(clear["port"].toInt(), portId);
                }
                for (const QJsonObject& e : requests) {
                    QVERIFY2(e["errors"].toArray().isEmpty(), QJsonDocument(e).toJson().constData());
                    if (e["pid"].toInt() == 0x0032 && e["dest"].toString() != "ffffffffffff")
                        directed << e["dest"].toString();
                }
            }
            QCOMPARE(directed, round.directed);
            QSettings().remove("RdmLogPref/doubleClearCheck");
        }
        QCOMPARE(QSettings().value("RdmLogPref/logSequenceNo").toInt(), 10);
        QVERIFY(fake.stop());
    }
};

QTEST_GUILESS_MAIN(TestNetRdmControl)
#include "tst_net_rdmcontrol.moc"
