/*
 * Drives a project open against a fake Art-Net node run as a separate process on loopback, then
 * counts what the node logged. In both tests the node must first answer a poll, so that the
 * network registry holds a peer to attach RDM devices to; the project is then saved and opened
 * again with an RdmControl registered. The first test drains the request pool by hand on a clock
 * of its own, while the second lets the controller send and process the replies. They share the
 * GlobalVar and Preferences singletons, so state left by one is seen by the next.
 */
#include "ArtNetEngine.h"
#include "FakeNodeProcess.h"
#include "GlobalVar.h"
#include "NetworkDeviceData.h"
#include "NetworkPeer.h"
#include "Preferences.h"
#include "RdmContainer.h"
#include "RdmControl.h"
#include "RdmDevice.h"
#include "RdmDeviceData.h"
#include "RdmRequest.h"
#include "RdmSubDevice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// These bytes must match the hex strings in the node configurations: controllerUid is
// "7ff7fe000001" there, and the two device UIDs are "7ff700000001" and "7ff700000002".
const quint8 controllerUid[6] = {0x7F, 0xF7, 0xFE, 0x00, 0x00, 0x01};
const quint8 deviceUids[2][6] = {{0x7F, 0xF7, 0x00, 0x00, 0x00, 0x01}, {0x7F, 0xF7, 0x00, 0x00, 0x00, 0x02}};

// Gives text in the hex form the node's "params" values use, without a terminator: "Rack" becomes
// "5261636b".
QString hexText(const char* text)
{
    return QString::fromLatin1(QByteArray(text).toHex());
}

// What the control panel lists for the sub-device's personalities.
QStringList personalityTexts(const RdmContainer& catalogue, RdmDevice* device, quint16 n)
{
    // Stays empty when the sub-device does not exist, so a waiting comparison simply goes on
    // failing until it does. Number 0 means the root device itself.
    QStringList texts;
    const RdmSubDevice* sub = n == 0 ? device : device->subDevice(n);
    if (!sub)
        return texts;
    // Personalities count from 1. The footprint is known here only for the current one, so the
    // others pass 0 and depend on what the catalogue holds. The int counter can pass 255, where a
    // quint8 would wrap to 0.
    for (int p = 1; p <= sub->dmxPersTot(); ++p)
        texts << catalogue.personalityText(sub->modelKey(), n, quint8(p),
                                           p == sub->dmxPersonality() ? sub->dmxFootprint() : 0);
    return texts;
}

} // namespace

