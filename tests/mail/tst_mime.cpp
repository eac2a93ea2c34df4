// The MIME message model: header lines, part headers, the transfer
// encodings and their line formatting, and the structure of a written mail.

#include "MailAddress.h"
#include "MimeBase64Encoder.h"
#include "MimeBase64Formatter.h"
#include "MimeHtml.h"
#include "MimeMessage.h"
#include "MimeMultiPart.h"
#include "MimeQPFormatter.h"
#include "MimeQpEncoder.h"
#include "MimeText.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Writes into memory, so the tests can compare exact bytes. The buffer has to be open before
// writeToDevice gets it, and the returned array outlives the buffer.
QByteArray written(MimeMessage& message)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    message.writeToDevice(&buffer);
    return buffer.data();
}

QByteArray written(MimePart& part)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    part.writeToDevice(&buffer);
    return buffer.data();
}

// The header block of a written mail, one entry per line (without CR LF).
QList<QByteArray> headerLines(const QByteArray& mail)
{
    // The first blank line ends the header. If there is none, end is -1 and left(-1) returns the
    // whole mail, so all of it is then treated as header.
    const int end = mail.indexOf("\r\n\r\n");
    return mail.left(end).split('\n');
}

// Returns the first line that begins with the name and a colon, matched by case, or an empty array
// if there is none. Folded continuation lines are not joined to it, so it suits only fields that
// fit on one line.
QByteArray headerLine(const QByteArray& mail, const QByteArray& name)
{
    for (QByteArray line : headerLines(mail)) {
        // Splitting at LF leaves the CR on the lines that had one.
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith(name + ':'))
            return line;
    }
    return QByteArray();
}

// RFC 2047 words back to text, so tests compare what a reader sees.
QString decodeWords(const QByteArray& value)
{
    static const QRegularExpression word(QStringLiteral("=\\?utf-8\\?([BQ])\\?([^?]*)\\?="));
    QByteArray bytes;
    QString unfolded = QString::fromLatin1(value);
    // A line break and blank between two encoded words belong to the folding, not to the text, so
    // the words are joined directly.
    unfolded.replace(QStringLiteral("?=\r\n =?"), QStringLiteral("?==?"));
    auto it = word.globalMatch(unfolded);
    // A value without encoded words is returned unchanged, which headerInjection uses to tell
    // plain subjects from encoded ones.
    if (!it.hasNext())
        return QString::fromLatin1(value);
    // The bytes of all words are collected first and decoded as UTF-8 once at the end, so a
    // character whose bytes fall into two words still comes out whole. Plain text between words is
    // not collected.
    while (it.hasNext()) {
        const auto match = it.next();
        const QByteArray text = match.captured(2).toLatin1();
        if (match.captured(1) == QLatin1String("B")) {
            bytes += QByteArray::fromBase64(text);
        } else {
            for (int i = 0; i < text.size(); ++i) {
                // In the Q form an underscore stands for a blank and "=3A" for the byte 0x3A, a
                // colon. The extra step of 2 skips the hex digits, and the loop itself skips the
                // "=".
                if (text.at(i) == '_') {
                    bytes += ' ';
                } else if (text.at(i) == '=') {
                    bytes += static_cast<char>(text.mid(i + 1, 2).toInt(nullptr, 16));
                    i += 2;
                } else {
                    bytes += text.at(i);
                }
            }
        }
    }
    return QString::fromUtf8(bytes);
}

// Reverses quoted-printable so a test can compare the result with its input. An escape that is not
// hexadecimal gives a marker text instead of bytes, so the comparison fails with a visible reason.
QByteArray qpDecode(const QByteArray& encoded)
{
    QByteArray out;
    for (int i = 0; i < encoded.size(); ++i) {
        const char c = encoded.at(i);
        if (c != '=') {
            out += c;
            continue;
        }
        // "=" before CR LF is a soft break: it only wraps the encoded line and adds nothing to the
        // output.
        if (encoded.mid(i + 1, 2) == "\r\n") {
            i += 2;
            continue;
        }
        bool ok = false;
        out += static_cast<char>(encoded.mid(i + 1, 2).toInt(&ok, 16));
        if (!ok)
            return "<broken escape>";
        i += 2;
    }
    return out;
}

} // namespace

