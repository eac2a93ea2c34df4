// The SMTP client's state machine against a scripted peer on loopback: the
// replies a well-behaved server seldom sends (split greetings, refusals at
// each step, garbage, silence, a STARTTLS answer with extra bytes behind
// it) and the exact commands the client writes.

#include "MailAddress.h"
#include "MimeMessage.h"
#include "MimeText.h"
#include "SmtpClient.h"
#include "SmtpTestServer.h"

#include <QElapsedTimer>
#include <QMap>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QtTest>
#include <functional>

// Answers each command by its verb from a table; collects what it received.
class ScriptedPeer : public QTcpServer
{
    Q_OBJECT
public:
    // The default table makes a cooperative server, so a test overrides only the one reply it is
    // about.
    ScriptedPeer()
    {
        replies.insert("EHLO", "250-localhost\r\n250 AUTH PLAIN LOGIN\r\n");
        replies.insert("MAIL", "250 sender ok\r\n");
        replies.insert("RCPT", "250 recipient ok\r\n");
        replies.insert("DATA", "354 go ahead\r\n");
        replies.insert("QUIT", "221 bye\r\n");
        replies.insert("AUTH", "235 welcome\r\n");
        replies.insert("STARTTLS", "220 go ahead\r\n");
        // Fallback entry: answer() uses it for a verb that has no entry of its own.
        replies.insert("", "250 ok\r\n");
        // Port 0 lets the system choose a free port; the tests read it back with serverPort().
        listen(QHostAddress::LocalHost, 0);
    }

    // Sent as soon as a connection arrives, so it has to be set before the client connects. When
    // empty, the peer accepts the connection and says nothing.
    QByteArray greeting = "220 peer ready\r\n";
    QByteArray endOfData = "250 queued\r\n";
    // Keyed by upper-case verb. An entry with an empty value means silence: the lookup finds the
    // entry, so the fallback is not used, and answer() returns without sending.
    QMap<QByteArray, QByteArray> replies;
    // Replies for the commands after AUTH, in order (the login dialogue).
    QList<QByteArray> authReplies;
    // Called for command lines only, not for lines of mail data or lines still waiting for their
    // end.
    std::function<void(const QByteArray&)> onCommand;
    // Paths of the certificate and key files. While the certificate path is empty, STARTTLS gets
    // its reply but no handshake follows.
    QString certificate;
    QString privateKey;

    // The latest connection, owned by the peer as its child. It stays null until a client
    // connects, which tests can use to prove that none did.
    QSslSocket* socket = nullptr;
    // Raw bytes of every line read, mail data and line ends included; the entries in the command
    // list are trimmed.
    QByteArray received;
    QList<QByteArray> commands;
    QByteArray data;

    // Needs a connection, since the socket is used unchecked. The flush hands the bytes to the
    // system now instead of at the next turn of the event loop, so a reply goes out as a step of
    // its own.
    void send(const QByteArray& bytes)
    {
        socket->write(bytes);
        socket->flush();
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        // An SSL socket starts out in plaintext and can switch to encryption on the same
        // connection, which STARTTLS needs. The socket is kept here and not queued, so
        // nextPendingConnection() has nothing to return.
        socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        connect(socket, &QIODevice::readyRead, this, &ScriptedPeer::readCommands);
        if (!greeting.isEmpty())
            send(greeting);
    }

private:
    void readCommands()
    {
        // One readyRead may bring several lines or only part of one. The loop takes every complete
        // line and leaves the rest buffered until more bytes arrive.
        while (socket->canReadLine()) {
            const QByteArray line = socket->readLine();
            received += line;
            if (m_inData) {
                data += line;
                // The end marker is a line holding a single dot. The second test covers an empty
                // mail, where that line comes first and no CR LF stands before it. A stuffed line,
                // "..", matches neither.
                if (data.endsWith("\r\n.\r\n") || data == ".\r\n") {
                    m_inData = false;
                    send(endOfData);
                }
                // Data lines never reach the command list, so a body line reading "QUIT" is not
                // taken for a command.
                continue;
            }
            const QByteArray command = line.trimmed();
            commands.append(command);
            // The hook runs before the reply is looked up, so it can still change the answer to
            // this very command.
            if (onCommand)
                onCommand(command);
            answer(command);
        }
    }

