#pragma once

#include <QHostAddress>
#include <QtGlobal>

class OrvinetDeviceTreeItem;
class ZarbNode;

// Makes the node object of a product id from a discovery record's values, as the product's row in
// ProductTable builds it, within the cap on nodes with a TCP channel.
class NodeFactory
{
public:
    // True when the product id has a node class.
    static bool hasNodeClass(quint16 productId);
    // True when a node of that product keeps the TCP configuration channel.
    static bool usesTcp(quint16 productId);
    // The node of that product, or null when there is no class for it. The parent item (the address
    // row) owns the node and is the tree parent of its DMX side.
    static ZarbNode* create(quint16 productId, quint16 version, const QHostAddress& address,
                            OrvinetDeviceTreeItem* parentItem);
};