// Each slot with a _data partner runs once per row of that partner's table, and the other slots
// run once. Nearly all tests set up a message or part on the stack, write it to memory and compare
// the bytes, so changes in blanks, field order or line ends show up as failures.
class TestMime : public QObject
{
    Q_OBJECT

private slots:
    void addressLine_data();
    void addressLine();
    void recipientLines();
    void dateField_data();
    void dateField();
    void messageIdDomain_data();
    void messageIdDomain();
    void subjectLine_data();
    void subjectLine();
    void headerInjection_data();
    void headerInjection();
    void autoContentHeader();
    void multipartStructure();
    void nestedBoundaryClash();
    void textBody_data();
    void textBody();
    void qpEncoder_data();
    void qpEncoder();
    void qpFormatterLines();
    void base64Content_data();
    void base64Content();
    void partHeaderFields();
    void messageWithoutContent();
};

void TestMime::addressLine_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("name");
    // Encodings are passed as int and cast back in the test, so the column needs no metatype for
    // the enum.
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("name") << "a@korvale.example"
                          << "Stage Left" << int(MimePart::_8Bit)
                          << QByteArray("From: Stage Left <a@korvale.example>");
    QTest::newRow("no name") << "a@korvale.example"
                             << "" << int(MimePart::_8Bit) << QByteArray("From: <a@korvale.example>");
    // A bare comma separates mailboxes in an address field, so an unquoted "Doe, Jane" would read
    // as two entries.
    QTest::newRow("comma in name is quoted")
        << "a@korvale.example"
        << "Doe, Jane" << int(MimePart::_8Bit) << QByteArray("From: \"Doe, Jane\" <a@korvale.example>");
    // Inside the quoted name each quote gets a backslash; otherwise the name would end at the
    // first inner quote.
    QTest::newRow("quote in name is escaped") << "a@korvale.example"
                                              << "The \"Rig\"" << int(MimePart::_8Bit)
                                              << QByteArray("From: \"The \\\"Rig\\\"\" <a@korvale.example>");
    // Only the name becomes an encoded word, while the address stays readable. "Rig" is three
    // bytes, hence exactly four base64 characters and no padding.
    QTest::newRow("base64 header encoding")
        << "a@korvale.example"
        << "Rig" << int(MimePart::Base64) << QByteArray("From: =?utf-8?B?Umln?= <a@korvale.example>");
    // The CR LF is dropped and the rest stays inside the angle brackets, so "Bcc:" does not begin
    // a line of its own.
    QTest::newRow("address with line break")
        << "a@korvale.example\r\nBcc: x@evil.example"
        << "" << int(MimePart::_8Bit) << QByteArray("From: <a@korvale.exampleBcc: x@evil.example>");
}

void TestMime::addressLine()
{
    QFETCH(QString, address);
    QFETCH(QString, name);
    QFETCH(int, encoding);
    QFETCH(QByteArray, line);

    MimeMessage message(true);
    message.setHeaderEncoding(MimePart::Encoding(encoding));
    message.setSender(MailAddress(address, name));
    QCOMPARE(headerLine(written(message), "From"), line);
}

void TestMime::recipientLines()
{
    MimeMessage message(true);
    QByteArray mail = written(message);
    // With no recipients the To field is still written, with nothing after the colon, while Cc is
    // left out altogether.
    QCOMPARE(headerLine(mail, "To"), QByteArray("To:"));
    QVERIFY(headerLine(mail, "Cc").isEmpty());

    message.addRecipient(MailAddress(QStringLiteral("a@korvale.example")));
    message.addRecipient(MailAddress(QStringLiteral("b@korvale.example")), MimeMessage::To);
    message.addRecipient(MailAddress(QStringLiteral("c@korvale.example"), QStringLiteral("C")),
                         MimeMessage::Cc);
    message.addRecipient(MailAddress(QStringLiteral("hidden@korvale.example")), MimeMessage::Bcc);
    // 3 is none of the three recipient types, so the address is dropped: the To list still has two
    // entries below.
    message.addRecipient(MailAddress(QStringLiteral("ignored@korvale.example")), 3);
    mail = written(message);
    QCOMPARE(headerLine(mail, "To"), QByteArray("To: <a@korvale.example>, <b@korvale.example>"));
    QCOMPARE(headerLine(mail, "Cc"), QByteArray("Cc: C <c@korvale.example>"));
    // Bcc recipients stay readable through getRecipients but must not show up in the written mail,
    // or the other readers would see them.
    QVERIFY(!mail.contains("hidden@"));
    QVERIFY(!mail.contains("ignored@"));
    QCOMPARE(message.getRecipients(MimeMessage::To).size(), 2);
    QCOMPARE(message.getRecipients(MimeMessage::Cc).size(), 1);
    QCOMPARE(message.getRecipients(MimeMessage::Bcc).size(), 1);
    // Reading with an unknown type gives two entries, as many as the To list holds, whereas adding
    // with an unknown type stores nothing.
    QCOMPARE(message.getRecipients(7).size(), 2);

    // Header order: Date and Message-ID first, as RFC 5322 asks them of every message.
    QList<QByteArray> names;
    for (const QByteArray& line : headerLines(mail))
        names.append(line.left(line.indexOf(':')));
    QCOMPARE(names, (QList<QByteArray>{"Date", "Message-ID", "From", "To", "Cc", "Subject", "MIME-Version",
                                       "Content-Type", "Content-Transfer-Encoding"}));
    // Without a sender the identifier stands on "localhost"; written again, the mail is the same.
    QVERIFY(headerLine(mail, "Message-ID").endsWith("@localhost>"));
    // This holds only if Date and Message-ID are kept between writes, since newMessageId gives a
    // different value on each call.
    QCOMPARE(written(message), mail);
}