    void answer(const QByteArray& command)
    {
        // The text before the first blank, in upper case: "MAIL FROM:<a@b>" gives "MAIL". A line
        // without a blank is the verb as a whole.
        const QByteArray verb = command.split(' ').first().toUpper();
        // A running login dialogue goes before the table, because the client's lines are then
        // base64 and not verbs. With 334, 334, 235 the AUTH line takes the first reply, the user
        // name the second and the password the third; after that the table applies again.
        if (!m_authReplies.isEmpty()) {
            send(m_authReplies.takeFirst());
            return;
        }
        if (verb == "AUTH" && !authReplies.isEmpty()) {
            // Works on a copy, so the script itself stays whole and a later AUTH would start the
            // dialogue from its first reply.
            m_authReplies = authReplies;
            send(m_authReplies.takeFirst());
            return;
        }
        const QByteArray reply = replies.value(verb, replies.value(""));
        if (reply.isEmpty())
            return;
        send(reply);
        // Only a 354 switches to collecting data. After any other answer to DATA, the next lines
        // are read as commands again.
        if (verb == "DATA" && reply.startsWith("354"))
            m_inData = true;
        // The 220 has to leave in plaintext, so the handshake starts only after send(). It then
        // proceeds in the event loop, and readCommands() goes on unchanged with the decrypted
        // bytes.
        if (verb == "STARTTLS" && reply.startsWith("220") && !certificate.isEmpty()) {
            QFile certFile(certificate);
            QFile keyFile(privateKey);
            certFile.open(QIODevice::ReadOnly);
            keyFile.open(QIODevice::ReadOnly);
            // Certificate and key must both be set before the server side of the handshake starts.
            // The key is read as an elliptic curve key, so a key file of another kind would not
            // load.
            socket->setLocalCertificate(QSslCertificate(&certFile));
            socket->setPrivateKey(QSslKey(&keyFile, QSsl::Ec));
            socket->startServerEncryption();
        }
    }

    // True from the 354 reply until the end marker has been read.
    bool m_inData = false;
    // Replies left in the running login dialogue; not empty means that a dialogue is under way.
    QList<QByteArray> m_authReplies;
};

// Peer and client share one thread, so the peer can answer only while an event loop runs, be it
// inside one of the client's waits or in a QTRY macro. Qt Test runs a slot once for each row of
// the slot of the same name ending in _data. Each test declares its peer before its client, so the
// client is destroyed first.
class TestSmtpClient : public QObject
{
    Q_OBJECT

private slots:
    void splitGreeting();
    void refusedSteps_data();
    void refusedSteps();
    void login_data();
    void login();
    void recipientsAndData();
    void sendMailBeforeReady();
    void invalidSettings_data();
    void invalidSettings();
    void silentServer();
    void serverHangsUp();
    void connectionLostWhileReady();
    void garbageReplies_data();
    void garbageReplies();
    void startTlsDiscardsPlaintext();
    void recipientForwarded();
    void malformedReplyFailsAtOnce_data();
    void malformedReplyFailsAtOnce();
};

void TestSmtpClient::splitGreeting()
{
    ScriptedPeer peer;
    // The hyphen after the code marks a line with more to follow, so the client must not speak
    // yet.
    peer.greeting = "220-first line\r\n";
    QString textWhenEhloArrived;
    SmtpClient client(QStringLiteral("127.0.0.1"), peer.serverPort());
    // The text is taken when EHLO arrives because the answer to EHLO replaces it in the client.
    peer.onCommand = [&](const QByteArray& command) {
        if (command.startsWith("EHLO"))
            textWhenEhloArrived = client.getResponseText();
    };
    // Starts at -1 so that the check against 0 also fails if the timer never fired.
    int commandsBeforeLastLine = -1;
    QTimer::singleShot(300, &peer, [&]() {
        commandsBeforeLastLine = peer.commands.size();
        peer.send("220 second line\r\n");
    });
    client.connectToHost();
    QVERIFY(client.waitForReadyConnected(5000));
    QCOMPARE(commandsBeforeLastLine, 0);
    // Both greeting lines are kept, joined by a bare LF and without their CR.
    QCOMPARE(textWhenEhloArrived, QStringLiteral("220-first line\n220 second line"));
    QCOMPARE(peer.commands.first(), QByteArray("EHLO localhost"));
    QCOMPARE(client.getState(), SmtpClient::ReadyState);
}

