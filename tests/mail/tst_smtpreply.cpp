// The pure parts of the SMTP client: reading replies line by line and
// turning a rendered mail into the data that follows "DATA".

#include "SmtpClient.h"
#include "SmtpReplyParser.h"

#include <QRandomGenerator>
#include <QtTest>

// Works without a network: SmtpReplyParser is fed lines directly and dataBlock() is called as a
// static function.
class TestSmtpReply : public QObject
{
    Q_OBJECT

private slots:
    void replies_data();
    void replies();
    void fuzzedLines();
    void oversizedReply();
    void dataBlock_data();
    void dataBlock();
};

// The complete column holds the expected return value of addLine() for each line, so it must be as
// long as lines. A malformed line gives code 0 but keeps its text, so that an error message can
// still show what the server said.
void TestSmtpReply::replies_data()
{
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<QList<bool>>("complete");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    QTest::newRow("one line") << QList<QByteArray>{"220 mail.korvale.example ESMTP\r\n"} << QList<bool>{true}
                              << 220 << "220 mail.korvale.example ESMTP";
    // The hyphen after the code says that more lines follow and the blank marks the last one,
    // giving false, false, true. The text joins all lines with "\n" and drops their CR LF.
    QTest::newRow("continuation then last line")
        << QList<QByteArray>{"250-localhost\r\n", "250-8BITMIME\r\n", "250 HELP\r\n"}
        << QList<bool>{false, false, true} << 250 << "250-localhost\n250-8BITMIME\n250 HELP";
    QTest::newRow("code without text") << QList<QByteArray>{"250\r\n"} << QList<bool>{true} << 250 << "250";
    QTest::newRow("LF only") << QList<QByteArray>{"354 go ahead\n"} << QList<bool>{true} << 354
                             << "354 go ahead";
    QTest::newRow("not a code") << QList<QByteArray>{"abc def\r\n"} << QList<bool>{true} << 0 << "abc def";
    QTest::newRow("too short") << QList<QByteArray>{"25\r\n"} << QList<bool>{true} << 0 << "25";
    QTest::newRow("empty line") << QList<QByteArray>{"\r\n"} << QList<bool>{true} << 0 << "";
    // A fourth character that is neither a blank nor "-" is no SMTP line: the
    // reply ends at once, without a code.
    QTest::newRow("digit after code")
        << QList<QByteArray>{"2200 x\r\n"} << QList<bool>{true} << 0 << "2200 x";
    QTest::newRow("letter after code")
        << QList<QByteArray>{"250hello\r\n"} << QList<bool>{true} << 0 << "250hello";
    // The bad second line discards the 250 already read: the code becomes 0, while the text keeps
    // both lines.
    QTest::newRow("bad line ends a continued reply")
        << QList<QByteArray>{"250-localhost\r\n", "250_x\r\n"} << QList<bool>{false, true} << 0
        << "250-localhost\n250_x";
    QTest::newRow("continuation without code")
        << QList<QByteArray>{"ab-c\r\n"} << QList<bool>{true} << 0 << "ab-c";
    // Qt's toInt() would read "+20" as 20, so the parser has to insist on three digits.
    QTest::newRow("sign in code") << QList<QByteArray>{"+20 x\r\n"} << QList<bool>{true} << 0 << "+20 x";
}

void TestSmtpReply::replies()
{
    QFETCH(QList<QByteArray>, lines);
    QFETCH(QList<bool>, complete);
    QFETCH(int, code);
    QFETCH(QString, text);

    SmtpReplyParser parser;
    for (int i = 0; i < lines.size(); ++i)
        QCOMPARE(parser.addLine(lines.at(i)), complete.at(i));
    QCOMPARE(parser.code(), code);
    QCOMPARE(parser.text(), text);
    // A finished reply leaves nothing behind that could leak into the next one.
    QVERIFY(!parser.hasPending());

    // The next reply starts afresh.
    QVERIFY(parser.addLine("221 bye\r\n"));
    QCOMPARE(parser.code(), 221);
    QCOMPARE(parser.text(), QStringLiteral("221 bye"));
}

