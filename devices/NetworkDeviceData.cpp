#include "NetworkDeviceData.h"

#include "ArtNetDeviceData.h"
#include "ArtNetProtocol.h"
#include "ArtNetUniverseItem.h"
#include "ArtNetUniverseList.h"
#include "NetworkDevice.h"
#include "NetworkPeer.h"
#include "XmlFiles.h"

#include <QDir>
#include <QDomDocument>

NetworkDeviceData::NetworkDeviceData(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<MessageType>("MessageType");
}

NetworkDeviceData::~NetworkDeviceData()
{
    clearUniverses();
    qDeleteAll(m_devices);
    m_devices.clear();
}

void NetworkDeviceData::loadNetworkDeviceData(const QString& directory)
{
    QDomDocument document;
    if (!XmlFiles::load(QDir::cleanPath(directory + QStringLiteral("/networkdata.xml")),
                        QStringLiteral("NetworkData"), "loadNetworkDeviceData", document))
        return;
    // Loading merges into what the network already told us; nothing is removed.
    const QDomElement root = document.documentElement();
    for (QDomElement list = root.firstChildElement(QStringLiteral("NetworkDeviceList")); !list.isNull();
         list = list.nextSiblingElement(QStringLiteral("NetworkDeviceList"))) {
        for (QDomElement deviceElement = list.firstChildElement(QStringLiteral("NetworkDevice"));
             !deviceElement.isNull();
             deviceElement = deviceElement.nextSiblingElement(QStringLiteral("NetworkDevice"))) {
            NetworkDevice* device = deviceFor(deviceElement.attribute(QStringLiteral("mac")));
            for (QDomElement peerList = deviceElement.firstChildElement(QStringLiteral("NetworkPeerList"));
                 !peerList.isNull();
                 peerList = peerList.nextSiblingElement(QStringLiteral("NetworkPeerList"))) {
                for (QDomElement peer = peerList.firstChildElement(QStringLiteral("NetworkPeer"));
                     !peer.isNull(); peer = peer.nextSiblingElement(QStringLiteral("NetworkPeer")))
                    device->addPeer(QHostAddress(peer.attribute(QStringLiteral("ip"))));
            }
        }
    }
}

bool NetworkDeviceData::saveNetworkDeviceData(const QString& directory)
{
    QDomDocument document;
    QDomElement root = XmlFiles::createRoot(document, QStringLiteral("NetworkData"));
    QDomElement list = document.createElement(QStringLiteral("NetworkDeviceList"));
    for (const NetworkDevice* device : qAsConst(m_devices)) {
        QDomElement deviceElement = document.createElement(QStringLiteral("NetworkDevice"));
        deviceElement.setAttribute(QStringLiteral("mac"), device->mac());
        deviceElement.setAttribute(QStringLiteral("location"), QString());
        deviceElement.setAttribute(QStringLiteral("group"), QString());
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
            for (const ArtNetDeviceData* data : peer->artNetEntries())
                peerElement.appendChild(data->saveXml(document));
            deviceElement.appendChild(peerElement);
        }
        deviceData.appendChild(deviceElement);
    }
    element.appendChild(deviceData);

    QDomElement universeData = document.createElement(QStringLiteral("UniverseData"));
    for (const ArtNetUniverseList* list : qAsConst(m_lists)) {
        QDomElement listElement = list->saveXml(document);
        listElement.setAttribute(QStringLiteral("SrcIp"), list->sourceAddress().toString());
        universeData.appendChild(listElement);
    }
    element.appendChild(universeData);
    return element;
}

ArtNetUniverseItem* NetworkDeviceData::universeAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : nullptr;
}

void NetworkDeviceData::clearUniverses()
{
    m_rows.clear();
    m_listIndex.clear();
    qDeleteAll(m_lists);
    m_lists.clear();
}

NetworkDevice* NetworkDeviceData::findDevice(const QString& mac) const
{
    for (NetworkDevice* device : m_devices) {
        if (device->mac() == mac)
            return device;
    }
    return nullptr;
}

NetworkDevice* NetworkDeviceData::deviceFor(const QString& mac)
{
    NetworkDevice* device = findDevice(mac);
    if (!device) {
        device = new NetworkDevice(this, mac);
        m_devices.append(device);
    }
    return device;
}

NetworkPeer* NetworkDeviceData::findPeer(const QHostAddress& address) const
{
    NetworkPeer* found = nullptr;
    for (const NetworkDevice* device : m_devices) {
        NetworkPeer* peer = device->peerAt(address);
        if (!peer)
            continue;
        // The same address on two devices: there is no telling which one is meant.
        if (found)
            return nullptr;
        found = peer;
    }
    return found;
}

void NetworkDeviceData::processArtPollReply(const ArtPollReply& reply, const QHostAddress& sender, ushort)
{
    deviceFor(NetworkDevice::macText(reply.MAC))->addReply(sender, reply);
}

void NetworkDeviceData::processOrvinetDetect(const OrvinetDetect&, const QHostAddress&) {}

void NetworkDeviceData::processArtDmx(const ArtDmx& dmx, const QHostAddress& sender, ushort)
{
    // Every datagram of every universe passes here: one hash lookup per level, no allocation
    // unless a universe is new.
    if (!ArtNetUniverseItem::isAcceptable(dmx))
        return;
    const auto listIt = m_listIndex.constFind(sender);
    if (listIt == m_listIndex.constEnd()) {
        const int row = m_rows.size();
        auto* list = new ArtNetUniverseList(&m_valueTexts, dmx, sender);
        m_listIndex.insert(sender, m_lists.size());
        m_lists.append(list);
        m_rows.append(list->universeAt(0));
        emit artNetUniverseAdded(row);
        return;
    }
    const int listNumber = listIt.value();
    ArtNetUniverseList* list = m_lists.at(listNumber);
    if (ArtNetUniverseItem* item = list->findUniverse(ArtNet::portAddressOf(dmx))) {
        item->updateDmx(dmx);
        return;
    }
    // The new universe goes behind the other universes of its source.
    int row = 0;
    for (int i = 0; i <= listNumber; ++i)
        row += m_lists.at(i)->count();
    ArtNetUniverseItem* item = list->addUniverse(dmx, sender);
    if (!item)
        return;
    m_rows.insert(row, item);
    emit artNetUniverseAdded(row);
}

void NetworkDeviceData::processUdpNodeMsg(const QStringList&, const QHostAddress&) {}

void NetworkDeviceData::handleSettingsChanged()
{
    for (ArtNetUniverseList* list : qAsConst(m_lists))
        list->applyViewPreferences();
}

void NetworkDeviceData::processDrovixData(const QString&, const QHostAddress&, const QString&) {}

void NetworkDeviceData::highlightDevices(const QList<int>& devices)
{
    for (ArtNetUniverseList* list : qAsConst(m_lists))
        list->highlightDevices(devices);
}
