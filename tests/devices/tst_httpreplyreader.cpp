/*
 * Checks how HttpReplyReader turns raw answer bytes into a state, a status code, a body and a
 * cause of failure. A text table supplies the answers; answers_data() decodes its rows, and
 * answers() feeds each row to a fresh reader in several piece sizes, so that the result cannot
 * depend on how the bytes were split. The remaining tests build their input in code: a flood of
 * header lines, the lookup of header fields, and a body taken out while it still arrives. The
 * readers share one body limit, cap.
 */
#include "HttpReplyReader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

using State = HttpReplyReader::State;
Q_DECLARE_METATYPE(HttpReplyReader::State)

namespace {
// Small enough that a few hundred bytes reach it: three chunks of 400 make 1200 and pass it, two
// make 800 and do not.
const qint64 cap = 1000;

// Feeds answer in pieces of the given size (0: whole), then ends the input when asked.
HttpReplyReader read(const QByteArray& answer, int piece, bool closed)
{
    HttpReplyReader reader(cap);
    if (piece <= 0) {
        reader.feed(answer);
    } else {
        // The last piece may be shorter, as mid() stops at the end of the answer: 10 bytes in
        // pieces of 7 are fed as 7 and 3.
        for (int at = 0; at < answer.size(); at += piece)
            reader.feed(answer.mid(at, piece));
    }
    if (closed)
        reader.finishInput();
    return reader;
}

// The bytes of an answer as the table writes them, its escapes and repetitions spelled out.
QByteArray answerBytes(const QString& text)
{
    // Matches a count and a text in braces: {3*ab} stands for ababab. The text ends at the first
    // closing brace, so it cannot contain one.
    static const QRegularExpression repeat(QStringLiteral("\\{(\\d+)\\*([^}]*)\\}"));
    QString expanded = text;
    QRegularExpressionMatch match;
    // Repetitions are expanded before the escapes, so a repeated text may hold escapes: {2*a\r\n}
    // becomes two complete lines. The search starts anew after each replacement, because the
    // positions behind it have moved.
    while ((match = repeat.match(expanded)).hasMatch())
        expanded.replace(match.capturedStart(), match.capturedLength(),
                         match.captured(2).repeated(match.captured(1).toInt()));
    return expanded.replace(QLatin1String("\\r"), QLatin1String("\r"))
        .replace(QLatin1String("\\n"), QLatin1String("\n"))
        .toLatin1();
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
    void takenBodyCountsTowardsTheCap();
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

    QFile table(QStringLiteral(ORVINET_SOURCE_DIR "/tests/devices/data/http-answers.txt"));
    QVERIFY(table.open(QIODevice::ReadOnly | QIODevice::Text));
    int rows = 0;
    while (!table.atEnd()) {
        // Only the line feed is cut off, not other white space, so blanks at the end of a row stay
        // part of its last field.
        const QString line = QString::fromUtf8(table.readLine()).remove(QLatin1Char('\n'));
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        QVERIFY2(fields.size() == 4, qPrintable(line));
        // The first word of the fourth field is the outcome, the rest depends on it. "complete 200
        // hello" gives status 200 and body "hello"; for outcomes other than complete and reading,
        // the rest is the expected cause, blanks included.
        const QString outcome = fields.at(3).section(QLatin1Char(' '), 0, 0);
        const QString rest = fields.at(3).section(QLatin1Char(' '), 1);
        const bool read = outcome == QLatin1String("complete") || outcome == QLatin1String("reading");
        const State state = outcome == QLatin1String("complete")  ? State::Complete
                            : outcome == QLatin1String("reading") ? State::Body
                                                                  : State::Failed;
        // A failed row carries status -1, which tells answers() to leave the status code
        // unchecked.
        QTest::newRow(qPrintable(fields.at(0)))
            << answerBytes(fields.at(1)) << (fields.at(2) == QLatin1String("closes")) << state
            << (read ? rest.section(QLatin1Char(' '), 0, 0).toInt() : -1)
            << (read ? rest.section(QLatin1Char(' '), 1).toLatin1() : QByteArray())
            << (read ? QString() : rest) << (outcome == QLatin1String("refused"));
        ++rows;
    }
    // Guards against a table that was cut short or emptied, which would otherwise pass with few
    // rows or none.
    QVERIFY(rows >= 30);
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
    // 1 splits inside every line end and number, 7 falls at odd places, and 0 hands over the whole
    // answer at once.
    for (const int piece : {0, 1, 7, 4096}) {
        const HttpReplyReader reader = read(answer, piece, closed);
        const QByteArray where = "pieces of " + QByteArray::number(piece);
        QVERIFY2(reader.state() == state, where.constData());
        QVERIFY2(reader.cause() == cause, qPrintable(where + ": " + reader.cause()));
        QVERIFY2(reader.refused() == refused, where.constData());
        QVERIFY2(reader.body() == body, where.constData());
        if (status >= 0)
            QVERIFY2(reader.statusCode() == status, where.constData());
    }
}

// A million header lines, taken as a socket hands them over: refused with the first piece, and
// whatever follows is not looked at.
void TestHttpReplyReader::headerFloodIsRefusedAtOnce()
{
    // The 65th header line ends within the first 1000 bytes, so a first piece of 65536 bytes is
    // far more than the reader needs to refuse.
    const QByteArray flood = "HTTP/1.1 200 OK\r\n" + headerLines(1000000) + "\r\n";
    QElapsedTimer clock;
    clock.start();
    HttpReplyReader reader(cap);
    int pieces = 0;
    for (int at = 0; at < flood.size(); at += 65536) {
        ++pieces;
        // fromRawData() does not copy, so flood has to outlive the loop.
        if (reader.feed(QByteArray::fromRawData(flood.constData() + at, qMin(65536, flood.size() - at))) ==
            State::Failed)
            break;
    }
    QCOMPARE(pieces, 1);
    QCOMPARE(reader.cause(), QStringLiteral("answer head of more than 64 header lines"));
    QVERIFY(reader.refused());
    QVERIFY(!reader.headRead());
    // Failed is final: further input leaves the state as it is.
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
    QCOMPARE(reader.reasonPhrase(), QByteArray("Unauthorized"));
    QCOMPARE(reader.contentLength(), qint64(2));
    // Field names are matched without regard to case, while the value keeps its own.
    QCOMPARE(reader.header("www-AUTHENTICATE"), QByteArray("Basic realm=\"Quellon 12\""));
    QCOMPARE(HttpReplyReader::realmOf(reader.header("WWW-Authenticate")), QStringLiteral("Quellon 12"));
    QCOMPARE(reader.header("x-missing"), QByteArray());
}

// A body handed over piece by piece as it arrives is still capped as a whole, and a chunked body
// announces no length.
void TestHttpReplyReader::takenBodyCountsTowardsTheCap()
{
    HttpReplyReader reader(cap);
    reader.feed("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
    QCOMPARE(reader.contentLength(), qint64(-1));
    QByteArray taken;
    // The chunk size is hexadecimal: 190 is 400 bytes.
    const QByteArray chunk = "190\r\n" + QByteArray(400, 'x') + "\r\n";
    QCOMPARE(reader.feed(chunk + chunk), State::Body);
    taken += reader.takeBody();
    QVERIFY(reader.body().isEmpty());
    QCOMPARE(reader.bodyReceived(), qint64(800));
    // The reader's body is empty by now, yet 800 bytes taken plus 400 new ones make 1200, more
    // than the cap of 1000.
    QCOMPARE(reader.feed(chunk), State::Failed);
    QCOMPARE(taken, QByteArray(800, 'x'));
    QVERIFY(reader.refused());
    QVERIFY(reader.bodyCapPassed());
    QCOMPARE(reader.cause(), QStringLiteral("reply larger than 1000 bytes"));
}

QTEST_MAIN(TestHttpReplyReader)
#include "tst_httpreplyreader.moc"
