#include "MainWindowImpl.h"

#include "ArtNetEngine.h"
#include "ArtNetLogModel.h"
#include "ArtNetLogWidget.h"
#include "ArtNetUniverseModel.h"
#include "ArtNetUniverseWidget.h"
#include "BuildInfo.h"
#include "CentralTabWidget.h"
#include "CommandLine.h"
#include "DisplayStyle.h"
#include "DockWindow.h"
#include "DrovixEngine.h"
#include "GeneratorControlWidget.h"
#include "GeneratorData.h"
#include "GlobalVar.h"
#include "LampDeviceControlWidget.h"
#include "LampLibrary.h"
#include "LampLibraryDialog.h"
#include "LampLibraryInitializationDialog.h"
#include "LoadRdmManCustomPid.h"
#include "NetworkAttachment.h"
#include "NetworkDeviceData.h"
#include "NetworkStatWidget.h"
#include "OrviNodeReset.h"
#include "OrvinetDeviceWidget.h"
#include "OrvinetEngine.h"
#include "PeerWindows.h"
#include "PipvelDeviceSchedule.h"
#include "PipvelPatchWidget.h"
#include "PreferenceDialog.h"
#include "Preferences.h"
#include "RdmControl.h"
#include "RdmDeviceTreeWidget.h"
#include "RdmDmxConflictCheck.h"
#include "RdmErrorLog.h"
#include "RdmSensorTable.h"
#include "TestLabWidget.h"
#include "UdpMessageEngine.h"
#include "VersionDialog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDialog>
#include <QDockWidget>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

