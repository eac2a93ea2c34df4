/*
 * Carries one HTTP exchange, driven by socket and timer signals. connectToDevice opens the
 * connection, sendHead and sendMore write the request, and readAnswer feeds the reader until the
 * answer is complete or fails. answered() then ends the request or, for a challenge the sign-in
 * can answer, closes the connection and connects again with credentials. Every outcome goes
 * through finish(), which acts once and frees both socket and reader. After a call that may finish
 * the request or emit a signal, the code must therefore check its state before using either again.
 */
#include "BoundedHttpRequest.h"

#include "HttpReplyReader.h"
#include "WebInterfaceSignIn.h"

#include <QDebug>
#include <QIODevice>
#include <QPointer>
#include <QTcpSocket>

namespace {
// What is taken from the connection at once, and what may wait in its buffer unread: a device
// sending without end fills no more than this before the reader has refused it.
const qint64 readPiece = 64 * 1024;
// An upload is handed to the connection in pieces while less than this waits to go out.
const qint64 writePiece = 64 * 1024;
// 256 KiB. A piece may still be added just below this mark, so about 320 KiB can wait at most.
const qint64 writeBacklog = 4 * writePiece;
} // namespace

BoundedHttpRequest::BoundedHttpRequest(const QByteArray& method, const QUrl& url, QObject* parent)
    : QObject(parent), m_method(method), m_url(url)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(TimeoutMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Set before finish(), whose finished() signal lets handlers read limitPassed().
        m_limit = Limit::Time;
        finish(Stopped, QStringLiteral("no transfer for %1 s").arg(m_timer.interval() / 1000.0));
    });
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(0);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        m_limit = Limit::Deadline;
        finish(Stopped, QStringLiteral("no complete answer within the deadline of %1 s")
                            .arg(m_deadline.interval() / 1000.0));
    });
}

BoundedHttpRequest::~BoundedHttpRequest()
{
    // Disconnects the socket before closing it, so that no signal reaches a half-destroyed object.
    dropSocket();
}

void BoundedHttpRequest::setHeader(const QByteArray& name, const QByteArray& value)
{
    m_headers.append({name, value});
}

void BoundedHttpRequest::setLimits(qint64 bodyCap, int timeoutMs)
{
    m_bodyCap = bodyCap;
    m_timer.setInterval(timeoutMs);
}

void BoundedHttpRequest::start()
{
    connectToDevice();
}

void BoundedHttpRequest::abort()
{
    finish(Cancelled);
}

void BoundedHttpRequest::connectToDevice()
{
    dropSocket();
    // A request sent again after a challenge has already read from its body, which must go out
    // from the beginning once more.
    if (!m_body.rewind()) {
        finish(NetworkError, QStringLiteral("the file to upload cannot be read again"));
        return;
    }
    // Each connection gets a fresh reader, as the previous one still holds the challenge.
    m_reader = std::make_unique<HttpReplyReader>(m_bodyCap);
    m_bodySent = false;
    m_progressTold = -1;
    m_socket = new QTcpSocket(this);
    m_socket->setReadBufferSize(readPiece);
    connect(m_socket, &QTcpSocket::connected, this, &BoundedHttpRequest::sendHead);
    // Bytes going out count as movement, so a long upload does not time out. The signal also tops
    // up the queue, because sendMore returns as soon as the backlog is full.
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
        m_timer.start();
        sendMore();
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &BoundedHttpRequest::readAnswer);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &BoundedHttpRequest::socketFailed);
    // Started before connecting, so a host that never accepts the connection is bounded as well.
    m_timer.start();
    // A single-shot timer with interval 0 would fire at once instead of meaning no deadline.
    if (m_deadline.interval() > 0)
        m_deadline.start();
    m_socket->connectToHost(m_url.host(), quint16(m_url.port(80)));
}

// The first source that has something wins: the sign-in's answer, then a header set by the caller,
// then the password in the URL. A URL with only a user name sends nothing.
QByteArray BoundedHttpRequest::authorization() const
{
    if (!m_signedIn.isEmpty())
        return m_signedIn;
    for (const auto& header : m_headers) {
        if (header.first.toLower() == "authorization")
            return header.second;
    }
    // A password in the URL is sent from the start, as the device will ask for it.
    if (m_url.password().isEmpty())
        return QByteArray();
    return "Basic " + (m_url.userName(QUrl::FullyDecoded).toLatin1() + ':' +
                       m_url.password(QUrl::FullyDecoded).toLatin1())
                          .toBase64();
}

