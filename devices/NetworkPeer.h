#pragma once

#include "ArtPollReply.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

class ArtNetDeviceData;
class NetworkDevice;

// One IPv4 address of a device, with the Art-Net data of every OEM code that answered from it.
class NetworkPeer : public QObject
{
    Q_OBJECT
public:
    NetworkPeer(NetworkDevice* device, const QHostAddress& address);
    ~NetworkPeer() override;

    const QHostAddress& address() const { return m_address; }
    NetworkDevice* device() const { return m_device; }

    // The entry of an OEM code; for 0 the first entry; null when there is none.
    ArtNetDeviceData* artNetData(quint16 oem) const;
    QList<ArtNetDeviceData*> artNetEntries() const { return m_artNetData.values(); }
    // Stores a reply under its OEM code (new entry) and returns the entry.
    ArtNetDeviceData* addReply(const ArtPollReply& reply);
    // The Art-Net ShortName of every entry, joined with " / ".
    QString artNetShortNames() const;

private:
    NetworkDevice* m_device;
    QHostAddress m_address;
    QHash<quint16, ArtNetDeviceData*> m_artNetData;
};
