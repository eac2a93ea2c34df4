/*
 * Lists the sensors found in the registry as table rows and lets the operator poll them and set
 * their alarms. The constructor walks the registry once; afterwards rows are only removed or
 * cleared, so a sensor added later gets no row. Cells are read live through the row's pointers,
 * which may turn null, so each use checks them first. Edits are written into the sensor and then
 * noted with the registry. Value requests go out through the controller, and a sensor's
 * sensorUpdated signal refreshes its level cell.
 */
#include "RdmSensorTableModel.h"

#include "RdmContainer.h"
#include "RdmControl.h"
#include "RdmDevice.h"
#include "RdmDeviceData.h"
#include "RdmSensor.h"
#include "RdmSensorDefinition.h"
#include "RdmSubDevice.h"

#include <limits>

RdmSensorTableModel::RdmSensorTableModel(RdmControl* rdmControl, QObject* parent)
    : QAbstractTableModel(parent), m_control(rdmControl),
      m_registry(rdmControl ? rdmControl->getRdmDeviceData() : nullptr),
      m_catalogue(rdmControl ? rdmControl->catalogue() : nullptr)
{
    // One title per Column value and in the same order, since headerData indexes this list by
    // section. The titles are filled before the registry check, so the header works even for a
    // table without rows.
    m_titles = QStringList{tr("Poll"),       tr("UID"),         tr("Label"),      tr("DMX"),
                           tr("ID"),         tr("Description"), tr("Unit"),       tr("Min. range"),
                           tr("Min. level"), tr("Act. level"),  tr("Max. level"), tr("Max. range"),
                           tr("Min. alarm"), tr("Max. alarm"),  tr("UDP"),        tr("Mail")};
    if (!m_registry)
        return;
    const QList<RdmDevice*> devices = m_registry->deviceList();
    for (RdmDevice* device : devices) {
        // Number 0 is put in front of the listed sub-devices, so the device's own sensors come
        // before those of its sub-devices.
        QList<quint16> numbers{0};
        numbers += device->subDeviceNumbers();
        for (quint16 number : qAsConst(numbers)) {
            const RdmSubDevice* subDevice = device->subDevice(number);
            if (!subDevice)
                continue;
            for (quint8 index = 0; index < subDevice->sensorCount(); ++index) {
                RdmSensor* sensor = subDevice->sensor(index);
                if (!sensor)
                    continue;
                // The sensor is stored twice: as a guarded pointer for use and as a plain address,
                // the key, which is only compared and never dereferenced.
                m_rows.append(Row{device, device->uid(), number, index, sensor, sensor});
                connect(sensor, &RdmSensor::sensorUpdated, this, &RdmSensorTableModel::sensorUpdated);
                connect(sensor, &QObject::destroyed, this, &RdmSensorTableModel::sensorDestroyed);
            }
        }
    }
    connect(m_registry, &RdmDeviceData::rdmDeviceDataCleared, this, &RdmSensorTableModel::registryCleared);
}

// Cuts the sensors' signals while m_rows still exists, so that no slot can run on a half-destroyed
// model.
RdmSensorTableModel::~RdmSensorTableModel()
{
    for (const Row& row : qAsConst(m_rows)) {
        if (row.sensor)
            disconnect(row.sensor, nullptr, this, nullptr);
    }
}

// A valid parent means a cell, and cells of a table have no children; the same holds for
// columnCount.
int RdmSensorTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int RdmSensorTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// Gives null for a row out of range and also for a row whose sensor is already gone.
RdmSensor* RdmSensorTableModel::sensorAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).sensor.data() : nullptr;
}

