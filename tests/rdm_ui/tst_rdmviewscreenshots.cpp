// The RDM endpoint, sensor and status-message views, the control panel and the patch window as the
// operator sees them, in day and night style: every title and header shown whole. With
// ORVINET_SCREENSHOT_DIR set, PNGs to look at (of the whole screen where a window manager runs).
#include "DisplayStyle.h"
#include "RdmActionDialogBoxes.h"
#include "RdmDeviceControlWidget.h"
#include "RdmEndpointTreeModel.h"
#include "RdmEndpointTreeWidget.h"
#include "RdmSensor.h"
#include "RdmSensorDefinition.h"
#include "RdmSensorTable.h"
#include "RdmSensorTableModel.h"
#include "RdmSensorWidget.h"
#include "RdmStatusMessage.h"
#include "RdmStatusMsgWidget.h"
#include "RdmUiHarness.h"
#include "ScreenScreenshot.h"
#include "ScreenshotSupport.h"

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLocale>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Every header text of the view fits its section.
bool headersFit(QHeaderView* header)
{
    // The header's own font is measured, since a style can give headers another font than the
    // view's cells.
    const QFontMetrics metrics(header->font());
    // sectionSize and headerData both take the logical index, so text and width stay paired when
    // the columns have been reordered. A hidden section has size 0 and fails the check.
    for (int section = 0; section < header->count(); ++section) {
        const QString text = header->model()->headerData(section, header->orientation()).toString();
        // The 8 pixels are room beside the text: a text 60 pixels wide passes in a section of 68
        // and fails in one of 67, as 60 + 8 > 67.
        if (metrics.horizontalAdvance(text) + 8 > header->sectionSize(section))
            return false;
    }
    // A header without sections passes too, so a caller that depends on certain columns has to
    // check them itself.
    return true;
}

// Runs a tool window through the real dialogs; once it shows, act() works on it, then it closes.
void whileOpen(RdmActionDialogs::ToolWindow kind, const QList<RdmDevice*>& devices, RdmControl* control,
               const std::function<void(QDialog*)>& act)
{
    // The poll timer has to run before openToolWindow is called. That call comes back after the
    // window has closed, so act can only be reached from the event loop that runs meanwhile.
    QTimer poll;
    poll.setInterval(50);
    bool done = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Ticks before the window is modal and visible do nothing, and so do ticks after act has
        // been started.
        if (done || !dialog || !dialog->isVisible())
            return;
        // Set before the wait, not after it: qWait runs the event loop, the timer goes on firing
        // every 50 ms, and a later tick would otherwise start act a second time while the first is
        // still at work.
        done = true;
        // Gives the window time to lay out and paint itself before act measures or photographs it.
        QTest::qWait(200);
        act(dialog);
        // A QVERIFY that fails inside act returns from act alone, so the window is still closed
        // here and the test does not hang in it.
        dialog->close();
    });
    poll.start();
    RdmActionDialogBoxes boxes;
    boxes.openToolWindow(kind, devices, control);
    // Fails when the window never showed as a modal dialog, in which case act and its checks did
    // not run. A failure returns from this helper, not from the calling test.
    QVERIFY(done);
}

// A device with something on most tabs of the control panel: texts, a dimmer, sensors.
void furnish(RdmUiHarness& h, RdmSensorDefinition& temperature, RdmSensorDefinition& fan)
{
    // The texts are filed under the device's model key, so the key must have its final value
    // before they are added.
    h.catalogue.addManufacturer(h.dev->modelKey(), QStringLiteral("Korvale"));
    h.catalogue.addModel(h.dev->modelKey(), QStringLiteral("Dimmer 12"));
    h.catalogue.addSoftwareVersionLabel(h.dev->modelKey(), QStringLiteral("6.0.2"));
    h.dev->setLabel(QStringLiteral("Rack 7 dimmers"));
    h.dev->setDmxStartAddress(101);
    // Two sensors are declared before sensor(0) and sensor(1) receive their definitions below.
    h.dev->setSensorCount(2);
    temperature.setDescription(QStringLiteral("Lamp temperature"));
    temperature.setUnit(1);
    temperature.setRangeMin(-40);
    temperature.setRangeMax(160);
    temperature.setNormalMin(0);
    temperature.setNormalMax(110);
    temperature.setRecordedValueSupport(0x02);
    fan.setDescription(QStringLiteral("Fan speed"));
    fan.setUnit(0x0B);
    fan.setRangeMin(0);
    fan.setRangeMax(32766);
    fan.setNormalMin(0);
    // An extreme case for the gauge: the normal band spans 1 unit of a range of 32766, which is
    // less than a pixel in a window of ordinary width.
    fan.setNormalMax(1);
    // The sensors get the addresses of the caller's objects, so both definitions must live as long
    // as the device may use them.
    h.dev->sensor(0)->setDefinition(&temperature);
    h.dev->sensor(1)->setDefinition(&fan);
}

