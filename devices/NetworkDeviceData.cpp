/*
 * Holds the devices found on the network as rows of a tree and keeps their connections and online
 * state up to date. Poll replies, detect records, switch reports and the project file all look up
 * a device by its MAC, then a peer by its address, and create what is not there. Poll replies of
 * known products and switch reports are also turned into detect records, so that
 * processOrvinetDetect() decides for all of them when a node is made, replaced or asked to
 * connect. One timer looks for silent peers, another keeps connected nodes alive. Devices stay
 * listed until the registry is destroyed, so a device's row does not change.
 */
#include "NetworkDeviceData.h"

#include "ArtNetDeviceData.h"
#include "ArtNetMetaTypes.h"
#include "ArtNetProtocol.h"
#include "NetworkDevice.h"
#include "NetworkPeer.h"
#include "Preferences.h"
#include "ProductTable.h"
#include "XmlFiles.h"
#include "ZarbDmxNode.h"
#include "ZarbNode.h"

#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QTimer>

#include <cstring>

namespace {
// The records made here from poll replies and switch reports carry this version too, so they pass
// the version check of the detect handler.
constexpr quint16 HighestVersion = 4;
// How long a switch counts as connected after its last link report.
constexpr int SwitchReportAliveMs = 3300;

// The first byte ends up highest: 00:00:00:00:01:02 becomes 0x0102, or 258. Six bytes fill 48 of
// the 64 bits, so two addresses cannot share a number.
quint64 macNumber(const quint8* mac)
{
    quint64 number = 0;
    for (int i = 0; i < 6; ++i)
        number = (number << 8) | mac[i];
    return number;
}

// The six bytes of a MAC text "hh:hh:hh:hh:hh:hh"; false unless all six are whole. With
// lowerCaseOnly only the text exactly as NetworkDevice::macText writes it is taken.
bool parseMacText(const QString& text, quint8* mac, bool lowerCaseOnly = false)
{
    if (text.size() != 17)
        return false;
    const QChar* chars = text.constData();
    for (int i = 0; i < 17; ++i) {
        const ushort c = chars[i].unicode();
        // Positions 2, 5, 8, 11 and 14 hold the colons; elsewhere i / 3 is the index of the byte.
        if (i % 3 == 2) {
            if (c != ':')
                return false;
            continue;
        }
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F' && !lowerCaseOnly)
            digit = c - 'A' + 10;
        else
            return false;
        quint8& byte = mac[i / 3];
        // The first digit of a pair sets the whole byte, so the caller need not clear the array;
        // the second fills the low half. For "a5", 10 << 4 gives 160, and 5 makes it 165.
        byte = quint8(i % 3 == 0 ? digit << 4 : byte | digit);
    }
    return true;
}

// The number of a MAC text exactly as NetworkDevice::macText writes it (lower-case pairs joined
// by ":"); false for any other text, which is then a key of its own.
bool canonicalMacNumber(const QString& text, quint64* number)
{
    // Upper-case text is refused here on purpose of the index: two texts that differ in case must
    // not fall on one number, since the text itself is the device's key.
    quint8 mac[6];
    if (!parseMacText(text, mac, true))
        return false;
    *number = macNumber(mac);
    return true;
}
} // namespace

NetworkDeviceData::NetworkDeviceData(QObject* parent, Clock clock)
    : OrvinetDeviceTreeItem(nullptr, parent),
      m_clock(clock ? std::move(clock) : Clock(&ArtNetDeviceData::monotonicMs)),
      m_silenceTimer(new QTimer(this)), m_keepAliveTimer(new QTimer(this))
{
    // Types must be registered by name before they can travel through queued signal connections.
    qRegisterMetaType<MessageType>("MessageType");
    registerArtNetMetaTypes();
    qRegisterMetaType<OrvinetDetect>("OrvinetDetect");
    readTodPreference();
    connect(m_keepAliveTimer, &QTimer::timeout, this, &NetworkDeviceData::keepAlive);
    // The keep-alive runs from the start, whereas the silence timer gets just its interval here
    // and waits for startSilenceCheck().
    m_keepAliveTimer->start(KeepAliveMs);
    connect(m_silenceTimer, &QTimer::timeout, this, &NetworkDeviceData::ArtNetTimerTimedOut);
    connect(&m_universes, &ReceivedUniverses::universeAdded, this, &NetworkDeviceData::artNetUniverseAdded);
    m_silenceTimer->setInterval(SilenceCheckMs);
    // The position in this list is the style code of a poll reply, so the order must not change.
    m_styleNames << tr("Node") << tr("Server") << tr("Media server") << tr("Routing device")
                 << tr("Backup device") << tr("Configuration tool") << tr("Visualiser / monitor");
}

