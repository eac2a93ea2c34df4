#pragma once

#include <QTreeView>

// The tree view of the "Network Devices" dock.
class DeviceTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit DeviceTreeView(QWidget* parent = nullptr);
};
