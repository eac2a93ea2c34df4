#pragma once

#include "MailAddress.h"
#include "MimePart.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QStringList>

class QIODevice;
class MimeMultiPart;

// One mail: sender, recipients, subject and the content part, written with
// its header block to any device (the SMTP client's data step).
class MimeMessage : public QObject
{
    Q_OBJECT
public:
    enum RecipientType
    {
        To = 0,
        Cc = 1,
        Bcc = 2
    };

    // With auto content the message's content is a "multipart/related" part
    // that addPart fills; without it the message has no content part.
    explicit MimeMessage(bool createAutoMimeContent = true, QObject* parent = nullptr);
    ~MimeMessage() override;

    void setSender(const MailAddress& sender) { m_sender = sender; }
    const MailAddress& getSender() const { return m_sender; }
    void addRecipient(const MailAddress& recipient, int type = To);
    const QList<MailAddress>& getRecipients(int type = To) const;
    void setSubject(const QString& subject) { m_subject = subject; }
    const QString& getSubject() const { return m_subject; }
    // An extra header line ("Name: value"), written after the subject.
    void addHeader(const QString& line) { m_headers.append(line); }
    const QStringList& getHeaders() const { return m_headers; }
    void setHeaderEncoding(MimePart::Encoding encoding) { m_headerEncoding = encoding; }
    MimePart::Encoding getHeaderEncoding() const { return m_headerEncoding; }

    // Adds a body part (not owned) when the content is a multipart.
    void addPart(MimePart* part);
    MimePart* getContent() const { return m_content; }

    void writeToDevice(QIODevice* device);
    virtual QString toString();

    // Header text after its field name, beginning with a blank: plain when it
    // is short printable ASCII under the 8bit header encoding, otherwise as
    // encoded words, folded so no line grows too long. Line breaks can never
    // reach the header as such.
    static QString encodeHeaderText(const QString& text, MimePart::Encoding encoding);
    // " name <address>", or " <address>" without a name.
    static QString formatMailAddress(const MailAddress& address, MimePart::Encoding encoding);
    // The "Date" field value of RFC 5322 for the given time ("Sat, 12 Dec 2026 15:15:11 +0100").
    static QString dateFieldValue(const QDateTime& time);
    // A new, unique "Message-ID" field value on the domain of the given address
    // ("localhost" when the address has none that can stand there).
    static QString newMessageId(const QString& senderAddress);

private:
    QDateTime m_date;
    QString m_messageId;
    MailAddress m_sender;
    QList<MailAddress> m_to;
    QList<MailAddress> m_cc;
    QList<MailAddress> m_bcc;
    QString m_subject;
    QStringList m_headers;
    MimePart* m_content = nullptr;
    bool m_ownsContent = false;
    MimePart::Encoding m_headerEncoding = MimePart::_8Bit;
};
