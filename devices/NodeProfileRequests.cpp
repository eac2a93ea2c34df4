#include "NodeProfileRequests.h"

#include "WebFormParts.h"
#include "WebInterfaceSignIn.h"

#include <QAuthenticator>
#include <QDebug>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrlQuery>

namespace {
const char* const kindProperty = "nodeRequestKind";
const QByteArray formContentType = QByteArrayLiteral("application/x-www-form-urlencoded");
const QString profilePage = QStringLiteral("/cgi-bin/toolbox_profile.cgi");
const QString firmwarePage = QStringLiteral("/cgi-bin/toolbox_firmware.cgi");
} // namespace

NodeProfileRequests::NodeProfileRequests(const QString& host, QObject* parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this)),
      m_signIn(new WebInterfaceSignIn(host, QStringLiteral("NodeLM"), this))
{
    connect(m_manager, &QNetworkAccessManager::finished, this, &NodeProfileRequests::managerFinished);
    connect(m_manager, &QNetworkAccessManager::authenticationRequired, m_signIn,
            &WebInterfaceSignIn::handleAuthenticationRequired);
}

QStringList NodeProfileRequests::profileTexts(const QByteArray& page)
{
    static const QRegularExpression option(QStringLiteral("<option[^>]*>(.*?)</option>"));
    QStringList texts;
    QRegularExpressionMatchIterator matches = option.globalMatch(QString::fromUtf8(page));
    while (matches.hasNext())
        texts.append(matches.next().captured(1));
    if (texts.size() != profileCount)
        return QStringList();
    return texts;
}

QByteArray NodeProfileRequests::answerMessage(const QByteArray& page)
{
    static const QRegularExpression span(QStringLiteral("<span[^>]*>\n(.*?)</span>"));
    return span.match(QString::fromUtf8(page)).captured(1).toUtf8();
}

void NodeProfileRequests::get(Kind kind)
{
    QNetworkRequest request(m_signIn->url(profilePage));
    request.setHeader(QNetworkRequest::ContentTypeHeader, formContentType);
    m_manager->get(request)->setProperty(kindProperty, int(kind));
}

void NodeProfileRequests::loadProfileList()
{
    get(ProfileList);
}

void NodeProfileRequests::pingWebInterface()
{
    get(Ping);
}

void NodeProfileRequests::deleteProfile(int number)
{
    if (number < 1 || number > profileCount)
        return;
    QNetworkRequest request(m_signIn->url(profilePage));
    request.setHeader(QNetworkRequest::ContentTypeHeader, formContentType);
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("pr_submitted"), QStringLiteral("1"));
    form.addQueryItem(QStringLiteral("profile"), QString::number(number));
    form.addQueryItem(QStringLiteral("delete_profile"), QStringLiteral("Delete"));
    QNetworkReply* reply = m_manager->post(request, form.toString(QUrl::FullyEncoded).toUtf8());
    reply->setProperty(kindProperty, int(Delete));
}

QHttpMultiPart* NodeProfileRequests::openUpload(const QString& path, QFile** file)
{
    QHttpMultiPart* body = WebFormParts::openBody(path, file);
    if (!body)
        emit updateLog(WebFormParts::couldNotOpenText(path), true);
    return body;
}

void NodeProfileRequests::post(Kind kind, const QUrl& url, QHttpMultiPart* body)
{
    QNetworkRequest request(url);
    QNetworkReply* reply = WebFormParts::post(m_manager, request, body);
    reply->setProperty(kindProperty, int(kind));
}

bool NodeProfileRequests::uploadProfile(const QString& path, int number)
{
    QFile* file = nullptr;
    QHttpMultiPart* body = openUpload(path, &file);
    if (!body)
        return false;
    body->append(WebFormParts::filePart("profile_file", file));
    body->append(WebFormParts::textPart("profile", QByteArray::number(number)));
    body->append(WebFormParts::textPart("import_profile", "Import"));
    post(ProfileUpload, m_signIn->url(profilePage), body);
    return true;
}

bool NodeProfileRequests::uploadFirmware(const QString& path)
{
    QFile* file = nullptr;
    QHttpMultiPart* body = openUpload(path, &file);
    if (!body)
        return false;
    body->append(WebFormParts::filePart("upgrade_file", file));
    body->append(WebFormParts::textPart("upgrade", "Upgrade"));
    emit updateLog(QStringLiteral("Uploading firmware.\nPlease wait, this may take a while.").toUtf8(), true);
    QUrl url = m_signIn->url(firmwarePage);
    // Without a password the node takes the upload from the host alone.
    if (m_signIn->password().isEmpty())
        url.setUserInfo(QString());
    post(FirmwareUpload, url, body);
    return true;
}

void NodeProfileRequests::managerFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    const QVariant kindValue = reply->property(kindProperty);
    if (!kindValue.isValid())
        return;
    const auto kind = static_cast<Kind>(kindValue.toInt());
    if (kind == Ping)
        return;
    if (reply->error() != QNetworkReply::NoError) {
        qDebug() << "NodeProfileList: request failed" << WebInterfaceSignIn::loggable(reply->url())
                 << reply->error();
        emit updateLog(WebFormParts::noReplyText(), true);
        return;
    }
    const QByteArray body = reply->readAll();
    switch (kind) {
    case ProfileList: {
        const QStringList texts = profileTexts(body);
        if (!texts.isEmpty())
            emit profileListRead(texts);
        break;
    }
    case Delete:
        emit updateLog(body, false);
        loadProfileList();
        break;
    case ProfileUpload:
        emit updateLog(answerMessage(body), true);
        loadProfileList();
        break;
    case FirmwareUpload: {
        const QByteArray message = answerMessage(body);
        emit updateLog(message.isEmpty()
                           ? QStringLiteral("Updating firmware.\nThis may take up to 3 minutes.").toUtf8()
                           : message,
                       true);
        break;
    }
    case Ping:
        break;
    }
}
