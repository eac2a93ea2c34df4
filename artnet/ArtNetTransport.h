#pragma once

#include "ArtNetProtocol.h"

#include <QHostAddress>
#include <QObject>

// One received datagram as a transport hands it out; the bytes stay valid until the next
// readDatagrams() call.
struct ArtNetDatagram
{
    const quint8* data;
    int size;           // bytes received, at most ArtNetTransport::MaxDatagramSize
    quint32 senderIpv4; // host byte order
    quint16 senderPort;
};

// The datagram socket the Art-Net engine talks through: one socket bound to any IPv4 address on
// the Art-Net port, sending to unicast and broadcast addresses and reading in batches.
class ArtNetTransport : public QObject
{
    Q_OBJECT
public:
    // Longer datagrams are cut to this size.
    static constexpr int MaxDatagramSize = ArtNet::MaxPacketSize;

    using QObject::QObject;

    // Binds (again) to any IPv4 address on the port; false when the port cannot be bound.
    virtual bool bind(quint16 port) = 0;
    virtual bool isBound() const = 0;
    virtual void close() = 0;
    // Sends one datagram; a failed send is not reported.
    virtual void send(const void* data, int size, const QHostAddress& address, quint16 port) = 0;
    // Whether send() may be called from other threads than the transport's own.
    virtual bool sendsFromAnyThread() const { return false; }
    // Reads up to max pending datagrams into out and returns how many were read (0: none pending).
    virtual int readDatagrams(ArtNetDatagram* out, int max) = 0;

signals:
    // Datagrams are pending; emitted again while some remain after the receiver returned.
    void readyRead();
};
