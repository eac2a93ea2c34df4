#pragma once

#include "ZarbProductNode.h"

// The maker's products, one class each, named after the article code (its last two digits are the
// product id): how many DMX ports the product has and whether it keeps the TCP configuration
// channel. Each takes (parent item, address, product id, version) from the discovery record; the
// switch class serves the product ids of all switches.

class ZarbTq0100008Node : public ZarbProductNode
{
    Q_OBJECT
public:
    ZarbTq0100008Node(OrvinetDeviceTreeItem* parentItem, const QHostAddress& address, quint16 productId,
                      quint16 version)
        : ZarbProductNode(parentItem, address, productId, version, 4, true)
    {
    }
};

class ZarbTq0100011Node : public ZarbProductNode
{
    Q_OBJECT
public:
    ZarbTq0100011Node(OrvinetDeviceTreeItem* parentItem, const QHostAddress& address, quint16 productId,
                      quint16 version)
        : ZarbProductNode(parentItem, address, productId, version, 2, true)
    {
    }
};

class ZarbTq0100014Node : public ZarbProductNode
{
    Q_OBJECT
public:
    ZarbTq0100014Node(OrvinetDeviceTreeItem* parentItem, const QHostAddress& address, quint16 productId,
                      quint16 version)
        : ZarbProductNode(parentItem, address, productId, version, 4, true)
    {
    }
};

class ZarbTq0100017Node : public ZarbProductNode
{
    Q_OBJECT
public:
    ZarbTq0100017Node(OrvinetDeviceTreeItem* parentItem, const QHostAddress& address, quint16 productId,
                      quint16 version)
        : ZarbProductNode(parentItem, address, productId, version, 2, true)
    {
    }
};

class ZarbTq0100018Node : public ZarbProductNode
{
    Q_OBJECT
public:
    ZarbTq0100018Node(OrvinetDeviceTreeItem* parentItem, const QHostAddress& address, quint16 productId,
                      quint16 version)
        : ZarbProductNode(parentItem, address, productId, version, 2, true)
    {
    }
};

class ZarbTq0100025Node : public ZarbProductNode
{
    Q_OBJECT
public:
    ZarbTq0100025Node(OrvinetDeviceTreeItem* parentItem, const QHostAddress& address, quint16 productId,
                      quint16 version)
        : ZarbProductNode(parentItem, address, productId, version, 4, true)
    {
    }
};

class ZarbTq0100027Node : public ZarbProductNode
{
    Q_OBJECT
public:
    ZarbTq0100027Node(OrvinetDeviceTreeItem* parentItem, const QHostAddress& address, quint16 productId,
                      quint16 version)
        : ZarbProductNode(parentItem, address, productId, version, 0, false)
    {
    }
};

class ZarbTq0100029Node : public ZarbProductNode
{
    Q_OBJECT
public:
    ZarbTq0100029Node(OrvinetDeviceTreeItem* parentItem, const QHostAddress& address, quint16 productId,
                      quint16 version)
        : ZarbProductNode(parentItem, address, productId, version, 4, true)
    {
    }
};

class ZarbTq0100030Node : public ZarbProductNode
{
    Q_OBJECT
public:
    ZarbTq0100030Node(OrvinetDeviceTreeItem* parentItem, const QHostAddress& address, quint16 productId,
                      quint16 version)
        : ZarbProductNode(parentItem, address, productId, version, 4, true)
    {
    }
};

class ZarbTq0100032Node : public ZarbProductNode
{
    Q_OBJECT
public:
    ZarbTq0100032Node(OrvinetDeviceTreeItem* parentItem, const QHostAddress& address, quint16 productId,
                      quint16 version)
        : ZarbProductNode(parentItem, address, productId, version, 2, true)
    {
    }
};

class ZarbTq0100035Node : public ZarbProductNode
{
    Q_OBJECT
public:
    ZarbTq0100035Node(OrvinetDeviceTreeItem* parentItem, const QHostAddress& address, quint16 productId,
                      quint16 version)
        : ZarbProductNode(parentItem, address, productId, version, 0, true)
    {
    }
};

class ZarbTq0100037Node : public ZarbProductNode
{
    Q_OBJECT
public:
    ZarbTq0100037Node(OrvinetDeviceTreeItem* parentItem, const QHostAddress& address, quint16 productId,
                      quint16 version)
        : ZarbProductNode(parentItem, address, productId, version, 4, true)
    {
    }
};

class ZarbTq0100038Node : public ZarbProductNode
{
    Q_OBJECT
public:
    ZarbTq0100038Node(OrvinetDeviceTreeItem* parentItem, const QHostAddress& address, quint16 productId,
                      quint16 version)
        : ZarbProductNode(parentItem, address, productId, version, 0, false)
    {
    }
};

