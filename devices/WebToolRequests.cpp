/*
 * Each get, form post or upload becomes one BoundedHttpRequest, which send() creates and wires
 * before the caller adds headers, body or deadline and starts it. When it finishes, requestDone()
 * announces its URL, tells the operator about a stop or a failure, and hands the body to
 * handleAnswer() only if the request was tagged and succeeded. The requests share the sign-in
 * object made in the constructor, whose cancelled state also decides which failure text is shown.
 */
#include "WebToolRequests.h"

#include "BoundedHttpRequest.h"
#include "WebFormParts.h"
#include "WebInterfaceSignIn.h"

#include <QDebug>
#include <QUrlQuery>

namespace {
const QByteArray formContentType = QByteArrayLiteral("application/x-www-form-urlencoded");
} // namespace

WebToolRequests::WebToolRequests(const QString& host, const QString& group, const char* failureText,
                                 QObject* parent)
    : QObject(parent), m_signIn(new WebInterfaceSignIn(host, group, this)), m_failureText(failureText)
{
}

// Returns the request unstarted: the callers still set content type, body or deadline, and start()
// comes last so that these are in place.
BoundedHttpRequest* WebToolRequests::send(int kind, const QByteArray& method, const QUrl& url,
                                          const QByteArray& authorization)
{
    auto* request = new BoundedHttpRequest(method, url, this);
    request->setSignIn(m_signIn);
    if (!authorization.isEmpty())
        request->setHeader("Authorization", authorization);
    // The kind travels in the capture, so requests that overlap each find their own kind again.
    connect(request, &BoundedHttpRequest::finished, this,
            [this, request, kind] { requestDone(request, kind); });
    return request;
}

void WebToolRequests::requestDone(BoundedHttpRequest* request, int kind)
{
    // Deletion waits for the event loop, so error, cause and body can still be read below.
    request->deleteLater();
    emit requestFinished(request->url());
    if (request->error() == BoundedHttpRequest::Stopped)
        emit updateLog(stoppedText(request), true);
    // The kind is tested first: when an untagged request fails, no failure text or debug line
    // follows, only the stop notice above if it was stopped.
    if (kind < 0 || reportIfFailed(request))
        return;
    handleAnswer(kind, request->body());
}

QByteArray WebToolRequests::stoppedText(const BoundedHttpRequest* request)
{
    return QStringLiteral("The answer of %1 was stopped: %2.")
        .arg(request->url().host(), request->cause())
        .toUtf8();
}

void WebToolRequests::getForm(int kind, const QUrl& url, const QByteArray& authorization, int deadlineMs)
{
    BoundedHttpRequest* request = send(kind, "GET", url, authorization);
    request->setHeader("Content-Type", formContentType);
    request->setDeadline(deadlineMs);
    request->start();
}

void WebToolRequests::postForm(int kind, const QUrl& url, const QUrlQuery& form,
                               const QByteArray& authorization)
{
    BoundedHttpRequest* request = send(kind, "POST", url, authorization);
    request->setHeader("Content-Type", formContentType);
    request->setBody(HttpBody(form.toString(QUrl::FullyEncoded).toUtf8()));
    request->start();
}

std::unique_ptr<WebFormParts> WebToolRequests::openUpload(const QString& path, qint64 maxSize)
{
    QString refusal;
    std::unique_ptr<WebFormParts> form = WebFormParts::open(path, maxSize, &refusal);
    // The null form is passed on, so the caller must test it before postUpload(), which takes a
    // reference.
    if (!form)
        emit updateLog(WebFormParts::couldNotOpenText(path, refusal), true);
    return form;
}

void WebToolRequests::postUpload(int kind, const QUrl& url, const WebFormParts& form,
                                 const QByteArray& authorization)
{
    BoundedHttpRequest* request = send(kind, "POST", url, authorization);
    // Type and body must come from the same form, because the header of form-data names the
    // boundary that separates the parts of the body.
    request->setHeader("Content-Type", form.contentType());
    request->setBody(form.body());
    request->start();
}

void WebToolRequests::reportUploadingFirmware()
{
    emit updateLog(QStringLiteral("Uploading firmware.\nPlease wait, this may take a while.").toUtf8(), true);
}

void WebToolRequests::reportUpdatingFirmware()
{
    emit updateLog(QStringLiteral("Updating firmware.\nThis may take up to 3 minutes.").toUtf8(), true);
}

QByteArray WebToolRequests::signInCancelledText()
{
    return tr("Sign-in cancelled.").toUtf8();
}

bool WebToolRequests::reportIfFailed(const BoundedHttpRequest* request)
{
    if (request->error() == BoundedHttpRequest::NoError)
        return false;
    qDebug() << m_failureText << WebInterfaceSignIn::loggable(request->url()) << request->error()
             << request->statusCode();
    // The device did answer: it asked for a password that nobody gave.
    if (request->error() == BoundedHttpRequest::AuthenticationRequired && m_signIn->signInCancelled())
        emit updateLog(signInCancelledText(), true);
    else
        emit updateLog(WebFormParts::noReplyText(), true);
    return true;
}
