/*
 * Builds the real main window on loopback with "-nohost" and checks what an operator would see:
 * menus, tool bars, docks, styles, titles, dialogs and the saved layout. The tests share
 * process-wide state: the QSettings store, the GlobalVar singleton, the preference dialog, the
 * scripted project dialogs and the list of operator warnings. main() installs these once, and
 * init() brings them back to a known start before each test. A test then writes the settings it
 * needs, builds the window through makeWindow(), and drives it by triggering actions, clicking
 * buttons, sending keys or emitting signals. The order matters, because the window takes its
 * docks, style and project from the settings while it is being constructed.
 */
#include "ArtNetEngine.h"
#include "ArtNetLogModel.h"
#include "ArtNetLogWidget.h"
#include "ArtNetUniverseModel.h"
#include "ArtNetUniverseWidget.h"
#include "CentralTabWidget.h"
#include "CommandLine.h"
#include "DockTitleBar.h"
#include "DockWindow.h"
#include "GeneratorControlWidget.h"
#include "GlobalVar.h"
#include "MainWindowFit.h"
#include "MainWindowImpl.h"
#include "MainWindowTestSupport.h"
#include "NetworkStatWidget.h"
#include "OperatorWarning.h"
#include "OrviNodeReset.h"
#include "OrvinetDeviceWidget.h"
#include "PatchTestLibrary.h"
#include "PeerWindows.h"
#include "PipvelDeviceSchedule.h"
#include "PipvelPatchWidget.h"
#include "PreferenceDialog.h"
#include "Preferences.h"
#include "RdmAnswer.h"
#include "RdmControl.h"
#include "RdmDevice.h"
#include "RdmDeviceData.h"
#include "RdmDeviceTreeModel.h"
#include "RdmDeviceTreeWidget.h"
#include "RdmDmxConflictCheck.h"
#include "RdmSensorTable.h"
#include "RdmSensorTableModel.h"
#include "ScreenshotSupport.h"
#include "ShowData.h"
#include "VersionDialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QWindow>
#include <QtTest>
#include <memory>

using MainWindowTest::ModalAnswerer;

namespace {
// Parallel to dockNames and to the areas in docksFollowFlags(): index 3, for example, pairs
// "widgetRdmDev" with "RdmDeviceTreeWindow" and the top area. Adding or moving an entry means
// changing all three lists, and the mid() calls in docksFollowFlags_data() that cut this one by
// index.
const QStringList allFlags{"widgetArtNetUniv", "widgetArtNetLog", "widgetDmxGen",     "widgetRdmDev",
                           "widgetLampPatch",  "widgetLampLib",   "widgetNetworkDev", "widgetArtNetStats"};
// The index is also the value of MainWindowImpl::ManagedDock, since dockContents() casts the loop
// counter to that enumeration. The order is the one in which the docks appear in the Window menu
// and its tool bar.
const QStringList dockNames{"ArtNetUniverseWindow", "ArtNetLogWindow",      "GeneratorWindow",
                            "RdmDeviceTreeWindow",  "DeviceScheduleWindow", "LampPatchWindow",
                            "OrvinetDeviceWindow",  "NetworkStatWindow"};

// One object for the whole run: main() gives its address to GlobalVar, so a fresh script is
// assigned into it, as init() does, and the object itself is not replaced.
MainWindowTest::ScriptedProjectDialogs& projectDialogs()
{
    static MainWindowTest::ScriptedProjectDialogs dialogs;
    return dialogs;
}

// Filled by the handler that main() installs, one "title: text" entry per warning. init() empties
// it, so what a test finds here was raised since that test began.
QStringList& operatorWarnings()
{
    static QStringList warnings;
    return warnings;
}

// Where a window of the named class stood when it was shown first (after the main window, whose
// filter was installed later and so runs first, placed it).
class ShowPlaceRecorder : public QObject
{
public:
    // The class is given by name, so the recorder can be set up before the window it waits for
    // exists.
    explicit ShowPlaceRecorder(const QString& className) : m_className(className)
    {
        // Installed on the application object, the filter sees events sent to all widgets. QObject
        // takes it out again when the recorder is destroyed.
        qApp->installEventFilter(this);
    }
    // Null until the first match. That null state is also what makes eventFilter() ignore later
    // shows of the same class.
    QRect place;

protected:
    // Compares the exact class name, so a subclass with its own meta-object does not match. The
    // cast to QWidget relies on the given name being that of a widget class.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && place.isNull() &&
            watched->metaObject()->className() == m_className)
            place = static_cast<QWidget*>(watched)->frameGeometry();
        // False passes the event on; true would swallow it, and the window would miss its own show
        // event.
        return false;
    }

private:
    QString m_className;
};

// Reduces a menu or tool bar to a list that can be compared in one go. Separators have no useful
// text and become "-", so their position is checked too, and the ampersand of a mnemonic stays in:
// the File menu starts "&New Project", "&Open Project", "-".
QStringList actionTexts(const QList<QAction*>& actions)
{
    QStringList texts;
    for (QAction* action : actions)
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}
} // namespace

// The main window on loopback with "-nohost": construction, menus, tool bars,
// docks that follow the settings, styles, window state and the close
// sequence.
class TestNetMainWindow : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init() before and cleanup() after every test function, and for a function with
    // a data table once per row. Rows therefore do not inherit settings or style from each other.
    void init();
    void cleanup();
    void construction();
    void menus();
    void actions_data();
    void actions();
    void toolBars();
    void docksFollowFlags_data();
    void docksFollowFlags();
    void dockContents();
    void applyRemovesAndRestoresDocks();
    void logConnectedWhateverOrder();
    void styleSwitchesWithCtrlSpace_data();
    void styleSwitchesWithCtrlSpace();
    void ctrlASelectsAllOfTheViewWithTheFocus();
    void projectLabel();
    void titleFollowsProjectFile();
    void titleNamesNoFileAfterNew();
    void autoLoadOpensLastProject_data();
    void autoLoadOpensLastProject();
    // A slot named like a test with "_data" added supplies that test's rows; the names must match,
    // or the test finds no data to fetch.
    void closeSequence_data();
    void closeSequence();
    void windowStateRestored();
    void onDemandDocks();
    void sensorTableEmptiedByProjectOpen();
    void rdmRefusalInStatusBar();
    void aboutBoxLifecycle();
    void nodeResetWindowReused();
    void fullScreen();
    void restoredDocksAndToolWindowOwner();
    void floatingDocksStayAboveTheWindow();
    void fitsALaptopScreen();
    void dialogsOpenCentred_data();
    void dialogsOpenCentred();

private:
    // Returns sole ownership, so a test can destroy the window at a chosen moment with reset() or
    // by leaving a scope.
    std::unique_ptr<MainWindowImpl> makeWindow();
    // Keys are full paths such as "Environment/widgetRdmDev". Keys that are not named keep their
    // value.
    static void setSettings(const QVariantMap& values);
    static bool hasGroup(const QString& group);
    PreferenceDialog* dialog() const { return Preferences::instance()->dialog(); }

    // The look before any window changed it: cleanup() puts it back, and the style test takes it
    // as the expected day look.
    QPalette m_startPalette;
    // Empty means that the starting look has not been recorded yet.
    QString m_startStyle;
    // Lives as long as the test object and is shared by all tests, so each test uses file names of
    // its own. The directory is deleted with the object.
    QTemporaryDir m_projects;
};

// Clears what earlier tests may have left in the settings, the project and the scripted dialogs.
// The store is reset first, because the dialog reload and the new project come after it.
void TestNetMainWindow::init()
{
    // Recorded on the first call only. By then no window has been built, so this is the look the
    // program started with and not one that a test switched to.
    if (m_startStyle.isEmpty()) {
        m_startPalette = QApplication::palette();
        m_startStyle = QApplication::style()->objectName();
    }
    QSettings settings;
    settings.clear();
    MainWindowTest::seedStartUpSettings(settings);
    settings.sync();
    // The dialog is installed once in main() and outlives the tests, so it has to read the cleared
    // store again or it would still hold the previous test's values.
    dialog()->reloadSettings();
    // Assigns into the shared object, which resets the dialog and error counts while the pointer
    // held by GlobalVar stays valid.
    projectDialogs() = MainWindowTest::ScriptedProjectDialogs();
    // Leaves a project without a file name. Tests that count fixtures or devices exactly also rely
    // on starting from this empty project.
    GlobalVar::instance().newData();
    operatorWarnings().clear();
}

