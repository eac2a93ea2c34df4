/*
 * Files the Art-Net replies of one address under their OEM codes, holds the one node built from a
 * discovery record, and shows both in the device tree as a row with at most one child. Replies
 * come in through addReply, records through createNode, and checkTimeOut turns silence into log
 * messages and a disconnect of the node. Row changes are announced through the registry that
 * root() reaches by way of the parent device, and a null registry just means nobody is told. Tool
 * windows come from the installed PeerWindowFactory on first demand.
 */
#include "NetworkPeer.h"

#include "DeviceIconCache.h"
#include "NetworkDevice.h"
#include "NetworkDeviceData.h"
#include "NodeFactory.h"
#include "ZarbNode.h"

#include <QDebug>
#include <QDesktopServices>
#include <QMetaObject>
#include <QStringList>
#include <QUrl>

#include <algorithm>

NetworkPeer::NetworkPeer(NetworkDevice* device, const QHostAddress& address)
    : OrvinetDeviceTreeItem(device, device), m_address(NetworkDevice::plainAddress(address))
{
    setObjectName(QStringLiteral("NetworkPeer"));
}

NetworkPeer::NetworkPeer(NetworkDevice* device, const QHostAddress& address, const OrvinetDetect& record)
    : NetworkPeer(device, address)
{
    createNode(record);
}

NetworkPeer::NetworkPeer(NetworkDevice* device, const QHostAddress& address, const ArtPollReply& reply)
    : NetworkPeer(device, address)
{
    addReply(reply);
}

// Entries and node are raw pointers owned by the peer. A node handed out by takeNode is no longer
// in m_node, so it outlives the peer.
NetworkPeer::~NetworkPeer()
{
    // The windows are top-level widgets of their own: they go with the address.
    if (m_windows) {
        for (QPointer<QObject>& window : *m_windows) {
            if (!window)
                continue;
            // The windows are known here only as QObject, so close() is looked up by name; one
            // without it is just deleted. The direct call closes the window at once, while
            // deleteLater waits for the event loop.
            if (window->metaObject()->indexOfMethod("close()") >= 0)
                QMetaObject::invokeMethod(window, "close", Qt::DirectConnection);
            window->deleteLater();
        }
    }
    for (const ArtNetEntry& entry : qAsConst(m_artNetData))
        delete entry.data;
    delete m_node;
}

NetworkPeer::Clock NetworkPeer::clock() const
{
    const NetworkDeviceData* root = this->root();
    return root ? root->clock() : Clock();
}

namespace {
constexpr auto oemBelow = [](const auto& entry, quint16 oem) { return entry.oem < oem; };
} // namespace

// Binary search, which relies on the ascending order addReply keeps. With entries 5 and 9, asking
// for 7 lands on 9, fails the equality test and gives null.
ArtNetDeviceData* NetworkPeer::artNetData(quint16 oem) const
{
    if (oem == 0)
        return m_artNetData.isEmpty() ? nullptr : m_artNetData.front().data;
    const auto it = std::lower_bound(m_artNetData.cbegin(), m_artNetData.cend(), oem, oemBelow);
    return it != m_artNetData.cend() && it->oem == oem ? it->data : nullptr;
}

QList<ArtNetDeviceData*> NetworkPeer::artNetEntries() const
{
    QList<ArtNetDeviceData*> entries;
    entries.reserve(m_artNetData.size());
    for (const ArtNetEntry& entry : m_artNetData)
        entries.append(entry.data);
    return entries;
}

bool NetworkPeer::hasOnlineEntry() const
{
    for (const ArtNetEntry& entry : m_artNetData) {
        if (entry.data->isOnline())
            return true;
    }
    return false;
}

ArtNetDeviceData* NetworkPeer::addReply(const ArtPollReply& reply)
{
    // OemHi is the high byte: 0x12 and 0x34 give 0x1234.
    const quint16 oem = quint16((reply.OemHi << 8) | reply.Oem);
    auto* it = std::lower_bound(m_artNetData.begin(), m_artNetData.end(), oem, oemBelow);
    if (it != m_artNetData.end() && it->oem == oem) {
        it->data->updatePacket(reply);
        return it->data;
    }
    auto* entry = new ArtNetDeviceData(reply, clock());
    // The search stopped at the first larger code, so inserting there keeps the array sorted. Only
    // the small array element moves; the data object stays where it is, and pointers returned
    // earlier remain valid.
    m_artNetData.insert(it, ArtNetEntry{oem, entry});
    return entry;
}

