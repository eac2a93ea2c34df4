// Delivery through a real SMTP server (aiosmtpd) on loopback: the three
// connection kinds, both login methods, what the stored mail holds, and the
// failures an operator meets (wrong password, closed port, untrusted server).

#include "MailAddress.h"
#include "MimeHtml.h"
#include "MimeMessage.h"
#include "MimeText.h"
#include "SmtpClient.h"
#include "SmtpTestServer.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTcpServer>
#include <QtTest>

namespace {

// The no-login row of deliver() starts the server with a null user name in place of this one.
// Every other use of these two constants hands the same pair to both sides, so a refused login can
// only come from the client's encoding or from the wrong password that wrongPassword() sends.
const QString userName = QStringLiteral("tally");
// The accented letter takes one byte in Latin-1 but two in UTF-8, so a client that encodes the
// password in the wrong charset sends other bytes than the server expects and fails every login
// row.
const QString password = QStringLiteral("Sécret:pa55");

// The server's report is JSON, which cannot hold arbitrary bytes, so raw mail and part payloads
// travel as base64. A missing or non-string value decodes to an empty array, which would satisfy a
// "does not contain" check by itself; deliver() therefore also checks that the raw mail does
// contain a known text.
QByteArray base64Of(const QJsonValue& value)
{
    return QByteArray::fromBase64(value.toString().toLatin1());
}

// Builds the [name, address] form that the report uses for each mailbox. A null name becomes an
// empty JSON string, which is what an address without a display name must compare equal to.
QJsonArray pair(const QString& name, const QString& address)
{
    return QJsonArray{name, address};
}

} // namespace

// Qt Test calls the private slots in the order they are declared and runs each test once per row
// of the slot with the same name plus "_data". Each row starts its own server and client, so rows
// share nothing but the certificates.
class TestSmtpDelivery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void deliver_data();
    void deliver();
    void wrongPassword_data();
    void wrongPassword();
    void untrustedServer_data();
    void untrustedServer();
    void closedPort_data();
    void closedPort();

private:
    // Filled once by initTestCase() and only read afterwards, so all rows use the same test CA and
    // keys.
    TestCertificates m_certificates;
};

// Runs before all other slots. A failed check here makes Qt Test skip every test, including the
// plain rows that need no TLS.
void TestSmtpDelivery::initTestCase()
{
    QVERIFY2(QSslSocket::supportsSsl(), "Qt has no TLS backend");
    QVERIFY2(m_certificates.make(), qPrintable(m_certificates.error()));
}

// Server mode and connection type are separate columns but must match: a server that speaks TLS
// from the first byte needs SslConnection, one that upgrades later needs TlsConnection. The enums
// are stored as int and cast back in deliver().
void TestSmtpDelivery::deliver_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("connectionType");
    QTest::addColumn<bool>("login");
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("mechanism");

    // Method 0 and the empty mechanism only fill their columns here; deliver() reads neither of
    // them when login is false.
    QTest::newRow("plain, no login") << int(SmtpTestServer::Plain) << int(SmtpClient::TcpConnection) << false
                                     << 0 << QString();
    QTest::newRow("plain, PLAIN") << int(SmtpTestServer::Plain) << int(SmtpClient::TcpConnection) << true
                                  << int(SmtpClient::AuthPlain) << "PLAIN";
    QTest::newRow("plain, LOGIN") << int(SmtpTestServer::Plain) << int(SmtpClient::TcpConnection) << true
                                  << int(SmtpClient::AuthLogin) << "LOGIN";
    QTest::newRow("SSL, PLAIN") << int(SmtpTestServer::Ssl) << int(SmtpClient::SslConnection) << true
                                << int(SmtpClient::AuthPlain) << "PLAIN";
    QTest::newRow("SSL, LOGIN") << int(SmtpTestServer::Ssl) << int(SmtpClient::SslConnection) << true
                                << int(SmtpClient::AuthLogin) << "LOGIN";
    QTest::newRow("STARTTLS, PLAIN") << int(SmtpTestServer::StartTls) << int(SmtpClient::TlsConnection)
                                     << true << int(SmtpClient::AuthPlain) << "PLAIN";
    QTest::newRow("STARTTLS, LOGIN") << int(SmtpTestServer::StartTls) << int(SmtpClient::TlsConnection)
                                     << true << int(SmtpClient::AuthLogin) << "LOGIN";
}