// Each window starts from the look the program started with.
void TestNetMainWindow::cleanup()
{
    // The sheet goes first, since Qt wraps the application style while a sheet is set. The palette
    // goes last, because changing the style may reset the palette.
    qApp->setStyleSheet(QString());
    QApplication::setStyle(m_startStyle);
    QApplication::setPalette(m_startPalette);
}

// Construction alone does not show the window. Tests that depend on visibility, focus or the
// window manager call show() and wait.
std::unique_ptr<MainWindowImpl> TestNetMainWindow::makeWindow()
{
    auto window = std::make_unique<MainWindowImpl>();
    return window;
}

// Changes the stored settings and lets the program notice, as if they had been edited. Called
// before makeWindow() it decides how the window is built; called afterwards it refreshes an open
// window, which projectLabel() relies on.
void TestNetMainWindow::setSettings(const QVariantMap& values)
{
    {
        // The inner scope ends the QSettings object, and so hands over its changes, before the
        // dialog reads the store below.
        QSettings settings;
        for (auto it = values.begin(); it != values.end(); ++it)
            settings.setValue(it.key(), it.value());
    }
    Preferences::instance()->dialog()->reloadSettings();
}

// Looks at top-level groups only. QSettings has no empty groups, so true means that at least one
// key is stored under the name.
bool TestNetMainWindow::hasGroup(const QString& group)
{
    return QSettings().childGroups().contains(group);
}

void TestNetMainWindow::construction()
{
    auto window = makeWindow();
    QCOMPARE(window->objectName(), QStringLiteral("MainWindowImpl"));
    QCOMPARE(window->windowTitle(),
             QStringLiteral("OrviNet Monitor (v2.3.7 (0ff6702)) (127.0.0.1 / 255.0.0.0)"));
    // The window has not been shown at this point, so the maximized state comes from construction
    // itself.
    QVERIFY(window->windowState() & Qt::WindowMaximized);

    GlobalVar& global = GlobalVar::instance();
    QCOMPARE(global.interfaceAddress(), QStringLiteral("127.0.0.1"));
    // The window registers its own controller globally; rdmRefusalInStatusBar() reaches the
    // controller this way.
    QCOMPARE(global.rdmControl(), window->rdmControl());
    QVERIFY(window->artNetEngine());
    // Both calls return a pointer to raw bytes. Wrapping six bytes of each compares the UIDs
    // themselves, where comparing the pointers would only compare addresses.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(window->rdmControl()->controllerUid()), 6),
             QByteArray(reinterpret_cast<const char*>(window->artNetEngine()->rdmUid()), 6));
    QVERIFY(window->artNetEngine()->isAutoPolling());
    // A start-up problem reported through OperatorWarning would show up here as "title: text"
    // instead of as a box that blocks the run.
    QCOMPARE(operatorWarnings(), QStringList());

    // Status bar: the command line, then the style button with Ctrl+Space.
    QVERIFY(window->statusBar()->findChild<CommandLine*>());
    QCOMPARE(window->styleButton()->parentWidget(), window->statusBar());
    QCOMPARE(window->styleShortcut()->key(), QKeySequence(Qt::CTRL | Qt::Key_Space));

    // Without "-test" the central tab widget has no tab.
    QCOMPARE(window->centralWidget(), window->centralTabWidget());
    QCOMPARE(window->centralTabWidget()->tabWidget()->count(), 0);

    // Leaving: the window lets go of the controller it registered.
    window.reset();
    // The global pointer must be null and not merely unused, otherwise later code would reach a
    // destroyed controller through it.
    QCOMPARE(global.rdmControl(), nullptr);
}

void TestNetMainWindow::menus()
{
    auto window = makeWindow();
    QCOMPARE(actionTexts(window->menuBar()->actions()),
             QStringList({"&File", "&View", "&Tools", "&Rdm", "&Window", "&Help"}));
    // The indices 0 to 5 below are valid because the comparison above leaves the test unless there
    // are exactly these six menus.
    const QList<QAction*> bar = window->menuBar()->actions();
    QCOMPARE(actionTexts(bar[0]->menu()->actions()),
             QStringList({"&New Project", "&Open Project", "-", "&Save Project", "Save Project As...", "-",
                          "&Quit"}));
    // Only the submenu's entry is checked here; what it contains is compared in toolBars().
    QCOMPARE(actionTexts(bar[1]->menu()->actions()), QStringList({"&Toolbars"}));
    QCOMPARE(actionTexts(bar[2]->menu()->actions()),
             QStringList({"Lamp Library Manager", "Reset orviNode", "Preferences"}));
    QCOMPARE(actionTexts(bar[3]->menu()->actions()),
             QStringList({"Sensors", "DMX conflict check", "Load custom PIDs"}));
    // "Full Screen" and a separator come first, then one toggle per dock in the order of
    // dockNames.
    QCOMPARE(actionTexts(bar[4]->menu()->actions()),
             QStringList({"Full Screen", "-", "ArtNet Universes", "ArtNet Log", "DMX Generator",
                          "RDM Devices", "Patch", "Lamp library", "Network Devices", "Network Statistics"}));
    QCOMPARE(actionTexts(bar[5]->menu()->actions()), QStringList({"About OrviNet Monitor..."}));
}

// Each row names an action by its object name and gives what actions() expects of it. An empty
// QKeySequence means that the action has no shortcut.
void TestNetMainWindow::actions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<bool>("icon");
    QTest::addColumn<int>("role");
    // TextHeuristicRole is what a QAction has when no role was set. Quit and Preferences carry
    // explicit roles, by which Qt places them in the application menu on macOS.
    const int none = QAction::TextHeuristicRole;
    QTest::newRow("quit") << "quitAction"
                          << "&Quit" << QKeySequence("Ctrl+Q") << true << int(QAction::QuitRole);
    QTest::newRow("new") << "newProjectAction"
                         << "&New Project" << QKeySequence("Ctrl+N") << true << none;
    QTest::newRow("open") << "openProjectAction"
                          << "&Open Project" << QKeySequence("Ctrl+O") << true << none;
    QTest::newRow("save") << "saveProjectAction"
                          << "&Save Project" << QKeySequence("Ctrl+S") << true << none;
    QTest::newRow("save as") << "saveProjectAsAction"
                             << "Save Project As..." << QKeySequence() << true << none;
    QTest::newRow("full screen") << "fullScreenAction"
                                 << "Full Screen" << QKeySequence("Ctrl+Shift+F11") << false << none;
    QTest::newRow("preferences") << "preferencesAction"
                                 << "Preferences" << QKeySequence() << true << int(QAction::PreferencesRole);
    QTest::newRow("sensors") << "sensorsAction"
                             << "Sensors" << QKeySequence() << true << none;
    QTest::newRow("conflicts") << "conflictCheckAction"
                               << "DMX conflict check" << QKeySequence() << true << none;
    QTest::newRow("custom pids") << "customPidAction"
                                 << "Load custom PIDs" << QKeySequence() << true << none;
    QTest::newRow("node reset") << "nodeResetAction"
                                << "Reset orviNode" << QKeySequence() << false << none;
    QTest::newRow("library") << "lampLibraryAction"
                             << "Lamp Library Manager" << QKeySequence() << true << none;
}

void TestNetMainWindow::actions()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QKeySequence, shortcut);
    QFETCH(bool, icon);
    QFETCH(int, role);
    auto window = makeWindow();
    auto* action = window->findChild<QAction*>(name);
    QVERIFY(action);
    // findChild() also finds nested objects, so the parent is checked separately: the action must
    // belong to the window itself, not to a menu or a dock.
    QCOMPARE(action->parent(), window.get());
    QCOMPARE(action->text(), text);
    QCOMPARE(action->shortcut(), shortcut);
    QCOMPARE(!action->icon().isNull(), icon);
    // Compared as int because the data column holds an int; QFETCH needs the column's exact type.
    QCOMPARE(int(action->menuRole()), role);
}

