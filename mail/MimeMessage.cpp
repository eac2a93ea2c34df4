#include "MimeMessage.h"

#include "MimeMultiPart.h"

#include <QBuffer>
#include <QLocale>
#include <QRegularExpression>
#include <QUuid>

namespace {

// Longest header text written as it is; beyond it a line could pass the
// 998-octet limit of a mail line.
constexpr int maxPlainHeaderText = 900;
// Sizes of one encoded word: 60 characters at most, so that a word and its
// field name fit a 78-character header line.
constexpr int bytesPerBase64Word = 36;
constexpr int charsPerQWord = 48;

bool isPlainHeaderText(const QString& text)
{
    if (text.size() > maxPlainHeaderText)
        return false;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    }
    return true;
}

// Splits UTF-8 bytes into chunks of at most maxBytes without cutting a
// character apart.
QList<QByteArray> utf8Chunks(const QByteArray& utf8, int maxBytes)
{
    QList<QByteArray> chunks;
    int start = 0;
    while (start < utf8.size()) {
        int end = qMin(start + maxBytes, utf8.size());
        while (end < utf8.size() && end > start + 1 &&
               (static_cast<unsigned char>(utf8.at(end)) & 0xC0) == 0x80)
            --end;
        chunks.append(utf8.mid(start, end - start));
        start = end;
    }
    return chunks;
}

// The "Q" form of RFC 2047, restricted to the characters allowed in every
// header position (phrases included).
QByteArray qEncodeWord(const QByteArray& bytes)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    QByteArray out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == ' ') {
            out.append('_');
        } else if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                   (byte >= '0' && byte <= '9') || byte == '!' || byte == '*' || byte == '+' || byte == '-' ||
                   byte == '/') {
            out.append(c);
        } else {
            out.append('=');
            out.append(hexDigits[byte >> 4]);
            out.append(hexDigits[byte & 0x0F]);
        }
    }
    return out;
}

QString encodedWords(const QString& text, MimePart::Encoding encoding)
{
    QStringList words;
    if (encoding == MimePart::QuotedPrintable) {
        QByteArray word;
        for (int i = 0; i < text.size(); ++i) {
            // One character at a time, so a word never ends inside one.
            const int length = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
            const QByteArray encoded = qEncodeWord(text.mid(i, length).toUtf8());
            i += length - 1;
            if (word.size() + encoded.size() > charsPerQWord) {
                words.append(QStringLiteral("=?utf-8?Q?") + QString::fromLatin1(word) + QStringLiteral("?="));
                word.clear();
            }
            word.append(encoded);
        }
        if (!word.isEmpty())
            words.append(QStringLiteral("=?utf-8?Q?") + QString::fromLatin1(word) + QStringLiteral("?="));
    } else {
        for (const QByteArray& chunk : utf8Chunks(text.toUtf8(), bytesPerBase64Word))
            words.append(QStringLiteral("=?utf-8?B?") + QString::fromLatin1(chunk.toBase64()) +
                         QStringLiteral("?="));
    }
    // Folding white space between encoded words: each word on a line of its own.
    return QLatin1Char(' ') + words.join(QStringLiteral("\r\n "));
}

bool needsQuoting(const QString& name)
{
    static const QString specials = QStringLiteral("()<>[]:;@\\,.\"");
    for (const QChar c : name) {
        if (specials.contains(c))
            return true;
    }
    return false;
}

QString quoted(const QString& name)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : name) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out.append(QLatin1Char('\\'));
        out.append(c);
    }
    out.append(QLatin1Char('"'));
    return out;
}

QString joinedAddresses(const QList<MailAddress>& list, MimePart::Encoding encoding)
{
    QStringList formatted;
    for (const MailAddress& address : list)
        formatted.append(MimeMessage::formatMailAddress(address, encoding));
    return formatted.join(QLatin1Char(','));
}

} // namespace

MimeMessage::MimeMessage(bool createAutoMimeContent, QObject* parent) : QObject(parent)
{
    if (createAutoMimeContent) {
        m_content = new MimeMultiPart(MimeMultiPart::Related);
        m_ownsContent = true;
    }
}

MimeMessage::~MimeMessage()
{
    if (m_ownsContent)
        delete m_content;
}

void MimeMessage::addRecipient(const MailAddress& recipient, int type)
{
    switch (type) {
    case To:
        m_to.append(recipient);
        break;
    case Cc:
        m_cc.append(recipient);
        break;
    case Bcc:
        m_bcc.append(recipient);
        break;
    default:
        break;
    }
}

