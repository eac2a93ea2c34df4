/*
 * Decides which status messages a view shows by comparing each row's status type with the chosen
 * level. setLevel stores the level and refilters; filterAcceptsRow then reads the type from the
 * source row and leaves the decision to passes.
 */
#include "RdmStatusMsgFilterModel.h"

#include "Rdm.h"

namespace {
// A cleared status type is its base type plus this.
const int ClearedOffset = Rdm::StatusAdvisoryCleared - Rdm::StatusAdvisory;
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

// Cleared types are first shifted down to their base, so StatusErrorCleared is judged as
// StatusError and passes ErrorLevel. A level outside the three severities lets everything through.
bool RdmStatusMsgFilterModel::passes(int statusType, int level)
{
    int base = statusType;
    if (base >= Rdm::StatusAdvisoryCleared && base <= Rdm::StatusErrorCleared)
        base -= ClearedOffset;
    switch (level) {
    case AdvisoryLevel:
        return base >= Rdm::StatusAdvisory && base <= Rdm::StatusError;
    case WarningLevel:
        return base == Rdm::StatusWarning || base == Rdm::StatusError;
    case ErrorLevel:
        return base == Rdm::StatusError;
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
