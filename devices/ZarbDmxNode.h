#pragma once

#include "OrvinetDeviceTreeItem.h"

#include <QByteArray>
#include <QList>
#include <QString>

class DmxPort;
class ZarbNode;
class ZarbSocketThread;

// The DMX side of a maker's node: its ports, the node-protocol requests for node information, port
// configuration, channel locks and levels, and the decoding of their answers into the ports. Channel
// numbers are DMX addresses counted from 1 on the wire and in the lock queries; level caches are
// indexed by address - 1.
class ZarbDmxNode : public OrvinetDeviceTreeItem
{
    Q_OBJECT
public:
    static constexpr int Channels = 512;

    ZarbDmxNode(OrvinetDeviceTreeItem* parentItem, quint8 portCount);
    ~ZarbDmxNode() override;

    int childCount() const override;
    int columnCount() const override { return 2; }
    QVariant data(int column, int role) const override;
    OrvinetDeviceTreeItem* child(int row) const override;
    int row() const override;
    void activate() override {}
    void showContextMenu() override {}

    // Stores the node this DMX side belongs to and, when it has a connection, wires requests and
    // answers to its socket thread.
    void attachNode(ZarbNode* node);
    // Wires the requests and the answers 0x0200 to 0x0206 to a socket thread (queued).
    void connectSocketThread(ZarbSocketThread* thread);

    ZarbNode* node() const { return m_node; }
    quint8 portCount() const { return m_portCount; }
    const QString& shortName() const { return m_shortName; }
    const QString& longName() const { return m_longName; }
    quint16 nodeWord() const { return m_nodeWord; }

    // Each request returns false, sending nothing, when the node is not connected or an argument is
    // out of range (a port not below the port count, a channel outside 1 to 512, lists of different
    // lengths).
    bool requestNodeInfo();
    bool requestChannelLevels(quint8 port);
    bool requestChannelLocks(quint8 port);
    // Also stores the levels in the port's level cache, connected or not, when the arguments are valid.
    bool setChannelLevels(quint8 port, const QList<quint8>& levels, const QList<quint16>& channels);
    bool setChannelLocks(quint8 port, const QList<quint8>& locks, const QList<quint16>& channels,
                         quint8 force);

    DmxPort* port(quint8 index) const;
    QList<DmxPort*> ports() const { return m_ports; }
    // The cached level of a channel (DMX address - 1) of a port; 0 when either does not exist.
    quint8 channelLevel(quint8 port, quint16 channel) const;

signals:
    void sendData(QByteArray frame);
    void setChannelLocksHandled(ZarbDmxNode* node, quint8 port, bool ok, QList<quint16> channels);
    void getChannelLocksHandled(ZarbDmxNode* node, quint8 port, bool ok);
    void getChannelLevelsHandled(ZarbDmxNode* node, quint8 port, bool ok);
    void nodeOutputPortDataChanged(ZarbDmxNode* node);
    void dataChanged(ZarbDmxNode* node, quint8 port);

public slots:
    void handleDmxGetNodeInfoReply(const QByteArray& payload, ushort protocolVersion, ushort firmwareVersion);
    void handleDmxGetChannelLocksReply(const QByteArray& payload, ushort protocolVersion,
                                       ushort firmwareVersion);
    void handleDmxSetChannelLocksReply(const QByteArray& payload, ushort protocolVersion,
                                       ushort firmwareVersion);
    void handleDmxGetChannelLevelsReply(const QByteArray& payload, ushort protocolVersion,
                                        ushort firmwareVersion);
    void handleDmxSetChannelLevelsReply(const QByteArray& payload, ushort protocolVersion,
                                        ushort firmwareVersion);
    void handleDmxGetOutletConfigReply(const QByteArray& payload, ushort protocolVersion,
                                       ushort firmwareVersion);
    void handleDmxSetOutletConfigReply(const QByteArray& payload, ushort protocolVersion,
                                       ushort firmwareVersion);
    void releaseChannels();

private:
    bool isConnected() const;
    // Emits a request frame of a type with the payload; false when the node is not connected.
    bool sendRequest(quint16 type, const QByteArray& payload);
    bool validChannels(const QList<quint16>& channels) const;

    QList<DmxPort*> m_ports;
    QString m_shortName;
    QString m_longName;
    quint16 m_nodeWord = 0;
    ZarbNode* m_node = nullptr;
    quint8 m_portCount;
};