NetworkDeviceData::~NetworkDeviceData()
{
    clearUniverses();
    // The devices are deleted while the registry's own members still exist, not later by the
    // QObject base.
    qDeleteAll(m_devices);
    m_devices.clear();
}

void NetworkDeviceData::readTodPreference()
{
    // Kept in a member so that the preferences are not searched for every poll reply;
    // handleSettingsChanged() reads it again.
    m_todOnDiscovery =
        Preferences::instance()
            ->getPref(QStringLiteral("Rdm"), QStringLiteral("RdmGeneralPref"), QStringLiteral("getTod"))
            .toBool();
}

QString NetworkDeviceData::styleName(int style) const
{
    // A style beyond the list gives an empty name rather than a failure.
    return style >= 0 && style < m_styleNames.size() ? m_styleNames.at(style) : QString();
}

XmlFiles::LoadResult NetworkDeviceData::loadNetworkDeviceData(const QString& directory)
{
    QDomDocument document;
    const XmlFiles::LoadResult result =
        XmlFiles::load(QDir::cleanPath(directory + QStringLiteral("/networkdata.xml")),
                       QStringLiteral("NetworkData"), "loadNetworkDeviceData", document);
    // A file that cannot be loaded leaves the registry as it was.
    if (!result)
        return result;
    // Loading merges into what the network already told us; nothing is removed.
    const QDomElement root = document.documentElement();
    for (QDomElement list = root.firstChildElement(QStringLiteral("NetworkDeviceList")); !list.isNull();
         list = list.nextSiblingElement(QStringLiteral("NetworkDeviceList"))) {
        for (QDomElement deviceElement = list.firstChildElement(QStringLiteral("NetworkDevice"));
             !deviceElement.isNull();
             deviceElement = deviceElement.nextSiblingElement(QStringLiteral("NetworkDevice"))) {
            // A device without "mac" is filed under the empty text, and a peer without "ip" under
            // the null address: at most one of each.
            const QString mac = deviceElement.attribute(QStringLiteral("mac"));
            NetworkDevice* device = findDevice(mac);
            const bool known = device != nullptr;
            if (!known) {
                device = new NetworkDevice(this, mac);
                // The device becomes a row before its peers are read, so that each peer is
                // inserted under a parent the views already know.
                appendDevice(device);
            }
            for (QDomElement peerList = deviceElement.firstChildElement(QStringLiteral("NetworkPeerList"));
                 !peerList.isNull();
                 peerList = peerList.nextSiblingElement(QStringLiteral("NetworkPeerList"))) {
                for (QDomElement peerElement = peerList.firstChildElement(QStringLiteral("NetworkPeer"));
                     !peerElement.isNull();
                     peerElement = peerElement.nextSiblingElement(QStringLiteral("NetworkPeer"))) {
                    const QHostAddress address(peerElement.attribute(QStringLiteral("ip")));
                    // Known items are announced again, so that every view of the tree learns
                    // what the project holds; new ones announce themselves when appended.
                    if (NetworkPeer* peer = device->peerAt(address))
                        device->announcePeer(peer);
                    else
                        device->addPeer(address);
                }
            }
            // A new device was announced by appendDevice(), so only a known one needs it here.
            if (known)
                emit orvinetItemAdded(device);
        }
    }
    return result;
}

