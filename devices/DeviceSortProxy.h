#pragma once

#include <QSortFilterProxyModel>

class OrvinetDeviceModel;

// The device tree's sorted view: it sorts every level and filters nothing, so a row has children
// exactly when its source row has. Asked so, a tree view laying out its rows does not make the
// proxy map the rows below every device, which cost time and memory for each device of a big
// network on every layout. Device names are compared as the devices keep them: each new device
// of a big network is placed by a binary search over all the others, and fetching every compared
// name through the model's variants cost more than the comparison itself.
class DeviceSortProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit DeviceSortProxy(QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* sourceModel) override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;

protected:
    // The same order as the base class gives, for every column, role and direction.
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    OrvinetDeviceModel* m_devices = nullptr;
};
