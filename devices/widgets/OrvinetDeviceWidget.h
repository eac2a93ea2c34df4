#pragma once

#include <QWidget>

class NetworkDeviceData;
class QTreeWidget;

// The tree of discovered network devices, addresses and nodes, content of the
// "Network Devices" dock.
class OrvinetDeviceWidget : public QWidget
{
    Q_OBJECT
public:
    explicit OrvinetDeviceWidget(NetworkDeviceData* data, QWidget* parent = nullptr);

    QTreeWidget* tree() const { return m_tree; }

private:
    NetworkDeviceData* m_data;
    QTreeWidget* m_tree;
};
