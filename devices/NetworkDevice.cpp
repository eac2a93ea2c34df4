#include "NetworkDevice.h"

#include "NetworkPeer.h"

NetworkDevice::NetworkDevice(QObject* root, const QString& mac) : QObject(root), m_mac(mac) {}

NetworkDevice::~NetworkDevice()
{
    qDeleteAll(m_peers);
    m_peers.clear();
}

NetworkPeer* NetworkDevice::peerAt(const QHostAddress& address) const
{
    for (NetworkPeer* peer : m_peers) {
        if (peer->address().isEqual(address, QHostAddress::TolerantConversion))
            return peer;
    }
    return nullptr;
}

NetworkPeer* NetworkDevice::addPeer(const QHostAddress& address)
{
    NetworkPeer* peer = peerAt(address);
    if (!peer) {
        peer = new NetworkPeer(this, address);
        m_peers.append(peer);
    }
    return peer;
}

ArtNetDeviceData* NetworkDevice::addReply(const QHostAddress& address, const ArtPollReply& reply)
{
    return addPeer(address)->addReply(reply);
}

QString NetworkDevice::macText(const quint8* mac)
{
    return QStringLiteral("%1:%2:%3:%4:%5:%6")
        .arg(mac[0], 2, 16, QLatin1Char('0'))
        .arg(mac[1], 2, 16, QLatin1Char('0'))
        .arg(mac[2], 2, 16, QLatin1Char('0'))
        .arg(mac[3], 2, 16, QLatin1Char('0'))
        .arg(mac[4], 2, 16, QLatin1Char('0'))
        .arg(mac[5], 2, 16, QLatin1Char('0'));
}
