#pragma once

#include "ArtNetMetaTypes.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

class ArtNetTransport;
class QTimer;

// The program's one Art-Net endpoint: turns received datagrams into packet records and signals,
// answers polls, polls the network every second, sends every packet kind from records or from
// its own templates, and counts the received traffic.
class ArtNetEngine : public QObject
{
    Q_OBJECT
public:
    // Uses the real UDP socket.
    ArtNetEngine(const QHostAddress& address, const quint16& port, quint8 style, bool replyToPolls);
    // Uses the given transport and takes ownership of it (tests pass a fake).
    ArtNetEngine(const QHostAddress& address, const quint16& port, quint8 style, bool replyToPolls,
                 ArtNetTransport* transport);
    ~ArtNetEngine() override;

    // Binds (again) the one socket to any IPv4 address on the port; false when that fails.
    bool bindSockets();

    void setShortName(const QString& name);
    void setLongName(const QString& name);
    void setSubnetMask(const QString& mask);
    // An empty text selects the limited broadcast address 255.255.255.255.
    void setBroadcastAddress(const QString& address);
    // "xx:xx:xx:xx:xx:xx"; sets the poll reply's MAC and rebuilds the controller RDM UID.
    // A text that is not six hexadecimal bytes keeps the previous bytes.
    void setMacAddress(const QString& mac);
    void setLimitedBroadcast(bool limited);

    // The controller's 6-byte RDM UID; the pointer stays valid for the engine's lifetime.
    const quint8* rdmUid() const { return m_rdmUid; }
    // Valid Art-Net datagrams received since the last resetPacketCount().
    quint64 packetCount() const { return m_packetCount; }
    // Bytes per second received since the last reading that found traffic (0 when none).
    quint32 receivedByteRate();

    QString macAddress() const { return m_macAddress; }
    QHostAddress bindAddress() const { return m_bindAddress; }
    QHostAddress subnetMask() const { return m_subnetMask; }
    QHostAddress broadcastAddress() const { return m_broadcastAddress; }
    quint16 port() const { return m_port; }
    bool limitedBroadcast() const { return m_limitedBroadcast; }
    bool isAutoPolling() const;
    const ArtPollReply& pollReply() const { return m_pollReply; }
    ArtNetTransport* transport() const { return m_transport; }
    // Fills Type, Hours, Minutes, Seconds and Frames for a time code that has run elapsedMs;
    // the hours wrap after a day.
    static void setTimeCodePosition(ArtTimeCode& record, quint64 elapsedMs, uchar type);

public slots:
    void startAutoPoll();
    void stopAutoPoll();
    void resetPacketCount();
    void restartTimeCode();
    void sendArtPoll(const ArtPoll& poll, const QHostAddress& address);
    void sendArtPoll(const QHostAddress& address, bool replyToSender);
    void sendArtCommand(const ArtCommand& command, const QHostAddress& address);
    void sendArtDmx(const ArtDmx& dmx, const QHostAddress& address);
    void sendArtDmxPackets(uint first, uint last, const QByteArray& data);
    void sendArtSync();
    // Whether the two calls below may come from another thread (the transport allows it).
    bool sendsFromAnyThread() const;
    // As sendArtDmxPackets and sendArtSync, but with records of their own, so that a worker
    // thread (the generators') can send while this engine works on its own thread.
    void sendArtDmxPacketsFromAnyThread(uint first, uint last, const QByteArray& data);
    void sendArtSyncFromAnyThread();
    void sendArtPollReply(const ArtPollReply& reply, const QHostAddress& address);
    void sendArtRdm(const ArtRdm& rdm, const QHostAddress& address);
    void sendArtTodControl(const ArtTodControl& control, const QHostAddress& address);
    void sendForceDiscovery();
    void sendArtTodRequest(const ArtTodRequest& request, const QHostAddress& address);
    void sendArtTodRequest(const QList<quint8>& addresses, uchar net, const QHostAddress& address);
    void sendArtTimeCode(uchar type, const QHostAddress& address);
    void sendArtAddress(const ArtAddress& address, const QHostAddress& destination);

signals:
    void receivedArtPoll(const ArtPoll& poll, const QHostAddress& sender, ushort port);
    void receivedArtPollReply(const ArtPollReply& reply, const QHostAddress& sender, ushort port);
    void receivedArtCommand(const ArtCommand& command, const QHostAddress& sender, ushort port);
    void receivedArtDmx(const ArtDmx& dmx, const QHostAddress& sender, ushort port);
    void receivedArtRdm(const ArtRdm& rdm, const QHostAddress& sender, ushort port);
    void receivedArtTodData(const ArtTodData& tod, const QHostAddress& sender, ushort port);
    void receivedArtSync(const ArtSync& sync, const QHostAddress& sender, ushort port);

private slots:
    void autoPollTimedOut();
    void processPendingDatagrams();

private:
    void initTemplates(quint8 style);
    void sendBytes(const void* data, int size, const QHostAddress& address);
    void processDatagram(const quint8* data, int size, quint32 senderIpv4, quint16 senderPort);
    const QHostAddress& senderAddress(quint32 ipv4);

    QString m_macAddress;
    QHostAddress m_bindAddress;
    QHostAddress m_subnetMask;
    QHostAddress m_broadcastAddress;
    // Guards the broadcast address against a change while another thread reads it.
    mutable QMutex m_broadcastLock;
    quint16 m_port;
    quint8 m_rdmUid[6] = {};
    ArtNetTransport* m_transport;
    bool m_replyToPolls;
    bool m_limitedBroadcast = false;

    ArtPollReply m_pollReply;
    ArtPoll m_artPoll;
    ArtTodRequest m_todRequest;
    ArtTodControl m_todControl;
    ArtTimeCode m_timeCode;
    ArtDmx m_artDmx;
    ArtSync m_artSync;

    QTimer* m_autoPollTimer;
    QElapsedTimer m_rateTimer;
    QElapsedTimer m_timeCodeTimer;
    quint64 m_packetCount = 0;
    quint64 m_byteCount = 0;
    // Sender addresses already built: a QHostAddress allocates when constructed, and the receive
    // path must not allocate per datagram. Art-Net networks have few senders.
    QHash<quint32, QHostAddress> m_senderAddresses;
};