bool NetworkDeviceData::saveNetworkDeviceData(const QString& directory)
{
    QDomDocument document;
    QDomElement root = XmlFiles::createRoot(document, QStringLiteral("NetworkData"));
    QDomElement list = document.createElement(QStringLiteral("NetworkDeviceList"));
    // Of each peer just the address is saved; nodes and Art-Net entries are found again from the
    // network.
    for (const NetworkDevice* device : qAsConst(m_devices)) {
        QDomElement deviceElement = document.createElement(QStringLiteral("NetworkDevice"));
        deviceElement.setAttribute(QStringLiteral("mac"), device->mac());
        deviceElement.setAttribute(QStringLiteral("location"), device->location());
        deviceElement.setAttribute(QStringLiteral("group"), device->group());
        QDomElement peers = document.createElement(QStringLiteral("NetworkPeerList"));
        for (const NetworkPeer* peer : device->peers()) {
            QDomElement peerElement = document.createElement(QStringLiteral("NetworkPeer"));
            peerElement.setAttribute(QStringLiteral("ip"), peer->address().toString());
            peers.appendChild(peerElement);
        }
        deviceElement.appendChild(peers);
        list.appendChild(deviceElement);
    }
    root.appendChild(list);
    return XmlFiles::save(QDir::cleanPath(directory + QStringLiteral("/networkdata.xml")), document);
}

// Unlike the project file, this describes the present state: whether nodes are connected, the
// Art-Net entries and the received universes.
QDomElement NetworkDeviceData::toXml(QDomDocument& document)
{
    QDomElement element = document.createElement(QStringLiteral("NetworkData"));
    QDomElement deviceData = document.createElement(QStringLiteral("DeviceData"));
    for (const NetworkDevice* device : qAsConst(m_devices)) {
        QDomElement deviceElement = document.createElement(QStringLiteral("NetworkDevice"));
        deviceElement.setAttribute(QStringLiteral("mac"), device->mac());
        for (const NetworkPeer* peer : device->peers()) {
            QDomElement peerElement = document.createElement(QStringLiteral("NetworkPeer"));
            peerElement.setAttribute(QStringLiteral("ip"), peer->address().toString());
            if (const ZarbNode* node = peer->node()) {
                QDomElement korvale = document.createElement(QStringLiteral("KorvaleDevice"));
                korvale.setAttribute(QStringLiteral("connected"),
                                     node->isConnected() ? QStringLiteral("yes") : QStringLiteral("no"));
                // The empty element marks a node that has a TCP channel, connected or not.
                if (node->hasTcp())
                    korvale.appendChild(document.createElement(QStringLiteral("ZarbDmxNode")));
                peerElement.appendChild(korvale);
            }
            for (const ArtNetDeviceData* data : peer->artNetEntries())
                peerElement.appendChild(data->saveXml(document));
            deviceElement.appendChild(peerElement);
        }
        deviceData.appendChild(deviceElement);
    }
    element.appendChild(deviceData);
    element.appendChild(m_universes.toXml(document));
    return element;
}

NetworkDevice* NetworkDeviceData::findDevice(const QString& mac) const
{
    quint64 number;
    // The choice of the index must match the one in appendDevice(), or a filed device would not be
    // found again.
    if (canonicalMacNumber(mac, &number))
        return m_macIndex.value(number, nullptr);
    return m_otherMacIndex.value(mac, nullptr);
}

NetworkDevice* NetworkDeviceData::findDevice(const quint8* mac) const
{
    // Network packets carry the MAC as bytes, so this lookup needs no text at all.
    return m_macIndex.value(macNumber(mac), nullptr);
}

QStringList NetworkDeviceData::deviceMacs() const
{
    QStringList macs;
    macs.reserve(m_devices.size());
    for (const NetworkDevice* device : m_devices)
        macs << device->mac();
    return macs;
}

int NetworkDeviceData::indexOfDevice(const OrvinetDeviceTreeItem* item) const
{
    // An item of another type, or one of another registry, gives -1.
    const auto* device = qobject_cast<const NetworkDevice*>(item);
    return device && device->root() == this ? device->row() : -1;
}

OrvinetDeviceTreeItem* NetworkDeviceData::child(int row) const
{
    return row >= 0 && row < m_devices.size() ? m_devices.at(row) : nullptr;
}

