/*
 * Serves the registry's tree to Qt views: data and column counts come from the rows themselves,
 * and the registry's signals become model notifications. Top-level rows are counted by
 * m_shownDevices, not by the registry, so devices the batcher holds back stay unseen until
 * showGatheredDevices inserts them in one go. Row changes arrive as a pair of signals, begin and
 * end. m_told remembers for each begun change whether the views heard of it, and the end is passed
 * on only if they did.
 */
#include "OrvinetDeviceModel.h"

#include "NetworkDeviceData.h"

namespace {
// Device, address and node: the deepest row whose index is ever asked for.
constexpr int MaxItemDepth = 3;
} // namespace

// Devices already in the registry count as shown from the start, so they need no insertion signal.
// The root is asked for its count at once and must not be null.
OrvinetDeviceModel::OrvinetDeviceModel(NetworkDeviceData* root, QObject* parent)
    : QAbstractItemModel(parent), m_root(root), m_shownDevices(root->childCount()),
      m_batcher(this, [this] { showGatheredDevices(); })
{
    connect(root, &NetworkDeviceData::orvinetDataChanged, this,
            qOverload<>(&OrvinetDeviceModel::handleDataChanged));
    connect(root, &NetworkDeviceData::orvinetDeviceAdded, this, &OrvinetDeviceModel::handleDataAdded);
    connect(root, &NetworkDeviceData::orvinetItemAdded, this, &OrvinetDeviceModel::handleItemAdded);
    connect(root, &NetworkDeviceData::dataChanged, this,
            qOverload<OrvinetDeviceTreeItem*, int>(&OrvinetDeviceModel::handleDataChanged));
    connect(root, &NetworkDeviceData::itemRowsAboutToBeInserted, this,
            &OrvinetDeviceModel::handleRowsAboutToBeInserted);
    connect(root, &NetworkDeviceData::itemRowsInserted, this, &OrvinetDeviceModel::handleRowsInserted);
    connect(root, &NetworkDeviceData::itemRowsAboutToBeRemoved, this,
            &OrvinetDeviceModel::handleRowsAboutToBeRemoved);
    connect(root, &NetworkDeviceData::itemRowsRemoved, this, &OrvinetDeviceModel::handleRowsRemoved);
}

OrvinetDeviceTreeItem* OrvinetDeviceModel::item(const QModelIndex& index) const
{
    if (!index.isValid())
        return m_root;
    // The cast is exact because index() stores the pointer as an OrvinetDeviceTreeItem*. An index
    // made from a pointer of another type would break it.
    return static_cast<OrvinetDeviceTreeItem*>(index.internalPointer());
}

QModelIndex OrvinetDeviceModel::index(int row, int column, const QModelIndex& parent) const
{
    // hasIndex checks against rowCount and columnCount, so a device that is held back has no index
    // yet, although the registry already has it.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    OrvinetDeviceTreeItem* child = item(parent)->child(row);
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex OrvinetDeviceModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    OrvinetDeviceTreeItem* parentItem = item(index)->parentItem();
    // The root has no index of its own. Device rows therefore report the invalid index as their
    // parent.
    if (!parentItem || parentItem == m_root)
        return QModelIndex();
    return createIndex(parentItem->row(), 0, parentItem);
}

int OrvinetDeviceModel::rowCount(const QModelIndex& parent) const
{
    // Children hang below column 0 only, the usual rule for Qt tree models, and parent() builds
    // its indexes to match.
    if (parent.column() > 0)
        return 0;
    // The registry may already hold more devices than the views were told of. Giving its own count
    // here would show rows before their insertion is announced.
    if (!parent.isValid())
        return m_shownDevices;
    return item(parent)->childCount();
}

int OrvinetDeviceModel::columnCount(const QModelIndex& parent) const
{
    return item(parent)->columnCount();
}

QVariant OrvinetDeviceModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    return item(index)->data(index.column(), role);
}

QVariant OrvinetDeviceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return tr("Device");
    if (section == 1)
        return tr("Info");
    return QVariant();
}

QModelIndex OrvinetDeviceModel::indexOf(OrvinetDeviceTreeItem* target) const
{
    if (!target || target == m_root)
        return QModelIndex();
    // The levels from the target up, on the stack: every new row of a big network asks.
    OrvinetDeviceTreeItem* chain[MaxItemDepth];
    int depth = 0;
    for (OrvinetDeviceTreeItem* level = target; level != m_root; level = level->parentItem()) {
        // An item that does not hang below the root runs into null. The depth test stops before a
        // write past the array: node, address and device fill chain[0] to chain[2], and a fourth
        // level gives up.
        if (!level || depth == MaxItemDepth)
            return QModelIndex();
        chain[depth++] = level;
    }
    QModelIndex result;
    // Goes back down from the device, each index being the parent of the next. A node at row 0 of
    // address 1 of device 5 resolves as index(5), then index(1) below it, then index(0) below
    // that.
    while (depth > 0) {
        OrvinetDeviceTreeItem* level = chain[--depth];
        result = index(level->row(), 0, result);
        // Fails for a row of -1, for a device still held back, and for a row number under which
        // another item now sits.
        if (!result.isValid() || result.internalPointer() != level)
            return QModelIndex();
    }
    return result;
}

void OrvinetDeviceModel::doubleClicked(const QModelIndex& index)
{
    if (index.isValid())
        item(index)->activate();
}

