#include "WebFormParts.h"

#include "RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {
// A header value in double quotes; a quote or line break in a file name would end the header early.
QByteArray quoted(const QByteArray& text)
{
    QByteArray safe = text;
    safe.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + safe + '"';
}
} // namespace

WebFormParts::WebFormParts()
{
    // Random, so that no file's content can hold the line that ends its part.
    QByteArray random(24, Qt::Uninitialized);
    for (char& byte : random)
        byte = char(QRandomGenerator::global()->bounded(256));
    m_boundary = "orvinet-boundary-" + random.toHex();
}

WebFormParts::~WebFormParts() = default;

std::unique_ptr<WebFormParts> WebFormParts::open(const QString& path, qint64 maxSize, QString* refusal)
{
    // Looked at as it is opened, through the descriptor: the open of a FIFO would hold the window
    // until a writer comes, a device such as /dev/zero has no end to upload, and a file larger than
    // the device takes would be sent whole before the device could refuse it.
    auto file = std::make_unique<QFile>();
    const RegularFile::Outcome outcome = RegularFile::openForReading(*file, path, maxSize);
    QString refused = outcome.reason;
    if (outcome.status == RegularFile::Status::TooLarge)
        refused = tooLargeText(outcome.size, maxSize);
    if (refusal)
        *refusal = refused;
    if (!outcome.opened())
        return nullptr;
    std::unique_ptr<WebFormParts> form(new WebFormParts);
    form->m_file = std::move(file);
    form->m_fileName = QFileInfo(path).fileName();
    form->m_fileSize = outcome.size;
    return form;
}

QByteArray WebFormParts::partHead(const QByteArray& disposition) const
{
    return "--" + m_boundary + "\r\nContent-Disposition: " + disposition + "\r\n";
}

void WebFormParts::addText(const QByteArray& name, const QByteArray& body)
{
    m_body.append(partHead("form-data; name=" + quoted(name)) + "\r\n" + body + "\r\n");
}

void WebFormParts::addFile(const QByteArray& name)
{
    if (!m_file)
        return;
    const QByteArray fileName = m_fileName.toUtf8();
    m_body.append(partHead("form-data; name=" + quoted(name) + "; filename=" + quoted(fileName)) +
                  "Content-Type: application/octet-stream\r\n\r\n");
    // The size that was checked: a file that grows meanwhile is not sent beyond it.
    m_body.append(m_file.release(), m_fileSize);
    m_body.append(QByteArrayLiteral("\r\n"));
}

QByteArray WebFormParts::contentType() const
{
    return "multipart/form-data; boundary=" + m_boundary;
}

HttpBody WebFormParts::body() const
{
    HttpBody body = m_body;
    body.append("--" + m_boundary + "--\r\n");
    return body;
}

QByteArray WebFormParts::couldNotOpenText(const QString& path, const QString& reason)
{
    const QString text = QStringLiteral("Could not open file %1").arg(path);
    return (reason.isEmpty() ? text : QStringLiteral("%1: %2").arg(text, reason)).toUtf8();
}

QString WebFormParts::tooLargeText(qint64 size, qint64 maxSize)
{
    return QStringLiteral("it is %1 bytes, more than the %2 MiB the device can take")
        .arg(size)
        .arg(maxSize / (1024 * 1024));
}

QByteArray WebFormParts::noReplyText()
{
    return QStringLiteral("Error: Got no reply from device.\nPlease try again").toUtf8();
}