// A harness whose device is furnished as above, with the sensor definitions it points to.
struct FurnishedHarness
{
    // The body runs when all three members have been built, so furnish can already use the
    // definitions.
    FurnishedHarness() { furnish(h, temperature, fan); }
    // Has to stay the first member: members are initialised in the order of declaration, and both
    // definitions read h.dev->modelKey() while they are built.
    RdmUiHarness h;
    RdmSensorDefinition temperature{h.dev->modelKey(), 0};
    RdmSensorDefinition fan{h.dev->modelKey(), 1};
};

} // namespace

// QtTest runs each private slot as a test, and its _data slot supplies the rows. Every test here
// takes its rows from gauges_data, so it runs once for day and once for night. The single views
// are shown directly, while the control panel and patch window are opened through whileOpen, with
// the checks inside the callback.
class TestRdmViewScreenshots : public QObject
{
    Q_OBJECT

private slots:
    // The rows are shared: the other _data slots call this one, so a row added here runs in every
    // test and needs a picture name of its own in each.
    void gauges_data()
    {
        QTest::addColumn<bool>("day");
        QTest::newRow("day") << true;
        QTest::newRow("night") << false;
    }

    // Three gauges stand one above the other: one with range, normal range and recorded values,
    // one without recorded-value support, and one whose range has not been set.
    void gauges()
    {
        QFETCH(bool, day);
        // Declared ahead of the widgets, so they are created under this look and are destroyed
        // before it.
        ScreenshotLook style(day);
        RdmContainer catalogue;
        auto normal = std::make_unique<RdmSensorDefinition>(0, 0);
        normal->setDescription(QStringLiteral("Lamp temperature"));
        normal->setUnit(1);
        normal->setRangeMin(-40);
        normal->setRangeMax(160);
        normal->setNormalMin(0);
        normal->setNormalMax(110);
        normal->setRecordedValueSupport(0x02);
        // Recorded-value support is not set for this definition, although the update below passes
        // 228 and 236 along with the value 230.
        auto noBlue = std::make_unique<RdmSensorDefinition>(0, 1);
        noBlue->setDescription(QStringLiteral("Supply voltage"));
        noBlue->setUnit(5);
        noBlue->setPrefix(0x13);
        noBlue->setRangeMin(0);
        noBlue->setRangeMax(300);
        noBlue->setNormalMin(0);
        noBlue->setNormalMax(240);
        // Neither range nor normal range is set, and its sensor gets no update, so the gauge has
        // nothing to build a scale from.
        auto unread = std::make_unique<RdmSensorDefinition>(0, 2);
        unread->setDescription(QStringLiteral("Fan speed"));
        unread->setUnit(0x0B);
        RdmSensor first, second, third;
        first.setDefinition(normal.get());
        first.update(72, 20, 95, 0);
        second.setDefinition(noBlue.get());
        second.update(230, 228, 236, 0);
        third.setDefinition(unread.get());

        QWidget panel;
        auto* layout = new QVBoxLayout(&panel);
        QList<RdmSensorWidget*> gauges;
        for (RdmSensor* sensor : {&first, &second, &third}) {
            // The panel is the parent and deletes the gauges; the list merely keeps them in sensor
            // order for the checks by index.
            gauges << new RdmSensorWidget(sensor, &panel, &catalogue);
            layout->addWidget(gauges.last());
        }
        panel.resize(480, 260);
        panel.show();
        // Widths are final once the window has been laid out and exposed, so the titles are
        // measured after this.
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        for (RdmSensorWidget* gauge : qAsConst(gauges)) {
            // The title needs 13 pixels besides its own width, and the comparison is strict: a
            // title of 200 pixels needs a gauge at least 214 wide.
            QVERIFY2(gauge->fontMetrics().horizontalAdvance(gauge->title()) + 13 < gauge->width(),
                     qPrintable(gauge->title()));
        }
        QVERIFY(gauges.at(0)->drawsScale());
        QVERIFY(gauges.at(1)->drawsScale());
        // Without a range the gauge must leave out its scale.
        QVERIFY(!gauges.at(2)->drawsScale());
        saveScreenshot(&panel,
                       day ? QStringLiteral("rdm_gauges_day.png") : QStringLiteral("rdm_gauges_night.png"));
    }

