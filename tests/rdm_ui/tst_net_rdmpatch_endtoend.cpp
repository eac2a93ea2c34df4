// The patch window against a responder of the scripted fake node: the patch arrives as SET
// DMX_START_ADDRESS, and once the responder has acknowledged it the window shows the new address.
// Also the screenshots of the patch window and of the conflict check, by day and by night.
#include "ArtNetMetaTypes.h"
#include "DisplayStyle.h"
#include "FakeNodeProcess.h"
#include "RdmDevice.h"
#include "RdmDmxConflictCheck.h"
#include "RdmNetRig.h"
#include "RdmPatchWidget.h"
#include "RdmSlotFixture.h"
#include "ScreenshotSupport.h"

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>

// Checks the patch window in two settings. The first test sends a patch through the controller to
// a node process and follows it from the SET to the answer and back to the window's label. The
// second needs no node process: it sets up two overlapping devices in a fixture and renders the
// patch window and the conflict check once per style. Both find the window's widgets by object
// name, so renaming one in the form makes the lookup return null.
class TestNetRdmPatchEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The default QSettings constructor derives its storage place from these two names, so
        // they have to be set first; the test's own application name keeps clear() away from the
        // settings of other programs.
        QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
        QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor tst_net_rdmpatch_endtoend"));
        registerArtNetMetaTypes();
        Q_INIT_RESOURCE(resources); // the night style's check box pictures and the form's icons
        QSettings settings;
        settings.clear();
        settings.setValue(QStringLiteral("RdmTimingPref/outletTrafficTime"), 20);
        settings.setValue(QStringLiteral("RdmTimingPref/keepAlive"), false);
    }

    void patchReachesTheResponder()
    {
        // The skip sits here and not in initTestCase, so the screenshots are still made where
        // Python is absent.
        if (FakeNodeProcess::python().isEmpty())
            QSKIP("python3 is not installed");
        FakeNodeProcess fake;
        QVERIFY2(fake.start(config({node("127.0.0.2", 0, 0, {port(1, 0, {quiet("7ff700000001")})})})),
                 qPrintable(fake.error()));
        RdmNetRig rig;
        QVERIFY(rig.start());
        QVERIFY(rig.registerDevices(QStringLiteral("127.0.0.2"), 1));
        RdmDevice* device = rig.registry.deviceList().first();
        // Footprint and start address are set by hand, so the window opens on a known address.
        // Address 1 differs from the 300 patched below, and eight slots from 300 end at 307,
        // inside the universe.
        device->setDmxFootprint(8);
        device->setDmxStartAddress(1);
        QList<RdmDevice*> devices{device};
        RdmPatchWidget widget(devices, rig.control.get());
        widget.findChild<QSpinBox*>(QStringLiteral("dmxStartSpinBox"))->setValue(300);
        widget.findChild<QPushButton*>(QStringLiteral("patchButton"))->click();
        // Class 0x31 is the response to a SET, so this waits for the node's answer and not merely
        // for the request. The lambda is called again at each poll and reads the log anew.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&fake] {
                for (const QJsonObject& e : fake.entries(QStringLiteral("answer"))) {
                    if (e["pid"].toInt() == 0x00F0 && e["cc"].toInt() == 0x31)
                        return true;
                }
                return false;
            }(),
            10000);
        // Without this flag the loop would pass silently if no matching SET were in the log,
        // because the comparison inside would not run.
        bool set = false;
        for (const QJsonObject& e : fake.entries(QStringLiteral("rdm"))) {
            if (e["pid"].toInt() == 0x00F0 && e["cc"].toInt() == 0x30) {
                // 300 is 0x012C, sent as two bytes with the high byte first.
                QCOMPARE(e["data"].toString(), QStringLiteral("012c"));
                set = true;
            }
        }
        QVERIFY(set);
        // The acknowledged address is shown within the refresh period.
        QTRY_COMPARE_WITH_TIMEOUT(widget.findChild<QLabel*>(QStringLiteral("actDmxStart"))->text(),
                                  QStringLiteral("300"), 3000);
        QVERIFY(fake.stop());
    }

    void screenshots()
    {
        RdmSlotFixture rig;
        // The two devices overlap on purpose: 16 slots from 101 cover 101-116, and 8 slots from
        // 110 cover 110-117, so 110-116 are claimed twice. That is what the conflict check has to
        // report as two UIDs.
        rig.dev->setDmxFootprint(16);
        rig.dev->setDmxStartAddress(101);
        const quint8 bytes[6] = {0x7F, 0xF7, 0, 0, 0, 2};
        auto* second = new RdmDevice(&rig.node, 2, 0x0123, QStringLiteral("7f:f7:00:00:00:02"), bytes,
                                     nullptr, &rig.catalogue);
        rig.registry.addDevice(second->uid(), second);
        second->setDmxFootprint(8);
        second->setDmxStartAddress(110);
        // Stored before the window is built; the check on levelBox below expects the window to
        // open with it ticked.
        QSettings().setValue(QStringLiteral("RdmPatchWidget/OverRule"), true);
        // Saved before the loop replaces the application's palette, and put back at the end so
        // that the night colours do not leak into later code.
        const QPalette dayPalette = QApplication::palette();
        for (const bool day : {true, false}) {
            qApp->setPalette(day ? dayPalette : DisplayStyle::nightPalette());
            qApp->setStyleSheet(day ? QString() : DisplayStyle::nightStyleSheet());
            const QString suffix = day ? QStringLiteral("_day.png") : QStringLiteral("_night.png");
            QList<RdmDevice*> devices{rig.dev, second};
            // As the opening sequence hosts it: a tool dialog with a size grip.
            QDialog host;
            // The dialog owns the patch widget and lives for one pass, so both are built anew
            // after the style has changed.
            auto* patch = new RdmPatchWidget(devices, &rig.control, &host);
            auto* layout = new QVBoxLayout;
            layout->addWidget(patch);
            host.setLayout(layout);
            host.setWindowFlags(Qt::Tool);
            host.setSizeGripEnabled(true);
            host.show();
            QVERIFY(QTest::qWaitForWindowExposed(&host));
            // The form's own size, unless the platform's fonts need more: no text is ever cut.
            QVERIFY(patch->width() >= qMax(477, patch->minimumSizeHint().width()));
            QVERIFY(patch->findChild<QGroupBox*>(QStringLiteral("levelBox"))->isChecked());
            QCOMPARE(patch->findChild<QLabel*>(QStringLiteral("actDmxStart"))->text(), QStringLiteral("101"));
            saveScreenshot(&host, QStringLiteral("rdm_patch_window") + suffix);

            RdmDmxConflictCheck check(&rig.registry, &rig.control);
            check.resize(400, 300);
            check.show();
            QVERIFY(QTest::qWaitForWindowExposed(&check));
            // The log is read straight after this call without waiting, so the check has to finish
            // its work before it returns.
            check.startConflictCheck();
            QVERIFY(check.findChild<QTextEdit*>(QStringLiteral("logEdit"))
                        ->toPlainText()
                        .contains(QStringLiteral("Found 2 conflicting UIDs")));
            saveScreenshot(&check, QStringLiteral("rdm_conflict_check") + suffix);
        }
        qApp->setPalette(dayPalette);
        qApp->setStyleSheet(QString());
    }
};

QTEST_MAIN(TestNetRdmPatchEndToEnd)
#include "tst_net_rdmpatch_endtoend.moc"
