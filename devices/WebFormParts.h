#pragma once

#include <QByteArray>
#include <QHttpPart>
#include <QNetworkRequest>
#include <QString>

class QFile;
class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkReply;

// The multipart/form-data pieces of the web-interface uploads: named text parts, file parts streamed
// from an open file, and the request's Content-Type with the body's boundary.
class WebFormParts
{
public:
    // A part "form-data; name=\"<name>\"" whose body is the given bytes.
    static QHttpPart textPart(const QByteArray& name, const QByteArray& body);
    // A part "form-data; name=\"<name>\"; filename=\"<file name without directory>\"" with Content-Type
    // "application/octet-stream", its body streamed from the open file.
    static QHttpPart filePart(const QByteArray& name, QFile* file);
    // Sets "multipart/form-data; boundary=<boundary>" on the request.
    static void setContentType(QNetworkRequest& request, const QHttpMultiPart* body);
    // An empty form-data body owning the file at path, opened for reading (*file points to it); null
    // when the file cannot be opened.
    static QHttpMultiPart* openBody(const QString& path, QFile** file);
    // Posts the body with its Content-Type; the body (and the file it owns) lives until the reply is
    // released.
    static QNetworkReply* post(QNetworkAccessManager* manager, QNetworkRequest request, QHttpMultiPart* body);
    // The text shown when the file to upload cannot be opened.
    static QByteArray couldNotOpenText(const QString& path);
    // The text every web-interface window shows when a request fails.
    static QByteArray noReplyText();
};
