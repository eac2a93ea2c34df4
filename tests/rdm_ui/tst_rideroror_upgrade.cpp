// The splitter firmware upgrade window on its own: the firmware file checks, the device filter,
// the form's state, and the run driven by acknowledgements emitted straight from the controller,
// its requests taken from the registry's queues.
#include "NonRegularFiles.h"
#include "Preferences.h"
#include "RdmSlotFixture.h"
#include "RideRororFirmwareFile.h"
#include "RideRororUpgradeSupport.h"
#include "RideRororUpgradeWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// One request as the tests read it: target UID text, PID, command class and parameter data.
struct Sent
{
    // Six lower-case hex pairs joined by colons, such as 7f:f7:00:00:00:01, the same form that
    // RdmDevice::uid() returns, so the two can be compared directly.
    QString uid;
    quint16 pid;
    // In RDM 0x20 is a GET and 0x30 a SET.
    quint8 cc;
    QByteArray data;
};

// Turns queued packets into Sent entries in queue order. Nothing is checked here: the offsets
// assume complete RDM requests as the controller builds them.
QList<Sent> decode(const QList<ArtRdm>& packets)
{
    QList<Sent> sent;
    for (const ArtRdm& packet : packets) {
        // The packet is held without the RDM start code, so each field lies one byte earlier than
        // in the RDM message: target UID at 2 to 7, command class at 19, PID at 20 and 21, data
        // length at 22, data from 23.
        const quint8* m = packet.RdmPacket;
        QStringList uid;
        for (int i = 2; i < 8; ++i)
            uid << QStringLiteral("%1").arg(m[i], 2, 16, QLatin1Char('0'));
        // The PID is big-endian: bytes DF and FE give 0xDF00 | 0xFE = 0xDFFE. QByteArray copies
        // the m[22] data bytes, so the entry does not depend on the packet afterwards.
        sent.append({uid.join(QLatin1Char(':')), quint16(m[20] << 8 | m[21]), m[19],
                     QByteArray(reinterpret_cast<const char*>(m + 23), m[22])});
    }
    return sent;
}

// Reduces the requests to their PIDs in sending order. An empty uid takes the requests to every
// device, otherwise those to that one device are kept.
QList<quint16> pids(const QList<Sent>& sent, const QString& uid = QString())
{
    QList<quint16> list;
    for (const Sent& s : sent) {
        if (uid.isEmpty() || s.uid == uid)
            list << s.pid;
    }
    return list;
}

// The fixture's controller and registry with splitters of the maker (model 0x2B, software 5
// unless told) and, where asked, devices of another manufacturer.
struct Splitters : RdmSlotFixture
{
    // The base builds the controller, the registry and the first device, so the catalogue already
    // exists when allow() writes to it.
    Splitters() : RdmSlotFixture(0x2B, 5) { allow(dev); }

    // Adds another device to the registry. With the defaults it passes the widget's filter and the
    // file's model check; a test changes one argument to make it fail one of them.
    RdmDevice* add(quint8 last, quint16 model = 0x2B, quint32 software = 5, quint16 manufacturer = 0x7FF7)
    {
        // The same UID is built twice, as bytes and as text, and both must agree: manufacturer
        // 0x1234 with last 9 gives 12 34 00 00 00 09 and "12:34:00:00:00:09".
        const quint8 bytes[6] = {quint8(manufacturer >> 8), quint8(manufacturer), 0, 0, 0, last};
        const QString text = QStringLiteral("%1:%2:00:00:00:%3")
                                 .arg(manufacturer >> 8, 2, 16, QLatin1Char('0'))
                                 .arg(manufacturer & 0xFF, 2, 16, QLatin1Char('0'))
                                 .arg(last, 2, 16, QLatin1Char('0'));
        auto* device = new RdmDevice(&node, 2, 0x0123, text, bytes, nullptr, &catalogue);
        registry.addDevice(text, device);
        device->setModelId(model);
        device->setSoftwareVersionId(software);
        // Must follow both setters, as the key is made anew from the values they set, and must
        // come before allow(), which files the parameter under that key.
        device->updateModelKey();
        allow(device);
        return device;
    }

    // FACTORY_DEFAULTS is no mandatory parameter: the model has to list it to be sent.
    void allow(RdmDevice* device) { catalogue.addSupportedParam(device->modelKey(), 0x0090); }

    // Reading empties the queue: each call returns what was queued since the call before it. Tests
    // also call it just to discard requests they have already accounted for.
    QList<Sent> sent() { return decode(drain()); }
};

void shortTimings(RideRororUpgradeWidget& widget)
{
    // Short enough for the time-outs and pauses of a run to pass within the five seconds that the
    // QTRY macros wait by default.
    widget.setTimings(400, 150, 20, 20);
}

} // namespace

