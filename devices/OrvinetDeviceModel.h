#pragma once

#include <QAbstractItemModel>

class NetworkDeviceData;
class OrvinetDeviceTreeItem;

// The device registry as a two-column item model ("Device", "Info"): every question goes to
// the rows' own operations, each index carries its row as the internal pointer.
class OrvinetDeviceModel : public QAbstractItemModel
{
    Q_OBJECT
public:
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

private:
    NetworkDeviceData* m_root;
};
