#include "ArtNetEngine.h"
#include "FakeNodeProcess.h"
#include "GlobalVar.h"
#include "NetworkDeviceData.h"
#include "NetworkPeer.h"
#include "Preferences.h"
#include "RdmControl.h"
#include "RdmDevice.h"
#include "RdmDeviceData.h"
#include "RdmRequest.h"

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

const quint8 controllerUid[6] = {0x7F, 0xF7, 0xFE, 0x00, 0x00, 0x01};
const quint8 deviceUids[2][6] = {{0x7F, 0xF7, 0x00, 0x00, 0x00, 0x01}, {0x7F, 0xF7, 0x00, 0x00, 0x00, 0x02}};

} // namespace

// A project with RDM devices opened against the scripted fake node: what the
// open asks of the node reaches it through the real Art-Net engine.
class TestNetRdmScheduleOpen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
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
        QVERIFY2(fake.start(config), qPrintable(fake.error()));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());

        GlobalVar& global = GlobalVar::instance();
        NetworkDeviceData& network = global.networkDeviceData();
        network.handleSettingsChanged();
        RdmDeviceData& registry = global.rdmDeviceData();
        qint64 now = 1000000;
        registry.setClock([&now] { return now; });

        ArtNetEngine engine(QHostAddress("127.0.0.1"), 6454, 6, false);
        engine.setBroadcastAddress("127.255.255.255");
        QVERIFY(engine.bindSockets());
        connect(&engine, &ArtNetEngine::receivedArtPollReply, &network,
                &NetworkDeviceData::processArtPollReply);
        engine.sendArtPoll(QHostAddress("127.255.255.255"), false);
        QTRY_VERIFY_WITH_TIMEOUT(network.findPeer(QHostAddress("127.0.0.2")), 10000);
        NetworkPeer* peer = network.findPeer(QHostAddress("127.0.0.2"));

        // The project: two devices behind the node.
        for (const auto& uid : deviceUids) {
            const QString text = QByteArray(reinterpret_cast<const char*>(uid), 6).toHex(':');
            registry.addDevice(text, new RdmDevice(peer, 1, 3, text, uid));
        }
        const QString project = dir.filePath("two-devices.ovx");
        QVERIFY(global.saveDataAs(project));

        RdmControl control(&network, &registry);
        // The test takes the requests itself: the controller's own timers stay stopped.
        control.enableRdmTraffic(false);
        control.setControllerUid(controllerUid);
        connect(
            &control, &RdmControl::requestArtTod, &engine,
            qOverload<const QList<quint8>&, uchar, const QHostAddress&>(&ArtNetEngine::sendArtTodRequest));
        global.setRdmControl(&control);

        QVERIFY(global.openDataFile(project));
        QCOMPARE(registry.deviceList().size(), 2);
        // What the request-pool tick does: one due request per port queue per round.
        int sent = 0;
        for (int round = 0; round < 1000 && registry.pendingRequestCount() > 0; ++round) {
            for (RdmRequest* request : registry.takeDueRequests()) {
                RdmRequest::writeChecksum(request->packet());
                engine.sendArtRdm(request->packet(), request->address());
                delete request;
                ++sent;
            }
            now += 100;
            QTest::qWait(2);
        }
        global.setRdmControl(nullptr);
        registry.setClock(&ArtNetDeviceData::monotonicMs);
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
                if (entry.value("pid").toInt() == 0x0060)
                    ++deviceInfo[entry.value("dest").toString()];
            }
        }
        // One stored poll reply: asked at the project clear and after the schedule.
        QCOMPARE(todRequests, 2);
        QCOMPARE(deviceInfo.value("7ff700000001"), 2);
        QCOMPARE(deviceInfo.value("7ff700000002"), 2);
        QCOMPARE(sent, 4);
    }

private:
    QTemporaryDir m_settings;
};

QTEST_MAIN(TestNetRdmScheduleOpen)
#include "tst_net_rdmscheduleopen.moc"