namespace {

const QString envItem = QStringLiteral("Env");
const QString environmentGroup = QStringLiteral("Environment");
const QString envAutoGroup = QStringLiteral("EnvAuto");
// How long the status line shows a device's refusal.
const int RefusalShownMs = 6000;

struct DockEntry
{
    const char* title;
    const char* objectName;
    const char* flagKey; // in "Environment"; none: the "-rdmerror" switch decides
    Qt::DockWidgetArea area;
    const char* toggleIcon;
};

const DockEntry dockEntries[MainWindowImpl::ManagedDockCount] = {
    {QT_TRANSLATE_NOOP("MainWindowImpl", "ArtNet Universes"), "ArtNetUniverseWindow", "widgetArtNetUniv",
     Qt::LeftDockWidgetArea, ":/action_icon/universe_window"},
    {QT_TRANSLATE_NOOP("MainWindowImpl", "ArtNet Log"), "ArtNetLogWindow", "widgetArtNetLog",
     Qt::LeftDockWidgetArea, ":/action_icon/log_window"},
    {QT_TRANSLATE_NOOP("MainWindowImpl", "DMX Generator"), "GeneratorWindow", "widgetDmxGen",
     Qt::LeftDockWidgetArea, ":/action_icon/generator_window"},
    {QT_TRANSLATE_NOOP("MainWindowImpl", "RDM Devices"), "RdmDeviceTreeWindow", "widgetRdmDev",
     Qt::TopDockWidgetArea, ":/action_icon/rdm_window"},
    {QT_TRANSLATE_NOOP("MainWindowImpl", "Patch"), "DeviceScheduleWindow", "widgetLampPatch",
     Qt::RightDockWidgetArea, ":/action_icon/device_icon"},
    {QT_TRANSLATE_NOOP("MainWindowImpl", "Lamp library"), "LampPatchWindow", "widgetLampLib",
     Qt::RightDockWidgetArea, ":/action_icon/library_icon"},
    {QT_TRANSLATE_NOOP("MainWindowImpl", "Network Devices"), "OrvinetDeviceWindow", "widgetNetworkDev",
     Qt::RightDockWidgetArea, ":/action_icon/netdev_window"},
    {QT_TRANSLATE_NOOP("MainWindowImpl", "Network Statistics"), "NetworkStatWindow", "widgetArtNetStats",
     Qt::RightDockWidgetArea, ":/action_icon/stat_window"},
    {QT_TRANSLATE_NOOP("MainWindowImpl", "RDM error log"), "RdmErrorLogWindow", nullptr,
     Qt::BottomDockWidgetArea, nullptr},
};

QAction* newAction(QObject* parent, const QIcon& icon, const QString& text, const char* objectName,
                   const QKeySequence& shortcut = QKeySequence())
{
    auto* action = new QAction(icon, text, parent);
    action->setObjectName(QLatin1String(objectName));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

// The build tag up to its last "-", so that a development suffix stays out
// of the title.
QString titleVersion()
{
    const QString tag = QLatin1String(BuildInfo::buildTag);
    const int dash = tag.lastIndexOf(QLatin1Char('-'));
    return dash >= 0 ? tag.left(dash) : tag;
}

} // namespace

MainWindowImpl::MainWindowImpl(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags)
{
    setObjectName(QStringLiteral("MainWindowImpl"));
    setWindowTitle(tr("OrviNet Monitor (v%1)").arg(titleVersion()));

    // The day look is the one the program started with.
    m_dayPalette = QApplication::palette();
    m_startStyleName = QApplication::style()->objectName();
    setInterfacePref(true);

    // The size the window has when it is not maximised (or where nothing
    // maximises it), until a stored layout says otherwise.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        resize(screen->availableSize() * 4 / 5);
    setWindowState(windowState() | Qt::WindowMaximized);

    statusBar()->addPermanentWidget(new CommandLine(nullptr));
    m_styleButton.setObjectName(QStringLiteral("styleButton"));
    m_styleButton.setStyleSheet(QStringLiteral("border: none"));
    statusBar()->addPermanentWidget(&m_styleButton);
    connect(&m_styleButton, &QToolButton::clicked, this, &MainWindowImpl::toggleStyle);
    // A shortcut of its own rather than the button's: the button's animated
    // click plus the Space release (or a held key's repeats) switched twice.
    m_styleShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Space), this);
    m_styleShortcut->setObjectName(QStringLiteral("styleShortcut"));
    m_styleShortcut->setAutoRepeat(false);
    connect(m_styleShortcut, &QShortcut::activated, this, &MainWindowImpl::toggleStyle);

    // From the interface dialog on, every dialog of this window opens centred on it.
    qApp->installEventFilter(this);

    NetworkAttachment::Engines engines;
    NetworkAttachment::Interface chosen;
    if (!NetworkAttachment::selectInterface(this, engines, chosen))
        NetworkAttachment::exitWithoutInterface();
    m_artNetEngine = engines.artNet;
    m_orvinetEngine = engines.orvinet;
    m_udpMessageEngine = engines.udpMessage;
    m_drovixEngine = engines.drovix;

    GlobalVar& global = GlobalVar::instance();
    global.setInterfaceAddress(chosen.ip);
    // Generators send whenever the engine exists, whether or not their dock is shown.
    if (m_artNetEngine) {
        global.generatorData().setArtNetEngine(m_artNetEngine);
        m_generatorEngineSet = true;
    }
    m_networkDeviceData = &global.networkDeviceData();

    m_rdmControl = new RdmControl(m_networkDeviceData, &global.rdmDeviceData(), nullptr);
    m_rdmControl->setControllerUid(m_artNetEngine->rdmUid());
    global.setRdmControl(m_rdmControl);
    RdmDmxConflictCheck::install(&global.rdmDeviceData(), m_rdmControl);
    // A device's refusal of a change shows for a few seconds, wherever the change was asked for.
    connect(m_rdmControl, &RdmControl::setRefused, this,
            [this](const QString& message) { statusBar()->showMessage(message, RefusalShownMs); });

    connect(&global, &GlobalVar::projectFileNameChanged, this, &MainWindowImpl::projectFileNameChanged);

    createActions();
    // Menus, tool bars and docks come before the engines are wired: the docks and the Art-Net log
    // count and log every device from the first datagram, also those heard while a start-up
    // dialog below is open. A dock switched on or off in that dialog follows its settings.
    setupMenuBar();
    setupToolBars();
    setupDockWindows();

    // The engines are wired before anything below runs an event loop (the start-up dialogs): what
    // they hear meanwhile, such as a switch's model answer, reaches the device tree.
    NetworkAttachment::wireEngines(this, engines, m_networkDeviceData, m_rdmControl);

    Preferences* preferences = Preferences::instance();
    const std::optional<QString>& libraryPath = preferences->getLampLibraryPath();
    if (!libraryPath || !isValidLampLibrary(*libraryPath)) {
        // An installed library is used at once: the schema tables are read again.
        LampLibraryInitializationDialog dialog(
            preferences, [] { GlobalVar::instance().loadLampEnumerations(); }, this);
        dialog.exec();
        // The library dock was made before the library was there: it reads the new one.
        renewDockContent(LampLibraryDock);
    }

    if (!preferences->getPref(envItem, environmentGroup, QStringLiteral("widgetSet")).isValid()) {
        qDebug() << "no widget settings";
        if (PreferenceDialog* dialog = preferences->dialog())
            dialog->exec();
        preferences->setPref(environmentGroup, QStringLiteral("widgetSet"), 1);
    }

    m_centralTabWidget = new CentralTabWidget(this);
    setCentralWidget(m_centralTabWidget);
    m_centralTabWidget->tabWidget()->clear();

    if (global.isTestMode()) {
        m_testLab = new TestLabWidget(m_artNetEngine, nullptr);
        m_testLab->setRdmControl(m_rdmControl);
        m_testLab->applySwitches(global.switches(), global.interfaceAddress(), m_networkDeviceData);
        m_centralTabWidget->tabWidget()->addTab(m_testLab, tr("TestLab"));
    }

    restoreWindowState();
    // The windows of the device tree's addresses stay above this window, as its own.
    PeerWindows::setOwner(this);

    if (envFlag(envAutoGroup, QStringLiteral("autoLoadProject")))
        global.openLastProject();

    // The silence check starts with the polls it relies on, never before: while a start-up dialog
    // held the window, every address heard before it was reported "failed" and then "recovered".
    m_networkDeviceData->startSilenceCheck();
    m_artNetEngine->startAutoPoll();
    if (global.rdmForceDiscovery())
        m_artNetEngine->sendForceDiscovery();
}