void TestMime::dateField_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("value");
    QTest::newRow("UTC") << QDateTime(QDate(2026, 12, 12), QTime(15, 15, 11), Qt::UTC)
                         << "Sat, 12 Dec 2026 15:15:11 +0000";
    // Day 2 has no leading zero, while hour, minute and second are padded to two digits. 3600
    // seconds become +0100.
    QTest::newRow("east, single-digit day")
        << QDateTime(QDate(2025, 3, 2), QTime(9, 4, 5), Qt::OffsetFromUTC, 3600)
        << "Sun, 2 Mar 2025 09:04:05 +0100";
    // 3 * 3600 + 1800 = 12600 seconds is three and a half hours. The minus sign covers hours and
    // minutes together, giving -0330.
    QTest::newRow("west, half hour") << QDateTime(QDate(2025, 7, 31), QTime(23, 59, 59), Qt::OffsetFromUTC,
                                                  -(3 * 3600 + 1800))
                                     << "Thu, 31 Jul 2025 23:59:59 -0330";
}

void TestMime::dateField()
{
    QFETCH(QDateTime, time);
    QFETCH(QString, value);
    // A default-constructed QLocale copies the current default, so it has to be taken before
    // setDefault changes it.
    const QLocale previous;
    // Mail dates need English day and month names. Under a German default, a formatter that used
    // the locale would write other names and fail here.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(MimeMessage::dateFieldValue(time), value);
    QLocale::setDefault(previous);
}

void TestMime::messageIdDomain_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("domain");
    QTest::newRow("plain") << "rdmlog@korvale.example"
                           << "korvale.example";
    QTest::newRow("no domain") << "rdmlog"
                               << "localhost";
    QTest::newRow("empty") << ""
                           << "localhost";
    // A blank or ">" cannot stand in the identifier, as ">" would end it early, so the whole
    // domain gives way to "localhost".
    QTest::newRow("bad characters") << "a@ko rv>ale"
                                    << "localhost";
    QTest::newRow("two at signs") << "a@b@mail.example"
                                  << "mail.example";
}

void TestMime::messageIdDomain()
{
    QFETCH(QString, sender);
    QFETCH(QString, domain);
    const QString first = MimeMessage::newMessageId(sender);
    // Only the frame and the domain can be checked, because the part before the at sign changes
    // with each call.
    QVERIFY2(first.startsWith(QLatin1Char('<')) &&
                 first.endsWith(QLatin1Char('@') + domain + QLatin1Char('>')),
             qPrintable(first));
    QVERIFY(first != MimeMessage::newMessageId(sender));
}

