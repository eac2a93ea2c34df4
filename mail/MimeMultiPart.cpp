/*
 * Writes several parts as one body with a delimiter line before each. prepareToWrite renders the
 * parts into memory and settles the boundary, and writeContent then sends those stored bytes. The
 * order matters, because the header written between the two steps already names the boundary.
 */
#include "MimeMultiPart.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QRandomGenerator>

namespace {
// Indexed by MultiPartType, so the order must match the enum.
const char* const multiPartTypes[] = {"multipart/mixed",    "multipart/digest", "multipart/alternative",
                                      "multipart/related",  "multipart/report", "multipart/signed",
                                      "multipart/encrypted"};
}

MimeMultiPart::MimeMultiPart(MultiPartType type)
{
    setMimeType(type);
    m_encoding = _8Bit;
    m_boundaryByte = static_cast<quint8>(QRandomGenerator::global()->generate() & 0xFF);
    m_boundary = boundaryFor(m_boundaryByte);
}

MimeMultiPart::~MimeMultiPart() = default;

void MimeMultiPart::setMimeType(MultiPartType type)
{
    m_type = type;
    // A value outside the enum is written as "multipart/related".
    const int index =
        (type >= Mixed && type <= Encrypted) ? static_cast<int>(type) : static_cast<int>(Related);
    m_contentType = QString::fromLatin1(multiPartTypes[index]);
}

void MimeMultiPart::addPart(MimePart* part)
{
    if (part)
        m_parts.append(part);
}

QString MimeMultiPart::boundaryFor(quint8 byte)
{
    const char data = static_cast<char>(byte);
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray(&data, 1), QCryptographicHash::Md5).toHex());
}

void MimeMultiPart::prepareToWrite()
{
    // A boundary comes from only 256 values, so a nested multipart or a body
    // may carry the same one, which would cut the mail apart for every reader.
    // The parts are rendered first and the boundary moves on until it occurs
    // in none of them.
    m_rendered.clear();
    for (MimePart* part : qAsConst(m_parts)) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        part->writeToDevice(&buffer);
        m_rendered.append(buffer.data());
    }
    // The byte wraps from 255 to 0, so 256 attempts try each possible boundary once, whatever the
    // random start.
    for (int attempt = 0; attempt < 256; ++attempt) {
        const QByteArray delimiter = "--" + m_boundary.toLatin1();
        bool clash = false;
        for (const QByteArray& rendered : qAsConst(m_rendered)) {
            // Searches the whole rendering, nested headers and bodies included, not just the
            // starts of lines.
            if (rendered.contains(delimiter)) {
                clash = true;
                break;
            }
        }
        if (!clash)
            return;
        ++m_boundaryByte;
        m_boundary = boundaryFor(m_boundaryByte);
    }
}

void MimeMultiPart::writeContent(QIODevice* device)
{
    const QByteArray boundary = m_boundary.toLatin1();
    for (const QByteArray& rendered : qAsConst(m_rendered)) {
        device->write("--" + boundary + "\r\n");
        // Each rendered part ends with CR LF, which puts the next delimiter at the start of a
        // line.
        device->write(rendered);
    }
    device->write("--" + boundary + "--\r\n");
    // Frees the copies; another writing renders the parts again in prepareToWrite.
    m_rendered.clear();
}