// Sends one mail that is awkward in several ways, then compares what the server stored with what
// was put in. The sending steps note their results in flags, and the checks on them come only
// after the log handler has been restored.
void TestSmtpDelivery::deliver()
{
    QFETCH(int, mode);
    QFETCH(int, connectionType);
    QFETCH(bool, login);
    QFETCH(int, method);
    QFETCH(QString, mechanism);

    SmtpTestServer server;
    // A failed start leaves the test here, before server.port() is used to build the client.
    QVERIFY2(server.start(SmtpTestServer::Mode(mode), m_certificates.serverCert(), m_certificates.serverKey(),
                          login ? userName : QString(), password),
             qPrintable(server.errorOutput()));

    // The message of a real caller: locals that outlive the sending.
    MimeMessage message(true);
    message.setSender(
        MailAddress(QStringLiteral("monitor@korvale.example"), QStringLiteral("OrviNet Monitor")));
    // The comma in the display name has to be quoted in the header. Unquoted, a parser would split
    // "Ops, Night Shift" into two mailboxes, and the comparison of the To list below would fail.
    message.addRecipient(
        MailAddress(QStringLiteral("ops@korvale.example"), QStringLiteral("Ops, Night Shift")));
    message.addRecipient(MailAddress(QStringLiteral("tech@korvale.example"), QString()));
    message.addRecipient(MailAddress(QStringLiteral("lead@korvale.example"), QStringLiteral("Lead Tech")),
                         MimeMessage::Cc);
    // A Bcc recipient must be in the envelope and nowhere in the mail itself; both halves are
    // checked below.
    message.addRecipient(MailAddress(QStringLiteral("archive@korvale.example"), QString()), MimeMessage::Bcc);
    // The check mark lies outside Latin-1, so the subject survives the round trip only if the
    // header is encoded in a full Unicode charset.
    const QString subject = QStringLiteral("Bühne 1: Status ✓");
    message.setSubject(subject);

    // Lines the SMTP data step must carry intact: a lone ".", one beginning
    // with "..", and one far beyond SMTP's line limit.
    MimeText dots(QStringLiteral("Dear,\n\n.\n..x\n.end"));
    QString longLine;
    for (int i = 0; i < 200; ++i)
        longLine += QStringLiteral("%1").arg(i % 10) + QStringLiteral("abcdefgh.");
    // Each of the 200 rounds adds one digit and nine fixed characters, so 200 * 10 = 2000
    // characters without a break, twice what SMTP allows in a line.
    QCOMPARE(longLine.size(), 2000);
    MimeText longText(longLine + QStringLiteral("\nnext"));
    MimeHtml html(QStringLiteral("<html><body><p>Report</p>\n.\n</body></html>"));
    // The message gets pointers to stack objects, so these must stay alive until the mail is sent.
    // The order of the calls is the order in which the parts are checked later.
    message.addPart(&dots);
    message.addPart(&longText);
    message.addPart(&html);

    // Clears what earlier rows logged, so the password checks see this delivery alone.
    capturedLog.clear();
    // From here until the handler is restored there must be no QVERIFY or QCOMPARE: they return
    // from the function on failure and would leave the capturing handler installed for the tests
    // that follow.
    const QtMessageHandler previous = qInstallMessageHandler(captureMessages);

    SmtpClient client(QStringLiteral("127.0.0.1"), server.port(), SmtpClient::ConnectionType(connectionType));
    // Has to come before connectToHost(), because an SSL connection starts its handshake as soon
    // as the socket is connected. It makes the client accept certificates issued by the test CA.
    client.setSslConfiguration(m_certificates.trustingConfiguration());
    // Connected before the first network step, so that an error raised early is counted too.
    QSignalSpy errors(&client, &SmtpClient::error);
    client.connectToHost();
    const bool ready = client.waitForReadyConnected(30000);
    // Starts as true so that the row without login passes the gate before sendMail() and the later
    // check.
    bool authenticated = true;
    if (ready && login) {
        client.login(userName, password, SmtpClient::AuthMethod(method));
        authenticated = client.waitForAuthenticated(30000);
    }
    bool sent = false;
    if (ready && authenticated) {
        client.sendMail(&message);
        sent = client.waitForMailSent(30000);
    }
    // Called on success and failure alike, and before the handler is restored, so that anything
    // logged while closing is searched for the password as well.
    client.quit();
    qInstallMessageHandler(previous);

    // The order matters for the diagnosis. If the connection failed, authenticated is still true
    // and sent is false, so checking ready first names the step that really broke.
    QVERIFY2(ready, qPrintable(client.errorText()));
    QVERIFY2(authenticated, qPrintable(client.errorText()));
    QVERIFY2(sent, qPrintable(client.errorText()));
    QCOMPARE(errors.count(), 0);

    // The password, in any form it took on the wire, never reaches the log.
    const QString log = capturedLog.join(QLatin1Char('\n'));
    QVERIFY(!log.contains(password));
    // This is the form in which the LOGIN method sends the password: its UTF-8 bytes,
    // base64-encoded on their own.
    QVERIFY(!log.contains(QString::fromLatin1(password.toUtf8().toBase64())));
    QVERIFY(
        !log.contains(QString::fromLatin1(("\0" + userName.toUtf8() + '\0' + password.toUtf8()).toBase64())));

    const QList<QJsonObject> mails = server.mails();
    QCOMPARE(mails.size(), 1);
    const QJsonObject mail = mails.first();
    // Two flags tell the three modes apart: plain gives false and false, SSL gives true and false,
    // STARTTLS gives true and true. A STARTTLS client that silently stayed on plain text would
    // fail here.
    QCOMPARE(mail.value("tls").toBool(), mode == SmtpTestServer::Ssl || mode == SmtpTestServer::StartTls);
    QCOMPARE(mail.value("starttls").toBool(), mode == SmtpTestServer::StartTls);
    if (login) {
        // A login that succeeded by the other method would otherwise go unnoticed.
        QCOMPARE(mail.value("auth").toObject().value("mechanism").toString(), mechanism);
        QCOMPARE(mail.value("auth").toObject().value("login").toString(), userName);
    }
    QCOMPARE(mail.value("mail_from").toString(), QStringLiteral("monitor@korvale.example"));
    // The envelope lists To, Cc and Bcc recipients in the order they were added. The extra
    // parentheses keep the preprocessor from taking the commas between the braces as macro
    // argument separators.
    QCOMPARE(mail.value("rcpt_tos").toArray(),
             (QJsonArray{"ops@korvale.example", "tech@korvale.example", "lead@korvale.example",
                         "archive@korvale.example"}));

    const QJsonObject parsed = mail.value("parsed").toObject();
    QCOMPARE(parsed.value("defects").toArray(), QJsonArray());
    QCOMPARE(parsed.value("from").toArray(),
             QJsonArray{pair(QStringLiteral("OrviNet Monitor"), QStringLiteral("monitor@korvale.example"))});
    QCOMPARE(parsed.value("to").toArray(),
             (QJsonArray{pair(QStringLiteral("Ops, Night Shift"), QStringLiteral("ops@korvale.example")),
                         pair(QString(), QStringLiteral("tech@korvale.example"))}));
    QCOMPARE(parsed.value("cc").toArray(),
             QJsonArray{pair(QStringLiteral("Lead Tech"), QStringLiteral("lead@korvale.example"))});
    // For a key that is absent, value() gives Undefined, for which isNull() is false. The report
    // must therefore contain "bcc" with an explicit null.
    QVERIFY(parsed.value("bcc").isNull());
    // Searches the whole raw mail, so the hidden recipient may not turn up in another header or in
    // a body either.
    QVERIFY(!base64Of(mail.value("raw")).contains("archive@"));
    QCOMPARE(parsed.value("subject").toString(), subject);
    // Date and Message-ID are there and parse.
    const QDateTime date = QDateTime::fromString(parsed.value("date").toString(), Qt::ISODate);
    QVERIFY2(date.isValid(), qPrintable(parsed.value("date").toString()));
    // Allows five minutes in either direction. A date written with the wrong time zone offset
    // would be off by far more in most zones.
    QVERIFY(qAbs(date.secsTo(QDateTime::currentDateTime())) < 300);
    QCOMPARE(parsed.value("date_defects").toArray(), QJsonArray());
    // The left side must be 36 hexadecimal digits and hyphens, the length of a UUID without
    // braces, and the right side the domain of the sender address.
    QVERIFY2(QRegularExpression(QStringLiteral("^<[0-9a-f-]{36}@korvale\\.example>$"))
                 .match(parsed.value("message_id").toString())
                 .hasMatch(),
             qPrintable(parsed.value("message_id").toString()));
    QCOMPARE(parsed.value("message_id_defects").toArray(), QJsonArray());
    QCOMPARE(parsed.value("content_type").toString(), QStringLiteral("multipart/related"));

    const QJsonArray parts = parsed.value("parts").toArray();
    QCOMPARE(parts.size(), 3);
    QCOMPARE(parts[0].toObject().value("content_type").toString(), QStringLiteral("text/plain"));
    QCOMPARE(parts[0].toObject().value("charset").toString(), QStringLiteral("utf-8"));
    QCOMPARE(parts[0].toObject().value("transfer_encoding").toString(), QStringLiteral("8bit"));
    // Line breaks arrive as CR LF and the leading dots are unchanged. On the wire "." travels as
    // "..", "..x" as "...x" and ".end" as "..end"; the server takes one dot off each.
    QCOMPARE(base64Of(parts[0].toObject().value("payload")), QByteArray("Dear,\r\n\r\n.\r\n..x\r\n.end"));
    QCOMPARE(parts[1].toObject().value("content_type").toString(), QStringLiteral("text/plain"));
    QCOMPARE(base64Of(parts[1].toObject().value("payload")), longLine.toUtf8() + "\r\nnext");
    // The long line went quoted-printable with its line break kept as a real CR LF.
    QCOMPARE(parts[1].toObject().value("transfer_encoding").toString(), QStringLiteral("quoted-printable"));
    // If the break had been encoded as data, "next" would not start a line of its own in the raw
    // mail.
    QVERIFY(base64Of(mail.value("raw")).contains("abcdefgh.\r\nnext\r\n"));
    QVERIFY(!base64Of(mail.value("raw")).contains("=0D=0Anext"));
    QCOMPARE(parts[2].toObject().value("content_type").toString(), QStringLiteral("text/html"));
    QCOMPARE(base64Of(parts[2].toObject().value("payload")),
             QByteArray("<html><body><p>Report</p>\r\n.\r\n</body></html>"));

    // Every line of the stored mail is within SMTP's limit.
    for (const QByteArray& line : base64Of(mail.value("raw")).split('\n'))
        QVERIFY2(line.size() <= 999, line.left(40).constData());
}

