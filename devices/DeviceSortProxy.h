#pragma once

#include <QSortFilterProxyModel>

// The device tree's sorted view: it sorts every level and filters nothing, so a row has children
// exactly when its source row has. Asked so, a tree view laying out its rows does not make the
// proxy map the rows below every device, which cost time and memory for each device of a big
// network on every layout.
class DeviceSortProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit DeviceSortProxy(QObject* parent = nullptr);

    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
};
