/*
 * Turns the bytes of an HTTP answer, in whatever pieces they arrive, into a status, headers and a
 * body. feed() walks a piece with one offset that the steps share and move past what they have
 * used, and the current state chooses the step. A line cut off at the end of a piece waits in
 * m_line, which serves head lines and chunk lines alike. Failures end in fail(), which drops the
 * collected body. The caller reports the end of the connection through finishInput(), since only
 * that tells whether a body without a length is whole.
 */
#include "HttpReplyReader.h"

namespace {
// A chunk-size line is a hex number with perhaps an extension; no server needs more.
const int maxChunkLine = 1024;
// Hex digits of a chunk size that still fit a qint64 with room to add.
const int maxChunkDigits = 15;

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A line without its line break ("\r\n" or a bare "\n").
QByteArray withoutBreak(QByteArray line)
{
    // The order matters: "abc\r\n" first loses the "\n", and only then is the "\r" at the end.
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}
} // namespace

HttpReplyReader::HttpReplyReader(qint64 bodyCap) : m_bodyCap(bodyCap) {}

HttpReplyReader::State HttpReplyReader::feed(const QByteArray& bytes)
{
    int at = 0;
    // The loop cannot stand still, as a step uses bytes, changes the state or returns false. The
    // body step needs m_remaining above zero for that; headDone() goes straight to Complete for a
    // length of 0.
    while (at < bytes.size()) {
        switch (m_state) {
        case State::Head:
            if (!readHead(bytes, &at))
                return m_state;
            break;
        case State::Body:
            if (m_framing == Framing::Chunked) {
                if (!readChunked(bytes, &at))
                    return m_state;
                break;
            }
            {
                // With 10 bytes still due and 25 at hand, 10 are taken, the state becomes Complete
                // and the other 15 are ignored.
                qint64 take = bytes.size() - at;
                if (m_framing == Framing::Length)
                    take = qMin(take, m_remaining);
                if (!takeBody(bytes.constData() + at, take))
                    return m_state;
                at += int(take);
                if (m_framing == Framing::Length) {
                    m_remaining -= take;
                    if (m_remaining == 0)
                        m_state = State::Complete;
                }
            }
            break;
        case State::Complete:
        case State::Failed:
            return m_state;
        }
    }
    return m_state;
}

HttpReplyReader::State HttpReplyReader::finishInput()
{
    switch (m_state) {
    case State::Head:
        // m_headBytes counts finished lines and m_line holds an unfinished one, so both empty
        // means that not one byte came.
        fail(m_headBytes == 0 && m_line.isEmpty() ? QStringLiteral("no answer")
                                                  : QStringLiteral("the answer ended inside its head"));
        break;
    case State::Body:
        // A chunked body completes at the empty line after its zero-size chunk, so an end just
        // before that line still fails.
        if (m_framing == Framing::UntilClose)
            m_state = State::Complete;
        else if (m_framing == Framing::Length)
            fail(QStringLiteral("the answer ended %1 bytes early").arg(m_remaining));
        else
            fail(QStringLiteral("the answer ended inside its chunks"));
        break;
    case State::Complete:
    case State::Failed:
        break;
    }
    return m_state;
}

QByteArray HttpReplyReader::header(const QByteArray& name) const
{
    const QByteArray key = name.toLower();
    for (const auto& header : m_headers) {
        if (header.first == key)
            return header.second;
    }
    return QByteArray();
}

bool HttpReplyReader::readHead(const QByteArray& bytes, int* at)
{
    // Without a line break the whole rest is kept: "HTTP/1.1 20" waits in m_line until "0 OK\r\n"
    // completes it.
    const int end = bytes.indexOf('\n', *at);
    const int taken = (end < 0 ? bytes.size() : end + 1) - *at;
    // The limits are checked before a line is kept or parsed: a flood ends here, a few lines in.
    if (m_headBytes + m_line.size() + taken > MaxHeaderBytes) {
        fail(QStringLiteral("answer head of more than %1 bytes").arg(MaxHeaderBytes), true);
        return false;
    }
    m_line.append(bytes.constData() + *at, taken);
    *at += taken;
    if (end < 0)
        return true;
    // Interim heads do not reset this sum, so they share MaxHeaderBytes with the final head.
    m_headBytes += m_line.size();
    const QByteArray line = withoutBreak(m_line);
    m_line.clear();
    return headLine(line);
}

