#include "DeviceSortProxy.h"

DeviceSortProxy::DeviceSortProxy(QObject* parent) : QSortFilterProxyModel(parent) {}

bool DeviceSortProxy::hasChildren(const QModelIndex& parent) const
{
    const QAbstractItemModel* source = sourceModel();
    if (!source)
        return false;
    const QModelIndex sourceParent = mapToSource(parent);
    if (parent.isValid() && !sourceParent.isValid())
        return false;
    return source->hasChildren(sourceParent);
}