void TestMime::subjectLine_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QByteArray>("line");

    // One blank belongs to the "Subject: " label and another is put before a non-empty subject.
    // The empty row shows the label's blank alone.
    QTest::newRow("8bit: two blanks") << "Test mail: Orvinet Monitor" << int(MimePart::_8Bit)
                                      << QByteArray("Subject:  Test mail: Orvinet Monitor");
    QTest::newRow("empty") << "" << int(MimePart::_8Bit) << QByteArray("Subject: ");
    QTest::newRow("base64") << "Hi" << int(MimePart::Base64) << QByteArray("Subject:  =?utf-8?B?SGk=?=");
    // The blank turns into an underscore and the colon, byte 0x3A, into "=3A".
    QTest::newRow("quoted-printable")
        << "a b:c" << int(MimePart::QuotedPrintable) << QByteArray("Subject:  =?utf-8?Q?a_b=3Ac?=");
    // Left as they are, "?" could end the encoded word, "=" would start an escape and "_" would be
    // read back as a blank.
    QTest::newRow("quoted-printable, ? and _ escaped")
        << "?=_" << int(MimePart::QuotedPrintable) << QByteArray("Subject:  =?utf-8?Q?=3F=3D=5F?=");
}

void TestMime::subjectLine()
{
    QFETCH(QString, subject);
    QFETCH(int, encoding);
    QFETCH(QByteArray, line);

    MimeMessage message(true);
    message.setHeaderEncoding(MimePart::Encoding(encoding));
    message.setSubject(subject);
    QCOMPARE(headerLine(written(message), "Subject"), line);
}

void TestMime::headerInjection_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("encoding");

    // The test expects the subject back with its line break, so the break has to travel inside an
    // encoded word.
    QTest::newRow("CR LF in subject") << "Report\r\nBcc: x@evil.example"
                                      << "N" << int(MimePart::_8Bit);
    QTest::newRow("LF in subject") << "Report\nBcc: x@evil.example"
                                   << "N" << int(MimePart::_8Bit);
    QTest::newRow("CR LF in name") << "S"
                                   << "Ops\r\nBcc: x@evil.example" << int(MimePart::_8Bit);
    QTest::newRow("non-ASCII subject") << "Bühne ✓ Licht"
                                       << "N" << int(MimePart::_8Bit);
    QTest::newRow("non-ASCII name") << "S"
                                    << "Zoë Ångström" << int(MimePart::_8Bit);
    // Each é is two UTF-8 bytes and each byte takes three characters, so 300 of them make 1800
    // characters, which must be spread over many encoded words.
    QTest::newRow("long non-ASCII subject, Q")
        << QString(300, QChar(0x00E9)) << "N" << int(MimePart::QuotedPrintable);
    // Plain ASCII needs no encoding for its characters, but 2000 letters without a blank offer no
    // place to fold. Only splitting them into encoded words keeps the lines within 78.
    QTest::newRow("long ASCII subject") << QString(2000, QLatin1Char('s')) << "N" << int(MimePart::_8Bit);
    // 120 check marks of three bytes plus "abc" make 363 bytes, or 484 base64 characters, again
    // far more than one line holds.
    QTest::newRow("long mixed subject, base64")
        << QString(120, QChar(0x2713)) + QStringLiteral("abc") << "N" << int(MimePart::Base64);
}

void TestMime::headerInjection()
{
    QFETCH(QString, subject);
    QFETCH(QString, name);
    QFETCH(int, encoding);

    MimeMessage message(true);
    message.setHeaderEncoding(MimePart::Encoding(encoding));
    message.setSender(MailAddress(QStringLiteral("a@korvale.example"), name));
    message.setSubject(subject);
    const QByteArray mail = written(message);
    // Adding 2 keeps the CR LF of the last header line, so the loop below finds an end for every
    // line.
    const QByteArray head = mail.left(mail.indexOf("\r\n\r\n") + 2);

    // Every header line is ASCII, ends in CR LF, starts a field or continues
    // one with a blank, and stays well within the mail line limit.
    int start = 0;
    while (start < head.size()) {
        const int end = head.indexOf("\r\n", start);
        QVERIFY(end >= 0);
        const QByteArray line = head.mid(start, end - start);
        QVERIFY2(!line.contains('\r') && !line.contains('\n'), line.constData());
        // 78 counts the characters of the line without its CR LF.
        QVERIFY2(line.size() <= 78, line.left(40).constData());
        // Where char is signed, bytes from 0x80 up are negative and would pass a plain comparison,
        // hence the cast.
        for (const char c : line)
            QVERIFY(static_cast<unsigned char>(c) < 0x80);
        QVERIFY2(!line.startsWith("Bcc"), line.constData());
        start = end + 2;
    }

    // Unfolded and decoded, the reader gets the text back (line breaks aside).
    QByteArray subjectValue = head.mid(head.indexOf("Subject: ") + 9);
    subjectValue = subjectValue.left(subjectValue.indexOf("\r\nMIME-Version"));
    QString expected = subject;
    // If decoding changes nothing, the subject was written plainly and is compared as it stands;
    // otherwise the decoded text must match. Trimming removes the second blank before the subject.
    if (decodeWords(subjectValue.trimmed()) != subjectValue.trimmed())
        QCOMPARE(decodeWords(subjectValue.trimmed()), expected);
    else
        QCOMPARE(QString::fromLatin1(subjectValue.trimmed()), expected);
}

