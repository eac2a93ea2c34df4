/*
 * Sorts the device tree, comparing device names directly where it can and leaving other
 * comparisons to QSortFilterProxyModel. setSourceModel() keeps a typed pointer to the source,
 * which lessThan() needs for its short way. With a source of another class that pointer is null
 * and the base class compares everything.
 */
#include "DeviceSortProxy.h"

#include "NetworkDevice.h"
#include "NetworkDeviceData.h"
#include "OrvinetDeviceModel.h"

DeviceSortProxy::DeviceSortProxy(QObject* parent) : QSortFilterProxyModel(parent) {}

void DeviceSortProxy::setSourceModel(QAbstractItemModel* sourceModel)
{
    // Set before the base call, so that a comparison made during that call already sees the
    // pointer that matches the new source.
    m_devices = qobject_cast<OrvinetDeviceModel*>(sourceModel);
    QSortFilterProxyModel::setSourceModel(sourceModel);
}

bool DeviceSortProxy::hasChildren(const QModelIndex& parent) const
{
    const QAbstractItemModel* source = sourceModel();
    if (!source)
        return false;
    const QModelIndex sourceParent = mapToSource(parent);
    // An invalid source index stands for the root, so a valid parent that maps to nothing must
    // stop here or it would report the root's children as its own.
    if (parent.isValid() && !sourceParent.isValid())
        return false;
    return source->hasChildren(sourceParent);
}

bool DeviceSortProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    // Only the device rows' names take the short way: every other row, column or role asks the
    // model as the base class does.
    if (!m_devices || sortRole() != Qt::DisplayRole || left.column() != 0 || right.column() != 0 ||
        left.model() != m_devices || right.model() != m_devices)
        return QSortFilterProxyModel::lessThan(left, right);
    OrvinetDeviceTreeItem* leftItem = m_devices->item(left);
    OrvinetDeviceTreeItem* rightItem = m_devices->item(right);
    NetworkDeviceData* registry = m_devices->root();
    // The casts below are unchecked, so both rows must first prove to sit directly under the
    // registry.
    if (!registry || leftItem->parentItem() != registry || rightItem->parentItem() != registry)
        return QSortFilterProxyModel::lessThan(left, right);
    // The registry's rows are its devices.
    const QString& leftName = static_cast<const NetworkDevice*>(leftItem)->displayName();
    const QString& rightName = static_cast<const NetworkDevice*>(rightItem)->displayName();
    // Case sensitivity has no say in a locale-aware comparison, just as in the base class.
    if (isSortLocaleAware())
        return leftName.localeAwareCompare(rightName) < 0;
    return leftName.compare(rightName, sortCaseSensitivity()) < 0;
}
