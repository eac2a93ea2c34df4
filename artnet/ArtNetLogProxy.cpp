/*
 * Shows the log sorted by one column without copying its entries. Two arrays carry the order:
 * m_proxyToSource lists the source row behind each shown row, and m_sourceToProxy is its inverse,
 * with -1 for a source row that is not shown at the moment. A reset or a new sort rebuilds both,
 * while insertions and removals in the log patch them range by range, so that views keep their
 * selection and position. Both arrays must agree whenever a signal leaves the class, because
 * receivers map indexes at once. All comparisons go through shownBefore(), which reads the entries
 * directly rather than through data().
 */
#include "ArtNetLogProxy.h"

#include "ArtNetLogModel.h"

#include <algorithm>
#include <numeric>

namespace {
int compareTexts(const QString& left, const QString& right)
{
    // The sort proxies compare texts case-sensitively and not locale-aware.
    return QString::compare(left, right, Qt::CaseSensitive);
}

// The order of the log's sort role in one column: negative, zero or positive.
int compareEntries(const ArtNetLogEntry& left, const ArtNetLogEntry& right, int column)
{
    switch (column) {
    case 0:
        return left.time < right.time ? -1 : (right.time < left.time ? 1 : 0);
    case 1:
        return compareTexts(left.message, right.message);
    case 2:
        return compareTexts(left.source, right.source);
    case 3:
        return compareTexts(left.kindText, right.kindText);
    default:
        return 0;
    }
}
} // namespace

ArtNetLogProxy::ArtNetLogProxy(QObject* parent) : QAbstractProxyModel(parent) {}

void ArtNetLogProxy::setSourceModel(QAbstractItemModel* model)
{
    auto* log = qobject_cast<ArtNetLogModel*>(model);
    // In a build without assertions, a model of another type acts like no model at all and leaves
    // the proxy empty.
    Q_ASSERT_X(log || !model, "ArtNetLogProxy::setSourceModel", "the source must be an ArtNetLogModel");
    if (log == m_log)
        return;
    beginResetModel();
    for (const QMetaObject::Connection& connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
    QAbstractProxyModel::setSourceModel(log);
    m_log = log;
    if (log) {
        // The log appends, drops its oldest rows and is cleared; it never moves rows, changes its
        // columns or its layout.
        m_connections = {
            connect(log, &QAbstractItemModel::rowsInserted, this, &ArtNetLogProxy::sourceRowsInserted),
            connect(log, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                    &ArtNetLogProxy::sourceRowsAboutToBeRemoved),
            connect(log, &QAbstractItemModel::rowsRemoved, this, &ArtNetLogProxy::sourceRowsRemoved),
            connect(log, &QAbstractItemModel::dataChanged, this, &ArtNetLogProxy::sourceDataChanged),
            connect(log, &QAbstractItemModel::headerDataChanged, this,
                    &ArtNetLogProxy::sourceHeaderDataChanged),
            connect(log, &QAbstractItemModel::modelAboutToBeReset, this,
                    &ArtNetLogProxy::sourceAboutToBeReset),
            connect(log, &QAbstractItemModel::modelReset, this, &ArtNetLogProxy::sourceReset),
            connect(log, &QObject::destroyed, this, &ArtNetLogProxy::sourceDestroyed),
        };
    }
    // Runs inside the reset, so that views find the new order when endResetModel() makes them read
    // again.
    orderAll();
    endResetModel();
}

QModelIndex ArtNetLogProxy::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!proxyIndex.isValid() || !m_log)
        return QModelIndex();
    Q_ASSERT(proxyIndex.model() == this);
    const int row = proxyIndex.row();
    if (row < 0 || row >= rowCount())
        return QModelIndex();
    return m_log->index(m_proxyToSource[size_t(row)], proxyIndex.column());
}

QModelIndex ArtNetLogProxy::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid() || !m_log || sourceIndex.parent().isValid())
        return QModelIndex();
    Q_ASSERT(sourceIndex.model() == m_log);
    const int row = sourceIndex.row();
    // A source row has -1 while its insertion is still being worked off or once its removal has
    // begun; it then has no index here.
    if (row < 0 || row >= int(m_sourceToProxy.size()) || m_sourceToProxy[size_t(row)] < 0)
        return QModelIndex();
    return index(m_sourceToProxy[size_t(row)], sourceIndex.column());
}

QModelIndex ArtNetLogProxy::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex ArtNetLogProxy::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int ArtNetLogProxy::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_proxyToSource.size());
}

int ArtNetLogProxy::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_log ? 0 : m_log->columnCount();
}

bool ArtNetLogProxy::hasChildren(const QModelIndex& parent) const
{
    return !parent.isValid() && rowCount() > 0 && columnCount() > 0;
}

QVariant ArtNetLogProxy::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_log)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return m_log->headerData(section, orientation, role);
    if (section < 0 || section >= rowCount())
        return QVariant();
    // Row headers belong to the source row, so the section is mapped; column headers pass through
    // because the columns are the same.
    return m_log->headerData(m_proxyToSource[size_t(section)], orientation, role);
}