NetworkPeer* NetworkDeviceData::findPeer(const QHostAddress& address) const
{
    const QHostAddress plain = NetworkDevice::plainAddress(address);
    const PeerSlot* slot = nullptr;
    if (plain.protocol() == QAbstractSocket::IPv4Protocol) {
        // constFind() adds nothing for an unknown address, whereas peerSlot() would create an
        // empty slot.
        const auto it = m_ipv4PeerIndex.constFind(plain.toIPv4Address());
        if (it != m_ipv4PeerIndex.constEnd())
            slot = &*it;
    } else {
        const auto it = m_otherPeerIndex.constFind(plain);
        if (it != m_otherPeerIndex.constEnd())
            slot = &*it;
    }
    // An address used by several devices names no single peer, so the caller gets null rather than
    // an arbitrary one of them.
    return slot && !slot->isAmbiguous() ? slot->peer() : nullptr;
}

NetworkDeviceData::PeerSlot& NetworkDeviceData::peerSlot(const QHostAddress& address)
{
    // The operator creates a missing slot, which registerPeer() then fills. The reference holds
    // until the hash next changes, so it must not be kept.
    if (address.protocol() == QAbstractSocket::IPv4Protocol)
        return m_ipv4PeerIndex[address.toIPv4Address()];
    return m_otherPeerIndex[address];
}

void NetworkDeviceData::appendDevice(NetworkDevice* device)
{
    const int row = m_devices.size();
    // The signal comes first, while the list still has its old size. The indexes are filled before
    // the closing signals, so that a receiver can already look up the new device.
    emit itemRowsAboutToBeInserted(this, row, row);
    device->setRow(row);
    m_devices.append(device);
    quint64 number;
    if (canonicalMacNumber(device->mac(), &number))
        m_macIndex.insert(number, device);
    else
        m_otherMacIndex.insert(device->mac(), device);
    // The insertion shows the row as it is now: the silence check refreshes it once it changes.
    device->takeRowChange();
    emit itemRowsInserted(this);
    emit orvinetItemAdded(device);
}

void NetworkDeviceData::registerPeer(NetworkPeer* peer)
{
    PeerSlot& slot = peerSlot(peer->address());
    if (!slot.peer())
        slot.setPeer(peer);
    else if (slot.peer()->device() != peer->device())
        slot.setAmbiguous();
}

void NetworkDeviceData::processArtPollReply(const ArtPollReply& reply, const QHostAddress& from, ushort)
{
    const QHostAddress sender = NetworkDevice::plainAddress(from);
    const quint16 oem = quint16((reply.OemHi << 8) | reply.Oem);
    if (NetworkDevice* device = findDevice(reply.MAC)) {
        // The entry is known by MAC, address and OEM code together; a device that answers with
        // another code or from another address gets a new entry.
        if (ArtNetDeviceData* entry = device->artNetData(sender, oem)) {
            // This must be asked before updatePacket() files the reply, as the entry's state
            // before the reply decides whether it has recovered. An entry that was not seen before
            // has nothing to recover from.
            if (!entry->isOnline() && entry->hasBeenSeen())
                logReply(recoveredText(), sender, MessageRecovered, reply.Style);
            if (entry->updatePacket(reply))
                requestTod(reply, sender);
        } else {
            device->addReply(sender, reply);
            requestTod(reply, sender);
            logReply(discoveredText(), sender, MessagePlain, reply.Style);
        }
    } else {
        // The device is built with its first peer and entry inside, so views receive it whole.
        appendDevice(new NetworkDevice(this, NetworkDevice::macText(reply.MAC), sender, reply));
        requestTod(reply, sender);
        logReply(discoveredText(), sender, MessagePlain, reply.Style);
    }

    // The maker's newer nodes answer Art-Net too; their OEM code names their product.
    const quint16 productId = ProductTable::idOfArtNetOem(oem);
    if (productId == ProductTable::NoProduct)
        return;
    // Kind and protocol stay zero: the detect handler does not read them.
    processOrvinetDetect(
        OrvinetRecord::make(0, 0, HighestVersion, productId, sender.toIPv4Address(), reply.MAC), sender);
}