MainWindowImpl::~MainWindowImpl()
{
    // Docks first: their widgets use the controller and the engines.
    for (QPointer<DockWindow>& dock : m_docks)
        delete dock;
    delete m_sensorDock;
    delete m_conflictCheckDock;
    delete m_versionDialog;
    if (m_nodeReset) {
        m_nodeReset->close();
        m_nodeReset->deleteLater();
        m_nodeReset = nullptr;
    }
    // The test bench talks to the Art-Net engine.
    delete m_testLab;
    m_testLab = nullptr;

    GlobalVar& global = GlobalVar::instance();
    if (global.rdmControl() == m_rdmControl)
        global.setRdmControl(nullptr);
    if (m_generatorEngineSet)
        global.generatorData().setArtNetEngine(nullptr);
    if (PreferenceDialog* dialog = Preferences::instance()->dialog())
        disconnect(dialog, &PreferenceDialog::settingChanged, m_networkDeviceData,
                   &NetworkDeviceData::handleSettingsChanged);

    // No more polls: the silence check stops with them.
    if (m_networkDeviceData)
        m_networkDeviceData->stopSilenceCheck();
    NetworkAttachment::Engines engines{m_artNetEngine, m_orvinetEngine, m_udpMessageEngine, m_drovixEngine};
    NetworkAttachment::deleteEngines(engines);
    m_artNetEngine = nullptr;
    m_orvinetEngine = nullptr;
    m_udpMessageEngine = nullptr;
    m_drovixEngine = nullptr;
    delete m_rdmControl;
    m_rdmControl = nullptr;

    menuBar()->clear();
}

DockWindow* MainWindowImpl::managedDock(ManagedDock dock) const
{
    return dock >= 0 && dock < ManagedDockCount ? m_docks[dock].data() : nullptr;
}

DockWindow* MainWindowImpl::sensorDock() const
{
    return m_sensorDock.data();
}

DockWindow* MainWindowImpl::conflictCheckDock() const
{
    return m_conflictCheckDock.data();
}

QString MainWindowImpl::windowStateGroup(int layout)
{
    return QStringLiteral("mainwindowstate%1").arg(layout);
}

QString MainWindowImpl::centralWidgetStateGroup(int layout)
{
    return QStringLiteral("centralwidgetstate%1").arg(layout);
}

bool MainWindowImpl::envFlag(const QString& group, const QString& key) const
{
    return Preferences::instance()->getPref(envItem, group, key).toBool();
}

