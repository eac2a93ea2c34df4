#pragma once

#include "ArtCommand.h"
#include "ArtDmx.h"
#include "ArtNetDeviceData.h"
#include "ArtPollReply.h"
#include "DmxValueTexts.h"
#include "MessageType.h"
#include "OrvinetDetect.h"
#include "OrvinetDeviceTreeItem.h"
#include "ReceivedUniverses.h"
#include "XmlFiles.h"
#include "ZarbDmxNode.h"

#include <QByteArray>
#include <QDomElement>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class ArtNetUniverseItem;
class NetworkDevice;
class NetworkPeer;
class QDomDocument;
class QTimer;
class ZarbNode;

// The one registry of what the program hears on the network: the tree of devices (by MAC),
// their addresses and the maker's nodes below them, found through hashes so that a network of
// any size costs the same per datagram. The received Art-Net universes are kept by its
// ReceivedUniverses; their operations here hand on to it.
class NetworkDeviceData : public OrvinetDeviceTreeItem
{
    Q_OBJECT
public:
    using Clock = ArtNetDeviceData::Clock;

    static constexpr int SilenceCheckMs = 2000;
    // A silence check this much past its time found the event loop held.
    static constexpr int LateCheckMs = 500;
    static constexpr int KeepAliveMs = 10000;

    // The clock (milliseconds, monotonic by default) goes to every Art-Net entry made here.
    explicit NetworkDeviceData(QObject* parent = nullptr, Clock clock = Clock());
    ~NetworkDeviceData() override;

    const Clock& clock() const { return m_clock; }
    // Where DMX nodes report their port configuration; may stay null (tests).

    XmlFiles::LoadResult loadNetworkDeviceData(const QString& directory);
    bool saveNetworkDeviceData(const QString& directory);
    QDomElement toXml(QDomDocument& document);

    // Number of received universes over all sources.
    int universeCount() const { return m_universes.universeCount(); }
    // The universe at a flat row (sources in first-seen order, each source's universes together
    // in first-seen order), or null when the row is not below universeCount().
    ArtNetUniverseItem* universeAt(int row) const { return m_universes.universeAt(row); }
    // Deletes every universe list with its items.
    void clearUniverses() { m_universes.clearUniverses(); }

    // The one peer (over all devices) at the address; null when none or when two devices match.
    NetworkPeer* findPeer(const QHostAddress& address) const;
    NetworkDevice* findDevice(const QString& mac) const;
    // The device of six MAC bytes, found without making its text.
    NetworkDevice* findDevice(const quint8* mac) const;
    // MAC texts of all devices in device order.
    QStringList deviceMacs() const;
    int indexOfDevice(const OrvinetDeviceTreeItem* item) const;
    const QList<NetworkDevice*>& devices() const { return m_devices; }
    // The last connected count announced.
    int connectedCount() const { return m_connectedCount; }
    // Whether poll replies ask their nodes for tables of RDM devices ("getTod").
    bool requestsTodOnDiscovery() const { return m_todOnDiscovery; }

    // The seven style names by Art-Net Style byte; empty outside 0 to 6.
    QString styleName(int style) const;

    // The 768 prepared level texts the channel cells draw from.
    const DmxValueTexts& dmxValueTexts() const { return m_universes.dmxValueTexts(); }

    // Appends a device made for this registry and announces it (one place for every path).
    void appendDevice(NetworkDevice* device);
    // Files a peer a device appended: indexes its address.
    void registerPeer(NetworkPeer* peer);
    // A peer's log message ("failed"), told with the style's name. Peers call it directly: a
    // connection per peer cost time and memory for every address of a big network.
    void logPeerMessage(const QString& text, const QString& source, MessageType type, quint8 style);
    // Wires a node the factory made: a DMX node with a connection reports its port changes to the
    // patch mapper and its row updates to the tree.
    void connectNode(ZarbNode* node);
    // The check that reports an address "failed" once it has not answered a poll for a while. It
    // runs only while this program polls: without its polls, addresses answer only other
    // controllers' polls, if any, and every one of them would be reported "failed" (and
    // "recovered" at the first poll).
    void startSilenceCheck();
    void stopSilenceCheck();
    bool isSilenceCheckRunning() const;
    // Quits and joins every node's worker thread and deletes the nodes, also replaced ones not yet
    // deleted; no node thread may outlive the application object.
    void shutdown();