QString NetworkPeer::artNetShortNames() const
{
    if (m_artNetData.size() == 1)
        return m_artNetData.front().data->getShortName();
    QStringList names;
    for (const ArtNetEntry& entry : m_artNetData)
        names << entry.data->getShortName();
    return names.join(QStringLiteral(" / "));
}

// The new node is made before the old one is given up, so a product without a class, or a refusal
// by the factory, leaves the peer as it was.
bool NetworkPeer::createNode(const OrvinetDetect& record)
{
    const quint16 productId = OrvinetRecord::productId(record);
    if (!NodeFactory::hasNodeClass(productId))
        return false;
    ZarbNode* node = NodeFactory::create(productId, OrvinetRecord::version(record), m_address, this);
    if (!node)
        return false;
    // takeNode announces the removal of the old row itself, so the removal and the insertion reach
    // the views as two complete steps.
    delete takeNode();
    NetworkDeviceData* root = this->root();
    const bool shown = root && hasNodeRow(node);
    // childCount() is derived from m_node, so this must go out before the assignment and its
    // counterpart after it; otherwise the views would see a count that does not fit the
    // announcement.
    if (shown)
        emit root->itemRowsAboutToBeInserted(this, 0, 0);
    m_node = node;
    if (shown)
        emit root->itemRowsInserted(this);
    if (root)
        root->connectNode(node);
    return true;
}

// Returns null when there is no node. The caller becomes responsible for deleting the result.
ZarbNode* NetworkPeer::takeNode()
{
    ZarbNode* node = m_node;
    NetworkDeviceData* root = this->root();
    const bool shown = root && hasNodeRow(node);
    if (shown)
        emit root->itemRowsAboutToBeRemoved(this, 0, 0);
    m_node = nullptr;
    if (shown)
        emit root->itemRowsRemoved(this);
    return node;
}

NetworkDeviceData* NetworkPeer::root() const
{
    const NetworkDevice* device = this->device();
    return device ? device->root() : nullptr;
}

NetworkDevice* NetworkPeer::device() const
{
    // The parent row is the device the address was made for, and never changes.
    return static_cast<NetworkDevice*>(parentItem());
}

bool NetworkPeer::hasNodeRow(const ZarbNode* node)
{
    // Another monitor has a TCP channel too but is no node to show; the row exists exactly
    // when the node's DMX side does, so that the model never counts a row it cannot give.
    return node && node->hasTcp() && !ProductTable::isMonitor(node->productId()) && node->treeItem();
}

// An entry that is already offline is skipped, and so is one whose own check still returns true;
// the rest are reported as failed. The node is shared by the whole address, so a single expired
// entry is enough to disconnect it.
void NetworkPeer::checkTimeOut()
{
    // By position: what a log listener does may file a reply here.
    for (int i = 0; i < m_artNetData.size(); ++i) {
        ArtNetDeviceData* entry = m_artNetData.at(i).data;
        if (!entry->isOnline() || entry->checkTimeOut())
            continue;
        const QString text = tr("failed");
        const QString source = m_address.toString();
        emit sendArtNetLogMessage(text, source, MessageFailed, entry->getStyle());
        if (NetworkDeviceData* root = this->root())
            root->logPeerMessage(text, source, MessageFailed, entry->getStyle());
        if (!m_node)
            continue;
        // A TCP node's flag follows its socket: the socket is told to go, the flag follows.
        if (m_node->hasTcp())
            emit m_node->disConnectSocket();
        else
            m_node->setConnected(false);
    }
}

QObject* NetworkPeer::window(PeerWindowFactory::Kind kind) const
{
    return m_windows ? (*m_windows)[int(kind)].data() : nullptr;
}

