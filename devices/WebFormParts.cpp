#include "WebFormParts.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <memory>

namespace {
// A header value in double quotes; a quote or line break in a file name would end the header early.
QByteArray quoted(const QByteArray& text)
{
    QByteArray safe = text;
    safe.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + safe + '"';
}
} // namespace

QHttpPart WebFormParts::textPart(const QByteArray& name, const QByteArray& body)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, QByteArray("form-data; name=") + quoted(name));
    part.setBody(body);
    return part;
}

QHttpPart WebFormParts::filePart(const QByteArray& name, QFile* file)
{
    QHttpPart part;
    const QByteArray fileName = QFileInfo(file->fileName()).fileName().toUtf8();
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QByteArray("form-data; name=") + quoted(name) + "; filename=" + quoted(fileName));
    part.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    part.setBodyDevice(file);
    return part;
}

void WebFormParts::setContentType(QNetworkRequest& request, const QHttpMultiPart* body)
{
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArray("multipart/form-data; boundary=") + body->boundary());
}

QHttpMultiPart* WebFormParts::openBody(const QString& path, QFile** file)
{
    auto opened = std::make_unique<QFile>(path);
    if (!opened->open(QIODevice::ReadOnly))
        return nullptr;
    auto* body = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    opened->setParent(body);
    *file = opened.release();
    return body;
}

QNetworkReply* WebFormParts::post(QNetworkAccessManager* manager, QNetworkRequest request,
                                  QHttpMultiPart* body)
{
    setContentType(request, body);
    QNetworkReply* reply = manager->post(request, body);
    body->setParent(reply);
    return reply;
}

QByteArray WebFormParts::couldNotOpenText(const QString& path)
{
    return QStringLiteral("Could not open file %1").arg(path).toUtf8();
}

QByteArray WebFormParts::noReplyText()
{
    return QStringLiteral("Error: Got no reply from device.\nPlease try again").toUtf8();
}
