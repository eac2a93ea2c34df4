#pragma once

#include "HttpReplyReader.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>

class QTcpSocket;

// Asks a device's web server for its start page and reads only the head of the answer, bounded
// in lines, bytes and time (HttpReplyReader's limits), to learn the realm of its authentication challenge.
// Reading the head here, not through Qt's HTTP client, keeps a hostile server's endless header block or body
// from being gathered and parsed on the GUI thread.
class HttpChallengeProbe : public QObject
{
    Q_OBJECT
public:
    static constexpr int TimeoutMs = 10000;

    explicit HttpChallengeProbe(const QHostAddress& host, QObject* parent = nullptr, quint16 port = 80,
                                int timeoutMs = TimeoutMs);

    const QHostAddress& host() const { return m_host; }
    // Connects and sends the request; finished() follows exactly once.
    void start();

signals:
    // realm: the challenge's realm, empty when the answer carried none; error: why the head could
    // not be read (empty when it was read).
    void finished(const QString& realm, const QString& error);

private:
    void sendRequest();
    void readHead();
    void finish(const QString& realm, const QString& error);

    QHostAddress m_host;
    quint16 m_port;
    QTcpSocket* m_socket;
    QTimer m_timer;
    HttpReplyReader m_reader;
    bool m_done = false;
};
