#pragma once

#include <QAbstractProxyModel>
#include <QVector>
#include <vector>

class ArtNetLogModel;

// Sorted view of the Art-Net log in the order of RowStableSortProxy on the log's sort role (equal
// keys by source row, in the sort direction), cheap to keep up in a big log: the order is held in
// two index vectors, entries are compared directly instead of through QVariant, and a batch of new
// entries is placed as whole row ranges, one insertion per range.
class ArtNetLogProxy : public QAbstractProxyModel
{
    Q_OBJECT
public:
    explicit ArtNetLogProxy(QObject* parent = nullptr);

    // Only an ArtNetLogModel (or none) can be shown.
    void setSourceModel(QAbstractItemModel* model) override;

    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // A column outside the table (-1) shows the source order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

private:
    // Whether source row left is shown above source row right.
    bool shownBefore(int left, int right) const;
    bool sortsByColumn() const;
    // Orders all source rows afresh (no signals).
    void orderAll();
    // Brings the source-to-proxy entries of proxy rows from proxyRow on up to date.
    void renumberFrom(int proxyRow);
    // Orders all rows again in a layout change that carries the persistent indexes along.
    void reorderInLayoutChange();

    void sourceRowsInserted(const QModelIndex& parent, int first, int last);
    void sourceRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void sourceRowsRemoved(const QModelIndex& parent, int first, int last);
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                           const QVector<int>& roles);
    void sourceHeaderDataChanged(Qt::Orientation orientation, int first, int last);
    void sourceAboutToBeReset();
    void sourceReset();
    void sourceDestroyed();

    ArtNetLogModel* m_log = nullptr;
    std::vector<int> m_proxyToSource;
    // -1 for a source row not (yet) shown.
    std::vector<int> m_sourceToProxy;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QVector<QMetaObject::Connection> m_connections;
};
