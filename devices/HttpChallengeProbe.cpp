#include "HttpChallengeProbe.h"

#include <QTcpSocket>

HttpChallengeProbe::HttpChallengeProbe(const QHostAddress& host, QObject* parent, quint16 port, int timeoutMs)
    : QObject(parent), m_host(host), m_port(port), m_socket(new QTcpSocket(this))
{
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
        // Never more than one byte past the cap is held.
        const QByteArray chunk = m_socket->read(MaxHeaderBytes + 1 - m_head.size());
        const int searchFrom = qMax(0, m_head.size() - 3);
        m_head += chunk;
        int end = m_head.indexOf("\r\n\r\n", searchFrom);
        int endLength = 4;
        const int bareEnd = m_head.indexOf("\n\n", searchFrom);
        if (bareEnd >= 0 && (end < 0 || bareEnd < end)) {
            end = bareEnd;
            endLength = 2;
        }
        const int headSize = end >= 0 ? end : m_head.size();
        // The status line is one more line than the header lines.
        if (m_head.left(headSize).count('\n') > MaxHeaderLines) {
            finish(QString(), QStringLiteral("answer head of more than %1 header lines").arg(MaxHeaderLines));
            return;
        }
        if (end < 0 ? m_head.size() > MaxHeaderBytes : end + endLength > MaxHeaderBytes) {
            finish(QString(), QStringLiteral("answer head of more than %1 bytes").arg(MaxHeaderBytes));
            return;
        }
        if (end >= 0) {
            parseHead(m_head.left(end));
            return;
        }
    }
}

void HttpChallengeProbe::parseHead(const QByteArray& head)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> status = lines.value(0).trimmed().split(' ');
    if (status.size() < 2 || !status.at(0).startsWith("HTTP/")) {
        finish(QString(), QStringLiteral("no HTTP answer"));
        return;
    }
    if (status.at(1) != "401") {
        finish(QString(), QString());
        return;
    }
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        const int colon = line.indexOf(':');
        if (colon <= 0 || line.left(colon).trimmed().toLower() != "www-authenticate")
            continue;
        const QString realm = realmOf(line.mid(colon + 1).trimmed());
        if (!realm.isEmpty()) {
            finish(realm, QString());
            return;
        }
    }
    finish(QString(), QString());
}

QString HttpChallengeProbe::realmOf(const QByteArray& challenge)
{
    const int at = challenge.toLower().indexOf("realm=");
    if (at < 0 || (at > 0 && challenge.at(at - 1) != ' ' && challenge.at(at - 1) != ','))
        return QString();
    int i = at + 6;
    QByteArray realm;
    if (i < challenge.size() && challenge.at(i) == '"') {
        for (++i; i < challenge.size() && challenge.at(i) != '"'; ++i) {
            if (challenge.at(i) == '\\' && i + 1 < challenge.size())
                ++i;
            realm += challenge.at(i);
        }
    } else {
        for (; i < challenge.size() && challenge.at(i) != ',' && challenge.at(i) != ' '; ++i)
            realm += challenge.at(i);
    }
    return QString::fromLatin1(realm);
}

void HttpChallengeProbe::finish(const QString& realm, const QString& error)
{
    if (m_done)
        return;
    m_done = true;
    m_timer.stop();
    m_socket->disconnect(this);
    m_socket->abort();
    emit finished(realm, error);
}
