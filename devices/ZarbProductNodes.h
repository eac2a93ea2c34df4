#pragma once

#include "ZarbProductNode.h"

// The maker's products, one class each, named after the article code (its last two digits are the
// product id). Each takes (parent item, address, product id, version) from the discovery record and
// reads its DMX ports and TCP channel from the product's row in ProductTable; the switch class
// serves the product ids of all switches. A class exists for its name (the meta object's class
// name tells the products apart); a new product is one such class and one row in the table.

class ZarbTq0100008Node : public ZarbProductNode
{
    Q_OBJECT
    using ZarbProductNode::ZarbProductNode;
};

class ZarbTq0100011Node : public ZarbProductNode
{
    Q_OBJECT
    using ZarbProductNode::ZarbProductNode;
};

class ZarbTq0100014Node : public ZarbProductNode
{
    Q_OBJECT
    using ZarbProductNode::ZarbProductNode;
};

class ZarbTq0100017Node : public ZarbProductNode
{
    Q_OBJECT
    using ZarbProductNode::ZarbProductNode;
};

class ZarbTq0100018Node : public ZarbProductNode
{
    Q_OBJECT
    using ZarbProductNode::ZarbProductNode;
};

class ZarbTq0100025Node : public ZarbProductNode
{
    Q_OBJECT
    using ZarbProductNode::ZarbProductNode;
};

class ZarbTq0100027Node : public ZarbProductNode
{
    Q_OBJECT
    using ZarbProductNode::ZarbProductNode;
};

class ZarbTq0100029Node : public ZarbProductNode
{
    Q_OBJECT
    using ZarbProductNode::ZarbProductNode;
};

class ZarbTq0100030Node : public ZarbProductNode
{
    Q_OBJECT
    using ZarbProductNode::ZarbProductNode;
};

class ZarbTq0100032Node : public ZarbProductNode
{
    Q_OBJECT
    using ZarbProductNode::ZarbProductNode;
};

class ZarbTq0100035Node : public ZarbProductNode
{
    Q_OBJECT
    using ZarbProductNode::ZarbProductNode;
};

class ZarbTq0100037Node : public ZarbProductNode
{
    Q_OBJECT
    using ZarbProductNode::ZarbProductNode;
};

class ZarbTq0100038Node : public ZarbProductNode
{
    Q_OBJECT
    using ZarbProductNode::ZarbProductNode;
};

class ZarbTq0100039Node : public ZarbProductNode
{
    Q_OBJECT
    using ZarbProductNode::ZarbProductNode;
};

class ZarbTq0100040Node : public ZarbProductNode
{
    Q_OBJECT
    using ZarbProductNode::ZarbProductNode;
};

class ZarbTq0100042Node : public ZarbProductNode
{
    Q_OBJECT
    using ZarbProductNode::ZarbProductNode;
};

class ZarbTq0100045Node : public ZarbProductNode
{
    Q_OBJECT
    using ZarbProductNode::ZarbProductNode;
};

class ZarbTq0100060Node : public ZarbProductNode
{
    Q_OBJECT
    using ZarbProductNode::ZarbProductNode;
};

class ZarbTq0100069Node : public ZarbProductNode
{
    Q_OBJECT
    using ZarbProductNode::ZarbProductNode;
};

class ZarbTq0100070Node : public ZarbProductNode
{
    Q_OBJECT
    using ZarbProductNode::ZarbProductNode;
};

class ZarbTq0100071Node : public ZarbProductNode
{
    Q_OBJECT
    using ZarbProductNode::ZarbProductNode;
};

class ZarbTq0100072Node : public ZarbProductNode
{
    Q_OBJECT
    using ZarbProductNode::ZarbProductNode;
};

class ZarbTq0100073Node : public ZarbProductNode
{
    Q_OBJECT
    using ZarbProductNode::ZarbProductNode;
};

class ZarbTq0100074Node : public ZarbProductNode
{
    Q_OBJECT
    using ZarbProductNode::ZarbProductNode;
};

class ZarbTq0100082Node : public ZarbProductNode
{
    Q_OBJECT
    using ZarbProductNode::ZarbProductNode;
};

class ZarbTq0100086Node : public ZarbProductNode
{
    Q_OBJECT
    using ZarbProductNode::ZarbProductNode;
};

class ZarbTq0100099Node : public ZarbProductNode
{
    Q_OBJECT
    using ZarbProductNode::ZarbProductNode;
};
