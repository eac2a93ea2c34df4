// The DMX address conflict check: its exact log lines, the conflict list, the progress and the
// Resolve button, over a registry of devices and sub-devices on a few universes.
#include "RdmDmxConflictCheck.h"
#include "RdmSlotFixture.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTextEdit>
#include <QtTest>

namespace {

// Members are built in declaration order, so registry already exists when control takes its
// address. Keep control below registry, and both ahead of the constructor body that uses them.
struct Registry
{
    RdmContainer catalogue;
    RdmDeviceData registry;
    RdmControl control{nullptr, &registry};
    NetworkPeer node{nullptr, QHostAddress("127.0.0.2")};

    Registry() { control.enableRdmTraffic(false); }

    // The last UID byte goes into both the raw bytes and the text, so the two forms agree: last =
    // 3 gives 7f:f7:00:00:00:03. Give each device of one registry its own value, since the text is
    // also the key it is registered under. The tests use the returned pointer only to set the
    // device up and to compare, and do not delete it.
    RdmDevice* add(quint8 last, quint16 universe, quint16 start, quint16 footprint)
    {
        const quint8 bytes[6] = {0x7F, 0xF7, 0, 0, 0, last};
        const QString text = QStringLiteral("7f:f7:00:00:00:%1").arg(last, 2, 16, QLatin1Char('0'));
        auto* device = new RdmDevice(&node, 1, universe, text, bytes, nullptr, &catalogue);
        registry.addDevice(text, device);
        device->setDmxStartAddress(start);
        device->setDmxFootprint(footprint);
        return device;
    }
};

// Splits the whole log so that tests compare its exact lines and their order; the lookup depends
// on the object name logEdit.
QStringList lines(const RdmDmxConflictCheck& check)
{
    return check.findChild<QTextEdit*>(QStringLiteral("logEdit"))->toPlainText().split(QLatin1Char('\n'));
}

QPushButton* resolve(const RdmDmxConflictCheck& check)
{
    return check.findChild<QPushButton*>(QStringLiteral("resolveButton"));
}

} // namespace

// Each test declares its Registry before the check, so the check is destroyed first and the
// pointers it was given outlive it. Results are read straight after startConflictCheck(), with no
// event loop in between, so the run has to be complete when the call returns.
class TestRdmConflictCheck : public QObject
{
    Q_OBJECT

private slots:
    void form()
    {
        Registry r;
        RdmDmxConflictCheck check(&r.registry, &r.control);
        QCOMPARE(check.windowTitle(), QStringLiteral("RDM - DMX Conflict checker"));
        QCOMPARE(check.findChild<QPushButton*>(QStringLiteral("checkButton"))->text(),
                 QStringLiteral("Check"));
        QCOMPARE(resolve(check)->text(), QStringLiteral("Resolve"));
        QVERIFY(!resolve(check)->isEnabled());
        QCOMPARE(check.findChild<QLabel*>(QStringLiteral("label"))->text(), QStringLiteral("Status:"));
    }

    void noDevices()
    {
        Registry r;
        RdmDmxConflictCheck check(&r.registry, &r.control);
        check.startConflictCheck();
        QCOMPARE(lines(check), (QStringList{"Start check", "Finished"}));
        QVERIFY(!resolve(check)->isEnabled());
    }

    // Conflicts are logged between neighbouring entries of a channel, not for every pair: 3 with 2
    // and 2 with 1, but no line for 3 with 1. Two lines therefore still give three conflicting
    // UIDs.
    void threeOnOneChannel()
    {
        Registry r;
        r.add(1, 1, 10, 1);
        r.add(2, 1, 10, 1);
        r.add(3, 1, 10, 1);
        RdmDmxConflictCheck check(&r.registry, &r.control);
        check.startConflictCheck();
        // Within a channel the entry made last comes first.
        QCOMPARE(
            lines(check),
            (QStringList{"Start check", "7f:f7:00:00:00:03 conflicts with 7f:f7:00:00:00:02 : Univ 1 - Ch 10",
                         "7f:f7:00:00:00:02 conflicts with 7f:f7:00:00:00:01 : Univ 1 - Ch 10",
                         "Found 3 conflicting UIDs", "Finished"}));
        QCOMPARE(check.conflictingDevices().size(), 3);
        QVERIFY(resolve(check)->isEnabled());
        auto* progress = check.findChild<QProgressBar*>(QStringLiteral("progressBar"));
        // Three devices plus the one universe they are on.
        QCOMPARE(progress->maximum(), 3 + 1);
        QCOMPARE(progress->value(), progress->maximum());
        QVERIFY(check.findChild<QLabel*>(QStringLiteral("statusLabel"))->text().isEmpty());
    }