void TestNetMainWindow::toolBars()
{
    auto window = makeWindow();
    // findChildren() follows the order of the parent's child list, so the name comparison below
    // also fixes which bar is meant by bars[0], bars[1] and bars[2].
    const QList<QToolBar*> bars = window->findChildren<QToolBar*>();
    QStringList names;
    for (QToolBar* bar : bars) {
        names << bar->objectName();
        QCOMPARE(window->toolBarArea(bar), Qt::TopToolBarArea);
    }
    QCOMPARE(names, QStringList({"fileToolBar", "windowToolBar", "projectToolBar"}));
    QCOMPARE(actionTexts(bars[0]->actions()),
             QStringList({"&New Project", "&Open Project", "&Save Project"}));
    // The same dock toggles as in the Window menu, without its "Full Screen" entry and separator.
    QCOMPARE(actionTexts(bars[1]->actions()),
             QStringList({"ArtNet Universes", "ArtNet Log", "DMX Generator", "RDM Devices", "Patch",
                          "Lamp library", "Network Devices", "Network Statistics"}));
    for (QAction* toggle : bars[1]->actions())
        QVERIFY2(!toggle->icon().isNull(), qPrintable(toggle->text()));
    QCOMPARE(window->projectLabel()->parentWidget(), bars[2]);
    auto* toolbarsMenu = window->findChild<QMenu*>("toolbarsMenu");
    QCOMPARE(actionTexts(toolbarsMenu->actions()),
             QStringList({"File toolbar", "Window toolbar", "Project toolbar"}));
}

void TestNetMainWindow::docksFollowFlags_data()
{
    // Lists the flags to switch off, so an empty list means that all docks are expected.
    QTest::addColumn<QStringList>("off");
    QTest::newRow("all on") << QStringList();
    QTest::newRow("all off") << allFlags;
    QTest::newRow("no rdm, no library") << QStringList({"widgetRdmDev", "widgetLampLib"});
    // mid(0, 6) keeps indices 0 to 5 and mid(7) keeps index 7, so all flags but index 6,
    // "widgetNetworkDev", are switched off.
    QTest::newRow("only network devices") << QStringList(allFlags.mid(0, 6) + allFlags.mid(7));
}

void TestNetMainWindow::docksFollowFlags()
{
    QFETCH(QStringList, off);
    // Only the flags to switch off are written. The others keep what init() seeded, which the "all
    // on" row takes to mean that the dock is there.
    QVariantMap values;
    for (const QString& flag : off)
        values.insert("Environment/" + flag, false);
    setSettings(values);
    auto window = makeWindow();

    // Expected areas by index, in step with allFlags and dockNames.
    const Qt::DockWidgetArea areas[] = {
        Qt::LeftDockWidgetArea,  Qt::LeftDockWidgetArea,  Qt::LeftDockWidgetArea,  Qt::TopDockWidgetArea,
        Qt::RightDockWidgetArea, Qt::RightDockWidgetArea, Qt::RightDockWidgetArea, Qt::RightDockWidgetArea};
    // Starts with the fixed entries of the Window menu; the loop appends the title of each dock it
    // finds. The menu must therefore list exactly the docks that exist, in this order.
    QStringList expectedEntries{"Full Screen", "-"};
    for (int i = 0; i < allFlags.size(); ++i) {
        auto* dock = window->findChild<DockWindow*>(dockNames[i]);
        // Checks both directions: a dock that is switched on must exist, and one that is switched
        // off must not have been created at all, not just hidden.
        QCOMPARE(dock != nullptr, !off.contains(allFlags[i]));
        if (!dock)
            continue;
        QCOMPARE(window->dockWidgetArea(dock), areas[i]);
        expectedEntries << dock->windowTitle();
    }
    QVERIFY(!window->findChild<DockWindow*>("RdmErrorLogWindow")); // no "-rdmerror"
    QCOMPARE(actionTexts(window->windowMenu()->actions()), expectedEntries);
    // mid(2) drops "Full Screen" and the separator, which the tool bar does not have.
    QCOMPARE(actionTexts(window->windowToolBar()->actions()), expectedEntries.mid(2));

    const QStringList menus = actionTexts(window->menuBar()->actions());
    // The whole Rdm menu depends on the device dock's flag.
    QCOMPARE(menus.contains("&Rdm"), !off.contains("widgetRdmDev"));
    auto* tools = window->findChild<QMenu*>("toolsMenu");
    // Without the library dock its manager entry is gone as well, so "Reset orviNode" moves up to
    // first place.
    QCOMPARE(tools->actions().first()->text(), off.contains("widgetLampLib")
                                                   ? QStringLiteral("Reset orviNode")
                                                   : QStringLiteral("Lamp Library Manager"));
}

void TestNetMainWindow::dockContents()
{
    auto window = makeWindow();
    // Gives null for a missing dock. qobject_cast passes null on, so the checks below then fail
    // with a message instead of crashing.
    const auto content = [&](MainWindowImpl::ManagedDock which) {
        DockWindow* dock = window->managedDock(which);
        return dock ? dock->contentWidget() : nullptr;
    };
    QVERIFY(qobject_cast<ArtNetUniverseWidget*>(content(MainWindowImpl::UniverseDock)));
    QVERIFY(qobject_cast<ArtNetLogWidget*>(content(MainWindowImpl::LogDock)));
    QVERIFY(qobject_cast<GeneratorControlWidget*>(content(MainWindowImpl::GeneratorDock)));
    QVERIFY(qobject_cast<RdmDeviceTreeWidget*>(content(MainWindowImpl::RdmDeviceDock)));
    QVERIFY(qobject_cast<PipvelDeviceSchedule*>(content(MainWindowImpl::PatchDock)));
    QVERIFY(qobject_cast<PipvelPatchWidget*>(content(MainWindowImpl::LampLibraryDock)));
    QVERIFY(qobject_cast<OrvinetDeviceWidget*>(content(MainWindowImpl::NetworkDeviceDock)));
    QVERIFY(qobject_cast<NetworkStatWidget*>(content(MainWindowImpl::NetworkStatDock)));
    QCOMPARE(GlobalVar::instance().generatorData().artNetEngine(), window->artNetEngine());
    // Ties the enumeration to dockNames: dock number i must carry name i.
    for (int i = 0; i < dockNames.size(); ++i) {
        DockWindow* dock = window->managedDock(MainWindowImpl::ManagedDock(i));
        QCOMPARE(dock->objectName(), dockNames[i]);
        QCOMPARE(dock->parentWidget(), window.get());
    }
    // The universe table follows the registry's new universes.
    auto* universes = qobject_cast<ArtNetUniverseWidget*>(content(MainWindowImpl::UniverseDock));
    // The registry's signal is emitted by hand in place of a universe found on the network. The
    // spy then shows whether it reached the model inside the dock.
    QSignalSpy counted(universes->model(), &ArtNetUniverseModel::universeCountChanged);
    emit GlobalVar::instance().networkDeviceData().artNetUniverseAdded(0);
    QCOMPARE(counted.count(), 1);
}