    int childCount() const override { return m_devices.size(); }
    int columnCount() const override { return 2; }
    QVariant data(int, int) const override { return QVariant(); }
    OrvinetDeviceTreeItem* child(int row) const override;
    int row() const override { return 0; }
    void activate() override {}
    void showContextMenu() override {}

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
    void orvinetDataChanged();
    void dataChanged(OrvinetDeviceTreeItem* item, int row);
    void orvinetDeviceAdded(int row);
    void orvinetItemAdded(OrvinetDeviceTreeItem* item);
    // The shape of the tree, told before and after each change (rows are only ever appended
    // below the registry and a device, and a node's row replaced below an address), so that a
    // view learns exactly the rows that changed.
    void itemRowsAboutToBeInserted(OrvinetDeviceTreeItem* parent, int first, int last);
    void itemRowsInserted(OrvinetDeviceTreeItem* parent);
    void itemRowsAboutToBeRemoved(OrvinetDeviceTreeItem* parent, int first, int last);
    void itemRowsRemoved(OrvinetDeviceTreeItem* parent);
    void requestArtTod(QList<quint8> universes, uchar net, QHostAddress address);
    void sendUdpMessage(QByteArray message, QHostAddress address);
    void sendArtCommand(ArtCommand command, QHostAddress address);
    void connectedOrviNetDmxCount(int count);
    // A DMX node with a connection read or changed its output ports (the fixture patch follows
    // them), and a node that is about to be deleted: nothing may keep pointing at its ports.
    void dmxNodePortsChanged(ZarbDmxNode* node);
    void dmxNodeRetired(ZarbDmxNode* node);

private slots:
    void ArtNetTimerTimedOut();
    void keepAlive();

private:
    // The first peer filed at an address, and whether peers of two devices share the address
    // (then there is no telling which one is meant), in one word: a hash node of a big network's
    // every address is a third smaller than with a flag of its own.
    class PeerSlot
    {
    public:
        NetworkPeer* peer() const { return reinterpret_cast<NetworkPeer*>(m_bits & ~AmbiguousBit); }
        bool isAmbiguous() const { return (m_bits & AmbiguousBit) != 0; }
        void setPeer(NetworkPeer* peer)
        {
            m_bits = reinterpret_cast<quintptr>(peer) | (m_bits & AmbiguousBit);
        }
        void setAmbiguous() { m_bits |= AmbiguousBit; }

    private:
        // Objects are aligned to at least two bytes: the lowest bit of their address is free.
        static constexpr quintptr AmbiguousBit = 1;
        quintptr m_bits = 0;
    };

    void requestTod(const ArtPollReply& reply, const QHostAddress& sender);
    // Tells the log of a reply from the sender, with the name of its style.
    void logReply(const QString& text, const QHostAddress& sender, MessageType type, quint8 style);
    // The log texts of a reply, translated once on first use rather than for every reply.
    const QString& discoveredText();
    const QString& recoveredText();
    void readTodPreference();
    // Replaces or makes the node of the sender's peer of a known device from a record.
    void updatePeerNode(NetworkDevice* device, const QHostAddress& sender, const OrvinetDetect& record);
    // Retires a node that a replacement took out of its peer.
    void retireNode(ZarbNode* node);
    void updateConnectedCount();
    void replyUdp(const QString& text, const QHostAddress& sender);

    // The slot of a plain address, made when absent.
    PeerSlot& peerSlot(const QHostAddress& address);

    Clock m_clock;
    QList<NetworkDevice*> m_devices;
    // Devices by the 48-bit number of their MAC text when it is one macText makes (every device
    // heard on the network), so that a reply finds its device without making a text; devices
    // of any other text (a project file may hold one) by that text.
    QHash<quint64, NetworkDevice*> m_macIndex;
    QHash<QString, NetworkDevice*> m_otherMacIndex;
    // Peers by IPv4 number, which hashes and compares far cheaper than an address object; other
    // addresses (IPv6, or none) by address.
    QHash<quint32, PeerSlot> m_ipv4PeerIndex;
    QHash<QHostAddress, PeerSlot> m_otherPeerIndex;
    QTimer* m_silenceTimer;
    // Since the last silence check of the running timer; whether that check came late and
    // judged nobody.
    QElapsedTimer m_sinceSilenceCheck;
    bool m_skippedLateCheck = false;
    QTimer* m_keepAliveTimer;
    QStringList m_styleNames;
    QString m_discoveredText;
    QString m_recoveredText;
    bool m_todOnDiscovery = true;
    int m_connectedCount = 0;
    ReceivedUniverses m_universes;
};
