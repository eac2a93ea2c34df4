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

std::unique_ptr<WebFormParts> WebFormParts::open(const QString& path, QString* refusal)
{
    // Looked at before it is opened: the open of a FIFO would hold the window until a writer comes,
    // and a device such as /dev/zero has no end to upload.
    const QString refused = RegularFile::refusal(path);
    if (refusal)
        *refusal = refused;
    if (!refused.isEmpty())
        return nullptr;
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return nullptr;
    std::unique_ptr<WebFormParts> form(new WebFormParts);
    form->m_file = std::move(file);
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
    const QByteArray fileName = QFileInfo(m_file->fileName()).fileName().toUtf8();
    m_body.append(partHead("form-data; name=" + quoted(name) + "; filename=" + quoted(fileName)) +
                  "Content-Type: application/octet-stream\r\n\r\n");
    m_body.append(m_file.release());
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

QByteArray WebFormParts::noReplyText()
{
    return QStringLiteral("Error: Got no reply from device.\nPlease try again").toUtf8();
}
