#pragma once

// A maker's DMX node in the test's own thread: its node-protocol frames go through a byte stream
// without a socket, so a test reads every request it sends and hands in the node's answers, and its
// port list is wired to a patch mapper as the registry wires it.

#include "NodePatchMapper.h"
#include "ZarbDmxNode.h"
#include "ZarbNode.h"
#include "ZarbSocketThread.h"

#include "FakeNodeStream.h"
#include "NodeProtocolSamples.h"

#include <QCoreApplication>
#include <QHostAddress>

struct MappedNode
{
    MappedNode(NodePatchMapper& mapper, const char* address)
        : node(QHostAddress(QLatin1String(address)), 8, 2, false), dmx(new ZarbDmxNode(nullptr, 4)),
          thread(&node, [this](QObject* parent) {
              stream = new FakeNodeStream(parent);
              return stream;
          })
    {
        dmx->attachNode(&node);
        dmx->connectSocketThread(&thread);
        QObject::connect(dmx, &ZarbDmxNode::nodeOutputPortDataChanged, &mapper,
                         &NodePatchMapper::nodeChanged);
        thread.start();
        thread.handleConnect();
        stream->open();
    }
    ~MappedNode() { delete dmx; }
    // The node's port list arrives.
    void ports(const QVector<NodeSamples::PortRecord>& records)
    {
        answer(0x0200, NodeSamples::nodeInfo(2, "Node", "Test node", records));
    }
    // An answer of the node, delivered.
    void answer(quint16 type, const QByteArray& payload)
    {
        stream->receive(NodeSamples::reply(type, 2, payload));
        QCoreApplication::processEvents();
    }
    // The frames sent since the last call.
    QList<QByteArray> sent()
    {
        QCoreApplication::processEvents();
        const QList<QByteArray> frames = stream->written;
        stream->written.clear();
        return frames;
    }

    ZarbNode node;
    ZarbDmxNode* dmx;
    FakeNodeStream* stream = nullptr;
    ZarbSocketThread thread;
};
