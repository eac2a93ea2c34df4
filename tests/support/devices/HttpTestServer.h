/*
 * Takes HTTP requests apart and answers them on the test's own event loop, so a test must let that
 * loop run. Incoming bytes gather in a buffer per socket; readFrom cuts complete requests off its
 * front, and each one gets its credentials and parts read before answer checks them, runs the
 * handler for the path and records the request. Refused requests are recorded too, marked as not
 * accepted. Handlers and credentials can be set before or after listen, and apply to requests
 * answered from then on.
 */
#pragma once

// Stand-in for a device's web interface in the tests: a small HTTP/1.1 server on a loopback address
// (port 80 inside the test's private network namespace). It answers canned bodies or handlers per
// path, can demand Basic credentials with a realm, and records every request it sees: method, path,
// headers, the user and password of its Authorization header, body and multipart parts, and when it
// arrived.

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <functional>
#include <memory>

// One part of a multipart/form-data body.
struct HttpTestPart
{
    QByteArray name;
    QByteArray fileName;
    // Tells an empty file name from a part without one, which fileName alone can't.
    bool hasFileName = false;
    QByteArray contentType;
    QByteArray body;
};

// One request as the server saw it.
struct HttpTestRequest
{
    QByteArray method;
    QByteArray path;
    QList<QPair<QByteArray, QByteArray>> headers; // names in lower case, in arrival order
    QByteArray body;
    QList<HttpTestPart> parts;
    bool hasCredentials = false; // a Basic Authorization header
    QString user;
    QString password;
    bool accepted = false; // false: answered with the 401 challenge
    qint64 receivedMs = 0; // since the server started listening

    // The first header of that name wins, and name may be in any case. A missing header and an
    // empty one both give an empty value; hasHeader tells them apart.
    QByteArray header(const QByteArray& name) const
    {
        for (const auto& header : headers) {
            if (header.first == name.toLower())
                return header.second;
        }
        return QByteArray();
    }
    bool hasHeader(const QByteArray& name) const
    {
        for (const auto& header : headers) {
            if (header.first == name.toLower())
                return true;
        }
        return false;
    }
};

// What a handler returns. The order of the fields matters, since setBody and answer fill them by
// position as {status, body}.
struct HttpTestReply
{
    int status = 200;
    QByteArray body;
    QByteArray headers = {}; // further header lines, each ending in "\r\n" (a Location, say)
};

class HttpTestServer
{
public:
    using Handler = std::function<HttpTestReply(const HttpTestRequest&)>;

    HttpTestServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { acceptConnections(); });
    }
    ~HttpTestServer()
    {
        // The sockets are children of the server; their handlers must not run while it goes.
        for (QTcpSocket* socket : m_server.findChildren<QTcpSocket*>())
            QObject::disconnect(socket, nullptr, nullptr, nullptr);
    }

    bool listen(const QHostAddress& address, quint16 port = 80)
    {
        // Started before the port opens, so the clock is running when the first request gets its
        // receivedMs. With port 0 the system picks a free port, which port() then gives.
        m_clock.start();
        return m_server.listen(address, port);
    }
    QString errorString() const { return m_server.errorString(); }
    QHostAddress address() const { return m_server.serverAddress(); }
    quint16 port() const { return m_server.serverPort(); }

    // A fixed answer for a path (without query).
    void setBody(const QByteArray& path, const QByteArray& body, int status = 200)
    {
        // Body and status are copied into the handler, and a later call for the same path replaces
        // it.
        m_handlers.insert(path, [body, status](const HttpTestRequest&) {
            return HttpTestReply{status, body};
        });
    }
    void setHandler(const QByteArray& path, Handler handler) { m_handlers.insert(path, std::move(handler)); }
    // Answer every request without matching credentials with 401 and a Basic challenge for realm.
    void requireCredentials(const QString& realm, const QString& user, const QString& password)
    {
        m_realm = realm;
        m_user = user;
        m_password = password;
        m_requireCredentials = true;
    }

    const QList<HttpTestRequest>& requests() const { return m_requests; }
    QList<HttpTestRequest> accepted() const
    {
        QList<HttpTestRequest> result;
        for (const HttpTestRequest& request : m_requests) {
            if (request.accepted)
                result.append(request);
        }
        return result;
    }
    QList<QByteArray> acceptedPaths() const
    {
        QList<QByteArray> paths;
        for (const HttpTestRequest& request : m_requests) {
            if (request.accepted)
                paths.append(request.path);
        }
        return paths;
    }
    // Recorded paths keep their query, so a request for "/a?x=1" does not count for "/a".
    int acceptedCount(const QByteArray& path) const { return acceptedPaths().count(path); }
    void clearRequests() { m_requests.clear(); }
    // While held, requests wait unanswered; release answers them.
    void hold() { m_held = true; }
    void release()
    {
        // Cleared first, as readFrom would otherwise return before answering.
        m_held = false;
        // A copy of the keys, so the loop does not depend on the hash staying unchanged while
        // requests are answered.
        const QList<QTcpSocket*> sockets = m_buffers.keys();
        for (QTcpSocket* socket : sockets)
            readFrom(socket);
    }

    // Runs the event loop until at least count requests were accepted.
    bool waitForAccepted(int count, int timeoutMs = 5000)
    {
        // Counts from the last clearRequests, so earlier requests can satisfy the wait at once.
        return QTest::qWaitFor([&] { return accepted().size() >= count; }, timeoutMs);
    }

