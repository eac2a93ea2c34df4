/*
 * Runs the base comparison both ways and, when neither row is less, falls back on the source row
 * numbers.
 */
#include "RowStableSortProxy.h"

RowStableSortProxy::RowStableSortProxy(QObject* parent) : QSortFilterProxyModel(parent) {}

bool RowStableSortProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    if (QSortFilterProxyModel::lessThan(left, right))
        return true;
    // Qt sorts descending by calling this with the arguments swapped, so the reversed row test
    // below cancels that swap: tied rows 2 and 5 stay 2, 5.
    if (QSortFilterProxyModel::lessThan(right, left))
        return false;
    // Equal keys: the source row decides.
    if (m_tiesKeepSourceOrder && sortOrder() == Qt::DescendingOrder)
        return left.row() > right.row();
    return left.row() < right.row();
}
