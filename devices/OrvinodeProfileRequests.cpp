#include "OrvinodeProfileRequests.h"

#include "WebFormParts.h"
#include "WebInterfaceSignIn.h"

#include <QAuthenticator>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {
const int firmwareUpload = 1; // the ping goes untagged: its answer is dropped
}

OrvinodeProfileRequests::OrvinodeProfileRequests(const QString& host, QObject* parent)
    : WebToolRequests(host, QStringLiteral("OrviNodeLM"), parent)
{
}

void OrvinodeProfileRequests::pingWebInterface()
{
    getForm(-1, QNetworkRequest(signIn()->url(QStringLiteral("/"))));
}

bool OrvinodeProfileRequests::uploadFirmware(const QString& path)
{
    QFile* file = nullptr;
    QHttpMultiPart* body = openUpload(path, &file);
    if (!body)
        return false;
    body->append(WebFormParts::filePart("data", file));
    reportUploadingFirmware();
    QNetworkRequest request(signIn()->url(QStringLiteral("/api/software/upload")));
    request.setRawHeader(QByteArrayLiteral("Authorization"), signIn()->authorization());
    postUpload(firmwareUpload, request, body);
    return true;
}

void OrvinodeProfileRequests::handleReply(QNetworkReply* reply)
{
    if (kindOf(reply) != firmwareUpload)
        return;
    if (reportIfFailed(reply, "OrvinodeProfileList: upload failed"))
        return;
    reportUpdatingFirmware();
    emit updateLog(reply->readAll(), false);
}
