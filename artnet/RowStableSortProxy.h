#pragma once

#include <QSortFilterProxyModel>

// Sort proxy of the monitor tables: compares the source's sort role (numbers as numbers, times as
// times) and breaks ties by source row, so rows with equal keys never swap places when the data
// changes under a sorted view.
class RowStableSortProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit RowStableSortProxy(QObject* parent = nullptr);

    // When set, rows with equal keys stay in source order whatever the sort direction; otherwise
    // the direction applies to the source order as well (newest first when descending).
    void setTiesKeepSourceOrder(bool keep) { m_tiesKeepSourceOrder = keep; }

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    bool m_tiesKeepSourceOrder = false;
};
