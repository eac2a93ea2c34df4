#include "OrvinetDeviceModel.h"

#include "NetworkDeviceData.h"

#include <QVector>

namespace {
// Device, address and node: the deepest row whose index is ever asked for.
constexpr int MaxItemDepth = 3;
} // namespace

OrvinetDeviceModel::OrvinetDeviceModel(NetworkDeviceData* root, QObject* parent)
    : QAbstractItemModel(parent), m_root(root)
{
    connect(root, &NetworkDeviceData::orvinetDataChanged, this,
            qOverload<>(&OrvinetDeviceModel::handleDataChanged));
    connect(root, &NetworkDeviceData::orvinetDeviceAdded, this, &OrvinetDeviceModel::handleDataAdded);
    connect(root, &NetworkDeviceData::orvinetItemAdded, this, &OrvinetDeviceModel::handleItemAdded);
    connect(root, &NetworkDeviceData::dataChanged, this,
            qOverload<OrvinetDeviceTreeItem*, int>(&OrvinetDeviceModel::handleDataChanged));
}

OrvinetDeviceTreeItem* OrvinetDeviceModel::item(const QModelIndex& index) const
{
    if (!index.isValid())
        return m_root;
    return static_cast<OrvinetDeviceTreeItem*>(index.internalPointer());
}

QModelIndex OrvinetDeviceModel::index(int row, int column, const QModelIndex& parent) const
{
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
    if (!parentItem || parentItem == m_root)
        return QModelIndex();
    return createIndex(parentItem->row(), 0, parentItem);
}

int OrvinetDeviceModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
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
    QVector<OrvinetDeviceTreeItem*> chain;
    for (OrvinetDeviceTreeItem* level = target; level != m_root; level = level->parentItem()) {
        if (!level || chain.size() == MaxItemDepth)
            return QModelIndex();
        chain.prepend(level);
    }
    QModelIndex result;
    for (OrvinetDeviceTreeItem* level : qAsConst(chain)) {
        result = index(level->row(), 0, result);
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
    beginResetModel();
    endResetModel();
}

void OrvinetDeviceModel::handleDataChanged(OrvinetDeviceTreeItem* changed, int row)
{
    // A device reports its own row below the root; a node reports one of its ports.
    QModelIndex parentIndex;
    if (changed && changed != m_root && changed->parentItem() != m_root) {
        parentIndex = indexOf(changed);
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

void OrvinetDeviceModel::handleItemAdded(OrvinetDeviceTreeItem*)
{
    beginResetModel();
    endResetModel();
    emit devCountChanged(m_root->childCount());
}
