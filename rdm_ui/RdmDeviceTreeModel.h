#pragma once

#include "Rdm.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QModelIndexList>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class RdmActionDialogs;
class RdmContainer;
class RdmControl;
class RdmDevice;
class RdmDeviceData;
class RdmDmxModeInfo;
class RdmSubDevice;

// The flat list of the registered RDM devices: one row per device with its identity, addressing and
// state, a summary tool tip, four editable cells and the device counts for the window title.
class RdmDeviceTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Column
    {
        StateColumn,
        IdColumn,
        UidColumn,
        SourceColumn,
        PortColumn,
        ShortNameColumn,
        ModelColumn,
        ManufacturerColumn,
        LabelColumn,
        UniverseColumn,
        DmxColumn,
        PowerStateColumn,
        LampStateColumn,
        LampHoursColumn,
        CategoryColumn,
        LocationColumn,
        CommentColumn,
        ColumnCount
    };

    // dialogs (not owned, may be null) asks the operator and opens the tool windows of the
    // device actions; without it every question is answered No and no window opens.
    explicit RdmDeviceTreeModel(RdmControl* rdmControl, RdmActionDialogs* dialogs = nullptr,
                                QObject* parent = nullptr);

    // How long the updates of devices gather before their rows and the counts are refreshed: one
    // frame of the list.
    static constexpr int RefreshIntervalMs = 50;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The device of a row; null when the row is out of range or its device is gone.
    RdmDevice* deviceAt(int row) const;
    // The devices the column-2 ("RDM UID") indexes of the list stand for, in list order.
    QList<RdmDevice*> devicesFromIndexes(const QModelIndexList& indexes) const;
    // Takes the devices of the list out of the registry, each once, with their rows.
    void removeDevices(const QModelIndexList& indexes);

    // ---- device actions on the devices of an index list, in list order (sub-device 0, queued) ----
    void setIdentify(const QModelIndexList& indexes, bool on);
    void setIdentifyMode(const QModelIndexList& indexes, int mode);
    // Mark 1 for a value other than 0, else 0; an empty list marks every registered device.
    void setPatchMark(const QModelIndexList& indexes, int value);
    void refreshDevices(const QModelIndexList& indexes);
    // Counted from 1; nothing beyond the personality list.
    void setPersonality(const QModelIndexList& indexes, int personality);
    // Counted from 1; nothing beyond the curve list.
    void setDimmerCurve(const QModelIndexList& indexes, int curve);
    void setLampState(const QModelIndexList& indexes, int state);
    void setDisplayInvert(const QModelIndexList& indexes, int value);
    void setDisplayLevel(const QModelIndexList& indexes, int level);
    void setPanInvert(const QModelIndexList& indexes, bool on);
    void setTiltInvert(const QModelIndexList& indexes, bool on);
    void setPanTiltSwap(const QModelIndexList& indexes, bool on);
    // The irreversible ones ask first; only Yes sends.
    void setFactoryDefaults(const QModelIndexList& indexes);
    void resetDevices(const QModelIndexList& indexes, int kind);
    void setPowerState(const QModelIndexList& indexes, int state);
    // Counted from 0; asks for the PIN, nothing beyond the lock-state list.
    void setLockState(const QModelIndexList& indexes, int state);
    void setLockPin(const QModelIndexList& indexes);
    // Only the maker's splitters from software version 5 on with the needed record; others skipped.
    void setDmxFailMode(const QModelIndexList& indexes, Rdm::rideroror_dmx_failmode_option option);
    void setDmxStartupMode(const QModelIndexList& indexes, Rdm::rideroror_dmx_startup_option option);
    void captureSnapshot(const QModelIndexList& indexes);
    // Writes a log of each device (every registered device for an empty list); the reasons of
    // failures, each once and one a line, or empty when every log was written.
    QString logDevices(const QModelIndexList& indexes);

    // The tool windows, run through the installed dialogs; nothing without a device.
    void openControlPanel(const QModelIndexList& indexes);
    // Shows the first device only.
    void openStatusMessages(const QModelIndexList& indexes);
    void openPatchWindow(const QModelIndexList& indexes);
    void openSplitterUpgrade(const QModelIndexList& indexes);

    // The entries of the menu's value lists; empty unless the devices share one model key other
    // than 0 (the last device gives the values).
    QStringList personalityList(const QModelIndexList& indexes) const;
    QStringList curveList(const QModelIndexList& indexes) const;
    QStringList displayInvertList(const QModelIndexList& indexes) const;
    QStringList lockStateList(const QModelIndexList& indexes) const;

    // Every device's model supports the parameter; false for no device.
    bool allSupport(const QList<RdmDevice*>& devices, quint16 pid) const;
    // LOCK_PIN supported by all, one model key other than 0 and one lock state.
    bool canSetLockPin(const QList<RdmDevice*>& devices) const;
    // One of the maker's own RDM splitters.
    static bool isOwnSplitter(const RdmDevice* device);
    // An own splitter whose software (version 5 on) has the DMX fail, start-up and snapshot modes.
    static bool hasSplitterModes(const RdmDevice* device);

    // The HTML summary shown as the tool tip of every cell of the device's row.
    QString deviceSummary(const RdmDevice* device) const;
    // The SETs the device and its sub-devices refused, with their reasons.
    QString refusalSummary(const RdmDevice* device) const;
    // The current personality's name; its number when the device did not describe it.
    QString personalityName(const RdmContainer& catalogue, const RdmDevice& device) const;
    // "undefined" without a record, else scene, delay, hold and level.
    QString dmxModeText(const RdmDmxModeInfo* info) const;

