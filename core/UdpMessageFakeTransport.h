/*
 * Stands in for a datagram socket with two lists: deliver fills pending, which readDatagram
 * empties from the front, and writeDatagram appends to sent. deliver also emits readyRead, so a
 * directly connected receiver runs before deliver returns. Switches make chosen calls report
 * errors, while counters and recorded arguments show a test what was asked. Datagrams pass whether
 * or not bind was called or succeeded.
 */
#pragma once

#include "UdpMessageTransport.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <cstring>

// A datagram transport without a network for tests: delivers datagrams the test queues and records what the
// engine sends and which multicast calls it makes. It can also play a socket that reports errors.
class UdpMessageFakeTransport : public UdpMessageTransport
{
    Q_OBJECT
public:
    // In pending the address and port are the sender's; in sent they are the destination's.
    struct Datagram
    {
        QByteArray data;
        QHostAddress address;
        quint16 port;
    };

    bool bind(const QHostAddress& address, quint16 port, QAbstractSocket::BindMode mode) override
    {
        ++bindCalls;
        boundAddress = address;
        boundPort = port;
        boundMode = mode;
        return !bindFails;
    }
    void close() override { ++closeCalls; }
    void setSocketOption(QAbstractSocket::SocketOption option, const QVariant& value) override
    {
        options.append({option, value});
    }
    bool hasPendingDatagrams() const override
    {
        // A broken engine that reads on after an error gives up here instead of hanging the test.
        if (++hasPendingCalls > 100)
            return false;
        // A set failure claims a waiting datagram even when the queue is empty, so the reader goes
        // on to the call that fails.
        return failure != Failure::None || !pending.isEmpty();
    }
    qint64 pendingDatagramSize() const override
    {
        // -1 means an error or nothing queued; an empty datagram gives 0.
        if (failure == Failure::Size || pending.isEmpty())
            return -1;
        return pending.first().data.size();
    }
    qint64 readDatagram(char* data, qint64 maxSize, QHostAddress* sender, quint16* senderPort) override
    {
        ++readCalls;
        // A failed read leaves the queue as it was.
        if (failure == Failure::Read || pending.isEmpty())
            return -1;
        const Datagram datagram = pending.takeFirst();
        // The datagram leaves the queue whole, as with UDP: reading 10 bytes with maxSize 4 copies
        // and returns 4, and the other 6 are lost.
        const qint64 size = qMin<qint64>(maxSize, datagram.data.size());
        if (size > 0)
            std::memcpy(data, datagram.data.constData(), size_t(size));
        *sender = datagram.address;
        *senderPort = datagram.port;
        return size;
    }
    qint64 writeDatagram(const QByteArray& data, const QHostAddress& address, quint16 port) override
    {
        sent.append({data, address, port});
        return data.size();
    }
    void setMulticastInterface(const QNetworkInterface& iface) override { multicastInterface = iface.name(); }
    bool joinMulticastGroup(const QHostAddress& group, const QNetworkInterface& iface) override
    {
        joined.append({group, iface.name()});
        return !joinFails;
    }
    bool leaveMulticastGroup(const QHostAddress& group, const QNetworkInterface& iface) override
    {
        left.append({group, iface.name()});
        return true;
    }
    QString errorString() const override
    {
        return joinFails ? QStringLiteral("fake join failure") : QString();
    }

    void deliver(const QByteArray& data,
                 const QHostAddress& sender = QHostAddress(QStringLiteral("127.0.0.1")), quint16 port = 40000)
    {
        pending.append({data, sender, port});
        // Queueing and the reset come before the signal, because the receiver may drain the queue
        // inside it; each delivery thus starts with a fresh allowance of 100 checks.
        hasPendingCalls = 0;
        emit readyRead();
    }

    enum class Failure
    {
        None,
        Size,
        Read
    };
    Failure failure = Failure::None;
    bool bindFails = false;
    bool joinFails = false;
    int bindCalls = 0;
    int closeCalls = 0;
    // Mutable because the const hasPendingDatagrams() counts its own calls.
    mutable int hasPendingCalls = 0;
    int readCalls = 0;
    QHostAddress boundAddress;
    quint16 boundPort = 0;
    QAbstractSocket::BindMode boundMode;
    QList<QPair<QAbstractSocket::SocketOption, QVariant>> options;
    QList<Datagram> pending;
    QList<Datagram> sent;
    // Multicast calls: interface names ("" for the default interface).
    QString multicastInterface;
    QList<QPair<QHostAddress, QString>> joined;
    QList<QPair<QHostAddress, QString>> left;
};
