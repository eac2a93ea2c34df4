#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// One MIME body part: its header fields, its content and how the content is
// encoded on its way into the mail.
class MimePart
{
public:
    enum Encoding
    {
        _7Bit = 0,
        _8Bit = 1,
        Base64 = 2,
        QuotedPrintable = 3
    };

    MimePart();
    virtual ~MimePart();
    MimePart(const MimePart&) = delete;
    MimePart& operator=(const MimePart&) = delete;

    // The whole part, header block and content, as text.
    virtual QString toString();

    // Writes the part's header block and then its content.
    void writeToDevice(QIODevice* device);

    void setHeader(const QString& header) { m_header = header; }
    void addHeaderLine(const QString& line);
    const QString& getHeader() const { return m_header; }

    void setContent(const QByteArray& content) { m_content = content; }
    const QByteArray& getContent() const { return m_content; }

    void setContentId(const QString& id) { m_contentId = id; }
    const QString& getContentId() const { return m_contentId; }
    void setContentName(const QString& name) { m_contentName = name; }
    const QString& getContentName() const { return m_contentName; }
    void setContentType(const QString& type) { m_contentType = type; }
    const QString& getContentType() const { return m_contentType; }
    void setCharset(const QString& charset) { m_charset = charset; }
    const QString& getCharset() const { return m_charset; }
    void setBoundary(const QString& boundary) { m_boundary = boundary; }
    const QString& getBoundary() const { return m_boundary; }
    void setEncoding(Encoding encoding) { m_encoding = encoding; }
    Encoding getEncoding() const { return m_encoding; }

    // The encoding the content is actually written in. Content declared 7bit
    // or 8bit that SMTP could not carry as it is (a line longer than 998
    // bytes, a NUL byte, or 8-bit bytes declared 7bit) goes quoted-printable.
    Encoding wireEncoding() const;

    // Content written as 7bit or 8bit text gets CR LF line ends throughout.
    static QByteArray toCrLf(const QByteArray& text);

protected:
    virtual void writeContent(QIODevice* device);
    // Called before the header block is built; a part may settle header
    // fields that depend on its content here.
    virtual void prepareToWrite() {}
    // Writes bytes in the given encoding, followed by the closing CR LF.
    static void writeEncoded(QIODevice* device, const QByteArray& bytes, Encoding encoding);
    // Text in quoted-printable with its line breaks kept as CR LF, then the closing CR LF.
    static void writeQuotedPrintableLines(QIODevice* device, const QByteArray& text);

    QString m_header;
    QByteArray m_content;
    QString m_contentId;
    QString m_contentName;
    QString m_contentType;
    QString m_charset;
    QString m_boundary;
    Encoding m_encoding = _7Bit;
};