void MainWindowImpl::createActions()
{
    GlobalVar* global = &GlobalVar::instance();

    m_quitAction = newAction(this, QIcon(QStringLiteral(":/action_icon/power_icon")), tr("&Quit"),
                             "quitAction", QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_quitAction->setMenuRole(QAction::QuitRole);
    connect(m_quitAction, &QAction::triggered, this, &QWidget::close);

    m_newProjectAction = newAction(this, QIcon(QStringLiteral(":/action_icon/new_icon")), tr("&New Project"),
                                   "newProjectAction", QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(m_newProjectAction, &QAction::triggered, this, &MainWindowImpl::newProject);

    m_openProjectAction =
        newAction(this, QIcon(QStringLiteral(":/action_icon/open_icon")), tr("&Open Project"),
                  "openProjectAction", QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(m_openProjectAction, &QAction::triggered, this, &MainWindowImpl::openProject);

    m_saveProjectAction =
        newAction(this, QIcon(QStringLiteral(":/action_icon/save_icon")), tr("&Save Project"),
                  "saveProjectAction", QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(m_saveProjectAction, &QAction::triggered, global, &GlobalVar::saveData);

    m_saveProjectAsAction = newAction(this, QIcon(QStringLiteral(":/action_icon/save_as_icon")),
                                      tr("Save Project As..."), "saveProjectAsAction");
    connect(m_saveProjectAsAction, &QAction::triggered, global, qOverload<>(&GlobalVar::saveDataAs));

    m_fullScreenAction = newAction(this, QIcon(), tr("Full Screen"), "fullScreenAction",
                                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F11));
    m_fullScreenAction->setCheckable(true);
    connect(m_fullScreenAction, &QAction::triggered, this, &MainWindowImpl::setFullScreen);

    m_preferencesAction = newAction(this, QIcon(QStringLiteral(":/action_icon/settings_icon")),
                                    tr("Preferences"), "preferencesAction");
    m_preferencesAction->setMenuRole(QAction::PreferencesRole);
    if (PreferenceDialog* dialog = Preferences::instance()->dialog()) {
        connect(m_preferencesAction, &QAction::triggered, dialog, &QDialog::exec);
        // Every change of settings reaches these in this order.
        connect(dialog, &PreferenceDialog::settingChanged, this,
                qOverload<>(&MainWindowImpl::setInterfacePref));
        connect(dialog, &PreferenceDialog::settingChanged, m_networkDeviceData,
                &NetworkDeviceData::handleSettingsChanged, Qt::UniqueConnection);
        connect(dialog, &PreferenceDialog::settingChanged, m_rdmControl, &RdmControl::handleSettingsChanged);
        connect(dialog, &PreferenceDialog::settingChanged, this, &MainWindowImpl::setupDockWindows);
    }

    m_aboutAction = newAction(this, QIcon::fromTheme(QStringLiteral("help-about")),
                              tr("About OrviNet Monitor..."), "aboutAction");
    connect(m_aboutAction, &QAction::triggered, this, &MainWindowImpl::aboutDialog);

    m_sensorsAction =
        newAction(this, QIcon(QStringLiteral(":/rdm_icon/rdm_sensor")), tr("Sensors"), "sensorsAction");
    connect(m_sensorsAction, &QAction::triggered, this, &MainWindowImpl::rdmSensorTableDialog);

    m_conflictCheckAction = newAction(this, QIcon(QStringLiteral(":/rdm_icon/rdm_xlr5")),
                                      tr("DMX conflict check"), "conflictCheckAction");
    connect(m_conflictCheckAction, &QAction::triggered, this, &MainWindowImpl::rdmDmxConflictCheckDialog);

    m_customPidAction = newAction(this, QIcon(QStringLiteral(":/action_icon/factory_icon")),
                                  tr("Load custom PIDs"), "customPidAction");
    connect(m_customPidAction, &QAction::triggered, this, &MainWindowImpl::rdmLoadCustomPid);

    m_nodeResetAction = newAction(this, QIcon(), tr("Reset orviNode"), "nodeResetAction");
    connect(m_nodeResetAction, &QAction::triggered, this, &MainWindowImpl::resetOrviNode);
}

void MainWindowImpl::setupMenuBar()
{
    QMenuBar* bar = menuBar();

    QMenu* fileMenu = bar->addMenu(tr("&File"));
    fileMenu->setObjectName(QStringLiteral("fileMenu"));
    fileMenu->addAction(m_newProjectAction);
    fileMenu->addAction(m_openProjectAction);
    fileMenu->addSeparator();
    fileMenu->addAction(m_saveProjectAction);
    fileMenu->addAction(m_saveProjectAsAction);
    fileMenu->addSeparator();
    fileMenu->addAction(m_quitAction);

    QMenu* viewMenu = bar->addMenu(tr("&View"));
    viewMenu->setObjectName(QStringLiteral("viewMenu"));
    m_toolbarsMenu = viewMenu->addMenu(tr("&Toolbars"));
    m_toolbarsMenu->setObjectName(QStringLiteral("toolbarsMenu"));

    m_toolsMenu = bar->addMenu(tr("&Tools"));
    m_toolsMenu->setObjectName(QStringLiteral("toolsMenu"));
    m_lampLibraryAction = newAction(this, QIcon(QStringLiteral(":/action_icon/library_icon")),
                                    tr("Lamp Library Manager"), "lampLibraryAction");
    connect(m_lampLibraryAction, &QAction::triggered, this, &MainWindowImpl::openLampLibraryManager);
    m_toolsMenu->addAction(m_nodeResetAction);
    m_toolsMenu->addAction(m_preferencesAction);

    m_rdmMenu = new QMenu(tr("&Rdm"), this);
    m_rdmMenu->setObjectName(QStringLiteral("rdmMenu"));
    m_rdmMenu->addAction(m_sensorsAction);
    m_rdmMenu->addAction(m_conflictCheckAction);
    m_rdmMenu->addAction(m_customPidAction);

    m_windowMenu = bar->addMenu(tr("&Window"));
    m_windowMenu->setObjectName(QStringLiteral("windowMenu"));
    m_windowMenu->addAction(m_fullScreenAction);
    m_windowMenu->addSeparator();

    QMenu* helpMenu = bar->addMenu(tr("&Help"));
    helpMenu->setObjectName(QStringLiteral("helpMenu"));
    helpMenu->addAction(m_aboutAction);
    // "&Rdm" and the library manager follow their dock settings:
    // setupDockWindows() puts them in with the docks.
}

void MainWindowImpl::updateSettingsMenus()
{
    if (!m_windowMenu)
        return;
    QMenuBar* bar = menuBar();
    const bool rdm = envFlag(environmentGroup, QStringLiteral("widgetRdmDev"));
    const bool rdmShown = bar->actions().contains(m_rdmMenu->menuAction());
    if (rdm && !rdmShown)
        bar->insertAction(m_windowMenu->menuAction(), m_rdmMenu->menuAction());
    else if (!rdm && rdmShown)
        bar->removeAction(m_rdmMenu->menuAction());

    const bool library = envFlag(environmentGroup, QStringLiteral("widgetLampLib"));
    const bool libraryShown = m_toolsMenu->actions().contains(m_lampLibraryAction);
    if (library && !libraryShown)
        m_toolsMenu->insertAction(m_nodeResetAction, m_lampLibraryAction);
    else if (!library && libraryShown)
        m_toolsMenu->removeAction(m_lampLibraryAction);
}

void MainWindowImpl::setupToolBars()
{
    auto* fileToolBar = new QToolBar(tr("File toolbar"), this);
    fileToolBar->setObjectName(QStringLiteral("fileToolBar"));
    fileToolBar->addAction(m_newProjectAction);
    fileToolBar->addAction(m_openProjectAction);
    fileToolBar->addAction(m_saveProjectAction);
    addToolBar(Qt::TopToolBarArea, fileToolBar);
    m_toolbarsMenu->addAction(fileToolBar->toggleViewAction());

    m_windowToolBar = new QToolBar(tr("Window toolbar"), this);
    m_windowToolBar->setObjectName(QStringLiteral("windowToolBar"));
    addToolBar(Qt::TopToolBarArea, m_windowToolBar);
    m_toolbarsMenu->addAction(m_windowToolBar->toggleViewAction());

    m_projectLabel = new QLabel(this);
    m_projectLabel->setObjectName(QStringLiteral("projectLabel"));
    auto* projectToolBar = new QToolBar(tr("Project toolbar"), this);
    projectToolBar->setObjectName(QStringLiteral("projectToolBar"));
    projectToolBar->addWidget(m_projectLabel);
    addToolBar(Qt::TopToolBarArea, projectToolBar);
    m_toolbarsMenu->addAction(projectToolBar->toggleViewAction());

    if (PreferenceDialog* dialog = Preferences::instance()->dialog())
        connect(dialog, &PreferenceDialog::settingChanged, this, &MainWindowImpl::updateProjectLabel);
    updateProjectLabel();
}

void MainWindowImpl::setupDockWindows()
{
    if (!m_windowMenu)
        return;
    setDockNestingEnabled(true);

    bool created[ManagedDockCount] = {};
    for (int i = 0; i < ManagedDockCount; ++i) {
        const auto which = static_cast<ManagedDock>(i);
        const DockEntry& entry = dockEntries[i];
        const bool wanted = entry.flagKey ? envFlag(environmentGroup, QLatin1String(entry.flagKey))
                                          : GlobalVar::instance().rdmErrorLogEnabled();
        if (wanted && !m_docks[i]) {
            createManagedDock(which);
            created[i] = true;
        } else if (!wanted && m_docks[i]) {
            // The toggle action belongs to the dock: menu and tool bar lose
            // their entries with it.
            delete m_docks[i];
            m_docks[i] = nullptr;
        }
    }
    connectLogProducers();
    arrangeRightDocks(created);

    // Menu and tool bar list the docks in table order, whatever order they
    // were created in.
    m_windowMenu->clear();
    m_windowMenu->addAction(m_fullScreenAction);
    m_windowMenu->addSeparator();
    m_windowToolBar->clear();
    for (const QPointer<DockWindow>& dock : m_docks) {
        if (!dock)
            continue;
        m_windowMenu->addAction(dock->toggleViewAction());
        m_windowToolBar->addAction(dock->toggleViewAction());
    }
    updateSettingsMenus();
}

// Four docks one above the other in the right area made the window taller than a laptop's screen
// (1366 x 768), and left the RDM devices two rows. The right area runs the whole height beside the
// RDM devices, with the fixture list, the fixture library and the statistics as tabs above the
// device tree; the left area runs from under the RDM devices to the bottom, so that the RDM error
// log lies under the central area only.
void MainWindowImpl::arrangeRightDocks(const bool* created)
{
    setCorner(Qt::TopRightCorner, Qt::RightDockWidgetArea);
    setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    DockWindow* front = nullptr;
    for (ManagedDock which : {PatchDock, LampLibraryDock, NetworkStatDock}) {
        DockWindow* dock = m_docks[which];
        if (!dock)
            continue;
        if (!front)
            front = dock;
        else if (created[which])
            tabifyDockWidget(front, dock);
    }
    if (front)
        front->raise();
}

// Two fifths of the window: about ten rows of devices on a 1366 x 768 screen.
void MainWindowImpl::keepRdmHeight()
{
    DockWindow* dock = m_docks[RdmDeviceDock];
    if (!dock || dock->isFloating() || dockWidgetArea(dock) != Qt::TopDockWidgetArea)
        return;
    resizeDocks({dock}, {height() * 2 / 5}, Qt::Vertical);
}

void MainWindowImpl::createManagedDock(ManagedDock which)
{
    const DockEntry& entry = dockEntries[which];
    auto* dock = new DockWindow(tr(entry.title), this, Qt::WindowFlags(), false, true);
    dock->setObjectName(QLatin1String(entry.objectName));
    m_docks[which] = dock;
    dock->setContentWidget(createDockContent(which));
    addDockWidget(entry.area, dock);
    if (entry.toggleIcon)
        dock->toggleViewAction()->setIcon(QIcon(QLatin1String(entry.toggleIcon)));
}

QWidget* MainWindowImpl::createDockContent(ManagedDock which)
{
    switch (which) {
    case UniverseDock: {
        auto* universes = new ArtNetUniverseWidget(m_networkDeviceData, nullptr);
        connect(m_networkDeviceData, &NetworkDeviceData::artNetUniverseAdded, universes->model(),
                &ArtNetUniverseModel::artNetUniverseAdded);
        return universes;
    }
    case LogDock:
        return new ArtNetLogWidget(nullptr);
    case GeneratorDock:
        return new GeneratorControlWidget(GlobalVar::instance().generatorData(),
                                          &GlobalVar::instance().slotLabels(), nullptr);
    case RdmDeviceDock: {
        auto* devices = new RdmDeviceTreeWidget(m_rdmControl, &m_rdmActionDialogs, nullptr);
        connect(&GlobalVar::instance(), &GlobalVar::savingData, devices, &RdmDeviceTreeWidget::savingData);
        return devices;
    }
    case PatchDock: {
        GlobalVar& global = GlobalVar::instance();
        auto* schedule = new PipvelDeviceSchedule(global.showData(), nullptr);
        schedule->setProtocolNames(&global.protocolNames());
        QPointer<NetworkDeviceData> network = m_networkDeviceData;
        schedule->setHighlightDevices([network](const QList<int>& ids) {
            if (network)
                network->highlightDevices(ids);
        });
        schedule->setControlPanelSetup([](LampDeviceControlWidget* panel) {
            GlobalVar& program = GlobalVar::instance();
            panel->setNodePatchMapper(&program.nodePatchMapper());
            panel->setLampCategories(&program.lampCategories());
            panel->setInterfaceIpv4([] { return GlobalVar::instance().interfaceIpv4(); });
        });
        return schedule;
    }
    case LampLibraryDock:
        return new PipvelPatchWidget(GlobalVar::instance().showData(),
                                     GlobalVar::instance().generatorData().protocols(), nullptr);
    case NetworkDeviceDock:
        return new OrvinetDeviceWidget(m_networkDeviceData, nullptr);
    case NetworkStatDock: {
        auto* statistics = new NetworkStatWidget(nullptr);
        statistics->setArtNetEngine(m_artNetEngine);
        return statistics;
    }
    case RdmErrorLogDock: {
        auto* log = new RdmErrorLog(GlobalVar::instance().rdmErrorValue(), nullptr);
        connect(m_rdmControl, &RdmControl::sendRdmErrorMsg, log,
                qOverload<const QString&, uchar>(&RdmErrorLog::processLogMessage));
        return log;
    }
    case ManagedDockCount:
        break;
    }
    return nullptr;
}

void MainWindowImpl::renewDockContent(ManagedDock which)
{
    DockWindow* dock = m_docks[which];
    if (!dock)
        return;
    QWidget* previous = dock->contentWidget();
    dock->setContentWidget(createDockContent(which));
    delete previous;
}

// The log shows what the device registry and the universe table report,
// whichever of the two docks came first and however often either was
// switched off and on again.
void MainWindowImpl::connectLogProducers()
{
    auto* logWidget =
        m_docks[LogDock] ? qobject_cast<ArtNetLogWidget*>(m_docks[LogDock]->contentWidget()) : nullptr;
    if (!logWidget)
        return;
    ArtNetLogModel* log = logWidget->model();
    connect(m_networkDeviceData, &NetworkDeviceData::sendArtNetLogMessage, log,
            &ArtNetLogModel::processLogMessage, Qt::UniqueConnection);
    auto* universes = m_docks[UniverseDock]
                          ? qobject_cast<ArtNetUniverseWidget*>(m_docks[UniverseDock]->contentWidget())
                          : nullptr;
    if (universes)
        connect(universes->model(), &ArtNetUniverseModel::sendArtNetLogMessage, log,
                &ArtNetLogModel::processLogMessage, Qt::UniqueConnection);
}

void MainWindowImpl::showOnDemandDock(QPointer<DockWindow>& dock, const QString& title,
                                      const QString& objectName, QWidget* content)
{
    if (!dock) {
        dock = new DockWindow(title, nullptr, Qt::WindowFlags(), false, true);
        dock->setObjectName(objectName);
        dock->setContentWidget(content);
        addDockWidget(Qt::TopDockWidgetArea, dock);
    } else {
        QWidget* previous = dock->contentWidget();
        dock->setContentWidget(content);
        content->show();
        delete previous;
    }
    // Side by side with the RDM devices, the sensors and the conflict checker made the window
    // wider than a laptop's screen (1366 x 768): the second of them shares a tab group with the
    // first, so the window needs room for the wider one only.
    DockWindow* partner = &dock == &m_sensorDock ? m_conflictCheckDock.data() : m_sensorDock.data();
    if (partner && partner->isVisible() && !partner->isFloating() && !dock->isFloating() &&
        dockWidgetArea(partner) == Qt::TopDockWidgetArea && !tabifiedDockWidgets(partner).contains(dock))
        tabifyDockWidget(partner, dock);
    dock->show();
    dock->raise();
}

void MainWindowImpl::rdmSensorTableDialog()
{
    showOnDemandDock(m_sensorDock, tr("RDM sensors"), QStringLiteral("RdmSensorTableWindow"),
                     new RdmSensorTable(m_rdmControl, nullptr));
}

void MainWindowImpl::rdmDmxConflictCheckDialog()
{
    showOnDemandDock(m_conflictCheckDock, tr("RDM DMX Conflict checker"),
                     QStringLiteral("RdmDmxConflictCheckWindow"), new RdmDmxConflictCheck(nullptr));
}

void MainWindowImpl::rdmLoadCustomPid()
{
    loadRdmManCustomPid(GlobalVar::instance().rdmContainer());
}

void MainWindowImpl::resetOrviNode()
{
    if (!m_nodeReset) {
        m_nodeReset = new OrviNodeReset(QString(), nullptr);
        // A tool window of this window, so that it stays above it, also for the window manager.
        m_nodeReset->setParent(this, (m_nodeReset->windowFlags() & ~Qt::WindowType_Mask) | Qt::Tool);
    }
    m_nodeReset->show();
    m_nodeReset->raise();
    m_nodeReset->activateWindow();
}

void MainWindowImpl::aboutDialog()
{
    if (!m_versionDialog) {
        m_versionDialog = new VersionDialog(this);
        connect(m_versionDialog, &QDialog::finished, this, &MainWindowImpl::destroyAboutDialog);
    }
    m_versionDialog->show();
}

void MainWindowImpl::destroyAboutDialog()
{
    if (m_versionDialog)
        m_versionDialog->deleteLater();
    m_versionDialog = nullptr;
}

void MainWindowImpl::openLampLibraryManager()
{
    LampLibraryDialog dialog(
        Preferences::instance(), [] { GlobalVar::instance().loadLampEnumerations(); }, this);
    dialog.exec();
}

void MainWindowImpl::setFullScreen(bool on)
{
    if (on != isFullScreen())
        setWindowState(windowState() ^ Qt::WindowFullScreen);
}

void MainWindowImpl::setInterfacePref(bool init)
{
    if (init) {
        // Night unless the store says day (0).
        const QVariant stored =
            Preferences::instance()->getPref(environmentGroup, QStringLiteral("defaultStyle"));
        m_dayStyle = stored.isValid() && stored.toInt() == 0;
    }
    applyStyle();
}

void MainWindowImpl::setInterfacePref()
{
    applyStyle();
}

void MainWindowImpl::toggleStyle()
{
    m_dayStyle = !m_dayStyle;
    applyStyle();
}

void MainWindowImpl::applyStyle()
{
    const QStringList available = QStyleFactory::keys();
    qDebug() << "available styles:" << available;
    GlobalVar::instance().setDayStyle(m_dayStyle);
    // Without a style sheet in force the style is taken as it is, not wrapped
    // by the sheet.
    qApp->setStyleSheet(QString());
    if (m_dayStyle) {
        // Where the platform has no "windowsvista" the program keeps the
        // style it started with.
        const QString preferred = DisplayStyle::preferredDayStyleName();
        const bool hasPreferred = available.contains(preferred, Qt::CaseInsensitive);
        QApplication::setStyle(hasPreferred ? preferred : m_startStyleName);
        QApplication::setPalette(m_dayPalette);
        m_styleButton.setIcon(QIcon(QStringLiteral(":/action_icon/night_icon")));
        m_styleButton.setToolTip(tr("Click here to switch to night style"));
    } else {
        QApplication::setStyle(DisplayStyle::nightStyleName());
        QApplication::setPalette(DisplayStyle::nightPalette());
        m_styleButton.setIcon(QIcon(QStringLiteral(":/action_icon/day_icon")));
        m_styleButton.setToolTip(tr("Click here to switch to day style"));
    }
    qDebug() << "active style:" << QApplication::style()->metaObject()->className();
    if (!m_dayStyle)
        qApp->setStyleSheet(DisplayStyle::nightStyleSheet());
    // Undo what the other look left behind, in floating docks and dialogs as
    // well. A widget with a style sheet of its own keeps the colours it was
    // polished with (dock titles stayed white on day's light grey): polish it
    // again under the palette now in force. A widget that night's sheet styled
    // stays marked as styled once the sheet is gone and keeps night's colours,
    // which its children inherit (tables stayed dark): take it back to the
    // palette of its place.
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) {
        const QString sheet = widget->styleSheet();
        if (sheet.isEmpty())
            continue;
        widget->setStyleSheet(QString());
        widget->setStyleSheet(sheet);
    }
    for (QWidget* widget : widgets) {
        if (widget->testAttribute(Qt::WA_StyleSheet) && !widget->style()->inherits("QStyleSheetStyle")) {
            widget->setAttribute(Qt::WA_StyleSheet, false);
            widget->setPalette(QPalette());
        }
    }
}

void MainWindowImpl::loadTimeOut()
{
    GlobalVar::instance().openLastProject();
}

void MainWindowImpl::projectFileNameChanged()
{
    // The project's own name: after New there is none, while the last project file stays recorded
    // for the next start.
    const QString fileName = GlobalVar::instance().projectFileName();
    QString title = windowTitle();
    const int end = title.lastIndexOf(QStringLiteral(") -"));
    if (end >= 0)
        title.truncate(end + 1);
    if (!fileName.isEmpty())
        title += QStringLiteral(" - ") + fileName;
    setWindowTitle(title);
}

void MainWindowImpl::updateProjectLabel()
{
    if (!m_projectLabel)
        return;
    QSettings settings;
    settings.beginGroup(QStringLiteral("GeneralProjInfoPref"));
    const QString name = settings.value(QStringLiteral("projectName")).toString();
    const QString creator = settings.value(QStringLiteral("projectCreator")).toString();
    const QString note = settings.value(QStringLiteral("projectNote")).toString();
    settings.endGroup();
    m_projectLabel->setText(tr("Project: <b>%1</b> (%2)").arg(name.toHtmlEscaped(), creator.toHtmlEscaped()));
    m_projectLabel->setToolTip(note);
}

void MainWindowImpl::restoreWindowState()
{
    QSettings settings;
    settings.beginGroup(windowStateGroup(0));
    // A missing key leaves the window as built.
    if (settings.contains(QStringLiteral("geometry")))
        restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
    if (settings.contains(QStringLiteral("state"))) {
        restoreState(settings.value(QStringLiteral("state")).toByteArray(), 0);
        m_autoRdmHeight = false;
    }
    settings.endGroup();
    // A dock hidden by the restore before this window was ever shown got no hide event: its
    // Window-menu entry would stay ticked, and its first click would only hide it again.
    for (DockWindow* dock : findChildren<DockWindow*>()) {
        const QSignalBlocker blocker(dock->toggleViewAction());
        dock->toggleViewAction()->setChecked(!dock->isHidden());
    }
    if (QWidget* central = centralWidget()) {
        settings.beginGroup(centralWidgetStateGroup(0));
        if (settings.contains(QStringLiteral("geometry")))
            central->restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
        settings.endGroup();
    }
}

void MainWindowImpl::saveWindowState()
{
    QSettings settings;
    settings.beginGroup(windowStateGroup(0));
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        settings.setValue(QStringLiteral("size"), size());
    settings.setValue(QStringLiteral("pos"), pos());
    settings.setValue(QStringLiteral("maximized"), isMaximized());
    settings.setValue(QStringLiteral("fullscreen"), isFullScreen());
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    settings.setValue(QStringLiteral("state"), saveState(0));
    settings.endGroup();
    if (QWidget* central = centralWidget()) {
        settings.beginGroup(centralWidgetStateGroup(0));
        settings.setValue(QStringLiteral("geometry"), central->saveGeometry());
        settings.endGroup();
    }
}

void MainWindowImpl::closeEvent(QCloseEvent* event)
{
    GlobalVar& global = GlobalVar::instance();
    if (global.isTestMode()) {
        saveWindowState();
        event->accept();
        return;
    }

    // A save that failed or was cancelled keeps the window open, so that no
    // project is lost by closing.
    if (!saveChangesBefore(tr("Do you want to save changes before quiting OrviNet Monitor"))) {
        event->ignore();
        return;
    }

    saveWindowState();
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        closeToolWindows();
}

bool MainWindowImpl::saveChangesBefore(const QString& question)
{
    GlobalVar& global = GlobalVar::instance();
    if (envFlag(envAutoGroup, QStringLiteral("autoSaveProject")))
        return global.saveData();
    if (envFlag(envAutoGroup, QStringLiteral("dontAskToSave")))
        return true;
    QMessageBox box(QMessageBox::Question, QString(), question,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("saveQuestion"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    const int answer = box.exec();
    if (answer == QMessageBox::Yes)
        return global.saveData();
    return answer == QMessageBox::No;
}

bool MainWindowImpl::newProject()
{
    // The test lab closes without a question; its New asks as it always did.
    if (GlobalVar::instance().isTestMode())
        return GlobalVar::instance().newData();
    if (!saveChangesBefore(tr("Do you want to save changes before starting a new project")))
        return false;
    return GlobalVar::instance().newProject();
}

bool MainWindowImpl::openProject()
{
    if (GlobalVar::instance().isTestMode())
        return GlobalVar::instance().openData();
    if (!saveChangesBefore(tr("Do you want to save changes before opening another project")))
        return false;
    return GlobalVar::instance().openData();
}

void MainWindowImpl::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // Once this window is up: floating docks shown by the restore would otherwise lie beneath it.
    QTimer::singleShot(0, this, &MainWindowImpl::raiseFloatingDocks);
}

bool MainWindowImpl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this) {
        if (event->type() == QEvent::MouseButtonPress)
            m_autoRdmHeight = false;
        else if (event->type() == QEvent::Resize && m_autoRdmHeight)
            keepRdmHeight();
        return QMainWindow::eventFilter(watched, event);
    }
    // A message box takes its final size in its own show handling: until the dialog is on
    // screen, each size it takes is centred again.
    if ((event->type() == QEvent::Show || event->type() == QEvent::Resize) && watched->isWidgetType()) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && dialog->isWindow() && dialog->isVisible() && !dialog->testAttribute(Qt::WA_Mapped)) {
            const QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
            if (!owner || owner == this)
                centreDialog(dialog);
        }
    }
    // A tool window of this window (node reset, profile lists, load monitor) opens centred on it the
    // first time, rather than where the window manager puts it (the screen's top-left corner); later
    // it comes back where the operator left it. Floating docks keep the places Qt gives them.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* tool = static_cast<QWidget*>(watched);
        if (tool->windowType() == Qt::Tool && tool->parentWidget() &&
            tool->parentWidget()->window() == this && !tool->testAttribute(Qt::WA_Moved) &&
            !qobject_cast<QDockWidget*>(tool))
            centreDialog(tool);
    }
    return QMainWindow::eventFilter(watched, event);
}

