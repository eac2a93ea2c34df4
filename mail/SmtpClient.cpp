/*
 * Drives one SMTP session as a state machine: changeState enters a state and carries out its
 * action, usually sending one command, and the server's reply picks the next state. Socket bytes
 * arrive in socketReadyRead, are gathered into replies by the parser and are judged by
 * processReply against the code the current state expects. The public calls just start a phase and
 * return; the wait functions run a local event loop until that phase's flag is set, an error is
 * raised, the connection ends or time runs out. The expected order is connect, optional login,
 * send, quit, since login and sending need the ready flag.
 */
#include "SmtpClient.h"

#include "MimeMessage.h"

#include <QBuffer>
#include <QDebug>
#include <QEventLoop>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

// The socket class is fixed here for the client's lifetime. STARTTLS connections begin unencrypted
// but still need a QSslSocket, because the same connection is encrypted later. An unknown type
// gets a plain socket, which connectToHost then refuses to use.
SmtpClient::SmtpClient(const QString& host, int port, ConnectionType connectionType, QObject* parent)
    : QObject(parent), m_host(host), m_port(port), m_connectionType(connectionType)
{
    // Registration by name lets these enums be passed as signal arguments through queued
    // connections, where Qt has to look the type up to copy it.
    qRegisterMetaType<SmtpClient::SmtpError>("SmtpClient::SmtpError");
    qRegisterMetaType<SmtpClient::ClientState>("SmtpClient::ClientState");

    if (connectionType == SslConnection || connectionType == TlsConnection) {
        auto* sslSocket = new QSslSocket(this);
        connect(sslSocket, &QSslSocket::encrypted, this, &SmtpClient::socketEncrypted);
        connect(sslSocket, QOverload<const QList<QSslError>&>::of(&QSslSocket::sslErrors), this,
                &SmtpClient::socketSslErrors);
        m_socket = sslSocket;
    } else {
        m_socket = new QTcpSocket(this);
    }
    connect(m_socket, &QAbstractSocket::stateChanged, this, &SmtpClient::socketStateChanged);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &SmtpClient::socketError);
    connect(m_socket, &QIODevice::readyRead, this, &SmtpClient::socketReadyRead);
}

SmtpClient::~SmtpClient()
{
    // The socket is a child; its signals must not reach a half-destroyed client.
    m_socket->disconnect(this);
}

// Does nothing for a plain TCP client, whose socket fails the cast. The settings must be in place
// before the handshake begins, so call this before connectToHost.
void SmtpClient::setSslConfiguration(const QSslConfiguration& configuration)
{
    if (auto* sslSocket = qobject_cast<QSslSocket*>(m_socket))
        sslSocket->setSslConfiguration(configuration);
}

// All checks come before the state change, so a refused call raises its error at once and leaves
// the client unconnected; waitForReadyConnected then returns false without waiting.
void SmtpClient::connectToHost()
{
    if (m_state != UnconnectedState)
        return;
    // The port is later narrowed to 16 bits, where 65561 would silently become 25, so the range is
    // checked while it is still an int.
    if (m_port < 1 || m_port > 65535) {
        raiseError(SocketError,
                   tr("Invalid port %1: the port must be a number from 1 to 65535.").arg(m_port));
        return;
    }
    if (m_connectionType != TcpConnection && m_connectionType != SslConnection &&
        m_connectionType != TlsConnection) {
        raiseError(SocketError,
                   tr("Unknown connection security %1.").arg(static_cast<int>(m_connectionType)));
        return;
    }
    if (m_connectionType != TcpConnection && !QSslSocket::supportsSsl()) {
        raiseError(SocketError, tr("SSL/TLS is not available on this system."));
        return;
    }
    changeState(ConnectingState);
}

// The credentials are stored in every case, but the AUTH exchange starts only on a ready
// connection that is not yet authenticated.
void SmtpClient::login(const QString& user, const QString& password, AuthMethod method)
{
    m_user = user;
    m_password = password;
    m_authMethod = method;
    if (m_isReady && !m_isAuthenticated)
        changeState(AuthenticatingState);
}