// An empty verb means that the greeting itself is the refusal. The state column is the step the
// client was waiting in, where it has to stay. A 4xx reply is expected as ServerError and a 5xx
// reply as ClientError.
void TestSmtpClient::refusedSteps_data()
{
    QTest::addColumn<int>("connectionType");
    QTest::addColumn<QByteArray>("greeting");
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("state");

    const int tcp = SmtpClient::TcpConnection;
    QTest::newRow("greeting 421") << tcp << QByteArray("421 too busy\r\n") << QByteArray() << QByteArray()
                                  << int(SmtpClient::ServerError) << int(SmtpClient::ConnectedState);
    QTest::newRow("greeting 554") << tcp << QByteArray("554 go away\r\n") << QByteArray() << QByteArray()
                                  << int(SmtpClient::ClientError) << int(SmtpClient::ConnectedState);
    // A success code is not enough: 250 where 220 is due counts as a server error.
    QTest::newRow("greeting 250") << tcp << QByteArray("250 odd\r\n") << QByteArray() << QByteArray()
                                  << int(SmtpClient::ServerError) << int(SmtpClient::ConnectedState);
    QTest::newRow("EHLO 502") << tcp << QByteArray("220 hi\r\n") << QByteArray("EHLO")
                              << QByteArray("502 not implemented\r\n") << int(SmtpClient::ClientError)
                              << int(SmtpClient::_EHLO_State);
    QTest::newRow("EHLO 220") << tcp << QByteArray("220 hi\r\n") << QByteArray("EHLO")
                              << QByteArray("220 what\r\n") << int(SmtpClient::ServerError)
                              << int(SmtpClient::_EHLO_State);
    // The first EHLO gets the normal answer from the table, so the client gets as far as STARTTLS.
    // A refusal there has to end the attempt; the client may not go on in plaintext.
    QTest::newRow("STARTTLS 454") << int(SmtpClient::TlsConnection) << QByteArray("220 hi\r\n")
                                  << QByteArray("STARTTLS") << QByteArray("454 TLS not available\r\n")
                                  << int(SmtpClient::ServerError) << int(SmtpClient::_TLS_0_STARTTLS);
    QTest::newRow("STARTTLS 250") << int(SmtpClient::TlsConnection) << QByteArray("220 hi\r\n")
                                  << QByteArray("STARTTLS") << QByteArray("250 sure\r\n")
                                  << int(SmtpClient::ServerError) << int(SmtpClient::_TLS_0_STARTTLS);
}

void TestSmtpClient::refusedSteps()
{
    QFETCH(int, connectionType);
    QFETCH(QByteArray, greeting);
    QFETCH(QByteArray, verb);
    QFETCH(QByteArray, reply);
    QFETCH(int, error);
    QFETCH(int, state);

    ScriptedPeer peer;
    peer.greeting = greeting;
    if (!verb.isEmpty())
        peer.replies.insert(verb, reply);
    SmtpClient client(QStringLiteral("127.0.0.1"), peer.serverPort(),
                      SmtpClient::ConnectionType(connectionType));
    QSignalSpy errors(&client, &SmtpClient::error);
    QElapsedTimer timer;
    timer.start();
    client.connectToHost();
    QVERIFY(!client.waitForReadyConnected(30000));
    // The wait may take 30 seconds, so returning in under 10 shows that the error ended it and not
    // the clock.
    QVERIFY(timer.elapsed() < 10000);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().first().value<SmtpClient::SmtpError>(), SmtpClient::SmtpError(error));
    QCOMPARE(int(client.getState()), state);
    // The error text must quote the server's own words: the greeting if that was the refusal,
    // otherwise the scripted reply.
    QVERIFY(client.errorText().contains(QString::fromLatin1((verb.isEmpty() ? greeting : reply).trimmed())));
    client.quit();
}

