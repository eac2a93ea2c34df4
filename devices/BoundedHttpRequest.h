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
class QIODevice;
class QTcpSocket;
class WebInterfaceSignIn;

// One request to a device's web interface over a connection of its own, read by HttpReplyReader:
// the answer's head is bounded in lines and bytes before it is parsed, its body by a cap, and the
// transfer must move within a time-out, so that no device can take the program's memory or hold
// its GUI thread. A Basic challenge is answered through the window's sign-in and the request sent
// again. The body may be written to a device as it arrives instead of being held. finished()
// follows exactly once, unless the request is deleted first.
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
        NetworkError,           // any other socket failure: cause() has the system's text
        WriteFailed             // the body sink refused a write: cause() has its text
    };
    Q_ENUM(Error)

    // Which limit stopped the request (error() Stopped).
    enum class Limit
    {
        None,
        Head,    // the head's (or the chunk trailer's) lines or bytes
        Body,    // the body cap, announced or reached
        Time,    // the transfer stood still
        Deadline // the whole request took longer than its deadline
    };

    BoundedHttpRequest(const QByteArray& method, const QUrl& url, QObject* parent = nullptr);
    ~BoundedHttpRequest() override;

    void setHeader(const QByteArray& name, const QByteArray& value);
    void setBody(const HttpBody& body) { m_body = body; }
    // The sign-in that answers the device's challenges; none: a 401 fails the request.
    void setSignIn(WebInterfaceSignIn* signIn) { m_signIn = signIn; }
    void setLimits(qint64 bodyCap, int timeoutMs);
    // A time the whole request (connecting, sending, the complete answer) must keep, however the
    // transfer moves: a server that trickles its answer keeps the stall time-out at bay, not this.
    // 0 (the default): none. Counted from start(), afresh for a request sent again after a
    // challenge. What stops the request names the deadline in cause().
    void setDeadline(int milliseconds) { m_deadline.setInterval(milliseconds); }
    int deadline() const { return m_deadline.interval(); }
    // The body of a successful (2xx) answer is written to sink, open for writing, as it arrives,
    // and body() stays empty; other answers' bodies are held as before. The sink is not owned.
    void setBodySink(QIODevice* sink) { m_sink = sink; }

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
    Limit limitPassed() const { return m_limit; }
    // The status line's text after the code; empty when none was read.
    const QByteArray& reasonPhrase() const { return m_reason; }
    // The announced Content-Length once the head is read; -1 when none is announced.
    qint64 contentLength() const { return m_length; }

signals:
    // Handlers of these signals may abort() the request; they delete it only later (deleteLater).
    // The answer's head is read: statusCode() and contentLength() are known. Not sent for a
    // challenge that the sign-in answers.
    void headReceived();
    // Body bytes of the answer received so far, and its announced length (-1: not announced).
    void progress(qint64 received, qint64 total);
    void finished();

private:
    void connectToDevice();
    void sendHead();
    void sendMore();
    void readAnswer();
    void socketFailed();
    void answered();
    // Whether the answer read is a challenge the sign-in is to answer.
    bool isChallengeToAnswer() const;
    // Takes in what the reader has newly read; false when the request has ended (or is gone).
    bool tookAnswerPart(bool headWasRead);
    // Writes the body read so far to the sink when the answer is streamed; false when it failed.
    bool passBodyToSink();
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
    QTimer m_deadline;
    QIODevice* m_sink = nullptr;
    QTcpSocket* m_socket = nullptr;
    std::unique_ptr<HttpReplyReader> m_reader;
    bool m_bodySent = false;
    bool m_finished = false;
    Error m_error = NoError;
    int m_status = 0;
    QByteArray m_reason;
    qint64 m_length = -1;
    // The received count last told through progress(); -1 before the first.
    qint64 m_progressTold = -1;
    QByteArray m_answer;
    QString m_cause;
    Limit m_limit = Limit::None;
};
