#pragma once

#include "NodePort.h"

#include <QHash>
#include <QMultiHash>
#include <QObject>
#include <QSet>
#include <QVector>

class LampPatchChannel;
class ZarbDmxNode;

// Keeps the show's patched DMX slots linked to the active output ports of the DMX nodes whose
// merge source 1 carries their universe. It reads the nodes' port lists and never sends anything.
// A node is forgotten when the registry retires it or when it is destroyed.
class NodePatchMapper : public QObject
{
    Q_OBJECT
public:
    explicit NodePatchMapper(QObject* parent = nullptr);

    // The ports linked to the channel, each once.
    QSet<NodePort> nodePorts(const LampPatchChannel* channel) const;
    // One entry (port, channel) per link of the channel, repeats included.
    QMultiHash<NodePort, LampPatchChannel*> nodePortMap(LampPatchChannel* channel) const;
    // All links, repeats included.
    int linkCount() const { return m_linkCount; }
    int patchedChannelCount() const { return m_channels.size(); }
    QSet<NodePort> recordedPorts() const { return m_nodePorts; }

    // A port that counts as an active output ("Zero", "Normal" or "Synced").
    static bool isActiveOutput(quint32 flags);

signals:
    // The channel is about to be deleted: whoever holds it lets go now.
    void lampPatchChannelAboutToBeRemoved(LampPatchChannel* channel);

public slots:
    void addLampPatchChannel(LampPatchChannel* channel);
    void removeLampPatchChannel(LampPatchChannel* channel);
    void addNode(ZarbDmxNode* node);
    // Only the pointer is used: the node may be half destroyed.
    void removeNode(ZarbDmxNode* node);
    void nodeChanged(ZarbDmxNode* node);

private slots:
    void nodeDestroyed(QObject* object);

private:
    void link(const NodePort& port, LampPatchChannel* channel);
    void watch(ZarbDmxNode* node);

    QSet<LampPatchChannel*> m_channels;
    QSet<NodePort> m_nodePorts;
    // The links both ways, with their counts, so that a removal touches only its own links.
    QHash<NodePort, QHash<LampPatchChannel*, int>> m_portLinks;
    QHash<LampPatchChannel*, QVector<NodePort>> m_channelLinks; // a port once per link

    int m_linkCount = 0;
    // Nodes whose destruction is watched, by their QObject address.
    QHash<QObject*, ZarbDmxNode*> m_watched;
};