// Two rows are enough to cover both login methods, one over plain text and one after a STARTTLS
// upgrade.
void TestSmtpDelivery::wrongPassword_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("connectionType");
    QTest::addColumn<int>("method");

    QTest::newRow("plain, PLAIN") << int(SmtpTestServer::Plain) << int(SmtpClient::TcpConnection)
                                  << int(SmtpClient::AuthPlain);
    QTest::newRow("STARTTLS, LOGIN") << int(SmtpTestServer::StartTls) << int(SmtpClient::TlsConnection)
                                     << int(SmtpClient::AuthLogin);
}

// The server knows the right password and the client sends another. The refusal must end the wait,
// be reported once and leave no mail behind.
void TestSmtpDelivery::wrongPassword()
{
    QFETCH(int, mode);
    QFETCH(int, connectionType);
    QFETCH(int, method);

    SmtpTestServer server;
    QVERIFY2(server.start(SmtpTestServer::Mode(mode), m_certificates.serverCert(), m_certificates.serverKey(),
                          userName, password),
             qPrintable(server.errorOutput()));

    SmtpClient client(QStringLiteral("127.0.0.1"), server.port(), SmtpClient::ConnectionType(connectionType));
    client.setSslConfiguration(m_certificates.trustingConfiguration());
    QSignalSpy errors(&client, &SmtpClient::error);
    client.connectToHost();
    QVERIFY2(client.waitForReadyConnected(30000), qPrintable(client.errorText()));
    client.login(userName, QStringLiteral("wrong"), SmtpClient::AuthMethod(method));
    QElapsedTimer timer;
    // Started after login(), so it measures the wait alone.
    timer.start();
    QVERIFY(!client.waitForAuthenticated(30000));
    // waitForAuthenticated() returns false for a refusal and for a timeout alike. Ending well
    // below its 30 seconds shows that the server's answer ended it.
    QVERIFY(timer.elapsed() < 10000);
    // Comes before the error count, so that closing after a refused login may not add a second
    // error.
    client.quit();

    // The server's 535 is a 5xx reply: the client error kind, and its text.
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().first().value<SmtpClient::SmtpError>(), SmtpClient::ClientError);
    QVERIFY2(client.errorText().contains(QStringLiteral("535")), qPrintable(client.errorText()));
    // The text has to name the step that failed along with the server's reply code.
    QVERIFY2(client.errorText().contains(QStringLiteral("login")), qPrintable(client.errorText()));
    QVERIFY(server.mails().isEmpty());
}

