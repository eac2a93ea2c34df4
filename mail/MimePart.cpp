/*
 * Writes one MIME part as a header block, an empty line and the encoded body. writeToDevice drives
 * the work: it lets a subclass prepare, builds the header from the fields that are set, then calls
 * writeContent. Header and body each ask wireEncoding which encoding really applies, so the
 * content must not change between them. Text that does not fit 7bit or 8bit falls back to
 * quoted-printable line by line.
 */
#include "MimePart.h"

#include "MimeBase64Encoder.h"
#include "MimeBase64Formatter.h"
#include "MimeQPFormatter.h"
#include "MimeQpEncoder.h"

#include <QBuffer>

namespace {

// Header parameters written between quotes or after a colon must stay on
// their line: line breaks and quotes are dropped.
QString headerParameter(const QString& value, bool dropQuotes)
{
    QString clean;
    clean.reserve(value.size());
    for (const QChar c : value) {
        // Quotes are dropped only for values that are themselves written between quotes.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || (dropQuotes && c == QLatin1Char('"')))
            continue;
        clean.append(c);
    }
    return clean;
}

const char* encodingName(MimePart::Encoding encoding)
{
    switch (encoding) {
    case MimePart::_7Bit:
        return "7bit";
    case MimePart::_8Bit:
        return "8bit";
    case MimePart::Base64:
        return "base64";
    case MimePart::QuotedPrintable:
        return "quoted-printable";
    }
    return "7bit";
}

} // namespace

MimePart::MimePart() = default;

MimePart::~MimePart() = default;

void MimePart::addHeaderLine(const QString& line)
{
    // Breaks inside the line are removed, so one call adds exactly one header line.
    m_header.append(headerParameter(line, false));
    m_header.append(QStringLiteral("\r\n"));
}

QString MimePart::toString()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writeToDevice(&buffer);
    return QString::fromUtf8(buffer.data());
}

QByteArray MimePart::toCrLf(const QByteArray& text)
{
    QByteArray out;
    out.reserve(text.size() + text.size() / 16 + 2);
    for (int i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        // CR LF counts as one break, while a lone CR or LF becomes CR LF: "a\rb\n" turns into
        // "a\r\nb\r\n".
        if (c == '\r') {
            out.append("\r\n");
            if (i + 1 < text.size() && text.at(i + 1) == '\n')
                ++i;
        } else if (c == '\n') {
            out.append("\r\n");
        } else {
            out.append(c);
        }
    }
    return out;
}

MimePart::Encoding MimePart::wireEncoding() const
{
    // Base64 and quoted-printable can carry any bytes, so only 7bit and 8bit need the check below.
    if (m_encoding != _7Bit && m_encoding != _8Bit)
        return m_encoding;
    int lineLength = 0;
    for (const char c : m_content) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r' || c == '\n') {
            lineLength = 0;
            continue;
        }
        // Counts bytes without the line break: a line of 998 passes, the 999th byte forces
        // quoted-printable. A zero byte does so at once, a byte from 0x80 up only under 7bit.
        if (byte == 0 || (m_encoding == _7Bit && byte >= 0x80) || ++lineLength > 998)
            return QuotedPrintable;
    }
    return m_encoding;
}

void MimePart::writeToDevice(QIODevice* device)
{
    // Must run before the header is built, since a multipart may still change its boundary here.
    prepareToWrite();

    QString header = QStringLiteral("Content-Type: ") + headerParameter(m_contentType, false);
    if (!m_contentName.isEmpty())
        header += QStringLiteral("; name=\"") + headerParameter(m_contentName, true) + QLatin1Char('"');
    if (!m_charset.isEmpty())
        header += QStringLiteral("; charset=") + headerParameter(m_charset, false);
    if (!m_boundary.isEmpty())
        header += QStringLiteral("; boundary=") + headerParameter(m_boundary, false);
    header += QStringLiteral("\r\n");

    // Names the encoding the body will really use, which may differ from the one that was set.
    header += QStringLiteral("Content-Transfer-Encoding: ") + QLatin1String(encodingName(wireEncoding())) +
              QStringLiteral("\r\n");

    if (!m_contentId.isEmpty())
        header +=
            QStringLiteral("Content-ID: <") + headerParameter(m_contentId, false) + QStringLiteral(">\r\n");

    // Extra header lines must end with their own line break, or the empty
    // line that closes the header block would be missing.
    if (!m_header.isEmpty()) {
        header += QString::fromLatin1(toCrLf(m_header.toLatin1()));
        if (!header.endsWith(QStringLiteral("\r\n")))
            header += QStringLiteral("\r\n");
    }
    header += QStringLiteral("\r\n");

    device->write(header.toLatin1());
    writeContent(device);
}

void MimePart::writeContent(QIODevice* device)
{
    const Encoding wire = wireEncoding();
    // Only the fallback goes line by line; a part set to quoted-printable itself has its content
    // encoded in one piece.
    if (wire == QuotedPrintable && (m_encoding == _7Bit || m_encoding == _8Bit)) {
        writeQuotedPrintableLines(device, m_content);
        return;
    }
    writeEncoded(device, m_content, wire);
}

void MimePart::writeQuotedPrintableLines(QIODevice* device, const QByteArray& text)
{
    // Text that had to leave 7bit or 8bit keeps its line breaks as real CR LF
    // (RFC 2045 6.7): only each line's own bytes are encoded and folded.
    MimeQpEncoder encoder;
    // After toCrLf each LF has a CR before it, so "a\nb" splits into "a\r" and "b", and the CR is
    // cut off below.
    const QList<QByteArray> lines = toCrLf(text).split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        if (line.endsWith('\r'))
            line.chop(1);
        QByteArray encoded = encoder.encode(line);
        // White space at the end of a line may be stripped in transit.
        if (encoded.endsWith(' ')) {
            // Replaced before the folding, so that the formatter sees the two extra characters.
            encoded.chop(1);
            encoded.append("=20");
        }
        {
            MimeQPFormatter formatter(device);
            formatter.write(encoded);
        }
        // The last piece gets its break after the loop, which ends the body.
        if (i + 1 < lines.size())
            device->write("\r\n");
    }
    device->write("\r\n");
}

void MimePart::writeEncoded(QIODevice* device, const QByteArray& bytes, Encoding encoding)
{
    switch (encoding) {
    case _7Bit:
    case _8Bit:
        device->write(toCrLf(bytes));
        break;
    case Base64: {
        MimeBase64Encoder encoder;
        // This formatter ends its last line itself, so the break after the switch adds an empty
        // line.
        MimeBase64Formatter formatter(device);
        formatter.write(encoder.encode(bytes));
        break;
    }
    case QuotedPrintable: {
        MimeQpEncoder encoder;
        MimeQPFormatter formatter(device);
        formatter.write(encoder.encode(bytes));
        break;
    }
    }
    // Ends the body in each encoding, so that a following boundary starts on a line of its own.
    device->write("\r\n");
}
