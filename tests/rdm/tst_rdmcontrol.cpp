// The RDM controller without a network: settings and timers, traffic on and off, saves, the
// request-pool tick, the RDM log text, the snapshot, keep-alive, the daily triggers on a test
// clock and the endpoint models.
#include "ArtNetMetaTypes.h"
#include "ArtNetProtocol.h"
#include "MailInProgress.h"
#include "NetworkDeviceData.h"
#include "RdmSensor.h"
#include "RdmSlotFixture.h"
#include "RdmStatusMessage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// The key is stored as "group/key", so "RdmLogPref" and "snapshotLog" give
// "RdmLogPref/snapshotLog". The store is the default QSettings one, chosen by the names that
// initTestCase sets.
void setPref(const char* group, const char* key, const QVariant& value)
{
    QSettings().setValue(QStringLiteral("%1/%2").arg(QLatin1String(group), QLatin1String(key)), value);
}

// Takes a map whose keys are already full "group/key" paths, unlike setPref. An empty map writes
// nothing, so the controller runs on its defaults.
void applySettings(const QVariantMap& settings)
{
    QSettings store;
    for (auto it = settings.constBegin(); it != settings.constEnd(); ++it)
        store.setValue(it.key(), it.value());
}

// The timer handlers are reached by name through the meta-object, so each must stay a slot or
// invokable without arguments. The direct connection runs the handler before this returns, which
// lets the tests check results on the next line. A failed QVERIFY leaves only this helper; the
// calling test goes on.
void invoke(RdmControl& control, const char* handler)
{
    QVERIFY(QMetaObject::invokeMethod(&control, handler, Qt::DirectConnection));
}

// RdmPacket begins at the sub-start code 0x01, without the start code 0xCC, so every index is one
// less than the slot number in the RDM standard. The PID is big-endian: bytes 0x00 and 0x60 give
// 0x0060.
quint16 pidOf(const ArtRdm& packet)
{
    return quint16(packet.RdmPacket[20] << 8 | packet.RdmPacket[21]);
}

// The fixture's registry and device with a controller on a settable wall clock; a second device
// behind the same node on universe 0x0124, port 3, so that there are two port queues.
struct ControlFixture
{
    // Must come before control, which is constructed with the address of f.registry and has to be
    // destroyed before it.
    RdmSlotFixture f;
    // Drives the daily triggers only; the port queues run on the separate f.now. The double clear
    // rows depend on this 07:00:00 start.
    QDateTime wallClock{QDate(2026, 12, 12), QTime(7, 0)};
    // The lambda reads wallClock on each call, so a test moves the time by assigning to the
    // member. It captures this, so the fixture must stay where it was constructed.
    RdmControl control{nullptr, &f.registry, nullptr, [this] { return wallClock; }};
    RdmDevice* second = nullptr;

    ControlFixture()
    {
        control.setControllerUid(RdmSlotFixture::ControllerUid);
        const quint8 uid[6] = {0x7F, 0xF7, 0x00, 0x00, 0x00, 0x02};
        // Universe 0x0124 goes out as Net 0x01 and Address 0x24, and the first device's 0x0123 as
        // Address 0x23. The packet checks tell the two ports apart by this.
        second = new RdmDevice(&f.node, 3, 0x0124, QStringLiteral("7f:f7:00:00:00:02"), uid, nullptr,
                               &f.catalogue);
        f.registry.addDevice(second->uid(), second);
        // Both port queues exist from here on.
        control.rdmGetDeviceInfo(f.dev);
        control.rdmGetDeviceInfo(second);
        // Tests start with empty queues, but each port has already used transaction number 0. That
        // is why identifyAllOffToEveryPort expects 1 in its packets.
        f.drain();
    }
};

// Stands in for the SMTP server: counts the connections of mails and closes each at once, so
// that the mail fails without waiting.
struct MailCounter : QObject
{
    QTcpServer server;
    int attempts = 0;

    // Start this before the controller runs a mail tick: the settings that lead mails here are
    // written only once the server listens. On failure they stay untouched.
    bool listen()
    {
        // The tests read attempts as soon as a tick returns, so this handler has to run while the
        // tick is still sending its mail.
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, so the loop
            // empties the queue to count them all.
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                ++attempts;
                socket->abort();
                socket->deleteLater();
            }
        });
        // No port is given, so the system picks a free one. The port can therefore be read for the
        // settings only after this call.
        if (!server.listen(QHostAddress::LocalHost))
            return false;
        setPref("MailAccountPref", "smtpServer", QStringLiteral("127.0.0.1"));
        setPref("MailAccountPref", "smtpPort", server.serverPort());
        setPref("MailAccountPref", "security", 0);
        setPref("MailAccountPref", "authReq", false);
        return true;
    }
};

} // namespace