QVariant RdmSensorTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows.at(index.row());
    const RdmSensor* sensor = row.sensor;
    // A row can briefly outlast its sensor, until sensorDestroyed removes it; its cells are empty
    // then.
    if (!sensor)
        return {};
    const int column = index.column();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role == Qt::CheckStateRole) {
        switch (column) {
        case PollColumn:
            return sensor->poll() ? Qt::Checked : Qt::Unchecked;
        case UdpColumn:
            return sensor->udpAlarm() ? Qt::Checked : Qt::Unchecked;
        case MailColumn:
            return sensor->mailAlarm() ? Qt::Checked : Qt::Unchecked;
        default:
            return {};
        }
    }
    if (role != Qt::DisplayRole)
        return {};
    const RdmSensorDefinition* definition = sensor->definition();
    const RdmDevice* device = row.device;
    switch (column) {
    case UidColumn:
        return row.uid + QStringLiteral(" / %1").arg(row.subDevice);
    case LabelColumn:
        return device ? device->label() : QString();
    case DmxColumn:
        if (!device)
            return {};
        // 0xFFFF and 0 are not shown as numbers: they appear as "NA" and "NS", while an address
        // such as 12 is returned as an integer.
        if (device->dmxStartAddress() == 0xFFFF)
            return tr("NA");
        if (device->dmxStartAddress() == 0)
            return tr("NS");
        return int(device->dmxStartAddress());
    case IdColumn:
        return int(row.index);
    case DescriptionColumn:
        return definition ? definition->description() : QString();
    case UnitColumn: {
        // The device's own catalogue comes first; the controller's is the fallback when the device
        // is gone or has none. The cell reads as the unit followed by the prefix in brackets.
        const RdmContainer* texts = device && device->catalogue() ? device->catalogue() : m_catalogue;
        if (!definition || !texts)
            return QString();
        return texts->unitText(definition->unit()) + QStringLiteral(" (") +
               texts->prefixText(definition->prefix()) + QLatin1Char(')');
    }
    case MinRangeColumn:
        // Without a definition the cell stays empty, so that an unknown limit can't be mistaken
        // for a real 0. The other three limits do the same.
        return definition ? int(definition->rangeMin()) : QVariant();
    case MinLevelColumn:
        return definition ? int(definition->normalMin()) : QVariant();
    case ActLevelColumn:
        return int(sensor->value());
    case MaxLevelColumn:
        return definition ? int(definition->normalMax()) : QVariant();
    case MaxRangeColumn:
        return definition ? int(definition->rangeMax()) : QVariant();
    case MinAlarmColumn:
        return int(sensor->minAlarm());
    case MaxAlarmColumn:
        return int(sensor->maxAlarm());
    default:
        return {};
    }
}

// Must agree with setData: the three flag columns are toggled through the check state role, the
// two alarm columns are edited as text.
Qt::ItemFlags RdmSensorTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags plain = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    switch (index.column()) {
    case PollColumn:
    case UdpColumn:
    case MailColumn:
        return plain | Qt::ItemIsUserCheckable;
    case MinAlarmColumn:
    case MaxAlarmColumn:
        return plain | Qt::ItemIsEditable;
    default:
        return plain;
    }
}

bool RdmSensorTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return false;
    const Row& row = m_rows.at(index.row());
    RdmSensor* sensor = row.sensor;
    if (!sensor)
        return false;
    const int column = index.column();
    if (role == Qt::EditRole) {
        if (column != MinAlarmColumn && column != MaxAlarmColumn)
            return true;
        // Thresholds are signed 16-bit values: anything else is refused, not wrapped.
        bool ok = false;
        // Read by way of text, so " -40 " gives -40, while "12.5" or 40000 returns false and
        // leaves the old threshold in place.
        const int threshold = value.toString().trimmed().toInt(&ok);
        if (!ok || threshold < std::numeric_limits<qint16>::min() ||
            threshold > std::numeric_limits<qint16>::max())
            return false;
        if (column == MinAlarmColumn)
            sensor->setMinAlarm(qint16(threshold));
        else
            sensor->setMaxAlarm(qint16(threshold));
        noteSettingsChanged(row);
        emit dataChanged(index, index);
        return true;
    }
    if (role == Qt::CheckStateRole) {
        // Any state other than unchecked counts as on, a partial check included.
        const quint8 on = value.toInt() != Qt::Unchecked ? 1 : 0;
        switch (column) {
        case PollColumn:
            // The flag is stored before the registry rebuilds its poll list, so the rebuild runs
            // with the new state.
            sensor->setPoll(on);
            if (m_registry)
                m_registry->rebuildSensorPollList();
            break;
        case UdpColumn:
            sensor->setUdpAlarm(on);
            break;
        case MailColumn:
            sensor->setMailAlarm(on);
            break;
        default:
            return true;
        }
        noteSettingsChanged(row);
        emit dataChanged(index, index);
        return true;
    }
    return false;
}