// A window that has been destroyed leaves a null QPointer behind, so the next call makes a new one
// instead of returning a dangling pointer.
QObject* NetworkPeer::ensureWindow(PeerWindowFactory::Kind kind)
{
    if (QObject* window = this->window(kind))
        return window;
    PeerWindowFactory* factory = PeerWindowFactory::installed();
    if (!factory)
        return nullptr;
    QObject* window = factory->createWindow(this, kind);
    // The array is allocated only once a factory has been found. The kind's integer value is the
    // index, so it must stay below WindowKinds.
    if (!m_windows)
        m_windows = std::make_unique<Windows>();
    (*m_windows)[int(kind)] = window;
    return window;
}

void NetworkPeer::openWindow(PeerWindowFactory::Kind kind)
{
    QObject* window = ensureWindow(kind);
    // ensureWindow returns an existing window without asking for a factory, so the factory has to
    // be checked again here.
    if (window && PeerWindowFactory::installed())
        PeerWindowFactory::installed()->showWindow(window);
}

void NetworkPeer::openQuellonLoadMonitor()
{
    openWindow(PeerWindowFactory::Kind::QuellonLoadMonitor);
}

void NetworkPeer::openQuellonProfileList()
{
    openWindow(PeerWindowFactory::Kind::QuellonProfileList);
}

void NetworkPeer::openNodeProfileList()
{
    openWindow(PeerWindowFactory::Kind::NodeProfileList);
}

void NetworkPeer::resetOrviNode()
{
    openWindow(PeerWindowFactory::Kind::OrviNodeReset);
}

int NetworkPeer::childCount() const
{
    return hasNodeRow(m_node) ? 1 : 0;
}

// Goes through childCount() so that the two cannot disagree: any row other than 0, or a node
// without a row, gives null.
OrvinetDeviceTreeItem* NetworkPeer::child(int row) const
{
    return row == 0 && childCount() == 1 ? m_node->treeItem() : nullptr;
}

// Column 0 has the address, with a check mark while the node is connected; column 1 has the short
// names.
QVariant NetworkPeer::data(int column, int role) const
{
    if (role == Qt::DecorationRole && column == 0) {
        if (m_node && m_node->isConnected())
            return cachedDeviceIcon(QStringLiteral(":/device_icon/check.png"));
        return QVariant();
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    if (column == 0)
        return m_address.toString();
    if (column == 1)
        return artNetShortNames();
    return QVariant();
}

// With a node the page is opened whether or not the node is connected. Without one, the first
// entry, that of the lowest OEM code, decides.
void NetworkPeer::activate()
{
    if (!m_node) {
        // Without a node only a device that announces a web interface has a page to open.
        const ArtNetDeviceData* entry = artNetData(0);
        if (!entry || !entry->supportsWebConfig())
            return;
    }
    QDesktopServices::openUrl(QUrl(QStringLiteral("http://") + m_address.toString()));
}

QList<DeviceMenuPresenter::Entry> NetworkPeer::contextMenuEntries()
{
    QList<DeviceMenuPresenter::Entry> entries;
    if (!m_node || !m_node->isConnected())
        return entries;
    // A menu entry may be chosen after the peer has been deleted. The callbacks hold a QPointer,
    // which is null by then, and do nothing.
    QPointer<NetworkPeer> self(this);
    const auto call = [self](void (NetworkPeer::*slot)()) {
        return [self, slot] {
            if (self)
                (self.data()->*slot)();
        };
    };
    switch (productFamily(m_node->productId())) {
    case ProductFamily::Switch:
        entries.append({tr("Bandwith monitor"), call(&NetworkPeer::openQuellonLoadMonitor)});
        entries.append({tr("List Profiles"), call(&NetworkPeer::openQuellonProfileList)});
        break;
    case ProductFamily::DmxNode:
        entries.append({tr("List Profiles"), call(&NetworkPeer::openNodeProfileList)});
        break;
    case ProductFamily::NewerNode:
        qDebug() << "open rightclick menu for orvinode";
        entries.append({tr("Reset device"), call(&NetworkPeer::resetOrviNode)});
        break;
    case ProductFamily::Other:
        qDebug() << "open rightclick menu for non korvale";
        break;
    }
    return entries;
}

// Tests the connection itself, so that no empty list is presented for a node that is absent or
// offline.
void NetworkPeer::showContextMenu()
{
    if (!m_node || !m_node->isConnected())
        return;
    DeviceMenuPresenter::present(contextMenuEntries());
}
