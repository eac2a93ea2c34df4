#pragma once

#include "AppendedRowBatcher.h"

#include <QAbstractItemModel>
#include <QVector>

class NetworkDeviceData;
class OrvinetDeviceTreeItem;

// The device registry as a two-column item model ("Device", "Info"): every question goes to
// the rows' own operations, each index carries its row as the internal pointer.
class OrvinetDeviceModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    // From this many device rows on, new devices wait and are inserted together
    // (AppendedRowBatcher); below that each is inserted at once.
    static constexpr int GatherFrom = AppendedRowBatcher::From;
    static constexpr int GatherMs = AppendedRowBatcher::IntervalMs;

    OrvinetDeviceModel(NetworkDeviceData* root, QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    NetworkDeviceData* root() const { return m_root; }
    // The row of an index; the root for the invalid index.
    OrvinetDeviceTreeItem* item(const QModelIndex& index) const;
    // The index of a row (column 0); the invalid index for the root or a row too deep.
    QModelIndex indexOf(OrvinetDeviceTreeItem* item) const;

signals:
    void devCountChanged(int count);

public slots:
    void doubleClicked(const QModelIndex& index);
    void rightClicked(const QModelIndex& index);

private slots:
    void handleDataChanged();
    void handleDataChanged(OrvinetDeviceTreeItem* item, int row);
    void handleDataAdded(int row);
    void handleItemAdded(OrvinetDeviceTreeItem* item);
    void handleRowsAboutToBeInserted(OrvinetDeviceTreeItem* parent, int first, int last);
    void handleRowsInserted(OrvinetDeviceTreeItem* parent);
    void handleRowsAboutToBeRemoved(OrvinetDeviceTreeItem* parent, int first, int last);
    void handleRowsRemoved(OrvinetDeviceTreeItem* parent);

private:
    // The index a change below the item is told under; false for an item that is no row of the
    // tree (yet), whose changes nobody sees.
    bool shownParent(OrvinetDeviceTreeItem* item, QModelIndex* index) const;
    // Both columns of the item's row changed.
    void rowChanged(OrvinetDeviceTreeItem* item);
    // Inserts the device rows gathered since the last insertion.
    void showGatheredDevices();

    NetworkDeviceData* m_root;
    // The device rows the views were told of; the registry's later devices wait for the end of
    // the turn (showGatheredDevices is due then).
    int m_shownDevices = 0;
    AppendedRowBatcher m_batcher;
    // Whether each change begun is being told (changes do not nest, but a slot may start one).
    QVector<bool> m_told;
    // The row whose insertion was told last: its announcement needs no refresh of its own.
    OrvinetDeviceTreeItem* m_lastInserted = nullptr;
};
