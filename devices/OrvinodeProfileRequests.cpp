/*
 * Drives the node's web interface through the request base class: a ping of the start page and a
 * firmware upload.
 */
#include "OrvinodeProfileRequests.h"

#include "WebFormParts.h"
#include "WebInterfaceSignIn.h"

namespace {
const int firmwareUpload = 1; // the ping goes untagged: its answer is dropped
}

OrvinodeProfileRequests::OrvinodeProfileRequests(const QString& host, QObject* parent)
    : WebToolRequests(host, QStringLiteral("OrviNodeLM"), "OrvinodeProfileList: upload failed", parent)
{
}

void OrvinodeProfileRequests::pingWebInterface()
{
    getForm(-1, signIn()->url(QStringLiteral("/")));
}

bool OrvinodeProfileRequests::uploadFirmware(const QString& path)
{
    // Null when the file was refused, and then nothing is sent.
    const std::unique_ptr<WebFormParts> form = openUpload(path, MaxFirmwareSize);
    if (!form)
        return false;
    form->addFile("data");
    reportUploadingFirmware();
    postUpload(firmwareUpload, signIn()->url(QStringLiteral("/api/software/upload")), *form,
               signIn()->authorization());
    return true;
}

// The kind needs no check, because the upload is the only request sent with a tag.
void OrvinodeProfileRequests::handleAnswer(int, const QByteArray& body)
{
    reportUpdatingFirmware();
    emit updateLog(body, false);
}
