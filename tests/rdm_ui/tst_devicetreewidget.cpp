// The RDM device list window: the device menu as a table of selections, the tool row, the dock
// title, double clicks, select all, and the boxes of the log and the status mail.
#include "RdmActionRecorder.h"
#include "RdmAnswer.h"
#include "RdmDeviceTreeModel.h"
#include "RdmDeviceTreeWidget.h"
#include "RdmDmxModeInfo.h"
#include "RdmPresetInfo.h"
#include "RdmUiHarness.h"
#include "ScreenshotSupport.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtEndian>
#include <QtTest>

namespace {

// Model numbers for addDevice(). The menu table expects the splitter entries for Splitter devices
// that carry mode and preset records, and uses Dimmer and Other as two unlike models with the same
// parameters.
const quint16 Splitter = 0x2B;
const quint16 Dimmer = 0x0100;
const quint16 Other = 0x0200;

// The menu's entries from top to bottom, submenus with their entries in brackets.
QStringList entries(const QMenu* menu)
{
    QStringList list;
    for (QAction* action : menu->actions()) {
        // A submenu becomes one string such as "Lamp [On, Off]", so a whole menu compares with a
        // flat list. Just one level is followed; a submenu inside a submenu would show as its
        // title.
        if (action->menu()) {
            QStringList sub;
            for (QAction* inner : action->menu()->actions())
                sub.append(inner->text());
            list.append(action->text() + QLatin1String(" [") + sub.join(QLatin1String(", ")) +
                        QLatin1Char(']'));
        } else {
            list.append(action->text());
        }
    }
    return list;
}

// Gives the top level alone: a submenu counts by its own title, and what it contains cannot be
// found in this list.
QStringList titles(const QMenu* menu)
{
    QStringList list;
    for (QAction* action : menu->actions())
        list.append(action->text());
    return list;
}

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject
{
public:
    // Keyed by the watched object. A widget that was never painted has no key, and value() then
    // gives 0.
    QHash<QObject*, int> counts;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++counts[watched];
        // False passes the event on, so counting does not keep a widget from being painted.
        return false;
    }
};