bool HttpReplyReader::headLine(const QByteArray& line)
{
    // An empty line before the status line does not end the head but fails the status check below.
    // The ending line is not counted: 65 lines pass, the 66th is refused.
    if (line.isEmpty() && m_statusSeen)
        return headDone();
    // The status line is one more line than the header lines.
    if (++m_headLines > MaxHeaderLines + 1) {
        fail(QStringLiteral("answer head of more than %1 header lines").arg(MaxHeaderLines), true);
        return false;
    }
    if (!m_statusSeen) {
        // "HTTP/1.1 404 Not Found" gives "HTTP/1.1" and "404" as its first parts. value(1) yields
        // an empty code when there is just one part.
        const QList<QByteArray> status = line.trimmed().split(' ');
        const QByteArray code = status.value(1);
        bool ok = false;
        const int value = code.toInt(&ok);
        if (status.size() < 2 || !status.at(0).startsWith("HTTP/") || code.size() != 3 || !ok ||
            value < 100) {
            fail(QStringLiteral("no HTTP answer"));
            return false;
        }
        m_status = value;
        // In that example 8 + 1 + 3 = 12 characters are skipped, which leaves "Not Found" after
        // trimming.
        m_reason = line.trimmed().mid(status.at(0).size() + 1 + code.size()).trimmed();
        m_statusSeen = true;
        return true;
    }
    // A line that starts with a blank continues the header before it: "a" followed by "  b"
    // becomes "a b".
    if ((line.startsWith(' ') || line.startsWith('\t')) && !m_headers.isEmpty()) {
        m_headers.last().second += ' ' + line.trimmed();
        return true;
    }
    // A line without a colon, or without a name before it, is dropped without failing, yet it has
    // counted towards the line limit.
    const int colon = line.indexOf(':');
    if (colon > 0)
        m_headers.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
    return true;
}

bool HttpReplyReader::headDone()
{
    // An interim answer ("100 Continue") is followed by the real one.
    if (m_status < 200) {
        // The state stays Head, so the next line is read as a new status line. The line and byte
        // counts go on.
        m_statusSeen = false;
        m_headers.clear();
        return true;
    }
    m_state = State::Body;
    // These two statuses have no body by the HTTP standard, whatever length their headers
    // announce.
    if (m_status == 204 || m_status == 304) {
        m_state = State::Complete;
        return true;
    }
    // A transfer coding outranks Content-Length, so m_length stays -1. For "gzip, chunked" the
    // last coding decides: the chunks are undone here, the gzip is not.
    const QByteArray coding = header("transfer-encoding").toLower();
    if (!coding.isEmpty()) {
        m_framing = coding.split(',').last().trimmed() == "chunked" ? Framing::Chunked : Framing::UntilClose;
        return true;
    }
    QByteArray length;
    for (const auto& header : qAsConst(m_headers)) {
        if (header.first != "content-length")
            continue;
        // Eighteen digits always fit a qint64, so toLongLong() below cannot overflow. The digit
        // check also refuses signs and lists such as "5, 5".
        bool ok = !header.second.isEmpty() && header.second.size() <= 18;
        for (const char c : header.second)
            ok = ok && c >= '0' && c <= '9';
        // Repeated lengths must agree as text: "5" twice passes, "5" and "05" do not.
        if (!ok || (!length.isNull() && length != header.second)) {
            fail(QStringLiteral("bad Content-Length"));
            return false;
        }
        length = header.second;
    }
    if (length.isNull()) {
        m_framing = Framing::UntilClose;
        return true;
    }
    m_framing = Framing::Length;
    m_remaining = length.toLongLong();
    // Set before the cap check, so that contentLength() still tells the announced size of a
    // refused body.
    m_length = m_remaining;
    if (m_remaining > m_bodyCap) {
        refuseBody();
        return false;
    }
    if (m_remaining == 0)
        m_state = State::Complete;
    return true;
}

// False means either a line still unfinished or a failure; callers tell the two apart by m_state.
bool HttpReplyReader::chunkLine(const QByteArray& bytes, int* at, QByteArray* line)
{
    const int end = bytes.indexOf('\n', *at);
    const int taken = (end < 0 ? bytes.size() : end + 1) - *at;
    if (m_line.size() + taken > maxChunkLine) {
        fail(QStringLiteral("chunk line longer than %1 bytes").arg(maxChunkLine));
        return false;
    }
    m_line.append(bytes.constData() + *at, taken);
    *at += taken;
    if (end < 0)
        return false;
    *line = withoutBreak(m_line);
    m_line.clear();
    return true;
}