void TestMime::autoContentHeader()
{
    // Passing true gives the message a multipart/related content from the start;
    // messageWithoutContent covers false.
    MimeMessage message(true);
    const QByteArray mail = written(message);
    const QRegularExpression header(
        QStringLiteral("MIME-Version: 1.0\r\n"
                       "Content-Type: multipart/related; boundary=([0-9a-f]{32})\r\n"
                       "Content-Transfer-Encoding: 8bit\r\n\r\n"));
    const auto match = header.match(QString::fromLatin1(mail));
    QVERIFY2(match.hasMatch(), mail.constData());
    const QString boundary = match.captured(1);
    // With no parts added, the body still needs the closing delimiter, which is the boundary
    // between two pairs of dashes.
    QVERIFY(mail.endsWith("--" + boundary.toLatin1() + "--\r\n"));

    // The boundary is the MD5 of one byte.
    bool known = false;
    // The counter is an int because a quint8 would wrap from 255 to 0 and never reach 256.
    for (int byte = 0; byte < 256 && !known; ++byte)
        known = MimeMultiPart::boundaryFor(static_cast<quint8>(byte)) == boundary;
    QVERIFY(known);
}

void TestMime::multipartStructure()
{
    const struct
    {
        MimeMultiPart::MultiPartType type;
        const char* name;
    } types[] = {{MimeMultiPart::Mixed, "multipart/mixed"},
                 {MimeMultiPart::Digest, "multipart/digest"},
                 {MimeMultiPart::Alternative, "multipart/alternative"},
                 {MimeMultiPart::Related, "multipart/related"},
                 {MimeMultiPart::Report, "multipart/report"},
                 {MimeMultiPart::Signed, "multipart/signed"},
                 {MimeMultiPart::Encrypted, "multipart/encrypted"}};
    for (const auto& entry : types)
        QCOMPARE(MimeMultiPart(entry.type).getContentType(), QString::fromLatin1(entry.name));

    // The container is declared before its parts, so the parts are destroyed first. addPart gets
    // their addresses, and they must still exist when the container is written.
    MimeMultiPart multi(MimeMultiPart::Mixed);
    MimeText text(QStringLiteral("one"));
    MimeHtml html(QStringLiteral("<b>two</b>"));
    multi.addPart(&text);
    multi.addPart(&html);
    const QByteArray out = written(multi);
    const QByteArray b = multi.getBoundary().toLatin1();
    // Each part is a delimiter line, its own header, a blank line, the body and a CR LF. Parts
    // appear in the order they were added, and only the last delimiter has trailing dashes.
    QCOMPARE(out, "Content-Type: multipart/mixed; boundary=" + b +
                      "\r\n"
                      "Content-Transfer-Encoding: 8bit\r\n\r\n"
                      "--" +
                      b +
                      "\r\n"
                      "Content-Type: text/plain; charset=utf-8\r\n"
                      "Content-Transfer-Encoding: 8bit\r\n\r\n"
                      "one\r\n"
                      "--" +
                      b +
                      "\r\n"
                      "Content-Type: text/html; charset=utf-8\r\n"
                      "Content-Transfer-Encoding: 8bit\r\n\r\n"
                      "<b>two</b>\r\n"
                      "--" +
                      b + "--\r\n");
}

