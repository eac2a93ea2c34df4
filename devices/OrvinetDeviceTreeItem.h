#pragma once

#include <QObject>
#include <QVariant>

// One row of the network device tree: the registry, a device, an address or a node's DMX side.
// The tree model asks every row through these seven operations.
class OrvinetDeviceTreeItem : public QObject
{
    Q_OBJECT
public:
    explicit OrvinetDeviceTreeItem(OrvinetDeviceTreeItem* parentItem, QObject* parent = nullptr)
        : QObject(parent), m_parentItem(parentItem)
    {
    }

    // The row above this one; null for the root.
    OrvinetDeviceTreeItem* parentItem() const { return m_parentItem; }

    virtual int childCount() const = 0;
    virtual int columnCount() const = 0;
    virtual QVariant data(int column, int role) const = 0;
    virtual OrvinetDeviceTreeItem* child(int row) const = 0;
    // Own position below the parent, -1 when absent.
    virtual int row() const = 0;
    // Double-click action.
    virtual void activate() = 0;
    // Right-click action.
    virtual void showContextMenu() = 0;

protected:
    void setParentItem(OrvinetDeviceTreeItem* parentItem) { m_parentItem = parentItem; }

private:
    OrvinetDeviceTreeItem* m_parentItem;
};