// The recipient counters restart here so that a further mail on the same connection begins at its
// first list. They are reset before the state change because that call already sends MAIL FROM.
void SmtpClient::sendMail(MimeMessage* message)
{
    if (!m_isReady || !message)
        return;
    m_message = message;
    m_isMailSent = false;
    m_recipientListsBegun = 0;
    m_recipientPos = 0;
    changeState(MailSendingState);
}

void SmtpClient::quit()
{
    changeState(DisconnectingState);
}

bool SmtpClient::waitForReadyConnected(int msec)
{
    if (m_state == UnconnectedState)
        return false;
    if (m_isReady)
        return true;
    return waitForEvent(msec, &SmtpClient::readyConnected, m_isReady);
}

bool SmtpClient::waitForAuthenticated(int msec)
{
    if (!m_isReady)
        return false;
    if (m_isAuthenticated)
        return true;
    return waitForEvent(msec, &SmtpClient::authenticated, m_isAuthenticated);
}

bool SmtpClient::waitForMailSent(int msec)
{
    if (!m_isReady)
        return false;
    if (m_isMailSent)
        return true;
    return waitForEvent(msec, &SmtpClient::mailSent, m_isMailSent);
}

// The flag is taken by reference because slots change it while the loop runs; its value afterwards
// is the result, whichever signal ended the loop. An error therefore normally gives false.
bool SmtpClient::waitForEvent(int msec, void (SmtpClient::*done)(), const bool& flag)
{
    // A connection that is already gone cannot bring the awaited reply.
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        return flag;
    QEventLoop loop;
    connect(this, done, &loop, &QEventLoop::quit);
    connect(this, &SmtpClient::error, &loop, &QEventLoop::quit);
    // Once the connection is gone nothing more can arrive.
    connect(this, &SmtpClient::stateChanged, &loop, [&loop](SmtpClient::ClientState state) {
        if (state == UnconnectedState)
            loop.quit();
    });
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    connect(&timer, &QTimer::timeout, &loop, [&loop, &timedOut]() {
        timedOut = true;
        loop.quit();
    });
    // With zero or a negative time no timer runs, and the wait lasts until success, an error or
    // the end of the connection.
    if (msec > 0)
        timer.start(msec);
    loop.exec();
    // A time-out sets the text without emitting the error signal. Dividing by 1000.0 keeps
    // fractions: 1500 ms reads as 1.5 seconds.
    if (timedOut && !flag)
        m_errorText = tr("No answer from the server within %1 seconds.").arg(msec / 1000.0);
    return flag;
}

// Example: the mail "a", LF, ".b" becomes "a" CR LF "..b" CR LF "." CR LF. An empty mail yields
// just "." CR LF, as the DATA command's own line end comes before it.
QByteArray SmtpClient::dataBlock(const QByteArray& mail)
{
    const QByteArray text = MimePart::toCrLf(mail);
    QByteArray out;
    // An estimate: the closing bytes take at most five, the rest is room for doubled dots. A mail
    // with more of them only makes the array grow.
    out.reserve(text.size() + text.size() / 32 + 8);
    bool lineStart = true;
    for (const char c : text) {
        // A line of a single "." would end the data early; the server removes
        // the doubled dot again.
        if (lineStart && c == '.')
            out.append('.');
        out.append(c);
        lineStart = c == '\n';
    }
    // Text that already ends in CR LF gets no second one, which would add an empty line to the
    // mail.
    if (!out.isEmpty() && !out.endsWith("\r\n"))
        out.append("\r\n");
    out.append(".\r\n");
    return out;
}

// The text is stored before the signal goes out, so slots can read errorText. Neither the state
// nor the connection is changed here; a caller that wants the connection closed must do that
// itself.
void SmtpClient::raiseError(SmtpError kind, const QString& text)
{
    m_errorText = text;
    qDebug().noquote() << text;
    emit error(kind);
}

// Without a connection the command is dropped with a log line and no error signal. Callers pass a
// logText whenever the command carries credentials, since the log otherwise shows the command
// itself.
void SmtpClient::sendMessage(const QString& text, const QString& logText)
{
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        qDebug().noquote() << "not connected, not sent:" << (logText.isEmpty() ? text : logText);
        return;
    }
    qDebug().noquote() << "C:" << (logText.isEmpty() ? text : logText);
    m_socket->flush();
    m_socket->write(text.toUtf8() + "\r\n");
}