// The certificate column selects what the server presents, trustTestCa whether the client knows
// the test CA, and cause is a piece of text the error must contain. Each row is meant to fail for
// just that cause.
void TestSmtpDelivery::untrustedServer_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("connectionType");
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<bool>("trustTestCa");
    QTest::addColumn<QString>("cause");

    QTest::newRow("SSL, self-signed")
        << int(SmtpTestServer::Ssl) << int(SmtpClient::SslConnection) << "self" << false << "self-signed";
    // Trusting the test CA must not help a certificate that this CA did not issue.
    QTest::newRow("SSL, self-signed, test CA trusted")
        << int(SmtpTestServer::Ssl) << int(SmtpClient::SslConnection) << "self" << true << "self-signed";
    QTest::newRow("SSL, unknown CA") << int(SmtpTestServer::Ssl) << int(SmtpClient::SslConnection) << "server"
                                     << false << "issuer";
    QTest::newRow("STARTTLS, unknown CA")
        << int(SmtpTestServer::StartTls) << int(SmtpClient::TlsConnection) << "server" << false << "issuer";
    QTest::newRow("STARTTLS, self-signed") << int(SmtpTestServer::StartTls) << int(SmtpClient::TlsConnection)
                                           << "self" << false << "self-signed";
    // The test CA is trusted here, so that the host name is the only thing left to object to.
    QTest::newRow("SSL, other host name")
        << int(SmtpTestServer::Ssl) << int(SmtpClient::SslConnection) << "wronghost" << true << "host name";
}

