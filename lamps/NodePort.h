#pragma once

#include <QHash>
#include <QtGlobal>

class ZarbDmxNode;

// One output port of a DMX node: the node (not owned) and the port's index in its port list.
struct NodePort
{
    ZarbDmxNode* node = nullptr;
    quint8 port = 0;

    bool operator==(const NodePort& other) const { return node == other.node && port == other.port; }
    bool operator!=(const NodePort& other) const { return !(*this == other); }
};

inline uint qHash(const NodePort& nodePort, uint seed = 0)
{
    return ::qHash(quintptr(nodePort.node), seed) ^ (uint(nodePort.port) * 0x9E3779B9u);
}
