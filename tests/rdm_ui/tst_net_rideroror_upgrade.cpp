// The splitter firmware upgrade against the scripted fake node: splitters of the maker behind
// one port acknowledge (or not) the upgrade requests that the program's controller sends; the
// node's log shows what reached them, in which order, with which data and how far apart.
#include "ArtNetMetaTypes.h"
#include "DisplayStyle.h"
#include "FakeNodeProcess.h"
#include "RdmContainer.h"
#include "RdmDevice.h"
#include "RdmNetRig.h"
#include "RideRororUpgradeSupport.h"
#include "RideRororUpgradeWidget.h"
#include "ScreenshotSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

namespace {

constexpr int TrafficTime = 50;

QJsonObject splitter(const QString& uid, const QJsonObject& script, int model = 0x2B)
{
    QJsonObject all = script;
    // No full read of the device: the requests seen are the upgrade's own.
    all.insert(QStringLiteral("0x0060"), QJsonObject{{"silence", true}});
    return responder(uid, {{"model", model}, {"software", 5}, {"script", all}});
}

// A splitter that takes 100 ms per block and accepts the checksum.
QJsonObject goodScript()
{
    return {{"set:0xdffe", QJsonObject{{"ack", "0064"}}}, {"set:0xdffc", QJsonObject{{"ack", "00"}}}};
}

// The node's SET and GET DEVICE_INFO requests from the first upgrade request on, optionally
// to one UID: the upgrade's own (the controller reads a SET value back with a GET of its own).
QList<QJsonObject> upgradeRequests(const FakeNodeProcess& fake, const QString& dest = QString())
{
    QList<QJsonObject> found;
    bool started = false;
    for (const QJsonObject& e : fake.entries(QStringLiteral("rdm"))) {
        started = started || e["pid"].toInt() == 0xDFFE;
        const bool own = e["cc"].toInt() == 0x30 || e["pid"].toInt() == 0x0060;
        if (started && own && (dest.isEmpty() || e["dest"].toString() == dest))
            found.append(e);
    }
    return found;
}

QList<int> pidsOf(const QList<QJsonObject>& entries)
{
    QList<int> pids;
    for (const QJsonObject& e : entries)
        pids << e["pid"].toInt();
    return pids;
}

QString hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

class TestNetRideRororUpgrade : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
        QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor tst_net_rideroror_upgrade"));
        registerArtNetMetaTypes();
        Q_INIT_RESOURCE(resources); // the night style's check box pictures
        if (FakeNodeProcess::python().isEmpty())
            QSKIP("python3 is not installed");
        QVERIFY(m_dir.isValid());
        m_file = writeFile(m_dir, QStringLiteral("splitter.bin"), goodFirmware(300));
        QVERIFY(!m_file.isEmpty());
    }

    void init()
    {
        QSettings settings;
        settings.clear();
        settings.setValue(QStringLiteral("RdmTimingPref/outletTrafficTime"), TrafficTime);
        settings.setValue(QStringLiteral("RdmTimingPref/keepAlive"), false);
        settings.setValue(QStringLiteral("RdmRideRoror/ResetAfterUpgrade"), true);
    }

    // One splitter: the start, three blocks each after the previous ACK and at least the data
    // time-out apart, the checksum, the apply, the factory reset and the device information.
    void singleSplitter()
    {
        FakeNodeProcess fake;
        RdmNetRig rig;
        QList<RdmDevice*> devices;
        QVERIFY(startOneSplitter(fake, rig, goodScript(), devices));
        RideRororUpgradeWidget widget(&devices, rig.control.get(), QString(), nullptr);
        widget.setTimings(5000, 2000, 50, 50);
        QVERIFY(runToDeviceInfo(widget, fake));

        const QList<QJsonObject> requests = upgradeRequests(fake);
        QCOMPARE(pidsOf(requests),
                 (QList<int>{0xDFFE, 0xDFFD, 0xDFFD, 0xDFFD, 0xDFFC, 0xDFFB, 0x0090, 0x0060}));
        QCOMPARE(requests.at(0)["data"].toString(), QStringLiteral("010000012c"));
        const QByteArray image = countingImage(300);
        const char* offsets[] = {"00000000", "00000080", "00000100"};
        const int starts[] = {0, 128, 256};
        const int sizes[] = {128, 128, 44};
        for (int block = 0; block < 3; ++block)
            QCOMPARE(requests.at(1 + block)["data"].toString(),
                     "01" + QLatin1String(offsets[block]) + hex(image.mid(starts[block], sizes[block])));
        QCOMPARE(requests.at(4)["data"].toString(), QStringLiteral("01beef"));
        QCOMPARE(requests.at(5)["data"].toString(), QStringLiteral("01"));
        for (const QJsonObject& e : requests) {
            QCOMPARE(e["errors"].toArray(), QJsonArray());
            QCOMPARE(e["cc"].toInt(), e["pid"].toInt() == 0x0060 ? 0x20 : 0x30);
        }

        // The splitter asked for 100 ms, more than the traffic time + 20: no notice.
        QCOMPARE(widget.dataTimeOutMs(), quint16(100));
        QVERIFY(!logLines(widget).join(QLatin1Char('\n')).contains(QStringLiteral("Data time out set")));
        // Each block only after the previous one's ACK, and no sooner than the data time-out.
        const QList<QJsonObject> answers = fake.entries(QStringLiteral("answer"));
        auto answerTime = [&answers](int tn) {
            for (const QJsonObject& a : answers) {
                if (a["tn"].toInt() == tn && a["pid"].toInt() == 0xDFFD)
                    return a["t"].toDouble();
            }
            return -1.0;
        };
        for (int block = 1; block < 3; ++block) {
            const QJsonObject& previous = requests.at(block);
            const QJsonObject& next = requests.at(block + 1);
            const double acked = answerTime(previous["tn"].toInt());
            QVERIFY(acked >= 0);
            QVERIFY2(next["t"].toDouble() - acked >= 0.1 - 0.002,
                     qPrintable(QStringLiteral("%1 after the ACK").arg(next["t"].toDouble() - acked)));
            QVERIFY(next["t"].toDouble() - previous["t"].toDouble() >= 0.1 - 0.002);
        }
        QCOMPARE(part<QProgressBar>(widget, "progressBar")->maximum(), 10);
        QCOMPARE(part<QProgressBar>(widget, "progressBar")->value(), 10);
        QVERIFY(logLines(widget).contains(QStringLiteral("Upgrade Finished")));
        QVERIFY(fake.stop());
    }

    // The splitter reports a failed check: no apply, no reset, reported, device information asked.
    void checksumRefused()
    {
        const QJsonObject script{{"set:0xdffe", QJsonObject{{"ack", "0064"}}},
                                 {"set:0xdffc", QJsonObject{{"ack", "01"}}}};
        FakeNodeProcess fake;
        RdmNetRig rig;
        QList<RdmDevice*> devices;
        QVERIFY(startOneSplitter(fake, rig, script, devices));
        RideRororUpgradeWidget widget(&devices, rig.control.get(), QString(), nullptr);
        widget.setTimings(1500, 2000, 50, 50);
        QStringList reports;
        connect(&widget, &RideRororUpgradeWidget::sendMessage, this,
                [&reports](const QString& line) { reports << line; });
        QVERIFY(runToDeviceInfo(widget, fake));
        QCOMPARE(pidsOf(upgradeRequests(fake)), (QList<int>{0xDFFE, 0xDFFD, 0xDFFD, 0xDFFD, 0xDFFC, 0x0060}));
        QVERIFY(reports.contains(QStringLiteral("checksum not OK 1")));
        QVERIFY(reports.contains(QStringLiteral("7f:f7:00:00:00:01 NOT correctly upgraded")));
        QVERIFY(!logLines(widget).contains(QStringLiteral("Upgrade Finished")));
        QVERIFY(fake.stop());
    }

    // Silence from the third block on: the run times out, nothing is checked or applied, and a
    // late acknowledgement sends nothing more.
    void silenceAfterSecondBlock()
    {
        QJsonObject script = goodScript();
        script.insert(QStringLiteral("set:0xdffd"), QJsonObject{{"silence_from", 3}});
        FakeNodeProcess fake;
        RdmNetRig rig;
        QList<RdmDevice*> devices;
        QVERIFY(startOneSplitter(fake, rig, script, devices));
        RideRororUpgradeWidget widget(&devices, rig.control.get(), QString(), nullptr);
        widget.setTimings(1000, 2000, 50, 50);
        QStringList reports;
        connect(&widget, &RideRororUpgradeWidget::sendMessage, this,
                [&reports](const QString& line) { reports << line; });
        QVERIFY(runToDeviceInfo(widget, fake));
        QCOMPARE(pidsOf(upgradeRequests(fake)), (QList<int>{0xDFFE, 0xDFFD, 0xDFFD, 0xDFFD, 0x0060}));
        QVERIFY(reports.contains(QStringLiteral("ERROR: Upgrade timed out")));
        QVERIFY(reports.contains(QStringLiteral("7f:f7:00:00:00:01 NOT correctly upgraded")));
        const int before = fake.entries(QStringLiteral("rdm")).size();
        emit rig.control->rideRororUpgradeDataAck(devices.first());
        emit rig.control->rideRororUpgradeChecksumAck(0, devices.first());
        QTest::qWait(500);
        QCOMPARE(fake.entries(QStringLiteral("rdm")).size(), before);
        QVERIFY(fake.stop());
    }

    // "All" with three splitters and a device of another maker, in the dialog the device tree
    // opens; screenshots during and after the run, by day and by night.
    void allSplitters()
    {
        const QJsonObject silentAfterStart{{"set:0xdffe", QJsonObject{{"ack", "0064"}}},
                                           {"set:0xdffd", QJsonObject{{"silence", true}}}};
        const QJsonArray responders{splitter("7ff700000001", goodScript()),
                                    splitter("7ff700000002", goodScript(), 0x40),
                                    splitter("7ff700000003", silentAfterStart), quiet("123400000001")};
        FakeNodeProcess fake;
        QVERIFY2(fake.start(config({node("127.0.0.2", 0, 0, {port(1, 0, responders)})})),
                 qPrintable(fake.error()));
        RdmNetRig rig;
        QVERIFY(rig.start());
        QCOMPARE(splitters(fake, rig, 4).size(), 4);
        QList<RdmDevice*> devices;
        for (const char* uid :
             {"7f:f7:00:00:00:01", "7f:f7:00:00:00:02", "7f:f7:00:00:00:03", "12:34:00:00:00:01"})
            devices << rig.registry.device(QLatin1String(uid));
        QVERIFY(!devices.contains(nullptr));
        devices.at(1)->setModelId(0x40);
        devices.at(1)->updateModelKey();

        QDialog host;
        host.setWindowFlags(Qt::Tool);
        host.setWindowTitle(QStringLiteral("RideRoror firmware upgrade"));
        host.setSizeGripEnabled(true);
        auto* layout = new QVBoxLayout(&host);
        auto* widget = new RideRororUpgradeWidget(&devices, rig.control.get(), QString(), &host);
        layout->addWidget(widget);
        widget->setTimings(5000, 800, 300, 300);
        QStringList reports;
        connect(widget, &RideRororUpgradeWidget::sendMessage, this,
                [&reports](const QString& line) { reports << line; });
        QCOMPARE(devices.size(), 3);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(widget->loadFile(m_file));
        part<QCheckBox>(*widget, "allCheckBox")->click();
        part<QPushButton>(*widget, "upgradeButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(widget->phase() == RideRororUpgrade::Data && widget->blockCounter() >= 1,
                                 20000);
        for (const char* name : {"fileButton", "upgradeButton", "allCheckBox", "uidComboBox"})
            QVERIFY2(!widget->findChild<QWidget*>(QLatin1String(name))->isEnabled(), name);
        shoot(host, QStringLiteral("rideroror_upgrade_running"));
        QTRY_COMPARE_WITH_TIMEOUT(widget->phase(), int(RideRororUpgrade::DeviceInfo), 20000);
        shoot(host, QStringLiteral("rideroror_upgrade_done"));
        QTRY_COMPARE(pidsOf(upgradeRequests(fake)).count(0x0060), 3);

        QCOMPARE(pidsOf(upgradeRequests(fake, "7ff700000001")),
                 (QList<int>{0xDFFE, 0xDFFD, 0xDFFD, 0xDFFD, 0xDFFC, 0xDFFB, 0x0090, 0x0060}));
        QCOMPARE(pidsOf(upgradeRequests(fake, "7ff700000002")), QList<int>{0x0060});
        QCOMPARE(pidsOf(upgradeRequests(fake, "7ff700000003")), (QList<int>{0xDFFE, 0xDFFD, 0x0060}));
        QCOMPARE(upgradeRequests(fake, "123400000001"), QList<QJsonObject>());
        const QStringList lines = logLines(*widget);
        QVERIFY(lines.contains(QStringLiteral("Removed 12:34:00:00:00:01 from selected list")));
        QVERIFY(lines.contains(QStringLiteral("Incorrect modelId expected 64 vs 43")));
        QVERIFY(lines.contains(QStringLiteral("7f:f7:00:00:00:03 did not ACK and is removed from upgrage")));
        QVERIFY(lines.contains(QStringLiteral("Factory reset send to 7f:f7:00:00:00:01")));
        QVERIFY(reports.contains(QStringLiteral("7f:f7:00:00:00:03 NOT correctly upgraded")));
        QVERIFY(!reports.contains(QStringLiteral("7f:f7:00:00:00:01 NOT correctly upgraded")));
        QVERIFY(host.isVisible());
        QVERIFY(fake.stop());
    }

    // Automatic mode: the file given loads and the upgrade starts at once; the host closes at the end.
    void automaticMode()
    {
        FakeNodeProcess fake;
        RdmNetRig rig;
        QList<RdmDevice*> devices;
        QVERIFY(startOneSplitter(fake, rig, goodScript(), devices));
        QDialog host;
        host.setWindowFlags(Qt::Tool);
        host.setWindowTitle(QStringLiteral("RideRoror firmware upgrade"));
        auto* layout = new QVBoxLayout(&host);
        auto* widget = new RideRororUpgradeWidget(&devices, rig.control.get(), m_file, &host);
        layout->addWidget(widget);
        widget->setTimings(5000, 2000, 50, 50);
        QStringList reports;
        connect(widget, &RideRororUpgradeWidget::sendMessage, this,
                [&reports](const QString& line) { reports << line; });
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, &host, &QDialog::accept);
        guard.start(30000);
        QCOMPARE(host.exec(), int(QDialog::Rejected));
        QVERIFY(guard.isActive());
        QCOMPARE(reports.first(), QStringLiteral("Send start upgrade procedure"));
        QVERIFY(reports.contains(QStringLiteral("Upgrade Apply Ack received")));
        QTRY_VERIFY(pidsOf(upgradeRequests(fake)).contains(0x0060));
        QCOMPARE(pidsOf(upgradeRequests(fake)),
                 (QList<int>{0xDFFE, 0xDFFD, 0xDFFD, 0xDFFD, 0xDFFC, 0xDFFB, 0x0090, 0x0060}));
        QVERIFY(fake.stop());
    }

