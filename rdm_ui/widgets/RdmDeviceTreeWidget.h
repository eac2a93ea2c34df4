#pragma once

#include "Rdm.h"

#include <QModelIndexList>
#include <QWidget>

#include <functional>

class QMenu;
class QProgressBar;
class QPushButton;
class QShortcut;
class QSlider;
class QSortFilterProxyModel;
class QTimer;
class QToolButton;
class QTreeView;
class RdmActionDialogs;
class RdmControl;
class RdmDeviceTreeModel;

// The operator's list of RDM devices, content of the "RDM Devices" dock: the tool row (traffic,
// queue load, log, identify off, refresh, forced discovery), the sortable device table and the
// context menu of every device action.
class RdmDeviceTreeWidget : public QWidget
{
    Q_OBJECT
public:
    // dialogs (not owned, may be null) serves the device actions; see RdmDeviceTreeModel.
    RdmDeviceTreeWidget(RdmControl* rdmControl, RdmActionDialogs* dialogs = nullptr,
                        QWidget* parent = nullptr);
    ~RdmDeviceTreeWidget() override;

    RdmDeviceTreeModel* model() const { return m_model; }
    QSortFilterProxyModel* proxy() const { return m_proxy; }
    QTreeView* treeView() const { return m_treeView; }
    QToolButton* rdmButton() const { return m_rdmButton; }
    QProgressBar* loadBar() const { return m_loadBar; }
    QProgressBar* activityBar() const { return m_activityBar; }
    QPushButton* logButton() const { return m_logButton; }
    QPushButton* idOffButton() const { return m_idOffButton; }
    QPushButton* refreshButton() const { return m_refreshButton; }
    QPushButton* forceDiscoveryButton() const { return m_forceDiscoveryButton; }

    // The device menu for the current selection, as the right click shows it; the caller owns it.
    QMenu* buildContextMenu(QWidget* parent = nullptr);
    // How long a forced discovery keeps its button disabled (tests shorten it).
    void setForceDiscoveryGuard(int milliseconds);

    // Shows a failure of the device log or the status mail ("Critical Error"); a critical message
    // box unless tests set their own.
    using CriticalBox = std::function<void(QWidget* parent, const QString& title, const QString& text)>;
    static void setCriticalBox(CriticalBox box);

public slots:
    void devCountChanged(int total, int online, int pending);
    void rdmMsgCountChanged(int count);
    void savingData(bool saving);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    void identifyDeviceOn();
    void identifyDeviceOff();
    void setIdentifyMode(int mode);
    void patchDevice();
    void setPatchMark(int mark);
    void controlDevice();
    void showMessages();
    void doubleClickedDevice(const QModelIndex& index);
    void clearDevice();
    void refreshDevice();
    void logData();
    void setPersonality(int personality);
    void setDimCurve(int curve);
    void setLampOn();
    void setLampOff();
    void setDisplayInvert(int value);
    void setPanInvertOn();
    void setPanInvertOff();
    void setTiltInvertOn();
    void setTiltInvertOff();
    void setPanTiltSwapOn();
    void setPanTiltSwapOff();
    void setDisplayLevel();
    void setFactiryDefaults();
    void resetDeviceWarm();
    void resetDeviceCold();
    void setPowerState(int state);
    void selectAllDevices();
    void forceDiscoveryClicked();
    void forceDiscTimerTimedOut();
    void setLockState(int state);
    void setLockPin();
    void rideRororUpgrade();
    void setDMXFailMode(Rdm::rideroror_dmx_failmode_option option);
    void setDMXStartupMode(Rdm::rideroror_dmx_startup_option option);
    void captureDMXSnapshot();
    void sendStatusMail();

private:
    QModelIndexList selectedSourceIndexes() const;
    void retranslateUi();
    void showCritical(const QString& text);

    RdmControl* m_control;
    RdmDeviceTreeModel* m_model;
    QSortFilterProxyModel* m_proxy;
    QTimer* m_forceDiscoveryTimer;
    QShortcut* m_selectAll;
    QToolButton* m_rdmButton;
    QProgressBar* m_loadBar;
    QProgressBar* m_activityBar;
    QPushButton* m_logButton;
    QPushButton* m_idOffButton;
    QPushButton* m_refreshButton;
    QPushButton* m_forceDiscoveryButton;
    QTreeView* m_treeView;
};
