#pragma once

// A web server on a loopback address (port 80 inside the test's private network namespace) that
// answers the paths it was given at once and every other path with a head announcing a body it
// then trickles, one byte per interval: never silent long enough for a stall time-out, never
// done. Counts the connections it accepted and those the client closed.

#include "LoopbackHttpServer.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

class TrickleHttpServer : public LoopbackHttpServer
{
public:
    TrickleHttpServer(const QHostAddress& address, int intervalMs)
        : LoopbackHttpServer(address), m_intervalMs(intervalMs)
    {
    }

    // path answered at once with 200 and body.
    void setBody(const QByteArray& path, const QByteArray& body) { m_bodies.insert(path, body); }

    qint64 trickled = 0;

private:
    void serve(QTcpSocket* socket) override
    {
        auto* buffer = new QByteArray;
        QObject::connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            if (buffer->contains("\r\n\r\n"))
                return;
            *buffer += socket->readAll();
            if (!buffer->contains("\r\n\r\n"))
                return;
            const QByteArray path = buffer->split(' ').value(1).split('?').value(0);
            if (m_bodies.contains(path)) {
                const QByteArray body = m_bodies.value(path);
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                socket->disconnectFromHost();
                return;
            }
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 1000\r\n\r\n");
            auto* timer = new QTimer(socket);
            QObject::connect(timer, &QTimer::timeout, socket, [this, socket] {
                if (socket->state() == QAbstractSocket::ConnectedState)
                    trickled += socket->write("x");
            });
            timer->start(m_intervalMs);
        });
    }

    int m_intervalMs;
    QHash<QByteArray, QByteArray> m_bodies;
};
