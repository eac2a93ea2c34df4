/*
 * Puts one QUdpSocket behind the UdpMessageTransport interface; the inherited takeDatagram() isn't
 * virtual and reaches the socket through the overrides of hasPendingDatagrams(),
 * pendingDatagramSize() and readDatagram().
 */
#pragma once

#include "UdpMessageTransport.h"

// A forward declaration is enough for the pointer member.
class QUdpSocket;

// The real transport of the UDP engines: one QUdpSocket.
class UdpMessageSocket : public UdpMessageTransport
{
    Q_OBJECT
public:
    explicit UdpMessageSocket(QObject* parent = nullptr);
    ~UdpMessageSocket() override;

    bool bind(const QHostAddress& address, quint16 port, QAbstractSocket::BindMode mode) override;
    void close() override;
    void setSocketOption(QAbstractSocket::SocketOption option, const QVariant& value) override;
    bool hasPendingDatagrams() const override;
    // A negative size makes takeDatagram() stop; 0 is a valid size, that of an empty datagram.
    qint64 pendingDatagramSize() const override;
    qint64 readDatagram(char* data, qint64 maxSize, QHostAddress* sender, quint16* senderPort) override;
    qint64 writeDatagram(const QByteArray& data, const QHostAddress& address, quint16 port) override;
    void setMulticastInterface(const QNetworkInterface& iface) override;
    bool joinMulticastGroup(const QHostAddress& group, const QNetworkInterface& iface) override;
    bool leaveMulticastGroup(const QHostAddress& group, const QNetworkInterface& iface) override;
    QString errorString() const override;

private:
    QUdpSocket* m_socket;
};
