#pragma once

#include "NodeFrameCutter.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>

#include <functional>

class NodeByteStream;
class QTimer;
class ZarbNode;

// The TCP connection of one node, living in the worker thread all nodes share: makes its socket
// and connects on request, writes
// request frames while connected, cuts the received bytes into reply frames and emits one signal per
// reply type. A connection silent for 11 seconds is closed.
class ZarbSocketThread : public QObject
{
    Q_OBJECT
public:
    using StreamFactory = std::function<NodeByteStream*(QObject* parent)>;
    static constexpr int ReceiveTimeoutMs = 11000;

    // The stream factory makes the connection's byte stream in start(); by default a TCP socket.
    explicit ZarbSocketThread(ZarbNode* node, StreamFactory streamFactory = {});
    ~ZarbSocketThread() override;

    // Writes the 18-byte head into the first bytes of a frame buffer.
    static void writeFrameHeader(QByteArray& frame, quint16 kind, quint16 type, quint16 firmwareVersion,
                                 quint16 length);
    // A zero-filled frame of 18 + length bytes with its head written.
    static QByteArray makeFrame(quint16 kind, quint16 type, quint16 firmwareVersion, int length);

    NodeByteStream* stream() const { return m_socket; }

signals:
    void started();
    void DmxGetNodeInfoReply(QByteArray payload, ushort protocolVersion, ushort firmwareVersion);
    void DmxGetChannelLocksReply(QByteArray payload, ushort protocolVersion, ushort firmwareVersion);
    void DmxSetChannelLocksReply(QByteArray payload, ushort protocolVersion, ushort firmwareVersion);
    void DmxGetChannelLevelsReply(QByteArray payload, ushort protocolVersion, ushort firmwareVersion);
    void DmxSetChannelLevelsReply(QByteArray payload, ushort protocolVersion, ushort firmwareVersion);
    void DmxGetOutletConfigReply(QByteArray payload, ushort protocolVersion, ushort firmwareVersion);
    void DmxSetOutletConfigReply(QByteArray payload, ushort protocolVersion, ushort firmwareVersion);
    void DmxGetGlobalConfigReply(QByteArray payload, ushort protocolVersion, ushort firmwareVersion);
    void DmxSetGlobalConfigReply(QByteArray payload, ushort protocolVersion, ushort firmwareVersion);
    void DevFirmwareUpgradeReply(QByteArray payload, ushort protocolVersion, ushort firmwareVersion);

public slots:
    void handleSendData(const QByteArray& frame);
    void handleDisConnect();
    void handleConnect();
    void start();
    void stop();

private slots:
    void receivedConnected();
    void receivedDisconnected();
    void handleSocketError();
    void handleSocketStateChanged(QAbstractSocket::SocketState state);
    void handleBeatTimeOut();
    void readReady();

private:
    void dispatch(const NodeFrame& frame);

    NodeByteStream* m_socket = nullptr;
    ZarbNode* m_node;
    QTimer* m_receiveTimer = nullptr;
    NodeFrameCutter m_receiveBuffer;
    StreamFactory m_streamFactory;
};