signals:
    // (listed devices, devices online, devices that have not answered yet)
    void devCountChanged(int devices, int online, int unanswered);

public slots:
    void rdmDeviceAdded(RdmDevice* device);
    void rdmDeviceDataCleared();
    void rdmDeviceUpdated(RdmSubDevice* subDevice);
    // A refused change shows in the row (icon, summary); nothing else of a refusal does.
    void refusalChanged(RdmSubDevice* subDevice, quint16 pid, quint8 commandClass);
    void forceDiscovery();
    void refreshData();
    // The outcome of the status mail, with the reason in failure when it was not delivered.
    bool sendStatusMail(QString* failure = nullptr);

private:
    // Notes what the operator made of the schedule's content with the registry.
    void noteOperatorEdit(const QString& what);
    // A row keeps its device by guard; the raw address finds the row once the guard reads null.
    struct Row
    {
        QPointer<RdmDevice> device;
        const QObject* key;
    };

    RdmDevice* sharedModelDevice(const QModelIndexList& indexes) const;
    bool confirm(const QString& title, const QString& text) const;
    void openToolWindow(int kind, const QList<RdmDevice*>& devices);
    void appendRow(RdmDevice* device);
    void removeRow(int row);
    void reindex();
    // The gathered updates: one change over the rows they touched and the counts.
    void refreshUpdatedRows();
    // The rows after a removed one move up: so does the gathered range.
    void takeOutOfUpdatedRows(int row);
    void dropUpdatedRows();
    const QIcon& stateIcon(int onlineState) const;
    const QIcon& refusalIcon() const;
    void deviceDestroyed(QObject* object);
    void emitCounts();
    void devicesLoading();
    void devicesLoaded();
    RdmContainer* catalogueOf(const RdmDevice* device) const;
    bool supported(const RdmDevice* device, quint16 pid) const;
    QVariant displayData(const RdmDevice* device, int column) const;

    RdmControl* m_control;
    RdmActionDialogs* m_dialogs;
    QPointer<RdmDeviceData> m_registry;
    RdmContainer* m_catalogue;
    QStringList m_titles;
    QList<Row> m_rows;
    QHash<const QObject*, int> m_rowOf;
    // While a schedule's devices are read, the rows they add are one reset of the model instead
    // of one insertion each: a sorting proxy and a view redo their mapping for every insertion,
    // which made opening 100,000 devices quadratic.
    bool m_loading = false;
    // Answers come in bursts (a full read, a keep-alive round, whatever a host sends): the rows they
    // change are refreshed together once per frame, so that the view measures and sorts the list
    // once for the burst instead of once for every answer.
    QTimer m_refreshTimer;
    int m_firstUpdatedRow = -1;
    int m_lastUpdatedRow = -1;
    bool m_countsDue = false;
    // Made once: each is read from its file, and the view asks for the icon of every row whenever
    // it measures or paints the list.
    mutable QIcon m_stateIcons[4];
    mutable QIcon m_refusalIcon;
};
