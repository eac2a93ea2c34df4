#include "RdmStatusMsgFilterModel.h"

namespace {
// E1.20 status types; a cleared one is its base type plus 0x10.
const int StatusAdvisory = 0x02;
const int StatusWarning = 0x03;
const int StatusError = 0x04;
const int ClearedOffset = 0x10;
} // namespace

RdmStatusMsgFilterModel::RdmStatusMsgFilterModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
}

void RdmStatusMsgFilterModel::setLevel(int level)
{
    if (level == m_level)
        return;
    m_level = level;
    invalidateFilter();
}

bool RdmStatusMsgFilterModel::passes(int statusType, int level)
{
    int base = statusType;
    if (base >= StatusAdvisory + ClearedOffset && base <= StatusError + ClearedOffset)
        base -= ClearedOffset;
    switch (level) {
    case AdvisoryLevel:
        return base >= StatusAdvisory && base <= StatusError;
    case WarningLevel:
        return base == StatusWarning || base == StatusError;
    case ErrorLevel:
        return base == StatusError;
    default:
        return true;
    }
}

bool RdmStatusMsgFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_level == NoFilter)
        return true;
    const QModelIndex type = sourceModel()->index(sourceRow, TypeColumn, sourceParent);
    return passes(type.data(StatusTypeRole).toInt(), m_level);
}