// Feeds random bytes to a single parser, so unfinished continuations carry over from one round to
// the next.
void TestSmtpReply::fuzzedLines()
{
    // The fixed seed makes a failure repeatable.
    QRandomGenerator random(11);
    SmtpReplyParser parser;
    for (int round = 0; round < 20000; ++round) {
        // Lengths run from 0 to 11, so empty lines and lines shorter than a code occur as well.
        QByteArray line(random.bounded(12), '\0');
        for (char& c : line)
            c = static_cast<char>(random.bounded(256));
        if (parser.addLine(line)) {
            QVERIFY(parser.code() >= 0 && parser.code() <= 999);
            QVERIFY(!parser.hasPending());
        }
    }
}

void TestSmtpReply::oversizedReply()
{
    // A server that never ends its reply cannot make the client hold an
    // ever-growing text.
    SmtpReplyParser parser;
    const QByteArray line = "250-" + QByteArray(1000, 'x') + "\r\n";
    int lines = 0;
    // Each line is 4 + 1000 + 2 = 1006 bytes. The counter fails the test at the thousandth
    // unfinished line, so a parser without a limit cannot loop forever.
    while (!parser.addLine(line))
        QVERIFY(++lines < 1000);
    // Every line carried 250, yet a reply cut off for its size must not pass as a success.
    QCOMPARE(parser.code(), 0);
    // The limit may be overshot by the line that crosses it, but by no more.
    QVERIFY(parser.text().size() <= SmtpReplyParser::maxReplySize + line.size());
    QVERIFY(!parser.hasPending());
}

// Expected data has CR LF line ends, a second dot before each line that starts with one, and a
// closing line with a single dot.
void TestSmtpReply::dataBlock_data()
{
    QTest::addColumn<QByteArray>("mail");
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("ends with CR LF") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n.\r\n");
    // The missing break has to be added first; otherwise the closing dot would end up on the line
    // of "b" and the server would wait for more.
    QTest::newRow("no final line break") << QByteArray("a\r\nb") << QByteArray("a\r\nb\r\n.\r\n");
    QTest::newRow("lone dot line") << QByteArray("a\r\n.\r\nb\r\n") << QByteArray("a\r\n..\r\nb\r\n.\r\n");
    QTest::newRow("two dots") << QByteArray("..x\r\n") << QByteArray("...x\r\n.\r\n");
    QTest::newRow("dot at the very start") << QByteArray(".start\r\n") << QByteArray("..start\r\n.\r\n");
    QTest::newRow("dot inside a line stays") << QByteArray("a.b\r\n") << QByteArray("a.b\r\n.\r\n");
    // Bare LF and bare CR count as line breaks too, so a dot after one of them is doubled. Left
    // single, it would become an end marker once the breaks are CR LF.
    QTest::newRow("bare LF") << QByteArray("a\n.\nb") << QByteArray("a\r\n..\r\nb\r\n.\r\n");
    QTest::newRow("bare CR") << QByteArray("a\r.\rb") << QByteArray("a\r\n..\r\nb\r\n.\r\n");
    // With the dot left single, the server would end the mail there and take QUIT as a command.
    QTest::newRow("end marker in the mail")
        << QByteArray("a\r\n.\r\nQUIT\r\n") << QByteArray("a\r\n..\r\nQUIT\r\n.\r\n");
    // No break is put before the dot, because the data already starts at the beginning of a line.
    QTest::newRow("empty mail") << QByteArray() << QByteArray(".\r\n");
}

void TestSmtpReply::dataBlock()
{
    QFETCH(QByteArray, mail);
    QFETCH(QByteArray, data);
    QCOMPARE(SmtpClient::dataBlock(mail), data);
}

QTEST_GUILESS_MAIN(TestSmtpReply)
#include "tst_smtpreply.moc"
