/*
 * Gives a production test its run bookkeeping and one HTTP request at a time. A test opens a run
 * with newGeneration() and beginRun(), sends through sendRequest() and continues in
 * managerFinished(), which gets an empty body for a failed or refused request; a request given up
 * by abortReply() reports nothing. The generation number ties late events to their run. Errors are
 * counted from the log lines as they are sent, and outcome() weighs them with the stopped and
 * tested flags.
 */
#include "TvrDmxTest.h"

#include "BasicAuthorization.h"
#include "BoundedHttpRequest.h"
#include "TestLabHooks.h"

#include <QNetworkRequest>

TvrDmxTest::TvrDmxTest()
{
    connect(this, &TvrDmxTest::sendText, this, &TvrDmxTest::noteLine);
}

TvrDmxTest::~TvrDmxTest()
{
    // The derived slots are gone: nothing may reach them while the request ends.
    if (m_request)
        QObject::disconnect(m_request, nullptr, this, nullptr);
    abortReply();
}

int TvrDmxTest::replyTimeout()
{
    // The floor keeps a small time scale from cutting off real replies, whose network time is not
    // scaled: a scaled 100 ms becomes 500.
    return qMax(500, TestLabHooks::scaled(ReplyTimeoutMs));
}

TvrDmxTest::Outcome TvrDmxTest::outcome() const
{
    // The order matters: a stopped run is Stopped even with errors, and an error before any check,
    // such as a refused address, gives Failed and not NothingTested.
    if (m_stopped)
        return Outcome::Stopped;
    if (m_errors > 0)
        return Outcome::Failed;
    if (!m_tested)
        return Outcome::NothingTested;
    return Outcome::Passed;
}

void TvrDmxTest::beginRun()
{
    m_tested = false;
    m_stopped = false;
    m_errors = 0;
}

void TvrDmxTest::noteLine(const QString& text)
{
    // The match is case-sensitive and counts a line once, so the wording of a logged text can
    // decide the outcome.
    if (text.contains(QLatin1String("ERROR")))
        ++m_errors;
}

void TvrDmxTest::newGeneration()
{
    ++m_generation;
    abortReply();
}

void TvrDmxTest::sendRequest(const QByteArray& method, const QNetworkRequest& request, const QByteArray& body)
{
    abortReply();
    if (!TestLabHooks::allowRequest(request.url())) {
        // Refused before it went out: the step ends as after a failed request.
        QUrl url = request.url();
        // Keeps the user name and password out of the log line.
        url.setUserInfo(QString());
        const QString line = QStringLiteral("--> ERROR::Http: %1 %2: refused")
                                 .arg(QString::fromLatin1(method), url.toString());
        const int run = m_generation;
        // Posted, so that managerFinished() does not run inside the caller's sendRequest(). The
        // run number drops the call when a stop or a new run came in between.
        QMetaObject::invokeMethod(
            this,
            [this, line, run] {
                if (run != m_generation)
                    return;
                emit sendText(line);
                managerFinished(QByteArray());
            },
            Qt::QueuedConnection);
        return;
    }
    auto* bounded = new BoundedHttpRequest(method, request.url(), this);
    bounded->setLimits(ReplyCap, replyTimeout());
    const QVariant type = request.header(QNetworkRequest::ContentTypeHeader);
    if (type.isValid())
        bounded->setHeader("Content-Type", type.toByteArray());
    // A user name in the URL is the device's credential, also with an empty password.
    const QUrl& url = request.url();
    if (!url.userName().isEmpty())
        bounded->setHeader("Authorization", makeBasicAuthorization(url.userName(QUrl::FullyDecoded),
                                                                   url.password(QUrl::FullyDecoded)));
    if (!body.isEmpty() || method == "POST")
        bounded->setBody(HttpBody(body));
    connect(bounded, &BoundedHttpRequest::finished, this, [this, bounded] { requestEnded(bounded); });
    // Set before start(), because requestEnded() ignores a request that is not m_request.
    m_request = bounded;
    bounded->start();
}

void TvrDmxTest::requestEnded(BoundedHttpRequest* request)
{
    request->deleteLater();
    if (request != m_request)
        return;
    // Cleared before managerFinished(), which may send the next request and so set m_request anew.
    // After deleteLater() this request can still be read below, as it is deleted only once control
    // is back in the event loop.
    m_request = nullptr;
    const QString error = httpErrorLine(*request);
    if (!error.isEmpty())
        emit sendText(error);
    managerFinished(request->error() == BoundedHttpRequest::NoError ? request->body() : QByteArray());
}

void TvrDmxTest::abortReply()
{
    BoundedHttpRequest* request = m_request;
    m_request = nullptr;
    if (request) {
        // Given up: its end is not taken.
        QObject::disconnect(request, nullptr, this, nullptr);
        request->abort();
        request->deleteLater();
    }
}

QString TvrDmxTest::httpErrorLine(const BoundedHttpRequest& request)
{
    QString what;
    switch (request.error()) {
    case BoundedHttpRequest::NoError:
        return QString();
    case BoundedHttpRequest::HttpStatus:
    case BoundedHttpRequest::AuthenticationRequired:
        // Both cases show the status number when there is one, so a 404 ends the line with ":
        // 404".
        what = request.statusCode() > 0 ? QString::number(request.statusCode())
                                        : QStringLiteral("authentication required");
        break;
    case BoundedHttpRequest::ConnectionRefused:
        what = QStringLiteral("connection refused");
        break;
    case BoundedHttpRequest::HostNotFound:
        what = QStringLiteral("host not found");
        break;
    case BoundedHttpRequest::RemoteClosed:
        what = QStringLiteral("connection closed before a complete answer");
        break;
    case BoundedHttpRequest::Stopped:
        what = QStringLiteral("stopped: %1").arg(request.cause());
        break;
    case BoundedHttpRequest::Malformed:
        what = QStringLiteral("unreadable answer: %1").arg(request.cause());
        break;
    case BoundedHttpRequest::Cancelled:
        what = QStringLiteral("cancelled");
        break;
    case BoundedHttpRequest::NetworkError:
    case BoundedHttpRequest::WriteFailed:
        what = request.cause();
        break;
    }
    // The cause taken over above may be empty; the line still needs a reason after its last colon.
    if (what.isEmpty())
        what = QStringLiteral("failed");
    QUrl url = request.url();
    url.setUserInfo(QString());
    return QStringLiteral("--> ERROR::Http: %1 %2: %3")
        .arg(QString::fromLatin1(request.method()), url.toString(), what);
}