// Some states are mere stations that call changeState again from inside the switch, so m_state may
// already be a later state when a call returns. After the EHLO reply on a plain connection, for
// example, _READY_Connected sets the flag, moves to ReadyState and then emits readyConnected.
void SmtpClient::changeState(ClientState state)
{
    m_state = state;
    // Relies on the enum's numbering: states up to 6 are announced, the internal steps from 50
    // upwards are not.
    if (state <= DisconnectingState)
        emit stateChanged(state);

    switch (state) {
    case ConnectingState:
        // Certificate errors and half-gathered replies of an earlier connection must not leak into
        // this one.
        m_sslErrors.clear();
        m_parser.clear();
        // A STARTTLS connection takes the unencrypted branch too; its encryption starts in
        // _TLS_1_ENCRYPT.
        if (m_connectionType == SslConnection)
            static_cast<QSslSocket*>(m_socket)->connectToHostEncrypted(m_host, static_cast<quint16>(m_port));
        else
            m_socket->connectToHost(m_host, static_cast<quint16>(m_port));
        break;
    case AuthenticatingState:
        m_isAuthenticated = false;
        changeState(m_authMethod != AuthPlain ? _AUTH_LOGIN_0 : _AUTH_PLAIN_0);
        break;
    case MailSendingState:
        m_isMailSent = false;
        changeState(_MAIL_0_FROM);
        break;
    case DisconnectingState:
        // disconnectFromHost still delivers data waiting to be written, so QUIT goes out, but its
        // reply is not awaited. A connection still being set up is simply aborted.
        if (m_socket->state() == QAbstractSocket::ConnectedState) {
            sendMessage(QStringLiteral("QUIT"));
            m_socket->flush();
            m_socket->disconnectFromHost();
        } else {
            m_socket->abort();
        }
        break;
    case _EHLO_State:
    case _TLS_2_EHLO:
        sendMessage(QStringLiteral("EHLO ") + m_name);
        break;
    case _TLS_State:
        changeState(_TLS_0_STARTTLS);
        break;
    // Flag and state are settled before the signal, so a slot on readyConnected can call login or
    // sendMail directly.
    case _READY_Connected:
        m_isReady = true;
        changeState(ReadyState);
        emit readyConnected();
        break;
    case _READY_Authenticated:
        m_isAuthenticated = true;
        m_user.clear();
        m_password.clear();
        m_authMethod = AuthPlain;
        changeState(ReadyState);
        emit authenticated();
        break;
    case _READY_MailSent:
        m_isMailSent = true;
        changeState(ReadyState);
        emit mailSent();
        break;
    case _READY_Encrypted:
        changeState(_READY_Connected);
        break;
    case _TLS_0_STARTTLS:
        sendMessage(QStringLiteral("STARTTLS"));
        break;
    case _TLS_1_ENCRYPT:
        // Whatever arrived in the clear after the STARTTLS reply did not come
        // through the encrypted channel and must not be read as if it had.
        m_socket->readAll();
        m_parser.clear();
        // No SMTP reply follows this step; socketEncrypted moves the machine on to the second EHLO
        // once the handshake is done.
        static_cast<QSslSocket*>(m_socket)->startClientEncryption();
        break;
    // PLAIN sends an empty first field, the user and the password, separated by NUL bytes, as one
    // Base64 string. User "a" with password "b" gives the bytes 00 61 00 62, sent as "AGEAYg==".
    case _AUTH_PLAIN_0: {
        QByteArray credentials;
        credentials.append('\0');
        credentials.append(m_user.toUtf8());
        credentials.append('\0');
        credentials.append(m_password.toUtf8());
        sendMessage(QStringLiteral("AUTH PLAIN ") + QString::fromLatin1(credentials.toBase64()),
                    QStringLiteral("AUTH PLAIN (credentials not logged)"));
        break;
    }
    case _AUTH_LOGIN_0:
        sendMessage(QStringLiteral("AUTH LOGIN"));
        break;
    case _AUTH_LOGIN_1_USER:
        sendMessage(QString::fromLatin1(m_user.toUtf8().toBase64()),
                    QStringLiteral("(user name not logged)"));
        break;
    case _AUTH_LOGIN_2_PASS:
        sendMessage(QString::fromLatin1(m_password.toUtf8().toBase64()),
                    QStringLiteral("(password not logged)"));
        break;
    case _MAIL_0_FROM:
        sendMessage(QStringLiteral("MAIL FROM:<") + m_message->getSender().cleanAddress() + QLatin1Char('>'));
        break;
    // The counter runs one ahead of the list index: it becomes 1 for list 0, and once the list at
    // index Bcc is done it reaches Bcc + 2, which leads to DATA.
    case _MAIL_1_RCPT_INIT:
        ++m_recipientListsBegun;
        if (m_recipientListsBegun > MimeMessage::Bcc + 1) {
            changeState(_MAIL_3_DATA);
        } else {
            m_recipientPos = 0;
            changeState(_MAIL_2_RCPT);
        }
        break;
    // Entered once per recipient, as each accepting reply leads back here. With two addresses, the
    // third entry finds position 2 at the list's end and moves on; an empty list is passed over
    // without sending anything.
    case _MAIL_2_RCPT: {
        const QList<MailAddress>& list = m_message->getRecipients(m_recipientListsBegun - 1);
        if (m_recipientPos >= list.size()) {
            changeState(_MAIL_1_RCPT_INIT);
        } else {
            sendMessage(QStringLiteral("RCPT TO:<") + list.at(m_recipientPos).cleanAddress() +
                        QLatin1Char('>'));
            ++m_recipientPos;
        }
        break;
    }
    case _MAIL_3_DATA:
        sendMessage(QStringLiteral("DATA"));
        break;
    // The mail is rendered into memory first because dots must be doubled and line ends settled
    // over the whole text before it goes out.
    case _MAIL_4_SEND_DATA: {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        m_message->writeToDevice(&buffer);
        const QByteArray data = dataBlock(buffer.data());
        qDebug().noquote() << "C: (message of" << data.size() << "bytes)";
        m_socket->flush();
        m_socket->write(data);
        break;
    }
    case UnconnectedState:
    case ConnectedState:
    case ReadyState:
        break;
    }
}

