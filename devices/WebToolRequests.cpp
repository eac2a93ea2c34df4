#include "WebToolRequests.h"

#include "WebFormParts.h"
#include "WebInterfaceSignIn.h"
#include "WebReplyLimits.h"

#include <QAuthenticator>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

namespace {
const char* const kindProperty = "webToolRequestKind";
const QByteArray formContentType = QByteArrayLiteral("application/x-www-form-urlencoded");

// Every request is bounded in size and time: a device answering without end must not take the
// program's memory, nor one that never answers keep the window waiting.
QNetworkReply* tagged(QNetworkReply* reply, int kind)
{
    reply->setProperty(kindProperty, kind);
    WebReplyLimits::guard(reply);
    return reply;
}
} // namespace

WebToolRequests::WebToolRequests(const QString& host, const QString& group, QObject* parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this)),
      m_signIn(new WebInterfaceSignIn(host, group, this))
{
    connect(m_manager, &QNetworkAccessManager::finished, this, &WebToolRequests::managerFinished);
    connect(m_manager, &QNetworkAccessManager::authenticationRequired, m_signIn,
            &WebInterfaceSignIn::handleAuthenticationRequired);
}

void WebToolRequests::managerFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    const QString cause = WebReplyLimits::abortCause(reply);
    if (!cause.isEmpty())
        emit updateLog(stoppedText(reply, cause), true);
    handleReply(reply);
}

QByteArray WebToolRequests::stoppedText(const QNetworkReply* reply, const QString& cause)
{
    return QStringLiteral("The answer of %1 was stopped: %2.").arg(reply->url().host(), cause).toUtf8();
}

int WebToolRequests::kindOf(const QNetworkReply* reply)
{
    const QVariant kind = reply->property(kindProperty);
    return kind.isValid() ? kind.toInt() : -1;
}

void WebToolRequests::getForm(int kind, QNetworkRequest request)
{
    request.setHeader(QNetworkRequest::ContentTypeHeader, formContentType);
    tagged(m_manager->get(request), kind);
}

void WebToolRequests::postForm(int kind, QNetworkRequest request, const QUrlQuery& form)
{
    request.setHeader(QNetworkRequest::ContentTypeHeader, formContentType);
    tagged(m_manager->post(request, form.toString(QUrl::FullyEncoded).toUtf8()), kind);
}

QHttpMultiPart* WebToolRequests::openUpload(const QString& path, QFile** file)
{
    QHttpMultiPart* body = WebFormParts::openBody(path, file);
    if (!body)
        emit updateLog(WebFormParts::couldNotOpenText(path), true);
    return body;
}

void WebToolRequests::postUpload(int kind, QNetworkRequest request, QHttpMultiPart* body)
{
    tagged(WebFormParts::post(m_manager, request, body), kind);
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

void WebToolRequests::reportNoReply()
{
    emit updateLog(WebFormParts::noReplyText(), true);
}

bool WebToolRequests::reportIfFailed(QNetworkReply* reply, const char* what)
{
    if (reply->error() == QNetworkReply::NoError)
        return false;
    qDebug() << what << WebInterfaceSignIn::loggable(reply->url()) << reply->error();
    // The device did answer: it asked for a password that nobody gave.
    if (reply->error() == QNetworkReply::AuthenticationRequiredError && m_signIn->signInCancelled())
        emit updateLog(signInCancelledText(), true);
    else
        reportNoReply();
    return true;
}