// A project with RDM devices opened against the scripted fake node: what the
// open asks of the node reaches it through the real Art-Net engine.
class TestNetRdmScheduleOpen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Both formats are redirected before the first use of Preferences, so the test neither
        // reads nor changes the user's own settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
        QCoreApplication::setOrganizationName("Korvale");
        QCoreApplication::setApplicationName("OrviNet Monitor tst_net_rdmscheduleopen");
        // Only the open asks for tables of devices, not every poll reply.
        Preferences::instance()->setPref("RdmGeneralPref", "getTod", false);
        Preferences::instance()->setPref("RdmGeneralPref", "defaultInfo", true);
    }

    void openAsksTheNodeForItsDevices()
    {
        if (FakeNodeProcess::python().isEmpty())
            QSKIP("python3 is not installed");
        const QJsonArray responders{QJsonObject{{"uid", "7ff700000001"}, {"model", 0x10}, {"software", 6}},
                                    QJsonObject{{"uid", "7ff700000002"}, {"model", 0x10}, {"software", 6}}};
        const QJsonObject port{{"port", 1}, {"universe", 3}, {"responders", responders}};
        const QJsonObject node{{"address", "127.0.0.2"}, {"ports", QJsonArray{port}}};
        const QJsonObject config{{"controller_uid", "7ff7fe000001"}, {"nodes", QJsonArray{node}}};
        FakeNodeProcess fake;
        // A failed QVERIFY2 returns from the test function at once, so nothing below runs without
        // a started node.
        QVERIFY2(fake.start(config), qPrintable(fake.error()));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());

        GlobalVar& global = GlobalVar::instance();
        NetworkDeviceData& network = global.networkDeviceData();
        network.handleSettingsChanged();
        RdmDeviceData& registry = global.rdmDeviceData();
        qint64 now = 1000000;
        // The lambda holds now by reference: adding to now moves the registry's time at once,
        // without real waiting.
        registry.setClock([&now] { return now; });

        ArtNetEngine engine(QHostAddress("127.0.0.1"), 6454, 6, false);
        engine.setBroadcastAddress("127.255.255.255");
        QVERIFY(engine.bindSockets());
        connect(&engine, &ArtNetEngine::receivedArtPollReply, &network,
                &NetworkDeviceData::processArtPollReply);
        engine.sendArtPoll(QHostAddress("127.255.255.255"), false);
        // The QTRY macro runs the event loop while it waits, which is what lets the reply arrive
        // and be filed. After it the peer is known not to be null.
        QTRY_VERIFY_WITH_TIMEOUT(network.findPeer(QHostAddress("127.0.0.2")), 10000);
        NetworkPeer* peer = network.findPeer(QHostAddress("127.0.0.2"));

        // The project: two devices behind the node.
        for (const auto& uid : deviceUids) {
            // The registry key has colons, as in "7f:f7:00:00:00:01", unlike the node's own
            // notation. The 1 and 3 given to the device repeat the port and universe of the node
            // configuration.
            const QString text = QByteArray(reinterpret_cast<const char*>(uid), 6).toHex(':');
            registry.addDevice(text, new RdmDevice(peer, 1, 3, text, uid));
        }
        const QString project = dir.filePath("two-devices.ovx");
        QVERIFY(global.saveDataAs(project));

        // Only the table request is connected to the engine. The node's RDM replies are not fed
        // back to this control, so they cannot lead to follow-up requests that would change the
        // counts below.
        RdmControl control(&network, &registry);
        // The test takes the requests itself: the controller's own timers stay stopped.
        control.enableRdmTraffic(false);
        control.setControllerUid(controllerUid);
        connect(
            &control, &RdmControl::requestArtTod, &engine,
            qOverload<const QList<quint8>&, uchar, const QHostAddress&>(&ArtNetEngine::sendArtTodRequest));
        global.setRdmControl(&control);

        // The control must be wired and registered by now, because the open itself triggers the
        // table requests counted at the end.
        QVERIFY(global.openDataFile(project));
        QCOMPARE(registry.deviceList().size(), 2);
        // What the request-pool tick does: one due request per port queue per round.
        int sent = 0;
        // The round limit keeps a queue that never empties from hanging the test. Each round moves
        // the registry's clock by 100 but waits only 2 ms, so 1000 rounds cover 100000 clock
        // units.
        for (int round = 0; round < 1000 && registry.pendingRequestCount() > 0; ++round) {
            for (RdmRequest* request : registry.takeDueRequests()) {
                // The checksum covers the finished packet, so it is written last before sending.
                // Requests taken from the registry belong to this loop, which deletes each one
                // once it is sent.
                RdmRequest::writeChecksum(request->packet());
                engine.sendArtRdm(request->packet(), request->address());
                delete request;
                ++sent;
            }
            now += 100;
            QTest::qWait(2);
        }
        global.setRdmControl(nullptr);
        // The registry outlives this function, and the lambda refers to a local variable, so the
        // monotonic clock is put back before now goes away.
        registry.setClock(&ArtNetDeviceData::monotonicMs);
        // Gives the last datagrams time to reach the node's log before the process is stopped.
        QTest::qWait(200);

        QVERIFY(fake.stop());
        int todRequests = 0;
        QMap<QString, int> deviceInfo;
        for (const QJsonObject& entry : fake.entries()) {
            const QString kind = entry.value("kind").toString();
            if (kind == "tod_request")
                ++todRequests;
            if (kind == "rdm") {
                QVERIFY2(entry.value("errors").toArray().isEmpty(),
                         QJsonDocument(entry).toJson().constData());
                // 0x0060 is DEVICE_INFO. Counting by destination tells one read of each device
                // apart from two reads of the same one.
                if (entry.value("pid").toInt() == 0x0060)
                    ++deviceInfo[entry.value("dest").toString()];
            }
        }
        // One stored poll reply: asked at the project clear and after the schedule.
        QCOMPARE(todRequests, 2);
        // Each device read once.
        QCOMPARE(deviceInfo.value("7ff700000001"), 1);
        QCOMPARE(deviceInfo.value("7ff700000002"), 1);
        // With one DEVICE_INFO counted for each device, a total of two also shows that the open
        // scheduled no other request.
        QCOMPARE(sent, 2);
    }

    // A dimmer whose two channels have two personalities each, saved with Save As and opened
    // again, read through the controller's own request pool: each personality is described once.
    void personalitiesAreAskedOnceAfterSaveAsAndOpen()
    {
        if (FakeNodeProcess::python().isEmpty())
            QSKIP("python3 is not installed");
        Preferences* preferences = Preferences::instance();
        preferences->setPref("RdmTimingPref", "outletTrafficTime", 20);
        preferences->setPref("RdmTimingPref", "keepAlive", false);
        const QString eight = hexText("8 bit dimming");
        const QString sixteen = hexText("16 bit dimming");
        const QJsonObject channel{{"footprint", 1}, {"personality", 1}, {"personalities", 2}};
        // A "params" key reads as parameter, sub-device and request data: "0x00e1/2:02" answers
        // for personality 2 of sub-device 2. In its value, "020002" is personality 2 with a
        // footprint of 0x0002 slots, and the name follows in hex.
        const QJsonObject dimmer{{"uid", "7ff700000010"},
                                 {"model", 0x0041},
                                 {"personalities", 1},
                                 {"footprint", 2},
                                 {"sub_devices", 2},
                                 {"sub_info", QJsonObject{{"1", channel}, {"2", channel}}},
                                 {"supported", QJsonArray{0x0082, 0x00E0, 0x00E1}},
                                 {"params", QJsonObject{{"0x00e1/0:01", "010002" + hexText("Rack")},
                                                        {"0x00e1/1:01", "010001" + eight},
                                                        {"0x00e1/1:02", "020002" + sixteen},
                                                        {"0x00e1/2:01", "010001" + eight},
                                                        {"0x00e1/2:02", "020002" + sixteen}}}};
        const QJsonObject port{{"port", 1}, {"universe", 3}, {"responders", QJsonArray{dimmer}}};
        // A node of its own address: the earlier test's node, filed under another MAC at 127.0.0.2,
        // would make that address name two nodes once this one's reply is filed, which happens
        // while the save and the open go on.
        const QJsonObject node{{"address", "127.0.0.3"}, {"ports", QJsonArray{port}}};
        FakeNodeProcess fake;
        QVERIFY2(fake.start(QJsonObject{{"controller_uid", "7ff7fe000001"}, {"nodes", QJsonArray{node}}}),
                 qPrintable(fake.error()));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());

        GlobalVar& global = GlobalVar::instance();
        NetworkDeviceData& network = global.networkDeviceData();
        network.handleSettingsChanged();
        RdmDeviceData& registry = global.rdmDeviceData();
        // Only the dimmer is in this project.
        registry.clear();
        ArtNetEngine engine(QHostAddress("127.0.0.1"), 6454, 6, false);
        engine.setBroadcastAddress("127.255.255.255");
        QVERIFY(engine.bindSockets());
        connect(&engine, &ArtNetEngine::receivedArtPollReply, &network,
                &NetworkDeviceData::processArtPollReply);
        engine.sendArtPoll(QHostAddress("127.255.255.255"), false);
        QTRY_VERIFY_WITH_TIMEOUT(network.findPeer(QHostAddress("127.0.0.3")), 10000);
        NetworkPeer* peer = network.findPeer(QHostAddress("127.0.0.3"));

        // The project as a read of an earlier run left it: the dimmer, its channels and their
        // personality counts; the names are not in this run's catalogue.
        const quint8 uid[6] = {0x7F, 0xF7, 0x00, 0x00, 0x00, 0x10};
        const QString text = QStringLiteral("7f:f7:00:00:00:10");
        auto* stored = new RdmDevice(peer, 1, 3, text, uid);
        registry.addDevice(text, stored);
        stored->setSubDeviceCount(2);
        // Sub-devices are numbered from 1, as in the node's "sub_info". The count of 2
        // personalities matches what the node reports for each channel.
        for (quint16 n = 1; n <= 2; ++n) {
            stored->createSubDevice(n);
            stored->subDevice(n)->setDmxPersTot(2);
        }
        const QString project = dir.filePath("dimmer.ovx");
        QVERIFY(global.saveDataAs(project));

        RdmControl control(&network, &registry);
        control.setControllerUid(controllerUid);
        // Here the loop is closed: the control's requests go out through the engine, and the
        // node's tables and replies come back to the control, so one answer can lead to the next
        // request.
        connect(&engine, &ArtNetEngine::receivedArtTodData, &control, &RdmControl::processArtTodData);
        connect(&engine, &ArtNetEngine::receivedArtRdm, &control, &RdmControl::processArtRdm);
        connect(&control, &RdmControl::sendArtRdm, &engine, &ArtNetEngine::sendArtRdm);
        connect(
            &control, &RdmControl::requestArtTod, &engine,
            qOverload<const QList<quint8>&, uchar, const QHostAddress&>(&ArtNetEngine::sendArtTodRequest));
        global.setRdmControl(&control);
        control.enableRdmTraffic(true);

        // Entries logged up to here are skipped later, so only requests after this point are
        // counted.
        const int before = fake.entries("rdm").size();
        QVERIFY(global.openDataFile(project));
        // The device is looked up again after the open; the pointer from before it is not used any
        // more.
        RdmDevice* dimmerDevice = registry.device(text);
        QVERIFY(dimmerDevice);
        // The number in brackets is the footprint from the node's description, so "020002" shows
        // as "16 bit dimming (2)".
        const QStringList described{"8 bit dimming (1)", "16 bit dimming (2)"};
        const RdmContainer& catalogue = global.rdmContainer();
        // Sub-device 1 is compared without a wait of its own, so it has to be described by the
        // time sub-device 2 is.
        QTRY_COMPARE_WITH_TIMEOUT(personalityTexts(catalogue, dimmerDevice, 2), described, 20000);
        QCOMPARE(personalityTexts(catalogue, dimmerDevice, 1), described);
        QTRY_COMPARE_WITH_TIMEOUT(registry.pendingRequestCount(), 0, 20000);
        // An empty pool does not prove that the traffic has ended. The extra wait lets a late
        // repeat reach the log, where it would break the counts.
        QTest::qWait(300);
        // The control is a local object, so the global pointer to it is cleared before it is
        // destroyed.
        global.setRdmControl(nullptr);
        QVERIFY(fake.stop());

        // DMX_PERSONALITY_DESCRIPTION requests by "sub/personality", and DEVICE_INFO of the
        // dimmer itself.
        QMap<QString, int> names;
        int deviceInfo = 0;
        const QList<QJsonObject> entries = fake.entries("rdm");
        for (int i = before; i < entries.size(); ++i) {
            const QJsonObject& entry = entries.at(i);
            // The key joins the sub-device number and the request data in hex: sub 2 asking for
            // "02" counts under "2/02".
            if (entry.value("pid").toInt() == 0x00E1)
                ++names[QStringLiteral("%1/%2")
                            .arg(entry.value("sub").toInt())
                            .arg(entry.value("data").toString())];
            if (entry.value("pid").toInt() == 0x0060 && entry.value("sub").toInt() == 0 &&
                entry.value("dest").toString() == QLatin1String("7ff700000010"))
                ++deviceInfo;
        }
        // Five requests: one for the root's single personality and two for each of the two
        // channels. Comparing whole maps also catches a request for a personality that does not
        // exist.
        const QMap<QString, int> once{{"0/01", 1}, {"1/01", 1}, {"1/02", 1}, {"2/01", 1}, {"2/02", 1}};
        QCOMPARE(names, once);
        QCOMPARE(deviceInfo, 1);
    }

private:
    // A member rather than a local of initTestCase, because the directory is deleted with its
    // object and the settings need it through both tests.
    QTemporaryDir m_settings;
};

// The slots run in the order they are declared, in one process, which is why the second test
// clears the registry and uses another node address.
QTEST_MAIN(TestNetRdmScheduleOpen)
#include "tst_net_rdmscheduleopen.moc"
