// The splitter firmware upgrade without its window: the blocks it cuts the image into, the
// phases and their progress, the waits between blocks, the upgrade and ACK time-outs, the
// refusals, and the requests as they leave the RDM controller.
#include "Preferences.h"
#include "RdmSlotFixture.h"
#include "RideRororFirmwareBytes.h"
#include "RideRororRdmControlSender.h"
#include "RideRororUpgrade.h"
#include "RideRororUpgradeSender.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

namespace {

// One request as the upgrade asked for it, with when it was asked.
struct Request
{
    QString name;
    RdmDevice* device;
    quint8 type;
    // The image length, the block offset or the CRC, by request.
    quint32 value;
    QByteArray block;
    qint64 at;
};

// Keeps every request instead of sending it.
class RecordingSender : public RideRororUpgradeSender
{
public:
    RecordingSender() { clock.start(); }

    void sendStartProcedure(quint8 type, quint32 length, RdmDevice* device) override
    {
        add("start", device, type, length);
    }
    void sendData(quint8 type, quint32 offset, const QByteArray& block, RdmDevice* device) override
    {
        add("data", device, type, offset, block);
    }
    void sendChecksum(quint8 type, quint16 crc, RdmDevice* device) override
    {
        add("checksum", device, type, crc);
    }
    void sendApply(quint8 type, RdmDevice* device) override { add("apply", device, type, 0); }
    void sendFactoryDefaults(RdmDevice* device) override { add("factory", device, 0, 0); }
    void requestDeviceInfo(RdmDevice* device) override { add("info", device, 0, 0); }

    // The names of the requests since the last call, optionally to one device only.
    QStringList take(RdmDevice* device = nullptr)
    {
        QStringList names;
        for (int i = taken; i < requests.size(); ++i) {
            if (!device || requests.at(i).device == device)
                names << requests.at(i).name;
        }
        taken = requests.size();
        return names;
    }

    // How many requests were made since the last take().
    int pending() const { return requests.size() - taken; }

    QList<Request> requests;
    int taken = 0;
    QElapsedTimer clock;

private:
    void add(const char* name, RdmDevice* device, quint8 type, quint32 value, const QByteArray& block = {})
    {
        requests.append({QLatin1String(name), device, type, value, block, clock.elapsed()});
    }
};

// Splitters of the maker (model 0x2B, software 5 unless told) in the fixture's registry, the
// upgrade over a recording sender, and every line it reports or logs, marked which.
struct Rig : RdmSlotFixture
{
    RecordingSender sender;
    QList<RdmDevice*> devices;
    QStringList lines;
    int ended = 0;
    std::unique_ptr<RideRororUpgrade> upgrade;

    Rig() : RdmSlotFixture(0x2B, 5) { catalogue.addSupportedParam(dev->modelKey(), 0x0090); }

    RdmDevice* add(quint8 last, quint16 model = 0x2B, quint16 manufacturer = 0x7FF7)
    {
        const quint8 bytes[6] = {quint8(manufacturer >> 8), quint8(manufacturer), 0, 0, 0, last};
        const QString text = QStringLiteral("%1:%2:00:00:00:%3")
                                 .arg(manufacturer >> 8, 2, 16, QLatin1Char('0'))
                                 .arg(manufacturer & 0xFF, 2, 16, QLatin1Char('0'))
                                 .arg(last, 2, 16, QLatin1Char('0'));
        auto* device = new RdmDevice(&node, 2, 0x0123, text, bytes, nullptr, &catalogue);
        registry.addDevice(text, device);
        device->setModelId(model);
        device->setSoftwareVersionId(5);
        device->updateModelKey();
        catalogue.addSupportedParam(device->modelKey(), 0x0090);
        return device;
    }

    // The upgrade of the listed devices, reset, first device selected, short waits.
    RideRororUpgrade& make(QList<RdmDevice*> listed, RideRororUpgradeSender* over = nullptr)
    {
        devices = listed;
        upgrade.reset(new RideRororUpgrade(&devices, over ? over : &sender));
        QObject::connect(upgrade.get(), &RideRororUpgrade::sendMessage,
                         [this](const QString& line) { lines << QStringLiteral("report: ") + line; });
        QObject::connect(upgrade.get(), &RideRororUpgrade::logMessage,
                         [this](const QString& line) { lines << QStringLiteral("log: ") + line; });
        QObject::connect(upgrade.get(), &RideRororUpgrade::ended, [this] { ++ended; });
        upgrade->setTimings(400, 150, 20, 20);
        upgrade->reset();
        upgrade->select(0);
        return *upgrade;
    }