// Replaces the selection with the given devices, selecting them in the order of the list, which
// menuEntriesAct() relies on. A device that has no row in the model is left out without notice.
void select(RdmDeviceTreeWidget& window, const QList<RdmDevice*>& devices)
{
    QItemSelectionModel* selection = window.treeView()->selectionModel();
    selection->clearSelection();
    for (RdmDevice* device : devices) {
        for (int row = 0; row < window.model()->rowCount(); ++row) {
            if (window.model()->deviceAt(row) != device)
                continue;
            // deviceAt() counts rows of the source model, while the view selects rows of the
            // sorted proxy. Without the mapping another device could be selected. The Rows flag
            // below widens the one cell to its whole row.
            const QModelIndex index = window.proxy()->mapFromSource(window.model()->index(row, 2));
            selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
}

// Makes a new record with default values on each call, so no two setters are handed the same
// pointer.
RdmDmxModeInfo* modeRecord()
{
    return new RdmDmxModeInfo;
}

} // namespace

// Each test makes its own harness, devices and window, so they can run alone and in any order.
// Devices are changed by setters, by signals of the controller or by answers fed to it as if they
// came from the network. The outcome is read from the window's menu, proxy, bars and buttons, from
// the requests drained from the harness and from the recorder that takes the place of the dialogs.
// Tests that need no dialogs pass null for them. The static critical box is shared by all windows
// and is reset by the test that sets it.
class TestDeviceTreeWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("tst_devicetreewidget")); }

    // The selection is a comma-separated list of names from the test's device table. An entry in
    // neither present nor absent goes unchecked, so a row need not list the whole menu; the empty
    // selection alone is compared in full.
    void menuFollowsTheSelection_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // The order matters: the rows for "old" and "bare" take the first three with mid(0, 3) and
        // expect the fourth, Upgrade firmware, to be present.
        const QStringList splitterEntries{"Set DMX fail mode", "Set DMX startup mode", "Capture snapshot",
                                          "Upgrade firmware"};
        QTest::newRow("nothing") << "" << QStringList{"Mail status"}
                                 << QStringList{"Clear", "Identify", "Patch", "Control", "Messages"};
        // Both devices support the same parameters and have a described personality; they differ
        // in their model. It is therefore the mixed models that remove Personality, not a missing
        // description.
        QTest::newRow("two models") << "dimmer,other" << QStringList{"Clear", "Identify", "Mail status"}
                                    << QStringList{"Personality", "Dimmer curve", "Lock state",
                                                   "Set lock pin"};
        QTest::newRow("one model") << "dimmer,dimmer2"
                                   << QStringList{"Personality", "Dimmer curve", "Lock state", "Set lock pin"}
                                   << splitterEntries;
        // The second device is of the same model but has lock state 1. The choice of a state stays
        // on offer, while the pin entry needs devices that agree in their state.
        QTest::newRow("one model, two lock states")
            << "dimmer,locked" << QStringList{"Personality", "Lock state"} << QStringList{"Set lock pin"};
        // "old" and "new" carry the same records and differ in their version, 4 against 5. At 4
        // only the upgrade is offered, at 5 all four entries.
        QTest::newRow("splitter version 4")
            << "old" << QStringList{"Upgrade firmware"} << QStringList(splitterEntries.mid(0, 3));
        QTest::newRow("splitter version 5") << "new" << splitterEntries << QStringList();
        QTest::newRow("splitter and dimmer") << "new,dimmer" << QStringList() << splitterEntries;
        // Version 7 lies above the 5 that was enough before, but this device is of model 0x2C and
        // has no mode or preset records, so the three entries that go with them stay away.
        QTest::newRow("splitter without records")
            << "bare" << QStringList{"Upgrade firmware"} << QStringList(splitterEntries.mid(0, 3));
        QTest::newRow("parameters") << "dimmer" << QStringList{"Identify Mode",  "Lamp",
                                                               "Display invert", "Display level",
                                                               "Pan invert",     "Tilt invert",
                                                               "Pan/tilt swap",  "Factory defaults",
                                                               "Reset device",   "Power state"}
                                    << QStringList();
        // "new" is added with an empty parameter list. One such device in the selection takes away
        // every entry that "dimmer" alone brings in by its parameters, while Clear remains.
        QTest::newRow("parameters not supported by all")
            << "dimmer,new" << QStringList{"Clear"}
            << QStringList{"Identify Mode", "Lamp",        "Display invert", "Display level",
                           "Pan invert",    "Tilt invert", "Pan/tilt swap",  "Factory defaults",
                           "Reset device",  "Power state"};
    }

    void menuFollowsTheSelection()
    {
        QFETCH(QString, selection);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        RdmUiHarness h;
        h.dropFixtureDevice();
        const QList<quint16> full{0x00E0, 0x0343, 0x0641, 0x0640, 0x1040, 0x0403, 0x0500,
                                  0x0501, 0x0600, 0x0601, 0x0602, 0x0090, 0x1001, 0x1010};
        QHash<QString, RdmDevice*> devices;
        devices["dimmer"] = h.addDevice(1, Dimmer, full);
        devices["dimmer2"] = h.addDevice(2, Dimmer, full);
        devices["locked"] = h.addDevice(3, Dimmer, full);
        devices["other"] = h.addDevice(4, Other, full);
        devices["old"] = h.addDevice(5, Splitter, {}, 4);
        devices["new"] = h.addDevice(6, Splitter, {}, 5);
        devices["bare"] = h.addDevice(7, 0x2C, {}, 7);
        // "bare" is left out of this loop, and its row in the table relies on that.
        for (const char* name : {"old", "new"}) {
            devices[name]->setDmxFailModeInfo(modeRecord());
            devices[name]->setDmxStartupModeInfo(modeRecord());
            devices[name]->setPresetInfo(new RdmPresetInfo);
        }
        const quint64 key = devices["dimmer"]->modelKey();
        // Each of these devices reports one personality, number 1, and the catalogue calls below
        // describe it for both model keys. The splitters get none.
        for (RdmDevice* device :
             {devices["dimmer"], devices["dimmer2"], devices["locked"], devices["other"]}) {
            device->setDmxPersTot(1);
            device->setDmxPersonality(1);
        }
        devices["locked"]->setLockState(1);
        h.catalogue.addPersonality(key, 1, 2, QStringLiteral("Two"));
        h.catalogue.addPersonality(devices["other"]->modelKey(), 1, 2, QStringLiteral("Two"));
        h.catalogue.addDimmerCurveDescription(key, 1, 1, QStringLiteral("Linear"));
        h.catalogue.addLockStateDescription(key, 0, QStringLiteral("Unlocked"));
        h.catalogue.addLockStateDescription(key, 1, QStringLiteral("Locked"));

        RdmDeviceTreeWidget window(&h.control, nullptr);
        QList<RdmDevice*> chosen;
        // For the empty selection split() would otherwise give one empty name, and value() would
        // turn it into a null device.
        for (const QString& name : selection.split(QLatin1Char(','), Qt::SkipEmptyParts))
            chosen.append(devices.value(name));
        select(window, chosen);
        // The menu takes its entries from the selection at the time it is built, so select() has
        // to come first.
        std::unique_ptr<QMenu> menu(window.buildContextMenu());
        const QStringList shown = titles(menu.get());
        for (const QString& entry : present)
            QVERIFY2(shown.contains(entry), qPrintable(entry + " missing from " + shown.join(", ")));
        for (const QString& entry : absent)
            QVERIFY2(!shown.contains(entry), qPrintable(entry + " shown in " + shown.join(", ")));
        // Mail status closes the menu whatever is selected, even when nothing is.
        QCOMPARE(shown.last(), QStringLiteral("Mail status"));
        if (selection.isEmpty())
            QCOMPARE(shown, QStringList({"Mail status"}));
        for (QAction* action : menu->actions()) {
            const QString text = action->text();
            // The prefix covers both the fail mode and the startup mode entry. The comparison
            // works both ways: an entry that gains an icon fails just as one that loses it, so a
            // new entry without an icon has to be added here.
            const bool withoutIcon =
                text == "Identify Mode" || text == "Pan/tilt swap" || text.startsWith("Set DMX");
            QCOMPARE(action->icon().isNull(), withoutIcon);
        }
    }

    // Fixes the complete menu and its order for one device, where the table test checks only that
    // entries are there or not. The three parameters bring in Identify Mode, Lamp and Pan invert;
    // the rest appears without them.
    void wholeMenuOfOneDevice()
    {
        RdmUiHarness h;
        h.dropFixtureDevice();
        RdmDevice* device = h.addDevice(1, Dimmer, {0x1040, 0x0403, 0x0600});
        RdmDeviceTreeWidget window(&h.control, nullptr);
        select(window, {device});
        std::unique_ptr<QMenu> menu(window.buildContextMenu());
        QCOMPARE(entries(menu.get()),
                 QStringList({"Clear", "Identify [On, Off]", "Identify Mode [Quiet, Loud]",
                              "Patch [Patch, Set mark, Clear mark]", "Messages", "Refresh", "Control",
                              "Lamp [On, Off]", "Pan invert [On, Off]", "Mail status"}));
    }

    // Triggers entries with two devices selected and checks which requests go out, in which order,
    // and for which device a window is opened.
    void menuEntriesAct()
    {
        RdmUiHarness h;
        h.dropFixtureDevice();
        RdmDevice* a = h.addDevice(1, Dimmer, {0x1000, 0x0090});
        RdmDevice* b = h.addDevice(2, Dimmer, {0x1000, 0x0090});
        RdmActionRecorder dialogs;
        RdmDeviceTreeWidget window(&h.control, &dialogs);
        // Set before an entry is triggered, as the test expects the factory reset to be sent and
        // not held back by a question.
        dialogs.yes = true;
        // b is selected before a, against the order in which they were added. The checks below
        // expect b first, so the entries follow the order of selection and not that of the list.
        select(window, {b, a});
        std::unique_ptr<QMenu> menu(window.buildContextMenu());
        h.mark(a);
        // Entries are triggered directly, without showing the menu. Identify is a submenu, so its
        // first entry, On, is the one to trigger.
        for (QAction* action : menu->actions()) {
            if (action->text() == QLatin1String("Identify"))
                action->menu()->actions().first()->trigger();
            if (action->text() == QLatin1String("Factory defaults"))
                action->trigger();
            if (action->text() == QLatin1String("Messages"))
                action->trigger();
        }
        const QList<DrainedRequest> sent = h.drainRequests();
        // Two devices with two requests each: Identify gives numbers 0 and 1, Factory defaults 2
        // and 3. Messages adds none.
        QCOMPARE(sent.size(), 4);
        QVERIFY(sent.at(0).is(RdmUiHarness::Set, 0x1000));
        // The destination ends in the number given to addDevice(), so 02 is b.
        QCOMPARE(sent.at(0).destination.right(2), QStringLiteral("02"));
        QCOMPARE(sent.at(0).data, QByteArray("\x01", 1));
        QVERIFY(sent.at(2).is(RdmUiHarness::Set, 0x0090));
        // Messages opens a single window for the device selected first, although two are selected.
        QCOMPARE(dialogs.windows.size(), 1);
        QCOMPARE(dialogs.windows.first().devices, QList<RdmDevice*>({b}));
    }

    // Before anything is counted both bars stand at maximum 0. Drawn as the style's busy
    // indicator they would repaint sixty times a second while the program is idle; they stay
    // still, and a count still shows. A plain progress bar in the same state shows that the
    // style here does animate.
    void idleCounterBarsStayStill()
    {
        RdmUiHarness h;
        h.dropFixtureDevice();
        QWidget holder;
        auto* window = new RdmDeviceTreeWidget(&h.control, nullptr, &holder);
        // The pool count sets the maximum of the load bar, so 0 puts that bar into the state this
        // test is about.
        emit h.control.rdmPoolCount(0);
        QProgressBar busy(&holder);
        // A range from 0 to 0 is how a QProgressBar is told to show its busy indicator.
        busy.setRange(0, 0);
        auto* layout = new QVBoxLayout(&holder);
        layout->addWidget(window);
        layout->addWidget(&busy);
        PaintCounter paints;
        window->activityBar()->installEventFilter(&paints);
        window->loadBar()->installEventFilter(&paints);
        busy.installEventFilter(&paints);
        holder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&holder));
        QCOMPARE(window->activityBar()->maximum(), 0);
        QCOMPARE(window->loadBar()->maximum(), 0);
        // Showing the window paints everything at least once. Those paints are dropped, so that
        // just the idle half second below is counted.
        paints.counts.clear();
        QTest::qWait(500);
        // If even the plain bar hardly repaints, the style has no animation and still counter bars
        // would prove nothing. The test is then skipped instead of passed.
        if (paints.counts.value(&busy) < 5)
            QSKIP("this style draws no animated busy indicator");
        // One repaint is tolerated, as a single late paint is no animation. The message gives the
        // count found.
        QVERIFY2(paints.counts.value(window->activityBar()) <= 1,
                 qPrintable(QString::number(paints.counts.value(window->activityBar()))));
        QVERIFY2(paints.counts.value(window->loadBar()) <= 1,
                 qPrintable(QString::number(paints.counts.value(window->loadBar()))));

        // The emitted count reaches the bar before emit returns, so its text can be read without
        // running the event loop.
        emit h.control.rdmMsgCount(7);
        QCOMPARE(window->activityBar()->text(), QStringLiteral("7"));
    }

    void titleBarsAndButtons()
    {
        RdmUiHarness h;
        h.dropFixtureDevice();
        QWidget dock;
        // The list puts its counts into the title of the widget two levels up, as in a dock that
        // holds a container with the list in it. Without this middle widget the title would have
        // no such place to go, while the list's own title stays plain.
        QWidget holder(&dock);
        auto* window = new RdmDeviceTreeWidget(&h.control, nullptr, &holder);
        RdmDevice* a = h.addDevice(1, Dimmer, {});
        RdmDevice* b = h.addDevice(2, Dimmer, {});
        h.addDevice(3, Dimmer, {});
        // State 2 counts as online. Two of the three devices have it, which gives 2/3 in the
        // title.
        a->setOnlineState(2);
        b->setOnlineState(2);
        QTRY_COMPARE(dock.windowTitle(), QStringLiteral("RDM Devices (2/3)"));
        QCOMPARE(window->windowTitle(), QStringLiteral("RDM Devices"));
        QCOMPARE(window->model()->rowCount(), 3);
        QCOMPARE(window->treeView()->model(), window->proxy());

        QCOMPARE(window->loadBar()->format(), QStringLiteral("%v / %m"));
        QCOMPARE(window->activityBar()->maximum(), 0);
        // The maximum keeps the highest count seen and the value follows the latest: after 5 and
        // then 3 the bar stands at 3 of 5.
        emit h.control.rdmMsgCount(5);
        emit h.control.rdmMsgCount(3);
        QCOMPARE(window->activityBar()->maximum(), 5);
        QCOMPARE(window->activityBar()->value(), 3);
        // On the load bar the two numbers come from different signals: the pool count sets the
        // maximum and the processed count the value, shown as "4 / 9" by the format checked above.
        emit h.control.rdmPoolCount(9);
        emit h.control.rdmMsgProcessCount(4);
        QCOMPARE(window->loadBar()->maximum(), 9);
        QCOMPARE(window->loadBar()->value(), 4);

        // The RDM button is locked for as long as data is being saved and has to come back
        // afterwards.
        window->savingData(true);
        QVERIFY(!window->rdmButton()->isEnabled());
        window->savingData(false);
        QVERIFY(window->rdmButton()->isEnabled());
        QCOMPARE(window->idOffButton()->text(), QStringLiteral("Identify OFF"));
    }

    void forceDiscoveryIsGuarded()
    {
        RdmUiHarness h;
        RdmDeviceTreeWidget window(&h.control, nullptr);
        // Keeps the guard short enough for the button to come back within the five seconds that
        // QTRY_VERIFY waits by default.
        window.setForceDiscoveryGuard(300);
        QSignalSpy discoveries(&h.control, &RdmControl::requestForceDiscovery);
        QPushButton* button = window.forceDiscoveryButton();
        QCOMPARE(button->text(), QStringLiteral("Force discovery"));
        button->click();
        // The first click has disabled the button, and click() does nothing on a disabled one. The
        // count of 1 below shows that a hasty second click asks for no second discovery.
        button->click();
        QCOMPARE(discoveries.count(), 1);
        QVERIFY(!button->isEnabled());
        QCOMPARE(button->text(), QStringLiteral("Discovering..."));
        QTRY_VERIFY(button->isEnabled());
        QCOMPARE(button->text(), QStringLiteral("Force discovery"));
        // After the guard has run out the button works as before, so the lock does not hold for
        // good.
        button->click();
        QCOMPARE(discoveries.count(), 2);
    }

    void doubleClickOpensThePanelFromTheUidOnly()
    {
        RdmUiHarness h;
        h.dropFixtureDevice();
        RdmDevice* a = h.addDevice(1, Dimmer, {});
        // Declared before the window, which gets a pointer to it, and therefore destroyed after
        // it.
        RdmActionRecorder dialogs;
        RdmDeviceTreeWidget window(&h.control, &dialogs);
        const QModelIndex label = window.proxy()->index(0, RdmDeviceTreeModel::LabelColumn);
        const QModelIndex uid = window.proxy()->index(0, RdmDeviceTreeModel::UidColumn);
        // The signal is emitted with an index of the proxy, as the view would do it, so the window
        // need not be shown. The label comes first and must open nothing, so the window recorded
        // afterwards can be due to the UID column alone.
        emit window.treeView()->doubleClicked(label);
        QCOMPARE(dialogs.windows.size(), 0);
        emit window.treeView()->doubleClicked(uid);
        QCOMPARE(dialogs.windows.size(), 1);
        QCOMPARE(dialogs.windows.first().kind, RdmActionDialogs::ToolWindow::ControlPanel);
        QCOMPARE(dialogs.windows.first().devices, QList<RdmDevice*>({a}));
    }

    void ctrlASelectsAll()
    {
        RdmUiHarness h;
        h.dropFixtureDevice();
        h.addDevice(1, Dimmer, {});
        h.addDevice(2, Dimmer, {});
        RdmDeviceTreeWidget window(&h.control, nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Focus and shortcuts work only in the active window, and activation takes effect some
        // time after it is asked for, hence the wait that follows.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The focus is put on a button and the key is sent to the window, so the shortcut has to
        // reach the list from outside the tree view.
        window.rdmButton()->setFocus();
        QTest::keyClick(&window, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(window.treeView()->selectionModel()->selectedRows().size(), 2);
    }

    void logWithoutLocationTellsOnce()
    {
        RdmUiHarness h;
        h.dropFixtureDevice();
        h.addDevice(1, Dimmer, {});
        h.addDevice(2, Dimmer, {});
        // Three devices, while the check expects a single box: the missing directory is told once
        // and not for each device.
        h.addDevice(3, Dimmer, {});
        QStringList boxes;
        // Records the text and returns at once, where a modal box would stop the test. The
        // function keeps a reference to the local list, so it must not stay installed after this
        // test.
        RdmDeviceTreeWidget::setCriticalBox([&boxes](QWidget*, const QString& title, const QString& text) {
            boxes.append(title + QLatin1Char('|') + text);
        });
        RdmDeviceTreeWidget window(&h.control, nullptr);
        window.logButton()->click();
        // The box says where the directory is set: the Logging page of the RDM preferences.
        QCOMPARE(boxes, QStringList({QStringLiteral(
                            "Critical Error|RDM log path not defined\nSet the log directory in "
                            "Preferences \u2192 RDM \u2192 Logging.")}));
        // Takes the recording function out again before the list it refers to goes out of scope;
        // the setting is static and outlives the window.
        RdmDeviceTreeWidget::setCriticalBox(nullptr);
    }

    void listEditorsOpenWithTheText_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("held");
        const int id = RdmDeviceTreeModel::IdColumn;
        const int label = RdmDeviceTreeModel::LabelColumn;
        const int location = RdmDeviceTreeModel::LocationColumn;
        const int comment = RdmDeviceTreeModel::CommentColumn;
        // typed: null leaves the editor as it opened, empty empties it; sent: the unit number or
        // label sent, null for none; held: what the cell shows afterwards (a unit number or label
        // only once the device took it).
        QTest::newRow("id untouched") << id << QString() << QString() << "1";
        QTest::newRow("id emptied") << id << "" << QString() << "1";
        // The request with 7 goes out, but this test never answers it, so the cell goes on showing
        // 1. The same holds for the changed label below.
        QTest::newRow("id changed") << id << "7"
                                    << "7"
                                    << "1";
        QTest::newRow("label untouched") << label << QString() << QString() << "Dimmer 12";
        QTest::newRow("label emptied") << label << "" << QString() << "Dimmer 12";
        QTest::newRow("label changed") << label << "Stage left"
                                       << "Stage left"
                                       << "Dimmer 12";
        QTest::newRow("location untouched") << location << QString() << QString() << "Balcony";
        // Location and comment send no request, so what was typed is what the cell shows
        // afterwards, and emptying them counts as an edit.
        QTest::newRow("location emptied") << location << "" << QString() << "";
        QTest::newRow("location changed") << location << "Truss 2" << QString() << "Truss 2";
        QTest::newRow("comment untouched") << comment << QString() << QString() << "Spare lamp";
        QTest::newRow("comment emptied") << comment << "" << QString() << "";
    }

    // The list's text editors open with the cell's text and keep what is typed while answers
    // arrive; left, an unchanged or emptied label sends nothing, emptied notes are cleared.
    void listEditorsOpenWithTheText()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QFETCH(QString, held);
        RdmUiHarness h;
        h.dropFixtureDevice();
        // These are the two parameters whose Set requests are collected at the end, one for the
        // label and one for the unit number.
        RdmDevice* device = h.addDevice(1, Dimmer, {0x0082, 0x0656});
        device->setFixtureId(1);
        device->setLabel(QStringLiteral("Dimmer 12"));
        device->setLocation(QStringLiteral("Balcony"));
        device->setComment(QStringLiteral("Spare lamp"));
        RdmDeviceTreeWidget window(&h.control, nullptr);
        window.resize(1200, 400);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Drops what opening the window has asked for, so that the queue read at the end starts
        // with the edit.
        h.drainRequests();
        QSignalSpy updates(device, &RdmSubDevice::rdmDeviceUpdated);

        QTreeView* view = window.treeView();
        const QModelIndex cell = window.proxy()->index(0, column);
        const QString opened = cell.data().toString();
        // The clicks below aim at the cell's place in the viewport, so a cell beyond the right
        // edge has to be scrolled into view first.
        view->scrollTo(cell);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
        // The view creates its editors as children of the viewport. Searching there leaves out
        // other line edits the window may have.
        auto* editor = view->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        QVERIFY(editor->hasFocus());
        QCOMPARE(editor->text(), opened);
        // isNull() has to be asked before isEmpty(), which is true for a null string as well. Null
        // leaves the editor alone; an empty string selects the text and deletes it. Otherwise the
        // selected text is replaced by typing.
        if (!typed.isNull()) {
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            if (typed.isEmpty())
                QTest::keyClick(editor, Qt::Key_Backspace);
            else
                QTest::keyClicks(editor, typed);
        }
        // The keep-alive's request refused, and an answer that updates the row: the list shows it
        // with its next refresh, which sets every open editor of the row from the model.
        QSignalSpy refreshed(window.model(), &QAbstractItemModel::dataChanged);
        h.control.processArtRdm(RdmAnswer::build(*device, RdmSlotFixture::ControllerUid, 0x21, 0x0020,
                                                 RdmAnswer::NackReason, QByteArray("\x00\x00", 2)),
                                h.node.address(), 0);
        // The answer repeats the label the device already has. A label that differs at the end can
        // therefore come only from the editor.
        h.control.processArtRdm(RdmAnswer::build(*device, RdmSlotFixture::ControllerUid, 0x21, 0x0082,
                                                 RdmAnswer::Ack, QByteArray("Dimmer 12")),
                                h.node.address(), 0);
        // Waits until the refresh has really run while the editor is open. Otherwise the checks
        // below could pass because nothing had touched the editor yet.
        QTRY_VERIFY(!refreshed.isEmpty());
        QCoreApplication::processEvents();
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->text(), typed.isNull() ? opened : typed);
        // The answers have announced updates of their own. They are dropped here, so the last
        // check counts what leaving the editor causes.
        updates.clear();

        // Left for another control.
        window.rdmButton()->setFocus();
        QCoreApplication::processEvents();
        QStringList changes;
        for (const DrainedRequest& request : h.drainRequests()) {
            if (request.is(RdmUiHarness::Set, 0x0082))
                changes << QString::fromLatin1(request.data);
            // The unit number travels as four bytes, most significant first: 00 00 00 07 becomes
            // "7". The size check keeps the conversion from reading beyond shorter data.
            if (request.is(RdmUiHarness::Set, 0x0656) && request.data.size() == 4)
                changes << QString::number(qFromBigEndian<quint32>(request.data.constData()));
        }
        // Null stands for no request at all. In the other rows the list must hold exactly one, so
        // an editor that commits twice fails as well.
        QCOMPARE(changes, sent.isNull() ? QStringList() : QStringList{sent});
        QCOMPARE(window.proxy()->index(0, column).data().toString(), held);
        // Nothing stored, nothing announced, when nothing changed.
        if (typed.isNull())
            QCOMPARE(updates.count(), 0);
    }

    // The state column shows its icon and the state's digit whole, by day and by night.
    // A burst of answers for many devices reaches the shown, sorted list as one refresh: the view
    // gets at most one change and one new order for the whole burst (each makes it measure and
    // sort every row), the title one count, and every row shows what its device answered.
    void burstOfAnswersIsOneRefreshOfTheView()
    {
        RdmUiHarness h;
        h.dropFixtureDevice();
        QWidget dock;
        QWidget holder(&dock);
        auto* window = new RdmDeviceTreeWidget(&h.control, nullptr, &holder);
        QList<RdmDevice*> devices;
        for (quint8 n = 1; n <= 60; ++n)
            devices << h.addDevice(n, Dimmer, {});
        window->resize(1200, 600);
        dock.show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Adding sixty devices and showing the window cause changes of their own. They are worked
        // off before the spies are made and so do not count.
        QCoreApplication::processEvents();
        QSortFilterProxyModel* shown = window->proxy();
        // The spies sit on the proxy and not on the source model, because the proxy is what the
        // view listens to.
        QSignalSpy changed(shown, &QAbstractItemModel::dataChanged);
        QSignalSpy reordered(shown, &QAbstractItemModel::layoutChanged);
        QSignalSpy titled(&dock, &QWidget::windowTitleChanged);
        // Every other device answers three parameters; answering turns it online, which moves it
        // in the list sorted by state.
        for (int i = 0; i < devices.size(); i += 2) {
            RdmDevice* device = devices.at(i);
            // 0x0082 comes twice, so one row changes more than once within the burst. All 90
            // answers, three for each of 30 devices, are processed without a return to the event
            // loop, and none may cause a refresh of its own.
            for (quint16 pid : {quint16(0x0082), quint16(0x1000), quint16(0x0082)}) {
                const QByteArray data =
                    pid == 0x0082 ? QByteArray("Bar ") + QByteArray::number(i) : QByteArray(1, 1);
                h.control.processArtRdm(
                    RdmAnswer::build(*device, RdmSlotFixture::ControllerUid, 0x21, pid, RdmAnswer::Ack, data),
                    h.node.address(), 6454);
            }
        }
        QTRY_COMPARE(dock.windowTitle(), QStringLiteral("RDM Devices (30/60)"));
        // Three more intervals give a second refresh the time to happen, if one were pending,
        // before the signals are counted.
        QTest::qWait(3 * RdmDeviceTreeModel::RefreshIntervalMs);
        QVERIFY2(changed.count() <= 1, qPrintable(QString::number(changed.count())));
        QVERIFY2(reordered.count() <= 1, qPrintable(QString::number(reordered.count())));
        // A refresh may show as a change or as a new order, but one of them has to come. Without
        // this line no signal at all would pass the two limits above.
        QVERIFY(changed.count() + reordered.count() >= 1);
        QCOMPARE(titled.count(), 1);
        // Sorted by state: those still waiting for an answer first, then those that answered, each
        // with its answer.
        for (int row = 0; row < 60; ++row) {
            // Thirty devices have not answered and fill rows 0 to 29; the thirty that have follow
            // in rows 30 to 59.
            const bool answered = row >= 30;
            QCOMPARE(shown->index(row, 0).data().toInt(),
                     int(answered ? RdmDevice::Online : RdmDevice::NotYetAnswered));
            QCOMPARE(shown->index(row, RdmDeviceTreeModel::LabelColumn).data().toString().startsWith("Bar "),
                     answered);
        }
    }

    void stateColumnShowsIconAndDigit_data()
    {
        QTest::addColumn<bool>("day");
        QTest::newRow("day") << true;
        QTest::newRow("night") << false;
    }

    void stateColumnShowsIconAndDigit()
    {
        QFETCH(bool, day);
        // The look is chosen before a widget is made and stays in scope until the end, as sizes
        // and colours may depend on it.
        ScreenshotLook look(day);
        RdmUiHarness h;
        h.dropFixtureDevice();
        h.addDevice(1, Dimmer, {});
        h.addDevice(2, Dimmer, {});
        RdmDeviceTreeWidget window(&h.control, nullptr);
        window.resize(1200, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        // QTreeView declares sizeHintForColumn() protected. Through the base class, where it is
        // public, the same function can be called.
        QAbstractItemView* view = window.treeView();
        // Makes sure that column 0, measured below, is also the one shown at the far left.
        QCOMPARE(window.treeView()->header()->logicalIndex(0), 0);
        // The hint is the width the cells ask for. If it exceeds the column's width, the icon or
        // the digit would be cut off; equal widths are enough.
        QVERIFY2(view->sizeHintForColumn(0) <= window.treeView()->columnWidth(0),
                 qPrintable(QStringLiteral("%1 > %2")
                                .arg(view->sizeHintForColumn(0))
                                .arg(window.treeView()->columnWidth(0))));
    }
};

QTEST_MAIN(TestDeviceTreeWidget)
#include "tst_devicetreewidget.moc"