void OrvinetDeviceModel::rightClicked(const QModelIndex& index)
{
    if (index.isValid())
        item(index)->showContextMenu();
}

void OrvinetDeviceModel::handleDataChanged()
{
    // The shown count has to change inside the reset, as views read rowCount again when it ends.
    // Waiting devices become visible here too, and a later showGatheredDevices then finds nothing
    // left to insert.
    beginResetModel();
    m_shownDevices = m_root->childCount();
    endResetModel();
}

void OrvinetDeviceModel::handleDataChanged(OrvinetDeviceTreeItem* changed, int row)
{
    // A device reports its own row below the root; a node reports one of its ports.
    QModelIndex parentIndex;
    if (changed && changed != m_root && changed->parentItem() != m_root) {
        parentIndex = indexOf(changed);
        // An invalid index must not go on from here: as a parent it means the root, and the change
        // would be reported for an unrelated device row.
        if (!parentIndex.isValid())
            return;
    }
    const QModelIndex first = index(row, 0, parentIndex);
    if (!first.isValid())
        return;
    const QModelIndex second = index(row, 1, parentIndex);
    emit dataChanged(first, second.isValid() ? second : first);
}

void OrvinetDeviceModel::handleDataAdded(int row)
{
    beginInsertRows(QModelIndex(), row, row);
    endInsertRows();
    emit devCountChanged(m_root->childCount());
}

void OrvinetDeviceModel::handleItemAdded(OrvinetDeviceTreeItem* added)
{
    // The rows themselves were told as they came; what an announcement adds is that the item
    // (a node replaced, a known row loaded again) and the row above it (whose name, info and
    // icon come from the rows below) may show something new.
    if (added && added != m_lastInserted)
        rowChanged(added);
    // A device has only the registry above it, which has no row to refresh.
    if (added && added->parentItem() != m_root)
        rowChanged(added->parentItem());
    // Cleared after one announcement, so a later one for the same item does refresh its row. The
    // pointer is only compared, never followed.
    m_lastInserted = nullptr;
    // Devices that wait are counted when they are shown.
    if (!m_batcher.isGathering())
        emit devCountChanged(m_root->childCount());
}

// The return value is needed beside the index, because the invalid index is both the right answer
// for the root and the sign of an item without a row.
bool OrvinetDeviceModel::shownParent(OrvinetDeviceTreeItem* parentItem, QModelIndex* parentIndex) const
{
    if (parentItem == m_root) {
        *parentIndex = QModelIndex();
        return true;
    }
    *parentIndex = indexOf(parentItem);
    return parentIndex->isValid();
}

void OrvinetDeviceModel::rowChanged(OrvinetDeviceTreeItem* changed)
{
    if (!changed || changed == m_root)
        return;
    const QModelIndex first = indexOf(changed);
    if (first.isValid())
        emit dataChanged(first, first.siblingAtColumn(columnCount(first.parent()) - 1));
}

void OrvinetDeviceModel::handleRowsAboutToBeInserted(OrvinetDeviceTreeItem* parentItem, int first, int last)
{
    // Only device rows are held back. The false entry makes the matching handleRowsInserted stay
    // silent, and m_shownDevices keeps its value until the batch is shown.
    if (parentItem == m_root && m_batcher.holdBack(m_shownDevices)) {
        m_told.append(false);
        return;
    }
    QModelIndex parentIndex;
    const bool told = shownParent(parentItem, &parentIndex);
    m_told.append(told);
    if (told)
        beginInsertRows(parentIndex, first, last);
}

void OrvinetDeviceModel::handleRowsInserted(OrvinetDeviceTreeItem* parentItem)
{
    // Takes the entry of the change begun last. Calling endInsertRows without its begin would
    // upset the model's bookkeeping.
    if (m_told.isEmpty() || !m_told.takeLast())
        return;
    // Has to be raised before endInsertRows, since views ask for rowCount while they handle that
    // signal.
    if (parentItem == m_root)
        m_shownDevices = m_root->childCount();
    endInsertRows();
    // Takes the last child as the inserted row, which fits rows appended at the end.
    // handleItemAdded then skips its refresh.
    m_lastInserted = parentItem->child(parentItem->childCount() - 1);
}

void OrvinetDeviceModel::handleRowsAboutToBeRemoved(OrvinetDeviceTreeItem* parentItem, int first, int last)
{
    QModelIndex parentIndex;
    const bool told = shownParent(parentItem, &parentIndex);
    m_told.append(told);
    if (told)
        beginRemoveRows(parentIndex, first, last);
}

void OrvinetDeviceModel::handleRowsRemoved(OrvinetDeviceTreeItem*)
{
    if (!m_told.isEmpty() && m_told.takeLast())
        endRemoveRows();
}

void OrvinetDeviceModel::showGatheredDevices()
{
    m_batcher.shown();
    const int count = m_root->childCount();
    // Nothing is left to insert when a reset has already shown the waiting devices.
    if (count <= m_shownDevices)
        return;
    // With 200 devices shown and 260 in the registry, this inserts rows 200 to 259 as one range.
    beginInsertRows(QModelIndex(), m_shownDevices, count - 1);
    m_shownDevices = count;
    endInsertRows();
    // Makes up for the count that handleItemAdded left out while devices were waiting.
    emit devCountChanged(count);
}
