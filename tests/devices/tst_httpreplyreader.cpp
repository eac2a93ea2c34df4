#include "HttpReplyReader.h"

#include <QElapsedTimer>
#include <QtTest>

using State = HttpReplyReader::State;
Q_DECLARE_METATYPE(HttpReplyReader::State)

namespace {
const qint64 cap = 1000;

// Feeds answer in pieces of the given size (0: whole), then ends the input when asked.
HttpReplyReader read(const QByteArray& answer, int piece, bool closed)
{
    HttpReplyReader reader(cap);
    if (piece <= 0) {
        reader.feed(answer);
    } else {
        for (int at = 0; at < answer.size(); at += piece)
            reader.feed(answer.mid(at, piece));
    }
    if (closed)
        reader.finishInput();
    return reader;
}

QByteArray headerLines(int count)
{
    QByteArray lines;
    for (int i = 0; i < count; ++i)
        lines += "X-Line-" + QByteArray::number(i) + ": y\r\n";
    return lines;
}
} // namespace

// The bounded reader of web-interface answers: framing, limits and malformed answers, fed whole,
// byte by byte and in odd pieces.
class TestHttpReplyReader : public QObject
{
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
    void headerFloodIsRefusedAtOnce();
    void headerFieldsAndRealm();
};

void TestHttpReplyReader::answers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("closed"); // the connection ends after the bytes
    QTest::addColumn<State>("state");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<bool>("refused");

    const QByteArray ok = "HTTP/1.1 200 OK\r\n";
    QTest::newRow("content-length") << ok + "Content-Length: 5\r\n\r\nhello" << false << State::Complete
                                    << 200 << QByteArray("hello") << QString() << false;
    QTest::newRow("content-length, more after")
        << ok + "Content-Length: 2\r\n\r\nhello" << false << State::Complete << 200 << QByteArray("he")
        << QString() << false;
    QTest::newRow("empty length") << ok + "Content-Length: 0\r\n\r\n"
                                  << false << State::Complete << 200 << QByteArray() << QString() << false;
    QTest::newRow("bare line feeds") << QByteArray("HTTP/1.0 404 Not Found\nContent-Length: 3\n\nnot")
                                     << false << State::Complete << 404 << QByteArray("not") << QString()
                                     << false;
    QTest::newRow("until close") << ok + "\r\nall of it" << true << State::Complete << 200
                                 << QByteArray("all of it") << QString() << false;
    QTest::newRow("until close, still open") << ok + "\r\nall of it" << false << State::Body << 200
                                             << QByteArray("all of it") << QString() << false;
    QTest::newRow("chunked")
        << ok + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6;x=1\r\n world\r\n0\r\n\r\n"
        << false << State::Complete << 200 << QByteArray("hello world") << QString() << false;
    QTest::newRow("chunked, trailer")
        << ok + "Transfer-Encoding: chunked\r\n\r\nA\r\n0123456789\r\n0\r\nX: 1\r\n\r\n"
        << false << State::Complete << 200 << QByteArray("0123456789") << QString() << false;
    QTest::newRow("interim answer") << "HTTP/1.1 100 Continue\r\n\r\n" + ok + "Content-Length: 2\r\n\r\nok"
                                    << false << State::Complete << 200 << QByteArray("ok") << QString()
                                    << false;
    QTest::newRow("no content") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << false << State::Complete
                                << 204 << QByteArray() << QString() << false;
    QTest::newRow("folded header") << ok + "X-A: 1\r\n  2\r\nContent-Length: 1\r\n\r\nz" << false
                                   << State::Complete << 200 << QByteArray("z") << QString() << false;

    // Short and cut off.
    QTest::newRow("nothing") << QByteArray() << true << State::Failed << 0 << QByteArray() << "no answer"
                             << false;
    QTest::newRow("head cut off") << ok + "Content-Le" << true << State::Failed << 200 << QByteArray()
                                  << "the answer ended inside its head" << false;
    QTest::newRow("body short") << ok + "Content-Length: 10\r\n\r\nabc" << true << State::Failed << 200
                                << QByteArray() << "the answer ended 7 bytes early" << false;
    QTest::newRow("chunks cut off") << ok + "Transfer-Encoding: chunked\r\n\r\n5\r\nhel" << true
                                    << State::Failed << 200 << QByteArray()
                                    << "the answer ended inside its chunks" << false;

    // Malformed.
    QTest::newRow("no status line") << QByteArray("Content-Length: 1\r\n\r\nx") << false << State::Failed << 0
                                    << QByteArray() << "no HTTP answer" << false;
    QTest::newRow("status not a number") << QByteArray("HTTP/1.1 2x0 OK\r\n\r\n") << false << State::Failed
                                         << 0 << QByteArray() << "no HTTP answer" << false;
    QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n\r\n") << false << State::Failed << 0
                              << QByteArray() << "no HTTP answer" << false;
    QTest::newRow("bad length") << ok + "Content-Length: -5\r\n\r\n"
                                << false << State::Failed << 200 << QByteArray() << "bad Content-Length"
                                << false;
    QTest::newRow("two lengths") << ok + "Content-Length: 1\r\nContent-Length: 2\r\n\r\nab" << false
                                 << State::Failed << 200 << QByteArray() << "bad Content-Length" << false;
    const QByteArray chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
    QTest::newRow("chunk size not hex")
        << chunked + "zz\r\nhello\r\n0\r\n\r\n"
        << false << State::Failed << 200 << QByteArray() << "bad chunk size" << false;
    QTest::newRow("chunk size empty")
        << chunked + "\r\nhello\r\n0\r\n\r\n"
        << false << State::Failed << 200 << QByteArray() << "bad chunk size" << false;
    QTest::newRow("chunk size negative")
        << chunked + "-5\r\nhello\r\n"
        << false << State::Failed << 200 << QByteArray() << "bad chunk size" << false;
    QTest::newRow("chunk size overflowing")
        << chunked + "ffffffffffffffffffff\r\nx\r\n"
        << false << State::Failed << 200 << QByteArray() << "bad chunk size" << false;
    QTest::newRow("chunk longer than its size")
        << chunked + "2\r\nhello\r\n0\r\n\r\n"
        << false << State::Failed << 200 << QByteArray() << "chunk longer than its size" << false;
    QTest::newRow("chunk size line endless")
        << chunked + QByteArray(2000, '1') << false << State::Failed << 200 << QByteArray()
        << "chunk line longer than 1024 bytes" << false;

    // Past the limits.
    QTest::newRow("length past the cap")
        << ok + "Content-Length: 1001\r\n\r\n"
        << false << State::Failed << 200 << QByteArray() << "reply larger than 1000 bytes" << true;
    QTest::newRow("until close past the cap")
        << ok + "\r\n" + QByteArray(1001, 'x') << false << State::Failed << 200 << QByteArray()
        << "reply larger than 1000 bytes" << true;
    QTest::newRow("chunk past the cap")
        << chunked + "3e9\r\n"
        << false << State::Failed << 200 << QByteArray() << "reply larger than 1000 bytes" << true;
    QTest::newRow("chunks past the cap")
        << chunked + "1f4\r\n" + QByteArray(500, 'x') + "\r\n1f5\r\n"
        << false << State::Failed << 200 << QByteArray() << "reply larger than 1000 bytes" << true;
    QTest::newRow("64 header lines") << ok + headerLines(64) + "Content-Length: 0\r\n\r\n"
                                     << false << State::Failed << 200 << QByteArray()
                                     << "answer head of more than 64 header lines" << true;
    QTest::newRow("63 header lines and a length")
        << ok + headerLines(63) + "Content-Length: 1\r\n\r\nx" << false << State::Complete << 200
        << QByteArray("x") << QString() << false;
    QTest::newRow("head past 8192 bytes")
        << ok + "X-Long: " + QByteArray(8200, 'a') + "\r\n\r\n"
        << false << State::Failed << 200 << QByteArray() << "answer head of more than 8192 bytes" << true;
    QTest::newRow("head line without end") << ok + QByteArray(9000, 'a') << false << State::Failed << 200
                                           << QByteArray() << "answer head of more than 8192 bytes" << true;
    QTest::newRow("interim answers count")
        << QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(70) << false << State::Failed << 100
        << QByteArray() << "answer head of more than 64 header lines" << true;
    QTest::newRow("trailer flood") << chunked + "0\r\n" + headerLines(65) << false << State::Failed << 200
                                   << QByteArray() << "answer trailer of more than 64 lines" << true;
}