void BoundedHttpRequest::sendHead()
{
    m_timer.start();
    QByteArray target = m_url.path(QUrl::FullyEncoded).toLatin1();
    // The request line needs a path: a URL with no path and the query a=1 asks for /?a=1.
    if (target.isEmpty())
        target = "/";
    if (m_url.hasQuery())
        target += '?' + m_url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = m_url.host(QUrl::FullyEncoded).toLatin1();
    // An IPv6 host has colons of its own, and the brackets keep them apart from the port: ::1 with
    // port 8080 becomes [::1]:8080.
    if (host.contains(':'))
        host = '[' + host + ']';
    if (m_url.port() > 0)
        host += ':' + QByteArray::number(m_url.port());
    QByteArray head = m_method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    // The caller's Authorization header is skipped because authorization() has already weighed it;
    // the head must not carry two.
    for (const auto& header : qAsConst(m_headers)) {
        if (header.first.toLower() != "authorization")
            head += header.first + ": " + header.second + "\r\n";
    }
    const QByteArray credentials = authorization();
    if (!credentials.isEmpty())
        head += "Authorization: " + credentials + "\r\n";
    // A POST without a body still announces a length of 0, so that the device does not wait for
    // one.
    if (!m_body.isEmpty() || m_method == "POST")
        head += "Content-Length: " + QByteArray::number(m_body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    m_socket->write(head);
    sendMore();
}

void BoundedHttpRequest::sendMore()
{
    while (m_socket && !m_bodySent && m_socket->bytesToWrite() < writeBacklog) {
        bool ok = true;
        const QByteArray piece = m_body.read(writePiece, &ok);
        if (!ok) {
            finish(NetworkError, QStringLiteral("the file to upload could not be read"));
            return;
        }
        // An empty piece without an error is the end of the body, or means there was none. The
        // flag keeps later bytesWritten signals from reading on.
        if (piece.isEmpty()) {
            m_bodySent = true;
            return;
        }
        m_socket->write(piece);
    }
}

void BoundedHttpRequest::readAnswer()
{
    if (!m_socket || m_finished)
        return;
    m_timer.start();
    while (m_socket && m_socket->bytesAvailable() > 0) {
        // Noted before feed(), which may complete the head: headReceived() belongs to the piece
        // that does so.
        const bool headWasRead = m_reader->headRead();
        switch (m_reader->feed(m_socket->read(readPiece))) {
        case HttpReplyReader::State::Failed:
            if (m_reader->refused())
                m_limit = m_reader->bodyCapPassed() ? Limit::Body : Limit::Head;
            finish(m_reader->refused() ? Stopped : Malformed, m_reader->cause());
            return;
        case HttpReplyReader::State::Complete:
            // The last piece must reach the sink and the signals before answered() ends the
            // request, even when the whole answer came at once.
            if (tookAnswerPart(headWasRead))
                answered();
            return;
        case HttpReplyReader::State::Head:
        case HttpReplyReader::State::Body:
            // False means that the request has finished or was deleted, so no member may be
            // touched after it.
            if (!tookAnswerPart(headWasRead))
                return;
            break;
        }
    }
}

bool BoundedHttpRequest::isChallengeToAnswer() const
{
    return m_reader->statusCode() == 401 && m_signIn &&
           m_reader->header("www-authenticate").trimmed().toLower().startsWith("basic");
}

bool BoundedHttpRequest::tookAnswerPart(bool headWasRead)
{
    // A challenge about to be answered stays hidden from the sink and from handlers of
    // headReceived() and progress().
    if (!m_reader->headRead() || isChallengeToAnswer())
        return true;
    // The handlers may give the request up.
    const QPointer<BoundedHttpRequest> alive(this);
    if (!headWasRead) {
        m_status = m_reader->statusCode();
        m_reason = m_reader->reasonPhrase();
        m_length = m_reader->contentLength();
        emit headReceived();
        if (!alive || m_finished)
            return false;
    }
    if (!passBodyToSink())
        return false;
    const qint64 received = m_reader->bodyReceived();
    // Starting from -1 makes a head without body bytes report 0 once; after that only a changed
    // count is told.
    if (received != m_progressTold) {
        m_progressTold = received;
        emit progress(received, m_length);
        if (!alive || m_finished)
            return false;
    }
    return true;
}

bool BoundedHttpRequest::passBodyToSink()
{
    const int status = m_reader->statusCode();
    // The body of any other status stays in the reader, from where answered() copies it for
    // body().
    if (!m_sink || status < 200 || status >= 300)
        return true;
    const QByteArray bytes = m_reader->takeBody();
    // A write cut short (a full disk) sets no error; the rest, tried again, fails with the
    // system's cause ("No space left on device").
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = m_sink->write(bytes.constData() + done, bytes.size() - done);
        // Zero counts as a failure too, or the loop would never end.
        if (written <= 0) {
            finish(WriteFailed, m_sink->errorString());
            return false;
        }
        done += written;
    }
    return true;
}

