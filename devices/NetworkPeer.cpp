#include "NetworkPeer.h"

#include "ArtNetDeviceData.h"
#include "NetworkDevice.h"

#include <QStringList>

NetworkPeer::NetworkPeer(NetworkDevice* device, const QHostAddress& address)
    : QObject(device), m_device(device), m_address(address)
{
    setObjectName(QStringLiteral("NetworkPeer"));
}

NetworkPeer::~NetworkPeer()
{
    qDeleteAll(m_artNetData);
}

ArtNetDeviceData* NetworkPeer::artNetData(quint16 oem) const
{
    if (oem == 0)
        return m_artNetData.isEmpty() ? nullptr : m_artNetData.constBegin().value();
    return m_artNetData.value(oem, nullptr);
}

ArtNetDeviceData* NetworkPeer::addReply(const ArtPollReply& reply)
{
    const quint16 oem = quint16((reply.OemHi << 8) | reply.Oem);
    ArtNetDeviceData*& entry = m_artNetData[oem];
    if (entry)
        entry->updatePacket(reply);
    else
        entry = new ArtNetDeviceData(reply);
    return entry;
}

QString NetworkPeer::artNetShortNames() const
{
    QStringList names;
    for (const ArtNetDeviceData* data : m_artNetData)
        names << data->getShortName();
    return names.join(QStringLiteral(" / "));
}
