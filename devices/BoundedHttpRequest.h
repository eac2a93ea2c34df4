#pragma once

#include "HttpBody.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <memory>

class HttpReplyReader;
class QTcpSocket;
class WebInterfaceSignIn;

// One request to a device's web interface over a connection of its own, read by HttpReplyReader:
// the answer's head is bounded in lines and bytes before it is parsed, its body by a cap, and the
// transfer must move within a time-out, so that no device can take the program's memory or hold
// its GUI thread. A Basic challenge is answered through the window's sign-in and the request sent
// again. finished() follows exactly once, unless the request is deleted first.
class BoundedHttpRequest : public QObject
{
    Q_OBJECT
public:
    // Pages and lists of a device's web interface are a few kilobytes.
    static constexpr qint64 PageCap = 1024 * 1024;
    // Time the transfer may stand still, in either direction, before it is given up.
    static constexpr int TimeoutMs = 10000;

    enum Error
    {
        NoError,
        ConnectionRefused,
        HostNotFound,
        RemoteClosed,           // the connection ended before a complete answer
        Stopped,                // a limit was passed: cause() names it
        Malformed,              // not a readable HTTP answer: cause() says why
        HttpStatus,             // answered with a status of 400 or more
        AuthenticationRequired, // 401, and no password was given or it was refused
        Cancelled,              // abort()
        NetworkError            // any other socket failure: cause() has the system's text
    };
    Q_ENUM(Error)

    BoundedHttpRequest(const QByteArray& method, const QUrl& url, QObject* parent = nullptr);
    ~BoundedHttpRequest() override;

    void setHeader(const QByteArray& name, const QByteArray& value);
    void setBody(const HttpBody& body) { m_body = body; }
    // The sign-in that answers the device's challenges; none: a 401 fails the request.
    void setSignIn(WebInterfaceSignIn* signIn) { m_signIn = signIn; }
    void setLimits(qint64 bodyCap, int timeoutMs);

    void start();
    // Gives the request up; finished() follows with Cancelled unless it has finished already.
    void abort();

    const QByteArray& method() const { return m_method; }
    const QUrl& url() const { return m_url; }
    bool isFinished() const { return m_finished; }
    Error error() const { return m_error; }
    // The answer's status; 0 when none was read.
    int statusCode() const { return m_status; }
    const QByteArray& body() const { return m_answer; }
    const QString& cause() const { return m_cause; }

signals:
    void finished();

private:
    void connectToDevice();
    void sendHead();
    void sendMore();
    void readAnswer();
    void socketFailed();
    void answered();
    void answerChallenge(const QString& realm);
    void finish(Error error, const QString& cause = QString());
    void dropSocket();
    QByteArray authorization() const;

    QByteArray m_method;
    QUrl m_url;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    HttpBody m_body;
    WebInterfaceSignIn* m_signIn = nullptr;
    // The answer to the device's last challenge, sent in place of any other.
    QByteArray m_signedIn;
    qint64 m_bodyCap = PageCap;
    QTimer m_timer;
    QTcpSocket* m_socket = nullptr;
    std::unique_ptr<HttpReplyReader> m_reader;
    bool m_bodySent = false;
    bool m_finished = false;
    Error m_error = NoError;
    int m_status = 0;
    QByteArray m_answer;
    QString m_cause;
};
