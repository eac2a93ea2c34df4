#include "PipvelDeviceScheduleModel.h"

#include "ListText.h"

#include "LampDevice.h"
#include "LampType.h"
#include "ShowData.h"

#include <QDebug>
#include <QFont>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

PipvelDeviceScheduleModel::PipvelDeviceScheduleModel(ShowData& show, QObject* parent)
    : QAbstractItemModel(parent), m_show(show),
      m_headerLabels({tr("Id"), tr("Manufacturer"), tr("Type"), tr("Legend"), tr("Patched"), tr("Lock")}),
      m_loadedRows(show.lampDeviceCount())
{
    connect(&m_show, &ShowData::lampDeviceAdded, this, &PipvelDeviceScheduleModel::lampDeviceItemAdded);
    connect(&m_show, &ShowData::lampDeviceChanged, this, &PipvelDeviceScheduleModel::lampDeviceItemChanged);
    connect(&m_show, &ShowData::lampDeviceDataAboutToBeCleared, this,
            &PipvelDeviceScheduleModel::lampDeviceDataAboutToBeCleared);
    connect(&m_show, &ShowData::lampDeviceDataCleared, this,
            &PipvelDeviceScheduleModel::lampDeviceDataCleared);
    connect(&m_show, &ShowData::lampDevicesAboutToBeLoaded, this,
            &PipvelDeviceScheduleModel::lampDevicesAboutToBeLoaded);
    connect(&m_show, &ShowData::lampDevicesLoaded, this, &PipvelDeviceScheduleModel::lampDevicesLoaded);
}

LampDevice* PipvelDeviceScheduleModel::subDeviceAt(const LampDevice* parent, int number)
{
    const auto& subs = parent->subDevices();
    const auto it = subs.find(number);
    return it == subs.end() ? nullptr : it->second.get();
}

int PipvelDeviceScheduleModel::subDeviceNumber(const LampDevice* parent, const LampDevice* device)
{
    // Each part knows its number: a sorted view asks for every part's, and a search among the
    // siblings made a fixture of thousands of parts take a minute to show.
    return device && device->parent() == parent ? device->number() : 0;
}

LampDevice* PipvelDeviceScheduleModel::deviceOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<LampDevice*>(index.internalPointer()) : nullptr;
}

const KeptLampDevices::Device* PipvelDeviceScheduleModel::keptAt(int row) const
{
    // Counted from the loaded rows the view knows of: the show takes a new fixture before the view
    // is told, and until then the kept rows stay where the view has them.
    const int index = row - m_loadedRows;
    return index >= 0 && index < m_show.kept().count() ? &m_show.kept().at(index) : nullptr;
}

QModelIndex PipvelDeviceScheduleModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    if (parent.isValid()) {
        const LampDevice* parentDevice = deviceOf(parent);
        LampDevice* device = parentDevice ? subDeviceAt(parentDevice, row + 1) : nullptr;
        return device ? createIndex(row, column, device) : QModelIndex();
    }
    // A kept fixture's row has no device and no parts.
    if (keptAt(row))
        return createIndex(row, column, nullptr);
    LampDevice* device = m_show.lampDevice(m_show.lampDeviceIdAt(row));
    if (!device) {
        qDebug() << "index should not return nullptr";
        return QModelIndex();
    }
    return createIndex(row, column, device);
}

QModelIndex PipvelDeviceScheduleModel::parent(const QModelIndex& index) const
{
    const LampDevice* device = deviceOf(index);
    LampDevice* parentDevice = device ? device->parent() : nullptr;
    if (!parentDevice)
        return QModelIndex();
    if (const LampDevice* grandParent = parentDevice->parent()) {
        const int number = subDeviceNumber(grandParent, parentDevice);
        return createIndex(number > 0 ? number - 1 : 0, 0, parentDevice);
    }
    // The show keeps every fixture's row: a search of the order for each part made opening a
    // show of thousands of fixtures quadratic.
    return createIndex(m_show.lampDeviceRow(parentDevice), 0, parentDevice);
}

int PipvelDeviceScheduleModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    if (parent.isValid()) {
        const LampDevice* device = deviceOf(parent);
        return device ? int(device->subDevices().size()) : 0;
    }
    // The kept fixtures change only inside a reset or a removal the views are told of.
    return m_loadedRows + m_show.kept().count();
}

int PipvelDeviceScheduleModel::columnCount(const QModelIndex&) const
{
    return m_headerLabels.size();
}

QVariant PipvelDeviceScheduleModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_headerLabels.size())
        return m_headerLabels.at(section);
    return QVariant();
}

QVariant PipvelDeviceScheduleModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const LampDevice* device = nullptr;
    const QModelIndex parentIndex = index.parent();
    if (parentIndex.isValid()) {
        const LampDevice* parentDevice = deviceOf(parentIndex);
        device = parentDevice ? subDeviceAt(parentDevice, index.row() + 1) : nullptr;
    } else if (const KeptLampDevices::Device* kept = keptAt(index.row())) {
        return keptData(index, *kept, role);
    } else {
        const int id = m_show.lampDeviceIdAt(index.row());
        device = id != 0 ? m_show.lampDevice(id) : nullptr;
    }
    if (!device)
        return QVariant();
    return deviceData(index, device, role);
}

QVariant PipvelDeviceScheduleModel::keptData(const QModelIndex& index, const KeptLampDevices::Device& kept,
                                             int role) const
{
    if (role == KeyRole)
        return kept.id != 0 ? QVariant(kept.id) : QVariant();
    // Set apart from the fixtures that are loaded: it can be removed, not driven or patched.
    if (role == Qt::FontRole) {
        QFont font;
        font.setItalic(true);
        return font;
    }
    // The reason in full wherever the pointer rests: a narrow dock cuts the "Patched" cell short.
    if (role == Qt::ToolTipRole)
        return tr("not loaded: %1").arg(kept.reason);
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case IdColumn:
        // An entry without a usable ID shows what it stores.
        return kept.id != 0 ? QVariant(kept.id) : QVariant(kept.shownId());
    case ManufacturerColumn:
        return kept.manufacturer;
    case TypeColumn:
        return kept.typeFolder;
    case PatchedColumn:
        return tr("not loaded: %1").arg(kept.reason);
    default:
        return QVariant();
    }
}

QVariant PipvelDeviceScheduleModel::deviceData(const QModelIndex& index, const LampDevice* device,
                                               int role) const
{
    if (role == KeyRole) {
        if (const LampDevice* parentDevice = device->parent())
            return subDeviceNumber(parentDevice, device);
        return m_show.lampDeviceId(device);
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case IdColumn:
        if (const LampDevice* parentDevice = device->parent())
            return subDeviceNumber(parentDevice, device);
        return m_show.lampDeviceId(device);
    case ManufacturerColumn:
        return device->type() ? QVariant(device->type()->manufacturer()) : QVariant();
    case TypeColumn:
        return device->type() ? QVariant(device->type()->name()) : QVariant();
    case PatchedColumn:
        return patchText(device);
    default:
        return QVariant();
    }
}

QString PipvelDeviceScheduleModel::patchText(const LampDevice* device, bool nested) const
{
    QString text;
    if (device->patchFlag() || (!nested && device->subDevices().empty())) {
        // The lowest slot of the part's group: a flagged part that is a type of parts of its own
        // holds no slot itself. A patch-channel table left empty by a check shows nothing.
        if (const std::optional<PatchPosition> position = device->groupPatchPosition()) {
            const int protocol = int(position->universeKey >> 32);
            const QString name = m_protocolNames ? m_protocolNames->value(protocol) : QString();
            text = QStringLiteral(" / %1 %2-%3")
                       .arg(name)
                       .arg(quint32(position->universeKey & 0xFFFFFFFFu))
                       .arg(position->address);
        }
    }
    // Flagged parts inside start groups of their own.
    for (const auto& sub : device->subDevices())
        text += patchText(sub.second.get(), true);
    if (!nested)
        text.remove(0, 3);
    return text;
}

QList<LampDevice*> PipvelDeviceScheduleModel::selectedLampDevices(const QModelIndexList& indexes) const
{
    QList<LampDevice*> devices;
    for (const QModelIndex& index : indexes) {
        if (!index.isValid() || index.column() != 0 || index.parent().isValid())
            continue;
        if (LampDevice* device = m_show.lampDevice(m_show.lampDeviceIdAt(index.row())))
            devices << device;
    }
    return devices;
}

QList<int> PipvelDeviceScheduleModel::selectedRootIds(const QModelIndexList& indexes) const
{
    QList<int> ids;
    for (const LampDevice* device : selectedLampDevices(indexes))
        ids << device->rootId();
    return ids;
}