void ArtNetLogProxy::sort(int column, Qt::SortOrder order)
{
    // The order is kept up to date with every change in the log, so asking for the same sort again
    // needs no work.
    if (column == m_sortColumn && order == m_sortOrder)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    reorderInLayoutChange();
}

bool ArtNetLogProxy::sortsByColumn() const
{
    // Column -1, or one past the last, means unsorted: the rows then follow the log's own order.
    return m_log && m_sortColumn >= 0 && m_sortColumn < m_log->columnCount();
}

bool ArtNetLogProxy::shownBefore(int left, int right) const
{
    if (!sortsByColumn())
        return left < right;
    // Descending is ascending turned over, equal keys included.
    if (m_sortOrder == Qt::DescendingOrder)
        std::swap(left, right);
    // Equal keys are decided by source row, so two different rows never tie: plain std::sort gives
    // one definite result and the binary searches find one definite place. If rows 3 and 7 have
    // equal keys, ascending shows 3 first; descending swaps the arguments and shows 7 first.
    const int order = compareEntries(m_log->entryAt(left), m_log->entryAt(right), m_sortColumn);
    return order != 0 ? order < 0 : left < right;
}

// Rebuilds both arrays from the log and emits nothing, so callers wrap it in a reset or a layout
// change. For times 5, 9, 7 sorted descending, m_proxyToSource becomes 1, 2, 0 and m_sourceToProxy
// becomes 2, 0, 1.
void ArtNetLogProxy::orderAll()
{
    const int count = m_log ? m_log->rowCount() : 0;
    m_proxyToSource.resize(size_t(count));
    std::iota(m_proxyToSource.begin(), m_proxyToSource.end(), 0);
    if (sortsByColumn())
        std::sort(m_proxyToSource.begin(), m_proxyToSource.end(),
                  [this](int left, int right) { return shownBefore(left, right); });
    m_sourceToProxy.assign(size_t(count), -1);
    renumberFrom(0);
}

// Rows above proxyRow have not moved and keep their numbers. Source rows that left m_proxyToSource
// are not touched, so the caller has to set those to -1.
void ArtNetLogProxy::renumberFrom(int proxyRow)
{
    for (size_t row = size_t(proxyRow); row < m_proxyToSource.size(); ++row)
        m_sourceToProxy[size_t(m_proxyToSource[row])] = int(row);
}

void ArtNetLogProxy::reorderInLayoutChange()
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Read only after the signal, since views may create persistent indexes in answer to it. Their
    // source rows are noted because those stay the same while the shown rows change.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> sourceRows;
    sourceRows.reserve(size_t(before.size()));
    for (const QModelIndex& index : before)
        sourceRows.push_back(m_proxyToSource[size_t(index.row())]);
    orderAll();
    QModelIndexList after;
    after.reserve(before.size());
    for (int i = 0; i < before.size(); ++i)
        after << index(m_sourceToProxy[size_t(sourceRows[size_t(i)])], before.at(i).column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ArtNetLogProxy::sourceRowsInserted(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid())
        return;
    const int count = last - first + 1;
    // The log has already grown when this runs, so both arrays must take on its new numbering
    // before shownBefore() may read any entry. Inserting 2 rows at 3 turns source row 3 into 5.
    if (size_t(first) < m_sourceToProxy.size()) {
        // Rows inserted in between move the later ones down; their order stays.
        for (int& source : m_proxyToSource)
            if (source >= first)
                source += count;
        m_sourceToProxy.insert(m_sourceToProxy.begin() + first, size_t(count), -1);
    } else {
        m_sourceToProxy.resize(m_sourceToProxy.size() + size_t(count), -1);
    }

    // Holds the new source rows in the order in which they will be shown.
    std::vector<int> added(static_cast<size_t>(count));
    std::iota(added.begin(), added.end(), first);
    const auto before = [this](int left, int right) { return shownBefore(left, right); };
    // New entries mostly come in time order already: oldest or newest first.
    if (std::is_sorted(added.rbegin(), added.rend(), before))
        std::reverse(added.begin(), added.end());
    else if (!std::is_sorted(added.begin(), added.end(), before))
        std::sort(added.begin(), added.end(), before);

    // Each run of new rows that falls between the same two shown rows is inserted as one range.
    size_t next = 0;
    // The new rows are sorted, so each search can start behind the previous run. With keys 10, 20,
    // 30 shown and 12, 15, 25 added, the first run puts 12 and 15 at rows 1 and 2; the search goes
    // on at row 3, where 20 now is, and puts 25 at row 4.
    auto searchFrom = m_proxyToSource.begin();
    while (next < added.size()) {
        const auto at = std::lower_bound(searchFrom, m_proxyToSource.end(), added[next], before);
        const int row = int(at - m_proxyToSource.begin());
        // Below the last shown row all the rest go; otherwise those that come before the row at.
        const auto runEnd = at == m_proxyToSource.end()
                                ? added.end()
                                : std::partition_point(added.begin() + long(next) + 1, added.end(),
                                                       [&](int source) { return before(source, *at); });
        const size_t end = size_t(runEnd - added.begin());
        const int length = int(end - next);
        beginInsertRows(QModelIndex(), row, row + length - 1);
        m_proxyToSource.insert(at, added.begin() + long(next), added.begin() + long(end));
        // Must precede endInsertRows(), whose receivers may map the new rows back from the log.
        renumberFrom(row);
        endInsertRows();
        // The insertion may have moved the vector's storage, so the iterator is made anew from the
        // row number.
        searchFrom = m_proxyToSource.begin() + row + length;
        next = end;
    }
}