void TestHttpReplyReader::answers()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, closed);
    QFETCH(State, state);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, cause);
    QFETCH(bool, refused);
    for (const int piece : {0, 1, 7, 4096}) {
        const HttpReplyReader reader = read(answer, piece, closed);
        const QByteArray where = "pieces of " + QByteArray::number(piece);
        QVERIFY2(reader.state() == state, where.constData());
        QVERIFY2(reader.cause() == cause, qPrintable(where + ": " + reader.cause()));
        QVERIFY2(reader.refused() == refused, where.constData());
        QVERIFY2(reader.body() == body, where.constData());
        if (state != State::Failed || status == 0)
            QVERIFY2(reader.statusCode() == status, where.constData());
    }
}

// A million header lines, taken as a socket hands them over: refused with the first piece, and
// whatever follows is not looked at.
void TestHttpReplyReader::headerFloodIsRefusedAtOnce()
{
    const QByteArray flood = "HTTP/1.1 200 OK\r\n" + headerLines(1000000) + "\r\n";
    QElapsedTimer clock;
    clock.start();
    HttpReplyReader reader(cap);
    int pieces = 0;
    for (int at = 0; at < flood.size(); at += 65536) {
        ++pieces;
        if (reader.feed(QByteArray::fromRawData(flood.constData() + at, qMin(65536, flood.size() - at))) ==
            State::Failed)
            break;
    }
    QCOMPARE(pieces, 1);
    QCOMPARE(reader.cause(), QStringLiteral("answer head of more than 64 header lines"));
    QVERIFY(reader.refused());
    QVERIFY(!reader.headRead());
    QCOMPARE(reader.feed(flood.left(65536)), State::Failed);
    QVERIFY2(clock.elapsed() < 100, qPrintable(QString::number(clock.elapsed())));
}

void TestHttpReplyReader::headerFieldsAndRealm()
{
    HttpReplyReader reader(cap);
    reader.feed("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"Quellon 12\"\r\n"
                "Content-Length: 2\r\n\r\nno");
    QCOMPARE(reader.state(), State::Complete);
    QCOMPARE(reader.statusCode(), 401);
    QCOMPARE(reader.header("www-AUTHENTICATE"), QByteArray("Basic realm=\"Quellon 12\""));
    QCOMPARE(HttpReplyReader::realmOf(reader.header("WWW-Authenticate")), QStringLiteral("Quellon 12"));
    QCOMPARE(reader.header("x-missing"), QByteArray());
}

QTEST_MAIN(TestHttpReplyReader)
#include "tst_httpreplyreader.moc"