void TestMime::nestedBoundaryClash()
{
    // Only 256 boundaries exist, so an inner multipart may draw the outer
    // one's; the mail must still have distinct delimiters.
    MimeMultiPart outer(MimeMultiPart::Mixed);
    MimeMultiPart inner(MimeMultiPart::Alternative);
    // Sets up the clash on purpose instead of waiting for the random draw to produce it.
    inner.setBoundary(outer.getBoundary());
    MimeText text(QStringLiteral("body"));
    inner.addPart(&text);
    outer.addPart(&inner);
    const QByteArray out = written(outer);
    QVERIFY(outer.getBoundary() != inner.getBoundary());
    // The boundaries are read after writing, and the one named in the header must be the one used
    // between the parts.
    QVERIFY(
        out.startsWith("Content-Type: multipart/mixed; boundary=" + outer.getBoundary().toLatin1() + "\r\n"));
    // One part gives an opening and a closing delimiter, and the search text matches both. With a
    // shared boundary the count would be 4, and a reader would take the inner end for the outer
    // one.
    QCOMPARE(out.count(QByteArray("--" + outer.getBoundary().toLatin1())), 2);
    QCOMPARE(out.count(QByteArray("--" + inner.getBoundary().toLatin1())), 2);
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(outer.getBoundary()).hasMatch());
}

void TestMime::textBody_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QByteArray>("transferEncoding");
    QTest::addColumn<QByteArray>("content");

    QTest::newRow("LF becomes CR LF") << "Dear,\n\nline" << int(MimePart::_8Bit) << QByteArray("8bit")
                                      << QByteArray("Dear,\r\n\r\nline\r\n");
    QTest::newRow("CR and CR LF kept as CR LF")
        << "a\rb\r\nc" << int(MimePart::_8Bit) << QByteArray("8bit") << QByteArray("a\r\nb\r\nc\r\n");
    QTest::newRow("UTF-8 body in 8bit")
        << "Bühne" << int(MimePart::_8Bit) << QByteArray("8bit") << QByteArray("B\xc3\xbchne\r\n");
    // 998 bytes without CR LF is the longest line mail allows, so this row sits on the limit and
    // the next one is a single byte past it.
    QTest::newRow("998-byte line stays 8bit") << QString(998, QLatin1Char('x')) << int(MimePart::_8Bit)
                                              << QByteArray("8bit") << QByteArray(998, 'x') + "\r\n";
    // An empty content column means the exact bytes are not compared; the test decodes the body
    // instead.
    QTest::newRow("999-byte line goes quoted-printable")
        << QString(999, QLatin1Char('x')) << int(MimePart::_8Bit) << QByteArray("quoted-printable")
        << QByteArray();
    // é is the two bytes C3 A9, which 7bit cannot carry, so the part switches to quoted-printable
    // by itself.
    QTest::newRow("8-bit bytes declared 7bit go quoted-printable")
        << "é" << int(MimePart::_7Bit) << QByteArray("quoted-printable") << QByteArray("=C3=A9\r\n");
    // The first CR LF comes from the base64 line formatting and the second closes the part.
    QTest::newRow("base64") << "abc" << int(MimePart::Base64) << QByteArray("base64")
                            << QByteArray("YWJj\r\n\r\n");
    // Text that leaves 8bit keeps real line breaks; a blank ending a line is escaped.
    QTest::newRow("quoted-printable keeps CR LF")
        << QString(1000, QLatin1Char('y')) + "\nshort \n\nend=" << int(MimePart::_8Bit)
        << QByteArray("quoted-printable") << QByteArray();
    QTest::newRow("quoted-printable, lines after a long one")
        << "a\r\n" + QString(999, QLatin1Char('x')) + "\nb" << int(MimePart::_8Bit)
        << QByteArray("quoted-printable") << QByteArray();
}

