/*
 * Puts the transport interface on a real QUdpSocket: calls pass straight through with arguments
 * and results unchanged, and the socket's readyRead comes out as the transport's own signal.
 */
#include "UdpMessageSocket.h"

#include <QUdpSocket>

// The inner socket gets no parent, so the destructor's delete is what frees it.
UdpMessageSocket::UdpMessageSocket(QObject* parent) : UdpMessageTransport(parent), m_socket(new QUdpSocket)
{
    connect(m_socket, &QUdpSocket::readyRead, this, &UdpMessageTransport::readyRead);
}

UdpMessageSocket::~UdpMessageSocket()
{
    delete m_socket;
}

bool UdpMessageSocket::bind(const QHostAddress& address, quint16 port, QAbstractSocket::BindMode mode)
{
    return m_socket->bind(address, port, mode);
}

void UdpMessageSocket::close()
{
    m_socket->close();
}

// Takes effect only after bind(), since before that QUdpSocket has no system socket to set the
// option on.
void UdpMessageSocket::setSocketOption(QAbstractSocket::SocketOption option, const QVariant& value)
{
    m_socket->setSocketOption(option, value);
}

bool UdpMessageSocket::hasPendingDatagrams() const
{
    return m_socket->hasPendingDatagrams();
}

qint64 UdpMessageSocket::pendingDatagramSize() const
{
    return m_socket->pendingDatagramSize();
}

qint64 UdpMessageSocket::readDatagram(char* data, qint64 maxSize, QHostAddress* sender, quint16* senderPort)
{
    // QUdpSocket holds back further readyRead signals until a waiting datagram is read, so a
    // receiver has to read when signalled.
    return m_socket->readDatagram(data, maxSize, sender, senderPort);
}

qint64 UdpMessageSocket::writeDatagram(const QByteArray& data, const QHostAddress& address, quint16 port)
{
    return m_socket->writeDatagram(data, address, port);
}

void UdpMessageSocket::setMulticastInterface(const QNetworkInterface& iface)
{
    m_socket->setMulticastInterface(iface);
}

// QUdpSocket joins a group only once it is bound.
bool UdpMessageSocket::joinMulticastGroup(const QHostAddress& group, const QNetworkInterface& iface)
{
    return m_socket->joinMulticastGroup(group, iface);
}

bool UdpMessageSocket::leaveMulticastGroup(const QHostAddress& group, const QNetworkInterface& iface)
{
    return m_socket->leaveMulticastGroup(group, iface);
}

QString UdpMessageSocket::errorString() const
{
    return m_socket->errorString();
}