private:
    void acceptConnections()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            // The destructor looks for the sockets among the server's children.
            socket->setParent(&m_server);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { readFrom(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                // Dropped together with the socket, so release does not come upon a socket that is
                // gone.
                m_buffers.remove(socket);
                socket->deleteLater();
            });
        }
    }

    void readFrom(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        // Bytes are collected while held as well; release calls this method again to work through
        // them.
        buffer += socket->readAll();
        if (m_held)
            return;
        // One read can bring several requests, and they are answered in the order they came.
        while (takeRequest(socket, buffer)) {
        }
    }

    // Handles one complete request at the front of buffer; false when it is not complete yet.
    bool takeRequest(QTcpSocket* socket, QByteArray& buffer)
    {
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        // Each return of false leaves the buffer as it is, so parsing starts again from the head
        // when more bytes arrive.
        if (headerEnd < 0)
            return false;
        HttpTestRequest request;
        // Split at the line feed alone; the carriage return left at the end of each line goes with
        // trimmed().
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.path = requestLine.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines.at(i).indexOf(':');
            if (colon > 0)
                request.headers.append(
                    {lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed()});
        }
        int consumed = headerEnd + 4;
        // Chunks are joined into one body, so handlers see the same as with a Content-Length. For
        // "5", "hello", "0" and the blank line, the first chunk moves position by 1 + 2 + 5 + 2 =
        // 10 and the last by 1 + 2 + 0 + 2 = 5.
        if (request.header("transfer-encoding").toLower() == "chunked") {
            int position = consumed;
            for (;;) {
                const int lineEnd = buffer.indexOf("\r\n", position);
                if (lineEnd < 0)
                    return false;
                bool ok = false;
                const int size = buffer.mid(position, lineEnd - position).trimmed().toInt(&ok, 16);
                if (!ok)
                    return false;
                // The chunk must be there with the line break behind it; for the last chunk, of
                // size 0, that is the blank line ending the body.
                if (buffer.size() < lineEnd + 2 + size + 2)
                    return false;
                request.body += buffer.mid(lineEnd + 2, size);
                position = lineEnd + 2 + size + 2;
                if (size == 0)
                    break;
            }
            consumed = position;
        } else {
            // Without the header this is 0, and the request ends with its head.
            const int length = request.header("content-length").toInt();
            if (buffer.size() < consumed + length)
                return false;
            request.body = buffer.mid(consumed, length);
            consumed += length;
        }
        // Cut off only now that the request is complete, so the next pass starts at the request
        // behind it.
        buffer.remove(0, consumed);
        request.receivedMs = m_clock.elapsed();
        readCredentials(request);
        readParts(request);
        answer(socket, request);
        return true;
    }

    static void readCredentials(HttpTestRequest& request)
    {
        const QByteArray authorization = request.header("authorization");
        if (!authorization.startsWith("Basic "))
            return;
        const QByteArray decoded = QByteArray::fromBase64(authorization.mid(6));
        // Split at the first colon, so a password may hold colons: "user:a:b" gives "user" and
        // "a:b".
        const int colon = decoded.indexOf(':');
        if (colon < 0)
            return;
        request.hasCredentials = true;
        request.user = QString::fromUtf8(decoded.left(colon));
        request.password = QString::fromUtf8(decoded.mid(colon + 1));
    }

    static QByteArray parameter(const QByteArray& header, const QByteArray& name)
    {
        const QList<QByteArray> pieces = header.split(';');
        for (const QByteArray& piece : pieces) {
            const QByteArray trimmed = piece.trimmed();
            // The piece has to begin with the name, so asking for "name" does not hit
            // filename="a.txt".
            if (!trimmed.startsWith(name + '='))
                continue;
            QByteArray value = trimmed.mid(name.size() + 1);
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                value = value.mid(1, value.size() - 2);
            return value;
        }
        return QByteArray();
    }

    static void readParts(HttpTestRequest& request)
    {
        const QByteArray contentType = request.header("content-type");
        if (!contentType.startsWith("multipart/form-data"))
            return;
        const QByteArray delimiter = "--" + parameter(contentType, "boundary");
        int position = request.body.indexOf(delimiter);
        while (position >= 0) {
            position += delimiter.size();
            // Two dashes behind the delimiter mark the end of the last part.
            if (request.body.mid(position, 2) == "--")
                break;
            // The line break before the next delimiter belongs to the delimiter, so it stays out
            // of the part's body.
            const int next = request.body.indexOf("\r\n" + delimiter, position);
            if (next < 0)
                break;
            // Skips the line break behind the delimiter: with position 10 and next 60 it takes the
            // 48 bytes from 12 to 59.
            const QByteArray raw = request.body.mid(position + 2, next - position - 2);
            const int split = raw.indexOf("\r\n\r\n");
            HttpTestPart part;
            const QList<QByteArray> lines = raw.left(split).split('\n');
            for (const QByteArray& line : lines) {
                const int colon = line.indexOf(':');
                const QByteArray name = line.left(colon).trimmed().toLower();
                const QByteArray value = line.mid(colon + 1).trimmed();
                if (name == "content-disposition") {
                    part.name = parameter(value, "name");
                    part.hasFileName = value.contains("filename=");
                    part.fileName = parameter(value, "filename");
                } else if (name == "content-type") {
                    part.contentType = value;
                }
            }
            part.body = raw.mid(split + 4);
            request.parts.append(part);
            // Lands on the dashes of the next delimiter, where the loop expects to start.
            position = next + 2;
        }
    }

    void answer(QTcpSocket* socket, HttpTestRequest& request)
    {
        QByteArray extraHeaders;
        HttpTestReply reply;
        // Without requireCredentials everyone counts as signed in; otherwise user and password
        // must both match exactly.
        const bool signedIn = !m_requireCredentials || (request.hasCredentials && request.user == m_user &&
                                                        request.password == m_password);
        if (!signedIn) {
            reply = {401, QByteArrayLiteral("401 Unauthorized")};
            extraHeaders =
                "WWW-Authenticate: Basic realm=\"" + m_realm.toUtf8() + "\", charset=\"UTF-8\"\r\n";
        } else {
            request.accepted = true;
            const int query = request.path.indexOf('?');
            // Handlers are found without the query, but still see it in request.path.
            const QByteArray path = query < 0 ? request.path : request.path.left(query);
            const auto handler = m_handlers.constFind(path);
            reply = handler == m_handlers.constEnd() ? HttpTestReply{404, QByteArrayLiteral("not found")}
                                                     : (*handler)(request);
            extraHeaders += reply.headers;
        }
        // Added after the handler has run, so a handler does not find its own request in
        // requests().
        m_requests.append(request);
        // The connection stays open after the reply; Content-Length tells the client where the
        // body ends.
        QByteArray response =
            "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status) +
            "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(reply.body.size()) +
            "\r\n" + extraHeaders + "\r\n" + reply.body;
        socket->write(response);
    }

    static QByteArray reason(int status)
    {
        switch (status) {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 401:
            return "Unauthorized";
        case 404:
            return "Not Found";
        default:
            return "Error";
        }
    }

    QTcpServer m_server;
    QElapsedTimer m_clock;
    // Holds an entry for each connection that has sent bytes, until it disconnects, even when the
    // buffer is empty; release goes by these keys.
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QHash<QByteArray, Handler> m_handlers;
    QList<HttpTestRequest> m_requests;
    bool m_requireCredentials = false;
    bool m_held = false;
    QString m_realm;
    QString m_user;
    QString m_password;
};