    void sensorTable_data() { gauges_data(); }

    void sensorTable()
    {
        QFETCH(bool, day);
        ScreenshotLook style(day);
        RdmUiHarness h;
        h.dev->setLabel(QStringLiteral("Rack 1"));
        h.dev->setDmxStartAddress(101);
        // The count and the number are different things: the device has one sub-device, and that
        // one carries number 3.
        h.dev->setSubDeviceCount(1);
        h.dev->createSubDevice(3);
        h.dev->subDevice(3)->setSensorCount(1);
        RdmSensorDefinition temperature(h.dev->modelKey(), 0);
        temperature.setDescription(QStringLiteral("Lamp temperature"));
        temperature.setUnit(1);
        temperature.setRangeMin(-40);
        temperature.setRangeMax(160);
        temperature.setNormalMax(110);
        h.dev->sensor(0)->setDefinition(&temperature);
        h.dev->sensor(0)->update(72, 20, 95, 0);
        // Root device and sub-device share one definition, but the root sensor alone has a
        // reading, so the table shows a row with values and one without.
        h.dev->subDevice(3)->sensor(0)->setDefinition(&temperature);
        RdmSensorTable table(&h.control);
        // The window is made as wide as all columns together plus 40 pixels, so that no column is
        // cut off in the picture.
        table.resize(table.table()->horizontalHeader()->length() + 40, 200);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QHeaderView* header = table.table()->horizontalHeader();
        QCOMPARE(header->count(), 16);
        // Both rows are collected because the check does not rely on the order in which the proxy
        // sorts them.
        const QStringList rows{table.proxy()->index(0, 1).data().toString(),
                               table.proxy()->index(1, 1).data().toString()};
        QVERIFY(rows.contains(QStringLiteral("7f:f7:00:00:00:01 / 3")));
        saveScreenshot(&table, day ? QStringLiteral("rdm_sensor_table_day.png")
                                   : QStringLiteral("rdm_sensor_table_night.png"));
    }

    void endpointTab_data() { gauges_data(); }

    void endpointTab()
    {
        QFETCH(bool, day);
        ScreenshotLook style(day);
        RdmUiHarness h;
        // Set before the widget is built, so the control can supply the tree model for it.
        h.control.setEndpointModelFactory(&RdmEndpointTreeModel::create);
        RdmDevice* a = h.addDevice(1, 0x0100, {});
        RdmDevice* b = h.addDevice(2, 0x0200, {});
        h.catalogue.addModel(a->modelKey(), QStringLiteral("Dimmer 12"));
        h.catalogue.addModel(b->modelKey(), QStringLiteral("Moving head"));
        a->setDmxStartAddress(7);
        // 0xFFFF stands for a device without a start address: the view shows it as "NA", while
        // address 7 is padded to "007".
        b->setDmxStartAddress(0xFFFF);
        RdmEndpointInfo* endpoint = h.dev->endpoint(1);
        endpoint->setLabel(QStringLiteral("Port A"));
        endpoint->setUniverse(3);
        endpoint->addDevice(a->uid());
        endpoint->addDevice(b->uid());
        RdmEndpointTreeWidget widget(h.dev, h.dev, &h.control);
        widget.resize(widget.view()->header()->length() + 140, 200);
        widget.show();
        widget.view()->expandAll();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        // Read through the proxy, so the rows are compared in the order the operator sees, with
        // the children below the first endpoint row.
        const QModelIndex top = widget.proxy()->index(0, 0);
        QCOMPARE(widget.proxy()->rowCount(top), 2);
        QCOMPARE(widget.proxy()->index(0, 1, top).data().toString(), QStringLiteral("007 (Dimmer 12)"));
        QCOMPARE(widget.proxy()->index(1, 1, top).data().toString(), QStringLiteral("NA (Moving head)"));
        QVERIFY(headersFit(widget.view()->header()));
        saveScreenshot(&widget, day ? QStringLiteral("rdm_endpoints_day.png")
                                    : QStringLiteral("rdm_endpoints_night.png"));
    }