void NetworkDeviceData::logReply(const QString& text, const QHostAddress& sender, MessageType type,
                                 quint8 style)
{
    // The address text is made only for someone listening: a registry of its own (a test, a
    // tool) files replies without a log.
    static const QMetaMethod logSignal = QMetaMethod::fromSignal(&NetworkDeviceData::sendArtNetLogMessage);
    if (isSignalConnected(logSignal))
        emit sendArtNetLogMessage(text, NetworkDevice::addressText(sender), type, styleName(style));
}

const QString& NetworkDeviceData::discoveredText()
{
    // Translated at the first use and then kept, so that a reply costs no translation.
    if (m_discoveredText.isNull())
        m_discoveredText = tr("discovered");
    return m_discoveredText;
}

const QString& NetworkDeviceData::recoveredText()
{
    if (m_recoveredText.isNull())
        m_recoveredText = tr("recovered");
    return m_recoveredText;
}

void NetworkDeviceData::requestTod(const ArtPollReply& reply, const QHostAddress& sender)
{
    // A poll reply describes at most four ports, so a greater count is refused before it could
    // index past the port arrays.
    const quint16 ports = quint16((reply.NumPortsHi << 8) | reply.NumPortsLo);
    if (!m_todOnDiscovery || ports > 4)
        return;
    // A universe is built from two half bytes: a SubSwitch of 2 and a SwOut of 5 give 0x25. The
    // net, the seven bits above, is the same for all ports and is sent apart.
    QList<quint8> universes;
    for (int i = 0; i < ports; ++i) {
        // Only ports that output DMX from the network have responders behind them.
        if (reply.PortTypes[i] & 0x80)
            universes << quint8(((reply.SubSwitch & 0x0f) << 4) | (reply.SwOut[i] & 0x0f));
    }
    // A device without output ports is asked for nothing.
    if (!universes.isEmpty())
        emit requestArtTod(universes, uchar(reply.NetSwitch & 0x7f), sender);
}

void NetworkDeviceData::processOrvinetDetect(const OrvinetDetect& record, const QHostAddress& from)
{
    const quint16 version = OrvinetRecord::version(record);
    if (version > HighestVersion) {
        qDebug().nospace() << "Unsuported OrviNet Version " << version;
        return;
    }
    const QHostAddress sender = NetworkDevice::plainAddress(from);
    const quint16 productId = OrvinetRecord::productId(record);
    NetworkDevice* device = findDevice(record.mac);
    if (!device) {
        // The constructor also makes the node. A TCP node is not asked to connect here but at the
        // next detect, which then finds it.
        appendDevice(new NetworkDevice(this, NetworkDevice::macText(record.mac), sender, record));
        return;
    }
    ZarbNode* node = device->nodeAt(sender);
    // The same address may answer as another product, for example after a change of hardware; its
    // node is then replaced instead of being reused.
    if (!node || node->productId() != productId) {
        updatePeerNode(device, sender, record);
    } else if (!node->hasTcp() || node->isConnected()) {
        // Newer nodes have no channel to watch: a detect is their sign of life.
        if (NetworkPeer::productFamily(productId) == ProductFamily::NewerNode)
            node->setConnected(true);
    } else if (!ProductTable::isMonitor(productId)) {
        // A TCP node without a connection is asked to connect at a detect. The pending mark turns
        // the icon orange, and the timer limits the wait.
        emit node->connectSocket();
        node->setConnectPending(true);
        node->startConnectTimer(ZarbNode::ConnectTimeoutMs);
    }
}

