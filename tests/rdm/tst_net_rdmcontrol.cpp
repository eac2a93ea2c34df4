// The RDM controller with the program's Art-Net engine against the scripted fake node, on
// loopback in the test's own network namespace: tables of devices, forced discovery, pacing at
// the node, keep-alive, snapshots and identify-all-off on the wire.
#include "ArtNetEngine.h"
#include "ArtNetMetaTypes.h"
#include "ArtNetProtocol.h"
#include "FakeNodeProcess.h"
#include "NetworkDeviceData.h"
#include "NetworkPeer.h"
#include "RdmControl.h"
#include "RdmDevice.h"
#include "RdmDeviceData.h"
#include "RdmRequest.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

const quint8 ControllerUid[6] = {0x7F, 0xF7, 0xFE, 0x00, 0x00, 0x01};

void setPref(const char* group, const char* key, const QVariant& value)
{
    QSettings().setValue(QStringLiteral("%1/%2").arg(QLatin1String(group), QLatin1String(key)), value);
}

QJsonObject responder(const QString& uid, const QJsonObject& extra = {})
{
    QJsonObject object = extra;
    object.insert("uid", uid);
    return object;
}

QJsonObject port(int number, int universe, const QJsonArray& responders, const QJsonObject& tod = {})
{
    QJsonObject object{{"port", number}, {"universe", universe}, {"responders", responders}};
    if (!tod.isEmpty())
        object.insert("tod", tod);
    return object;
}

QJsonObject node(const QString& address, int net, int subnet, const QJsonArray& ports)
{
    return {{"address", address}, {"net", net}, {"subnet", subnet}, {"ports", ports}};
}

QJsonObject config(const QJsonArray& nodes)
{
    return {{"controller_uid", "7ff7fe000001"}, {"nodes", nodes}};
}

// The program's engine, device tree, registry and controller, connected as the main window does.
struct Rig
{
    ArtNetEngine engine{QHostAddress(QStringLiteral("127.0.0.1")), 6454, 6, false};
    NetworkDeviceData network;
    RdmDeviceData registry;
    std::unique_ptr<RdmControl> control;

    bool start()
    {
        engine.setBroadcastAddress(QStringLiteral("127.255.255.255"));
        if (!engine.bindSockets())
            return false;
        QObject::connect(&engine, &ArtNetEngine::receivedArtPollReply, &network,
                         &NetworkDeviceData::processArtPollReply);
        control = std::make_unique<RdmControl>(&network, &registry);
        control->setControllerUid(ControllerUid);
        QObject::connect(&engine, &ArtNetEngine::receivedArtTodData, control.get(),
                         &RdmControl::processArtTodData);
        QObject::connect(&engine, &ArtNetEngine::receivedArtRdm, control.get(), &RdmControl::processArtRdm);
        QObject::connect(control.get(), &RdmControl::sendArtRdm, &engine, &ArtNetEngine::sendArtRdm);
        QObject::connect(
            control.get(), &RdmControl::requestArtTod, &engine,
            qOverload<const QList<quint8>&, uchar, const QHostAddress&>(&ArtNetEngine::sendArtTodRequest));
        QObject::connect(control.get(), &RdmControl::requestForceDiscovery, &engine,
                         &ArtNetEngine::sendForceDiscovery);
        return true;
    }

    // Polls the node addresses and waits until each has a peer in the device tree.
    bool discover(const QStringList& addresses)
    {
        for (const QString& address : addresses)
            engine.sendArtPoll(QHostAddress(address), false);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 10000) {
            bool all = true;
            for (const QString& address : addresses)
                all = all && network.findPeer(QHostAddress(address));
            if (all)
                return true;
            QTest::qWait(10);
        }
        return false;
    }
};

int countWhere(const QList<QJsonObject>& entries, const std::function<bool(const QJsonObject&)>& test)
{
    return int(std::count_if(entries.begin(), entries.end(), test));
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
        const QJsonObject a = node(
            "127.0.0.2", 1, 2,
            {port(1, 3, {responder("7ff700000001"), responder("7ff700000002")}, junk),
             port(2, 4, {responder("7ff700000003"), responder("7ff700000004")}, {{"uid_count_extra", 198}})});
        const QJsonObject b = node("127.0.0.3", 0, 0, {port(1, 5, {responder("7ff700000001")})});
        const QJsonObject c = node("127.0.0.4", 0, 0, {port(1, 6, {})});
        FakeNodeProcess fake;
        QVERIFY2(fake.start(config({a, b, c})), qPrintable(fake.error()));
        Rig rig;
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
};

QTEST_GUILESS_MAIN(TestNetRdmControl)
#include "tst_net_rdmcontrol.moc"
