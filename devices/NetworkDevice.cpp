/*
 * Keeps one device of the tree: its peers are its child rows, and its name, info text and icon are
 * worked out from them. The constructors add the first peer quietly, because the device is not yet
 * a row of the registry; later peers go through appendPeer(), which wraps the same insertion in
 * row signals. Inserting a peer also registers its address with the registry. The display name is
 * kept until something it is made from changes, while the icon and info text are made anew on each
 * request. takeRowChange() compares all three with what was last shown.
 */
#include "NetworkDevice.h"

#include "ArtNetDeviceData.h"
#include "ArtNetProtocol.h"
#include "DeviceIconCache.h"

#include "NetworkDeviceData.h"
#include "NetworkPeer.h"
#include "ProductTable.h"
#include "ZarbNode.h"

#include <QCoreApplication>
#include <QStringList>

// The bit-fields start here: no name is kept yet, and the first takeRowChange() reports a change.
NetworkDevice::NetworkDevice(NetworkDeviceData* root, const QString& mac)
    : OrvinetDeviceTreeItem(root, root), m_mac(mac), m_displayNameKnown(false), m_nameChanged(true)
{
}

NetworkDeviceData* NetworkDevice::root() const
{
    // The parent row is the registry the device was made for, and never changes.
    return static_cast<NetworkDeviceData*>(parentItem());
}

NetworkDevice::NetworkDevice(NetworkDeviceData* root, const QString& mac, const QHostAddress& address,
                             const OrvinetDetect& record)
    : NetworkDevice(root, mac)
{
    auto* peer = new NetworkPeer(this, address, record);
    // A peer may come without a node, and then the product id stays 0. The id is set directly
    // because insertPeer() drops the kept name anyway.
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
    // The peers go while the device's own members still exist, and the list is emptied so that it
    // holds no dangling pointers.
    qDeleteAll(m_peers);
    m_peers.clear();
}

NetworkPeer* NetworkDevice::peerAt(const QHostAddress& address) const
{
    const QHostAddress plain = plainAddress(address);
    // This size test must match the one in insertPeer(), which fills the hash with the ninth peer;
    // below that the hash is empty.
    if (m_peers.size() > LinearPeerLookup)
        return m_peerIndex.value(plain, nullptr);
    for (NetworkPeer* peer : m_peers) {
        if (peer->address() == plain)
            return peer;
    }
    return nullptr;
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
    // The check of the owner keeps the row of another device's peer from passing as one of this
    // device.
    return peer && peer->device() == this ? peer->row() : -1;
}

void NetworkDevice::insertPeer(NetworkPeer* peer)
{
    // The row is the list size before the append, so it equals the peer's index.
    peer->setRow(m_peers.size());
    m_peers.append(peer);
    // The ninth peer brings all nine into the hash at once; from the tenth on, each is added
    // singly.
    if (m_peers.size() > LinearPeerLookup + 1) {
        m_peerIndex.insert(peer->address(), peer);
    } else if (m_peers.size() == LinearPeerLookup + 1) {
        // The first address past the linear lookup's reach: every address goes into the hash.
        m_peerIndex.reserve(m_peers.size() * 2);
        for (NetworkPeer* each : m_peers)
            m_peerIndex.insert(each->address(), each);
    }
    forgetDisplayName();
    if (NetworkDeviceData* root = this->root())
        root->registerPeer(peer);
}

void NetworkDevice::appendPeer(NetworkPeer* peer)
{
    const int row = m_peers.size();
    NetworkDeviceData* root = this->root();
    // Views must hear of the insertion while the list still has its old size, and of its end once
    // the peer is in. The announcement comes last, when receivers can already find the peer.
    if (root)
        emit root->itemRowsAboutToBeInserted(this, row, row);
    insertPeer(peer);
    if (root)
        emit root->itemRowsInserted(this);
    announcePeer(peer);
}

void NetworkDevice::announcePeer(NetworkPeer* peer)
{
    emit orvinetItemAdded(peer);
    NetworkDeviceData* root = this->root();
    // m_row is -1 until the registry appends the device, so the registry does not announce peers
    // of a device it does not list yet.
    if (root && m_row >= 0)
        emit root->orvinetItemAdded(peer);
}

