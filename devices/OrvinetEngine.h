#pragma once

#include "OrvinetDetect.h"
#include "ProductTable.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

class QTimer;
class UdpMessageTransport;

// Endpoint of the maker's discovery protocol on UDP port 7362: announces the program every
// 2000 ms to the interface's broadcast address once its MAC address is known, and turns every
// well-formed detect datagram it hears into receivedOrvinetDetect.
class OrvinetEngine : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 Port = 7362;
    static constexpr int HeartbeatMs = 2000;
    static constexpr quint16 DetectKind = 0x0700;
    static constexpr quint16 OwnProtocol = 2;
    static constexpr quint16 OwnVersion = 4;
    // The program announces itself as a monitor program.
    static constexpr quint16 OwnProductId = ProductTable::Monitor;

    explicit OrvinetEngine(const QHostAddress& host, QObject* parent = nullptr);
    // Talks through the given transport (the engine takes it over) instead of a UDP socket.
    OrvinetEngine(const QHostAddress& host, UdpMessageTransport* transport, QObject* parent = nullptr);
    ~OrvinetEngine() override;

    void setSubnetMask(const QString& mask);
    // An empty text selects the limited broadcast address 255.255.255.255.
    void setBroadcastAddress(const QString& address);
    // Takes the six MAC bytes (hexadecimal, either case, ":"-separated) into the heartbeat and
    // starts it.
    void setMacAddress(const QString& mac);
    // Binds any IPv4 address on port 7362 (shared); false when the port cannot be had.
    bool bindLimitedBroadcast();

    QHostAddress hostAddress() const { return m_host; }
    QHostAddress subnetMask() const { return m_subnetMask; }
    QHostAddress broadcastAddress() const { return m_broadcastAddress; }
    QString macAddress() const { return m_macAddress; }
    bool isBound() const { return m_bound; }
    bool isHeartbeatRunning() const;
    // The 26 bytes of the program's own heartbeat.
    const OrvinetDetect& detectTemplate() const { return m_template; }

    // True for a record with the magic ("OrviNet" and its NUL) and the detect kind.
    static bool isDetect(const OrvinetDetect& record);

signals:
    void receivedOrvinetDetect(OrvinetDetect detect, QHostAddress sender);

public slots:
    void sendHeartbeat();
    void processLimitedDatagrams();

private:
    QHostAddress m_host;
    QHostAddress m_subnetMask{QStringLiteral("255.0.0.0")};
    QHostAddress m_broadcastAddress{QHostAddress::Broadcast};
    QString m_macAddress;
    UdpMessageTransport* m_socket;
    bool m_bound = false;
    OrvinetDetect m_template;
    QTimer* m_heartbeat;
};
