// The RDM device list in a dock with a device in every state, a patch mark and its open menu, and
// the RDM message log under it, in day and night style. With ORVINET_SCREENSHOT_DIR set, PNGs to
// look at.
#include "DisplayStyle.h"
#include "RdmDeviceTreeModel.h"
#include "RdmDeviceTreeWidget.h"
#include "RdmErrorLog.h"
#include "RdmUiHarness.h"
#include "ScreenshotSupport.h"

#include <QApplication>
#include <QDockWidget>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QMenu>
#include <QSortFilterProxyModel>
#include <QTextEdit>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

// Puts the device tree and the message log into two docks of one main window, brings four devices
// into different states and saves a picture of the window and one of the context menu. The data
// function runs the single test body twice, once per style. Devices, catalogue texts and log lines
// are set before the window is shown, and a row is selected before the menu is built, because the
// menu's entries depend on the selection. Along the way the dock title and the width of the menu
// entries are checked.
class TestDeviceTreeScreenshots : public QObject
{
    Q_OBJECT

private slots:
    void windowMenuAndLog_data()
    {
        QTest::addColumn<bool>("day");
        QTest::newRow("day") << true;
        QTest::newRow("night") << false;
    }

    void windowMenuAndLog()
    {
        QFETCH(bool, day);
        ScreenshotLook style(day);
        RdmUiHarness h;
        h.dropFixtureDevice();
        const QList<quint16> all{0x00E0, 0x0343, 0x0641, 0x0640, 0x1040, 0x0403, 0x0500, 0x0501,
                                 0x0600, 0x0601, 0x0602, 0x0090, 0x1001, 0x1010, 0x1000};
        QMainWindow main;
        auto* dock = new QDockWidget(QStringLiteral("RDM Devices"), &main);
        auto* holder = new QWidget(dock);
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* window = new RdmDeviceTreeWidget(&h.control, nullptr, holder);
        layout->addWidget(window);
        dock->setWidget(holder);
        main.addDockWidget(Qt::TopDockWidgetArea, dock);
        auto* logDock = new QDockWidget(QStringLiteral("RDM error log"), &main);
        auto* log = new RdmErrorLog(1, logDock);
        logDock->setWidget(log);
        main.addDockWidget(Qt::BottomDockWidgetArea, logDock);
        main.setCentralWidget(new QWidget(&main));

        // Index i of both arrays belongs to one device: the third gets state 1 and start address
        // 0xFFFF. Two devices have state 2, and these are the 2 of 4 in the dock title.
        const int states[] = {2, 2, 1, 3};
        const int starts[] = {1, 17, 0xFFFF, 0};
        QList<RdmDevice*> devices;
        for (int i = 0; i < 4; ++i) {
            RdmDevice* device = h.addDevice(quint8(i + 1), 0x0100, all);
            device->setLabel(QStringLiteral("Dimmer %1").arg(i + 1));
            // Address 0xFFFF goes with a footprint of 0. The first two devices take 1 to 16 and 17
            // to 32, so they do not overlap.
            device->setDmxFootprint(starts[i] == 0xFFFF ? 0 : 16);
            device->setDmxStartAddress(quint16(starts[i]));
            device->setOnlineState(states[i]);
            devices << device;
        }
        const quint64 key = devices.first()->modelKey();
        h.catalogue.addPersonality(key, 1, 16, QStringLiteral("16 bit"));
        h.catalogue.addDimmerCurveDescription(key, 1, 1, QStringLiteral("Linear"));
        h.catalogue.addLockStateDescription(key, 0, QStringLiteral("Unlocked"));
        for (RdmDevice* device : devices) {
            device->setDmxPersTot(1);
            device->setDmxPersonality(1);
        }
        devices.at(0)->setPatchMark(1);
        devices.at(1)->setPatchMark(2);
        // The title may lag behind the setters above, so the macro runs the event loop until it
        // matches or the wait runs out.
        QTRY_COMPARE(dock->windowTitle(), QStringLiteral("RDM Devices (2/4)"));

        log->processLogMessage(QStringLiteral("7f:f7:00:00:01:02: NACK reason: Unknown PID"), 2);
        log->processLogMessage(QStringLiteral("Queue of 127.0.0.2 port 2 is full"), 1);
        log->processLogMessage(QStringLiteral("Discovery of 127.0.0.2 finished"), 3);

        main.resize(1700, 520);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // Row 0 is the first row as the proxy sorts, which need not be the first device added.
        window->treeView()->selectionModel()->select(window->proxy()->index(0, 0),
                                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const QString suffix = day ? QStringLiteral("_day.png") : QStringLiteral("_night.png");
        saveScreenshot(&main, QStringLiteral("rdm_device_tree") + suffix);

        // The caller owns the menu. Declared after the main window, it is destroyed before it.
        std::unique_ptr<QMenu> menu(window->buildContextMenu(nullptr));
        // popup() returns at once, where exec() would block the test until the menu is closed.
        menu->popup(main.mapToGlobal(QPoint(200, 120)));
        QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
        // Every entry's text fits the menu.
        for (QAction* action : menu->actions()) {
            // The comparison below is strict, so a text exactly as wide as its entry fails too.
            const QRect rect = menu->actionGeometry(action);
            QVERIFY2(menu->fontMetrics().horizontalAdvance(action->text()) < rect.width(),
                     qPrintable(action->text()));
        }
        saveScreenshot(menu.get(), QStringLiteral("rdm_device_menu") + suffix);
        menu->close();
    }
};

QTEST_MAIN(TestDeviceTreeScreenshots)
#include "tst_devicetreescreenshots.moc"