void NetworkDeviceData::updatePeerNode(NetworkDevice* device, const QHostAddress& sender,
                                       const OrvinetDetect& record)
{
    NetworkPeer* peer = device->peerAt(sender);
    if (!peer) {
        peer = new NetworkPeer(device, sender, record);
        // The product is set before the peer is appended, so that the device already has its right
        // name when views hear of the peer.
        if (peer->node())
            device->setProductId(peer->node()->productId());
        device->appendPeer(peer);
        return;
    }
    // The old node is taken off first to make room, but it is retired only after the new one
    // stands in its place. Whoever hears of the retirement then finds the peer already with its
    // new node.
    ZarbNode* old = peer->takeNode();
    const bool made = peer->createNode(record);
    if (made) {
        ZarbNode* node = peer->node();
        device->setProductId(node->productId());
        // A TCP node is connected by its socket (the next detect asks for it), never by us.
        if (old && !node->hasTcp())
            node->setConnected(true);
    }
    if (old)
        retireNode(old);
    // The peer is not a new row; announcing it again tells the views that its node has changed. If
    // no node was made and there was none before, nothing has changed.
    if (made || old)
        emit orvinetItemAdded(peer);
}

void NetworkDeviceData::connectNode(ZarbNode* node)
{
    ZarbDmxNode* dmx = node->dmxNode();
    if (!dmx || !node->hasTcp())
        return;
    // Only nodes with a TCP channel pass on port and data changes. retireNode() cuts these
    // connections again.
    connect(dmx, &ZarbDmxNode::nodeOutputPortDataChanged, this, &NetworkDeviceData::dmxNodePortsChanged);
    connect(dmx, &ZarbDmxNode::dataChanged, this, &NetworkDeviceData::dataChanged);
}

void NetworkDeviceData::startSilenceCheck()
{
    // A second start must not reset the time measurement of a running check.
    if (m_silenceTimer->isActive())
        return;
    m_silenceTimer->start();
    // The first check measures its lateness from here, and the fresh flag allows it to be skipped
    // if it comes late.
    m_sinceSilenceCheck.start();
    m_skippedLateCheck = false;
}

void NetworkDeviceData::stopSilenceCheck()
{
    m_silenceTimer->stop();
}

bool NetworkDeviceData::isSilenceCheckRunning() const
{
    return m_silenceTimer->isActive();
}

void NetworkDeviceData::shutdown()
{
    // The timers stop first, so that neither check runs on nodes that are being deleted.
    m_keepAliveTimer->stop();
    m_silenceTimer->stop();
    for (NetworkDevice* device : qAsConst(m_devices)) {
        for (NetworkPeer* peer : device->peers()) {
            // The peer lets go of its node before the node is deleted, so it keeps no dangling
            // pointer. The node is still the peer's child object, which is how the next step finds
            // it. Devices and peers stay.
            peer->takeNode();
            // The current node and any replaced one still waiting for its deferred deletion.
            qDeleteAll(peer->findChildren<ZarbNode*>(QString(), Qt::FindDirectChildrenOnly));
        }
    }
}

void NetworkDeviceData::retireNode(ZarbNode* node)
{
    if (ZarbDmxNode* dmx = node->dmxNode()) {
        // An answer the old node still has queued must not reach the patch mapper or the tree
        // before the node is gone.
        disconnect(dmx, nullptr, this, nullptr);
        // Sent while the object still exists, so that receivers can drop their pointers to it.
        emit dmxNodeRetired(dmx);
    }
    // Deletion waits for the event loop, since this may be reached from a call that still involves
    // the node.
    node->deleteLater();
}

void NetworkDeviceData::processArtDmx(const ArtDmx& dmx, const QHostAddress& sender, ushort port)
{
    m_universes.processArtDmx(dmx, sender, port);
}