// Most tests build a Splitters rig, a device list and the widget, then load a file written to
// m_dir. No device answers: a test plays the splitter by emitting the controller's acknowledgement
// signals, and reads the requests with rig.sent(). A full run goes through start, data blocks,
// checksum, apply, the optional reset and device information, in that order.
class TestRideRororUpgrade : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Set before the first QSettings is made, since the two names decide where it stores its
        // values. The test thereby clears and writes a store of its own and not the application's.
        QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
        QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor tst_rideroror_upgrade"));
        QVERIFY(m_dir.isValid());
    }

    // QtTest calls this before each test function and each data row, so a preference stored by one
    // test does not reach the next.
    void init() { QSettings().clear(); }

    // Pins object names, texts and the initial state. The other tests find the form's parts by
    // these names, so renaming one in the form breaks them as well.
    void form()
    {
        Splitters rig;
        QList<RdmDevice*> devices{rig.dev, rig.add(2)};
        RideRororUpgradeWidget widget(&devices, &rig.control, QString(), nullptr);
        QCOMPARE(widget.objectName(), QStringLiteral("RideRororUpgradeWidget"));
        for (const char* name :
             {"groupBox", "upgradeBox", "allCheckBox", "label", "uidComboBox", "fileEdit", "fileButton",
              "label_2", "verInfo", "resetCheckBox", "upgradeButton", "logEdit", "progressBar"})
            QVERIFY2(widget.findChild<QWidget*>(QLatin1String(name)), name);
        QCOMPARE(part<QCheckBox>(widget, "allCheckBox")->text(), QStringLiteral("All"));
        QCOMPARE(part<QLabel>(widget, "label")->text(), QStringLiteral("UID:"));
        QCOMPARE(part<QPushButton>(widget, "fileButton")->text(), QStringLiteral("Select file"));
        QCOMPARE(part<QLabel>(widget, "label_2")->text(), QStringLiteral("Version:"));
        QCOMPARE(part<QCheckBox>(widget, "resetCheckBox")->text(), QStringLiteral("Reset after upgrade"));
        QCOMPARE(part<QPushButton>(widget, "upgradeButton")->text(), QStringLiteral("Upgrade"));
        // Disabled until a firmware file has been loaded, even though two devices are ready.
        QVERIFY(!part<QPushButton>(widget, "upgradeButton")->isEnabled());
        auto* combo = part<QComboBox>(widget, "uidComboBox");
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(0), QStringLiteral("7f:f7:00:00:00:01"));
        // The UID box follows the order of the device list, so its index also selects the entry in
        // devices.
        QCOMPARE(widget.selectedDevice(), rig.dev);
        combo->setCurrentIndex(1);
        QCOMPARE(widget.selectedDevice(), devices.at(1));
        // The value before a splitter has named its own time-out in the start acknowledgement.
        QCOMPARE(widget.dataTimeOutMs(), quint16(100));
        // "All" locks the UID box.
        part<QCheckBox>(widget, "allCheckBox")->click();
        QVERIFY(!combo->isEnabled());
        part<QCheckBox>(widget, "allCheckBox")->click();
        QVERIFY(combo->isEnabled());
    }

    void resetAfterUpgradeIsRemembered()
    {
        Splitters rig;
        QList<RdmDevice*> devices{rig.dev};
        {
            // Lives in its own block so that it is gone before the second widget is built; the
            // tick can then reach the second one through the stored preference alone.
            RideRororUpgradeWidget widget(&devices, &rig.control, QString(), nullptr);
            QVERIFY(!part<QCheckBox>(widget, "resetCheckBox")->isChecked());
            part<QCheckBox>(widget, "resetCheckBox")->click();
        }
        // The same setting other tests write beforehand as "RdmRideRoror/ResetAfterUpgrade".
        QCOMPARE(Preferences::instance()->getPref(QStringLiteral("RdmRideRoror"),
                                                  QStringLiteral("ResetAfterUpgrade")),
                 QVariant(true));
        RideRororUpgradeWidget widget(&devices, &rig.control, QString(), nullptr);
        QVERIFY(part<QCheckBox>(widget, "resetCheckBox")->isChecked());
    }

    void devicesOfOtherMakersLeave()
    {
        Splitters rig;
        // Model and software equal those of the splitters, so the manufacturer part of the UID is
        // the sole reason to remove it.
        RdmDevice* other = rig.add(9, 0x2B, 5, 0x1234);
        RdmDevice* second = rig.add(2);
        // The foreign device is listed twice: both entries have to go, with a single line in the
        // log.
        QList<RdmDevice*> devices{other, rig.dev, other, second};
        RideRororUpgradeWidget widget(&devices, &rig.control, QString(), nullptr);
        // The widget was given a pointer and edits the caller's own list. The devices that stay
        // keep their order.
        QCOMPARE(devices, (QList<RdmDevice*>{rig.dev, second}));
        QCOMPARE(logLines(widget),
                 QStringList{QStringLiteral("Removed 12:34:00:00:00:09 from selected list")});
        QCOMPARE(part<QComboBox>(widget, "uidComboBox")->count(), 2);
    }

    // With nobody left after the filter, no file is loaded and nothing can be sent.
    void noDeviceLeft()
    {
        Splitters rig;
        RdmDevice* other = rig.add(9, 0x2B, 5, 0x1234);
        QList<RdmDevice*> devices{other};
        RideRororUpgradeWidget widget(&devices, &rig.control, QString(), nullptr);
        // Connected after the constructor, so the one message counted below comes from loadFile.
        QSignalSpy reported(&widget, &RideRororUpgradeWidget::sendMessage);
        QVERIFY(devices.isEmpty());
        QCOMPARE(part<QComboBox>(widget, "uidComboBox")->count(), 0);
        // The file itself is good, so the refusal is due to the empty device list.
        QVERIFY(!widget.loadFile(writeFile(m_dir, QStringLiteral("nodevice.bin"), goodFirmware())));
        QCOMPARE(reported.count(), 1);
        QCOMPARE(reported.at(0).at(0).toString(), QStringLiteral("No device to upgrade"));
        QVERIFY(!part<QPushButton>(widget, "upgradeButton")->isEnabled());
        QCOMPARE(widget.imageSize(), 0);
        QCOMPARE(rig.registry.pendingRequestCount(), 0);
    }

    // A file is a 43-byte header, an image of L bytes and a 2-byte CRC, so the sizes must satisfy
    // 43 + L + 2. The message column holds either the version label, recognised by "Ver. ", or the
    // line expected in the log.
    void loads_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<int>("imageSize");

        const QByteArray good = goodFirmware();
        QTest::newRow("300-byte image") << good << "Ver. 6" << true << 300;
        // The device already runs version 5. That is noted in the log, but the file still loads.
        QTest::newRow("same software version")
            << goodFirmware(300, 0x2B, 5) << "Equal software version 5" << true << 300;
        QTest::newRow("42 bytes") << good.left(42) << "Invalid file size 42" << false << 0;
        QTest::newRow("empty") << QByteArray() << "Invalid file size 0" << false << 0;
        // With -1 as the last argument the CRC is left out, so 43 bytes are the header alone. That
        // is long enough for the size check and fails at the comparison 43 against 43 + 0 + 2.
        QTest::newRow("43 bytes, no image")
            << firmwareBytes("korvale", 0x2B, 6, 1, 0, {}, -1)
            << "Incorrect file match file:43, header:43, firmw:0, crc:2" << false << 0;
        QTest::newRow("44 bytes, L = 1")
            << firmwareBytes("korvale", 0x2B, 6, 1, 1, "\x11", -1)
            << "Incorrect file match file:44, header:43, firmw:1, crc:2" << false << 0;
        // Here the sizes agree, 43 + 0 + 2 = 45, yet an upgrade without an image is refused by the
        // file size.
        QTest::newRow("45 bytes, L = 0")
            << firmwareBytes("korvale", 0x2B, 6, 1, 0, {}) << "Invalid file size 45" << false << 0;
        QTest::newRow("label other") << firmwareBytes("other", 0x2B, 6, 1, 4, "abcd")
                                     << "Invalid firmware label other" << false << 0;
        // All 32 label bytes are letters. The reader has to stop at the end of the field by
        // itself, so the message shows exactly 32 of them.
        QTest::newRow("label without zero byte")
            << firmwareBytes(QByteArray(32, 'k'), 0x2B, 6, 1, 4, "abcd")
            << "Invalid firmware label " + QString(32, QLatin1Char('k')) << false << 0;
        QTest::newRow("label longer than korvale") << firmwareBytes("korvalex", 0x2B, 6, 1, 4, "abcd")
                                                   << "Invalid firmware label korvalex" << false << 0;
        // The message is decimal, the device's model first and the file's second: 0x2B is 43 and
        // 0x40 is 64.
        QTest::newRow("other model") << goodFirmware(300, 0x40) << "Incorrect modelId expected 43 vs 64"
                                     << false << 0;
        // The good file has 43 + 300 + 2 = 345 bytes, so this row has 344 and the next one 346. A
        // surplus byte is refused like a lacking one.
        QTest::newRow("one byte short")
            << good.left(good.size() - 1) << "Incorrect file match file:344, header:43, firmw:300, crc:2"
            << false << 0;
        QTest::newRow("one byte too many")
            << good + 'x' << "Incorrect file match file:346, header:43, firmw:300, crc:2" << false << 0;
        // A length near 4 GiB in a short file: refused by its size, no buffer of that length made.
        QTest::newRow("L = 0xFFFFFFFF")
            << firmwareBytes("korvale", 0x2B, 6, 1, 0xFFFFFFFFu, "abcd")
            << "Incorrect file match file:49, header:43, firmw:4294967295, crc:2" << false << 0;
    }

    void loads()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QFETCH(bool, loaded);
        QFETCH(int, imageSize);
        Splitters rig;
        QList<RdmDevice*> devices{rig.dev};
        RideRororUpgradeWidget widget(&devices, &rig.control, QString(), nullptr);
        const QString path = writeFile(m_dir, QStringLiteral("load.bin"), bytes);
        QVERIFY(!path.isEmpty());
        // The return value, the log, the button and the image size must all tell the same story,
        // so each is checked below.
        QCOMPARE(widget.loadFile(path), loaded);
        // A good file shows its version; a refused one logs why.
        if (loaded)
            QCOMPARE(part<QLabel>(widget, "verInfo")->text(),
                     message.startsWith(QLatin1String("Ver. ")) ? message : QStringLiteral("Ver. 5"));
        // Applies to the refused files and also to the equal version, which logs its line although
        // it loads.
        if (!message.startsWith(QLatin1String("Ver. ")))
            QVERIFY2(logLines(widget).contains(message), qPrintable(logLines(widget).join(QLatin1Char('|'))));
        QCOMPARE(part<QPushButton>(widget, "upgradeButton")->isEnabled(), loaded);
        QCOMPARE(widget.imageSize(), imageSize);
        if (loaded) {
            // Both files that load carry 300 bytes, sent as 128 + 128 + 44, which makes 3 blocks.
            QCOMPARE(widget.blockCount(), 3);
            QCOMPARE(part<QProgressBar>(widget, "progressBar")->maximum(), 10);
        }
        // Loading alone must not queue a request; sending starts with the Upgrade button.
        QCOMPARE(rig.registry.pendingRequestCount(), 0);
    }

    // Malformed files of every size up to a few blocks: each is refused or read within its bounds.
    void malformedFiles()
    {
        // The fixed seed gives the same 300 files on each run, so a failing round can be repeated.
        QRandomGenerator random(41);
        for (int round = 0; round < 300; ++round) {
            // The upper bound is excluded: sizes run from 0, the empty file, to 399.
            const int size = int(random.bounded(400));
            QByteArray bytes(size, '\0');
            for (char& byte : bytes)
                byte = char(random.bounded(256));
            // The length field ends at byte 42, so 43 bytes are the least that can take it without
            // writing past the array.
            if (size >= 43 && random.bounded(2) == 0) {
                // A good label and, often, a length that nearly matches.
                bytes.replace(0, 8, QByteArray("korvale", 8));
                // Writes the big-endian length one below, equal to or one above the fitting one:
                // for 145 bytes that is 99, 100 or 101, and only 100 matches. qMax keeps files
                // under 46 bytes from producing a negative length.
                if (random.bounded(2) == 0)
                    qToBigEndian(quint32(qMax(0, size - 45 + int(random.bounded(3)) - 1)), bytes.data() + 39);
            }
            const QString path = writeFile(m_dir, QStringLiteral("fuzz.bin"), bytes);
            RideRororFirmwareFile file;
            // readImage is reached only when the header was accepted, the order in which the class
            // is meant to be used.
            if (file.readHeader(path) && file.readImage()) {
                // 45 is the 43-byte header plus the 2-byte CRC, so an accepted file is accounted
                // for to the last byte.
                QCOMPARE(qint64(file.image().size()) + 45, qint64(size));
                QVERIFY(file.image().size() > 0);
                QCOMPARE(file.label(), QStringLiteral("korvale"));
            } else {
                // A refusal, from either step, has to give a reason and leave no image behind.
                QVERIFY(!file.error().isEmpty());
                QVERIFY(file.image().isEmpty());
            }
        }
    }

    void oversizedFileIsNotRead()
    {
        Splitters rig;
        QList<RdmDevice*> devices{rig.dev};
        RideRororUpgradeWidget widget(&devices, &rig.control, QString(), nullptr);
        QFile file(m_dir.filePath(QStringLiteral("huge.bin")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A valid header, so that the size is what gets the file refused.
        file.write(goodFirmware().left(43));
        // Extends the file to 16 * 1024 * 1024 + 1 = 16777217 bytes, one over 16 MiB, without
        // writing the content.
        QVERIFY(file.resize(16 * 1024 * 1024 + 1));
        // Closed first, so that the header has left the write buffer when the widget opens the
        // file.
        file.close();
        QVERIFY(!widget.loadFile(file.fileName()));
        QCOMPARE(logLines(widget).last(), QStringLiteral("Invalid file size 16777217"));
    }

    void missingFile()
    {
        Splitters rig;
        QList<RdmDevice*> devices{rig.dev};
        RideRororUpgradeWidget widget(&devices, &rig.control, QString(), nullptr);
        // Nothing creates this name in the directory. The path is kept because the log line has to
        // repeat it.
        const QString path = m_dir.filePath(QStringLiteral("absent.bin"));
        QVERIFY(!widget.loadFile(path));
        QCOMPARE(logLines(widget).last(), QStringLiteral("Unable to open file: ") + path);
    }

    void nonRegularFilesRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("directory") << "directory";
        QTest::newRow("/dev/zero") << "device";
    }

    // What is no regular file is refused before it is opened, at once and with the reason: the
    // open of a FIFO would hold the window until something writes to it.
    void nonRegularFilesRefused()
    {
        QFETCH(QString, kind);
        Splitters rig;
        QList<RdmDevice*> devices{rig.dev};
        RideRororUpgradeWidget widget(&devices, &rig.control, QString(), nullptr);
        const QString path =
            NonRegularFiles::make(kind, m_dir.path(), QStringLiteral("nonregular-%1.bin").arg(kind));
        QVERIFY(!path.isEmpty());
        // The 3000 given here lies above the 2000 ms allowed for the load below. Keep it so, or a
        // load that was held and then let go could still pass.
        NonRegularFiles::FifoRelease release(path, 3000);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!widget.loadFile(path));
        // The time is checked as well as the result, since a load that waited on the path and then
        // failed would also return false.
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
        // The reason is part of the line, which tells this refusal from a file that does not
        // exist.
        QCOMPARE(logLines(widget).last(), "Unable to open file: " + path + ": it is not a regular file");
        QVERIFY(!part<QPushButton>(widget, "upgradeButton")->isEnabled());
        QCOMPARE(widget.imageSize(), 0);
    }

    // The look at what the path names and its open are one step: a path that names the firmware
    // file and a FIFO by turns never holds the window, whichever it names at the open.
    void swappedPathNeverBlocks()
    {
        Splitters rig;
        QList<RdmDevice*> devices{rig.dev};
        RideRororUpgradeWidget widget(&devices, &rig.control, QString(), nullptr);
        // Makes one path that changes between the good firmware and a FIFO while the loop below
        // loads it.
        NonRegularFiles::FifoSwap swap(m_dir.path(), QStringLiteral("swapped.bin"), goodFirmware());
        QVERIFY(swap.ready());
        // 2500 is more than the 1000 ms a single load may take, so a load that is held shows up in
        // slowest.
        NonRegularFiles::FifoRelease release(swap.fifo(), 2500);
        int loaded = 0;
        int refused = 0;
        qint64 slowest = 0;
        QElapsedTimer run;
        run.start();
        // Repeats for 1.5 seconds so that the loads meet the path in both states and at different
        // moments of the change.
        while (run.elapsed() < 1500) {
            QElapsedTimer call;
            call.start();
            // Two outcomes are allowed: the firmware loads, or the path is refused as no regular
            // file. Any other log line ends the test with its text.
            if (widget.loadFile(swap.path()))
                ++loaded;
            else if (logLines(widget).last().endsWith(QLatin1String(": it is not a regular file")))
                ++refused;
            else
                QFAIL(qPrintable(logLines(widget).last()));
            // The longest single call is kept, because an average would hide one load that was
            // held.
            slowest = qMax(slowest, call.elapsed());
            // Emptied each time, so the last line read in the next round belongs to that round.
            part<QTextEdit>(widget, "logEdit")->clear();
        }
        QVERIFY2(slowest < 1000, qPrintable(QStringLiteral("a load took %1 ms").arg(slowest)));
        // Both counters must have moved: if the path had shown one state throughout, the test
        // would have proved nothing about the change.
        QVERIFY(loaded > 0);
        QVERIFY(refused > 0);
    }

    // No stale image: a failed load after a good one leaves nothing to send.
    void failedLoadAfterGoodOne()
    {
        Splitters rig;
        QList<RdmDevice*> devices{rig.dev};
        RideRororUpgradeWidget widget(&devices, &rig.control, QString(), nullptr);
        QVERIFY(widget.loadFile(writeFile(m_dir, QStringLiteral("good.bin"), goodFirmware())));
        QVERIFY(part<QPushButton>(widget, "upgradeButton")->isEnabled());
        // The good file cut to 42 bytes fails at the size check, before its header is looked at.
        QVERIFY(!widget.loadFile(writeFile(m_dir, QStringLiteral("bad.bin"), goodFirmware().left(42))));
        QVERIFY(!part<QPushButton>(widget, "upgradeButton")->isEnabled());
        // Size, block count, version text and button must all fall back to the state before the
        // first load.
        QCOMPARE(widget.imageSize(), 0);
        QCOMPARE(widget.blockCount(), 0);
        QVERIFY(part<QLabel>(widget, "verInfo")->text().isEmpty());
    }

    void cancelledFileDialog()
    {
        Splitters rig;
        QList<RdmDevice*> devices{rig.dev};
        RideRororUpgradeWidget widget(&devices, &rig.control, QString(), nullptr);
        QVERIFY(widget.loadFile(writeFile(m_dir, QStringLiteral("good.bin"), goodFirmware())));
        QString caption;
        // Started before the click, because click() does not return until the file dialog has
        // closed; the timer fires in the dialog's own event loop. For the same reason caption can
        // be captured by reference.
        QTimer::singleShot(200, this, [&caption] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                caption = dialog->windowTitle();
                if (auto* d = qobject_cast<QDialog*>(dialog))
                    d->reject();
            }
        });
        part<QPushButton>(widget, "fileButton")->click();
        // Also proves that the timer met the dialog: otherwise caption would still be empty.
        QCOMPARE(caption, QStringLiteral("Select firmware image"));
        QVERIFY(part<QLineEdit>(widget, "fileEdit")->text().isEmpty());
        // Cancelling acts as a load of an empty path, which fails and drops the good file loaded
        // before.
        QCOMPARE(logLines(widget).last(), QStringLiteral("Unable to open file: "));
        QVERIFY(!part<QPushButton>(widget, "upgradeButton")->isEnabled());
    }

    // With the 200 ms default the least data time-out is 220 ms. A splitter asking for 100 is
    // raised to it with a notice, while 220 itself and 500 are taken as they are and give no
    // notice.
    void dataTimeOut_data()
    {
        QTest::addColumn<int>("splitterTimeOut");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("notice");
        // The outlet traffic time is the preference default, 200 ms.
        QTest::newRow("splitter 500") << 500 << 500 << false;
        QTest::newRow("splitter 220") << 220 << 220 << false;
        QTest::newRow("splitter 100") << 100 << 220 << true;
    }

    void dataTimeOut()
    {
        QFETCH(int, splitterTimeOut);
        QFETCH(int, expected);
        QFETCH(bool, notice);
        Splitters rig;
        QList<RdmDevice*> devices{rig.dev};
        RideRororUpgradeWidget widget(&devices, &rig.control, QString(), nullptr);
        QVERIFY(widget.loadFile(writeFile(m_dir, QStringLiteral("good.bin"), goodFirmware())));
        part<QPushButton>(widget, "upgradeButton")->click();
        // Emitted on the controller in the widget's own thread, so its slot has run when emit
        // returns and the results can be checked at once.
        emit rig.control.rideRororUpgradeStartProcedureAck(quint16(splitterTimeOut), rig.dev);
        QCOMPARE(widget.dataTimeOutMs(), quint16(expected));
        const QStringList lines = logLines(widget);
        QVERIFY(
            lines.contains(QStringLiteral("Start Procedure Ack received timeOut %1").arg(splitterTimeOut)));
        // Compared with notice in both directions: the line must appear when the value was raised
        // and be absent when it was not.
        QCOMPARE(
            lines.contains(QStringLiteral("Data time out set to RDM interval to avoid async packets 220 ms")),
            notice);
        QVERIFY(lines.contains(QStringLiteral("Start data timer %1 ms").arg(expected)));
    }

    // A whole single-device run: requests, their order and data, the locked form, duplicate and
    // foreign acknowledgements, the reset and the device information.
    void singleRun()
    {
        // Stored before the widget is built, which ticks its reset box from this preference.
        QSettings().setValue(QStringLiteral("RdmRideRoror/ResetAfterUpgrade"), true);
        Splitters rig;
        // Listed but not selected: it must get no request, and its acknowledgements must not move
        // the run.
        RdmDevice* other = rig.add(2);
        QList<RdmDevice*> devices{rig.dev, other};
        RideRororUpgradeWidget widget(&devices, &rig.control, QString(), nullptr);
        shortTimings(widget);
        QSignalSpy reported(&widget, &RideRororUpgradeWidget::sendMessage);
        QVERIFY(widget.loadFile(writeFile(m_dir, QStringLiteral("good.bin"), goodFirmware())));
        auto* upgrade = part<QPushButton>(widget, "upgradeButton");
        upgrade->click();
        QVERIFY(widget.isRunning());
        // Locked during the run, so that neither the file nor the choice of devices can change
        // under it.
        for (const char* name : {"fileButton", "upgradeButton", "allCheckBox", "uidComboBox"})
            QVERIFY2(!widget.findChild<QWidget*>(QLatin1String(name))->isEnabled(), name);

        QList<Sent> sent = rig.sent();
        // One request although two devices are listed, because "All" is not ticked.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).pid, quint16(0xDFFE));
        QCOMPARE(sent.at(0).cc, quint8(0x30));
        // 01 followed by the image size as four big-endian bytes: 0x0000012C is 300.
        QCOMPARE(sent.at(0).data, QByteArray::fromHex("010000012c"));
        // Not the selected device, not in its phase: ignored.
        emit rig.control.rideRororUpgradeStartProcedureAck(500, other);
        emit rig.control.rideRororUpgradeDataAck(rig.dev);
        // Still waiting for the start acknowledgement of the selected device, so neither signal
        // may have moved the phase.
        QCOMPARE(widget.phase(), int(RideRororUpgrade::StartProcedure));
        emit rig.control.rideRororUpgradeStartProcedureAck(20, rig.dev);
        QCOMPARE(widget.phase(), int(RideRororUpgrade::Data));
        const QByteArray image = countingImage(300);
        const int offsets[] = {0, 128, 256};
        const int sizes[] = {128, 128, 44};
        for (int block = 0; block < 3; ++block) {
            // The block is sent from a timer after the acknowledgement, so the test waits for it
            // to be queued. A count of exactly 1 also shows that the previous block's duplicate
            // acknowledgement added nothing.
            QTRY_COMPARE(rig.registry.pendingRequestCount(), 1);
            sent = rig.sent();
            QCOMPARE(sent.size(), 1);
            QCOMPARE(sent.at(0).uid, QStringLiteral("7f:f7:00:00:00:01"));
            QCOMPARE(sent.at(0).pid, quint16(0xDFFD));
            // A data request is 01, the offset as four big-endian bytes and then the image bytes.
            // The third block starts at 256, which gives 01 00 00 01 00 and 44 bytes. The two
            // upper offset bytes are zero for an image this small.
            QByteArray expected = QByteArray::fromHex("01");
            expected += char(0);
            expected += char(0);
            expected += char(offsets[block] >> 8);
            expected += char(offsets[block] & 0xFF);
            expected += image.mid(offsets[block], sizes[block]);
            QCOMPARE(sent.at(0).data, expected);
            // The bar shows 0 with the first block out, then 2 with the second and 3 with the
            // third.
            QCOMPARE(part<QProgressBar>(widget, "progressBar")->value(), block == 0 ? 0 : block + 1);
            emit rig.control.rideRororUpgradeDataAck(other);
            emit rig.control.rideRororUpgradeDataAck(rig.dev);
            // A duplicate sends no extra block.
            emit rig.control.rideRororUpgradeDataAck(rig.dev);
            // Raised by one although three acknowledgements came in: the other device's and the
            // duplicate do not count.
            QCOMPARE(widget.blockCounter(), block + 1);
        }
        // No wait is needed: the acknowledgement of the last block queued the checksum request
        // directly.
        sent = rig.sent();
        QCOMPARE(pids(sent), QList<quint16>{0xDFFC});
        QCOMPARE(sent.at(0).data, QByteArray::fromHex("01beef"));
        // State 0 means the splitter accepts the checksum; other states are refusals.
        emit rig.control.rideRororUpgradeChecksumAck(0, rig.dev);
        sent = rig.sent();
        QCOMPARE(pids(sent), QList<quint16>{0xDFFB});
        QCOMPARE(sent.at(0).data, QByteArray::fromHex("01"));
        emit rig.control.rideRororUpgradeApply(rig.dev);
        // Reset and device information follow by timer after the apply acknowledgement, hence the
        // wait.
        QTRY_COMPARE(widget.phase(), int(RideRororUpgrade::DeviceInfo));
        sent = rig.sent();
        // The reset comes first and the device information after it. 0x0090 is sent because of the
        // preference set at the top and because the rig lists it as supported.
        QCOMPARE(pids(sent), (QList<quint16>{0x0090, 0x0060}));
        QCOMPARE(sent.at(0).uid, QStringLiteral("7f:f7:00:00:00:01"));
        QCOMPARE(sent.at(1).uid, QStringLiteral("7f:f7:00:00:00:01"));
        QCOMPARE(sent.at(1).cc, quint8(0x20));
        // The run counts as over in this phase already, so the form is released again.
        QVERIFY(!widget.isRunning());
        QCOMPARE(part<QProgressBar>(widget, "progressBar")->value(), 10);
        QVERIFY(part<QPushButton>(widget, "fileButton")->isEnabled());
        QVERIFY(part<QComboBox>(widget, "uidComboBox")->isEnabled());
        // Unlike the other controls, Upgrade stays disabled after a run.
        QVERIFY(!upgrade->isEnabled());

        const QStringList lines = logLines(widget);
        // Each line is looked up by its whole text, so changing the wording in the widget breaks
        // this list.
        for (const char* line :
             {"Send start upgrade procedure", "Send data block: 1, 128 bytes", "Send data block: 3, 44 bytes",
              "Upgrade Data Ack received 3/3", "Send upgrade CRC", "CRC Ack received state: 0",
              "Send upgrade apply", "Upgrade Apply Ack received", "Upgrade Finished", "Rebooting",
              "Factory reset send to 7f:f7:00:00:00:01", "Retrieving device info"})
            QVERIFY2(lines.contains(QLatin1String(line)), line);
        QVERIFY(!lines.join(QLatin1Char('\n')).contains(QStringLiteral("NOT correctly")));
        // Reported, not only logged: what a production test writes to its log.
        QStringList reports;
        for (const QList<QVariant>& r : reported)
            reports << r.at(0).toString();
        // An exact comparison: these four, in this order, and no others. Data blocks, the reset
        // and "Upgrade Finished" go to the log without being reported.
        QCOMPARE(reports, (QStringList{"Send start upgrade procedure", "Send upgrade CRC",
                                       "CRC Ack received state: 0", "Upgrade Apply Ack received"}));
        // Late acknowledgements after the run change nothing.
        emit rig.control.rideRororUpgradeApply(rig.dev);
        emit rig.control.rideRororUpgradeDataAck(rig.dev);
        // Gives a timer that a late acknowledgement might have started the time to send something.
        QTest::qWait(50);
        QCOMPARE(rig.registry.pendingRequestCount(), 0);
    }

    // A checksum the splitter refuses: nothing is applied or reset, the device is reported, and
    // its device information is still asked for.
    void checksumRefused()
    {
        // Reset is switched on so that the absence of 0x0090 below is due to the refusal and not
        // to the setting.
        QSettings().setValue(QStringLiteral("RdmRideRoror/ResetAfterUpgrade"), true);
        Splitters rig;
        QList<RdmDevice*> devices{rig.dev};
        RideRororUpgradeWidget widget(&devices, &rig.control, QString(), nullptr);
        shortTimings(widget);
        QSignalSpy reported(&widget, &RideRororUpgradeWidget::sendMessage);
        // 100 bytes fit in one block of 128, so a single data acknowledgement leads to the
        // checksum phase.
        QVERIFY(widget.loadFile(writeFile(m_dir, QStringLiteral("one.bin"), goodFirmware(100))));
        part<QPushButton>(widget, "upgradeButton")->click();
        QCOMPARE(pids(rig.sent()), QList<quint16>{0xDFFE});
        emit rig.control.rideRororUpgradeStartProcedureAck(0, rig.dev);
        QTRY_COMPARE(widget.phase(), int(RideRororUpgrade::Data));
        // The data request stays in the queue on purpose and is drained later together with
        // everything that follows it.
        QTRY_COMPARE(rig.registry.pendingRequestCount(), 1);
        emit rig.control.rideRororUpgradeDataAck(rig.dev);
        QCOMPARE(widget.phase(), int(RideRororUpgrade::Checksum));
        // Any state but 0 is a refusal, and the number is repeated in the report.
        emit rig.control.rideRororUpgradeChecksumAck(1, rig.dev);
        // Apply acknowledgements of a device that failed count for nothing.
        emit rig.control.rideRororUpgradeApply(rig.dev);
        QTRY_COMPARE(widget.phase(), int(RideRororUpgrade::DeviceInfo));
        // Covers everything from the data block to the end of the run, so a request to apply or
        // reset at any moment would be found.
        const QList<quint16> all = pids(rig.sent());
        QVERIFY(!all.contains(0xDFFB));
        QVERIFY(!all.contains(0x0090));
        // Device information comes last and is asked for even after a failure.
        QCOMPARE(all.last(), quint16(0x0060));
        QStringList reports;
        for (const QList<QVariant>& r : reported)
            reports << r.at(0).toString();
        QVERIFY(reports.contains(QStringLiteral("checksum not OK 1")));
        QVERIFY(reports.contains(QStringLiteral("7f:f7:00:00:00:01 NOT correctly upgraded")));
        // The single device failed, so the run must not be logged as finished.
        QVERIFY(!logLines(widget).contains(QStringLiteral("Upgrade Finished")));
    }

    // Loaded for the selected 0x2B splitter, then a 0x40 one chosen: Upgrade sends nothing.
    void otherModelChosenAfterLoad()
    {
        Splitters rig;
        RdmDevice* other = rig.add(2, 0x40);
        QList<RdmDevice*> devices{rig.dev, other};
        RideRororUpgradeWidget widget(&devices, &rig.control, QString(), nullptr);
        QSignalSpy reported(&widget, &RideRororUpgradeWidget::sendMessage);
        QVERIFY(widget.loadFile(writeFile(m_dir, QStringLiteral("good.bin"), goodFirmware())));
        // The file was checked against the first device when it was loaded, so the model has to be
        // checked again when Upgrade is pressed.
        part<QComboBox>(widget, "uidComboBox")->setCurrentIndex(1);
        part<QPushButton>(widget, "upgradeButton")->click();
        QVERIFY(!widget.isRunning());
        QCOMPARE(rig.registry.pendingRequestCount(), 0);
        // The chosen device is 0x40 = 64 and the file is for 0x2B = 43. The order is that of the
        // load check, device first.
        QVERIFY(logLines(widget).contains(QStringLiteral("Incorrect modelId expected 64 vs 43")));
        // The model mismatch is merely logged; what is reported is that no device is left.
        QCOMPARE(reported.count(), 1);
        QCOMPARE(reported.at(0).at(0).toString(), QStringLiteral("No device to upgrade"));
    }

    // "All" mode: a device of another model and one whose model is not known yet get nothing but
    // the final DEVICE_INFO; one silent after the start leaves at the ACK time-out.
    void allModeAckTimeOut()
    {
        QSettings().setValue(QStringLiteral("RdmRideRoror/ResetAfterUpgrade"), true);
        Splitters rig;
        RdmDevice* silent = rig.add(2);
        RdmDevice* otherModel = rig.add(3, 0x40);
        // Model 0 is how a device looks before its information has been read. It fails the model
        // check like a wrong model.
        RdmDevice* unknownModel = rig.add(4, 0);
        QList<RdmDevice*> devices{rig.dev, silent, otherModel, unknownModel};
        RideRororUpgradeWidget widget(&devices, &rig.control, QString(), nullptr);
        shortTimings(widget);
        QSignalSpy reported(&widget, &RideRororUpgradeWidget::sendMessage);
        // 256 bytes make exactly two full blocks, at offsets 0 and 128.
        QVERIFY(widget.loadFile(writeFile(m_dir, QStringLiteral("two.bin"), goodFirmware(256))));
        part<QCheckBox>(widget, "allCheckBox")->click();
        part<QPushButton>(widget, "upgradeButton")->click();
        QVERIFY(logLines(widget).contains(QStringLiteral("Incorrect modelId expected 64 vs 43")));
        QVERIFY(logLines(widget).contains(QStringLiteral("Incorrect modelId expected 0 vs 43")));
        QList<Sent> sent = rig.sent();
        // Four devices are listed, but only the two whose model matches are started.
        QCOMPARE(sent.size(), 2);
        QCOMPARE(pids(sent, rig.dev->uid()), QList<quint16>{0xDFFE});
        QCOMPARE(pids(sent, silent->uid()), QList<quint16>{0xDFFE});
        emit rig.control.rideRororUpgradeStartProcedureAck(300, rig.dev);
        // Not all have answered: no data yet.
        QCOMPARE(widget.phase(), int(RideRororUpgrade::StartProcedure));
        emit rig.control.rideRororUpgradeStartProcedureAck(50, silent);
        QVERIFY(logLines(widget).contains(
            QStringLiteral("Data time out set to RDM interval to avoid async packets 300 ms")));
        // The larger answer counts: 300 from the first device stays, and 50 from the second does
        // not lower it.
        QCOMPARE(widget.dataTimeOutMs(), quint16(300));
        // Each block goes to every device still taking part, so two requests are queued for one
        // block.
        QTRY_COMPARE(rig.registry.pendingRequestCount(), 2);
        sent = rig.sent();
        QCOMPARE(pids(sent), (QList<quint16>{0xDFFD, 0xDFFD}));
        emit rig.control.rideRororUpgradeDataAck(rig.dev);
        // The silent one is dropped at the ACK time-out; the first goes on alone.
        QTRY_VERIFY(logLines(widget).contains(
            QStringLiteral("7f:f7:00:00:00:02 did not ACK and is removed from upgrage")));
        // One request, not two: the second block goes out to the remaining device alone, after the
        // silent one has been dropped.
        QTRY_COMPARE(rig.registry.pendingRequestCount(), 1);
        sent = rig.sent();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).uid, rig.dev->uid());
        // Bytes 1 to 4 are the offset, 0x80 = 128, which shows that the run went on with the
        // second block and did not start again.
        QCOMPARE(sent.at(0).data.mid(1, 4), QByteArray::fromHex("00000080"));
        // Its acknowledgements no longer count.
        emit rig.control.rideRororUpgradeDataAck(silent);
        // Still 1: a device that was dropped can neither complete a block nor fill in for the one
        // awaited.
        QCOMPARE(widget.blockCounter(), 1);
        emit rig.control.rideRororUpgradeDataAck(rig.dev);
        sent = rig.sent();
        QCOMPARE(pids(sent), QList<quint16>{0xDFFC});
        emit rig.control.rideRororUpgradeChecksumAck(0, rig.dev);
        QCOMPARE(pids(rig.sent()), QList<quint16>{0xDFFB});
        emit rig.control.rideRororUpgradeApply(rig.dev);
        QTRY_COMPARE(widget.phase(), int(RideRororUpgrade::DeviceInfo));
        sent = rig.sent();
        // Reset and device information for the device that was upgraded, and device information
        // alone for the three others.
        QCOMPARE(pids(sent, rig.dev->uid()), (QList<quint16>{0x0090, 0x0060}));
        for (RdmDevice* device : {silent, otherModel, unknownModel})
            QCOMPARE(pids(sent, device->uid()), QList<quint16>{0x0060});
        QStringList reports;
        for (const QList<QVariant>& r : reported)
            reports << r.at(0).toString();
        // In "All" mode the line names the device, which the run of a single device leaves out.
        QVERIFY(reports.contains(QStringLiteral("CRC Ack received state: 0 of 7f:f7:00:00:00:01")));
        for (RdmDevice* device : {silent, otherModel, unknownModel})
            QVERIFY(reports.contains(device->uid() + QStringLiteral(" NOT correctly upgraded")));
        QVERIFY(!reports.contains(rig.dev->uid() + QStringLiteral(" NOT correctly upgraded")));
        // One device that came through is enough for this line, although three others are reported
        // as failed.
        QVERIFY(logLines(widget).contains(QStringLiteral("Upgrade Finished")));
    }

    // "All" mode: a refused checksum removes that device; the others are applied without a restart.
    void allModeChecksumRefusedByOne()
    {
        Splitters rig;
        RdmDevice* second = rig.add(2);
        QList<RdmDevice*> devices{rig.dev, second};
        RideRororUpgradeWidget widget(&devices, &rig.control, QString(), nullptr);
        shortTimings(widget);
        // Ten bytes make a single block, so one acknowledgement from each device completes the
        // data phase.
        QVERIFY(widget.loadFile(writeFile(m_dir, QStringLiteral("one.bin"), goodFirmware(10))));
        part<QCheckBox>(widget, "allCheckBox")->click();
        part<QPushButton>(widget, "upgradeButton")->click();
        // Discards the two start requests, so the count awaited below is that of the data requests
        // alone.
        rig.sent();
        emit rig.control.rideRororUpgradeStartProcedureAck(0, rig.dev);
        emit rig.control.rideRororUpgradeStartProcedureAck(0, second);
        QTRY_COMPARE(rig.registry.pendingRequestCount(), 2);
        rig.sent();
        emit rig.control.rideRororUpgradeDataAck(rig.dev);
        emit rig.control.rideRororUpgradeDataAck(second);
        // Both checksum requests are queued once the second device has acknowledged the block.
        QCOMPARE(pids(rig.sent()), (QList<quint16>{0xDFFC, 0xDFFC}));
        // The refusal comes first, while the other answer is still open. The next acknowledgement
        // must then be enough to move on to apply.
        emit rig.control.rideRororUpgradeChecksumAck(3, second);
        QVERIFY(logLines(widget).contains(QStringLiteral("checksum not OK 3 of 7f:f7:00:00:00:02")));
        emit rig.control.rideRororUpgradeChecksumAck(0, rig.dev);
        const QList<Sent> sent = rig.sent();
        // A single apply request and no new start: the device left over keeps the data it has
        // already received.
        QCOMPARE(pids(sent), QList<quint16>{0xDFFB});
        QCOMPARE(sent.at(0).uid, rig.dev->uid());
        // From the removed device, so it must not complete the apply phase in place of the first
        // one.
        emit rig.control.rideRororUpgradeApply(second);
        emit rig.control.rideRororUpgradeApply(rig.dev);
        QTRY_COMPARE(widget.phase(), int(RideRororUpgrade::DeviceInfo));
        QVERIFY(logLines(widget).contains(QStringLiteral("7f:f7:00:00:00:02 NOT correctly upgraded")));
        QVERIFY(!logLines(widget).contains(QStringLiteral("7f:f7:00:00:00:01 NOT correctly upgraded")));
    }

    // Silence after the start: the upgrade time-out ends the run, nothing is applied, and a late
    // acknowledgement afterwards sends nothing.
    void upgradeTimeOut()
    {
        Splitters rig;
        QList<RdmDevice*> devices{rig.dev};
        RideRororUpgradeWidget widget(&devices, &rig.control, QString(), nullptr);
        shortTimings(widget);
        QSignalSpy reported(&widget, &RideRororUpgradeWidget::sendMessage);
        QVERIFY(widget.loadFile(writeFile(m_dir, QStringLiteral("good.bin"), goodFirmware())));
        part<QPushButton>(widget, "upgradeButton")->click();
        QCOMPARE(pids(rig.sent()), QList<quint16>{0xDFFE});
        emit rig.control.rideRororUpgradeStartProcedureAck(0, rig.dev);
        QTRY_COMPARE(rig.registry.pendingRequestCount(), 1);
        QCOMPARE(pids(rig.sent()), QList<quint16>{0xDFFD});
        // No data acknowledgement is given, so it is the time-out that brings the run to this
        // phase.
        QTRY_COMPARE(widget.phase(), int(RideRororUpgrade::DeviceInfo));
        // The block is not sent again, and neither checksum, apply nor reset follows; device
        // information is the one request left.
        QCOMPARE(pids(rig.sent()), QList<quint16>{0x0060});
        QStringList reports;
        for (const QList<QVariant>& r : reported)
            reports << r.at(0).toString();
        QVERIFY(reports.contains(QStringLiteral("ERROR: Upgrade timed out")));
        QVERIFY(reports.contains(QStringLiteral("7f:f7:00:00:00:01 NOT correctly upgraded")));
        // Acknowledgements for two different phases arrive after the end, and neither may bring
        // the run back to life.
        emit rig.control.rideRororUpgradeDataAck(rig.dev);
        emit rig.control.rideRororUpgradeChecksumAck(0, rig.dev);
        QTest::qWait(100);
        QCOMPARE(rig.registry.pendingRequestCount(), 0);
    }

    // Automatic mode with a file that does not load: its line is reported, the host closes and
    // nothing is sent.
    void automaticBadFile()
    {
        Splitters rig;
        QList<RdmDevice*> devices{rig.dev};
        // Cut to 42 bytes, one less than the header, so the load fails at the size check.
        const QString path = writeFile(m_dir, QStringLiteral("bad.bin"), goodFirmware().left(42));
        QDialog host;
        host.setWindowTitle(QStringLiteral("RideRoror firmware upgrade"));
        auto* layout = new QVBoxLayout(&host);
        // A path in the third argument, empty in the other tests, makes the widget load and run by
        // itself. The host is its parent and deletes it.
        auto* widget = new RideRororUpgradeWidget(&devices, &rig.control, path, &host);
        layout->addWidget(widget);
        QStringList reports;
        // Connected after construction and still expected to get the message, so the automatic
        // load must not report from within the constructor.
        connect(widget, &RideRororUpgradeWidget::sendMessage, this,
                [&reports](const QString& line) { reports << line; });
        // Ends exec() after ten seconds if the widget does not close its host. It accepts where
        // the widget rejects, so the result tells the two apart.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, &host, &QDialog::accept);
        guard.start(10000);
        QCOMPARE(host.exec(), int(QDialog::Rejected));
        // The timer is still running, so it was the widget that closed the host.
        QVERIFY(guard.isActive());
        QCOMPARE(reports, QStringList{QStringLiteral("Invalid file size 42")});
        QCOMPARE(rig.registry.pendingRequestCount(), 0);
        QCOMPARE(part<QLineEdit>(*widget, "fileEdit")->text(), path);
    }

private:
    // Shared by the tests and removed with its files when the test object is destroyed. Names such
    // as good.bin are used again, so a test writes its file itself before it loads it.
    QTemporaryDir m_dir;
};

// Supplies main with a QApplication, which the widgets and the modal dialogs need.
QTEST_MAIN(TestRideRororUpgrade)
#include "tst_rideroror_upgrade.moc"