void TestMime::textBody()
{
    QFETCH(QString, text);
    QFETCH(int, encoding);
    QFETCH(QByteArray, transferEncoding);
    QFETCH(QByteArray, content);

    MimeText part(text);
    QCOMPARE(part.getContentType(), QStringLiteral("text/plain"));
    QCOMPARE(part.getCharset(), QStringLiteral("utf-8"));
    QCOMPARE(part.getEncoding(), MimePart::_8Bit);
    part.setEncoding(MimePart::Encoding(encoding));
    const QByteArray out = written(part);
    // The header must name the encoding really used, which in the rows that fall back differs from
    // the one set.
    QVERIFY(out.contains("Content-Transfer-Encoding: " + transferEncoding + "\r\n"));
    const QByteArray body = out.mid(out.indexOf("\r\n\r\n") + 4);
    if (!content.isEmpty())
        QCOMPARE(body, content);
    if (transferEncoding == "quoted-printable") {
        QVERIFY(body.endsWith("\r\n"));
        // The last CR LF belongs to the part, not to the text, so it is cut off before decoding.
        QCOMPARE(qpDecode(body.chopped(2)), MimePart::toCrLf(text.toUtf8()));
        // Splitting at LF leaves the CR on the line, so 77 here means 76 characters.
        for (const QByteArray& line : body.split('\n'))
            QVERIFY(line.size() <= 77);
        // Line breaks of the text are real ones, never encoded.
        QVERIFY(!body.contains("=0D") && !body.contains("=0A"));
        // Taking away the soft breaks leaves the real ones: those of the text plus the one closing
        // the part. The row with "short" has three line breaks in its text, so 4 are expected.
        QCOMPARE(body.count("\r\n") - body.count("=\r\n"), MimePart::toCrLf(text.toUtf8()).count("\r\n") + 1);
        // Mail systems may strip blanks at a line end, so such a blank has to be written as "=20".
        for (const QByteArray& line : body.split('\n'))
            QVERIFY2(!line.endsWith(" \r"), line.constData());
    }
}

void TestMime::qpEncoder_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");

    QTest::newRow("letters stay") << QByteArray("Hello World") << QByteArray("Hello World");
    QTest::newRow("equals sign") << QByteArray("a=b") << QByteArray("a=3Db");
    QTest::newRow("tab") << QByteArray("a\tb") << QByteArray("a=09b");
    // The encoder alone treats CR LF as data and escapes it. Text parts must keep their line
    // breaks out of it, which textBody checks.
    QTest::newRow("CR LF") << QByteArray("a\r\nb") << QByteArray("a=0D=0Ab");
    QTest::newRow("high bytes") << QByteArray("\x7f\x80\xff") << QByteArray("=7F=80=FF");
    // Built by count, because a string literal holding just a NUL would be read as empty.
    QTest::newRow("NUL") << QByteArray(1, '\0') << QByteArray("=00");
    QTest::newRow("trailing blank escaped") << QByteArray("end ") << QByteArray("end=20");
    QTest::newRow("inner blank stays") << QByteArray("a b") << QByteArray("a b");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestMime::qpEncoder()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    MimeQpEncoder encoder;
    QCOMPARE(encoder.encode(input), output);
}

void TestMime::qpFormatterLines()
{
    // Random bytes: every line within 76 characters, no escape cut by a soft
    // break, and the decoded result equal to the input.
    QRandomGenerator random(7);
    MimeQpEncoder encoder;
    for (int round = 0; round < 200; ++round) {
        // The size runs from 0 to 599, so empty input may come up as well.
        QByteArray input(random.bounded(600), '\0');
        for (char& c : input)
            c = static_cast<char>(random.bounded(256));
        QBuffer target;
        target.open(QIODevice::WriteOnly);
        MimeQPFormatter formatter(&target);
        formatter.write(encoder.encode(input));
        const QByteArray out = target.data();
        for (const QByteArray& line : out.split('\n')) {
            QVERIFY2(line.size() <= 77, line.constData());
            const QByteArray bare = line.endsWith('\r') ? line.chopped(1) : line;
            QVERIFY2(bare.size() <= 76, bare.constData());
        }
        QCOMPARE(qpDecode(out), input);
    }

    // The exact break: 75 characters, then the soft break.
    QBuffer target;
    target.open(QIODevice::WriteOnly);
    MimeQPFormatter formatter(&target);
    formatter.write(QByteArray(80, 'a'));
    // The "=" of the soft break takes column 76, so 75 letters fit before it and the other 5 go to
    // the next line.
    QCOMPARE(target.data(), QByteArray(75, 'a') + "=\r\n" + QByteArray(5, 'a'));

    // An escape that would pass column 76 moves to the next line whole.
    QBuffer target2;
    target2.open(QIODevice::WriteOnly);
    MimeQPFormatter formatter2(&target2);
    formatter2.write(QByteArray(73, 'a') + "=3Dbb");
    // 73 letters and the three characters of "=3D" fill all 76 columns, leaving no room for the
    // "=" of a soft break although "bb" still follows.
    QCOMPARE(target2.data(), QByteArray(73, 'a') + "=\r\n=3Dbb");
}