// A dock switched off with Apply takes its entries with it; switched on again
// it is a fresh dock with everything connected.
void TestNetMainWindow::applyRemovesAndRestoresDocks()
{
    auto window = makeWindow();
    // A QPointer turns null when its object is destroyed, which lets the test tell a removed dock
    // from a hidden one.
    QPointer<DockWindow> log = window->managedDock(MainWindowImpl::LogDock);
    QPointer<DockWindow> rdm = window->managedDock(MainWindowImpl::RdmDeviceDock);
    auto* logBox = dialog()->findChild<QCheckBox*>("checkBoxArtNetLog");
    auto* rdmBox = dialog()->findChild<QCheckBox*>("checkBoxRdmDev");
    QVERIFY(logBox && rdmBox);
    // Clicking the dialog's real button takes the path an operator's change takes; setSettings()
    // would bypass the check boxes.
    QPushButton* apply = dialog()->buttonBox->button(QDialogButtonBox::Apply);

    // Devices registered while the RDM dock is off are all listed when it comes back.
    GlobalVar& global = GlobalVar::instance();
    // Builds the text form and the six bytes of the UID from the same last byte: addDevice(2)
    // registers 7f:f7:00:00:01:02 in both forms. The two have to agree.
    const auto addDevice = [&global](quint8 last) {
        const quint8 uid[6] = {0x7F, 0xF7, 0x00, 0x00, 0x01, last};
        auto* device = new RdmDevice(nullptr, 1, 0, QString::asprintf("7f:f7:00:00:01:%02x", last), uid,
                                     nullptr, &global.rdmContainer());
        QVERIFY(global.rdmDeviceData().addDevice(device->uid(), device));
    };
    addDevice(1);
    // Counted instead of assumed, so the later comparison holds whatever else the registry
    // contains.
    const int before = global.rdmDeviceData().deviceList().size();
    QVERIFY(before >= 1);

    logBox->setChecked(false);
    rdmBox->setChecked(false);
    apply->click();
    // Both docks must be gone by the time click() returns; a dock that was only hidden would leave
    // its pointer set.
    QVERIFY(!log);
    QVERIFY(!rdm);
    // Registered while there is no device tree to hear of it, so the new tree can know this device
    // only by reading the registry.
    addDevice(2);
    QVERIFY(!window->managedDock(MainWindowImpl::LogDock));
    QVERIFY(!actionTexts(window->windowMenu()->actions()).contains("ArtNet Log"));
    QVERIFY(!actionTexts(window->windowToolBar()->actions()).contains("ArtNet Log"));
    QVERIFY(!actionTexts(window->windowMenu()->actions()).contains("RDM Devices"));
    QVERIFY(!actionTexts(window->menuBar()->actions()).contains("&Rdm"));

    logBox->setChecked(true);
    rdmBox->setChecked(true);
    apply->click();
    DockWindow* fresh = window->managedDock(MainWindowImpl::LogDock);
    QVERIFY(fresh);
    QCOMPARE(fresh->objectName(), QStringLiteral("ArtNetLogWindow"));
    QCOMPARE(window->dockWidgetArea(fresh), Qt::LeftDockWidgetArea);
    // The returning entries must take their old places, with "ArtNet Log" third from the top
    // again, and not be appended at the end.
    QCOMPARE(actionTexts(window->windowMenu()->actions()),
             QStringList({"Full Screen", "-", "ArtNet Universes", "ArtNet Log", "DMX Generator",
                          "RDM Devices", "Patch", "Lamp library", "Network Devices", "Network Statistics"}));
    QCOMPARE(actionTexts(window->windowToolBar()->actions()),
             actionTexts(window->windowMenu()->actions()).mid(2));
    QCOMPARE(actionTexts(window->menuBar()->actions()),
             QStringList({"&File", "&View", "&Tools", "&Rdm", "&Window", "&Help"}));

    auto* tree = qobject_cast<RdmDeviceTreeWidget*>(
        window->managedDock(MainWindowImpl::RdmDeviceDock)->contentWidget());
    QVERIFY(tree);
    // The device from before plus the one added while the dock was off: with one device at first,
    // two rows.
    QCOMPARE(tree->model()->rowCount(), before + 1);
    QCOMPARE(tree->model()->rowCount(), global.rdmDeviceData().deviceList().size());

    // Its toggle works as before.
    window->show();
    // isVisible() also depends on the parent window, which is why the window is shown before the
    // toggle is tried.
    QVERIFY(fresh->isVisible());
    fresh->toggleViewAction()->trigger();
    QVERIFY(!fresh->isVisible());
    fresh->toggleViewAction()->trigger();
    QVERIFY(fresh->isVisible());
}

// The log hears the registry and the universe table whichever dock came
// first, and after either was switched off and on again.
void TestNetMainWindow::logConnectedWhateverOrder()
{
    // Leaves the universe dock out at first, so that the log dock exists before it. That is the
    // reverse of the default order.
    setSettings({{"Environment/widgetArtNetUniv", false}});
    auto window = makeWindow();
    NetworkDeviceData& registry = GlobalVar::instance().networkDeviceData();
    QPushButton* apply = dialog()->buttonBox->button(QDialogButtonBox::Apply);
    auto* universeBox = dialog()->findChild<QCheckBox*>("checkBoxArtNetUniv");
    auto* logBox = dialog()->findChild<QCheckBox*>("checkBoxArtNetLog");
    // Looks the dock up on each call, because Apply destroys and recreates docks and a stored
    // pointer would be left dangling.
    const auto logRows = [&]() {
        auto* log =
            qobject_cast<ArtNetLogWidget*>(window->managedDock(MainWindowImpl::LogDock)->contentWidget());
        return log->model()->rowCount();
    };
    const auto universeModel = [&]() {
        return qobject_cast<ArtNetUniverseWidget*>(
                   window->managedDock(MainWindowImpl::UniverseDock)->contentWidget())
            ->model();
    };

    // Emits the signal a registry event would cause. One new row shows that the log is connected
    // to the registry even without a universe dock.
    emit registry.sendArtNetLogMessage("discovered", "127.0.0.2", MessageType(0), "Node");
    QCOMPARE(logRows(), 1);

    // The universe dock comes after the log.
    universeBox->setChecked(true);
    apply->click();
    // The universe model is a second source of log messages, and it came into being only with the
    // Apply just above.
    emit universeModel()->sendArtNetLogMessage("failed", "127.0.0.3", MessageType(1), "Universe 0x000a (10)");
    QCOMPARE(logRows(), 2);

    // A fresh log hears both again, once each.
    logBox->setChecked(false);
    apply->click();
    logBox->setChecked(true);
    apply->click();
    emit registry.sendArtNetLogMessage("recovered", "127.0.0.2", MessageType(2), "Node");
    emit universeModel()->sendArtNetLogMessage("recovered", "127.0.0.3", MessageType(2),
                                               "Universe 0x000a (10)");
    // The new log starts empty, so two messages give two rows. A missing connection would give
    // fewer and a doubled one more.
    QCOMPARE(logRows(), 2);

    // A fresh universe table too; Apply without changes connects nothing twice.
    universeBox->setChecked(false);
    apply->click();
    universeBox->setChecked(true);
    apply->click();
    // A second Apply with nothing changed: connections made again here would show as extra rows
    // below.
    apply->click();
    emit universeModel()->sendArtNetLogMessage("failed", "127.0.0.3", MessageType(1), "Universe 0x000a (10)");
    emit registry.sendArtNetLogMessage("failed", "127.0.0.2", MessageType(1), "Node");
    // The log dock was kept this time, so its two rows remain and the two new messages make four.
    QCOMPARE(logRows(), 4);
}

void TestNetMainWindow::styleSwitchesWithCtrlSpace_data()
{
    QTest::addColumn<QVariant>("defaultStyle");
    QTest::addColumn<bool>("startsDay");
    QTest::newRow("night") << QVariant(1) << false;
    // Zero is the one value in this table that starts in day style; 1, 5 and a missing key all
    // start in night style.
    QTest::newRow("day") << QVariant(0) << true;
    QTest::newRow("other value") << QVariant(5) << false;
    // An invalid QVariant tells the test to remove the key, not to store an empty value.
    QTest::newRow("missing") << QVariant() << false;
}

void TestNetMainWindow::styleSwitchesWithCtrlSpace()
{
    QFETCH(QVariant, defaultStyle);
    QFETCH(bool, startsDay);
    {
        // Written directly because the "missing" row has to remove a key, which setSettings()
        // cannot do.
        QSettings settings;
        if (defaultStyle.isValid())
            settings.setValue("Environment/defaultStyle", defaultStyle);
        else
            settings.remove("Environment/defaultStyle");
    }
    auto window = makeWindow();
    window->show();
    // Qt delivers shortcuts only in the active window, so the key presses below need the window to
    // be active and the test waits for that.
    QApplication::setActiveWindow(window.get());
    QVERIFY(QTest::qWaitForWindowActive(window.get()));

    const QColor night(0x34, 0x36, 0x40);
    // A failing QCOMPARE inside a lambda leaves only the lambda. The failure is recorded, but the
    // test itself carries on after the call.
    const auto check = [&](bool day) {
        QCOMPARE(window->isDayStyle(), day);
        QCOMPARE(GlobalVar::instance().isDayStyle(), day);
        if (day) {
            // Day style is the look recorded in init(), with no style sheet, rather than a palette
            // of its own.
            QCOMPARE(QApplication::palette().color(QPalette::Window), m_startPalette.color(QPalette::Window));
            QCOMPARE(qApp->styleSheet(), QString());
            QCOMPARE(QApplication::style()->objectName(), m_startStyle);
            QCOMPARE(window->styleButton()->toolTip(), QStringLiteral("Click here to switch to night style"));
        } else {
            QCOMPARE(QApplication::palette().color(QPalette::Window), night);
            QVERIFY(qApp->styleSheet().startsWith("QToolTip {color: #ffffff; background-color: #507251;"));
            QCOMPARE(window->styleButton()->toolTip(), QStringLiteral("Click here to switch to day style"));
        }
        QVERIFY(!window->styleButton()->icon().isNull());
    };
    check(startsDay);

    // The shortcut clicks the button with a short animation.
    QTest::keyClick(window.get(), Qt::Key_Space, Qt::ControlModifier);
    // The button's click is animated and the switch comes after the key press returns, hence the
    // waiting comparison.
    QTRY_COMPARE(window->isDayStyle(), !startsDay);
    check(!startsDay);
    // Whatever has the focus.
    window->managedDock(MainWindowImpl::LogDock)->contentWidget()->setFocus();
    // Sent to whichever widget really holds the focus, to show that the log view does not keep
    // Ctrl+Space for itself.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space, Qt::ControlModifier);
    QTRY_COMPARE(window->isDayStyle(), startsDay);
    check(startsDay);

    // Night is Fusion under its style sheet.
    if (!startsDay) {
        // With the sheet cleared, style() returns the underlying style and not Qt's style sheet
        // wrapper. cleanup() restores the rest of the look.
        qApp->setStyleSheet(QString());
        QCOMPARE(QApplication::style()->objectName().toLower(), QStringLiteral("fusion"));
    }
    // The choice is not stored.
    QCOMPARE(QSettings().value("Environment/defaultStyle"), defaultStyle);
}

