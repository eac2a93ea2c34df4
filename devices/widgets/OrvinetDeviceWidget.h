#pragma once

#include <QModelIndex>
#include <QWidget>

class DeviceTreeView;
class NetworkDeviceData;
class OrvinetDeviceModel;
class QHBoxLayout;
class QShortcut;
class QSortFilterProxyModel;

// The sorted tree of discovered devices, addresses and nodes in the "Network Devices" dock,
// whose title it keeps up to date with the device count.
class OrvinetDeviceWidget : public QWidget
{
    Q_OBJECT
public:
    explicit OrvinetDeviceWidget(NetworkDeviceData* root, QWidget* parent = nullptr);
    ~OrvinetDeviceWidget() override;

    OrvinetDeviceModel* model() const { return m_model; }
    QSortFilterProxyModel* proxy() const { return m_proxy; }
    DeviceTreeView* treeView() const { return m_ui.treeView; }

public slots:
    void devCountChanged(int count);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private slots:
    void devDoubleClicked(const QModelIndex& index);

private:
    struct Ui
    {
        QHBoxLayout* horizontalLayout = nullptr;
        DeviceTreeView* treeView = nullptr;
    };

    OrvinetDeviceModel* m_model;
    QSortFilterProxyModel* m_proxy;
    Ui m_ui;
    QShortcut* m_expandAll;
    QShortcut* m_collapseAll;
};