void TestMime::base64Content_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("lineLengths");

    // 57 bytes fill a line exactly, since 57 / 3 * 4 = 76. The 3 bytes left of 60 give 4
    // characters on a second line.
    QTest::newRow("60 bytes") << 60 << QList<int>{76, 4};
    QTest::newRow("57 bytes") << 57 << QList<int>{76};
    // Empty content still gets a formatter line, so the split finds one line of length 0.
    QTest::newRow("empty") << 0 << QList<int>{0};
    QTest::newRow("1 byte") << 1 << QList<int>{4};
    // 114 is twice 57: two full lines and no empty third one.
    QTest::newRow("114 bytes") << 114 << QList<int>{76, 76};
}

void TestMime::base64Content()
{
    QFETCH(int, size);
    QFETCH(QList<int>, lineLengths);

    QByteArray data(size, '\0');
    // The bytes differ from their neighbours, so lost or swapped ones show up after decoding.
    for (int i = 0; i < size; ++i)
        data[i] = static_cast<char>(i * 7 + 3);
    MimePart part;
    part.setContentType(QStringLiteral("application/octet-stream"));
    part.setEncoding(MimePart::Base64);
    part.setContent(data);
    const QByteArray out = written(part);
    // The formatter's lines, each with CR LF, then the part's closing CR LF.
    const QByteArray body = out.mid(out.indexOf("\r\n\r\n") + 4);
    QVERIFY(body.endsWith("\r\n\r\n"));
    // Equal counts mean that no LF stands without its CR.
    QCOMPARE(body.count('\n'), body.count("\r\n"));
    // Cutting 4 bytes removes the last line's CR LF and the part's own, which would otherwise show
    // up as extra empty lines.
    const QList<QByteArray> lines = body.chopped(4).split('\n');
    QList<int> lengths;
    QByteArray joined;
    for (const QByteArray& line : lines) {
        const QByteArray bare = line.endsWith('\r') ? line.chopped(1) : line;
        lengths.append(bare.size());
        joined += bare;
    }
    QCOMPARE(lengths, lineLengths);
    QCOMPARE(QByteArray::fromBase64(joined), data);
    MimeBase64Encoder encoder;
    // 16 bytes are five groups of three and one byte over, and that byte gives two characters and
    // two padding signs.
    QCOMPARE(encoder.encode("any carnal pleas"), QByteArray("YW55IGNhcm5hbCBwbGVhcw=="));
}

void TestMime::partHeaderFields()
{
    MimePart part;
    part.setContentType(QStringLiteral("image/png"));
    // Quotes and line breaks are removed from the name, so "X-Evil" stays inside the quoted value
    // and does not become a header field.
    part.setContentName(QStringLiteral("rig \"plan\".png\r\nX-Evil: 1"));
    part.setCharset(QStringLiteral("binary"));
    part.setContentId(QStringLiteral("logo"));
    part.setEncoding(MimePart::Base64);
    // The caller supplies a whole header line, which is written after the part's own fields and
    // before the blank line.
    part.setHeader(QStringLiteral("Content-Disposition: inline"));
    part.setContent("PNG");
    const QByteArray out = written(part);
    QCOMPARE(out, QByteArray("Content-Type: image/png; name=\"rig plan.pngX-Evil: 1\"; charset=binary\r\n"
                             "Content-Transfer-Encoding: base64\r\n"
                             "Content-ID: <logo>\r\n"
                             "Content-Disposition: inline\r\n"
                             "\r\n"
                             "UE5H\r\n\r\n"));
    // toString must give the same bytes as writing to a device, including the encoded content.
    QCOMPARE(QString::fromLatin1(out), part.toString());
}

void TestMime::messageWithoutContent()
{
    MimeMessage message(false);
    MimeText text(QStringLiteral("lost"));
    // With no content to take it, the part is dropped: getContent stays null and the text does not
    // reach the mail.
    message.addPart(&text);
    QVERIFY(message.getContent() == nullptr);
    message.setSender(MailAddress(QStringLiteral("a@korvale.example")));
    const QByteArray mail = written(message);
    // The Content-Type and Content-Transfer-Encoding fields come with the content, so here the
    // header ends after MIME-Version.
    QVERIFY(mail.endsWith("MIME-Version: 1.0\r\n\r\n"));
    QVERIFY(!mail.contains("lost"));
    QCOMPARE(message.toString(), QString::fromLatin1(mail));
}

// These tests use no widgets, so a core application is enough and no display is needed. The moc
// file is included below because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestMime)
#include "tst_mime.moc"
