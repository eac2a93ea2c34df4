/*
 * Listens on port 80 from construction on and turns away whatever is asked. Bytes gather per
 * socket until a blank line ends a request head; the request is then counted, its first line kept,
 * the challenge written and the connection closed. Request bodies are not parsed.
 */
#pragma once

// A switch's web server as the tests need it: answers every request with 401 and a Basic
// challenge naming the realm, and counts the requests.

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

class HttpRealmServer
{
public:
    HttpRealmServer(const QHostAddress& address, const QString& realm) : m_realm(realm)
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
        // The result is not returned; isListening tells whether the port could be taken.
        m_server.listen(address, 80);
    }

    bool isListening() const { return m_server.isListening(); }
    int requests = 0;
    QList<QByteArray> requestLines;

private:
    void serve(QTcpSocket* socket)
    {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            // A head can arrive in several pieces, so each socket keeps what came so far.
            QByteArray& buffer = m_buffers[socket];
            buffer += socket->readAll();
            int end;
            while ((end = buffer.indexOf("\r\n\r\n")) >= 0) {
                ++requests;
                requestLines << buffer.left(buffer.indexOf("\r\n"));
                buffer.remove(0, end + 4);
                const QByteArray body = "Unauthorized";
                socket->write("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"" +
                              m_realm.toUtf8() + "\"\r\nContent-Type: text/plain\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                // Closes only after the pending reply has been sent.
                socket->disconnectFromHost();
            }
        });
    }

    QTcpServer m_server;
    QString m_realm;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};