class ZarbTq0100039Node : public ZarbProductNode
{
    Q_OBJECT
public:
    ZarbTq0100039Node(OrvinetDeviceTreeItem* parentItem, const QHostAddress& address, quint16 productId,
                      quint16 version)
        : ZarbProductNode(parentItem, address, productId, version, 2, true)
    {
    }
};

class ZarbTq0100040Node : public ZarbProductNode
{
    Q_OBJECT
public:
    ZarbTq0100040Node(OrvinetDeviceTreeItem* parentItem, const QHostAddress& address, quint16 productId,
                      quint16 version)
        : ZarbProductNode(parentItem, address, productId, version, 4, true)
    {
    }
};

class ZarbTq0100042Node : public ZarbProductNode
{
    Q_OBJECT
public:
    ZarbTq0100042Node(OrvinetDeviceTreeItem* parentItem, const QHostAddress& address, quint16 productId,
                      quint16 version)
        : ZarbProductNode(parentItem, address, productId, version, 4, true)
    {
    }
};

class ZarbTq0100045Node : public ZarbProductNode
{
    Q_OBJECT
public:
    ZarbTq0100045Node(OrvinetDeviceTreeItem* parentItem, const QHostAddress& address, quint16 productId,
                      quint16 version)
        : ZarbProductNode(parentItem, address, productId, version, 2, true)
    {
    }
};

class ZarbTq0100060Node : public ZarbProductNode
{
    Q_OBJECT
public:
    ZarbTq0100060Node(OrvinetDeviceTreeItem* parentItem, const QHostAddress& address, quint16 productId,
                      quint16 version)
        : ZarbProductNode(parentItem, address, productId, version, 2, true)
    {
    }
};

class ZarbTq0100069Node : public ZarbProductNode
{
    Q_OBJECT
public:
    ZarbTq0100069Node(OrvinetDeviceTreeItem* parentItem, const QHostAddress& address, quint16 productId,
                      quint16 version)
        : ZarbProductNode(parentItem, address, productId, version, 0, false)
    {
    }
};

class ZarbTq0100070Node : public ZarbProductNode
{
    Q_OBJECT
public:
    ZarbTq0100070Node(OrvinetDeviceTreeItem* parentItem, const QHostAddress& address, quint16 productId,
                      quint16 version)
        : ZarbProductNode(parentItem, address, productId, version, 0, false)
    {
    }
};

class ZarbTq0100071Node : public ZarbProductNode
{
    Q_OBJECT
public:
    ZarbTq0100071Node(OrvinetDeviceTreeItem* parentItem, const QHostAddress& address, quint16 productId,
                      quint16 version)
        : ZarbProductNode(parentItem, address, productId, version, 0, false)
    {
    }
};

class ZarbTq0100072Node : public ZarbProductNode
{
    Q_OBJECT
public:
    ZarbTq0100072Node(OrvinetDeviceTreeItem* parentItem, const QHostAddress& address, quint16 productId,
                      quint16 version)
        : ZarbProductNode(parentItem, address, productId, version, 0, false)
    {
    }
};

class ZarbTq0100073Node : public ZarbProductNode
{
    Q_OBJECT
public:
    ZarbTq0100073Node(OrvinetDeviceTreeItem* parentItem, const QHostAddress& address, quint16 productId,
                      quint16 version)
        : ZarbProductNode(parentItem, address, productId, version, 0, false)
    {
    }
};

class ZarbTq0100074Node : public ZarbProductNode
{
    Q_OBJECT
public:
    ZarbTq0100074Node(OrvinetDeviceTreeItem* parentItem, const QHostAddress& address, quint16 productId,
                      quint16 version)
        : ZarbProductNode(parentItem, address, productId, version, 0, false)
    {
    }
};

class ZarbTq0100082Node : public ZarbProductNode
{
    Q_OBJECT
public:
    ZarbTq0100082Node(OrvinetDeviceTreeItem* parentItem, const QHostAddress& address, quint16 productId,
                      quint16 version)
        : ZarbProductNode(parentItem, address, productId, version, 0, false)
    {
    }
};

class ZarbTq0100086Node : public ZarbProductNode
{
    Q_OBJECT
public:
    ZarbTq0100086Node(OrvinetDeviceTreeItem* parentItem, const QHostAddress& address, quint16 productId,
                      quint16 version)
        : ZarbProductNode(parentItem, address, productId, version, 0, false)
    {
    }
};

class ZarbTq0100099Node : public ZarbProductNode
{
    Q_OBJECT
public:
    ZarbTq0100099Node(OrvinetDeviceTreeItem* parentItem, const QHostAddress& address, quint16 productId,
                      quint16 version)
        : ZarbProductNode(parentItem, address, productId, version, 0, false)
    {
    }
};
