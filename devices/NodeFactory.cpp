#include "NodeFactory.h"

#include "ZarbNode.h"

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
                              QObject* parent)
{
    const NodeKind kind = kindOf(productId);
    if (kind == NodeKind::None)
        return nullptr;
    return new ZarbNode(address, productId, version, kind == NodeKind::TcpChannel, parent);
}