// Called after a setting has been stored. It takes the UID kept in the row, so the note can be
// written even when the device pointer is null.
void RdmSensorTableModel::noteSettingsChanged(const Row& row)
{
    // The schedule keeps each sensor's poll flag, alarms and thresholds: the operator's own content.
    if (m_registry)
        m_registry->operatorEdits().note(
            tr("the settings of sensor %1 of RDM device %2 changed").arg(row.index).arg(row.uid));
}

QVariant RdmSensorTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return m_titles.at(section);
}

// Does nothing when the controller, the device or the sensor is gone, so the callers can loop over
// rows without checking them.
void RdmSensorTableModel::request(const Row& row)
{
    if (m_control && row.device && row.sensor)
        m_control->rdmGetSensVal(row.index, row.device, row.subDevice, true);
}

void RdmSensorTableModel::requestAllValues()
{
    for (const Row& row : qAsConst(m_rows))
        request(row);
}

void RdmSensorTableModel::requestPolledValues()
{
    for (const Row& row : qAsConst(m_rows)) {
        if (row.sensor && row.sensor->poll())
            request(row);
    }
}

// Reduces a selection to distinct row numbers in the order given. Only column 0 counts, so a fully
// selected row of 16 cells yields one entry. Indexes of another model, such as a proxy, are
// dropped: the caller has to map them to this model first. An invalid index has no model and falls
// out by the same test.
QList<int> RdmSensorTableModel::rowsOf(const QModelIndexList& indexes) const
{
    QList<int> rows;
    for (const QModelIndex& index : indexes) {
        if (index.model() == this && index.column() == PollColumn && !index.parent().isValid() &&
            index.row() < m_rows.size() && !rows.contains(index.row()))
            rows.append(index.row());
    }
    return rows;
}

void RdmSensorTableModel::requestSelectedValues(const QModelIndexList& indexes)
{
    const QList<int> rows = rowsOf(indexes);
    for (int row : rows)
        request(m_rows.at(row));
}

// The poll list is rebuilt once after the loop, not once per row. The reset makes attached views
// drop their selection, and it happens even when no row matched.
void RdmSensorTableModel::setPollFlags(const QModelIndexList& indexes, bool on)
{
    const QList<int> rows = rowsOf(indexes);
    for (int row : rows) {
        if (RdmSensor* sensor = m_rows.at(row).sensor) {
            sensor->setPoll(on ? 1 : 0);
            noteSettingsChanged(m_rows.at(row));
        }
    }
    if (m_registry)
        m_registry->rebuildSensorPollList();
    beginResetModel();
    endResetModel();
}

// Finds the row by a linear search over the keys and announces just the level cell; a sensor
// without a row is ignored.
void RdmSensorTableModel::sensorUpdated(RdmSensor* sensor)
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).key == sensor) {
            const QModelIndex cell = index(row, ActLevelColumn);
            emit dataChanged(cell, cell);
            return;
        }
    }
}

void RdmSensorTableModel::sensorDestroyed(QObject* object)
{
    for (int row = 0; row < m_rows.size(); ++row) {
        // By the time destroyed is emitted the guarded pointer is already null, so only the stored
        // address can still identify the row. The object must not be cast back to a sensor here.
        if (m_rows.at(row).key == object) {
            beginRemoveRows(QModelIndex(), row, row);
            m_rows.removeAt(row);
            endRemoveRows();
            return;
        }
    }
}

// Empties the table when the registry is cleared. The sensors are disconnected first, so any that
// are destroyed later no longer call into this model, and the rows go inside the reset so views
// never see a stale count.
void RdmSensorTableModel::registryCleared()
{
    beginResetModel();
    for (const Row& row : qAsConst(m_rows)) {
        if (row.sensor)
            disconnect(row.sensor, nullptr, this, nullptr);
    }
    m_rows.clear();
    endResetModel();
}