    bool load(const QTemporaryDir& dir, const QByteArray& bytes)
    {
        return upgrade->loadFile(writeFile(dir, QStringLiteral("image.bin"), bytes));
    }

    bool waitForEnd()
    {
        return QTest::qWaitFor([this] { return ended > 0; }, 5000);
    }
};

QList<Request> named(const QList<Request>& requests, const QString& name)
{
    QList<Request> found;
    for (const Request& r : requests) {
        if (r.name == name)
            found << r;
    }
    return found;
}

QByteArray parameterData(const ArtRdm& packet)
{
    return QByteArray(reinterpret_cast<const char*>(packet.RdmPacket + 23), packet.RdmPacket[22]);
}

quint16 pidOf(const ArtRdm& packet)
{
    return quint16(packet.RdmPacket[20] << 8 | packet.RdmPacket[21]);
}

} // namespace

class TestRideRororUpgrade : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
        QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor tst_riderororupgrade"));
        QVERIFY(m_dir.isValid());
    }

    void init() { QSettings().clear(); }

    // Image lengths cut into blocks of 128 bytes, the last one holding the rest; each block is
    // sent only after the previous one was acknowledged.
    void blocks_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QList<int>>("offsets");
        QTest::addColumn<QList<int>>("sizes");
        QTest::newRow("300") << 300 << QList<int>{0, 128, 256} << QList<int>{128, 128, 44};
        QTest::newRow("256") << 256 << QList<int>{0, 128} << QList<int>{128, 128};
        QTest::newRow("129") << 129 << QList<int>{0, 128} << QList<int>{128, 1};
        QTest::newRow("1") << 1 << QList<int>{0} << QList<int>{1};
    }

    void blocks()
    {
        QFETCH(int, length);
        QFETCH(QList<int>, offsets);
        QFETCH(QList<int>, sizes);
        Rig rig;
        RideRororUpgrade& upgrade = rig.make({rig.dev});
        QSignalSpy range(&upgrade, &RideRororUpgrade::progressRangeChanged);
        QVERIFY(rig.load(m_dir, goodFirmware(length)));
        QCOMPARE(upgrade.blockCount(), offsets.size());
        // Start, checksum, apply, finished, reset and device information follow the blocks.
        QCOMPARE(range.last().at(0).toInt(), offsets.size() + 7);
        QVERIFY(upgrade.startUpgrade(false));
        upgrade.upgradeStartProcedureAck(0, rig.dev);
        const QByteArray image = countingImage(length);
        for (int block = 0; block < offsets.size(); ++block) {
            QTRY_COMPARE(named(rig.sender.requests, "data").size(), block + 1);
            // One block outstanding: a second wait sends nothing more.
            QTest::qWait(260);
            QCOMPARE(named(rig.sender.requests, "data").size(), block + 1);
            const Request sent = named(rig.sender.requests, "data").last();
            QCOMPARE(sent.device, rig.dev);
            QCOMPARE(sent.type, quint8(1));
            QCOMPARE(int(sent.value), offsets.at(block));
            QCOMPARE(sent.block, image.mid(offsets.at(block), sizes.at(block)));
            // A block of one byte says so: "1 byte".
            const QString bytes = sizes.at(block) == 1 ? QStringLiteral("1 byte")
                                                       : QStringLiteral("%1 bytes").arg(sizes.at(block));
            QVERIFY2(
                rig.lines.contains(QStringLiteral("log: Send data block: %1, %2").arg(block + 1).arg(bytes)),
                qPrintable(rig.lines.join(QLatin1Char('\n'))));
            upgrade.upgradeDataAck(rig.dev);
            QCOMPARE(upgrade.blockCounter(), block + 1);
        }
        const QList<Request> checksums = named(rig.sender.requests, "checksum");
        QCOMPARE(checksums.size(), 1);
        QCOMPARE(checksums.first().value, quint32(0xBEEF));
        QCOMPARE(upgrade.phase(), int(RideRororUpgrade::Checksum));
    }

    // A whole run to one splitter as its requests leave the controller: the parameter data of
    // each, the progress at each phase start, the report and log lines, FACTORY_DEFAULTS and
    // DEVICE_INFO at the end.
    void runOverTheController()
    {
        Rig rig;
        RideRororRdmControlSender controller(&rig.control);
        RideRororUpgrade& upgrade = rig.make({rig.dev}, &controller);
        upgrade.setResetAfterUpgrade(true);
        QSignalSpy progress(&upgrade, &RideRororUpgrade::progressChanged);
        QSignalSpy running(&upgrade, &RideRororUpgrade::runningChanged);
        QVERIFY(rig.load(m_dir, goodFirmware(300)));
        QVERIFY(upgrade.startUpgrade(false));
        QCOMPARE(running.count(), 1);
        QCOMPARE(running.at(0).at(0).toBool(), true);

        QList<ArtRdm> sent = rig.drain();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(pidOf(sent.at(0)), quint16(0xDFFE));
        QCOMPARE(sent.at(0).RdmPacket[19], quint8(0x30));
        QCOMPARE(parameterData(sent.at(0)), QByteArray::fromHex("010000012c"));
        upgrade.upgradeStartProcedureAck(0, rig.dev);
        const QByteArray image = countingImage(300);
        const char* offsets[] = {"00000000", "00000080", "00000100"};
        const int starts[] = {0, 128, 256};
        const int sizes[] = {128, 128, 44};
        for (int block = 0; block < 3; ++block) {
            QTRY_COMPARE(rig.registry.pendingRequestCount(), 1);
            sent = rig.drain();
            QCOMPARE(pidOf(sent.at(0)), quint16(0xDFFD));
            QCOMPARE(parameterData(sent.at(0)), QByteArray::fromHex(QByteArray("01") + offsets[block]) +
                                                    image.mid(starts[block], sizes[block]));
            upgrade.upgradeDataAck(rig.dev);
        }
        sent = rig.drain();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(pidOf(sent.at(0)), quint16(0xDFFC));
        QCOMPARE(parameterData(sent.at(0)), QByteArray::fromHex("01beef"));
        upgrade.upgradeChecksumAck(0, rig.dev);
        sent = rig.drain();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(pidOf(sent.at(0)), quint16(0xDFFB));
        QCOMPARE(parameterData(sent.at(0)), QByteArray::fromHex("01"));
        upgrade.upgradeApplyAck(rig.dev);
        QVERIFY(rig.waitForEnd());
        sent = rig.drain();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(pidOf(sent.at(0)), quint16(0x0090));
        QCOMPARE(sent.at(0).RdmPacket[19], quint8(0x30));
        QCOMPARE(parameterData(sent.at(0)), QByteArray());
        QCOMPARE(pidOf(sent.at(1)), quint16(0x0060));
        QCOMPARE(sent.at(1).RdmPacket[19], quint8(0x20));

        QCOMPARE(upgrade.phase(), int(RideRororUpgrade::DeviceInfo));
        QVERIFY(!upgrade.isRunning());
        QVERIFY(upgrade.isUpgraded(rig.dev));
        QCOMPARE(running.last().at(0).toBool(), false);
        // Block counter plus the phase before: 0 at the start, blocks 0, 2, 3, checksum 4,
        // apply 5; the maximum once the device information is asked.
        QList<int> values;
        for (const QList<QVariant>& v : qAsConst(progress))
            values << v.at(0).toInt();
        QCOMPARE(values, (QList<int>{0, 0, 0, 0, 2, 3, 4, 5, 10}));
        QCOMPARE(rig.lines,
                 (QStringList{"report: Send start upgrade procedure",
                              "log: Start Procedure Ack received timeOut 0",
                              "log: Data time out set to RDM interval to avoid async packets 220 ms",
                              "log: Start data timer 220 ms",
                              "log: Send data block: 1, 128 bytes",
                              "log: Upgrade Data Ack received 1/3",
                              "log: Start data timer 220 ms",
                              "log: Send data block: 2, 128 bytes",
                              "log: Upgrade Data Ack received 2/3",
                              "log: Start data timer 220 ms",
                              "log: Send data block: 3, 44 bytes",
                              "log: Upgrade Data Ack received 3/3",
                              "report: Send upgrade CRC",
                              "report: CRC Ack received state: 0",
                              "log: Send upgrade apply",
                              "report: Upgrade Apply Ack received",
                              "log: Upgrade Finished",
                              "log: Rebooting",
                              "log: Factory reset send to 7f:f7:00:00:00:01",
                              "log: Retrieving device info"}));
        // Late acknowledgements after the run send nothing.
        upgrade.upgradeApplyAck(rig.dev);
        upgrade.upgradeDataAck(rig.dev);
        QTest::qWait(50);
        QCOMPARE(rig.registry.pendingRequestCount(), 0);
    }

    // The data time-out: the splitter's wish, but never below the outlet traffic time + 20 ms
    // (200 + 20 by default); in "All" mode the largest of all. The first block waits that long.
    void dataTimeOut_data()
    {
        QTest::addColumn<bool>("all");
        QTest::addColumn<QList<int>>("wishes");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QStringList>("notices");
        const QString notice =
            QStringLiteral("log: Data time out set to RDM interval to avoid async packets %1 ms");
        QTest::newRow("one asks 500") << false << QList<int>{500} << 500 << QStringList{};
        QTest::newRow("one asks 220") << false << QList<int>{220} << 220 << QStringList{};
        QTest::newRow("one asks 100") << false << QList<int>{100} << 220 << QStringList{notice.arg(220)};
        QTest::newRow("all ask 300, 50")
            << true << QList<int>{300, 50} << 300 << QStringList{notice.arg(300)};
        QTest::newRow("all ask 50, 400")
            << true << QList<int>{50, 400} << 400 << QStringList{notice.arg(220), notice.arg(400)};
    }

    void dataTimeOut()
    {
        QFETCH(bool, all);
        QFETCH(QList<int>, wishes);
        QFETCH(int, expected);
        QFETCH(QStringList, notices);
        Rig rig;
        QList<RdmDevice*> listed{rig.dev};
        for (int i = 1; i < wishes.size(); ++i)
            listed << rig.add(quint8(i + 1));
        RideRororUpgrade& upgrade = rig.make(listed);
        QVERIFY(rig.load(m_dir, goodFirmware(300)));
        QVERIFY(upgrade.startUpgrade(all));
        QElapsedTimer acked;
        for (int i = 0; i < wishes.size(); ++i) {
            acked.start();
            upgrade.upgradeStartProcedureAck(ushort(wishes.at(i)), listed.at(i));
        }
        QCOMPARE(int(upgrade.dataTimeOutMs()), expected);
        QStringList seen;
        for (const QString& line : qAsConst(rig.lines)) {
            if (line.contains(QLatin1String("Data time out set")))
                seen << line;
        }
        QCOMPARE(seen, notices);
        QVERIFY(rig.lines.contains(QStringLiteral("log: Start data timer %1 ms").arg(expected)));
        QTRY_COMPARE_WITH_TIMEOUT(named(rig.sender.requests, "data").size(), wishes.size(), 2000);
        QVERIFY2(acked.elapsed() >= expected, qPrintable(QString::number(acked.elapsed())));
    }

    // Silence after the start: the upgrade time-out ends the run; nothing is applied or reset,
    // the device is reported and still asked for its device information.
    void upgradeTimeOut()
    {
        Rig rig;
        RideRororUpgrade& upgrade = rig.make({rig.dev});
        upgrade.setResetAfterUpgrade(true);
        QVERIFY(rig.load(m_dir, goodFirmware(300)));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(upgrade.startUpgrade(false));
        QVERIFY(rig.waitForEnd());
        QVERIFY(clock.elapsed() >= 400);
        QCOMPARE(rig.sender.take(), (QStringList{"start", "info"}));
        QVERIFY(rig.lines.contains(QStringLiteral("report: ERROR: Upgrade timed out")));
        QVERIFY(rig.lines.contains(QStringLiteral("report: 7f:f7:00:00:00:01 NOT correctly upgraded")));
        QVERIFY(!rig.lines.contains(QStringLiteral("log: Upgrade Finished")));
        QVERIFY(!upgrade.isUpgraded(rig.dev));
        QCOMPARE(rig.ended, 1);
        // Late acknowledgements start nothing again.
        upgrade.upgradeStartProcedureAck(0, rig.dev);
        upgrade.upgradeDataAck(rig.dev);
        QTest::qWait(300);
        QCOMPARE(rig.sender.take(), QStringList());
    }

    // "All" mode: a splitter silent after the first block leaves at the ACK time-out, the others
    // go on at once with the next block, and only they are applied and reset.
    void ackTimeOut()
    {
        Rig rig;
        RdmDevice* silent = rig.add(2);
        RdmDevice* third = rig.add(3);
        RideRororUpgrade& upgrade = rig.make({rig.dev, silent, third});
        upgrade.setResetAfterUpgrade(true);
        upgrade.setTimings(5000, 400, 20, 20);
        QVERIFY(rig.load(m_dir, goodFirmware(256)));
        QVERIFY(upgrade.startUpgrade(true));
        QCOMPARE(rig.sender.take(), (QStringList{"start", "start", "start"}));
        for (RdmDevice* device : {rig.dev, silent, third})
            upgrade.upgradeStartProcedureAck(0, device);
        QTRY_COMPARE(rig.sender.pending(), 3);
        QCOMPARE(rig.sender.take(), (QStringList{"data", "data", "data"}));
        upgrade.upgradeDataAck(rig.dev);
        upgrade.upgradeDataAck(third);
        QCOMPARE(upgrade.blockCounter(), 0);
        QTRY_COMPARE(upgrade.blockCounter(), 1);
        QVERIFY(rig.lines.contains(
            QStringLiteral("log: 7f:f7:00:00:00:02 did not ACK and is removed from upgrage")));
        QTRY_COMPARE(rig.sender.pending(), 2);
        QCOMPARE(rig.sender.take(), (QStringList{"data", "data"}));
        QCOMPARE(named(rig.sender.requests, "data").last().value, quint32(128));
        // Its acknowledgements count for nothing now.
        upgrade.upgradeDataAck(silent);
        QCOMPARE(upgrade.blockCounter(), 1);
        upgrade.upgradeDataAck(rig.dev);
        upgrade.upgradeDataAck(third);
        QCOMPARE(rig.sender.take(), (QStringList{"checksum", "checksum"}));
        upgrade.upgradeChecksumAck(0, rig.dev);
        upgrade.upgradeChecksumAck(0, third);
        QCOMPARE(rig.sender.take(), (QStringList{"apply", "apply"}));
        upgrade.upgradeApplyAck(rig.dev);
        upgrade.upgradeApplyAck(third);
        QVERIFY(rig.waitForEnd());
        QCOMPARE(rig.sender.take(silent), QStringList{"info"});
        QCOMPARE(named(rig.sender.requests, "factory").size(), 2);
        QVERIFY(upgrade.isUpgraded(rig.dev));
        QVERIFY(upgrade.isUpgraded(third));
        QVERIFY(!upgrade.isUpgraded(silent));
        QVERIFY(rig.lines.contains(QStringLiteral("report: 7f:f7:00:00:00:02 NOT correctly upgraded")));
    }

    // "All" mode: a splitter silent at the checksum or at the apply leaves at the ACK time-out
    // and gets no further upgrade request. One silent at the checksum is never applied; one
    // silent at the apply is named in the report as not having confirmed it, and no apply
    // acknowledgement is reported for it.
    void ackTimeOutAtChecksumOrApply_data()
    {
        QTest::addColumn<QString>("silentAt");
        QTest::addColumn<QStringList>("silentGets");
        QTest::addColumn<QStringList>("reports");
        QTest::newRow("checksum") << QStringLiteral("checksum") << QStringList{"checksum", "info"}
                                  << QStringList{"report: Send upgrade CRC",
                                                 "report: CRC Ack received state: 0 of 7f:f7:00:00:00:01",
                                                 "report: Upgrade Apply Ack received",
                                                 "report: 7f:f7:00:00:00:02 NOT correctly upgraded"};
        QTest::newRow("apply") << QStringLiteral("apply") << QStringList{"checksum", "apply", "info"}
                               << QStringList{"report: Send upgrade CRC",
                                              "report: CRC Ack received state: 0 of 7f:f7:00:00:00:01",
                                              "report: CRC Ack received state: 0 of 7f:f7:00:00:00:02",
                                              "report: Upgrade Apply Ack timed out for 7f:f7:00:00:00:02",
                                              "report: 7f:f7:00:00:00:02 NOT correctly upgraded"};
    }

    void ackTimeOutAtChecksumOrApply()
    {
        QFETCH(QString, silentAt);
        QFETCH(QStringList, silentGets);
        QFETCH(QStringList, reports);
        Rig rig;
        RdmDevice* silent = rig.add(2);
        RideRororUpgrade& upgrade = rig.make({rig.dev, silent});
        upgrade.setResetAfterUpgrade(true);
        upgrade.setTimings(5000, 150, 20, 20);
        QVERIFY(rig.load(m_dir, goodFirmware(10)));
        QVERIFY(upgrade.startUpgrade(true));
        for (RdmDevice* device : {rig.dev, silent})
            upgrade.upgradeStartProcedureAck(0, device);
        QTRY_COMPARE(named(rig.sender.requests, "data").size(), 2);
        for (RdmDevice* device : {rig.dev, silent})
            upgrade.upgradeDataAck(device);
        rig.sender.take();
        upgrade.upgradeChecksumAck(0, rig.dev);
        if (silentAt == QLatin1String("apply"))
            upgrade.upgradeChecksumAck(0, silent);
        QTRY_COMPARE(named(rig.sender.requests, "apply").size(), silentAt == QLatin1String("apply") ? 2 : 1);
        upgrade.upgradeApplyAck(rig.dev);
        QVERIFY(rig.waitForEnd());
        QCOMPARE(upgrade.isUpgraded(rig.dev), true);
        QCOMPARE(upgrade.isUpgraded(silent), false);
        // The checksum went to both; nothing after its silence but the device information.
        QStringList toSilent;
        for (const Request& request : qAsConst(rig.sender.requests)) {
            if (request.device == silent && request.name != QLatin1String("start") &&
                request.name != QLatin1String("data"))
                toSilent << request.name;
        }
        QCOMPARE(toSilent, silentGets);
        QCOMPARE(named(rig.sender.requests, "factory").size(), 1);
        QCOMPARE(named(rig.sender.requests, "factory").first().device, rig.dev);
        QVERIFY(rig.lines.contains(
            QStringLiteral("log: 7f:f7:00:00:00:02 did not ACK and is removed from upgrage")));
        QStringList reported;
        for (const QString& line : qAsConst(rig.lines)) {
            if (line.startsWith(QLatin1String("report: ")) &&
                line != QLatin1String("report: Send start upgrade procedure"))
                reported << line;
        }
        QCOMPARE(reported, reports);
    }

    // A checksum the splitter refuses (state not 0): nothing is applied to it. Alone, the run
    // waits for the upgrade time-out; in "All" mode the others are applied at once.
    void checksumRefused_data()
    {
        QTest::addColumn<bool>("all");
        QTest::newRow("single") << false;
        QTest::newRow("all") << true;
    }

    void checksumRefused()
    {
        QFETCH(bool, all);
        Rig rig;
        RdmDevice* second = rig.add(2);
        RideRororUpgrade& upgrade =
            rig.make(all ? QList<RdmDevice*>{second, rig.dev} : QList<RdmDevice*>{second});
        upgrade.setResetAfterUpgrade(true);
        QVERIFY(rig.load(m_dir, goodFirmware(10)));
        QVERIFY(upgrade.startUpgrade(all));
        for (RdmDevice* device : qAsConst(rig.devices))
            upgrade.upgradeStartProcedureAck(0, device);
        QTRY_COMPARE(named(rig.sender.requests, "data").size(), rig.devices.size());
        for (RdmDevice* device : qAsConst(rig.devices))
            upgrade.upgradeDataAck(device);
        rig.sender.take();
        upgrade.upgradeChecksumAck(3, second);
        if (all) {
            QVERIFY(
                rig.lines.contains(QStringLiteral("report: CRC Ack received state: 3 of 7f:f7:00:00:00:02")));
            QVERIFY(rig.lines.contains(QStringLiteral("report: checksum not OK 3 of 7f:f7:00:00:00:02")));
            upgrade.upgradeChecksumAck(0, rig.dev);
            QCOMPARE(rig.sender.take(), QStringList{"apply"});
            upgrade.upgradeApplyAck(rig.dev);
        } else {
            QVERIFY(rig.lines.contains(QStringLiteral("report: CRC Ack received state: 3")));
            QVERIFY(rig.lines.contains(QStringLiteral("report: checksum not OK 3")));
            // Its apply acknowledgement counts for nothing.
            upgrade.upgradeApplyAck(second);
        }
        QVERIFY(rig.waitForEnd());
        QCOMPARE(all, rig.lines.contains(QStringLiteral("log: Upgrade Finished")));
        QCOMPARE(rig.lines.contains(QStringLiteral("report: ERROR: Upgrade timed out")), !all);
        QCOMPARE(rig.sender.take(second), QStringList{"info"});
        QVERIFY(!upgrade.isUpgraded(second));
        QVERIFY(rig.lines.contains(QStringLiteral("report: 7f:f7:00:00:00:02 NOT correctly upgraded")));
        QCOMPARE(upgrade.isUpgraded(rig.dev), all);
    }

    // Starts that send nothing: devices of another manufacturer leave the list at reset, a
    // device of another model or of no known model gets no firmware, and without a sender or
    // an image nothing starts.
    void refusals()
    {
        Rig rig;
        RdmDevice* foreign = rig.add(9, 0x2B, 0x1234);
        RdmDevice* otherModel = rig.add(2, 0x40);
        RdmDevice* unknownModel = rig.add(3, 0);
        RideRororUpgrade& upgrade = rig.make({foreign, otherModel, foreign, unknownModel});
        QCOMPARE(rig.devices, (QList<RdmDevice*>{otherModel, unknownModel}));
        QCOMPARE(rig.lines, QStringList{"log: Removed 12:34:00:00:00:09 from selected list"});
        QCOMPARE(upgrade.selectedDevice(), otherModel);
        QVERIFY(!upgrade.startUpgrade(true));
        // The file is checked against the selected device.
        QVERIFY(!rig.load(m_dir, goodFirmware(300)));
        QCOMPARE(rig.lines.last(), QStringLiteral("log: Incorrect modelId expected 64 vs 43"));
        upgrade.setAutomatic(true);
        QVERIFY(!rig.load(m_dir, goodFirmware(300)));
        QCOMPARE(rig.lines.last(), QStringLiteral("report: Incorrect modelId expected 64 vs 43"));
        rig.devices.prepend(rig.dev);
        upgrade.select(0);
        QVERIFY(rig.load(m_dir, goodFirmware(300)));
        rig.devices.removeFirst();
        rig.lines.clear();
        QVERIFY(!upgrade.startUpgrade(true));
        QCOMPARE(rig.lines,
                 (QStringList{"log: Incorrect modelId expected 64 vs 43",
                              "log: Incorrect modelId expected 0 vs 43", "report: No device to upgrade"}));
        QCOMPARE(rig.ended, 1);
        QCOMPARE(rig.sender.take(), QStringList());

        Rig unsent;
        RideRororUpgrade& idle = unsent.make({unsent.dev});
        RideRororUpgrade senderless(&unsent.devices, nullptr);
        senderless.select(0);
        QVERIFY(senderless.loadFile(writeFile(m_dir, QStringLiteral("good.bin"), goodFirmware(300))));
        QVERIFY(!senderless.startUpgrade(false));
        QVERIFY(!senderless.isRunning());
        QVERIFY(!idle.startUpgrade(false));
        QCOMPARE(unsent.sender.take(), QStringList());
        QCOMPARE(unsent.ended, 0);
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestRideRororUpgrade)
#include "tst_riderororupgrade.moc"