void TestSmtpClient::login_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QList<QByteArray>>("replies");
    QTest::addColumn<QList<QByteArray>>("commands");
    QTest::addColumn<bool>("authenticated");
    QTest::addColumn<int>("error");

    // PLAIN sends an empty identity, the user and the password in one string, separated by NUL
    // bytes. The length is given because a plain literal would stop at the first NUL: 1 + 5 + 1 +
    // 5 = 12. The blank in the password shows that it is passed on intact.
    const QByteArray plain = "AUTH PLAIN " + QByteArray("\0tally\0pa ss", 12).toBase64();
    const QByteArray user = QByteArray("tally").toBase64();
    const QByteArray pass = QByteArray("pa ss").toBase64();
    // The -1 is a filler: login() does not look at the error column when the row expects success.
    QTest::newRow("PLAIN 235") << int(SmtpClient::AuthPlain) << QList<QByteArray>{"235 ok\r\n"}
                               << QList<QByteArray>{plain} << true << -1;
    QTest::newRow("PLAIN 535") << int(SmtpClient::AuthPlain) << QList<QByteArray>{"535 bad credentials\r\n"}
                               << QList<QByteArray>{plain} << false << int(SmtpClient::ClientError);
    QTest::newRow("PLAIN 454") << int(SmtpClient::AuthPlain) << QList<QByteArray>{"454 try later\r\n"}
                               << QList<QByteArray>{plain} << false << int(SmtpClient::ServerError);
    // PLAIN has sent everything in its one line, so a 334 asking for more cannot be met and counts
    // as a failed authentication.
    QTest::newRow("PLAIN 334") << int(SmtpClient::AuthPlain) << QList<QByteArray>{"334 \r\n"}
                               << QList<QByteArray>{plain} << false << int(SmtpClient::AuthenticationError);
    QTest::newRow("LOGIN 334 334 235")
        << int(SmtpClient::AuthLogin)
        << QList<QByteArray>{"334 VXNlcm5hbWU6\r\n", "334 UGFzc3dvcmQ6\r\n", "235 ok\r\n"}
        << QList<QByteArray>{"AUTH LOGIN", user, pass} << true << -1;
    QTest::newRow("LOGIN 334 334 535")
        << int(SmtpClient::AuthLogin)
        << QList<QByteArray>{"334 VXNlcm5hbWU6\r\n", "334 UGFzc3dvcmQ6\r\n", "535 no\r\n"}
        << QList<QByteArray>{"AUTH LOGIN", user, pass} << false << int(SmtpClient::ClientError);
    // Success before the user name was asked for is not accepted, and no credentials may follow
    // it.
    QTest::newRow("LOGIN 235 too early")
        << int(SmtpClient::AuthLogin) << QList<QByteArray>{"235 ok\r\n"} << QList<QByteArray>{"AUTH LOGIN"}
        << false << int(SmtpClient::AuthenticationError);
    // The 250 comes where the second 334 is due, so the password must never be sent.
    QTest::newRow("LOGIN 334 250") << int(SmtpClient::AuthLogin)
                                   << QList<QByteArray>{"334 VXNlcm5hbWU6\r\n", "250 odd\r\n"}
                                   << QList<QByteArray>{"AUTH LOGIN", user} << false
                                   << int(SmtpClient::AuthenticationError);
}

void TestSmtpClient::login()
{
    QFETCH(int, method);
    QFETCH(QList<QByteArray>, replies);
    QFETCH(QList<QByteArray>, commands);
    QFETCH(bool, authenticated);
    QFETCH(int, error);

    ScriptedPeer peer;
    peer.authReplies = replies;
    SmtpClient client(QStringLiteral("127.0.0.1"), peer.serverPort());
    QSignalSpy errors(&client, &SmtpClient::error);
    QVERIFY(!client.waitForAuthenticated(30000)); // not ready yet: false at once
    // Credentials given before the client is ready wait for it.
    client.login(QStringLiteral("tally"), QStringLiteral("pa ss"), SmtpClient::AuthMethod(method));
    client.connectToHost();
    QVERIFY(client.waitForReadyConnected(5000));
    QCOMPARE(peer.commands, QList<QByteArray>{"EHLO localhost"});
    client.login(QStringLiteral("tally"), QStringLiteral("pa ss"), SmtpClient::AuthMethod(method));
    QCOMPARE(client.waitForAuthenticated(5000), authenticated);
    // Skips the EHLO. The two login calls, one before and one after the client was ready, must
    // together give exactly one dialogue.
    QCOMPARE(peer.commands.mid(1), commands);
    if (authenticated) {
        QCOMPARE(errors.count(), 0);
        QCOMPARE(client.getState(), SmtpClient::ReadyState);
        // Once in, a second login changes nothing.
        client.login(QStringLiteral("tally"), QStringLiteral("pa ss"), SmtpClient::AuthMethod(method));
        // Returns true within the short limit because the client is already authenticated, with no
        // command sent for it.
        QVERIFY(client.waitForAuthenticated(100));
        QCOMPARE(peer.commands.mid(1), commands);
    } else {
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().first().value<SmtpClient::SmtpError>(), SmtpClient::SmtpError(error));
        QVERIFY(client.errorText().contains(QStringLiteral("login")));
    }
    client.quit();
}

