#pragma once

#include "SmtpReplyParser.h"

#include <QAbstractSocket>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QSslError>
#include <QString>

class MimeMessage;
class QTcpSocket;

// Sends one mail to an SMTP server over plain TCP, SSL or STARTTLS, with an
// optional PLAIN or LOGIN authentication. A state machine driven by the
// socket; the waits let callers run connect, login, send, quit in sequence.
class SmtpClient : public QObject
{
    Q_OBJECT
public:
    // Fixed underlying type: a stored setting may hold any number, and the
    // client refuses one it does not know instead of guessing.
    enum ConnectionType : int
    {
        TcpConnection = 0,
        SslConnection = 1,
        TlsConnection = 2
    };
    Q_ENUM(ConnectionType)

    enum AuthMethod : int
    {
        AuthPlain = 0,
        AuthLogin = 1
    };
    Q_ENUM(AuthMethod)

    enum SmtpError
    {
        ConnectionTimeoutError = 0,
        ResponseTimeoutError = 1,
        AuthenticationError = 2,
        MailSendingError = 3,
        ServerError = 4,
        ClientError = 5,
        SocketError = 6
    };
    Q_ENUM(SmtpError)

    enum ClientState
    {
        UnconnectedState = 0,
        ConnectingState = 1,
        ConnectedState = 2,
        ReadyState = 3,
        AuthenticatingState = 4,
        MailSendingState = 5,
        DisconnectingState = 6,

        _EHLO_State = 50,
        _TLS_State = 51,
        _READY_Connected = 52,
        _READY_Authenticated = 53,
        _READY_MailSent = 54,
        _READY_Encrypted = 55,
        _TLS_0_STARTTLS = 60,
        _TLS_1_ENCRYPT = 61,
        _TLS_2_EHLO = 62,
        _AUTH_PLAIN_0 = 70,
        _AUTH_LOGIN_0 = 71,
        _AUTH_LOGIN_1_USER = 72,
        _AUTH_LOGIN_2_PASS = 73,
        _MAIL_0_FROM = 81,
        _MAIL_1_RCPT_INIT = 82,
        _MAIL_2_RCPT = 83,
        _MAIL_3_DATA = 84,
        _MAIL_4_SEND_DATA = 85
    };
    Q_ENUM(ClientState)

    // The port is checked when connecting: only 1 to 65535 is used.
    explicit SmtpClient(const QString& host = QStringLiteral("localhost"), int port = 25,
                        ConnectionType connectionType = TcpConnection, QObject* parent = nullptr);
    ~SmtpClient() override;

    const QString& getHost() const { return m_host; }
    int getPort() const { return m_port; }
    ConnectionType getConnectionType() const { return m_connectionType; }
    const QString& getName() const { return m_name; }
    ClientState getState() const { return m_state; }
    const QString& getResponseText() const { return m_parser.text(); }
    int getResponseCode() const { return m_parser.code(); }
    QTcpSocket* getSocket() const { return m_socket; }

    // TLS settings of the SSL kinds (for example the trusted CA certificates).
    // Certificates are verified unless the configuration says otherwise.
    void setSslConfiguration(const QSslConfiguration& configuration);
    // What went wrong last, in words (a socket or certificate error, a refusing
    // reply, a time-out); empty while nothing has.
    const QString& errorText() const { return m_errorText; }

    void connectToHost();
    void login(const QString& user, const QString& password, AuthMethod method = AuthPlain);
    // Keeps the message (not owned) until the mail is sent.
    void sendMail(MimeMessage* message);
    void quit();

    bool waitForReadyConnected(int msec = 30000);
    bool waitForAuthenticated(int msec = 30000);
    bool waitForMailSent(int msec = 30000);

    // The bytes that follow "DATA" for a rendered mail: CR LF line ends,
    // lines beginning with "." doubled, ended by CR LF "." CR LF.
    static QByteArray dataBlock(const QByteArray& mail);

signals:
    void error(SmtpClient::SmtpError e);
    void stateChanged(SmtpClient::ClientState state);
    void readyConnected();
    void authenticated();
    void mailSent();

protected slots:
    void socketStateChanged(QAbstractSocket::SocketState state);
    void socketError(QAbstractSocket::SocketError socketError);
    void socketReadyRead();
    void socketEncrypted();
    void socketSslErrors(const QList<QSslError>& errors);

private:
    void changeState(ClientState state);
    void processReply();
    void sendMessage(const QString& text, const QString& logText = QString());
    void raiseError(SmtpError kind, const QString& text);
    bool waitForEvent(int msec, void (SmtpClient::*done)(), const bool& flag);

    QTcpSocket* m_socket = nullptr;
    ClientState m_state = UnconnectedState;
    QString m_host;
    int m_port;
    ConnectionType m_connectionType;
    QString m_name = QStringLiteral("localhost");

    QString m_user;
    QString m_password;
    AuthMethod m_authMethod = AuthPlain;

    // Holds the last complete reply (text and code) and the lines of the one in progress.
    SmtpReplyParser m_parser;
    QString m_errorText;
    QList<QSslError> m_sslErrors;

    bool m_isReady = false;
    bool m_isAuthenticated = false;
    bool m_isMailSent = false;

    MimeMessage* m_message = nullptr;
    int m_recipientListsBegun = 0;
    int m_recipientPos = 0;
};
