#include "NodeProfileRequests.h"

#include "WebFormParts.h"
#include "WebInterfaceSignIn.h"

#include <QAuthenticator>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrlQuery>

namespace {
const QString profilePage = QStringLiteral("/cgi-bin/toolbox_profile.cgi");
const QString firmwarePage = QStringLiteral("/cgi-bin/toolbox_firmware.cgi");
} // namespace

NodeProfileRequests::NodeProfileRequests(const QString& host, QObject* parent)
    : WebToolRequests(host, QStringLiteral("NodeLM"), parent)
{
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
    getForm(kind, QNetworkRequest(signIn()->url(profilePage)));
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
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("pr_submitted"), QStringLiteral("1"));
    form.addQueryItem(QStringLiteral("profile"), QString::number(number));
    form.addQueryItem(QStringLiteral("delete_profile"), QStringLiteral("Delete"));
    postForm(Delete, QNetworkRequest(signIn()->url(profilePage)), form);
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
    postUpload(ProfileUpload, QNetworkRequest(signIn()->url(profilePage)), body);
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
    reportUploadingFirmware();
    QUrl url = signIn()->url(firmwarePage);
    // Without a password the node takes the upload from the host alone.
    if (signIn()->password().isEmpty())
        url.setUserInfo(QString());
    postUpload(FirmwareUpload, QNetworkRequest(url), body);
    return true;
}

void NodeProfileRequests::handleReply(QNetworkReply* reply)
{
    const int kindValue = kindOf(reply);
    if (kindValue < 0)
        return;
    const auto kind = static_cast<Kind>(kindValue);
    if (kind == Ping)
        return;
    if (reportIfFailed(reply, "NodeProfileList: request failed"))
        return;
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
        if (message.isEmpty())
            reportUpdatingFirmware();
        else
            emit updateLog(message, true);
        break;
    }
    case Ping:
        break;
    }
}