void TestSmtpClient::recipientsAndData()
{
    ScriptedPeer peer;
    MimeMessage message(true);
    message.setSender(MailAddress(QStringLiteral("monitor@korvale.example"), QStringLiteral("Monitor")));
    message.addRecipient(MailAddress(QStringLiteral("a@korvale.example")));
    message.addRecipient(MailAddress(QStringLiteral("b@korvale.example")));
    // The address tries to carry a second command on a line of its own. CR, LF and the angle
    // brackets must be gone, which leaves one harmless-looking but complete RCPT line, as expected
    // below.
    message.addRecipient(MailAddress(QStringLiteral("c@korvale.example\r\nRCPT TO:<evil@x.example>")),
                         MimeMessage::Bcc);
    message.setSubject(QStringLiteral("Report"));
    // A lone dot would end the data early, and the line after it would then be read as a command.
    MimeText text(QStringLiteral("line\n.\nQUIT\n"));
    message.addPart(&text);

    SmtpClient client(QStringLiteral("127.0.0.1"), peer.serverPort());
    client.connectToHost();
    QVERIFY(client.waitForReadyConnected(5000));
    client.sendMail(&message);
    QVERIFY(client.waitForMailSent(5000));
    QCOMPARE(client.getState(), SmtpClient::ReadyState);
    client.quit();
    // The peer reads the QUIT only when the event loop runs, so the check has to be retried until
    // it has arrived.
    QTRY_COMPARE(peer.commands.last(), QByteArray("QUIT"));

    QCOMPARE(peer.commands,
             (QList<QByteArray>{"EHLO localhost", "MAIL FROM:<monitor@korvale.example>",
                                "RCPT TO:<a@korvale.example>", "RCPT TO:<b@korvale.example>",
                                "RCPT TO:<c@korvale.exampleRCPT TO:evil@x.example>", "DATA", "QUIT"}));
    // Every command went out with CR LF and nothing else.
    QCOMPARE(peer.received.count('\n'), peer.received.count("\r\n"));
    // The data is the rendered mail, dot-stuffed, with one end marker.
    QCOMPARE(peer.data, SmtpClient::dataBlock(message.toString().toUtf8()));
    QVERIFY(peer.data.contains("\r\n..\r\nQUIT\r\n"));
    // The dot line of the body must not show up as a second end marker.
    QCOMPARE(peer.data.count("\r\n.\r\n"), 1);
    // The closing boundary of the multipart ends in "--", and the end marker must follow it
    // without an extra blank line.
    QVERIFY(peer.data.endsWith("--\r\n.\r\n"));
}

// Nothing has been started, so both waits must return false at once instead of using up their 30
// seconds each. The null socket shows that sendMail() did not open a connection by itself.
void TestSmtpClient::sendMailBeforeReady()
{
    ScriptedPeer peer;
    MimeMessage message(true);
    SmtpClient client(QStringLiteral("127.0.0.1"), peer.serverPort());
    client.sendMail(&message);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!client.waitForMailSent(30000));
    QVERIFY(!client.waitForReadyConnected(30000));
    QVERIFY(timer.elapsed() < 1000);
    QCOMPARE(client.getState(), SmtpClient::UnconnectedState);
    QVERIFY(peer.socket == nullptr);
}

// The cause column is a piece of text that the error message has to contain.
void TestSmtpClient::invalidSettings_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("connectionType");
    QTest::addColumn<QString>("cause");

    QTest::newRow("port 0") << 0 << int(SmtpClient::TcpConnection) << "65535";
    // Cut to 16 bits, 70000 would become 4464 and -25 would become 65511, both usable ports; the
    // client has to refuse them instead.
    QTest::newRow("port 70000") << 70000 << int(SmtpClient::TcpConnection) << "65535";
    QTest::newRow("port -25") << -25 << int(SmtpClient::SslConnection) << "65535";
    QTest::newRow("unknown security") << 25 << 7 << "security";
}

