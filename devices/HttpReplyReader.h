#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Reads an HTTP/1.1 answer as its bytes arrive: the status line and header block, bounded in lines
// and bytes before anything is parsed, then a body framed by Content-Length, by chunks or by the
// end of the connection, bounded by a cap. Interim (1xx) heads are passed over. A refusal or a
// malformed answer ends the reading with a cause that names it.
class HttpReplyReader
{
public:
    // A real web server's head is a dozen lines of well under a kilobyte.
    static constexpr int MaxHeaderLines = 64;
    static constexpr int MaxHeaderBytes = 8192;

    enum class State
    {
        Head,     // the status line and header block are being read
        Body,     // the head is read; the body follows
        Complete, // the whole answer is read
        Failed    // refused or malformed: see cause()
    };

    explicit HttpReplyReader(qint64 bodyCap);

    // Takes the next bytes of the answer; reading stops at the first refusal or fault, and bytes
    // after a complete answer are ignored.
    State feed(const QByteArray& bytes);
    // The connection ended: a body read to the end of the connection is complete; anything
    // unfinished is an answer cut short.
    State finishInput();

    State state() const { return m_state; }
    bool headRead() const { return m_state == State::Body || m_state == State::Complete; }
    int statusCode() const { return m_status; }
    // The text after the status code ("Not Found"), empty when there is none.
    const QByteArray& reasonPhrase() const { return m_reason; }
    // The value of the first header of that name (any case), empty when there is none.
    QByteArray header(const QByteArray& name) const;
    const QByteArray& body() const { return m_body; }
    // Hands over the body bytes read so far and forgets them, for a caller that writes the body
    // elsewhere as it arrives; the cap still counts every byte.
    QByteArray takeBody();
    // Body bytes read so far, taken or not.
    qint64 bodyReceived() const { return m_received; }
    // The announced Content-Length once the head is read; -1 when the body has no announced length.
    qint64 contentLength() const { return m_length; }
    // Why reading failed: a limit passed or what is malformed.
    const QString& cause() const { return m_cause; }
    // Whether the failure is a limit the answer passed (rather than a malformed answer).
    bool refused() const { return m_refused; }
    // Whether the refusal is the body cap, announced or reached.
    bool bodyCapPassed() const { return m_bodyCapPassed; }

    // The realm of a "WWW-Authenticate" value (quoted or a bare token), empty when it names none.
    static QString realmOf(const QByteArray& challenge);

private:
    enum class Framing
    {
        None,
        Length,
        Chunked,
        UntilClose
    };
    enum class ChunkStep
    {
        Size,
        Data,
        DataEnd,
        Trailer
    };

    // Consumes head bytes from bytes at *at; false when reading stopped.
    bool readHead(const QByteArray& bytes, int* at);
    // Handles one complete head line (without its line break); false when reading stopped.
    bool headLine(const QByteArray& line);
    bool headDone();
    bool readChunked(const QByteArray& bytes, int* at);
    bool takeBody(const char* data, qint64 size);
    // A line of the chunk framing, bounded; true with *line set when one is complete.
    bool chunkLine(const QByteArray& bytes, int* at, QByteArray* line);
    void fail(const QString& cause, bool refused = false);
    void refuseBody();

    qint64 m_bodyCap;
    State m_state = State::Head;
    QByteArray m_line;
    int m_headLines = 0;
    qint64 m_headBytes = 0;
    bool m_statusSeen = false;
    int m_status = 0;
    QByteArray m_reason;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    Framing m_framing = Framing::None;
    ChunkStep m_chunkStep = ChunkStep::Size;
    qint64 m_remaining = 0;
    qint64 m_length = -1;
    QByteArray m_body;
    qint64 m_received = 0;
    QString m_cause;
    bool m_refused = false;
    bool m_bodyCapPassed = false;
};