// Ctrl+A selects every row of the view that has the focus: the fixtures in the Patch dock, the
// devices in the RDM device list, each leaving the other's selection alone.
void TestNetMainWindow::ctrlASelectsAllOfTheViewWithTheFocus()
{
    GlobalVar& global = GlobalVar::instance();
    QTemporaryDir library;
    QVERIFY(PatchTestLibrary::write(library.path()));
    // The fixtures' type is read from the patch tests' library; the window starts on the usual one.
    const std::optional<QString> usual = Preferences::instance()->getLampLibraryPath();
    // The optional is dereferenced below to put the path back, so it must hold a value.
    QVERIFY(usual);
    Preferences::instance()->setLampLibraryPath(library.path());
    const QString duo = library.path() + "/device_library/b/duo/main.xml";
    // The type is inserted before the fixtures that use it, and while the library path still
    // points to the patch tests' library.
    QVERIFY(global.showData().insertLampType("B", duo));
    for (const int id : {1, 2, 3})
        QCOMPARE(global.showData().addLampDevice(duo, id, nullptr, false), id);
    Preferences::instance()->setLampLibraryPath(*usual);
    // Two devices and three fixtures give the two views different row counts, so a selection
    // counted in the wrong view would be noticed. The exact counts also need init() to have left
    // no older entries.
    for (quint8 last = 1; last <= 2; ++last) {
        const quint8 uid[6] = {0x7F, 0xF7, 0x00, 0x00, 0x02, last};
        auto* device = new RdmDevice(nullptr, 1, 0, QString::asprintf("7f:f7:00:00:02:%02x", last), uid,
                                     nullptr, &global.rdmContainer());
        QVERIFY(global.rdmDeviceData().addDevice(device->uid(), device));
    }

    auto window = makeWindow();
    window->show();
    QApplication::setActiveWindow(window.get());
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    auto* schedule = window->findChild<PipvelDeviceSchedule*>();
    auto* devices = window->findChild<RdmDeviceTreeWidget*>();
    QVERIFY(schedule && devices);
    QTreeView* fixtures = schedule->view();
    QTreeView* rdm = devices->treeView();
    QTRY_COMPARE(fixtures->model()->rowCount(), 3);
    QTRY_COMPARE(rdm->model()->rowCount(), 2);
    // selectedRows() counts a row only when all its columns are selected.
    const auto selectedRows = [](QTreeView* view) { return view->selectionModel()->selectedRows().size(); };

    fixtures->setFocus();
    // Which view reacts depends on the focus, so the test waits until the focus has really moved
    // before it sends the key.
    QTRY_VERIFY(fixtures->hasFocus());
    QTest::keyClick(fixtures, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(selectedRows(fixtures), 3);
    // The device list had rows to select by now, so zero means that Ctrl+A stayed within the
    // fixtures' view.
    QCOMPARE(selectedRows(rdm), 0);
    saveScreenshot(window.get(), QStringLiteral("patch_dock_after_ctrl_a.png"));

    rdm->setFocus();
    QTRY_VERIFY(rdm->hasFocus());
    QTest::keyClick(rdm, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(selectedRows(rdm), 2);
    QCOMPARE(selectedRows(fixtures), 3);
    // The fixtures' type points into the temporary library, which is deleted when the test
    // returns, so they are removed while it still exists.
    global.showData().clear();
}

void TestNetMainWindow::projectLabel()
{
    // The name contains angle brackets on purpose. The label shows rich text, so they must arrive
    // escaped, or the word between them would be taken for a tag.
    setSettings({{"GeneralProjInfoPref/projectName", "Arena <Tour>"},
                 {"GeneralProjInfoPref/projectCreator", "Ann"},
                 {"GeneralProjInfoPref/projectNote", "Load-in at 8"}});
    auto window = makeWindow();
    QCOMPARE(window->projectLabel()->text(), QStringLiteral("Project: <b>Arena &lt;Tour&gt;</b> (Ann)"));
    QCOMPARE(window->projectLabel()->toolTip(), QStringLiteral("Load-in at 8"));
    // A settings change refreshes it.
    setSettings({{"GeneralProjInfoPref/projectName", "Club"}, {"GeneralProjInfoPref/projectCreator", ""}});
    // An empty creator leaves the empty parentheses in place.
    QCOMPARE(window->projectLabel()->text(), QStringLiteral("Project: <b>Club</b> ()"));
}

void TestNetMainWindow::titleFollowsProjectFile()
{
    auto window = makeWindow();
    // The title without a file. The second comparison shows that a new name replaces the old one
    // after this base and is not added to it.
    const QString base = window->windowTitle();
    const QString first = m_projects.filePath("first.ovx");
    const QString second = m_projects.filePath("second (copy).ovx");
    QVERIFY(GlobalVar::instance().saveDataAs(first));
    QCOMPARE(window->windowTitle(), base + " - " + first);
    QVERIFY(GlobalVar::instance().saveDataAs(second));
    QCOMPARE(window->windowTitle(), base + " - " + second);
}

// New leaves a project without a file: the title names none, as at start.
void TestNetMainWindow::titleNamesNoFileAfterNew()
{
    // Keeps save questions out of the way: a modal box would hold up trigger() below, and this
    // test has nothing to answer it.
    setSettings({{"EnvAuto/dontAskToSave", true}});
    auto window = makeWindow();
    const QString base = window->windowTitle();
    const QString file = m_projects.filePath("before-new.ovx");
    QVERIFY(GlobalVar::instance().saveDataAs(file));
    QCOMPARE(window->windowTitle(), base + " - " + file);
    window->findChild<QAction*>("newProjectAction")->trigger();
    // The project and the title are checked separately, since the title could be stale while the
    // project is already without a file.
    QCOMPARE(GlobalVar::instance().projectFileName(), QString());
    QCOMPARE(window->windowTitle(), base);
    // Saved again under a name, the title names it as before.
    const QString next = m_projects.filePath("after-new.ovx");
    QVERIFY(GlobalVar::instance().saveDataAs(next));
    QCOMPARE(window->windowTitle(), base + " - " + next);
}

void TestNetMainWindow::autoLoadOpensLastProject_data()
{
    QTest::addColumn<bool>("autoLoad");
    QTest::newRow("auto-load") << true;
    QTest::newRow("no auto-load") << false;
}

void TestNetMainWindow::autoLoadOpensLastProject()
{
    QFETCH(bool, autoLoad);
    GlobalVar& global = GlobalVar::instance();
    // The bool is formatted as a number, giving last-1.ovx and last-0.ovx, so the two rows do not
    // share a file.
    const QString file = m_projects.filePath(QStringLiteral("last-%1.ovx").arg(autoLoad));
    QVERIFY(global.saveDataAs(file));
    // Drops the file name again, so a name found after the window was built can only come from the
    // automatic load.
    QVERIFY(global.newData());
    QCOMPARE(global.projectFileName(), QString());
    Preferences::instance()->setPref("EnvAuto", "lastProjectFile", file);
    // Has to come before makeWindow(), because the last project is opened during construction.
    setSettings({{"EnvAuto/autoLoadProject", autoLoad}});

    auto window = makeWindow();
    QCOMPARE(global.projectFileName(), autoLoad ? file : QString());
    QCOMPARE(window->windowTitle().endsWith(" - " + file), autoLoad);
}

void TestNetMainWindow::closeSequence_data()
{
    // The first four columns set the scene: two settings, the answer to a question, and the state
    // of the project file. The last three say what must follow: whether the window closes, whether
    // it asks, and whether the file is written.
    QTest::addColumn<bool>("autoSave");
    QTest::addColumn<bool>("dontAsk");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("project"); // "saved", "none" (save-as cancelled), "broken"
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("saves");

    const int yes = QMessageBox::Yes, no = QMessageBox::No, cancel = QMessageBox::Cancel;
    // Stands for leaving the question with Escape. The outcome must be the same as for Cancel: the
    // window stays and nothing is saved.
    const int escape = QMessageBox::NoButton;
    QTest::newRow("cancel keeps the window") << false << false << cancel << "saved" << false << true << false;
    QTest::newRow("escape keeps the window") << false << false << escape << "saved" << false << true << false;
    QTest::newRow("no closes unsaved") << false << false << no << "saved" << true << true << false;
    QTest::newRow("yes saves and closes") << false << false << yes << "saved" << true << true << true;
    QTest::newRow("yes, save-as cancelled") << false << false << yes << "none" << false << true << false;
    QTest::newRow("yes, save fails") << false << false << yes << "broken" << false << true << false;
    // Rows that expect no question still carry Cancel as their answer. If a question appeared
    // after all, Cancel would keep the window open and the row would fail.
    QTest::newRow("don't ask") << false << true << cancel << "saved" << true << false << false;
    QTest::newRow("auto-save") << true << false << cancel << "saved" << true << false << true;
    QTest::newRow("auto-save beats don't ask") << true << true << cancel << "saved" << true << false << true;
    // A failed automatic save must keep the window open, as closing would lose the changes, and it
    // does so without asking.
    QTest::newRow("auto-save fails") << true << false << cancel << "broken" << false << false << false;
    QTest::newRow("auto-save, save-as cancelled")
        << true << false << cancel << "none" << false << false << false;
}

void TestNetMainWindow::closeSequence()
{
    QFETCH(bool, autoSave);
    QFETCH(bool, dontAsk);
    QFETCH(int, answer);
    QFETCH(QString, project);
    QFETCH(bool, closes);
    QFETCH(bool, asks);
    QFETCH(bool, saves);
    setSettings({{"EnvAuto/autoSaveProject", autoSave}, {"EnvAuto/dontAskToSave", dontAsk}});

    auto window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    // The row's name becomes part of the file name, so a file left by one row cannot pass for the
    // save of another.
    const QString file = m_projects.filePath(QStringLiteral("close-%1.ovx").arg(QTest::currentDataTag()));
    if (project != "none") {
        // An opened project whose archive then goes away: a save is seen by
        // the archive being there again.
        QVERIFY(GlobalVar::instance().saveDataAs(file));
        // Starting afresh and then opening the file makes this an opened project and not one that
        // was just saved.
        QVERIFY(GlobalVar::instance().newData());
        QVERIFY(GlobalVar::instance().openDataFile(file));
        QCOMPARE(GlobalVar::instance().projectFileName(), file);
        // With the archive removed, its presence after close() proves that a save took place.
        QVERIFY(QFile::remove(file));
        // A directory where the archive should go: the save cannot succeed.
        if (project == "broken")
            QVERIFY(QDir().mkpath(file));
    }
    // No state may be stored yet, otherwise the check after closing would prove nothing.
    QVERIFY(!hasGroup("mainwindowstate0"));

    bool closed = false;
    QStringList questions;
    {
        // Must exist before close(), which does not return while the question is open. The scope
        // ends its work right after the call, and the questions it saw are copied out first.
        ModalAnswerer answerer{QMessageBox::StandardButton(answer)};
        closed = window->close();
        questions = answerer.seen;
    }
    QCOMPARE(closed, closes);
    QCOMPARE(window->isVisible(), !closes);
    QCOMPARE(questions, asks ? QStringList{"Do you want to save changes before quiting OrviNet Monitor"}
                             : QStringList());
    // isFile() is false for a directory, so the one put in place for "broken" does not count as a
    // saved project.
    QCOMPARE(QFileInfo(file).isFile(), saves);
    // The layout is stored only when the window really closes; a cancelled close must leave no
    // state behind.
    QCOMPARE(hasGroup("mainwindowstate0"), closes);
    QCOMPARE(hasGroup("centralwidgetstate0"), closes);
    // A project without a file needs a name before it can be saved, so exactly one save dialog is
    // expected, whether the save was chosen or automatic.
    if (project == "none" && (autoSave || answer == QMessageBox::Yes))
        QCOMPARE(projectDialogs().saveDialogs, 1);
    if (project == "broken")
        QCOMPARE(projectDialogs().errors.size(), 1);
    if (closes) {
        QSettings settings;
        settings.beginGroup("mainwindowstate0");
        for (const char* key : {"pos", "maximized", "fullscreen", "geometry", "state"})
            QVERIFY2(settings.contains(key), key);
        // The window object still exists here: close() hides it, and the unique_ptr keeps it
        // alive.
        QCOMPARE(settings.value("maximized").toBool(), window->isMaximized());
        // The size only for a window in its normal state.
        QCOMPARE(settings.contains("size"), !window->isMaximized());
    }
}

void TestNetMainWindow::windowStateRestored()
{
    // Lets close() go through without a question, since nothing here would answer it.
    setSettings({{"EnvAuto/dontAskToSave", true}});
    {
        // The first window is closed and destroyed before the second is built, so the layout can
        // pass from one to the other only through the settings.
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->managedDock(MainWindowImpl::NetworkStatDock)->hide();
        window->findChild<QToolBar*>("fileToolBar")->hide();
        QVERIFY(window->close());
    }
    auto window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(!window->managedDock(MainWindowImpl::NetworkStatDock)->isVisible());
    // A dock that was left alone must stay visible; without this check a restore that hid
    // everything would pass too.
    QVERIFY(window->managedDock(MainWindowImpl::LogDock)->isVisible());
    QVERIFY(!window->findChild<QToolBar*>("fileToolBar")->isVisible());
}

void TestNetMainWindow::onDemandDocks()
{
    auto window = makeWindow();
    // Unlike the managed docks, this one does not exist until its action is first triggered.
    QVERIFY(!window->sensorDock());
    window->findChild<QAction*>("sensorsAction")->trigger();
    QPointer<DockWindow> sensors = window->sensorDock();
    QVERIFY(sensors);
    QCOMPARE(sensors->objectName(), QStringLiteral("RdmSensorTableWindow"));
    QCOMPARE(sensors->windowTitle(), QStringLiteral("RDM sensors"));
    QCOMPARE(window->dockWidgetArea(sensors), Qt::TopDockWidgetArea);
    QPointer<QWidget> firstContent = sensors->contentWidget();
    QVERIFY(qobject_cast<RdmSensorTable*>(firstContent));

    window->findChild<QAction*>("sensorsAction")->trigger();
    QCOMPARE(window->sensorDock(), sensors.data());
    QCOMPARE(window->findChildren<DockWindow*>("RdmSensorTableWindow").size(), 1);
    // Triggering the action again keeps the dock but gives it new content: the old table must be
    // destroyed, while the dock pointer and the dock count stay the same.
    QVERIFY(!firstContent);
    QVERIFY(qobject_cast<RdmSensorTable*>(sensors->contentWidget()));
    // Docks opened on demand get no toggle in the Window menu.
    QVERIFY(!actionTexts(window->windowMenu()->actions()).contains("RDM sensors"));

    window->findChild<QAction*>("conflictCheckAction")->trigger();
    QVERIFY(window->conflictCheckDock());
    QCOMPARE(window->conflictCheckDock()->objectName(), QStringLiteral("RdmDmxConflictCheckWindow"));
    QCOMPARE(window->conflictCheckDock()->windowTitle(), QStringLiteral("RDM DMX Conflict checker"));
    QVERIFY(qobject_cast<RdmDmxConflictCheck*>(window->conflictCheckDock()->contentWidget()));
    QCOMPARE(window->dockWidgetArea(window->conflictCheckDock()), Qt::TopDockWidgetArea);
}

// The sensor table holds sensors of the open project: opening another project empties it, and
// nothing it held is used afterwards.
void TestNetMainWindow::sensorTableEmptiedByProjectOpen()
{
    GlobalVar& global = GlobalVar::instance();
    const QString file = m_projects.filePath(QStringLiteral("no-sensors.ovx"));
    // Saved before the device is added, so opening this file later brings in a project without
    // sensors.
    QVERIFY(global.saveDataAs(file));
    const quint8 uid[6] = {0x7F, 0xF7, 0x00, 0x00, 0x00, 0x42};
    auto* device = new RdmDevice(nullptr, 1, 0, QStringLiteral("7f:f7:00:00:00:42"), uid, nullptr,
                                 &global.rdmContainer());
    QVERIFY(global.rdmDeviceData().addDevice(device->uid(), device));
    device->setSensorCount(1);
    device->setSubDeviceCount(1);
    // The sub-device must be created before subDevice(3) is used. Its number is an address and not
    // an index: 3 is used although the count is one.
    device->createSubDevice(3);
    device->subDevice(3)->setSensorCount(2);

    auto window = makeWindow();
    window->findChild<QAction*>("sensorsAction")->trigger();
    auto* table = qobject_cast<RdmSensorTable*>(window->sensorDock()->contentWidget());
    QVERIFY(table);
    // One sensor of the device itself plus two of its sub-device make three rows.
    QCOMPARE(table->model()->rowCount(), 3);
    // Leaves a selection on rows that are about to disappear, which the views have to cope with
    // when the project is opened.
    table->table()->selectAll();
    QVERIFY(global.openDataFile(file));
    QCOMPARE(table->model()->rowCount(), 0);
    // Checked at the view as well, so that it does not go on showing rows that the table's own
    // model has dropped.
    QCOMPARE(table->table()->model()->rowCount(), 0);
    // Refreshing and polling are started on the emptied table, and pending events are then
    // processed, so use of a sensor from the old project would surface here.
    table->refreshAllSensorValues();
    table->pollOn();
    QCoreApplication::processEvents();
}

// A device's refusal of a change reaches the status line, naming device, parameter and reason.
void TestNetMainWindow::rdmRefusalInStatusBar()
{
    GlobalVar& global = GlobalVar::instance();
    auto window = makeWindow();
    const quint8 uid[6] = {0x7F, 0xF7, 0x00, 0x00, 0x00, 0x43};
    auto* device = new RdmDevice(nullptr, 1, 0, QStringLiteral("7f:f7:00:00:00:43"), uid, nullptr,
                                 &global.rdmContainer());
    QVERIFY(global.rdmDeviceData().addDevice(device->uid(), device));
    // This is the controller of the window just built, so the window must exist before it is
    // fetched.
    RdmControl* control = global.rdmControl();
    QVERIFY(control);
    // Hands the answer straight to the controller, as if it had arrived from the network, and
    // addresses it to the controller's own UID. The two numbers come out in the message as "Device
    // label" and "Write protect".
    control->processArtRdm(RdmAnswer::setRefusal(*device, control->controllerUid(), 0x0082, 0x0004),
                           QHostAddress(), 0);
    QCOMPARE(window->statusBar()->currentMessage(),
             QStringLiteral("7f:f7:00:00:00:43 refused to set Device label: Write protect"));
}

void TestNetMainWindow::aboutBoxLifecycle()
{
    auto window = makeWindow();
    window->findChild<QAction*>("aboutAction")->trigger();
    QPointer<VersionDialog> box = window->findChild<VersionDialog*>();
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QVERIFY(!box->isModal());
    // While the box is open a second request must not create another one.
    window->aboutDialog();
    QCOMPARE(window->findChildren<VersionDialog*>().size(), 1);
    box->reject();
    // The box is destroyed some time after it is closed, once the event loop runs, so the test
    // waits for the pointer to turn null.
    QTRY_VERIFY(!box);
    window->aboutDialog();
    QVERIFY(window->findChild<VersionDialog*>());
}

void TestNetMainWindow::nodeResetWindowReused()
{
    auto window = makeWindow();
    window->findChild<QAction*>("nodeResetAction")->trigger();
    QWidget* reset = nullptr;
    // Searches the top-level widgets, which also shows that the tool is a separate window although
    // it has a parent.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<OrviNodeReset*>(top))
            reset = top;
    QVERIFY(reset);
    QVERIFY(reset->isVisible());
    // A window of the main window: it stays above it, also for the window manager.
    QCOMPARE(reset->parentWidget(), window.get());
    QVERIFY(reset->isWindow());
    QCOMPARE(reset->windowType(), Qt::Tool);
    // Hidden and not destroyed: asking for it again must bring back this very widget, and the
    // count below must still be one.
    reset->hide();
    window->resetOrviNode();
    QVERIFY(reset->isVisible());
    int count = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        count += qobject_cast<OrviNodeReset*>(top) ? 1 : 0;
    QCOMPARE(count, 1);
}

// A dock restored hidden is not ticked in the Window menu, so its first click shows it; a dock
// restored floating comes back shown; the tool windows of the device tree belong to the window.
void TestNetMainWindow::restoredDocksAndToolWindowOwner()
{
    setSettings({{"EnvAuto/dontAskToSave", true}});
    {
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->managedDock(MainWindowImpl::NetworkStatDock)->hide();
        window->managedDock(MainWindowImpl::LogDock)->setFloating(true);
        QVERIFY(window->close());
    }
    auto window = makeWindow();
    // The owner is set during construction, so tool windows opened before the main window is shown
    // already find it.
    QCOMPARE(PeerWindows::owner(), window.get());
    DockWindow* hidden = window->managedDock(MainWindowImpl::NetworkStatDock);
    // Tested before show(), when isVisible() would be false for all docks; at this point only the
    // toggle's tick tells a hidden dock from a shown one.
    QVERIFY(!hidden->toggleViewAction()->isChecked());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    DockWindow* floating = window->managedDock(MainWindowImpl::LogDock);
    QVERIFY(floating->isFloating());
    // A restored floating dock may appear only after the main window, hence the wait.
    QTRY_VERIFY(floating->isVisible());
    QVERIFY(floating->toggleViewAction()->isChecked());
    QVERIFY(!hidden->isVisible());
    QVERIFY(!hidden->toggleViewAction()->isChecked());
    hidden->toggleViewAction()->trigger();
    QVERIFY(hidden->isVisible());
    QVERIFY(hidden->toggleViewAction()->isChecked());
    window.reset();
    // Destroying the window must withdraw it as owner, so that no tool window is given a dangling
    // parent.
    QVERIFY(!PeerWindows::owner());
}

// A floating dock is a tool window that the window manager keeps above the main window (its
// transient parent), whether the saved layout brought it back floating while the window was being
// built or the operator floats it later. The window manager learns whose tool window a window is
// when the window is shown: one shown before its owner counts as a window of its own, and the first
// click on the main window covered it. A dock the restore showed is shown again after the window.
void TestNetMainWindow::floatingDocksStayAboveTheWindow()
{
    setSettings({{"EnvAuto/dontAskToSave", true}});
    {
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->managedDock(MainWindowImpl::GeneratorDock)->setFloating(true);
        QVERIFY(window->close());
    }
    // The windows shown, in order.
    struct ShowRecorder : QObject
    {
        QStringList shown;
        // Keeps top-level widgets only. Docked docks and other child widgets get show events too
        // and would clutter the list.
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show && watched->isWidgetType() &&
                static_cast<QWidget*>(watched)->isWindow())
                shown << watched->objectName();
            return false;
        }
    } recorder;
    // Installed before the window is built, because restoring the layout may already show docks
    // during construction.
    qApp->installEventFilter(&recorder);
    auto window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    DockWindow* restored = window->managedDock(MainWindowImpl::GeneratorDock);
    QVERIFY(restored->isFloating());
    QTRY_VERIFY(restored->isVisible());
    qApp->removeEventFilter(&recorder);
    // The dock may be shown twice, so its last show is compared with the window's first. For
    // "GeneratorWindow, MainWindowImpl, GeneratorWindow" that is 2 > 1 and passes; without the
    // second show it would be 0 > 1 and fail.
    QVERIFY2(recorder.shown.lastIndexOf("GeneratorWindow") > recorder.shown.indexOf("MainWindowImpl"),
             qPrintable(recorder.shown.join(", ")));
    QVERIFY(restored->toggleViewAction()->isChecked());
    QCOMPARE(restored->windowType(), Qt::Tool);
    // A widget has a window handle only once it has a native window, so this is checked before the
    // handle is used.
    QVERIFY(restored->windowHandle());
    QCOMPARE(restored->windowHandle()->transientParent(), window->windowHandle());

    DockWindow* floated = window->managedDock(MainWindowImpl::UniverseDock);
    QVERIFY(!floated->isFloating());
    // Uses the title bar's own button, the way an operator floats a dock, where the first part of
    // the test relied on the restored layout.
    floated->dockTitleBar()->floatButton()->click();
    QVERIFY(floated->isFloating());
    QTRY_VERIFY(floated->isVisible());
    QCOMPARE(floated->windowType(), Qt::Tool);
    QCOMPARE(floated->windowHandle()->transientParent(), window->windowHandle());
}