void TestSmtpClient::invalidSettings()
{
    QFETCH(int, port);
    QFETCH(int, connectionType);
    QFETCH(QString, cause);

    // Never wrapped into another port, never guessed into another security.
    SmtpClient client(QStringLiteral("127.0.0.1"), port, SmtpClient::ConnectionType(connectionType));
    QSignalSpy errors(&client, &SmtpClient::error);
    QSignalSpy states(&client, &SmtpClient::stateChanged);
    client.connectToHost();
    // No event loop has run since connectToHost(), so the client must report the error before that
    // call returns.
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().first().value<SmtpClient::SmtpError>(), SmtpClient::SocketError);
    QVERIFY2(client.errorText().contains(cause), qPrintable(client.errorText()));
    QVERIFY(!client.waitForReadyConnected(30000));
    // Refused settings cause no state change at all, and the socket is never put to use.
    QCOMPARE(states.count(), 0);
    QCOMPARE(client.getSocket()->state(), QAbstractSocket::UnconnectedState);
    client.quit();
}

void TestSmtpClient::silentServer()
{
    ScriptedPeer peer;
    peer.greeting.clear();
    SmtpClient client(QStringLiteral("127.0.0.1"), peer.serverPort());
    QSignalSpy errors(&client, &SmtpClient::error);
    QElapsedTimer timer;
    timer.start();
    client.connectToHost();
    QVERIFY(!client.waitForReadyConnected(400));
    QVERIFY(timer.elapsed() >= 350); // coarse timers may fire 5 % early
    QVERIFY(timer.elapsed() < 5000);
    // Running out of time is no error signal, but the client says why.
    QCOMPARE(errors.count(), 0);
    // The TCP connection is up and the client is still waiting for the greeting.
    QCOMPARE(client.getState(), SmtpClient::ConnectedState);
    QVERIFY(client.errorText().contains(QStringLiteral("No answer")));
    client.quit();
}

void TestSmtpClient::serverHangsUp()
{
    ScriptedPeer peer;
    // The empty entry keeps answer() from writing to the socket that the hook has just closed.
    peer.replies.insert("EHLO", QByteArray());
    peer.onCommand = [&peer](const QByteArray& command) {
        if (command.startsWith("EHLO"))
            peer.socket->disconnectFromHost();
    };
    SmtpClient client(QStringLiteral("127.0.0.1"), peer.serverPort());
    QSignalSpy errors(&client, &SmtpClient::error);
    QElapsedTimer timer;
    timer.start();
    client.connectToHost();
    QVERIFY(!client.waitForReadyConnected(30000));
    QVERIFY(timer.elapsed() < 5000);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().first().value<SmtpClient::SmtpError>(), SmtpClient::SocketError);
    // The error may come before the state has changed, hence the retry.
    QTRY_COMPARE(client.getState(), SmtpClient::UnconnectedState);
    client.quit();
}

void TestSmtpClient::connectionLostWhileReady()
{
    ScriptedPeer peer;
    SmtpClient client(QStringLiteral("127.0.0.1"), peer.serverPort());
    client.connectToHost();
    QVERIFY(client.waitForReadyConnected(5000));
    peer.socket->disconnectFromHost();
    // Lets the client notice the lost connection first; the steps below are about what it does
    // after that.
    QTRY_COMPARE(client.getState(), SmtpClient::UnconnectedState);

    // Still "ready" (nothing clears that), but no wait sits out its time.
    MimeMessage message(true);
    QElapsedTimer timer;
    timer.start();
    client.login(QStringLiteral("tally"), QStringLiteral("pw"), SmtpClient::AuthPlain);
    QVERIFY(!client.waitForAuthenticated(30000));
    client.sendMail(&message);
    QVERIFY(!client.waitForMailSent(30000));
    QVERIFY(timer.elapsed() < 1000);
    client.quit();
}

