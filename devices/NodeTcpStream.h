#pragma once

#include "NodeByteStream.h"

class QTcpSocket;

// The real byte stream of a node connection: one QTcpSocket, a child of this object.
class NodeTcpStream : public NodeByteStream
{
    Q_OBJECT
public:
    explicit NodeTcpStream(QObject* parent = nullptr);

    void connectToHost(const QHostAddress& address, quint16 port) override;
    void disconnectFromHost() override;
    void close() override;
    QAbstractSocket::SocketState state() const override;
    qint64 write(const QByteArray& bytes) override;
    bool flush() override;
    QByteArray readAll() override;
    QAbstractSocket::SocketError error() const override;
    QString errorString() const override;

private:
    QTcpSocket* m_socket;
};