    void statusView_data() { gauges_data(); }

    void statusView()
    {
        QFETCH(bool, day);
        ScreenshotLook style(day);
        RdmUiHarness h;
        // The two %d are filled from the message's two values in order: 2 and 0 give "Fan 2 at 0
        // rpm".
        h.catalogue.addStatusIdDescription(h.dev->modelKey(), 0x8001, QStringLiteral("Fan %d at %d rpm"));
        h.dev->addStatusMessage(new RdmStatusMessage(0, 0x02, 0x0001, 0, 0, 0));
        h.dev->addStatusMessage(new RdmStatusMessage(0, 0x03, 0x8001, 1, 1200, 0));
        h.dev->addStatusMessage(new RdmStatusMessage(0, 0x04, 0x8001, 2, 0, 0));
        RdmStatusMsgWidget widget(h.dev);
        widget.resize(640, 200);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QCOMPARE(widget.model()->columnCount(), 4);
        // The message added last is expected in the top row.
        QCOMPARE(widget.view()->model()->index(0, 3).data().toString(), QStringLiteral("Fan 2 at 0 rpm"));
        QVERIFY(headersFit(widget.view()->header()));
        // Time, type and UID are shown whole.
        const QFontMetrics metrics(widget.view()->font());
        // The loop stops before column 3, the message text, which may be longer than its column.
        for (int column = 0; column < 3; ++column) {
            for (int row = 0; row < widget.view()->model()->rowCount(); ++row) {
                const QString text = widget.view()->model()->index(row, column).data().toString();
                QVERIFY2(metrics.horizontalAdvance(text) < widget.view()->columnWidth(column),
                         qPrintable(text));
            }
        }
        saveScreenshot(&widget,
                       day ? QStringLiteral("rdm_status_day.png") : QStringLiteral("rdm_status_night.png"));
    }

    void controlPanelTabs_data() { gauges_data(); }

    // The control panel as the device list opens it: every tab, by day and by night.
    void controlPanelTabs()
    {
        QFETCH(bool, day);
        ScreenshotLook style(day);
        FurnishedHarness furnished;
        RdmUiHarness& h = furnished.h;
        h.dev->sensor(0)->update(72, 20, 95, 0);
        h.dev->sensor(1)->update(0, 0, 1, 0);
        // Indexed by tab number for the file names, so it must follow the panel's tab order and
        // hold at least TabCount entries; a new tab needs its name here at the same position.
        const char* names[] = {"info",    "dmx",    "sensor",  "dimmer",   "power",
                               "display", "config", "control", "endpoint", "custom"};
        whileOpen(RdmActionDialogs::ToolWindow::ControlPanel, {h.dev}, &h.control, [&](QDialog* dialog) {
            auto* panel = dialog->findChild<RdmDeviceControlWidget*>();
            QVERIFY(panel);
            // A tab bar narrower than its size hint would scroll or cut its tabs. That is accepted
            // solely on screens less than 1000 pixels wide, where the panel may not fit.
            QVERIFY(panel->tabs()->tabBar()->width() >= panel->tabs()->tabBar()->sizeHint().width() ||
                    QGuiApplication::primaryScreen()->availableGeometry().width() < 1000);
            for (int tab = 0; tab < RdmDeviceControlWidget::TabCount; ++tab) {
                panel->tabs()->setCurrentIndex(tab);
                saveScreenScreenshot(dialog, QStringLiteral("rdm_panel_window_%1_%2.png")
                                                 .arg(QLatin1String(names[tab]),
                                                      day ? QStringLiteral("day") : QStringLiteral("night")));
            }
        });
    }