void TestSmtpClient::garbageReplies_data()
{
    // A row with expectError false makes no claim about errors; it only requires that the client
    // does not become ready.
    QTest::addColumn<QByteArray>("greeting");
    QTest::addColumn<bool>("expectError");

    QTest::newRow("words") << QByteArray("abc def\r\n") << true;
    QTest::newRow("words, no code") << QByteArray("hello there\r\n") << true;
    QTest::newRow("code run on") << QByteArray("220hello\r\n") << true;
    QTest::newRow("empty line") << QByteArray("\r\n") << true;
    QTest::newRow("short code") << QByteArray("22\r\n") << true;
    // The length is explicit because of the NUL bytes inside: seven bytes with CR LF.
    QTest::newRow("NUL bytes") << QByteArray("2\0\0 x\r\n", 7) << true;
    // Each line is well formed but the last one never comes, so the reply is merely incomplete and
    // the client may go on waiting.
    QTest::newRow("endless continuation") << QByteArray("220-more\r\n").repeated(100) << false;
    // Ten bytes over the parser's limit and no line end: the client must give up on the size
    // instead of waiting for the line to finish.
    QTest::newRow("line without end, oversized")
        << QByteArray(SmtpReplyParser::maxReplySize + 10, 'x') << true;
    QTest::newRow("binary") << QByteArray("\xff\xfe\x80\x01\r\n\x02\r\n") << true;

    // The fixed seed gives the same bytes on every run, so a failing row can be repeated. Each row
    // has 1 to 199 random bytes before its CR LF.
    QRandomGenerator random(5);
    for (int round = 0; round < 12; ++round) {
        QByteArray bytes(random.bounded(1, 200), '\0');
        for (char& c : bytes)
            c = static_cast<char>(random.bounded(256));
        // Random bytes never make a valid greeting followed by an EHLO answer.
        QTest::addRow("random %d", round) << bytes + "\r\n" << false;
    }
}

void TestSmtpClient::garbageReplies()
{
    QFETCH(QByteArray, greeting);
    QFETCH(bool, expectError);

    ScriptedPeer peer;
    peer.greeting = greeting;
    // Even if a greeting were accepted, this answer to EHLO keeps the client from becoming ready.
    peer.replies.insert("EHLO", "garbage\r\n");
    SmtpClient client(QStringLiteral("127.0.0.1"), peer.serverPort());
    QSignalSpy errors(&client, &SmtpClient::error);
    client.connectToHost();
    // Kept short because rows that raise no error use up the whole time.
    QVERIFY(!client.waitForReadyConnected(300));
    if (expectError)
        QVERIFY(errors.count() >= 1);
    client.quit();
}

void TestSmtpClient::startTlsDiscardsPlaintext()
{
    TestCertificates certificates;
    QVERIFY2(certificates.make(), qPrintable(certificates.error()));

    // An attacker in the path appends a forged answer to the STARTTLS reply;
    // it must never count as the answer to the encrypted EHLO.
    ScriptedPeer peer;
    peer.certificate = certificates.serverCert();
    peer.privateKey = certificates.serverKey();
    // The forged lines form a complete and valid EHLO answer and leave in the same write as the
    // 220, so they can already sit in the client's buffer when encryption starts.
    peer.replies.insert("STARTTLS", "220 go ahead\r\n250-forged\r\n250 AUTH PLAIN\r\n");
    int ehloCount = 0;
    // The first EHLO gets the default answer. On the second the table changes before answer()
    // reads it, so "genuine" appears only in the reply sent over the encrypted connection.
    peer.onCommand = [&](const QByteArray& command) {
        if (command.startsWith("EHLO") && ++ehloCount == 2)
            peer.replies.insert("EHLO", "250-localhost\r\n250 genuine\r\n");
    };

    // Emptied first so that messages from earlier tests cannot affect the check for "forged".
    capturedLog.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureMessages);
    SmtpClient client(QStringLiteral("127.0.0.1"), peer.serverPort(), SmtpClient::TlsConnection);
    client.setSslConfiguration(certificates.trustingConfiguration());
    client.connectToHost();
    const bool ready = client.waitForReadyConnected(10000);
    // Put back before the first check, because a failing QVERIFY returns from the function and
    // would leave the capturing handler installed.
    qInstallMessageHandler(previous);

    QVERIFY2(ready, qPrintable(client.errorText()));
    QVERIFY(peer.socket->isEncrypted());
    // The second EHLO is required: what the server announced in plaintext does not count after the
    // switch to TLS.
    QCOMPARE(peer.commands, (QList<QByteArray>{"EHLO localhost", "STARTTLS", "EHLO localhost"}));
    QCOMPARE(client.getResponseText(), QStringLiteral("250-localhost\n250 genuine"));
    // The forged lines may not even be logged as a reply.
    QVERIFY2(!capturedLog.join(QLatin1Char('\n')).contains(QStringLiteral("forged")),
             qPrintable(capturedLog.join(QLatin1Char('\n'))));
    client.quit();
}