    // The root covers channels 1 to 4 and the sub-device 4 to 5, so they meet on channel 4. Both
    // sides are logged with the same UID, and the device is counted and listed once.
    void rootAndSubDeviceOverlap()
    {
        Registry r;
        RdmDevice* device = r.add(1, 2, 1, 4);
        device->setSubDeviceCount(1);
        device->createSubDevice(1);
        RdmSubDevice* sub = device->subDevice(1);
        QVERIFY(sub);
        sub->setDmxStartAddress(4);
        sub->setDmxFootprint(2);
        RdmDmxConflictCheck check(&r.registry, &r.control);
        check.startConflictCheck();
        QCOMPARE(
            lines(check),
            (QStringList{"Start check", "7f:f7:00:00:00:01 conflicts with 7f:f7:00:00:00:01 : Univ 2 - Ch 4",
                         "Found 1 conflicting UID", "Finished"}));
        QCOMPARE(check.conflictingDevices(), QList<RdmDevice*>{device});
    }

    // Footprints run on past 512 instead of being cut there: the devices cover 510 to 513 and 512
    // to 513, so channel 513 is reported as a conflict too. Border lines come ahead of the
    // conflict lines, and two shared channels still count as two UIDs.
    void pastTheBorder()
    {
        Registry r;
        r.add(1, 1, 510, 4);
        r.add(2, 1, 512, 2);
        RdmDmxConflictCheck check(&r.registry, &r.control);
        check.startConflictCheck();
        // The run of blanks is part of the logged text, and the lines are compared exactly.
        const QString blanks(26, QLatin1Char(' '));
        QCOMPARE(
            lines(check),
            (QStringList{"Start check",
                         "7f:f7:00:00:00:01, sub device 0 exceeds the border of 512" + blanks + "channels",
                         "7f:f7:00:00:00:02, sub device 0 exceeds the border of 512" + blanks + "channels",
                         "7f:f7:00:00:00:02 conflicts with 7f:f7:00:00:00:01 : Univ 1 - Ch 512",
                         "7f:f7:00:00:00:02 conflicts with 7f:f7:00:00:00:01 : Univ 1 - Ch 513",
                         "Found 2 conflicting UIDs", "Finished"}));
    }

    void skippedAndSeparateUniverses_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("footprint");
        QTest::newRow("start 0") << 0 << 4;
        QTest::newRow("no address") << 0xFFFF << 4;
        QTest::newRow("footprint 0") << 1 << 0;
    }

    void skippedAndSeparateUniverses()
    {
        QFETCH(int, start);
        QFETCH(int, footprint);
        Registry r;
        r.add(1, 1, 1, 8);
        r.add(2, 2, 1, 8); // the same addresses on another universe
        // Shares universe 1 with the first device, which covers 1 to 8. Start 0 with footprint 4
        // would reach channels 1 to 3, and footprint 0 sits at channel 1, so a conflict line would
        // appear if either were not skipped.
        r.add(3, 1, quint16(start), quint16(footprint));
        RdmDmxConflictCheck check(&r.registry, &r.control);
        check.startConflictCheck();
        QCOMPARE(lines(check), (QStringList{"Start check", "Finished"}));
        auto* progress = check.findChild<QProgressBar*>(QStringLiteral("progressBar"));
        // Three devices plus two universes: the skipped device still counts as a step, so the bar
        // reaches its end.
        QCOMPARE(progress->maximum(), 3 + 2);
        QCOMPARE(progress->value(), 5);
    }

    void clearedRegistryDisablesResolve()
    {
        Registry r;
        r.add(1, 1, 10, 2);
        r.add(2, 1, 11, 2);
        RdmDmxConflictCheck check(&r.registry, &r.control);
        check.startConflictCheck();
        QVERIFY(resolve(check)->isEnabled());
        // The devices cover 10 to 11 and 11 to 12, so channel 11 has filled the conflict list.
        // Clearing the registry has to empty that list and disable Resolve at once, as no event
        // loop runs before the next lines look.
        r.registry.clear();
        QVERIFY(!resolve(check)->isEnabled());
        QVERIFY(check.conflictingDevices().isEmpty());
    }

    // Without explicit sources the check works on what the application installed.
    void installedSources()
    {
        Registry r;
        r.add(1, 1, 10, 2);
        r.add(2, 1, 10, 2);
        RdmDmxConflictCheck::install(&r.registry, &r.control);
        RdmDmxConflictCheck check;
        check.startConflictCheck();
        QVERIFY(lines(check).contains(QStringLiteral("Found 2 conflicting UIDs")));
        // The installed pointers refer to this test's local registry, so they are taken back
        // before it goes out of scope.
        RdmDmxConflictCheck::install(nullptr, nullptr);
    }
};

QTEST_MAIN(TestRdmConflictCheck)
#include "tst_rdmconflictcheck.moc"