// The client must give up during the TLS handshake, and a mail handed to it afterwards must not
// get through.
void TestSmtpDelivery::untrustedServer()
{
    QFETCH(int, mode);
    QFETCH(int, connectionType);
    QFETCH(QString, certificate);
    QFETCH(bool, trustTestCa);
    QFETCH(QString, cause);

    // The "server" rows keep this default pair; the other two names replace both certificate and
    // key, which have to belong together.
    QString cert = m_certificates.serverCert();
    QString key = m_certificates.serverKey();
    if (certificate == QLatin1String("self")) {
        cert = m_certificates.selfSignedCert();
        key = m_certificates.selfSignedKey();
    } else if (certificate == QLatin1String("wronghost")) {
        cert = m_certificates.wrongHostCert();
        key = m_certificates.wrongHostKey();
    }
    SmtpTestServer server;
    QVERIFY2(server.start(SmtpTestServer::Mode(mode), cert, key), qPrintable(server.errorOutput()));

    MimeMessage message(true);
    message.setSender(MailAddress(QStringLiteral("monitor@korvale.example")));
    message.addRecipient(MailAddress(QStringLiteral("ops@korvale.example")));
    MimeText text(QStringLiteral("must not arrive"));
    message.addPart(&text);

    SmtpClient client(QStringLiteral("127.0.0.1"), server.port(), SmtpClient::ConnectionType(connectionType));
    // Without this call the client keeps its default configuration, which does not include the
    // test CA.
    if (trustTestCa)
        client.setSslConfiguration(m_certificates.trustingConfiguration());
    QSignalSpy errors(&client, &SmtpClient::error);
    client.connectToHost();
    QVERIFY(!client.waitForReadyConnected(30000));
    // Called on purpose after the failed connection: a caller that ignores the failure must still
    // not get its mail delivered over the rejected link.
    client.sendMail(&message);
    QVERIFY(!client.waitForMailSent(30000));
    client.quit();

    // Only a lower bound, since the sendMail() after the failure may report an error of its own.
    // The first error is the one that must come from the socket.
    QVERIFY(errors.count() >= 1);
    QCOMPARE(errors.first().first().value<SmtpClient::SmtpError>(), SmtpClient::SocketError);
    // Read after sendMail() and quit(), so the text must still give the certificate as the cause
    // and not a later consequence.
    QVERIFY2(client.errorText().contains(QStringLiteral("certificate")), qPrintable(client.errorText()));
    QVERIFY2(client.errorText().contains(cause, Qt::CaseInsensitive), qPrintable(client.errorText()));
    QVERIFY(server.mails().isEmpty());
}