// "251 User not local; will forward" takes the recipient like 250 does: the
// mail goes on to DATA and is sent.
void TestSmtpClient::recipientForwarded()
{
    ScriptedPeer peer;
    // The table goes by verb, so both recipients get the 251.
    peer.replies.insert("RCPT", "251 User not local; will forward to <b@elsewhere.example>\r\n");
    MimeMessage message(true);
    message.setSender(MailAddress(QStringLiteral("monitor@korvale.example")));
    message.addRecipient(MailAddress(QStringLiteral("a@korvale.example")));
    message.addRecipient(MailAddress(QStringLiteral("b@korvale.example")));
    message.setSubject(QStringLiteral("Report"));
    MimeText text(QStringLiteral("body"));
    message.addPart(&text);

    SmtpClient client(QStringLiteral("127.0.0.1"), peer.serverPort());
    QSignalSpy errors(&client, &SmtpClient::error);
    client.connectToHost();
    QVERIFY(client.waitForReadyConnected(5000));
    client.sendMail(&message);
    QVERIFY2(client.waitForMailSent(5000), qPrintable(client.errorText()));
    QCOMPARE(errors.count(), 0);
    QVERIFY(peer.commands.contains("DATA"));
    QVERIFY(peer.data.endsWith("\r\n.\r\n"));
    client.quit();
}

// A reply line that is no SMTP (no blank or "-" after the code, or too short)
// fails the step at once, not after the 30-second wait.
void TestSmtpClient::malformedReplyFailsAtOnce_data()
{
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("EHLO 250hello") << QByteArray("EHLO") << QByteArray("250hello\r\n");
    QTest::newRow("MAIL 250hello") << QByteArray("MAIL") << QByteArray("250hello\r\n");
    QTest::newRow("RCPT 25") << QByteArray("RCPT") << QByteArray("25\r\n");
    QTest::newRow("DATA 354+go") << QByteArray("DATA") << QByteArray("354+go\r\n");
    // The reply starts with a proper continuation line, so the fault shows only in its second
    // line; the good start must not save it.
    QTest::newRow("continued, then bad") << QByteArray("MAIL") << QByteArray("250-ok\r\n250=ok\r\n");
}

void TestSmtpClient::malformedReplyFailsAtOnce()
{
    QFETCH(QByteArray, verb);
    QFETCH(QByteArray, reply);
    ScriptedPeer peer;
    peer.replies.insert(verb, reply);
    MimeMessage message(true);
    message.setSender(MailAddress(QStringLiteral("monitor@korvale.example")));
    message.addRecipient(MailAddress(QStringLiteral("a@korvale.example")));
    MimeText text(QStringLiteral("body"));
    message.addPart(&text);

    SmtpClient client(QStringLiteral("127.0.0.1"), peer.serverPort());
    QSignalSpy errors(&client, &SmtpClient::error);
    QElapsedTimer clock;
    clock.start();
    client.connectToHost();
    // Holds the result of the last wait that ran. The EHLO row already fails here, while the other
    // rows become ready and fail in the wait below.
    bool sent = client.waitForReadyConnected(30000);
    if (sent) {
        client.sendMail(&message);
        sent = client.waitForMailSent(30000);
    }
    QVERIFY(!sent);
    // The clock covers both waits, so neither may come near its 30 seconds.
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(errors.count(), 1);
    QVERIFY2(client.errorText().contains(QStringLiteral("not SMTP")), qPrintable(client.errorText()));
    // The failed step ends the sequence: DATA may have been sent only in the row where DATA itself
    // got the bad reply.
    QVERIFY(!peer.commands.contains("DATA") || verb == "DATA");
    client.quit();
}

// Supplies a main() with a core application, whose event loop the sockets and timers need, but
// without a GUI. The .moc file has to be included below because the Q_OBJECT classes are defined
// in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSmtpClient)
#include "tst_smtpclient.moc"
