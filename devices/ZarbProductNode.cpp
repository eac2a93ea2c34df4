/*
 * Builds a node with its device side and, where the product has DMX ports, a DMX side that doubles
 * as its tree row.
 */
#include "ZarbProductNode.h"

#include "ProductTable.h"
#include "ZarbDevNode.h"
#include "ZarbDmxNode.h"

ZarbProductNode::ZarbProductNode(OrvinetDeviceTreeItem* parentItem, const QHostAddress& address,
                                 quint16 productId, quint16 version)
    : ZarbNode(address, productId, version, ProductTable::usesTcp(productId), parentItem)
{
    const quint8 dmxPorts = ProductTable::dmxPorts(productId);
    if (dmxPorts > 0)
        m_dmx = new ZarbDmxNode(parentItem, dmxPorts);
    m_dev = new ZarbDevNode;
    if (m_dmx)
        m_dmx->attachNode(this);
    m_dev->attachNode(this);
    setProduct(true);
}

ZarbProductNode::~ZarbProductNode()
{
    // Both sides go before the base destructor runs, so the node they were attached to still
    // exists.
    delete m_dev;
    delete m_dmx;
}

OrvinetDeviceTreeItem* ZarbProductNode::treeItem() const
{
    return m_dmx;
}