// Lookup, connecting and closing are ignored. Nothing is sent on connecting, because the server
// speaks first with its 220 greeting.
void SmtpClient::socketStateChanged(QAbstractSocket::SocketState state)
{
    if (state == QAbstractSocket::UnconnectedState)
        changeState(UnconnectedState);
    else if (state == QAbstractSocket::ConnectedState)
        changeState(ConnectedState);
}

void SmtpClient::socketError(QAbstractSocket::SocketError socketError)
{
    QString text;
    if (socketError == QAbstractSocket::SslHandshakeFailedError && !m_sslErrors.isEmpty()) {
        QStringList causes;
        for (const QSslError& sslError : qAsConst(m_sslErrors))
            causes.append(sslError.errorString());
        // Several certificates of a chain can report the same error, which should be named once.
        causes.removeDuplicates();
        text = tr("The server's certificate was not accepted: %1").arg(causes.join(QStringLiteral("; ")));
    } else {
        text = tr("Connection to %1:%2 failed: %3").arg(m_host).arg(m_port).arg(m_socket->errorString());
    }
    raiseError(SocketError, text);
}

void SmtpClient::socketSslErrors(const QList<QSslError>& errors)
{
    // Not ignored: the handshake fails and socketError names these causes.
    m_sslErrors = errors;
}

// Directly encrypted connections emit this signal too, but they are still awaiting the greeting,
// so only the STARTTLS step reacts.
void SmtpClient::socketEncrypted()
{
    if (m_state == _TLS_1_ENCRYPT)
        changeState(_TLS_2_EHLO);
}