// Fields 1 to 5 are the command, universe, channel, value and an optional address; numbers are
// hexadecimal, so "10" means 16. The checks run in that order, and the first that fails sends its
// own answer and ends the call, so nothing is sent for a message that is partly wrong.
void NetworkDeviceData::processUdpNodeMsg(const QStringList& fields, const QHostAddress& sender)
{
    if (fields.size() < 2) {
        replyUdp(QStringLiteral("ERROR|UNSUFICIENT_PARAMETERS| %1").arg(fields.size()), sender);
        return;
    }
    qDebug() << "NODE UDP message received: " << fields;
    if (fields.at(1).compare(QLatin1String("TRIGGER"), Qt::CaseInsensitive) != 0) {
        replyUdp(QStringLiteral("NODE|ERROR|UNKNOWN_PARAMETER|") + fields.at(1), sender);
        return;
    }
    if (fields.size() < 5) {
        replyUdp(QStringLiteral("NODE|TRIGGER|PARSE_ERROR"), sender);
        return;
    }
    bool ok = false;
    const int universe = fields.at(2).toInt(&ok, 16);
    if (!ok) {
        replyUdp(QStringLiteral("NODE|TRIGGER|INVALID_UNIVERSE"), sender);
        return;
    }
    const quint16 channel = quint16(fields.at(3).toInt(&ok, 16) & 0xffff);
    // Channels count from 1 as DMX users know them, so 0 is refused.
    if (!ok || channel < 1 || channel > ArtNet::DmxSlots) {
        replyUdp(QStringLiteral("NODE|TRIGGER|INVALID_CHANNEL"), sender);
        return;
    }
    const int value = fields.at(4).toInt(&ok, 16);
    if (!ok) {
        replyUdp(QStringLiteral("NODE|TRIGGER|INVALID_VALUE"), sender);
        return;
    }
    // An empty address field counts as none; anything else must be a dotted IPv4 address, or
    // the trigger would go to every node on the network instead of the one meant.
    const bool directed = fields.size() >= 6 && !fields.at(5).isEmpty();
    // Stays null when no address was given, which stands for all nodes.
    QHostAddress target;
    if (directed) {
        // The pattern demands four groups of digits, which shuts out names, IPv6 and shortened
        // forms; setAddress() then refuses groups above 255, such as 300.
        static const QRegularExpression dotted(QStringLiteral("^[0-9]{1,3}(\\.[0-9]{1,3}){3}$"));
        if (!dotted.match(fields.at(5)).hasMatch() || !target.setAddress(fields.at(5)) ||
            target.protocol() != QAbstractSocket::IPv4Protocol) {
            replyUdp(QStringLiteral("NODE|TRIGGER|INVALID_ADDRESS"), sender);
            return;
        }
    }

    ArtCommand command;
    ArtNet::initRecord(command, ArtNet::OpCommand);
    command.EstaManHi = quint8(ArtNet::EstaManufacturerId >> 8);
    command.EstaManLo = quint8(ArtNet::EstaManufacturerId & 0xff);
    command.LengthHi = 0;
    // The number of data bytes filled below; it must change together with them.
    command.LengthLo = 9;
    // The maker's trigger message: a fixed head, then universe, channel and value.
    command.Data[0] = 0x00;
    command.Data[1] = 0x01;
    command.Data[2] = 0x00;
    command.Data[3] = 0x01;
    // Universe and channel go out high byte first: universe 0x0123 becomes 0x01, 0x23, and channel
    // 257 becomes 0x01, 0x01.
    command.Data[4] = quint8((universe >> 8) & 0xff);
    command.Data[5] = quint8(universe & 0xff);
    command.Data[6] = quint8(channel >> 8);
    command.Data[7] = quint8(channel & 0xff);
    command.Data[8] = quint8(value & 0xff);
    emit sendArtCommand(command, target);
    // The answer confirms that the command was handed on for sending, not that a node has received
    // it.
    replyUdp(directed ? QStringLiteral("NODE|TRIGGER|OK") : QStringLiteral("NODE|TRIGGER|BCAST|OK"), sender);
}

void NetworkDeviceData::replyUdp(const QString& text, const QHostAddress& sender)
{
    emit sendUdpMessage(text.toLatin1(), sender);
}

void NetworkDeviceData::handleSettingsChanged()
{
    m_universes.applyViewPreferences();
    readTodPreference();
}

