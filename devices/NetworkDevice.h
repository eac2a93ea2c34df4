#pragma once

#include "ArtPollReply.h"
#include "OrvinetDetect.h"
#include "OrvinetDeviceTreeItem.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QVarLengthArray>

class ArtNetDeviceData;
class NetworkDeviceData;
class NetworkPeer;
class ZarbNode;

// One physical device, known by its MAC address text; owns the peers (IPv4 addresses) it
// answered from, found by address through a hash.
class NetworkDevice : public OrvinetDeviceTreeItem
{
    Q_OBJECT
public:
    NetworkDevice(NetworkDeviceData* root, const QString& mac);
    // The first peer gets its node from the record.
    NetworkDevice(NetworkDeviceData* root, const QString& mac, const QHostAddress& address,
                  const OrvinetDetect& record);
    // The first peer holds the reply.
    NetworkDevice(NetworkDeviceData* root, const QString& mac, const QHostAddress& address,
                  const ArtPollReply& reply);
    ~NetworkDevice() override;

    // The registry the device was made for (the parent row), or null for a device of none.
    NetworkDeviceData* root() const;
    const QString& mac() const { return m_mac; }
    // A device almost always answers from one address: the list holds one peer without an
    // allocation of its own.
    using PeerList = QVarLengthArray<NetworkPeer*, 1>;
    const PeerList& peers() const { return m_peers; }
    // The peer whose IPv4 address equals the address, or null.
    NetworkPeer* peerAt(const QHostAddress& address) const;
    // The node of the peer at the address, or null.
    ZarbNode* nodeAt(const QHostAddress& address) const;
    // The Art-Net entry of an OEM code at an address, or null.
    ArtNetDeviceData* artNetData(const QHostAddress& address, quint16 oem) const;
    int indexOfPeer(const NetworkPeer* peer) const;

    // The peer of an address, created (and appended, announced) when the device has none there.
    NetworkPeer* addPeer(const QHostAddress& address);
    // Files a reply under the peer of the address; a new peer is created with it and announced.
    ArtNetDeviceData* addReply(const QHostAddress& address, const ArtPollReply& reply);
    // Appends a peer made for this device and announces it.
    void appendPeer(NetworkPeer* peer);
    // Announces a peer added (or loaded again): this device's signal, and the registry's once the
    // device is one of its rows.
    void announcePeer(NetworkPeer* peer);

    // 0 until a node is made for one of the peers, then the product id of the last one made.
    quint16 productId() const { return m_productId; }
    void setProductId(quint16 productId)
    {
        m_productId = productId;
        forgetDisplayName();
    }
    // Kept only for the project file.
    const QString& location() const { return m_location; }
    void setLocation(const QString& location) { m_location = location; }
    const QString& group() const { return m_group; }
    void setGroup(const QString& group) { m_group = group; }

    // The product's name; for unknown products the OEM product names of every Art-Net entry,
    // or "Network device" without entries. Kept once made: a sorted view asks for it on every
    // comparison.
    const QString& displayName() const;
    // The name one Art-Net entry gives the device: the product of its OEM code, else its short
    // name, else "OEM 0x<code>".
    static QString entryName(const ArtNetDeviceData* entry);
    // Drops the kept name; called whenever what it is made from (product, peers, entries) changes.
    void forgetDisplayName()
    {
        m_displayNameKnown = false;
        m_nameChanged = true;
    }
    // Whether the row shows something else (status icon, name or info text) than when this was
    // last asked: the registry's silence check refreshes only the rows that changed, so that its
    // cost stays with what changed rather than with the size of the network.
    bool takeRowChange();
    // The Art-Net short names of the maker's nodes, or the MAC text when there are none.
    QString infoText() const;
    // The resource path of the status icon: the first address that tells decides.
    QString statusIconName() const;
    // Every address with its online Art-Net entries as rich text.
    QString artNetToolTip() const;

    int childCount() const override { return m_peers.size(); }
    int columnCount() const override { return 2; }
    QVariant data(int column, int role) const override;
    OrvinetDeviceTreeItem* child(int row) const override;
    int row() const override { return m_row; }
    void activate() override {}
    void showContextMenu() override {}

    // Position in the registry's device list, set by the registry when it appends the device.
    void setRow(int row) { m_row = row; }

    // The MAC text of six bytes: lower-case hexadecimal pairs joined by ":".
    static QString macText(const quint8* mac);
    // The address as plain IPv4 when it is an IPv4-mapped IPv6 address; otherwise unchanged.
    static QHostAddress plainAddress(const QHostAddress& address);
    // The address as QHostAddress::toString() writes it, without its general formatter for the
    // dotted IPv4 text every poll reply of a big network is logged with.
    static QString addressText(const QHostAddress& address);

signals:
    // A peer was added.
    void orvinetItemAdded(OrvinetDeviceTreeItem* item);

private:
    enum class StatusIcon : quint8
    {
        Red,
        Green,
        Blue,
        Orange
    };

    void insertPeer(NetworkPeer* peer);
    // The status icon: the first address that tells decides.
    StatusIcon statusIcon() const;

    QString m_mac;
    PeerList m_peers;
    // Filled only once the device has more than LinearPeerLookup addresses: almost every device
    // has one or two, which a look along the list finds sooner than a hash costs to build.
    static constexpr int LinearPeerLookup = 8;
    QHash<QHostAddress, NetworkPeer*> m_peerIndex;
    QString m_location;
    QString m_group;
    mutable QString m_displayName;
    // What the row showed when takeRowChange was last asked.
    QString m_shownInfo;
    // The small members together in one word, so that a device of a big network takes no padding.
    int m_row = -1;
    quint16 m_productId = 0;
    StatusIcon m_shownIcon = StatusIcon::Red;
    mutable bool m_displayNameKnown : 1;
    bool m_nameChanged : 1;
};