void BoundedHttpRequest::socketFailed()
{
    if (!m_socket || m_finished)
        return;
    const QAbstractSocket::SocketError error = m_socket->error();
    if (error == QAbstractSocket::RemoteHostClosedError) {
        // What came before the close is read first: an answer may end with the connection.
        readAnswer();
        // A challenge read just now leaves the request unfinished but its socket dropped, so both
        // are checked.
        if (m_finished || !m_socket)
            return;
        // For a body without an announced length only the close marks the end, so the reader
        // decides now whether the answer is whole.
        if (m_reader->finishInput() != HttpReplyReader::State::Complete)
            finish(RemoteClosed, m_reader->cause());
        else if (tookAnswerPart(true))
            answered();
        return;
    }
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        finish(ConnectionRefused);
        break;
    case QAbstractSocket::HostNotFoundError:
        finish(HostNotFound);
        break;
    default:
        finish(NetworkError, m_socket->errorString());
        break;
    }
}

void BoundedHttpRequest::answered()
{
    // Recorded here as well, since tookAnswerPart skips a challenge.
    m_status = m_reader->statusCode();
    m_reason = m_reader->reasonPhrase();
    m_length = m_reader->contentLength();
    if (isChallengeToAnswer()) {
        // The operator may be asked: not from inside the connection's signal, and with the
        // connection closed while the prompt is open.
        dropSocket();
        // The time the operator takes to answer counts against neither limit.
        m_timer.stop();
        m_deadline.stop();
        const QString realm = HttpReplyReader::realmOf(m_reader->header("www-authenticate"));
        QMetaObject::invokeMethod(
            this, [this, realm] { answerChallenge(realm); }, Qt::QueuedConnection);
        return;
    }
    m_answer = m_reader->body();
    // 401 is tested before the general range that includes it. Redirects (3xx) are not followed
    // and end as NoError with their status.
    if (m_status == 401)
        finish(AuthenticationRequired);
    else if (m_status >= 400)
        finish(HttpStatus);
    else
        finish(NoError);
}

void BoundedHttpRequest::answerChallenge(const QString& realm)
{
    // abort() may have come between queuing this call and running it.
    if (m_finished)
        return;
    const QPointer<BoundedHttpRequest> alive(this);
    const bool given = m_signIn->answerChallenge(realm);
    // The window may have gone, or the request been given up, while the operator was asked.
    if (!alive || m_finished)
        return;
    if (!given) {
        finish(AuthenticationRequired);
        return;
    }
    // If the device refuses these credentials too, its next 401 leads back here, until the sign-in
    // gives none.
    m_signedIn = m_signIn->authorization();
    connectToDevice();
}

void BoundedHttpRequest::finish(Error error, const QString& cause)
{
    if (m_finished)
        return;
    // Set first, so that abort() called from a handler of finished() does nothing.
    m_finished = true;
    // cause may live in the reader.
    m_error = error;
    m_cause = cause;
    m_timer.stop();
    m_deadline.stop();
    dropSocket();
    m_reader.reset();
    const QString url = WebInterfaceSignIn::loggable(m_url);
    if (error == Stopped)
        qDebug().noquote() << QStringLiteral("Web request to %1 aborted: %2").arg(url, m_cause);
    else if (error == Malformed || error == RemoteClosed)
        qDebug().noquote() << QStringLiteral("Web request to %1 failed: %2").arg(url, m_cause);
    emit finished();
}

void BoundedHttpRequest::dropSocket()
{
    if (!m_socket)
        return;
    // Disconnected first, so that abort() cannot call back into this object.
    m_socket->disconnect(this);
    m_socket->abort();
    // This may run inside one of the socket's own signals, where deleting it at once would destroy
    // the sender in mid-call.
    m_socket->deleteLater();
    m_socket = nullptr;
}
