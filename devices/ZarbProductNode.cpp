#include "ZarbProductNode.h"

#include "ZarbDevNode.h"
#include "ZarbDmxNode.h"

ZarbProductNode::ZarbProductNode(OrvinetDeviceTreeItem* parentItem, const QHostAddress& address,
                                 quint16 productId, quint16 version, quint8 dmxPorts, bool hasTcp)
    : ZarbNode(address, productId, version, hasTcp, parentItem)
{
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
    delete m_dev;
    delete m_dmx;
}

OrvinetDeviceTreeItem* ZarbProductNode::treeItem() const
{
    return m_dmx;
}
