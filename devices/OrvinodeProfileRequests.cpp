#include "OrvinodeProfileRequests.h"

#include "WebFormParts.h"
#include "WebInterfaceSignIn.h"

#include <QAuthenticator>
#include <QDebug>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {
const char* const uploadProperty = "orvinodeFirmwareUpload";
}

OrvinodeProfileRequests::OrvinodeProfileRequests(const QString& host, QObject* parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this)),
      m_signIn(new WebInterfaceSignIn(host, QStringLiteral("OrviNodeLM"), this))
{
    connect(m_manager, &QNetworkAccessManager::finished, this, &OrvinodeProfileRequests::managerFinished);
    connect(m_manager, &QNetworkAccessManager::authenticationRequired, m_signIn,
            &WebInterfaceSignIn::handleAuthenticationRequired);
}

void OrvinodeProfileRequests::pingWebInterface()
{
    QNetworkRequest request(m_signIn->url(QStringLiteral("/")));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    m_manager->get(request);
}

bool OrvinodeProfileRequests::uploadFirmware(const QString& path)
{
    QFile* file = nullptr;
    QHttpMultiPart* body = WebFormParts::openBody(path, &file);
    if (!body) {
        emit updateLog(WebFormParts::couldNotOpenText(path), true);
        return false;
    }
    body->append(WebFormParts::filePart("data", file));
    emit updateLog(QStringLiteral("Uploading firmware.\nPlease wait, this may take a while.").toUtf8(), true);
    QNetworkRequest request(m_signIn->url(QStringLiteral("/api/software/upload")));
    request.setRawHeader(QByteArrayLiteral("Authorization"), m_signIn->authorization());
    QNetworkReply* reply = WebFormParts::post(m_manager, request, body);
    reply->setProperty(uploadProperty, true);
    return true;
}

void OrvinodeProfileRequests::managerFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    if (!reply->property(uploadProperty).toBool())
        return; // the ping's answer is dropped
    if (reply->error() != QNetworkReply::NoError) {
        qDebug() << "OrvinodeProfileList: upload failed" << WebInterfaceSignIn::loggable(reply->url())
                 << reply->error();
        emit updateLog(WebFormParts::noReplyText(), true);
        return;
    }
    emit updateLog(QStringLiteral("Updating firmware.\nThis may take up to 3 minutes.").toUtf8(), true);
    emit updateLog(reply->readAll(), false);
}
