#include "QuellonProfileRequests.h"

#include "WebFormParts.h"
#include "WebInterfaceSignIn.h"

#include <QAuthenticator>
#include <QDebug>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

namespace {
const char* const kindProperty = "quellonRequestKind";
const QByteArray formContentType = QByteArrayLiteral("application/x-www-form-urlencoded");
} // namespace

QuellonProfileRequests::QuellonProfileRequests(const QString& host, QObject* parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this)),
      m_signIn(new WebInterfaceSignIn(host, QStringLiteral("QuellonLM"), this))
{
    connect(m_manager, &QNetworkAccessManager::finished, this, &QuellonProfileRequests::managerFinished);
    connect(m_manager, &QNetworkAccessManager::authenticationRequired, m_signIn,
            &WebInterfaceSignIn::handleAuthenticationRequired);
}

const QStringList& QuellonProfileRequests::slotNames()
{
    static const QStringList names{"Slot1", "Slot2", "Slot3", "Slot4", "Slot5",
                                   "Slot6", "Slot7", "Slot8", "Slot9", "SlotA"};
    return names;
}

QList<QuellonProfileRequests::SlotRow> QuellonProfileRequests::profileRows(const QString& body,
                                                                           bool firstSlotLocked)
{
    QStringList entries = body.split(QLatin1Char('*'));
    while (entries.size() > 10)
        entries.removeLast();
    QList<SlotRow> rows;
    const int nameLength = 5; // "SlotX"
    for (QString entry : qAsConst(entries)) {
        // The row acts on the slot it shows, wherever the switch lists it.
        const QString slotName = entry.left(nameLength);
        if (entry.size() == nameLength)
            entry.append(QLatin1String("(empty)"));
        if (entry.size() >= nameLength)
            entry.insert(nameLength, QLatin1String(": "));
        entry.replace(QLatin1String("%20"), QLatin1String(" "));
        if (firstSlotLocked && slotName == QLatin1String("Slot1"))
            entry.append(QLatin1String(" [Locked]"));
        rows.append({slotNames().contains(slotName) ? slotName : QString(), entry});
    }
    return rows;
}

QNetworkRequest QuellonProfileRequests::request(const QString& path) const
{
    QNetworkRequest request(m_signIn->url(path));
    request.setRawHeader(QByteArrayLiteral("Authorization"), m_signIn->authorization());
    return request;
}

QNetworkReply* QuellonProfileRequests::get(Kind kind, const QString& path)
{
    QNetworkRequest req = request(path);
    req.setHeader(QNetworkRequest::ContentTypeHeader, formContentType);
    QNetworkReply* reply = m_manager->get(req);
    reply->setProperty(kindProperty, int(kind));
    return reply;
}

void QuellonProfileRequests::loadProtectState()
{
    get(ProtectState, QStringLiteral("/config/icfg_protect_reset"));
}

void QuellonProfileRequests::loadProfileList()
{
    get(ProfileList, QStringLiteral("/config/icfg_profile_list"));
}

void QuellonProfileRequests::pingWebInterface()
{
    get(Ping, QStringLiteral("/"));
}

void QuellonProfileRequests::deleteProfile(const QString& slotName)
{
    if (!slotNames().contains(slotName))
        return;
    QNetworkRequest req = request(QStringLiteral("/config/icfg_profile_delete"));
    req.setHeader(QNetworkRequest::ContentTypeHeader, formContentType);
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("slot_name"), slotName);
    QNetworkReply* reply = m_manager->post(req, form.toString(QUrl::FullyEncoded).toUtf8());
    reply->setProperty(kindProperty, int(Delete));
}

QHttpMultiPart* QuellonProfileRequests::openUpload(const QString& path, QFile** file)
{
    QHttpMultiPart* body = WebFormParts::openBody(path, file);
    if (!body)
        emit updateLog(WebFormParts::couldNotOpenText(path), true);
    return body;
}

void QuellonProfileRequests::postUpload(Kind kind, const QString& urlPath, QHttpMultiPart* body)
{
    QNetworkRequest req = request(urlPath);
    QNetworkReply* reply = WebFormParts::post(m_manager, req, body);
    reply->setProperty(kindProperty, int(kind));
}

bool QuellonProfileRequests::uploadProfile(const QString& path, const QString& slotName)
{
    QFile* file = nullptr;
    QHttpMultiPart* body = openUpload(path, &file);
    if (!body)
        return false;
    body->append(WebFormParts::textPart("slot_name", slotName.toLatin1()));
    body->append(WebFormParts::filePart("source_file", file));
    postUpload(ProfileUpload, QStringLiteral("/config/icfg_profile_upload"), body);
    return true;
}

bool QuellonProfileRequests::uploadFirmware(const QString& path)
{
    QFile* file = nullptr;
    QHttpMultiPart* body = openUpload(path, &file);
    if (!body)
        return false;
    body->append(WebFormParts::filePart("firmware", file));
    emit updateLog(QStringLiteral("Uploading firmware.\nPlease wait, this may take a while.").toUtf8(), true);
    postUpload(FirmwareUpload, QStringLiteral("/config/qzv_firmware"), body);
    return true;
}

void QuellonProfileRequests::reportError()
{
    emit updateLog(WebFormParts::noReplyText(), true);
}

void QuellonProfileRequests::managerFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    const QVariant kindValue = reply->property(kindProperty);
    if (!kindValue.isValid())
        return;
    const auto kind = static_cast<Kind>(kindValue.toInt());
    if (kind == Ping)
        return;
    if (reply->error() != QNetworkReply::NoError) {
        qDebug() << "QuellonProfileList: request failed" << WebInterfaceSignIn::loggable(reply->url())
                 << reply->error();
        reportError();
        return;
    }
    const QByteArray body = reply->readAll();
    switch (kind) {
    case ProtectState: {
        const QStringList fields = QString::fromUtf8(body).split(QLatin1Char('|'));
        m_firstSlotLocked = fields.size() >= 2 && fields.at(1) == QLatin1String("1");
        loadProfileList();
        break;
    }
    case ProfileList:
        emit profileListRead(profileRows(QString::fromUtf8(body), m_firstSlotLocked));
        break;
    case Delete:
        loadProtectState();
        break;
    case ProfileUpload:
        emit updateLog(body, false);
        loadProtectState();
        break;
    case FirmwareUpload:
        emit updateLog(QStringLiteral("Updating firmware.\nThis may take up to 3 minutes.").toUtf8(), true);
        emit updateLog(body, false);
        break;
    case Ping:
        break;
    }
}