bool HttpReplyReader::readChunked(const QByteArray& bytes, int* at)
{
    QByteArray line;
    switch (m_chunkStep) {
    case ChunkStep::Size: {
        if (!chunkLine(bytes, at, &line))
            return m_state != State::Failed;
        const int extension = line.indexOf(';');
        // "1a;name=x" gives the digits "1a", a chunk of 26 bytes.
        const QByteArray digits = (extension < 0 ? line : line.left(extension)).trimmed();
        bool ok = !digits.isEmpty() && digits.size() <= maxChunkDigits;
        for (const char c : digits)
            ok = ok && isHexDigit(c);
        if (!ok) {
            fail(QStringLiteral("bad chunk size"));
            return false;
        }
        m_remaining = digits.toLongLong(nullptr, 16);
        // The announced size is checked before any of the chunk's data is taken.
        if (m_received + m_remaining > m_bodyCap) {
            refuseBody();
            return false;
        }
        m_chunkStep = m_remaining == 0 ? ChunkStep::Trailer : ChunkStep::Data;
        // The counter of the head lines is used again for the trailer lines, so it must start from
        // zero.
        m_headLines = 0;
        return true;
    }
    case ChunkStep::Data: {
        const qint64 take = qMin(qint64(bytes.size() - *at), m_remaining);
        if (!takeBody(bytes.constData() + *at, take))
            return false;
        *at += int(take);
        m_remaining -= take;
        if (m_remaining == 0)
            m_chunkStep = ChunkStep::DataEnd;
        return true;
    }
    case ChunkStep::DataEnd:
        if (!chunkLine(bytes, at, &line))
            return m_state != State::Failed;
        // The chunk's data must be followed directly by a line break, which reads as an empty
        // line.
        if (!line.isEmpty()) {
            fail(QStringLiteral("chunk longer than its size"));
            return false;
        }
        m_chunkStep = ChunkStep::Size;
        return true;
    case ChunkStep::Trailer:
        if (!chunkLine(bytes, at, &line))
            return m_state != State::Failed;
        // Trailer lines are counted and dropped; they do not join m_headers.
        if (line.isEmpty()) {
            m_state = State::Complete;
            return true;
        }
        if (++m_headLines > MaxHeaderLines) {
            fail(QStringLiteral("answer trailer of more than %1 lines").arg(MaxHeaderLines), true);
            return false;
        }
        return true;
    }
    return true;
}

bool HttpReplyReader::takeBody(const char* data, qint64 size)
{
    // A body of exactly the cap passes. m_received also counts bytes already handed over, so
    // taking them does not widen the cap.
    if (m_received + size > m_bodyCap) {
        refuseBody();
        return false;
    }
    m_body.append(data, int(size));
    m_received += size;
    return true;
}

QByteArray HttpReplyReader::takeBody()
{
    QByteArray bytes;
    bytes.swap(m_body);
    return bytes;
}

void HttpReplyReader::refuseBody()
{
    fail(QStringLiteral("reply larger than %1 bytes").arg(m_bodyCap), true);
    m_bodyCapPassed = true;
}

void HttpReplyReader::fail(const QString& cause, bool refused)
{
    m_state = State::Failed;
    m_cause = cause;
    m_refused = refused;
    // The status and headers stay readable after a failure; the unfinished line and the body do
    // not.
    m_line.clear();
    m_body.clear();
}

QString HttpReplyReader::realmOf(const QByteArray& challenge)
{
    // The lower-case copy serves only to find the position; the realm is cut from the original and
    // keeps its case.
    const int at = challenge.toLower().indexOf("realm=");
    if (at < 0 || (at > 0 && challenge.at(at - 1) != ' ' && challenge.at(at - 1) != ','))
        return QString();
    int i = at + 6;
    QByteArray realm;
    // A backslash makes the next character literal: "My \"box\"" gives My "box". A missing closing
    // quote ends the realm with the text.
    if (i < challenge.size() && challenge.at(i) == '"') {
        for (++i; i < challenge.size() && challenge.at(i) != '"'; ++i) {
            if (challenge.at(i) == '\\' && i + 1 < challenge.size())
                ++i;
            realm += challenge.at(i);
        }
    } else {
        for (; i < challenge.size() && challenge.at(i) != ',' && challenge.at(i) != ' '; ++i)
            realm += challenge.at(i);
    }
    return QString::fromLatin1(realm);
}
