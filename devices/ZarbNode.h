#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QMutex>
#include <QObject>

#include <atomic>

class OrvinetDeviceTreeItem;
class QTimer;
class ZarbDmxNode;
class ZarbSocketThread;

// The maker's node behind one address, as its discovery record announced it: whether it is
// connected (over its TCP configuration channel, or for products without one, seen alive), a
// pending connection request with its time-out, and the keep-alive frame. A node with a TCP
// channel owns the object of that connection, which lives in the worker thread all nodes share.
class ZarbNode : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 TcpPort = 7361;
    // How long a connection request counts as pending.
    static constexpr int ConnectTimeoutMs = 3300;
    static constexpr int KeepAliveFrameSize = 18;

    ZarbNode(const QHostAddress& address, quint16 productId, quint16 version, bool hasTcp,
             QObject* parent = nullptr);
    ~ZarbNode() override;

    // The connected flag, read under the node's mutex (the socket thread writes it).
    virtual bool isConnected() const;
    // The one writer of the connected flag, from any thread.
    void setConnected(bool connected);

    bool isConnectPending() const { return m_connectPending; }
    void setConnectPending(bool pending) { m_connectPending = pending; }
    // Starts (or restarts) the single-shot time-out of a connection request.
    void startConnectTimer(int milliseconds = ConnectTimeoutMs);
    bool isConnectTimerActive() const;

    const QHostAddress& address() const { return m_address; }
    quint16 port() const { return m_port; }
    bool isProduct() const { return m_product; }
    bool hasTcp() const { return m_hasTcp; }
    quint16 version() const { return m_version; }
    quint16 productId() const { return m_productId; }

    // The connection of a node with a TCP channel (living in the shared worker thread), else null.
    ZarbSocketThread* socketThread() const { return m_socketThread; }
    // Nodes with a TCP channel that exist now.
    static int tcpNodeCount() { return s_tcpNodes.load(); }

    // The DMX side of a DMX node (a row of the device tree), or null for other products.
    virtual ZarbDmxNode* dmxNode() const { return nullptr; }
    virtual OrvinetDeviceTreeItem* treeItem() const { return nullptr; }

    // The 18-byte frame that keeps the configuration channel busy.
    static QByteArray keepAliveFrame();
    // Emits the keep-alive frame when connected.
    void sendKeepAlive();

signals:
    void sendData(QByteArray frame);
    void connectSocket();
    void disConnectSocket();

public slots:
    void korvaleTimeout();

protected:
    void setProduct(bool product) { m_product = product; }

private:
    void setUpSocketThread();

    QHostAddress m_address;
    quint16 m_port = TcpPort;
    bool m_connected = false;
    bool m_connectPending = false;
    QTimer* m_timer;
    bool m_product = false;
    bool m_hasTcp;
    quint16 m_version;
    quint16 m_productId;
    ZarbSocketThread* m_socketThread = nullptr;
    mutable QMutex m_mutex;
    static std::atomic<int> s_tcpNodes;
};
