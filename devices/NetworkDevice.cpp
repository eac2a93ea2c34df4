#include "NetworkDevice.h"

#include "NetworkDeviceData.h"
#include "NetworkPeer.h"
#include "ZarbNode.h"

NetworkDevice::NetworkDevice(NetworkDeviceData* root, const QString& mac)
    : OrvinetDeviceTreeItem(root, root), m_root(root), m_mac(mac)
{
}

NetworkDevice::NetworkDevice(NetworkDeviceData* root, const QString& mac, const QHostAddress& address,
                             const OrvinetDetect& record)
    : NetworkDevice(root, mac)
{
    auto* peer = new NetworkPeer(this, address, record);
    if (peer->node())
        m_productId = peer->node()->productId();
    insertPeer(peer);
}

NetworkDevice::NetworkDevice(NetworkDeviceData* root, const QString& mac, const QHostAddress& address,
                             const ArtPollReply& reply)
    : NetworkDevice(root, mac)
{
    insertPeer(new NetworkPeer(this, address, reply));
}

NetworkDevice::~NetworkDevice()
{
    qDeleteAll(m_peers);
    m_peers.clear();
}

NetworkPeer* NetworkDevice::peerAt(const QHostAddress& address) const
{
    return m_peerIndex.value(plainAddress(address), nullptr);
}

ZarbNode* NetworkDevice::nodeAt(const QHostAddress& address) const
{
    const NetworkPeer* peer = peerAt(address);
    return peer ? peer->node() : nullptr;
}

ArtNetDeviceData* NetworkDevice::artNetData(const QHostAddress& address, quint16 oem) const
{
    const NetworkPeer* peer = peerAt(address);
    return peer ? peer->artNetData(oem) : nullptr;
}

int NetworkDevice::indexOfPeer(const NetworkPeer* peer) const
{
    return peer && peer->device() == this ? peer->row() : -1;
}

void NetworkDevice::insertPeer(NetworkPeer* peer)
{
    peer->setRow(m_peers.size());
    m_peers.append(peer);
    m_peerIndex.insert(peer->address(), peer);
    if (m_root)
        m_root->registerPeer(peer);
}

void NetworkDevice::appendPeer(NetworkPeer* peer)
{
    insertPeer(peer);
    emit orvinetItemAdded(peer);
}

NetworkPeer* NetworkDevice::addPeer(const QHostAddress& address)
{
    NetworkPeer* peer = peerAt(address);
    if (!peer) {
        peer = new NetworkPeer(this, address);
        appendPeer(peer);
    }
    return peer;
}

ArtNetDeviceData* NetworkDevice::addReply(const QHostAddress& address, const ArtPollReply& reply)
{
    if (NetworkPeer* peer = peerAt(address))
        return peer->addReply(reply);
    auto* peer = new NetworkPeer(this, address, reply);
    appendPeer(peer);
    return peer->artNetData(quint16((reply.OemHi << 8) | reply.Oem));
}

OrvinetDeviceTreeItem* NetworkDevice::child(int row) const
{
    return row >= 0 && row < m_peers.size() ? m_peers.at(row) : nullptr;
}

QVariant NetworkDevice::data(int column, int role) const
{
    if (role == Qt::DisplayRole && column == 0)
        return m_mac;
    return QVariant();
}

QString NetworkDevice::macText(const quint8* mac)
{
    static const char digits[] = "0123456789abcdef";
    QString text(17, QLatin1Char(':'));
    for (int i = 0; i < 6; ++i) {
        text[i * 3] = QLatin1Char(digits[mac[i] >> 4]);
        text[i * 3 + 1] = QLatin1Char(digits[mac[i] & 0x0f]);
    }
    return text;
}

QHostAddress NetworkDevice::plainAddress(const QHostAddress& address)
{
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        bool isIpv4 = false;
        const quint32 ipv4 = address.toIPv4Address(&isIpv4);
        if (isIpv4)
            return QHostAddress(ipv4);
    }
    return address;
}
