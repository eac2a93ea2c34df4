#pragma once

#include "OrvinetDetect.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

class QUdpSocket;

// Endpoint of the maker's discovery protocol on UDP port 7362. For now it only takes the
// interface settings and holds the port: it announces nothing and reads nothing, so no
// discovery record is emitted yet.
class OrvinetEngine : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 Port = 7362;

    explicit OrvinetEngine(const QHostAddress& host, QObject* parent = nullptr);
    ~OrvinetEngine() override;

    void setSubnetMask(const QString& mask);
    // An empty text selects the limited broadcast address 255.255.255.255.
    void setBroadcastAddress(const QString& address);
    void setMacAddress(const QString& mac);
    // Binds any IPv4 address on port 7362 (shared); false when the port cannot be had.
    bool bindLimitedBroadcast();

    QHostAddress hostAddress() const { return m_host; }
    QHostAddress subnetMask() const { return m_subnetMask; }
    QHostAddress broadcastAddress() const { return m_broadcastAddress; }
    QString macAddress() const { return m_macAddress; }
    bool isBound() const;

signals:
    void receivedOrvinetDetect(OrvinetDetect detect, QHostAddress sender);

private:
    QHostAddress m_host;
    QHostAddress m_subnetMask{QStringLiteral("255.0.0.0")};
    QHostAddress m_broadcastAddress{QHostAddress::Broadcast};
    QString m_macAddress;
    QUdpSocket* m_socket;
};
