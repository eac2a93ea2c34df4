#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QModelIndexList>
#include <QPointer>
#include <QStringList>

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

    explicit RdmDeviceTreeModel(RdmControl* rdmControl, QObject* parent = nullptr);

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

    // The HTML summary shown as the tool tip of every cell of the device's row.
    QString deviceSummary(const RdmDevice* device) const;
    // "undefined" without a record, else scene, delay, hold and level.
    QString dmxModeText(const RdmDmxModeInfo* info) const;

signals:
    // (listed devices, devices online, devices that have not answered yet)
    void devCountChanged(int devices, int online, int unanswered);

public slots:
    void rdmDeviceAdded(RdmDevice* device);
    void rdmDeviceDataCleared();
    void rdmDeviceUpdated(RdmSubDevice* subDevice);
    void forceDiscovery();
    void refreshData();
    // The outcome of the status mail, with the reason in failure when it was not delivered.
    bool sendStatusMail(QString* failure = nullptr);

private:
    // A row keeps its device by guard; the raw address finds the row once the guard reads null.
    struct Row
    {
        QPointer<RdmDevice> device;
        const QObject* key;
    };

    void appendRow(RdmDevice* device);
    void removeRow(int row);
    void reindex();
    void deviceDestroyed(QObject* object);
    void emitCounts();
    RdmContainer* catalogueOf(const RdmDevice* device) const;
    bool supported(const RdmDevice* device, quint16 pid) const;
    QVariant displayData(const RdmDevice* device, int column) const;

    RdmControl* m_control;
    QPointer<RdmDeviceData> m_registry;
    RdmContainer* m_catalogue;
    QStringList m_titles;
    QList<Row> m_rows;
    QHash<const QObject*, int> m_rowOf;
};