void ArtNetLogProxy::sourceRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid())
        return;
    // Works before the log drops its entries, so the source rows still have their old numbers.
    // Neighbours in the log may be far apart here: shown rows 4, 7 and 8 are removed as 7 to 8
    // first and then 4.
    std::vector<int> rows;
    rows.reserve(size_t(last - first + 1));
    for (int source = first; source <= last; ++source)
        if (m_sourceToProxy[size_t(source)] >= 0)
            rows.push_back(m_sourceToProxy[size_t(source)]);
    std::sort(rows.begin(), rows.end());
    // Ranges from the bottom up, so the rows above keep their numbers until their turn.
    size_t end = rows.size();
    while (end > 0) {
        size_t start = end - 1;
        while (start > 0 && rows[start - 1] == rows[start] - 1)
            --start;
        const int top = rows[start];
        const int bottom = rows[end - 1];
        beginRemoveRows(QModelIndex(), top, bottom);
        // Marked while m_proxyToSource still names these rows; after the erase, renumberFrom() no
        // longer reaches them.
        for (int row = top; row <= bottom; ++row)
            m_sourceToProxy[size_t(m_proxyToSource[size_t(row)])] = -1;
        m_proxyToSource.erase(m_proxyToSource.begin() + top, m_proxyToSource.begin() + bottom + 1);
        renumberFrom(top);
        endRemoveRows();
        end = start;
    }
}

void ArtNetLogProxy::sourceRowsRemoved(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid())
        return;
    // The shown rows are already gone, so this only adopts the log's new numbering and emits
    // nothing. After source rows 0 to 999 are removed, source row 1000 becomes 0 and keeps its
    // place on the screen.
    const int count = last - first + 1;
    for (int& source : m_proxyToSource)
        if (source > last)
            source -= count;
    m_sourceToProxy.erase(m_sourceToProxy.begin() + first, m_sourceToProxy.begin() + last + 1);
}

void ArtNetLogProxy::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                       const QVector<int>& roles)
{
    if (!topLeft.isValid() || !bottomRight.isValid() || topLeft.parent().isValid())
        return;
    // The texts shown are the keys as well, so any change in the sort column may move rows.
    if (sortsByColumn() && topLeft.column() <= m_sortColumn && m_sortColumn <= bottomRight.column()) {
        const auto before = [this](int left, int right) { return shownBefore(left, right); };
        // A change that leaves the rows in order spares the views a layout change.
        if (!std::is_sorted(m_proxyToSource.begin(), m_proxyToSource.end(), before))
            reorderInLayoutChange();
    }
    // Taken after any reordering, so the rows are the current ones. The changed source rows may be
    // scattered, so one range spanning them all is reported: rows 9 and 4 give 4 to 9, including
    // unchanged rows between.
    int top = rowCount();
    int bottom = -1;
    for (int source = topLeft.row(); source <= bottomRight.row(); ++source) {
        const int row = m_sourceToProxy[size_t(source)];
        if (row >= 0) {
            top = std::min(top, row);
            bottom = std::max(bottom, row);
        }
    }
    if (bottom >= 0)
        emit dataChanged(index(top, topLeft.column()), index(bottom, bottomRight.column()), roles);
}

void ArtNetLogProxy::sourceHeaderDataChanged(Qt::Orientation orientation, int first, int last)
{
    // Columns match the log's one to one, but a range of source rows has no matching range here,
    // so a change in row headers is reported for all rows.
    if (orientation == Qt::Horizontal)
        emit headerDataChanged(orientation, first, last);
    else if (rowCount() > 0)
        emit headerDataChanged(orientation, 0, rowCount() - 1);
}

void ArtNetLogProxy::sourceAboutToBeReset()
{
    // Opens the reset that sourceReset() closes; the two must stay paired.
    beginResetModel();
}

void ArtNetLogProxy::sourceReset()
{
    orderAll();
    endResetModel();
}

void ArtNetLogProxy::sourceDestroyed()
{
    beginResetModel();
    m_connections.clear();
    // Cleared before orderAll(), which would otherwise ask the destroyed log for its rows; without
    // a log it leaves both arrays empty.
    m_log = nullptr;
    orderAll();
    endResetModel();
}
