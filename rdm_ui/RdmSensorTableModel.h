#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QModelIndexList>
#include <QPointer>
#include <QString>
#include <QStringList>

class RdmContainer;
class RdmControl;
class RdmDevice;
class RdmDeviceData;
class RdmSensor;

// Every sensor of every registered device and sub-device as one table row, built once when the
// table opens: values, definitions, the operator's alarm thresholds and poll and alarm flags.
class RdmSensorTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        PollColumn,
        UidColumn,
        LabelColumn,
        DmxColumn,
        IdColumn,
        DescriptionColumn,
        UnitColumn,
        MinRangeColumn,
        MinLevelColumn,
        ActLevelColumn,
        MaxLevelColumn,
        MaxRangeColumn,
        MinAlarmColumn,
        MaxAlarmColumn,
        UdpColumn,
        MailColumn,
        ColumnCount
    };

    explicit RdmSensorTableModel(RdmControl* rdmControl, QObject* parent = nullptr);
    ~RdmSensorTableModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    RdmSensor* sensorAt(int row) const;

    // GET SENSOR_VALUE, at the front of the queue, for every row, the polled rows, or the rows of
    // the column-0 indexes of the list.
    void requestAllValues();
    void requestPolledValues();
    void requestSelectedValues(const QModelIndexList& indexes);
    // Sets the poll flag of the rows of the column-0 indexes, has the registry rebuild its poll
    // list and shows the table anew.
    void setPollFlags(const QModelIndexList& indexes, bool on);

public slots:
    void sensorUpdated(RdmSensor* sensor);

private:
    // A row keeps the device's UID: it is read while the device object may be going.
    struct Row
    {
        QPointer<RdmDevice> device;
        QString uid;
        quint16 subDevice;
        quint8 index;
        QPointer<RdmSensor> sensor;
        const QObject* key;
    };

    // Notes the operator's change of a row's sensor settings with the registry.
    void noteSettingsChanged(const Row& row);
    void sensorDestroyed(QObject* object);
    void registryCleared();
    void request(const Row& row);
    QList<int> rowsOf(const QModelIndexList& indexes) const;

    QPointer<RdmControl> m_control;
    QPointer<RdmDeviceData> m_registry;
    RdmContainer* m_catalogue;
    QStringList m_titles;
    QList<Row> m_rows;
};