NetworkPeer* NetworkDevice::addPeer(const QHostAddress& address)
{
    // An address already known gives back its peer without any signal; who wants it announced
    // again calls announcePeer().
    NetworkPeer* peer = peerAt(address);
    if (!peer) {
        peer = new NetworkPeer(this, address);
        appendPeer(peer);
    }
    return peer;
}

ArtNetDeviceData* NetworkDevice::addReply(const QHostAddress& address, const ArtPollReply& reply)
{
    if (NetworkPeer* peer = peerAt(address)) {
        // A new OEM code adds its product to the name.
        forgetDisplayName();
        return peer->addReply(reply);
    }
    auto* peer = new NetworkPeer(this, address, reply);
    appendPeer(peer);
    // The OEM code is joined from two bytes: 0x12 and 0x34 give 0x1234. It finds the entry that
    // the new peer has just made from the reply.
    return peer->artNetData(quint16((reply.OemHi << 8) | reply.Oem));
}

OrvinetDeviceTreeItem* NetworkDevice::child(int row) const
{
    return row >= 0 && row < m_peers.size() ? m_peers.at(row) : nullptr;
}

QVariant NetworkDevice::data(int column, int role) const
{
    if (role == Qt::DisplayRole && column == 0)
        return displayName();
    if (role == Qt::DisplayRole && column == 1)
        return infoText();
    if (role == Qt::DecorationRole && column == 0)
        return cachedDeviceIcon(statusIconName());
    if (role == Qt::ToolTipRole && column == 0) {
        if (ProductTable::named(m_productId))
            return ProductTable::toolTip(m_productId);
        return artNetToolTip();
    }
    return QVariant();
}

QString NetworkDevice::entryName(const ArtNetDeviceData* entry)
{
    // An OEM code the table does not know still names the device: by the name it gives itself,
    // else by the code.
    if (!entry->oemProduct().isEmpty())
        return entry->oemProduct();
    const QString shortName = entry->getShortName().trimmed();
    if (!shortName.isEmpty())
        return shortName;
    // Code 0x1a is written as "OEM 0x001A".
    return QString::asprintf("OEM 0x%04X", unsigned(entry->getOem()));
}

const QString& NetworkDevice::displayName() const
{
    if (m_displayNameKnown)
        return m_displayName;
    // Set before the name is made, as both ways out below leave a finished name.
    m_displayNameKnown = true;
    if (ProductTable::named(m_productId)) {
        m_displayName = ProductTable::name(m_productId);
        return m_displayName;
    }
    // Joined along the way: a device almost always has one entry, whose name is shared as it is.
    int count = 0;
    QString names;
    for (const NetworkPeer* peer : m_peers) {
        for (int i = 0; i < peer->artNetEntryCount(); ++i) {
            // The count, not the text, decides on the separator and on the fallback name. Two
            // entries of one product "A" give "A / A", as nothing removes duplicates.
            if (count++ > 0)
                names += QLatin1String(" / ");
            names += entryName(peer->artNetEntryAt(i));
        }
    }
    m_displayName = count == 0 ? tr("Network device") : std::move(names);
    return m_displayName;
}

// Asking also resets: what is found now becomes the state for the next comparison. A second caller
// would therefore swallow changes that the silence check has to report.
bool NetworkDevice::takeRowChange()
{
    const StatusIcon icon = statusIcon();
    QString info = infoText();
    const bool changed = m_nameChanged || icon != m_shownIcon || info != m_shownInfo;
    m_nameChanged = false;
    m_shownIcon = icon;
    m_shownInfo = std::move(info);
    return changed;
}

QString NetworkDevice::infoText() const
{
    QStringList names;
    for (const NetworkPeer* peer : m_peers) {
        const ZarbNode* node = peer->node();
        if (!node)
            continue;
        const ProductFamily family = NetworkPeer::productFamily(node->productId());
        if (family == ProductFamily::DmxNode || family == ProductFamily::NewerNode)
            names << peer->artNetShortNames();
    }
    const QString text = names.join(QStringLiteral(" / "));
    // Two empty names join to a bare " / ", which tells nothing, so the MAC is shown instead.
    if (text.isEmpty() || text == QLatin1String(" / "))
        return m_mac;
    return text;
}