class TestRdmControl : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests. The names must be set before the first default QSettings is
    // made, and they keep the test's store apart from that of other programs. The meta types let
    // QSignalSpy keep ArtRdm arguments as QVariant values.
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
        QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor tst_rdmcontrol"));
        registerArtNetMetaTypes();
    }

    // Runs before every test and every data row. Settings persist on the machine, so without this
    // a row would inherit the values of the row before it or of an earlier run.
    void init() { QSettings().clear(); }

    // The expected intervals are in milliseconds. The outlet traffic time is stored in
    // milliseconds too, while the keep-alive and snapshot intervals are stored in seconds.
    void constructionFollowsSettings_data()
    {
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("pool");
        QTest::addColumn<int>("keepAlive");
        QTest::addColumn<int>("snapshot");
        QTest::addColumn<bool>("keepAliveRuns");
        QTest::addColumn<bool>("snapshotRuns");

        QTest::newRow("defaults") << QVariantMap() << true << 200 << 2000 << 10000 << true << false;
        // Traffic off outweighs the snapshot setting: the snapshot log is on here, yet its timer
        // must not run.
        QTest::newRow("off at start-up")
            << QVariantMap{{"RdmGeneralPref/enableRdmStartup", false}, {"RdmLogPref/snapshotLog", true}}
            << false << 200 << 2000 << 10000 << false << false;
        // Zero is raised to the smallest interval, 10 ms for the pool and 1 s for the other two. A
        // QTimer with interval 0 would fire on every pass of the event loop.
        QTest::newRow("zero intervals clamped") << QVariantMap{{"RdmTimingPref/outletTrafficTime", 0},
                                                               {"RdmTimingPref/keepAliveInterval", 0},
                                                               {"RdmLogPref/snapshotLogInterval", 0},
                                                               {"RdmLogPref/snapshotLog", true}}
                                                << true << 10 << 1000 << 1000 << true << true;
        // Negative values meet the same floors: -5 ms becomes 10, and -1 s and -3 s become 1000.
        // The snapshot timer stays off because its log is not switched on in this row.
        QTest::newRow("negative intervals clamped") << QVariantMap{{"RdmTimingPref/outletTrafficTime", -5},
                                                                   {"RdmTimingPref/keepAliveInterval", -1},
                                                                   {"RdmLogPref/snapshotLogInterval", -3}}
                                                    << true << 10 << 1000 << 1000 << true << false;
        // A timer that is switched off still gets its interval: 5 s becomes 5000 and 3 s becomes
        // 3000, though neither timer runs.
        QTest::newRow("no keep-alive") << QVariantMap{{"RdmTimingPref/keepAlive", false},
                                                      {"RdmTimingPref/keepAliveInterval", 5},
                                                      {"RdmLogPref/snapshotLogInterval", 3},
                                                      {"RdmTimingPref/outletTrafficTime", 25}}
                                       << true << 25 << 5000 << 3000 << false << false;
    }

    void constructionFollowsSettings()
    {
        QFETCH(QVariantMap, settings);
        QFETCH(bool, enabled);
        QFETCH(int, pool);
        QFETCH(int, keepAlive);
        QFETCH(int, snapshot);
        QFETCH(bool, keepAliveRuns);
        QFETCH(bool, snapshotRuns);
        applySettings(settings);

        // Declared before the controller, which keeps a pointer to it, so that it is destroyed
        // after it.
        RdmDeviceData registry;
        RdmControl control(nullptr, &registry);
        QCOMPARE(control.isRdmTrafficEnabled(), enabled);
        QCOMPARE(control.poolTimer()->interval(), pool);
        QCOMPARE(control.keepAliveTimer()->interval(), keepAlive);
        QCOMPARE(control.snapshotTimer()->interval(), snapshot);
        QCOMPARE(control.poolTimer()->isActive(), enabled);
        QCOMPARE(control.keepAliveTimer()->isActive(), keepAliveRuns);
        QCOMPARE(control.snapshotTimer()->isActive(), snapshotRuns);
        QCOMPARE(control.getRdmDeviceData(), &registry);
        // No clock function is passed here, so both dates start from the system date. Starting at
        // today rather than tomorrow lets a trigger still fire on the first day.
        QCOMPARE(control.nextMailDate(), QDate::currentDate());
        QCOMPARE(control.nextDoubleClearDate(), QDate::currentDate());
    }

    // The controller takes its timer settings at construction and again in handleSettingsChanged,
    // not while it runs. The test changes the store first, checks that the old interval still
    // holds, and only then announces the change.
    void settingsChangeTakesEffect()
    {
        RdmDeviceData registry;
        RdmControl control(nullptr, &registry);
        QVERIFY(!control.ignoreDuid());
        setPref("RdmTimingPref", "outletTrafficTime", 50);
        setPref("RdmTimingPref", "keepAlive", false);
        setPref("RdmLogPref", "snapshotLog", true);
        setPref("RdmLogPref", "snapshotLogInterval", 4);
        setPref("RdmGeneralPref", "ignoreDuid", true);
        // Nothing changes before the preferences say so.
        QCOMPARE(control.poolTimer()->interval(), 200);
        control.handleSettingsChanged();
        QCOMPARE(control.poolTimer()->interval(), 50);
        QVERIFY(control.poolTimer()->isActive());
        QVERIFY(!control.keepAliveTimer()->isActive());
        QVERIFY(control.snapshotTimer()->isActive());
        // Stored in seconds: 4 becomes 4000 ms.
        QCOMPARE(control.snapshotTimer()->interval(), 4000);
        QVERIFY(control.ignoreDuid());

        // With traffic off a settings change starts nothing.
        control.enableRdmTraffic(false);
        setPref("RdmTimingPref", "outletTrafficTime", 0);
        control.handleSettingsChanged();
        // The interval is updated and clamped from 0 to 10 even while traffic is off, so the right
        // value is in place when the pool starts again.
        QCOMPARE(control.poolTimer()->interval(), 10);
        QVERIFY(!control.poolTimer()->isActive());
        QVERIFY(!control.snapshotTimer()->isActive());
    }

    void enablingTraffic()
    {
        RdmSlotFixture f;
        NetworkDeviceData network;
        RdmControl control(&network, &f.registry);
        QVERIFY(control.isRdmTrafficEnabled());
        // Gives the network one node with an output before the spy starts, so that the later count
        // of table requests covers only what the controller asks for itself.
        network.processArtPollReply(oneOutputPollReply(), QHostAddress("127.0.0.2"), 6454);
        QSignalSpy tod(&control, &RdmControl::requestArtTod);
        // Serves as a marker: as long as it is pending, the queues have not been cleared.
        control.rdmGetDevLabel(f.dev);

        // Already on: nothing is cleared and nothing asked for.
        control.enableRdmTraffic(true);
        QCOMPARE(f.registry.pendingRequestCount(), 1);
        QCOMPARE(tod.count(), 0);

        control.enableRdmTraffic(false);
        // Switching off throws the waiting requests away. A save, by contrast, keeps them, as
        // savingPausesTraffic shows.
        QCOMPARE(f.registry.pendingRequestCount(), 0);
        QVERIFY(!control.poolTimer()->isActive());
        QVERIFY(!control.keepAliveTimer()->isActive());

        // Off, a request is still filed but nothing leaves.
        QSignalSpy sent(&control, &RdmControl::sendArtRdm);
        control.rdmGetDevLabel(f.dev);
        // Longer than the default pool interval of 200 ms, so a pool timer still running would
        // have fired at least once.
        QTest::qWait(300);
        QCOMPARE(sent.count(), 0);
        QCOMPARE(f.registry.pendingRequestCount(), 1);

        // On again: the queues start empty, then the tables of devices and DEVICE_INFO of every
        // device are asked for.
        control.enableRdmTraffic(true);
        QCOMPARE(tod.count(), 1);
        // One, not two: the label request filed while traffic was off is dropped, and the
        // DEVICE_INFO request of the only device takes its place. The PID check below confirms
        // which of them is left.
        QCOMPARE(f.registry.pendingRequestCount(), 1);
        const QList<ArtRdm> packets = f.drain();
        QCOMPARE(packets.size(), 1);
        QCOMPARE(pidOf(packets.first()), quint16(0x0060));
        QVERIFY(control.poolTimer()->isActive());
        QVERIFY(control.keepAliveTimer()->isActive());
    }

    void savingPausesTraffic()
    {
        RdmSlotFixture f;
        // A short interval, so that the 100 ms wait below spans about ten ticks that would have
        // sent the request.
        setPref("RdmTimingPref", "outletTrafficTime", 10);
        RdmControl control(nullptr, &f.registry);
        // An empty function replaces the fixture's hand-moved clock, since this test waits in real
        // time on running timers.
        f.registry.setClock({});
        QSignalSpy sent(&control, &RdmControl::sendArtRdm);

        control.savingData(true);
        // A save makes traffic read as disabled, so a caller of isRdmTrafficEnabled cannot tell a
        // pause from traffic that was switched off.
        QVERIFY(!control.isRdmTrafficEnabled());
        QVERIFY(!control.poolTimer()->isActive());
        QVERIFY(!control.keepAliveTimer()->isActive());
        control.rdmGetDevLabel(f.dev);
        QTest::qWait(100);
        QCOMPARE(sent.count(), 0);
        // A second start of a save changes nothing.
        control.savingData(true);
        control.savingData(false);
        QVERIFY(control.isRdmTrafficEnabled());
        QVERIFY(control.poolTimer()->isActive());
        QVERIFY(control.keepAliveTimer()->isActive());
        // The request waited through the save.
        QTRY_COMPARE(sent.count(), 1);

        // Switched off during a save: off after it.
        control.savingData(true);
        // The user's choice during a save replaces the state that was remembered at its start, so
        // the end of the save must not switch traffic back on.
        control.enableRdmTraffic(false);
        control.savingData(false);
        QVERIFY(!control.isRdmTrafficEnabled());
        QVERIFY(!control.poolTimer()->isActive());

        // Off before a save: still off after it.
        control.savingData(true);
        control.savingData(false);
        QVERIFY(!control.isRdmTrafficEnabled());
        QVERIFY(!control.poolTimer()->isActive());

        // Switched on during a save: the timers wait for its end.
        control.savingData(true);
        control.enableRdmTraffic(true);
        QVERIFY(!control.poolTimer()->isActive());
        control.savingData(false);
        QVERIFY(control.isRdmTrafficEnabled());
        QVERIFY(control.poolTimer()->isActive());
    }

    void poolTickWithoutDevices()
    {
        RdmDeviceData registry;
        RdmControl control(nullptr, &registry);
        // All three signals write to one list, so the comparison checks their order as well as
        // their values; separate spies would lose the order.
        QStringList order;
        connect(&control, &RdmControl::rdmPoolCount, this,
                [&](int n) { order << QStringLiteral("pool %1").arg(n); });
        connect(&control, &RdmControl::rdmMsgProcessCount, this,
                [&](int n) { order << QStringLiteral("taken %1").arg(n); });
        connect(&control, &RdmControl::rdmMsgCount, this,
                [&](int n) { order << QStringLiteral("waiting %1").arg(n); });
        invoke(control, "handleRdmPoolTimeOut");
        QCOMPARE(order, QStringList({"pool 0", "taken 0", "waiting 0"}));
        // Nothing waits: the pool rests instead of waking an idle program.
        QVERIFY(!control.poolTimer()->isActive());
    }

    void poolRestsWhileQueuesAreEmpty()
    {
        ControlFixture c;
        QSignalSpy sent(&c.control, &RdmControl::sendArtRdm);
        // Both requests go to one device and so into one port queue. A tick takes at most one
        // request per port, which makes two ticks necessary.
        c.control.rdmGetDeviceInfo(c.f.dev);
        c.control.rdmGetDevLabel(c.f.dev);
        QVERIFY(c.control.poolTimer()->isActive());
        invoke(c.control, "handleRdmPoolTimeOut");
        QVERIFY(c.control.poolTimer()->isActive()); // one request still waits
        invoke(c.control, "handleRdmPoolTimeOut");
        QCOMPARE(sent.count(), 2);
        QVERIFY(!c.control.poolTimer()->isActive());

        // A new request wakes the pool; it leaves one interval later, as before.
        c.control.rdmGetDeviceInfo(c.f.dev);
        QVERIFY(c.control.poolTimer()->isActive());
        // The timer must start with a full interval, not fire at once. With the default of 200 ms
        // more than 150 must remain; the 50 ms allow for time spent since the call above.
        QVERIFY(c.control.poolTimer()->remainingTime() > c.control.poolTimer()->interval() - 50);
        QTRY_COMPARE_WITH_TIMEOUT(sent.count(), 3, 2000);
        QTRY_VERIFY(!c.control.poolTimer()->isActive());

        // With traffic off, filing starts nothing.
        c.control.enableRdmTraffic(false);
        c.control.rdmGetDeviceInfo(c.f.dev);
        QVERIFY(!c.control.poolTimer()->isActive());
    }

    // Files two requests on port 2 and one on port 3, then runs a single tick by hand.
    void poolTickSendsOnePerPort()
    {
        ControlFixture c;
        QSignalSpy sent(&c.control, &RdmControl::sendArtRdm);
        QSignalSpy trace(&c.control, &RdmControl::sendRdmErrorMsg);
        QStringList order;
        connect(&c.control, &RdmControl::rdmPoolCount, this,
                [&](int n) { order << QStringLiteral("pool %1").arg(n); });
        connect(&c.control, &RdmControl::rdmMsgProcessCount, this,
                [&](int n) { order << QStringLiteral("taken %1").arg(n); });
        connect(&c.control, &RdmControl::rdmMsgCount, this,
                [&](int n) { order << QStringLiteral("waiting %1").arg(n); });
        c.control.rdmGetDeviceInfo(c.f.dev);
        c.control.rdmGetDevLabel(c.f.dev);
        c.control.rdmGetDeviceInfo(c.second);
        invoke(c.control, "handleRdmPoolTimeOut");
        // Three requests are filed and one leaves each of the two ports, so 3 - 2 = 1 still waits:
        // the label request of the first device.
        QCOMPARE(order, QStringList({"pool 2", "taken 2", "waiting 1"}));
        QCOMPARE(sent.count(), 2);
        QCOMPARE(trace.count(), 2);
        for (int i = 0; i < 2; ++i) {
            const ArtRdm packet = sent.at(i).at(0).value<ArtRdm>();
            QCOMPARE(sent.at(i).at(1).value<QHostAddress>(), QHostAddress("127.0.0.2"));
            const int length = packet.RdmPacket[1];
            // The checksum covers the start code, which is not in RdmPacket, so the sum begins
            // with 0xCC. The length byte counts the start code too: for 24, bytes 0 to 22 are
            // summed and the checksum stands at 23 (high) and 24 (low).
            quint16 sum = 0xCC;
            for (int b = 0; b < length - 1; ++b)
                sum = quint16(sum + packet.RdmPacket[b]);
            QCOMPARE(packet.RdmPacket[length - 1], quint8(sum >> 8));
            QCOMPARE(packet.RdmPacket[length], quint8(sum));
            QCOMPARE(pidOf(packet), quint16(0x0060));
            // The kind that goes with traced traffic; failures to write logs come with 2, see
            // snapshotReportsLogFailuresOnce.
            QCOMPARE(trace.at(i).at(1).value<uchar>(), uchar(0));
        }
        // The order in which the ports are served is left open, so the test looks for exactly one
        // trace with the first device's UID instead of checking a position.
        const QStringList traces{trace.at(0).at(0).toString(), trace.at(1).at(0).toString()};
        QVERIFY2(
            traces.filter(
                      "UID: 7f:f7:00:00:00:01<br/>PID: 0x0060  ->  Device info<br/>CMD: 0x20  ->  Get<br/>")
                    .size() == 1,
            qPrintable(traces.join('\n')));
    }

    void holdCountsFromTheSend()
    {
        // A loaded tick: each send takes 10 ms of the queues' clock, so the second SUPPORTED_PARAMETERS
        // leaves 10 ms after the tick took it. Later ticks are light.
        ControlFixture c;
        bool loaded = true;
        // Byte 15 of a request holds the port number, 2 for the first device and 3 for the second.
        QMap<int, QList<qint64>> sentAt; // by port
        QMap<int, QList<quint16>> pids;
        connect(&c.control, &RdmControl::sendArtRdm, this, [&](const ArtRdm& packet, const QHostAddress&) {
            sentAt[packet.RdmPacket[15]] << c.f.now;
            pids[packet.RdmPacket[15]] << pidOf(packet);
            // Moving the clock inside the signal handler makes the send itself take time. If the
            // hold counted from the start of the tick at T, the second port, sent at T + 10, could
            // send again at T + 100, a gap of only 90 ms.
            if (loaded)
                c.f.now += 10;
        });
        for (RdmDevice* device : {c.f.dev, c.second}) {
            c.control.rdmGetSupportedParameters(device);
            c.control.rdmGetDeviceInfo(device);
        }
        invoke(c.control, "handleRdmPoolTimeOut");
        QCOMPARE(sentAt.size(), 2);
        loaded = false;
        // The limit ends the test if a queue gets stuck. At 1 ms a tick, 300 ticks leave ample
        // room for the 100 ms hold.
        for (int tick = 0; tick < 300 && c.f.registry.pendingRequestCount() > 0; ++tick) {
            c.f.now += 1;
            invoke(c.control, "handleRdmPoolTimeOut");
        }
        QCOMPARE(c.f.registry.pendingRequestCount(), 0);
        // The node sees at least 100 ms between SUPPORTED_PARAMETERS and the next request of its port.
        for (auto it = sentAt.constBegin(); it != sentAt.constEnd(); ++it) {
            QCOMPARE(pids.value(it.key()), (QList<quint16>{0x0050, 0x0060}));
            const qint64 gap = it.value().at(1) - it.value().at(0);
            QVERIFY2(gap >= 100, qPrintable(QStringLiteral("port %1: gap %2 ms").arg(it.key()).arg(gap)));
        }
    }

    void requestLeavesForTheNodeOfItsQueue()
    {
        // Declared before the fixture so that it outlives the device that is moved to it.
        NetworkPeer otherNode(nullptr, QHostAddress("127.0.0.3"));
        ControlFixture c;
        QSignalSpy sent(&c.control, &RdmControl::sendArtRdm);
        c.control.rdmGetDeviceInfo(c.second);
        c.second->setNode(&otherNode, 3, 0x0045);
        invoke(c.control, "handleRdmPoolTimeOut");
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.at(0).at(1).value<QHostAddress>(), QHostAddress("127.0.0.2"));
    }

    void logTextWithoutDevice()
    {
        RdmDeviceData registry;
        RdmControl control(nullptr, &registry);
        // The registry is empty, so the target UID in this message matches no device and the log
        // text must say "Undefined" rather than fail.
        quint8 message[26] = {};
        message[0] = 0x01;
        message[1] = 24;
        message[19] = 0x20;
        message[20] = 0x00;
        message[21] = 0x60;
        const QString text = control.rdmLogText(message);
        // The time of day varies, so only the shape of the date and time is matched, while the
        // rest of the text is compared exactly.
        const QRegularExpression shape(QStringLiteral(
            "^\\d\\d/\\d\\d/\\d{4} - \\d\\d:\\d\\d:\\d\\d<br/>UID: Undefined<br/>PID: 0x0060  ->  Device "
            "info<br/>CMD: 0x20  ->  Get<br/>$"));
        QVERIFY2(shape.match(text).hasMatch(), qPrintable(text));
        // Four and two hexadecimal digits, zero-filled.
        message[19] = 0x30;
        message[20] = 0x10;
        message[21] = 0x00;
        QVERIFY(control.rdmLogText(message).contains(QStringLiteral("PID: 0x1000  ->  ")));
        QVERIFY(control.rdmLogText(message).contains(QStringLiteral("CMD: 0x30  ->  Set<br/>")));
    }

    // Each row gives the clears that one snapshot must send: broadcasts per port, then clears
    // directed at single devices. The last column is the date on which the timed double clear may
    // fire next.
    void snapshot_data()
    {
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<QString>("armed"); // "", "all" or comma-separated UID texts
        QTest::addColumn<int>("broadcastsPerPort");
        QTest::addColumn<QStringList>("directed");
        QTest::addColumn<QDate>("nextDoubleClear");

        const QDate today(2026, 12, 12);
        const QDate tomorrow = today.addDays(1);
        // Set for 06:59:59, one second before the fixture's clock of 07:00:00, so it is due on the
        // first snapshot.
        const QVariantMap timed{{"RdmLogPref/doubleClearCheck", true},
                                {"RdmLogPref/doubleClearHour", 6},
                                {"RdmLogPref/doubleClearMinute", 59},
                                {"RdmLogPref/doubleClearSecond", 59}};
        // Hour 7 and second 1 with the minute still 59 make 07:59:01, which lies ahead of the
        // fixture's clock.
        QVariantMap later = timed;
        later["RdmLogPref/doubleClearHour"] = 7;
        later["RdmLogPref/doubleClearSecond"] = 1;
        QTest::newRow("plain") << QVariantMap() << "" << 1 << QStringList() << today;
        // The ordinary clear plus the timed one make two broadcasts per port, and the date moves
        // on so that it fires once a day.
        QTest::newRow("timed double clear due") << timed << "" << 2 << QStringList() << tomorrow;
        QTest::newRow("timed double clear not yet") << later << "" << 1 << QStringList() << today;
        // A double clear armed by hand also doubles the broadcasts but leaves the date of the
        // timed one alone.
        QTest::newRow("double clear for all") << QVariantMap() << "all" << 2 << QStringList() << today;
        // A list adds directed clears instead of a second broadcast. UIDs match in either case,
        // and the one that belongs to no device is passed over.
        QTest::newRow("double clear for a list") << QVariantMap() << "7F:F7:00:00:00:02,01:02:03:04:05:06"
                                                 << 1 << QStringList{"7f:f7:00:00:00:02"} << today;
        // With a list armed, the timed double clear adds no second broadcast, yet its date still
        // moves to tomorrow. The empty entry between the two commas is ignored.
        QTest::newRow("timed and a list")
            << timed << "7f:f7:00:00:00:01,,7f:f7:00:00:00:02" << 1
            << QStringList{"7f:f7:00:00:00:01", "7f:f7:00:00:00:02"} << tomorrow;
    }

    void snapshot()
    {
        QFETCH(QVariantMap, settings);
        QFETCH(QString, armed);
        QFETCH(int, broadcastsPerPort);
        QFETCH(QStringList, directed);
        QFETCH(QDate, nextDoubleClear);
        applySettings(settings);
        setPref("RdmLogPref", "logSequenceNo", 41);

        ControlFixture c;
        // Lists 0x0032, CLEAR_STATUS_ID, as supported by the second device's model, since the rows
        // with a list expect a directed clear for it.
        c.f.catalogue.addSupportedParam(c.second->modelKey(), 0x0032);
        c.control.rdmGetDevLabel(c.f.dev); // waits behind the clears
        if (armed == "all")
            c.control.armDoubleClear();
        else if (!armed.isEmpty())
            c.control.armDoubleClear(armed.split(','));
        invoke(c.control, "handleRdmSnapShotTimeOut");
        // Each snapshot advances the stored sequence number by one, here from 41 to 42.
        QCOMPARE(QSettings().value("RdmLogPref/logSequenceNo").toUInt(), 42u);
        QCOMPARE(c.control.nextDoubleClearDate(), nextDoubleClear);
        // One snapshot uses up whatever was armed, so the next one sends single clears again.
        QVERIFY(!c.control.isDoubleClearDue());
        QVERIFY(!c.control.isDoubleClearListMode());
        QVERIFY(c.control.doubleClearList().isEmpty());

        // Per port, in the order the queue hands them out.
        QMap<int, QList<ArtRdm>> byPort;
        for (const ArtRdm& packet : c.f.drain())
            byPort[packet.RdmPacket[15]].append(packet);
        QCOMPARE(byPort.keys(), QList<int>({2, 3}));
        QStringList directedSeen;
        for (int port : byPort.keys()) {
            const QList<ArtRdm>& packets = byPort[port];
            for (int i = 0; i < broadcastsPerPort; ++i) {
                const ArtRdm& clear = packets.at(i);
                QCOMPARE(pidOf(clear), quint16(0x0032));
                QCOMPARE(clear.RdmPacket[19], quint8(0x30));
                QCOMPARE(QByteArray(reinterpret_cast<const char*>(clear.RdmPacket + 2), 6),
                         QByteArray(6, '\xFF'));
                QCOMPARE(QByteArray(reinterpret_cast<const char*>(clear.RdmPacket + 8), 6),
                         QByteArray(reinterpret_cast<const char*>(RdmSlotFixture::ControllerUid), 6));
                // A length of 24 is a header without parameter data, which is all CLEAR_STATUS_ID
                // carries.
                QCOMPARE(clear.RdmPacket[1], quint8(24));
                QCOMPARE(clear.Net, quint8(0x01));
                QCOMPARE(clear.Address, quint8(port == 2 ? 0x23 : 0x24));
            }
            // Everything after the broadcasts may be a directed clear or the label request, so
            // other PIDs are skipped and the clears are collected by target UID.
            for (int i = broadcastsPerPort; i < packets.size(); ++i) {
                const ArtRdm& packet = packets.at(i);
                if (pidOf(packet) != 0x0032)
                    continue;
                const quint8* d = packet.RdmPacket + 2;
                directedSeen << QString::asprintf("%02x:%02x:%02x:%02x:%02x:%02x", d[0], d[1], d[2], d[3],
                                                  d[4], d[5]);
            }
        }
        directedSeen.sort();
        QCOMPARE(directedSeen, directed);
        // The request filed before the snapshot leaves right after the broadcast clears.
        QCOMPARE(pidOf(byPort[2].at(broadcastsPerPort)), quint16(0x0082));
    }

    void snapshotLogsClearsAndReadsSensors()
    {
        QTemporaryDir logs;
        QVERIFY(logs.isValid());
        setPref("RdmLogPref", "storageLocation", logs.path());
        setPref("RdmLogPref", "snapshotLogDev", true);
        setPref("RdmLogPref", "snapshotReadSensor", true);
        ControlFixture c;
        c.f.dev->addStatusMessage(new RdmStatusMessage(0, 2, 1, 0, 0, 0));
        c.f.dev->sensor(0)->setPoll(1);
        // The snapshot reads sensors from a list prepared in the registry, so switching polling on
        // for a sensor has no effect until the list is rebuilt.
        c.f.registry.rebuildSensorPollList();
        invoke(c.control, "handleRdmSnapShotTimeOut");
        const QStringList files{RdmDeviceData::logFileName(c.f.dev), RdmDeviceData::logFileName(c.second)};
        QCOMPARE(QDir(logs.path()).entryList({"*.xml"}, QDir::Files, QDir::Name), files);
        // Kept to show that the second snapshot adds nothing to this log.
        const qint64 size = QFileInfo(logs.filePath(files.first())).size();
        QVERIFY(c.f.dev->statusMessages().isEmpty());
        QList<quint16> pids;
        for (const ArtRdm& packet : c.f.drain()) {
            if (packet.RdmPacket[15] == 2)
                pids << pidOf(packet);
        }
        // The clear goes first, then the read of the sensor value (0x0201), both on the first
        // device's port.
        QCOMPARE(pids, QList<quint16>({0x0032, 0x0201}));
        // Off: no logs, no sensor reads.
        setPref("RdmLogPref", "snapshotLogDev", false);
        setPref("RdmLogPref", "snapshotReadSensor", false);
        // These two switches are read at each snapshot: the change works here without a call to
        // handleSettingsChanged.
        invoke(c.control, "handleRdmSnapShotTimeOut");
        QCOMPARE(QFileInfo(logs.filePath(files.first())).size(), size);
        // Only the broadcast clears remain, one for each of the two ports.
        QCOMPARE(c.f.registry.pendingRequestCount(), 2);
    }

    void snapshotReportsLogFailuresOnce()
    {
        // The log directory cannot be made: a file stands in its place.
        QTemporaryDir parent;
        QFile blocker(parent.filePath("logs"));
        // Opening for writing creates the file; from then on no directory of that name can be
        // made.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        setPref("RdmLogPref", "storageLocation", blocker.fileName());
        setPref("RdmLogPref", "snapshotLogDev", true);
        ControlFixture c;
        QSignalSpy log(&c.control, &RdmControl::sendRdmErrorMsg);
        invoke(c.control, "handleRdmSnapShotTimeOut");
        QVERIFY(log.count() >= 1);
        for (const QList<QVariant>& entry : log)
            QCOMPARE(entry.at(1).value<uchar>(), uchar(2));
        // How many messages one failed snapshot gives is left open; what matters is that the
        // number stops growing.
        const int reported = log.count();
        // Failing the same way again is not reported again.
        invoke(c.control, "handleRdmSnapShotTimeOut");
        QCOMPARE(log.count(), reported);
    }

    void identifyAllOffToEveryPort()
    {
        ControlFixture c;
        c.control.identifyAllOff();
        const QList<ArtRdm> packets = c.f.drain();
        QCOMPARE(packets.size(), 2);
        for (const ArtRdm& packet : packets) {
            // The length byte 0x19 is 25, start code included, so 24 bytes of message and 2 of
            // checksum make 26; one byte more is copied, and none of the checks below reads past
            // byte 23.
            const QByteArray message(reinterpret_cast<const char*>(packet.RdmPacket), 27);
            QCOMPARE(message.left(14).toHex(), QByteArray("0119ffffffffffff7ff7fe000001"));
            QCOMPARE(quint8(message.at(14)), quint8(1)); // the port's second request
            // From byte 16: message count 0, root device 0x0000, command 0x30 (Set), PID 0x1000
            // (IDENTIFY_DEVICE), data length 1 and the value 0 for off. Byte 15, the port, differs
            // between the packets and is checked on its own.
            QCOMPARE(message.mid(16, 8).toHex(), QByteArray("0000003010000100"));
            QCOMPARE(packet.RdmPacket[15], packet.Address == 0x23 ? quint8(2) : quint8(3));
        }
    }

    // The setting only chooses the PID of the poll, QUEUED_MESSAGE or STATUS_MESSAGES. Both carry
    // the same single data byte, and the offline rule is the same.
    void keepAliveTakesSilentDeviceOffline_data()
    {
        QTest::addColumn<bool>("queuedMode");
        QTest::addColumn<quint16>("pid");
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("queued message") << true << quint16(0x0020) << QByteArray("\x02", 1);
        QTest::newRow("status messages") << false << quint16(0x0030) << QByteArray("\x02", 1);
    }

    void keepAliveTakesSilentDeviceOffline()
    {
        QFETCH(bool, queuedMode);
        QFETCH(quint16, pid);
        QFETCH(QByteArray, data);
        setPref("RdmGeneralPref", "keepAliveModeQueued", queuedMode);
        ControlFixture c;
        QSignalSpy updated(c.f.dev, &RdmSubDevice::rdmDeviceUpdated);
        for (int tick = 1; tick <= 3; ++tick) {
            invoke(c.control, "handleRdmKeepAliveTimeOut");
            // Two unanswered polls leave the state as it was; the third tick takes the device
            // offline.
            QCOMPARE(c.f.dev->onlineState(),
                     tick < 3 ? int(RdmDevice::NotYetAnswered) : int(RdmDevice::Offline));
            // Emptying the queues each time makes the polls count as sent. With a poll still
            // waiting, the next tick would neither count a miss nor poll again.
            const QList<ArtRdm> polls = c.f.drain();
            // Two polls on the third tick as well: a device that has just gone offline is still
            // asked, which gives it the chance to answer.
            QCOMPARE(polls.size(), 2);
            for (const ArtRdm& poll : polls) {
                QCOMPARE(pidOf(poll), pid);
                QCOMPARE(poll.RdmPacket[19], quint8(0x20));
                QCOMPARE(QByteArray(reinterpret_cast<const char*>(poll.RdmPacket + 23), poll.RdmPacket[22]),
                         data);
            }
        }
        // The update signal comes once, with the change to offline, not with each missed poll.
        QCOMPARE(updated.count(), 1);
        // An answer brings it back.
        c.f.dev->replyReceived();
        QCOMPARE(c.f.dev->onlineState(), int(RdmDevice::Online));
    }

    void keepAliveWaitsForQueuedRequests()
    {
        ControlFixture c;
        c.control.rdmGetDevLabel(c.f.dev);
        for (int tick = 0; tick < 5; ++tick)
            invoke(c.control, "handleRdmKeepAliveTimeOut");
        // Not asked yet: nothing missed, nothing more queued; the other device is polled.
        QCOMPARE(c.f.dev->missedPolls(), quint8(0));
        QCOMPARE(c.f.dev->onlineState(), int(RdmDevice::NotYetAnswered));
        // The label request of the first device and a single poll of the second. On the later
        // ticks that poll itself is still waiting, so the second device gets no further poll and
        // its missed count stays at 1.
        QCOMPARE(c.f.registry.pendingRequestCount(), 2);
        QCOMPARE(c.second->onlineState(), int(RdmDevice::NotYetAnswered));
        QCOMPARE(c.second->missedPolls(), quint8(1));
    }

    // 100,000 devices whose requests all wait in one port queue: asking each device whether
    // one of its requests waits walked that queue (90 s and more every 2 s).
    void keepAliveOverManyDevicesIsLinear()
    {
        // Debug output for this many devices would dominate the time being measured.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
        ControlFixture c;
        const int count = 100000;
        for (int i = 0; i < count; ++i) {
            // The loop index fills the last three bytes, so each UID is unique: 99999 is 0x01869F
            // and gives 7f:f7:01:01:86:9f. The third byte 0x01 keeps them apart from the fixture's
            // two devices, which have 0x00 there.
            const quint8 uid[6] = {0x7F, 0xF7, 0x01, quint8(i >> 16), quint8(i >> 8), quint8(i)};
            const QString text = QStringLiteral("7f:f7:01:%1:%2:%3")
                                     .arg(uid[3], 2, 16, QLatin1Char('0'))
                                     .arg(uid[4], 2, 16, QLatin1Char('0'))
                                     .arg(uid[5], 2, 16, QLatin1Char('0'));
            // All on port 2 of the one node, so that their requests pile up in a single queue, the
            // worst case for a search per device.
            auto* device = new RdmDevice(&c.f.node, 2, 0x0123, text, uid, nullptr, &c.f.catalogue);
            c.f.registry.addDevice(text, device);
            c.control.rdmGetDeviceInfo(device);
        }
        QCOMPARE(c.f.registry.pendingRequestCount(), count);
        QElapsedTimer timer;
        timer.start();
        invoke(c.control, "handleRdmKeepAliveTimeOut");
        // Generous for a sanitizer build; the load benchmark measures it.
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        // Only the two devices without a waiting request were polled.
        QCOMPARE(c.f.registry.pendingRequestCount(), count + 2);
        // An empty rule string removes the filter, so that later tests log as before.
        QLoggingCategory::setFilterRules(QString());
    }

    // The mail figures are running totals after each tick, not mails per tick. The time is set to
    // 08:00:00 in dailyMail.
    void dailyMail_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QList<QDateTime>>("ticks");
        QTest::addColumn<QList<int>>("mails");

        const QDate day(2026, 12, 12);
        auto at = [day](int days, int h, int m, int s) {
            return QDateTime(day.addDays(days), QTime(h, m, s));
        };
        // The time must have passed: at exactly 08:00:00 nothing is sent, one second later the
        // mail goes out.
        QTest::newRow("before the time")
            << true << QList<QDateTime>{at(0, 7, 59, 59), at(0, 8, 0, 0)} << QList<int>{0, 0};
        QTest::newRow("once after the time")
            << true << QList<QDateTime>{at(0, 7, 59, 0), at(0, 8, 0, 1), at(0, 8, 0, 3), at(0, 23, 59, 59)}
            << QList<int>{0, 1, 1, 1};
        QTest::newRow("the next day") << true
                                      << QList<QDateTime>{at(0, 8, 0, 1), at(1, 0, 0, 1), at(1, 7, 59, 59),
                                                          at(1, 8, 0, 2), at(1, 9, 0, 0)}
                                      << QList<int>{1, 1, 1, 2, 2};
        // The missed day is not made up for: the first tick two days later sends one mail, and the
        // next falls due on the day after that tick.
        QTest::newRow("after a day without ticks")
            << true << QList<QDateTime>{at(0, 8, 0, 1), at(2, 12, 0, 0), at(2, 13, 0, 0), at(3, 8, 0, 1)}
            << QList<int>{1, 2, 2, 3};
        QTest::newRow("off") << false << QList<QDateTime>{at(0, 8, 0, 1), at(1, 8, 0, 1)} << QList<int>{0, 0};
    }

    void dailyMail()
    {
        QFETCH(bool, on);
        QFETCH(QList<QDateTime>, ticks);
        QFETCH(QList<int>, mails);
        setPref("RdmLogPref", "dailyOnlineEmail", on);
        setPref("RdmLogPref", "dailyOnlineEmailHour", 8);
        setPref("RdmLogPref", "dailyOnlineEmailMinute", 0);
        setPref("RdmLogPref", "dailyOnlineEmailSecond", 0);
        MailCounter server;
        // Has to precede the ticks, because it writes the server address that the mails use.
        QVERIFY(server.listen());
        ControlFixture c;
        for (int i = 0; i < ticks.size(); ++i) {
            c.wallClock = ticks.at(i);
            invoke(c.control, "handleRdmKeepAliveTimeOut");
            // The server drops each connection, so every mail here fails. A failed attempt still
            // counts as the day's mail, or each later tick of the day would try again.
            QCOMPARE(server.attempts, mails.at(i));
            // The date moves to the day after the mail, whatever day the mail was due.
            if (mails.at(i) > (i > 0 ? mails.at(i - 1) : 0))
                QCOMPARE(c.control.nextMailDate(), ticks.at(i).date().addDays(1));
        }
    }

    void dailyMailWaitsForMailInProgress()
    {
        setPref("RdmLogPref", "dailyOnlineEmail", true);
        setPref("RdmLogPref", "dailyOnlineEmailHour", 8);
        MailCounter server;
        QVERIFY(server.listen());
        ControlFixture c;
        c.wallClock = QDateTime(QDate(2026, 12, 12), QTime(8, 30));
        {
            // Marks a mail as under way for as long as it lives; the inner scope ends it before
            // the second tick.
            const MailInProgress testMail;
            invoke(c.control, "handleRdmKeepAliveTimeOut");
            QCOMPARE(server.attempts, 0);
            // The date must not move when the mail is held back, otherwise the day's mail would be
            // lost.
            QCOMPARE(c.control.nextMailDate(), QDate(2026, 12, 12));
        }
        c.wallClock = c.wallClock.addSecs(2);
        invoke(c.control, "handleRdmKeepAliveTimeOut");
        QCOMPARE(server.attempts, 1);
        // The tick's own mail has to lift the mark again even though it failed, or no later mail
        // could go out.
        QVERIFY(!MailInProgress::active());
        QCOMPARE(c.control.nextMailDate(), QDate(2026, 12, 13));
    }

    // The controller keeps one endpoint model per device and sub-device, made by the factory
    // the user interface installs, and drops it with what it shows.
    void endpointModels()
    {
        RdmSlotFixture f;
        f.dev->createSubDevice(1);
        RdmSubDevice* sub = f.dev->subDevice(1);
        // Without a factory there is nothing to make a model with, so the answer is null.
        QVERIFY(!f.control.getRdmEndpointTreeModel(f.dev, quint16(0)));

        QList<QPair<RdmDevice*, RdmSubDevice*>> made;
        f.control.setEndpointModelFactory(
            [&made](RdmDevice* device, RdmSubDevice* subDevice, QObject* parent) {
                made.append({device, subDevice});
                return static_cast<QAbstractItemModel*>(new QStandardItemModel(parent));
            });
        QAbstractItemModel* root = f.control.getRdmEndpointTreeModel(f.dev, quint16(0));
        QVERIFY(root);
        // Index 0 and the device itself, as its own root sub-device, name the same entry, so the
        // second call returns the existing model.
        QCOMPARE(f.control.getRdmEndpointTreeModel(f.dev, static_cast<RdmSubDevice*>(f.dev)), root);
        // The controller passes itself to the factory as parent and so owns the models.
        QCOMPARE(root->parent(), static_cast<QObject*>(&f.control));
        // A QPointer turns null when the model is deleted, which is how the removal is seen below
        // without touching freed memory.
        QPointer<QAbstractItemModel> ofSub = f.control.getRdmEndpointTreeModel(f.dev, sub);
        QVERIFY(ofSub && ofSub != root);
        QCOMPARE(made, (QList<QPair<RdmDevice*, RdmSubDevice*>>{{f.dev, f.dev}, {f.dev, sub}}));
        QCOMPARE(f.control.endpointModelCount(), 2);
        // An unknown sub-device or a null device gives null and makes no model.
        QVERIFY(!f.control.getRdmEndpointTreeModel(f.dev, quint16(7)));
        QVERIFY(!f.control.getRdmEndpointTreeModel(nullptr, quint16(0)));

        // A sub-device that goes takes its model along.
        f.dev->setSubDeviceCount(5);
        QVERIFY(!ofSub);
        QCOMPARE(f.control.endpointModelCount(), 1);

        // So does a cleared registry.
        QPointer<QAbstractItemModel> kept = root;
        f.registry.clear();
        QVERIFY(!kept);
        QCOMPARE(f.control.endpointModelCount(), 0);
    }

    // The request is only a signal, so it works without a network and with an empty registry.
    void forceDiscovery()
    {
        RdmDeviceData registry;
        RdmControl control(nullptr, &registry);
        QSignalSpy discovery(&control, &RdmControl::requestForceDiscovery);
        control.forceDiscovery();
        QCOMPARE(discovery.count(), 1);
    }
};

// Runs on a QCoreApplication, so no display is needed, while timers and sockets still have an
// event loop.
QTEST_GUILESS_MAIN(TestRdmControl)
#include "tst_rdmcontrol.moc"
