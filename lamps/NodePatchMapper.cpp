/*
 * Matches DMX node ports against patched channels by universe key and keeps the resulting links in
 * two hashes, one by port and one by channel. Nodes and channels may arrive in either order: each
 * add records the newcomer and links it to what the other side has recorded. A link is made from
 * the universe read at that moment, so a node whose ports change must go through nodeChanged.
 */
#include "NodePatchMapper.h"

#include "DmxPort.h"
#include "LampPatchChannel.h"
#include "ZarbDmxNode.h"

#include <QDebug>

NodePatchMapper::NodePatchMapper(QObject* parent) : QObject(parent) {}

bool NodePatchMapper::isActiveOutput(quint32 flags)
{
    return (flags & (DmxPort::OutputZero | DmxPort::OutputNormal | DmxPort::OutputSynced)) != 0;
}

void NodePatchMapper::link(const NodePort& port, LampPatchChannel* channel)
{
    // The count here, the entries in the channel's list and m_linkCount must rise together,
    // because both removals rely on them agreeing.
    ++m_portLinks[port][channel];
    m_channelLinks[channel].append(port);
    ++m_linkCount;
}

void NodePatchMapper::watch(ZarbDmxNode* node)
{
    QObject* object = node;
    if (m_watched.contains(object))
        return;
    m_watched.insert(object, node);
    connect(node, &QObject::destroyed, this, &NodePatchMapper::nodeDestroyed);
}

void NodePatchMapper::addLampPatchChannel(LampPatchChannel* channel)
{
    m_channels.insert(channel);
    // Activity is not tested again here: addNode recorded only ports that were active then. The
    // node is dereferenced, so a destroyed one must already have left m_nodePorts.
    for (const NodePort& nodePort : qAsConst(m_nodePorts)) {
        // A recorded index beyond the node's current port list matches nothing.
        const DmxPort* port = nodePort.node->port(nodePort.port);
        if (port && port->sourceUniverse(1) == channel->universeKey())
            link(nodePort, channel);
    }
    qDebug("NodePatchMapper::addLampPatchChannel mapped size: %d", m_linkCount);
}

void NodePatchMapper::removeLampPatchChannel(LampPatchChannel* channel)
{
    // Emitted before anything is unlinked, so a directly connected receiver can still query the
    // channel's ports.
    emit lampPatchChannelAboutToBeRemoved(channel);
    m_channels.remove(channel);
    const auto links = m_channelLinks.find(channel);
    if (links != m_channelLinks.end()) {
        for (const NodePort& port : qAsConst(*links)) {
            const auto portLinks = m_portLinks.find(port);
            if (portLinks != m_portLinks.end())
                portLinks->remove(channel);
        }
        // The list holds repeats: with A, A, B the loop drops A's whole count at the first A,
        // finds nothing at the second, and 3 is subtracted.
        m_linkCount -= links->size();
        m_channelLinks.erase(links);
    }
    qDebug("NodePatchMapper::removeLampPatchChannel mapped size: %d", m_linkCount);
}

void NodePatchMapper::addNode(ZarbDmxNode* node)
{
    if (!node)
        return;
    watch(node);
    const QList<DmxPort*> ports = node->ports();
    // The index counts every port, active or not.
    for (int i = 0; i < ports.size() && i < 256; ++i) {
        const DmxPort* port = ports.at(i);
        if (!port || !isActiveOutput(port->flags))
            continue;
        const NodePort nodePort{node, quint8(i)};
        // Recorded even when no channel matches yet, so that a channel added later can find it.
        m_nodePorts.insert(nodePort);
        const quint64 universe = port->sourceUniverse(1);
        for (LampPatchChannel* channel : qAsConst(m_channels)) {
            if (channel->universeKey() == universe)
                link(nodePort, channel);
        }
    }
}

void NodePatchMapper::removeNode(ZarbDmxNode* node)
{
    // Collected first, since removing from m_nodePorts while looping over it would invalidate the
    // iteration.
    QList<NodePort> forgotten;
    for (const NodePort& nodePort : qAsConst(m_nodePorts)) {
        if (nodePort.node == node)
            forgotten << nodePort;
    }
    for (const NodePort& nodePort : qAsConst(forgotten)) {
        const auto portLinks = m_portLinks.find(nodePort);
        if (portLinks != m_portLinks.end()) {
            for (auto it = portLinks->constBegin(); it != portLinks->constEnd(); ++it) {
                m_linkCount -= it.value();
                const auto channelLinks = m_channelLinks.find(it.key());
                if (channelLinks == m_channelLinks.end())
                    continue;
                channelLinks->removeAll(nodePort);
                if (channelLinks->isEmpty())
                    m_channelLinks.erase(channelLinks);
            }
            m_portLinks.erase(portLinks);
        }
        m_nodePorts.remove(nodePort);
    }
}

void NodePatchMapper::nodeChanged(ZarbDmxNode* node)
{
    // addNode never unlinks, so without the removal first, unchanged ports would be linked twice
    // and ports no longer active would stay.
    removeNode(node);
    addNode(node);
}

void NodePatchMapper::nodeDestroyed(QObject* object)
{
    // Only the address is left of the node: its ports are gone.
    const auto it = m_watched.find(object);
    if (it == m_watched.end())
        return;
    ZarbDmxNode* node = it.value();
    // Dropped so that a new node allocated at the same address is watched and connected afresh.
    m_watched.erase(it);
    removeNode(node);
}

QSet<NodePort> NodePatchMapper::nodePorts(const LampPatchChannel* channel) const
{
    QSet<NodePort> ports;
    const auto links = m_channelLinks.constFind(const_cast<LampPatchChannel*>(channel));
    if (links == m_channelLinks.constEnd())
        return ports;
    for (const NodePort& port : *links)
        ports.insert(port);
    return ports;
}

QMultiHash<NodePort, LampPatchChannel*> NodePatchMapper::nodePortMap(LampPatchChannel* channel) const
{
    QMultiHash<NodePort, LampPatchChannel*> map;
    const auto links = m_channelLinks.constFind(channel);
    if (links == m_channelLinks.constEnd())
        return map;
    for (const NodePort& port : *links)
        map.insert(port, channel);
    return map;
}
