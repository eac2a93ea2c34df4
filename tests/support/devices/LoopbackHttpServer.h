#pragma once

// The common part of the test web servers: listens on a loopback address (port 80 inside the
// test's private network namespace), hands each accepted connection to serve() and counts the
// connections it accepted and those the client closed (or aborted).

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

class LoopbackHttpServer
{
public:
    explicit LoopbackHttpServer(const QHostAddress& address)
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                accept(socket);
        });
        m_server.listen(address, 80);
    }
    virtual ~LoopbackHttpServer()
    {
        for (QTcpSocket* socket : m_server.findChildren<QTcpSocket*>())
            QObject::disconnect(socket, nullptr, nullptr, nullptr);
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool isListening() const { return m_server.isListening(); }

    int connections = 0;
    int closed = 0;

protected:
    // Answers one accepted connection; the socket is a child of the server.
    virtual void serve(QTcpSocket* socket) = 0;

private:
    void accept(QTcpSocket* socket)
    {
        ++connections;
        socket->setParent(&m_server);
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            ++closed;
            socket->deleteLater();
        });
        serve(socket);
    }

    QTcpServer m_server;
};
