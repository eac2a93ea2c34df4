#pragma once

// Stand-ins for hostile web interfaces in the tests, on a loopback address (port 80 inside the
// test's private network namespace): one that sends an endless chunked body, one that answers
// with an endless header block, one with a header block of a million lines, one whose
// Content-Length is huge, and one that never answers.
// Each counts the connections it accepted and the bytes it wrote.

#include "LoopbackHttpServer.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpSocket>

class HostileHttpServer : public LoopbackHttpServer
{
public:
    enum Mode
    {
        EndlessBody, // 200 (or 401 with a realm), chunked, chunks without end
        HeaderFlood, // 401, then header lines without end
        LongHead,    // 200 with 1,000,000 header lines, then the end of the head and an empty body
        HugeLength,  // 200 with Content-Length of 1 GB, then a trickle
        Silent,      // accepts and reads, never answers
    };

    HostileHttpServer(const QHostAddress& address, Mode mode, const QByteArray& realm = QByteArray())
        : LoopbackHttpServer(address), m_mode(mode), m_realm(realm)
    {
    }

    qint64 written = 0;

private:
    void serve(QTcpSocket* socket) override
    {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            QByteArray& buffer = m_requests[socket];
            buffer += socket->readAll();
            if (m_mode == Silent || !buffer.contains("\r\n\r\n") || m_answered.contains(socket))
                return;
            m_answered.append(socket);
            const QByteArray challenge =
                m_realm.isEmpty() ? QByteArray() : "WWW-Authenticate: Basic realm=\"" + m_realm + "\"\r\n";
            const QByteArray status = m_realm.isEmpty() ? "200 OK" : "401 Unauthorized";
            switch (m_mode) {
            case EndlessBody:
                write(socket, "HTTP/1.1 " + status + "\r\n" + challenge +
                                  "Content-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n");
                break;
            case HeaderFlood:
                write(socket, "HTTP/1.1 401 Unauthorized\r\n");
                break;
            case LongHead:
                write(socket, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n");
                break;
            case HugeLength:
                write(socket,
                      "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 1073741824\r\n\r\n");
                break;
            case Silent:
                break;
            }
            feed(socket);
        });
        // More is written whenever the client has taken what was sent.
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] {
            if (socket->bytesToWrite() < 65536)
                feed(socket);
        });
    }

    void feed(QTcpSocket* socket)
    {
        if (socket->state() != QAbstractSocket::ConnectedState)
            return;
        switch (m_mode) {
        case EndlessBody: {
            const QByteArray chunk(65536, 'x');
            write(socket, QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
            break;
        }
        case HeaderFlood:
        case LongHead: {
            if (m_mode == LongHead && m_lines >= longHeadLines)
                break;
            QByteArray lines;
            for (int i = 0; i < 1000; ++i)
                lines += "X-Flood-" + QByteArray::number(m_lines++) + ": y\r\n";
            if (m_mode == LongHead && m_lines >= longHeadLines)
                lines += "Content-Length: 0\r\n\r\n";
            write(socket, lines);
            break;
        }
        case HugeLength:
            write(socket, QByteArray(1024, 'x'));
            break;
        case Silent:
            break;
        }
    }

    void write(QTcpSocket* socket, const QByteArray& bytes) { written += socket->write(bytes); }

    static constexpr qint64 longHeadLines = 1000000;

    Mode m_mode;
    QByteArray m_realm;
    QHash<QTcpSocket*, QByteArray> m_requests;
    QList<QTcpSocket*> m_answered;
    qint64 m_lines = 0;
};