void TestNetMainWindow::fullScreen()
{
    auto window = makeWindow();
    window->show();
    QAction* action = window->findChild<QAction*>("fullScreenAction");
    action->trigger();
    QVERIFY(window->windowState() & Qt::WindowFullScreen);
    action->trigger();
    QVERIFY(!(window->windowState() & Qt::WindowFullScreen));
    // Asking to leave full screen when the window is not in it must change nothing, in particular
    // not switch it on.
    window->setFullScreen(false);
    QVERIFY(!(window->windowState() & Qt::WindowFullScreen));
}

// With every default dock the window fits a 1366 x 768 screen: the whole window is on screen and
// the RDM devices show eight rows.
void TestNetMainWindow::fitsALaptopScreen()
{
    auto window = makeWindow();
    // Construction leaves the window maximized; that state has to go first, or the geometry set
    // next would not take effect.
    window->setWindowState(Qt::WindowNoState);
    window->setGeometry(QRect(QPoint(0, 0), MainWindowFit::laptopClientArea));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(!window->managedDock(MainWindowImpl::RdmErrorLogDock)); // no "-rdmerror"
    MainWindowFit::check(window.get(), {MainWindowImpl::UniverseDock, MainWindowImpl::LogDock,
                                        MainWindowImpl::GeneratorDock, MainWindowImpl::RdmDeviceDock,
                                        MainWindowImpl::PatchDock, MainWindowImpl::LampLibraryDock,
                                        MainWindowImpl::NetworkDeviceDock, MainWindowImpl::NetworkStatDock});
}

