#pragma once

#include "HttpBody.h"

#include <QByteArray>
#include <QString>
#include <memory>

class QFile;

// The multipart/form-data body of a web-interface upload: named text parts and the part of the file
// to upload, streamed from the open file, and the request's Content-Type with the body's boundary.
class WebFormParts
{
public:
    ~WebFormParts();

    // A form with the file at path opened for reading; null when the file cannot be opened, with
    // *refusal (when given) set to the reason when the path names no regular file or a file larger
    // than maxSize bytes, the most the device takes.
    static std::unique_ptr<WebFormParts> open(const QString& path, qint64 maxSize,
                                              QString* refusal = nullptr);

    // A part "form-data; name=\"<name>\"" whose body is the given bytes.
    void addText(const QByteArray& name, const QByteArray& body);
    // A part "form-data; name=\"<name>\"; filename=\"<file name without directory>\"" with Content-Type
    // "application/octet-stream", its body the opened file (added once).
    void addFile(const QByteArray& name);
    // "multipart/form-data; boundary=<boundary>".
    QByteArray contentType() const;
    // The parts added so far and the closing boundary.
    HttpBody body() const;

    // The text shown when the file to upload cannot be opened, with the reason when one is known.
    static QByteArray couldNotOpenText(const QString& path, const QString& reason = QString());
    // The reason given for a file larger than the device takes.
    static QString tooLargeText(qint64 size, qint64 maxSize);
    // The text every web-interface window shows when a request fails.
    static QByteArray noReplyText();

private:
    WebFormParts();
    QByteArray partHead(const QByteArray& disposition) const;

    QByteArray m_boundary;
    std::unique_ptr<QFile> m_file;
    QString m_fileName; // without directory
    qint64 m_fileSize = 0;
    HttpBody m_body;
};
