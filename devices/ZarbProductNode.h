#pragma once

#include "ZarbNode.h"

class OrvinetDeviceTreeItem;
class ZarbDevNode;
class ZarbDmxNode;

// A product of the maker: the node connection together with the product's DMX side (for DMX
// products: its ports, a row of the device tree below the address) and its device side.
class ZarbProductNode : public ZarbNode
{
    Q_OBJECT
public:
    // The DMX ports and the TCP channel are those of the product's row; a product without DMX
    // ports has no DMX side.
    ZarbProductNode(OrvinetDeviceTreeItem* parentItem, const QHostAddress& address, quint16 productId,
                    quint16 version);
    ~ZarbProductNode() override;

    ZarbDmxNode* dmxNode() const override { return m_dmx; }
    OrvinetDeviceTreeItem* treeItem() const override;
    ZarbDevNode* devNode() const { return m_dev; }

private:
    ZarbDmxNode* m_dmx = nullptr;
    ZarbDevNode* m_dev = nullptr;
};
