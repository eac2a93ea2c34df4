#include "QuellonProfileRequests.h"

#include "WebFormParts.h"
#include "WebInterfaceSignIn.h"

#include <QAuthenticator>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

QuellonProfileRequests::QuellonProfileRequests(const QString& host, QObject* parent)
    : WebToolRequests(host, QStringLiteral("QuellonLM"), parent)
{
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
    QNetworkRequest request(signIn()->url(path));
    request.setRawHeader(QByteArrayLiteral("Authorization"), signIn()->authorization());
    return request;
}

void QuellonProfileRequests::loadProtectState()
{
    getForm(ProtectState, request(QStringLiteral("/config/icfg_protect_reset")));
}

void QuellonProfileRequests::loadProfileList()
{
    getForm(ProfileList, request(QStringLiteral("/config/icfg_profile_list")));
}

void QuellonProfileRequests::pingWebInterface()
{
    getForm(Ping, request(QStringLiteral("/")));
}

void QuellonProfileRequests::deleteProfile(const QString& slotName)
{
    if (!slotNames().contains(slotName))
        return;
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("slot_name"), slotName);
    postForm(Delete, request(QStringLiteral("/config/icfg_profile_delete")), form);
}

bool QuellonProfileRequests::uploadProfile(const QString& path, const QString& slotName)
{
    QFile* file = nullptr;
    QHttpMultiPart* body = openUpload(path, &file);
    if (!body)
        return false;
    body->append(WebFormParts::textPart("slot_name", slotName.toLatin1()));
    body->append(WebFormParts::filePart("source_file", file));
    postUpload(ProfileUpload, request(QStringLiteral("/config/icfg_profile_upload")), body);
    return true;
}

bool QuellonProfileRequests::uploadFirmware(const QString& path)
{
    QFile* file = nullptr;
    QHttpMultiPart* body = openUpload(path, &file);
    if (!body)
        return false;
    body->append(WebFormParts::filePart("firmware", file));
    reportUploadingFirmware();
    postUpload(FirmwareUpload, request(QStringLiteral("/config/qzv_firmware")), body);
    return true;
}

void QuellonProfileRequests::handleReply(QNetworkReply* reply)
{
    const int kindValue = kindOf(reply);
    if (kindValue < 0)
        return;
    const auto kind = static_cast<Kind>(kindValue);
    if (kind == Ping)
        return;
    if (reportIfFailed(reply, "QuellonProfileList: request failed"))
        return;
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
        reportUpdatingFirmware();
        emit updateLog(body, false);
        break;
    case Ping:
        break;
    }
}