QString PipvelDeviceScheduleModel::notLoadedText(const QModelIndexList& indexes) const
{
    // By ID; an entry that repeats one, or gives none, has a line of its own.
    std::multimap<int, QString> lines;
    for (const QModelIndex& index : indexes) {
        if (!index.isValid() || index.column() != 0 || index.parent().isValid())
            continue;
        if (const KeptLampDevices::Device* kept = keptAt(index.row()))
            lines.emplace(kept->id, tr("Device %1: %2").arg(kept->shownId(), kept->reason));
    }
    QStringList texts;
    for (const auto& line : lines)
        texts << line.second;
    return ListText::cut(texts).join(QLatin1Char('\n'));
}

void PipvelDeviceScheduleModel::removeLampDevices(const QModelIndexList& indexes)
{
    const int topRows = rowCount();
    std::vector<int> rows;
    for (const QModelIndex& index : indexes) {
        if (index.isValid() && index.column() == 0 && !index.parent().isValid() && index.row() < topRows)
            rows.push_back(index.row());
    }
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Each run of adjacent rows goes at once, the last run first so that the rows before it keep
    // their numbers: the views and the show follow one removal instead of one per fixture.
    std::vector<std::pair<int, int>> runs;
    for (std::size_t i = 0; i < rows.size();) {
        const int last = rows.at(i);
        int first = last;
        for (++i; i < rows.size() && rows.at(i) == first - 1; ++i)
            first = rows.at(i);
        runs.emplace_back(first, last);
    }
    const auto remove = [this](int first, int last) {
        const int loaded = m_show.lampDeviceCount();
        if (first < loaded)
            m_show.removeLampDeviceRows(first, std::min(last, loaded - 1));
        if (last >= loaded)
            m_show.kept().remove(std::max(first, loaded) - loaded, last - loaded);
        m_loadedRows = m_show.lampDeviceCount();
    };
    // A sorted view maps every row left anew at each removal: a selection of many runs (every
    // other row, a range of the sorted view, rows picked one by one) is told as one reset instead,
    // which the view follows in time linear in the rows.
    if (runs.size() > maxRunsRemovedOneByOne) {
        beginResetModel();
        for (const auto& run : runs)
            remove(run.first, run.second);
        endResetModel();
        return;
    }
    for (const auto& run : runs) {
        beginRemoveRows(QModelIndex(), run.first, run.second);
        remove(run.first, run.second);
        endRemoveRows();
    }
}

void PipvelDeviceScheduleModel::unpatchLampDevices(const QModelIndexList& indexes)
{
    for (LampDevice* device : selectedLampDevices(indexes)) {
        device->unpatch();
        device->clearPendingPatch();
        const int row = m_show.lampDeviceRow(device);
        if (row < 0)
            continue;
        const QModelIndex cell = index(row, PatchedColumn);
        emit dataChanged(cell, cell);
    }
}

QList<LampPatchRefusal> PipvelDeviceScheduleModel::patchLampDevices(const QModelIndexList& indexes)
{
    QList<int> ids;
    for (const LampDevice* device : selectedLampDevices(indexes))
        ids << m_show.lampDeviceId(device);
    // Named in the order the schedule shows them.
    std::sort(ids.begin(), ids.end());
    // The show tells the rows it patched.
    return m_show.patchPendingLampDevices(ids);
}

void PipvelDeviceScheduleModel::lampDeviceItemAdded(int row)
{
    if (m_loading)
        return;
    // The show has taken the fixture already; the view learns of it only now.
    beginInsertRows(QModelIndex(), row, row);
    m_loadedRows = m_show.lampDeviceCount();
    endInsertRows();
}

void PipvelDeviceScheduleModel::lampDeviceItemChanged(int row)
{
    if (m_loading || row < 0 || row >= rowCount())
        return;
    emit dataChanged(index(row, 0), index(row, m_headerLabels.size() - 1));
}

void PipvelDeviceScheduleModel::lampDeviceDataAboutToBeCleared()
{
    beginResetModel();
}

void PipvelDeviceScheduleModel::lampDeviceDataCleared()
{
    m_loadedRows = m_show.lampDeviceCount();
    endResetModel();
}

void PipvelDeviceScheduleModel::lampDevicesAboutToBeLoaded()
{
    // A view that inserted and sorted every fixture of a large show one by one took minutes.
    beginResetModel();
    m_loading = true;
}

void PipvelDeviceScheduleModel::lampDevicesLoaded()
{
    m_loading = false;
    m_loadedRows = m_show.lampDeviceCount();
    endResetModel();
}
