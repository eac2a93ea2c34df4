/*
 * Implements NodeByteStream on a QTcpSocket by passing calls down to the socket and its signals
 * up.
 */
#include "NodeTcpStream.h"

#include <QTcpSocket>

// The socket is a child of the stream, so it is deleted with it and follows it when the stream is
// moved to another thread.
NodeTcpStream::NodeTcpStream(QObject* parent) : NodeByteStream(parent), m_socket(new QTcpSocket(this))
{
    connect(m_socket, &QTcpSocket::connected, this, &NodeByteStream::connected);
    connect(m_socket, &QTcpSocket::disconnected, this, &NodeByteStream::disconnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &NodeByteStream::readyRead);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &NodeByteStream::errorOccurred);
    connect(m_socket, &QTcpSocket::stateChanged, this, &NodeByteStream::stateChanged);
}

// Returns at once; success or failure arrives later as connected or errorOccurred.
void NodeTcpStream::connectToHost(const QHostAddress& address, quint16 port)
{
    m_socket->connectToHost(address, port, QIODevice::ReadWrite);
}

void NodeTcpStream::disconnectFromHost()
{
    m_socket->disconnectFromHost();
}

void NodeTcpStream::close()
{
    m_socket->close();
}

QAbstractSocket::SocketState NodeTcpStream::state() const
{
    return m_socket->state();
}

// The socket buffers the bytes, so the returned count says what was accepted, not what has reached
// the node.
qint64 NodeTcpStream::write(const QByteArray& bytes)
{
    return m_socket->write(bytes);
}

bool NodeTcpStream::flush()
{
    return m_socket->flush();
}

QByteArray NodeTcpStream::readAll()
{
    return m_socket->readAll();
}

QAbstractSocket::SocketError NodeTcpStream::error() const
{
    return m_socket->error();
}

QString NodeTcpStream::errorString() const
{
    return m_socket->errorString();
}