void TestNetMainWindow::dialogsOpenCentred_data()
{
    // The value is a class name and is compared with className() as it stands, so renaming a
    // dialog class means changing its row.
    QTest::addColumn<QString>("dialog");
    QTest::newRow("fixture-library first start") << "LampLibraryInitializationDialog";
    QTest::newRow("save question at closing") << "QMessageBox";
    QTest::newRow("node reset window") << "OrviNodeReset";
}

// A dialog opens centred on the window: a start-up dialog, before the window is shown, on the
// screen the window is going to fill; a box without a parent and a tool window on the window where
// it stands.
void TestNetMainWindow::dialogsOpenCentred()
{
    QFETCH(QString, dialog);
    const bool startUp = dialog == "LampLibraryInitializationDialog";
    // The available geometry leaves out panels and task bars, the same area a maximized window
    // fills.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // An update server that never answers: the dialog keeps the size it opened with.
    QTcpServer silentServer;
    if (startUp) {
        // No port is given, so the system picks a free one, which serverPort() can report only
        // after listen() has succeeded.
        QVERIFY(silentServer.listen(QHostAddress::LocalHost));
        setSettings({{"Lamp library/update_server",
                      QStringLiteral("http://127.0.0.1:%1/").arg(silentServer.serverPort())}});
        // The path has no library behind it, which is what brings up the first-start dialog while
        // the window is being built.
        Preferences::instance()->setLampLibraryPath(m_projects.filePath("nolibrary"));
    }

    QStringList seen;
    QRect shownAt;
    QTimer poll;
    // Modal dialogs run their own event loop and hold up makeWindow() or close() until they are
    // left. The timer keeps firing inside that loop, so it can note the dialog's place and then
    // close it.
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!modal)
            return;
        // Keeps the first sighting only, so a later move or change of size does not count.
        if (modal->metaObject()->className() == dialog && shownAt.isNull())
            shownAt = modal->frameGeometry();
        seen << modal->metaObject()->className();
        // A message box with a Cancel button is answered through that button; other dialogs are
        // rejected. Either way the blocked call returns and the test cannot hang on an open
        // dialog.
        if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->button(QMessageBox::Cancel))
            box->button(QMessageBox::Cancel)->click();
        else
            modal->reject();
    });
    poll.start(20);
    // A start-up dialog may grow after it opened (its version line): its place when it opened.
    ShowPlaceRecorder opened(dialog);
    auto window = makeWindow();
    // Holds for the start-up dialog, which opens before the window has a place on screen; the
    // other cases replace it with the window's own centre.
    QPoint expected = screen.center();
    if (!startUp) {
        // Its centre well inside the screen and away from the screen's centre.
        window->setWindowState(Qt::WindowNoState);
        QRect placed(QPoint(0, 0), MainWindowFit::laptopClientArea);
        // On a 1920 x 1080 screen at 0,0 the window's centre goes to 480,270. That is 480 + 270 =
        // 750 from the screen's centre, far beyond the tolerance of 4, so a dialog centred on the
        // screen would fail.
        placed.moveCenter(screen.topLeft() + QPoint(screen.width() / 4, screen.height() / 4));
        window->setGeometry(placed);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Read after the window is exposed, since the window manager may have adjusted the
        // position and added the frame.
        expected = window->frameGeometry().center();
        if (dialog == "QMessageBox") {
            QVERIFY(!window->close()); // the save question, cancelled
        } else {
            // This tool window is not modal, so the timer does not see it; its class and place are
            // noted by hand below.
            window->findChild<QAction*>("nodeResetAction")->trigger();
            auto* reset = window->findChild<OrviNodeReset*>();
            QVERIFY(reset && reset->isVisible());
            seen << dialog;
            shownAt = reset->frameGeometry();
        }
    }
    poll.stop();
    // The timer may look up to 20 ms after the dialog opened, when it could already have grown, so
    // the recorder's place from the show event is used instead.
    if (startUp)
        shownAt = opened.place;
    // The library path is shared by later tests, so a usable library is put back before the checks
    // below, any of which may leave the function early.
    if (startUp)
        Preferences::instance()->setLampLibraryPath(
            MainWindowTest::makeLampLibrary(MainWindowTest::privateDirectory().filePath("lamplibrary")));
    QVERIFY2(seen.contains(dialog), qPrintable(seen.join(' ')));
    QVERIFY(!shownAt.isNull());
    // The horizontal and vertical offsets are added up: 2 and 2 pass, 3 and 2 fail. The small
    // allowance covers the rounding of centres to whole pixels.
    QVERIFY2((shownAt.center() - expected).manhattanLength() <= 4,
             qPrintable(QStringLiteral("centre %1,%2, expected %3,%4")
                            .arg(shownAt.center().x())
                            .arg(shownAt.center().y())
                            .arg(expected.x())
                            .arg(expected.y())));
}

// Supplies its own main() because the window needs the "-nohost" switch and process-wide handlers
// that QTEST_MAIN does not set up.
int main(int argc, char* argv[])
{
    TestNetMainWindow test;
    return MainWindowTest::runWithSwitches(&test, argc, argv, {"-nohost"}, [] {
        // Registers the icons and other resources by name, which Qt requires when they are linked
        // in from a static library; without them the icon checks would fail.
        Q_INIT_RESOURCE(resources);
        QSettings settings;
        MainWindowTest::seedStartUpSettings(settings);
        settings.sync();
        // Collects warnings in place of showing them, as a modal box would stop an unattended run.
        OperatorWarning::setHandler([](QWidget*, const QString& title, const QString& text) {
            operatorWarnings() << title + ": " + text;
        });
        // Must be done before the first test, because init() already uses the dialog.
        PreferenceDialog::install();
        // Hands over the address of the static object, so project dialogs are answered by the
        // script and counted for closeSequence().
        GlobalVar::instance().setProjectDialogs(&projectDialogs());
    });
}

#include "tst_net_mainwindow.moc"