private:
    // The fake node with one splitter of that script behind its port, and the rig that found it.
    bool startOneSplitter(FakeNodeProcess& fake, RdmNetRig& rig, const QJsonObject& script,
                          QList<RdmDevice*>& devices)
    {
        if (!fake.start(
                config({node("127.0.0.2", 0, 0, {port(1, 0, {splitter("7ff700000001", script)})})}))) {
            qWarning("the fake node does not start: %s", qPrintable(fake.error()));
            return false;
        }
        if (!rig.start())
            return false;
        devices = splitters(fake, rig, 1);
        return !devices.isEmpty();
    }

    // Loads the test image and runs the upgrade until the device information has been asked.
    bool runToDeviceInfo(RideRororUpgradeWidget& widget, const FakeNodeProcess& fake) const
    {
        if (!widget.loadFile(m_file))
            return false;
        part<QPushButton>(widget, "upgradeButton")->click();
        return QTest::qWaitFor([&] { return widget.phase() == RideRororUpgrade::DeviceInfo; }, 20000) &&
               QTest::qWaitFor([&] { return pidsOf(upgradeRequests(fake)).contains(0x0060); }, 5000);
    }

    // The registered splitters in UID order, with the model and software their DEVICE_INFO
    // would give (it is left unanswered), FACTORY_DEFAULTS listed for their model.
    QList<RdmDevice*> splitters(const FakeNodeProcess& fake, RdmNetRig& rig, int count)
    {
        if (!rig.registerDevices(QStringLiteral("127.0.0.2"), count))
            return {};
        // The registration's own DEVICE_INFO requests leave first; they stay unanswered.
        if (!QTest::qWaitFor(
                [&] { return pidsOf(fake.entries(QStringLiteral("rdm"))).count(0x0060) >= count; }, 10000))
            return {};
        QList<RdmDevice*> devices = rig.registry.deviceList();
        std::sort(devices.begin(), devices.end(),
                  [](const RdmDevice* a, const RdmDevice* b) { return a->uid() < b->uid(); });
        for (RdmDevice* device : devices) {
            device->setModelId(0x2B);
            device->setSoftwareVersionId(5);
            device->updateModelKey();
            if (RdmContainer* catalogue = device->catalogue())
                catalogue->addSupportedParam(device->modelKey(), 0x0090);
        }
        return devices;
    }

    void shoot(QDialog& host, const QString& name)
    {
        const QPalette dayPalette = QApplication::palette();
        for (const bool day : {true, false}) {
            qApp->setPalette(day ? dayPalette : DisplayStyle::nightPalette());
            qApp->setStyleSheet(day ? QString() : DisplayStyle::nightStyleSheet());
            saveScreenshot(&host, name + (day ? QStringLiteral("_day.png") : QStringLiteral("_night.png")));
        }
        qApp->setPalette(dayPalette);
        qApp->setStyleSheet(QString());
    }

    QTemporaryDir m_dir;
    QString m_file;
};

QTEST_MAIN(TestNetRideRororUpgrade)
#include "tst_net_rideroror_upgrade.moc"
