#pragma once

#include "RdmActionDialogBoxes.h"

#include <QMainWindow>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <QToolButton>

class ArtNetEngine;
class CentralTabWidget;
class DockWindow;
class DrovixEngine;
class NetworkDeviceData;
class OrviNodeReset;
class QShortcut;
class OrvinetEngine;
class QAction;
class QLabel;
class QMenu;
class QToolBar;
class RdmControl;
class TestLabWidget;
class UdpMessageEngine;
class VersionDialog;

// The program's main window: builds the RDM controller and the network
// engines, the menus, tool bars and dock windows, switches between day and
// night style, keeps the window layout and asks to save the project on close.
class MainWindowImpl : public QMainWindow
{
    Q_OBJECT
public:
    // The dock windows that follow the settings, in the order they are built.
    enum ManagedDock
    {
        UniverseDock,
        LogDock,
        GeneratorDock,
        RdmDeviceDock,
        PatchDock,
        LampLibraryDock,
        NetworkDeviceDock,
        NetworkStatDock,
        RdmErrorLogDock,
        ManagedDockCount
    };

    explicit MainWindowImpl(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~MainWindowImpl() override;

    DockWindow* managedDock(ManagedDock dock) const;
    DockWindow* sensorDock() const;
    DockWindow* conflictCheckDock() const;
    CentralTabWidget* centralTabWidget() const { return m_centralTabWidget; }
    ArtNetEngine* artNetEngine() const { return m_artNetEngine; }
    UdpMessageEngine* udpMessageEngine() const { return m_udpMessageEngine; }
    RdmControl* rdmControl() const { return m_rdmControl; }
    QToolButton* styleButton() { return &m_styleButton; }
    QShortcut* styleShortcut() const { return m_styleShortcut; }
    QLabel* projectLabel() const { return m_projectLabel; }
    QMenu* windowMenu() const { return m_windowMenu; }
    QToolBar* windowToolBar() const { return m_windowToolBar; }
    bool isDayStyle() const { return m_dayStyle; }

    // The settings groups of the window layout with the given number.
    static QString windowStateGroup(int layout);
    static QString centralWidgetStateGroup(int layout);

public slots:
    void aboutDialog();
    void destroyAboutDialog();
    void openLampLibraryManager();
    void setFullScreen(bool on);
    void setInterfacePref(bool init);
    void setInterfacePref();
    void toggleStyle();
    void loadTimeOut();
    void projectFileNameChanged();
    void rdmSensorTableDialog();
    void rdmDmxConflictCheckDialog();
    void rdmLoadCustomPid();
    void resetOrviNode();
    void updateProjectLabel();
    void setupMenuBar();
    void setupDockWindows();
    // File → New and File → Open: the project in hand is saved, discarded or kept first, as at
    // quitting.
    bool newProject();
    bool openProject();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Opens the dialogs of this window (and those without a parent) and its tool windows centred
    // on it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void closeToolWindows();
    void centreDialog(QWidget* dialog) const;
    void createActions();
    void setupToolBars();
    void applyStyle();
    void updateSettingsMenus();
    void createManagedDock(ManagedDock dock);
    void arrangeRightDocks(const bool* created);
    void keepRdmHeight();
    QWidget* createDockContent(ManagedDock dock);
    // A new content widget in the dock, if it exists (the old one goes).
    void renewDockContent(ManagedDock dock);
    void connectLogProducers();
    void showOnDemandDock(QPointer<DockWindow>& dock, const QString& title, const QString& objectName,
                          QWidget* content);
    void restoreWindowState();
    // The docks restored floating before the window was shown: brought up above it.
    void raiseFloatingDocks();
    void saveWindowState();
    bool envFlag(const QString& group, const QString& key) const;
    // Before the project is replaced or the program ends: saved (automatically or when the
    // operator says so) or discarded; false when the operator cancels or the save does not happen.
    bool saveChangesBefore(const QString& question);

    // Data owner of the application state, not owned.
    NetworkDeviceData* m_networkDeviceData = nullptr;

    // Owned, created without a Qt parent.
    RdmControl* m_rdmControl = nullptr;
    ArtNetEngine* m_artNetEngine = nullptr;
    OrvinetEngine* m_orvinetEngine = nullptr;
    DrovixEngine* m_drovixEngine = nullptr;
    UdpMessageEngine* m_udpMessageEngine = nullptr;
    OrviNodeReset* m_nodeReset = nullptr;
    QPointer<VersionDialog> m_versionDialog;
    // The questions and tool windows of the RDM device list's actions.
    RdmActionDialogBoxes m_rdmActionDialogs;

    QAction* m_quitAction = nullptr;
    QAction* m_newProjectAction = nullptr;
    QAction* m_openProjectAction = nullptr;
    QAction* m_saveProjectAction = nullptr;
    QAction* m_saveProjectAsAction = nullptr;
    QAction* m_fullScreenAction = nullptr;
    QAction* m_preferencesAction = nullptr;
    QAction* m_aboutAction = nullptr;
    QAction* m_sensorsAction = nullptr;
    QAction* m_conflictCheckAction = nullptr;
    QAction* m_customPidAction = nullptr;
    QAction* m_nodeResetAction = nullptr;
    QAction* m_lampLibraryAction = nullptr;

    QMenu* m_toolbarsMenu = nullptr;
    QMenu* m_toolsMenu = nullptr;
    QMenu* m_rdmMenu = nullptr;
    QMenu* m_windowMenu = nullptr;

    QToolBar* m_windowToolBar = nullptr;
    QLabel* m_projectLabel = nullptr;

    QPointer<DockWindow> m_docks[ManagedDockCount];
    QPointer<DockWindow> m_sensorDock;
    QPointer<DockWindow> m_conflictCheckDock;
    TestLabWidget* m_testLab = nullptr;
    CentralTabWidget* m_centralTabWidget = nullptr;

    QToolButton m_styleButton;
    QShortcut* m_styleShortcut = nullptr;
    QPalette m_dayPalette;
    QString m_startStyleName;
    bool m_dayStyle = false;
    bool m_generatorEngineSet = false;
    bool m_shownOnce = false;
    // Until the operator drags a dock separator (or a stored layout comes back), the RDM devices
    // keep a share of the window's height whatever size the window manager gives it.
    bool m_autoRdmHeight = true;
};