const QList<MailAddress>& MimeMessage::getRecipients(int type) const
{
    switch (type) {
    case Cc:
        return m_cc;
    case Bcc:
        return m_bcc;
    default:
        return m_to;
    }
}

void MimeMessage::addPart(MimePart* part)
{
    if (auto* multi = dynamic_cast<MimeMultiPart*>(m_content))
        multi->addPart(part);
}

QString MimeMessage::encodeHeaderText(const QString& text, MimePart::Encoding encoding)
{
    if (text.isEmpty())
        return QString();
    switch (encoding) {
    case MimePart::Base64:
    case MimePart::QuotedPrintable:
        return encodedWords(text, encoding);
    default:
        if (isPlainHeaderText(text))
            return QLatin1Char(' ') + text;
        return encodedWords(text, MimePart::Base64);
    }
}

QString MimeMessage::formatMailAddress(const MailAddress& address, MimePart::Encoding encoding)
{
    QString name;
    const QString& rawName = address.getName();
    if (!rawName.isEmpty()) {
        const bool plain = (encoding != MimePart::Base64 && encoding != MimePart::QuotedPrintable) &&
                           isPlainHeaderText(rawName);
        // A name with "," or "<" in it would otherwise read as more addresses.
        if (plain && needsQuoting(rawName))
            name = QLatin1Char(' ') + quoted(rawName);
        else
            name = encodeHeaderText(rawName, encoding);
    }
    return name + QStringLiteral(" <") + address.cleanAddress() + QLatin1Char('>');
}

QString MimeMessage::dateFieldValue(const QDateTime& time)
{
    const int offsetMinutes = time.offsetFromUtc() / 60;
    const int absolute = qAbs(offsetMinutes);
    // Day and month names are the English ones of RFC 5322, whatever the locale.
    return QLocale::c().toString(time, QStringLiteral("ddd, d MMM yyyy hh:mm:ss ")) +
           (offsetMinutes < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1%2")
               .arg(absolute / 60, 2, 10, QLatin1Char('0'))
               .arg(absolute % 60, 2, 10, QLatin1Char('0'));
}

QString MimeMessage::newMessageId(const QString& senderAddress)
{
    static const QRegularExpression domainPattern(QStringLiteral("^[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)*$"));
    const int at = senderAddress.lastIndexOf(QLatin1Char('@'));
    QString domain = at >= 0 ? senderAddress.mid(at + 1).trimmed() : QString();
    if (!domainPattern.match(domain).hasMatch())
        domain = QStringLiteral("localhost");
    return QLatin1Char('<') + QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('@') + domain +
           QLatin1Char('>');
}

void MimeMessage::writeToDevice(QIODevice* device)
{
    QString header;
    // RFC 5322 asks every message for its origination date; the identifier
    // lets mail clients thread and deduplicate the reports. Both are fixed at
    // the first writing, so the message stays one message however often it is written.
    if (m_messageId.isEmpty()) {
        m_date = QDateTime::currentDateTime();
        m_messageId = newMessageId(m_sender.cleanAddress());
    }
    header += QStringLiteral("Date: ") + dateFieldValue(m_date) + QStringLiteral("\r\n");
    header += QStringLiteral("Message-ID: ") + m_messageId + QStringLiteral("\r\n");
    header +=
        QStringLiteral("From:") + formatMailAddress(m_sender, m_headerEncoding) + QStringLiteral("\r\n");
    header += QStringLiteral("To:") + joinedAddresses(m_to, m_headerEncoding) + QStringLiteral("\r\n");
    if (!m_cc.isEmpty())
        header += QStringLiteral("Cc:") + joinedAddresses(m_cc, m_headerEncoding) + QStringLiteral("\r\n");
    header +=
        QStringLiteral("Subject: ") + encodeHeaderText(m_subject, m_headerEncoding) + QStringLiteral("\r\n");
    for (const QString& line : qAsConst(m_headers)) {
        QString clean = line;
        clean.remove(QLatin1Char('\r'));
        clean.remove(QLatin1Char('\n'));
        header += clean + QStringLiteral("\r\n");
    }
    header += QStringLiteral("MIME-Version: 1.0\r\n");
    // Without a content part the mail still needs the empty line that ends
    // its header block.
    if (!m_content)
        header += QStringLiteral("\r\n");
    device->write(header.toLocal8Bit());
    if (m_content)
        m_content->writeToDevice(device);
}

QString MimeMessage::toString()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writeToDevice(&buffer);
    return QString::fromLocal8Bit(buffer.data());
}
