/*
 * Runs one HTTP request over a plain TCP socket and reports the outcome through finished().
 * start() arms the timer and connects, the connected signal sends the request, and arriving bytes
 * pass through readHead() into the reader until the head is complete or refused. Timeout, socket
 * error and readHead() all end in finish(), where m_done lets only the first through.
 */
#include "HttpChallengeProbe.h"

#include <QTcpSocket>
#include <limits>

HttpChallengeProbe::HttpChallengeProbe(const QHostAddress& host, QObject* parent, quint16 port, int timeoutMs)
    : QObject(parent), m_host(host), m_port(port), m_socket(new QTcpSocket(this)),
      m_reader(std::numeric_limits<qint64>::max())
{
    // Bounds what the socket gathers by itself between two reads, however much the server sends.
    m_socket->setReadBufferSize(HttpReplyReader::MaxHeaderBytes + 1);
    m_timer.setSingleShot(true);
    m_timer.setInterval(timeoutMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        finish(QString(), QStringLiteral("no answer head within %1 s").arg(m_timer.interval() / 1000.0));
    });
    connect(m_socket, &QTcpSocket::connected, this, &HttpChallengeProbe::sendRequest);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpChallengeProbe::readHead);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] {
        // A server that closes right after its head has been read is no failure.
        if (m_socket->error() == QAbstractSocket::RemoteHostClosedError)
            readHead();
        // Does nothing if readHead() has just finished; a close before the head was complete is
        // reported as an error.
        finish(QString(), m_socket->errorString());
    });
}

void HttpChallengeProbe::start()
{
    m_timer.start();
    m_socket->connectToHost(m_host, m_port);
}

void HttpChallengeProbe::sendRequest()
{
    m_socket->write("GET / HTTP/1.1\r\nHost: " + m_host.toString().toLatin1() +
                    "\r\nConnection: close\r\n\r\n");
}

void HttpChallengeProbe::readHead()
{
    while (!m_done && m_socket->bytesAvailable() > 0) {
        // Never more than the head's limit is read at once; the body behind the head is not read.
        m_reader.feed(m_socket->read(HttpReplyReader::MaxHeaderBytes + 1));
        if (m_reader.state() == HttpReplyReader::State::Failed) {
            finish(QString(), m_reader.cause());
            return;
        }
        if (m_reader.headRead()) {
            // Any status other than 401 still counts as a head that was read: realm and error are
            // both empty.
            finish(m_reader.statusCode() == 401
                       ? HttpReplyReader::realmOf(m_reader.header("www-authenticate"))
                       : QString(),
                   QString());
            return;
        }
    }
}

void HttpChallengeProbe::finish(const QString& realm, const QString& error)
{
    if (m_done)
        return;
    m_done = true;
    m_timer.stop();
    // Disconnected before abort(), so that closing the socket does not call back into the probe.
    m_socket->disconnect(this);
    m_socket->abort();
    emit finished(realm, error);
}
