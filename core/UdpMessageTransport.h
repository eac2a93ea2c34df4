#pragma once

#include <QAbstractSocket>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QObject>
#include <QVariant>

// The datagram socket the UDP engines talk through. The real one wraps a QUdpSocket; tests put
// in a fake that records what is sent and injects what is received.
class UdpMessageTransport : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool bind(const QHostAddress& address, quint16 port, QAbstractSocket::BindMode mode) = 0;
    virtual void close() = 0;
    virtual void setSocketOption(QAbstractSocket::SocketOption option, const QVariant& value) = 0;
    virtual bool hasPendingDatagrams() const = 0;
    // Size of the next pending datagram; -1 when there is none or the socket reports an error.
    virtual qint64 pendingDatagramSize() const = 0;
    // Reads (and removes) the next datagram, at most maxSize bytes of it; -1 on error. A null
    // data pointer with maxSize 0 discards the datagram.
    virtual qint64 readDatagram(char* data, qint64 maxSize, QHostAddress* sender, quint16* senderPort) = 0;
    virtual qint64 writeDatagram(const QByteArray& data, const QHostAddress& address, quint16 port) = 0;
    // Multicast: the interface outgoing multicast leaves on, and group membership (an invalid
    // interface means the system's default one).
    virtual void setMulticastInterface(const QNetworkInterface& iface) = 0;
    virtual bool joinMulticastGroup(const QHostAddress& group, const QNetworkInterface& iface) = 0;
    virtual bool leaveMulticastGroup(const QHostAddress& group, const QNetworkInterface& iface) = 0;
    // Text of the last socket error, for the debug log.
    virtual QString errorString() const { return QString(); }

    enum class Take
    {
        Datagram, // one datagram taken
        Dropped,  // one datagram larger than the limit taken off unread
        Stop      // none pending, or the socket reports an error: reading on would spin
    };
    // Takes the next pending datagram with its sender.
    Take takeDatagram(QByteArray* datagram, QHostAddress* sender, qint64 maxSize);

signals:
    void readyRead();
};