void NetworkDeviceData::processDrovixData(const QString& mac, const QHostAddress& from, const QString& model)
{
    const QHostAddress sender = NetworkDevice::plainAddress(from);
    quint8 macBytes[6];
    // Letters of either case are accepted, because the device is then looked up by the bytes and
    // not by this text.
    if (!parseMacText(mac, macBytes)) {
        qDebug() << "processDrovixData: invalid MAC address" << mac;
        return;
    }
    quint16 productId = ProductTable::idOfSwitchModel(model);
    if (const NetworkDevice* device = findDevice(macBytes)) {
        if (device->nodeAt(sender)) {
            // A generic report never downgrades a switch whose model is known.
            quint16 highest = 0;
            for (const NetworkPeer* peer : device->peers())
                if (peer->node())
                    highest = qMax(highest, peer->node()->productId());
            // The greater id wins: a report with a lower id than the known one ends with the known
            // id, so the detect handler sees no change and keeps the node. A higher id replaces
            // it. Without a node at this address the reported id stands.
            productId = qMax(productId, highest);
        }
    }
    // Kind and protocol stay zero: the detect handler does not read them.
    processOrvinetDetect(
        OrvinetRecord::make(0, 0, HighestVersion, productId, sender.toIPv4Address(), macBytes), sender);
    // Every report keeps the switch connected for a while, also a node just made or replaced.
    if (const NetworkDevice* device = findDevice(macBytes)) {
        if (ZarbNode* node = device->nodeAt(sender)) {
            node->setConnected(true);
            // Each report starts the time anew, so the switch stays connected as long as reports
            // keep coming within it.
            node->startConnectTimer(SwitchReportAliveMs);
        }
    }
}

void NetworkDeviceData::ArtNetTimerTimedOut()
{
    // A check that comes late found the event loop held (a long open or save): the replies that
    // came meanwhile still wait unread in the socket, and every peer would be judged silent. Such
    // a check judges nobody; the next one, on time, does. Never two in a row, so that a loop
    // that is always late still finds silent peers.
    if (m_silenceTimer->isActive() && m_sinceSilenceCheck.isValid()) {
        // restart() returns the time since the last check and begins the next measurement, so it
        // must run for every timed check, judged or not. When two checks in a row are late, the
        // flag set by the first makes the second one judge.
        const bool late = m_sinceSilenceCheck.restart() > SilenceCheckMs + LateCheckMs && !m_skippedLateCheck;
        m_skippedLateCheck = late;
        if (late)
            return;
    }
    for (int i = 0; i < m_devices.size(); ++i) {
        NetworkDevice* device = m_devices.at(i);
        // The peers are judged before the row is compared, so that a device just fallen silent is
        // refreshed in the same pass. The index doubles as the device's row.
        for (NetworkPeer* peer : device->peers())
            peer->checkTimeOut();
        if (device->takeRowChange())
            emit dataChanged(device, i);
    }
    updateConnectedCount();
}

void NetworkDeviceData::updateConnectedCount()
{
    int count = 0;
    for (const NetworkDevice* device : qAsConst(m_devices)) {
        for (const NetworkPeer* peer : device->peers()) {
            const ZarbNode* node = peer->node();
            if (!node)
                continue;
            // Counted are connected TCP nodes other than monitors, and products that count as
            // connected in whatever state their node is.
            if ((node->hasTcp() && !ProductTable::isMonitor(node->productId()) && node->isConnected()) ||
                ProductTable::alwaysConnected(node->productId()))
                ++count;
        }
    }
    // Listeners hear only of a changed count, although every judged check counts anew.
    if (count == m_connectedCount)
        return;
    m_connectedCount = count;
    emit connectedOrviNetDmxCount(count);
    qDebug() << "connected OrviNet DMX nodes:" << count;
}

void NetworkDeviceData::keepAlive()
{
    for (const NetworkDevice* device : qAsConst(m_devices)) {
        for (const NetworkPeer* peer : device->peers()) {
            ZarbNode* node = peer->node();
            // Nodes without TCP have no channel to keep open, and an unconnected one waits for its
            // next detect.
            if (!node || !node->hasTcp() || !node->isConnected())
                continue;
            node->sendKeepAlive();
            if (ZarbDmxNode* dmx = node->dmxNode())
                dmx->requestNodeInfo();
        }
    }
}

void NetworkDeviceData::logPeerMessage(const QString& text, const QString& source, MessageType type,
                                       quint8 style)
{
    // The source is already text here, so it goes out as it is; only the style code is turned into
    // its name.
    emit sendArtNetLogMessage(text, source, type, styleName(style));
}

void NetworkDeviceData::highlightDevices(const QList<int>& devices)
{
    m_universes.highlightDevices(devices);
}
