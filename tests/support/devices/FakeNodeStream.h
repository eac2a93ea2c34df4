/*
 * Plays the node's side of a connection in memory, without an event loop or network. The code
 * under test calls the overridden methods, which record the calls and change the state; the test
 * then drives the other side with open, receive and drop, which emit the signals. A connection
 * stays in the connecting state until the test calls open.
 */
#pragma once

#include "NodeByteStream.h"

#include <QList>

// A byte stream without a socket: records what is written and hands in what the test says the node
// sent.
class FakeNodeStream : public NodeByteStream
{
public:
    using NodeByteStream::NodeByteStream;

    void connectToHost(const QHostAddress& address, quint16 port) override
    {
        connectAddress = address;
        connectPort = port;
        ++connectCalls;
        m_state = QAbstractSocket::ConnectingState;
    }
    void disconnectFromHost() override
    {
        ++disconnectCalls;
        drop();
    }
    // Changes the state without a signal, unlike disconnectFromHost, which emits disconnected
    // through drop.
    void close() override { m_state = QAbstractSocket::UnconnectedState; }
    QAbstractSocket::SocketState state() const override { return m_state; }
    qint64 write(const QByteArray& bytes) override
    {
        // The whole block is recorded even when writeLimit reports less: with a limit of 3, ten
        // bytes return 3. A negative limit means none.
        written.append(bytes);
        return writeLimit < 0 ? bytes.size() : qMin<qint64>(writeLimit, bytes.size());
    }
    bool flush() override { return true; }
    QByteArray readAll() override
    {
        const QByteArray bytes = m_incoming;
        m_incoming.clear();
        return bytes;
    }
    QAbstractSocket::SocketError error() const override { return QAbstractSocket::RemoteHostClosedError; }
    QString errorString() const override { return QStringLiteral("fake error"); }

    // The node accepted the connection.
    void open()
    {
        m_state = QAbstractSocket::ConnectedState;
        emit connected();
    }
    // The connection went down.
    void drop()
    {
        if (m_state == QAbstractSocket::UnconnectedState)
            return;
        // Set before the signal, so that slots already see the stream unconnected.
        m_state = QAbstractSocket::UnconnectedState;
        emit disconnected();
    }
    // Bytes from the node.
    void receive(const QByteArray& bytes)
    {
        m_incoming.append(bytes);
        emit readyRead();
    }

    QHostAddress connectAddress;
    quint16 connectPort = 0;
    int connectCalls = 0;
    int disconnectCalls = 0;
    qint64 writeLimit = -1;
    QList<QByteArray> written;

private:
    QAbstractSocket::SocketState m_state = QAbstractSocket::UnconnectedState;
    QByteArray m_incoming;
};