NetworkDevice::StatusIcon NetworkDevice::statusIcon() const
{
    // For each address an online Art-Net entry comes first: blue with a node, green without.
    // Otherwise the node's connection decides, and an address that shows neither passes the
    // question on to the next. If the first address is silent and the second has an online entry
    // but no node, the icon is green.
    for (const NetworkPeer* peer : m_peers) {
        const ZarbNode* node = peer->node();
        if (peer->hasOnlineEntry())
            return node ? StatusIcon::Blue : StatusIcon::Green;
        if (!node)
            continue;
        if (node->hasTcp()) {
            if (node->isConnectPending() || node->isConnected())
                return StatusIcon::Orange;
        } else if (node->isConnected()) {
            // A generic switch without a configuration channel is seen through its link reports.
            return ProductTable::isGeneric(node->productId()) ? StatusIcon::Orange : StatusIcon::Blue;
        }
    }
    return StatusIcon::Red;
}

QString NetworkDevice::statusIconName() const
{
    switch (statusIcon()) {
    case StatusIcon::Green:
        return QStringLiteral(":/device_icon/node_green");
    case StatusIcon::Blue:
        return QStringLiteral(":/device_icon/node_blue");
    case StatusIcon::Orange:
        return QStringLiteral(":/device_icon/node_orange");
    case StatusIcon::Red:
        break;
    }
    return QStringLiteral(":/device_icon/node_red");
}

QString NetworkDevice::artNetToolTip() const
{
    const QString directory = QCoreApplication::applicationDirPath();
    const QString heading = QStringLiteral("<tr><th colspan=3 align=\"left\">%1</tr>");
    QString text = QStringLiteral("<table>");
    for (const NetworkPeer* peer : m_peers) {
        text += heading.arg(peer->address().toString());
        for (const ArtNetDeviceData* entry : peer->artNetEntries()) {
            if (!entry->isOnline())
                continue;
            // The number is formatted apart because arg() with several texts takes strings only:
            // code 0x1a names the file "0x001a.png". Filling all places in one call keeps a
            // percent sign in a product name from being taken for a place.
            text += QStringLiteral("<tr><td/><td><img src=\"%1/images/artnet_oem/0x%2.png\" /></td>"
                                   "<td>%3<br />%4</td></tr>")
                        .arg(directory, QStringLiteral("%1").arg(entry->getOem(), 4, 16, QLatin1Char('0')),
                             entry->oemManufacturer(), entry->oemProduct());
            // The first-generation DMX8 nodes of the maker run the old protocol until upgraded.
            if (entry->getOem() == ArtNet::OemOrviNetDmx8 &&
                m_mac.startsWith(QLatin1String(ArtNet::OwnMacPrefix), Qt::CaseSensitive))
                text += heading.arg(tr("Upgrade firmware to use V2 functionality"));
        }
    }
    text += QStringLiteral("</table>");
    return text;
}

QString NetworkDevice::macText(const quint8* mac)
{
    static const char digits[] = "0123456789abcdef";
    // The text starts as 17 colons; byte i overwrites positions 3i and 3i + 1, so the colons at 2,
    // 5, 8, 11 and 14 remain.
    QString text(17, QLatin1Char(':'));
    for (int i = 0; i < 6; ++i) {
        text[i * 3] = QLatin1Char(digits[mac[i] >> 4]);
        text[i * 3 + 1] = QLatin1Char(digits[mac[i] & 0x0f]);
    }
    return text;
}

QString NetworkDevice::addressText(const QHostAddress& address)
{
    if (address.protocol() != QAbstractSocket::IPv4Protocol)
        return address.toString();
    const quint32 ip = address.toIPv4Address();
    char text[16];
    char* out = text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const unsigned byte = (ip >> shift) & 0xffu;
        if (byte >= 100)
            *out++ = char('0' + byte / 100);
        // The test is on the whole byte, so that 105 keeps its middle zero; 7 is written as one
        // digit.
        if (byte >= 10)
            *out++ = char('0' + byte / 10 % 10);
        *out++ = char('0' + byte % 10);
        if (shift > 0)
            *out++ = '.';
    }
    return QString::fromLatin1(text, int(out - text));
}

QHostAddress NetworkDevice::plainAddress(const QHostAddress& address)
{
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        // The flag is needed because 0 is also a valid IPv4 number.
        bool isIpv4 = false;
        const quint32 ipv4 = address.toIPv4Address(&isIpv4);
        if (isIpv4)
            return QHostAddress(ipv4);
    }
    return address;
}
