/*
 * Answers product questions from ProductTable and builds nodes through the build function of the
 * product's row, refusing further TCP nodes once the cap is reached.
 */
#include "NodeFactory.h"
#include "NodeConnectionThread.h"

#include "OrvinetDeviceTreeItem.h"
#include "ProductTable.h"
#include "ZarbNode.h"

#include <QDebug>

bool NodeFactory::hasNodeClass(quint16 productId)
{
    return ProductTable::hasNodeClass(productId);
}

bool NodeFactory::usesTcp(quint16 productId)
{
    return ProductTable::usesTcp(productId);
}

ZarbNode* NodeFactory::create(quint16 productId, quint16 version, const QHostAddress& address,
                              OrvinetDeviceTreeItem* parentItem)
{
    const ProductTable::Row* row = ProductTable::find(productId);
    // Discovery records cost nothing to send: unsolicited ones may not make nodes without bound.
    static bool limitLogged = false;
    // Only products with a TCP channel are held to the cap: with 4096 such nodes in existence the
    // next is refused, while other products are still built.
    if (usesTcp(productId) && ZarbNode::tcpNodeCount() >= NodeConnectionThread::MaxTcpNodes) {
        if (!limitLogged)
            qDebug().noquote() << QStringLiteral("no node for product %1 at %2: %3 nodes with a TCP channel "
                                                 "exist (the cap)")
                                      .arg(productId)
                                      .arg(address.toString())
                                      .arg(NodeConnectionThread::MaxTcpNodes);
        limitLogged = true;
        return nullptr;
    }
    // Any call that gets past the cap check rearms the message, so a run of refusals logs one
    // line.
    limitLogged = false;
    if (!row || !row->build)
        return nullptr;
    return row->build(parentItem, address, productId, version);
}