void SmtpClient::socketReadyRead()
{
    // One readyRead may bring several lines, so all complete ones are taken now. An unfinished
    // line stays in the socket's buffer until the rest arrives.
    while (m_socket->canReadLine()) {
        if (!m_parser.addLine(m_socket->readLine()))
            continue;
        qDebug().noquote() << "S:" << m_parser.text();
        processReply();
    }
    // After the loop only an unfinished line can be left, so this bounds its memory use. The error
    // is raised before the abort so that waiting callers find the cause.
    if (m_socket->bytesAvailable() > SmtpReplyParser::maxReplySize) {
        raiseError(ServerError,
                   tr("The server sent a line longer than %1 bytes.").arg(SmtpReplyParser::maxReplySize));
        m_socket->abort();
    }
}

void SmtpClient::processReply()
{
    const QString reply = m_parser.text();
    const int code = m_parser.code();
    if (code == 0) {
        // Not an SMTP reply line: nothing sensible can follow, so the waiting
        // caller learns it now rather than at its time-out.
        raiseError(ServerError, tr("The server's reply is not SMTP: %1").arg(reply.left(200)));
        return;
    }
    if (code >= 400 && code <= 599) {
        // The kind follows the reply class; the text names the step refused.
        QString text;
        // These range checks depend on the enum values: login steps are 70 to 73, mail steps 81 to
        // 85. A new step has to be numbered inside its block.
        if (m_state >= _AUTH_PLAIN_0 && m_state <= _AUTH_LOGIN_2_PASS)
            text = tr("The server refused the login: %1").arg(reply);
        else if (m_state >= _MAIL_0_FROM && m_state <= _MAIL_4_SEND_DATA)
            text = tr("The server refused the mail: %1").arg(reply);
        else
            text = tr("The server refused: %1").arg(reply);
        // A login refused with 535 thus raises ClientError; AuthenticationError is left for
        // replies outside 400 to 599 that a login step did not expect.
        raiseError(code < 500 ? ServerError : ClientError, text);
        return;
    }

    // On a mismatch the state stays as it was. The default 0 for alsoAccepted means no second
    // code.
    const auto expect = [this, &reply, code](int expected, ClientState next, SmtpError otherwise,
                                             int alsoAccepted = 0) {
        if (code == expected || (alsoAccepted && code == alsoAccepted)) {
            changeState(next);
            return;
        }
        switch (otherwise) {
        case AuthenticationError:
            raiseError(otherwise, tr("The server refused the login: %1").arg(reply));
            break;
        case MailSendingError:
            raiseError(otherwise, tr("The server refused the mail: %1").arg(reply));
            break;
        default:
            raiseError(otherwise, tr("Unexpected reply from the server: %1").arg(reply));
            break;
        }
    };

    switch (m_state) {
    case ConnectedState:
        expect(220, _EHLO_State, ServerError);
        break;
    case _EHLO_State:
        // Plain and directly encrypted connections are ready after this EHLO, while STARTTLS ones
        // must first encrypt and greet again.
        expect(250, m_connectionType == TlsConnection ? _TLS_State : _READY_Connected, ServerError);
        break;
    case _TLS_0_STARTTLS:
        expect(220, _TLS_1_ENCRYPT, ServerError);
        break;
    case _TLS_2_EHLO:
        expect(250, _READY_Encrypted, ServerError);
        break;
    case _AUTH_PLAIN_0:
        expect(235, _READY_Authenticated, AuthenticationError);
        break;
    case _AUTH_LOGIN_0:
        expect(334, _AUTH_LOGIN_1_USER, AuthenticationError);
        break;
    case _AUTH_LOGIN_1_USER:
        expect(334, _AUTH_LOGIN_2_PASS, AuthenticationError);
        break;
    case _AUTH_LOGIN_2_PASS:
        expect(235, _READY_Authenticated, AuthenticationError);
        break;
    case _MAIL_0_FROM:
        expect(250, _MAIL_1_RCPT_INIT, MailSendingError);
        break;
    case _MAIL_2_RCPT:
        // 251: the server forwards to another address; the recipient is taken all the same.
        expect(250, _MAIL_2_RCPT, MailSendingError, 251);
        break;
    case _MAIL_3_DATA:
        expect(354, _MAIL_4_SEND_DATA, MailSendingError);
        break;
    case _MAIL_4_SEND_DATA:
        expect(250, _READY_MailSent, MailSendingError);
        break;
    // Other states await no reply, so one that arrives there, such as the 221 after QUIT, is
    // ignored.
    default:
        break;
    }
}
