#pragma once

#include "ArtPollReply.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

class ArtNetDeviceData;
class NetworkPeer;

// One physical device, known by its MAC address text; owns the peers (IPv4 addresses) it answered from.
class NetworkDevice : public QObject
{
    Q_OBJECT
public:
    NetworkDevice(QObject* root, const QString& mac);
    ~NetworkDevice() override;

    const QString& mac() const { return m_mac; }
    const QList<NetworkPeer*>& peers() const { return m_peers; }
    // The first peer whose IPv4 address equals the address, or null.
    NetworkPeer* peerAt(const QHostAddress& address) const;
    // The peer of an address, created (and appended) when the device has none there.
    NetworkPeer* addPeer(const QHostAddress& address);
    // Files a reply under the peer of the address, creating the peer when needed.
    ArtNetDeviceData* addReply(const QHostAddress& address, const ArtPollReply& reply);

    // The MAC text of six bytes: lower-case hexadecimal pairs joined by ":".
    static QString macText(const quint8* mac);

private:
    QString m_mac;
    QList<NetworkPeer*> m_peers;
};