void TestSmtpDelivery::closedPort_data()
{
    QTest::addColumn<int>("connectionType");
    QTest::newRow("plain") << int(SmtpClient::TcpConnection);
    QTest::newRow("SSL") << int(SmtpClient::SslConnection);
    QTest::newRow("STARTTLS") << int(SmtpClient::TlsConnection);
}

// The TCP connection is refused before any TLS or SMTP exchange, so all three connection types
// must report the same error.
void TestSmtpDelivery::closedPort()
{
    QFETCH(int, connectionType);

    // A port that was free a moment ago and has no listener now.
    QTcpServer probe;
    // Port 0 lets the system choose a free port.
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    // Must be read before close(), after which serverPort() returns 0.
    const quint16 port = probe.serverPort();
    probe.close();

    SmtpClient client(QStringLiteral("127.0.0.1"), port, SmtpClient::ConnectionType(connectionType));
    QSignalSpy errors(&client, &SmtpClient::error);
    QElapsedTimer timer;
    timer.start();
    client.connectToHost();
    QVERIFY(!client.waitForReadyConnected(30000));
    // Tells a refused connection from a wait that ran into its timeout, since both return false.
    QVERIFY2(timer.elapsed() < 30000, "the wait outlasted its bound");
    QCOMPARE(client.getState(), SmtpClient::UnconnectedState);
    // Quitting a client that never connected must be harmless: the count below still expects
    // exactly one error.
    client.quit();

    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().first().value<SmtpClient::SmtpError>(), SmtpClient::SocketError);
    QVERIFY2(client.errorText().contains(QStringLiteral("refused"), Qt::CaseInsensitive),
             qPrintable(client.errorText()));
}

// Creates a QCoreApplication, which the sockets need for their events, but no GUI, so the test
// runs without a display.
QTEST_GUILESS_MAIN(TestSmtpDelivery)
#include "tst_smtpdelivery.moc"
