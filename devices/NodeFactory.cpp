#include "NodeFactory.h"
#include "NodeConnectionThread.h"

#include "OrvinetDeviceTreeItem.h"
#include "ZarbProductNodes.h"

#include <QDebug>

namespace {
enum class NodeKind
{
    None,
    Plain,      // no TCP channel
    TcpChannel, // keeps the TCP configuration channel
};

NodeKind kindOf(quint16 productId)
{
    switch (productId) {
    case 1:  // the generic switch
    case 27: // device node only
    case 36: // the switches share one class
    case 38:
    case 48:
    case 52:
    case 56:
    case 58:
    case 69: // newer nodes: device node only
    case 70:
    case 71:
    case 72:
    case 73:
    case 74:
    case 82:
    case 86:
    case 99:
        return NodeKind::Plain;
    case 8: // DMX nodes with ports
    case 11:
    case 14:
    case 17:
    case 18:
    case 25:
    case 29:
    case 30:
    case 32:
    case 37:
    case 39:
    case 40:
    case 42:
    case 45:
    case 60:
    case 35: // another monitor: has the channel but never connects
        return NodeKind::TcpChannel;
    default:
        return NodeKind::None;
    }
}
} // namespace

bool NodeFactory::hasNodeClass(quint16 productId)
{
    return kindOf(productId) != NodeKind::None;
}

bool NodeFactory::usesTcp(quint16 productId)
{
    return kindOf(productId) == NodeKind::TcpChannel;
}

ZarbNode* NodeFactory::create(quint16 productId, quint16 version, const QHostAddress& address,
                              OrvinetDeviceTreeItem* parentItem)
{
    // Discovery records cost nothing to send: unsolicited ones may not make nodes without bound.
    static bool limitLogged = false;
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
    limitLogged = false;
    OrvinetDeviceTreeItem* p = parentItem;
    const QHostAddress& a = address;
    switch (productId) {
    case 1: // the generic switch
        return new ZarbNode(address, productId, version, false, parentItem);
    case 8:
        return new ZarbTq0100008Node(p, a, productId, version);
    case 11:
        return new ZarbTq0100011Node(p, a, productId, version);
    case 14:
        return new ZarbTq0100014Node(p, a, productId, version);
    case 17:
        return new ZarbTq0100017Node(p, a, productId, version);
    case 18:
        return new ZarbTq0100018Node(p, a, productId, version);
    case 25:
        return new ZarbTq0100025Node(p, a, productId, version);
    case 27:
        return new ZarbTq0100027Node(p, a, productId, version);
    case 29:
        return new ZarbTq0100029Node(p, a, productId, version);
    case 30:
        return new ZarbTq0100030Node(p, a, productId, version);
    case 32:
        return new ZarbTq0100032Node(p, a, productId, version);
    case 35:
        return new ZarbTq0100035Node(p, a, productId, version);
    case 37:
        return new ZarbTq0100037Node(p, a, productId, version);
    case 36: // one class for all switches
    case 38:
    case 48:
    case 52:
    case 56:
    case 58:
        return new ZarbTq0100038Node(p, a, productId, version);
    case 39:
        return new ZarbTq0100039Node(p, a, productId, version);
    case 40:
        return new ZarbTq0100040Node(p, a, productId, version);
    case 42:
        return new ZarbTq0100042Node(p, a, productId, version);
    case 45:
        return new ZarbTq0100045Node(p, a, productId, version);
    case 60:
        return new ZarbTq0100060Node(p, a, productId, version);
    case 69:
        return new ZarbTq0100069Node(p, a, productId, version);
    case 70:
        return new ZarbTq0100070Node(p, a, productId, version);
    case 71:
        return new ZarbTq0100071Node(p, a, productId, version);
    case 72:
        return new ZarbTq0100072Node(p, a, productId, version);
    case 73:
        return new ZarbTq0100073Node(p, a, productId, version);
    case 74:
        return new ZarbTq0100074Node(p, a, productId, version);
    case 82:
        return new ZarbTq0100082Node(p, a, productId, version);
    case 86:
        return new ZarbTq0100086Node(p, a, productId, version);
    case 99:
        return new ZarbTq0100099Node(p, a, productId, version);
    default:
        return nullptr;
    }
}