// Qt centres a dialog on its parent only while the parent is on screen, and one without a parent
// on the screen: the start-up dialogs (before this window is shown) and the dialogs made without
// a parent would open away from this window; tool windows open where the window manager puts them.
void MainWindowImpl::centreDialog(QWidget* dialog) const
{
    const QScreen* screen = isVisible() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // Not shown yet, this window is going to fill the screen (it opens maximised).
    const QRect area = isVisible() ? frameGeometry() : available;
    QPoint topLeft = area.center() - QPoint(dialog->width() / 2, dialog->height() / 2);
    topLeft.setX(qMax(available.left(), qMin(topLeft.x(), available.right() + 1 - dialog->width())));
    topLeft.setY(qMax(available.top(), qMin(topLeft.y(), available.bottom() + 1 - dialog->height())));
    dialog->move(topLeft);
}

void MainWindowImpl::raiseFloatingDocks()
{
    for (DockWindow* dock : findChildren<DockWindow*>()) {
        if (!dock->isFloating() || dock->isHidden())
            continue;
        const QSignalBlocker blocker(dock->toggleViewAction());
        // Shown by the restore before this window was, the dock was taken by the window manager
        // for a window of its own (it learns whose tool window a window is when the window is
        // shown), and the first click on this window covered it. Shown again, it stays above.
        dock->hide();
        dock->show();
        dock->raise();
        dock->toggleViewAction()->setChecked(true);
    }
}

void MainWindowImpl::closeToolWindows()
{
    // The program ends with its main window: tool windows (node reset, floating
    // level views, generator panels) must not keep it and its ports alive.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window == this || !window->isVisible())
            continue;
        if (!window->close())
            window->hide();
    }
}
