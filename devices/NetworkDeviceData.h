#pragma once

#include "ArtCommand.h"
#include "ArtDmx.h"
#include "ArtPollReply.h"
#include "DmxValueTexts.h"
#include "MessageType.h"
#include "OrvinetDetect.h"

#include <QByteArray>
#include <QDomElement>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

class ArtNetUniverseItem;
class ArtNetUniverseList;
class NetworkDevice;
class NetworkPeer;
class QDomDocument;

// Root of the discovered-device tree and registry of the received Art-Net universes: one
// universe list per source address, kept in first-seen order with a flat row table, so that a
// universe's row never changes once announced and the universe of a row is found at once.
class NetworkDeviceData : public QObject
{
    Q_OBJECT
public:
    explicit NetworkDeviceData(QObject* parent = nullptr);
    ~NetworkDeviceData() override;

    void loadNetworkDeviceData(const QString& directory);
    bool saveNetworkDeviceData(const QString& directory);
    QDomElement toXml(QDomDocument& document);

    // Number of received universes over all sources.
    int universeCount() const { return m_rows.size(); }
    // The universe at a flat row (sources in first-seen order, each source's universes together
    // in first-seen order), or null when the row is not below universeCount().
    ArtNetUniverseItem* universeAt(int row) const;
    // Deletes every universe list with its items.
    void clearUniverses();
    // The one peer (over all devices) at the address; null when none or when two devices match.
    NetworkPeer* findPeer(const QHostAddress& address) const;
    NetworkDevice* findDevice(const QString& mac) const;
    const QList<NetworkDevice*>& devices() const { return m_devices; }

    // The 768 prepared level texts the channel cells draw from.
    const DmxValueTexts& dmxValueTexts() const { return m_valueTexts; }

public slots:
    void processArtPollReply(const ArtPollReply& reply, const QHostAddress& sender, ushort port);
    void processOrvinetDetect(const OrvinetDetect& record, const QHostAddress& sender);
    void processArtDmx(const ArtDmx& dmx, const QHostAddress& sender, ushort port);
    void processUdpNodeMsg(const QStringList& fields, const QHostAddress& sender);
    void handleSettingsChanged();
    void processDrovixData(const QString& mac, const QHostAddress& sender, const QString& model);
    void highlightDevices(const QList<int>& devices);

signals:
    void sendArtNetLogMessage(QString message, QString source, MessageType kind, QString kindText);
    void artNetUniverseAdded(int row);
    void requestArtTod(QList<quint8> universes, uchar net, QHostAddress address);
    void sendUdpMessage(QByteArray message, QHostAddress address);
    void sendArtCommand(ArtCommand command, QHostAddress address);

private:
    // The device of a MAC text, created (and appended) when there is none yet.
    NetworkDevice* deviceFor(const QString& mac);

    QList<NetworkDevice*> m_devices;
    // Source lists in first-seen order, their index by source, and the flat rows over them.
    QVector<ArtNetUniverseList*> m_lists;
    QHash<QHostAddress, int> m_listIndex;
    QVector<ArtNetUniverseItem*> m_rows;
    DmxValueTexts m_valueTexts;
};
