#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

// The byte stream a node connection talks through. The real one wraps a QTcpSocket; tests put in a
// fake that records what is written and hands in what the node "sent", so cutting and decoding run
// without sockets.
class NodeByteStream : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void connectToHost(const QHostAddress& address, quint16 port) = 0;
    virtual void disconnectFromHost() = 0;
    virtual void close() = 0;
    virtual QAbstractSocket::SocketState state() const = 0;
    virtual qint64 write(const QByteArray& bytes) = 0;
    virtual bool flush() = 0;
    // Everything received and not read yet.
    virtual QByteArray readAll() = 0;
    virtual QAbstractSocket::SocketError error() const = 0;
    virtual QString errorString() const = 0;

signals:
    void connected();
    void disconnected();
    void readyRead();
    void errorOccurred(QAbstractSocket::SocketError error);
    void stateChanged(QAbstractSocket::SocketState state);
};