    void sensorTabAfterRefresh_data() { gauges_data(); }

    // The Sensor tab reads its sensors when shown; the answers redraw the gauges, whose tool tips
    // say when they were read.
    void sensorTabAfterRefresh()
    {
        QFETCH(bool, day);
        ScreenshotLook style(day);
        FurnishedHarness furnished;
        RdmUiHarness& h = furnished.h;
        whileOpen(RdmActionDialogs::ToolWindow::ControlPanel, {h.dev}, &h.control, [&](QDialog* dialog) {
            auto* panel = dialog->findChild<RdmDeviceControlWidget*>();
            QVERIFY(panel);
            // Throws away what opening the panel has queued, so that the count below covers only
            // the requests caused by showing the Sensor tab.
            h.drainRequests();
            panel->tabs()->setCurrentIndex(RdmDeviceControlWidget::SensorTab);
            int reads = 0;
            for (const DrainedRequest& request : h.drainRequests()) {
                // Counts the reads of 0x0201. Their data byte names the sensor, and the matching
                // sensor is updated at once as if the device had answered.
                if (request.is(RdmUiHarness::Get, 0x0201)) {
                    ++reads;
                    // The device's answers, as the decoder stores them.
                    if (request.data == QByteArray::fromHex("00"))
                        h.dev->sensor(0)->update(81, 20, 95, 0);
                    else
                        h.dev->sensor(1)->update(1, 0, 1, 0);
                }
            }
            QCOMPARE(reads, 2);
            // Searched within the Sensor page, so gauges elsewhere in the panel would not be
            // counted.
            const QList<RdmSensorWidget*> gauges =
                panel->page(RdmDeviceControlWidget::SensorTab)->findChildren<RdmSensorWidget*>();
            QCOMPARE(gauges.size(), 2);
            // The expected time is formatted with the same default locale and short format, so the
            // check holds whatever locale the machine uses.
            QVERIFY(gauges.at(0)->toolTip().contains(
                QLocale().toString(h.dev->sensor(0)->readAt(), QLocale::ShortFormat)));
            // No mouse hovers over the gauge in a test, so the tip is opened by hand, 40 pixels
            // below the gauge's lower edge.
            QToolTip::showText(gauges.at(0)->mapToGlobal(QPoint(60, gauges.at(0)->height() + 40)),
                               gauges.at(0)->toolTip(), gauges.at(0));
            saveScreenScreenshot(dialog, day ? QStringLiteral("rdm_panel_sensor_refreshed_day.png")
                                             : QStringLiteral("rdm_panel_sensor_refreshed_night.png"));
            // Closed before the window goes, so the tip cannot linger into the next picture.
            QToolTip::hideText();
        });
    }

    void patchWindow_data() { gauges_data(); }

    // The patch window of a device whose UID ends in "0": the whole UID in the group box title.
    void patchWindow()
    {
        QFETCH(bool, day);
        ScreenshotLook style(day);
        RdmUiHarness h;
        // Leaves the device added below as the one under test, without the harness's own.
        h.dropFixtureDevice();
        RdmDevice* device = h.addDevice(0x10, 0x0010, {0x00F0});
        device->setDmxStartAddress(1);
        device->setDmxFootprint(12);
        whileOpen(RdmActionDialogs::ToolWindow::Patch, {device}, &h.control, [&](QDialog* dialog) {
            // Found by object name, so the form has to keep the name "groupBox".
            auto* box = dialog->findChild<QGroupBox*>(QStringLiteral("groupBox"));
            QVERIFY(box);
            // Compared in full: the last digit of the UID is "0", and a title that dropped it
            // would end in ":1".
            QCOMPARE(box->title(), QStringLiteral("RDM device : 7f:f7:00:00:01:10"));
            QVERIFY(dialog->windowTitle().contains(QStringLiteral("7f:f7:00:00:01:10")));
            saveScreenScreenshot(dialog, day ? QStringLiteral("rdm_patch_window_uid0_day.png")
                                             : QStringLiteral("rdm_patch_window_uid0_night.png"));
        });
    }
};

// Supplies main with a QApplication, which the widgets need. The moc include below is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestRdmViewScreenshots)
#include "tst_rdmviewscreenshots.moc"
