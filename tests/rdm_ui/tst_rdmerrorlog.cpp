// The RDM message log: colours by level, the threshold and Clear; a line costs the same at any
// length of the log, repeated lines are folded with a count, and a flood of corrupt answers is
// at most two lines a second per host.
#include "ProcessFigures.h"
#include "RdmAnswer.h"
#include "RdmErrorLog.h"
#include "RdmRequest.h"
#include "RdmResponseDecoder.h"
#include "RdmSlotFixture.h"
#include "ScreenScreenshot.h"
#include "ScreenshotSupport.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QtTest>

#include <limits>

namespace {

const QChar Bullet(0x2022);

// Waits for the log's waiting lines to be shown.
void waitShown(RdmErrorLog& log)
{
    QTRY_COMPARE_WITH_TIMEOUT(log.waitingLines(), 0, 5000);
}

// A NACK line as the controller writes it.
QString nackLine(int number)
{
    return QStringLiteral("14/12/2026 - 05:00:00<br/>UID: 7f:f7:00:00:00:01<br/>PID: 0x0082  ->  "
                          "DEVICE_LABEL<br/>CMD: 0x21  ->  GET_COMMAND_RESPONSE<br/>Nack with reason: "
                          "Unknown PID %1")
        .arg(number);
}

// Processor time the window's thread spends on count NACK lines until the last one is on screen:
// the appends and the event loop's work, not the idle wait for the frame nor the time other
// processes held the processor.
qint64 busyNsForLines(RdmErrorLog& log, int count, int& next)
{
    const qint64 start = ProcessFigures::threadCpuNs();
    for (int i = 0; i < count; ++i)
        log.processLogMessage(nackLine(next++), 1);
    const QString last = QStringLiteral("Unknown PID %1").arg(next - 1);
    QElapsedTimer wait;
    wait.start();
    while (!log.textEdit()->document()->lastBlock().text().endsWith(last) && wait.elapsed() < 60000) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return ProcessFigures::threadCpuNs() - start;
}

// A NACK answer of the fixture's device whose checksum is wrong.
ArtRdm corruptAnswer(const RdmSlotFixture& fixture)
{
    ArtRdm packet = RdmAnswer::build(*fixture.dev, RdmSlotFixture::ControllerUid, 0x21, 0x0082,
                                     RdmAnswer::NackReason, QByteArray("\x00\x00", 2));
    packet.RdmPacket[packet.RdmPacket[1]] ^= 0x5A;
    return packet;
}

// Shows the log at the size given, with the reports of the fixture's controller going to it.
bool showLogOf(RdmSlotFixture& fixture, RdmErrorLog& log, int width, int height)
{
    log.resize(width, height);
    log.show();
    QObject::connect(&fixture.control, &RdmControl::sendRdmErrorMsg, &log,
                     qOverload<const QString&, uchar>(&RdmErrorLog::processLogMessage));
    return QTest::qWaitForWindowExposed(&log);
}

// Sends count copies of the packet from the sender in bursts of 100, each followed by what the
// event loop has to do; false when the window's thread was busy for a second or more.
bool floodWithin(RdmSlotFixture& fixture, const ArtRdm& packet, const QHostAddress& sender, int count,
                 qint64& busyMs)
{
    QElapsedTimer clock;
    for (int sent = 0; sent < count; sent += 100) {
        clock.start();
        for (int i = 0; i < qMin(100, count - sent); ++i)
            fixture.control.processArtRdm(packet, sender, 6454);
        QCoreApplication::processEvents();
        busyMs += clock.elapsed();
        if (busyMs >= 1000) {
            qWarning("%lld ms after %d answers", busyMs, sent + 100);
            return false;
        }
    }
    return true;
}

// The longest the window's thread was held at one go: on the clock, and in its own processor time
// (which the machine's other work does not lengthen).
struct Stops
{
    qint64 wallNs = 0;
    qint64 cpuNs = 0;
};

template <typename Step> void timed(Stops& stops, Step step)
{
    QElapsedTimer wall;
    wall.start();
    const qint64 cpu = ProcessFigures::threadCpuNs();
    step();
    stops.cpuNs = qMax(stops.cpuNs, ProcessFigures::threadCpuNs() - cpu);
    stops.wallNs = qMax(stops.wallNs, wall.nsecsElapsed());
}

// One answer of a flood: with "hosts" a corrupt answer, which comes from the i-th of as many
// spoofed hosts; with "numbers" a valid answer from the node whose transaction number matches no
// request, every other one a refusal of another parameter.
ArtRdm floodAnswer(const RdmSlotFixture& fixture, const QString& flood, int i)
{
    if (flood == QLatin1String("hosts"))
        return corruptAnswer(fixture);
    const bool refusal = i % 2 == 1;
    if (flood == QLatin1String("foreign")) {
        // Another controller's answers, with the number this controller awaits.
        static constexpr quint8 OtherController[6] = {0x7F, 0xF7, 0xFE, 0x00, 0x00, 0x02};
        ArtRdm packet = RdmAnswer::build(*fixture.dev, OtherController, 0x21,
                                         refusal ? quint16(0x8000 + i % 0x1000) : quint16(0x0082),
                                         refusal ? RdmAnswer::NackReason : RdmAnswer::Ack,
                                         refusal ? QByteArray("\x00\x00", 2) : QByteArray("Label"));
        packet.RdmPacket[14] = fixture.dev->expectedTransactionNumber();
        RdmRequest::writeChecksum(packet);
        return packet;
    }
    ArtRdm packet = RdmAnswer::build(*fixture.dev, RdmSlotFixture::ControllerUid, 0x21,
                                     refusal ? quint16(0x8000 + i % 0x1000) : quint16(0x0082),
                                     refusal ? RdmAnswer::NackReason : RdmAnswer::Ack,
                                     refusal ? QByteArray("\x00\x00", 2) : QByteArray("Label"));
    packet.RdmPacket[14] = quint8(fixture.dev->expectedTransactionNumber() + 1 + i % 255);
    RdmRequest::writeChecksum(packet);
    return packet;
}

// Sends the flood in bursts of 100, each followed by what the event loop has to do, lets the
// clock pass the second of the counts and waits until the line that tells of the flood has been
// reported (and shown, with a log). The longest stop of the window's thread meanwhile.
Stops runFlood(RdmSlotFixture& fixture, const QString& flood, int answers, const QString& told,
               RdmErrorLog* log, QSignalSpy& reports)
{
    QList<QHostAddress> senders;
    for (int i = 0; i < answers; ++i)
        senders << (flood == QLatin1String("hosts") ? QHostAddress(quint32(0x0A000001 + i))
                                                    : fixture.dev->nodeAddress());
    QList<ArtRdm> packets;
    for (int i = 0; i < answers; ++i)
        packets << floodAnswer(fixture, flood, i);
    Stops stops;
    for (int sent = 0; sent < answers; sent += 100) {
        timed(stops, [&] {
            for (int i = sent; i < qMin(sent + 100, answers); ++i)
                fixture.control.processArtRdm(packets.at(i), senders.at(i), 6454);
            QCoreApplication::processEvents();
        });
    }
    fixture.now += RdmResponseDecoder::CorruptCountMs;
    const auto toldYet = [&] {
        for (const QList<QVariant>& report : qAsConst(reports)) {
            if (report.at(0).toString().endsWith(told))
                return !log || log->waitingLines() == 0;
        }
        return false;
    };
    QElapsedTimer wait;
    wait.start();
    while (!toldYet() && wait.elapsed() < 10000) {
        timed(stops, [] { QCoreApplication::processEvents(); });
        QThread::msleep(1);
    }
    return stops;
}

// A refusal of the parameter from the fixture's device, with the transaction number given.
ArtRdm refusalNumbered(const RdmSlotFixture& fixture, quint16 pid, quint8 number)
{
    ArtRdm packet = RdmAnswer::build(*fixture.dev, RdmSlotFixture::ControllerUid, 0x21, pid,
                                     RdmAnswer::NackReason, QByteArray("\x00\x00", 2));
    packet.RdmPacket[14] = number;
    RdmRequest::writeChecksum(packet);
    return packet;
}

// Of two rounds the one whose longest stop took less processor time.
Stops cheaper(const Stops& one, const Stops& other)
{
    return other.cpuNs < one.cpuNs ? other : one;
}

// The flood against a log that shows three refusals from before it: afterwards the refusals are
// still the log's first lines, and the lines given the only others. The longest stop meanwhile.
Stops floodTheLog(const QString& flood, int answers, const QStringList& lines, bool screenshot)
{
    RdmSlotFixture fixture;
    RdmErrorLog log;
    Stops stops;
    [&] {
        QVERIFY(showLogOf(fixture, log, 1100, 420));
        QSignalSpy reports(&fixture.control, &RdmControl::sendRdmErrorMsg);
        const QList<quint16> refused{0x0081, 0x0082, 0x00C0};
        for (quint16 pid : refused)
            fixture.control.processArtRdm(
                refusalNumbered(fixture, pid, fixture.dev->expectedTransactionNumber()),
                fixture.dev->nodeAddress(), 6454);
        waitShown(log);
        QCOMPARE(log.textEdit()->document()->blockCount(), refused.size());
        // Their painting is no part of the flood.
        QCoreApplication::processEvents();
        stops = runFlood(fixture, flood, answers, lines.last(), &log, reports);
        const QTextDocument* document = log.textEdit()->document();
        QStringList added;
        for (int i = refused.size(); i < document->blockCount(); ++i)
            added << document->findBlockByNumber(i).text();
        QVERIFY2(document->blockCount() == refused.size() + lines.size(),
                 qPrintable(added.mid(0, 5).join('\n')));
        for (int i = 0; i < refused.size(); ++i) {
            const QString line = document->findBlockByNumber(i).text();
            QVERIFY2(line.contains(QStringLiteral("PID: 0x%1").arg(refused.at(i), 4, 16, QLatin1Char('0'))) &&
                         line.contains(QStringLiteral("Nack with reason")),
                     qPrintable(line));
        }
        for (int i = 0; i < lines.size(); ++i)
            QVERIFY2(added.at(i).endsWith(lines.at(i)), qPrintable(added.at(i)));
        if (screenshot && flood == QLatin1String("hosts"))
            saveScreenScreenshot(&log, QStringLiteral("rdm_message_log_after_many_host_flood.png"));
    }();
    return stops;
}
} // namespace

class TestRdmErrorLog : public QObject
{
    Q_OBJECT

private slots:
    void linesByLevel_data()
    {
        QTest::addColumn<int>("threshold");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("colour"); // empty: dropped
        QTest::newRow("level 2 red") << 1 << 2 << "#ff0000";
        QTest::newRow("level 1 blue") << 1 << 1 << "#0000ff";
        QTest::newRow("level 3 foreground") << 1 << 3 << "foreground";
        QTest::newRow("level 0 dropped by default") << 1 << 0 << "";
        QTest::newRow("level 0 with -rdmerror alone") << 0 << 0 << "foreground";
        QTest::newRow("level 2 below threshold 3") << 3 << 2 << "";
    }

    void linesByLevel()
    {
        QFETCH(int, threshold);
        QFETCH(int, level);
        QFETCH(QString, colour);
        RdmErrorLog log(threshold, nullptr);
        QPalette palette = log.palette();
        palette.setColor(QPalette::WindowText, QColor(0x12, 0x34, 0x56));
        log.setPalette(palette);
        log.processLogMessage(QStringLiteral("queue <b>full</b>"), uchar(level));
        waitShown(log);
        const QString html = log.textEdit()->document()->toHtml();
        if (colour.isEmpty()) {
            QVERIFY(log.textEdit()->toPlainText().isEmpty());
            return;
        }
        QCOMPARE(log.textEdit()->toPlainText(), Bullet + QStringLiteral(" queue full"));
        const QString expected = colour == QLatin1String("foreground") ? QStringLiteral("#123456") : colour;
        QVERIFY2(html.contains(QStringLiteral("color:") + expected), qPrintable(html));
        // The bullet opens the line in the level's colour.
        QVERIFY2(html.contains(QStringLiteral("color:%1;\">%2").arg(expected, Bullet)), qPrintable(html));
        QVERIFY(html.contains(QStringLiteral("font-weight:600")) || html.contains(QStringLiteral("<b>")));
    }

    void darkLogKeepsBlueAndRedReadable()
    {
        RdmErrorLog log;
        QPalette palette = log.textEdit()->palette();
        palette.setColor(QPalette::Base, QColor(0x2a, 0x2b, 0x31));
        log.textEdit()->setPalette(palette);
        for (uchar level : {uchar(1), uchar(2)}) {
            const QColor colour(log.levelColour(level));
            // Far lighter than the base, and still blue or red.
            QVERIFY(colour.lightness() - palette.color(QPalette::Base).lightness() > 100);
            QCOMPARE(level == 1 ? colour.blue() > colour.red() : colour.red() > colour.blue(), true);
        }
        log.processLogMessage(QStringLiteral("full"), 2);
        waitShown(log);
        QVERIFY(log.textEdit()->document()->toHtml().contains(QStringLiteral("color:#ff6b6b")));
    }

    void oneArgumentIsLevelZero()
    {
        RdmErrorLog quiet;
        QCOMPARE(quiet.minimumLevel(), 1);
        quiet.processLogMessage(QStringLiteral("hidden"));
        QVERIFY(quiet.textEdit()->toPlainText().isEmpty());
        RdmErrorLog all(0, nullptr);
        all.processLogMessage(QStringLiteral("shown"));
        waitShown(all);
        QCOMPARE(all.textEdit()->toPlainText(), Bullet + QStringLiteral(" shown"));
    }

    void clearEmptiesAndLaterLinesAppend()
    {
        RdmErrorLog log;
        QCOMPARE(log.clearButton()->text(), QStringLiteral("Clear"));
        QCOMPARE(log.clearButton()->objectName(), QStringLiteral("pushButton"));
        log.processLogMessage(QStringLiteral("one"), 2);
        log.processLogMessage(QStringLiteral("two"), 2);
        waitShown(log);
        QCOMPARE(log.textEdit()->toPlainText(), QStringLiteral("%1 one\n%1 two").arg(Bullet));
        log.processLogMessage(QStringLiteral("waiting"), 2);
        log.clearButton()->click();
        QTest::qWait(3 * RdmErrorLog::FrameMs);
        QVERIFY(log.textEdit()->toPlainText().isEmpty());
        log.processLogMessage(QStringLiteral("three"), 1);
        waitShown(log);
        QCOMPARE(log.textEdit()->toPlainText(), Bullet + QStringLiteral(" three"));
    }

    // A line appended behind 5,000 costs what it costs behind 10, and the log keeps its bound.
    void appendCostDoesNotGrowWithTheLog()
    {
        RdmErrorLog log;
        log.resize(1366, 300);
        log.show();
        QVERIFY(QTest::qWaitForWindowExposed(&log));
        int next = 0;
        busyNsForLines(log, 10, next);
        // The cheapest of a few rounds: the machine's other work only adds.
        const auto cheapestRound = [&] {
            qint64 best = std::numeric_limits<qint64>::max();
            for (int round = 0; round < 5; ++round)
                best = qMin(best, busyNsForLines(log, 20, next));
            return best;
        };
        const qint64 short_ = cheapestRound();
        QElapsedTimer filling;
        filling.start();
        while (next < 5000) {
            busyNsForLines(log, 500, next);
            // A log that lays out all it holds on every line takes minutes here.
            QVERIFY2(filling.elapsed() < 60000, qPrintable(QStringLiteral("%1 lines after 60 s").arg(next)));
        }
        const qint64 long_ = cheapestRound();
        qInfo("20 lines behind 10: %.1f ms, behind 5,000: %.1f ms", short_ / 1e6, long_ / 1e6);
        QVERIFY2(long_ < 2 * short_ + 10000000,
                 qPrintable(QStringLiteral("%1 ns against %2 ns").arg(long_).arg(short_)));
        QVERIFY(log.textEdit()->document()->blockCount() <= RdmErrorLog::MaxLines);
        QVERIFY(log.textEdit()->document()->lastBlock().text().endsWith(
            QStringLiteral("Unknown PID %1").arg(next - 1)));
    }

    // Reports the same as the line before them (text and level) add to its count, whether they
    // come in one frame or after it was shown; anything else is a line of its own.
    void repeatedLinesAreFolded_data()
    {
        QTest::addColumn<QStringList>("reports"); // "level:text"; "|" shows what came so far
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("twice in one frame")
            << QStringList{"2:full", "2:full"} << QStringList{"full (2 times)"};
        QTest::newRow("again after it was shown")
            << QStringList{"2:full", "|", "2:full", "2:full"} << QStringList{"full (3 times)"};
        QTest::newRow("another level") << QStringList{"2:full", "1:full"} << QStringList{"full", "full"};
        QTest::newRow("another text between")
            << QStringList{"2:full", "2:empty", "2:full"} << QStringList{"full", "empty", "full"};
        QTest::newRow("another text after a shown count")
            << QStringList{"2:full", "2:full", "|", "2:empty", "|", "2:empty"}
            << QStringList{"full (2 times)", "empty (2 times)"};
        QTest::newRow("below the threshold between")
            << QStringList{"2:full", "0:hidden", "2:full"} << QStringList{"full (2 times)"};
    }

    void repeatedLinesAreFolded()
    {
        QFETCH(QStringList, reports);
        QFETCH(QStringList, lines);
        RdmErrorLog log;
        for (const QString& report : qAsConst(reports)) {
            if (report == QLatin1String("|"))
                waitShown(log);
            else
                log.processLogMessage(report.mid(2), uchar(report.at(0).digitValue()));
        }
        waitShown(log);
        QStringList expected;
        for (const QString& line : qAsConst(lines))
            expected << Bullet + QLatin1Char(' ') + line;
        QCOMPARE(log.textEdit()->toPlainText().split(QLatin1Char('\n')), expected);
        // A counted line keeps its level's colour to its end.
        for (QTextBlock block = log.textEdit()->document()->begin(); block.isValid(); block = block.next()) {
            QTextCursor end(block);
            end.movePosition(QTextCursor::EndOfBlock);
            const QColor colour = end.charFormat().foreground().color();
            QVERIFY2(colour == QColor(Qt::red) || colour == QColor(Qt::blue), qPrintable(colour.name()));
        }
    }

    // 5,000 identical reports after a few others: one line with its count, and the lines before
    // it stay in view.
    void floodOfOneLineLeavesTheEarlierLines()
    {
        RdmErrorLog log;
        log.resize(1366, 300);
        log.show();
        QVERIFY(QTest::qWaitForWindowExposed(&log));
        for (int i = 0; i < 3; ++i)
            log.processLogMessage(nackLine(i), 1);
        for (int i = 0; i < 5000; ++i) {
            log.processLogMessage(nackLine(99), 1);
            if (i % 1000 == 0)
                waitShown(log);
        }
        waitShown(log);
        const QTextDocument* document = log.textEdit()->document();
        QCOMPARE(document->blockCount(), 4);
        for (int i = 0; i < 3; ++i)
            QVERIFY(document->findBlockByNumber(i).text().endsWith(QStringLiteral("Unknown PID %1").arg(i)));
        QVERIFY2(document->lastBlock().text().endsWith(QStringLiteral("Unknown PID 99 (5000 times)")),
                 qPrintable(document->lastBlock().text()));
        saveScreenshot(&log, QStringLiteral("rdm_message_log_folded_lines.png"));
    }

    // 5,000 answers with a wrong checksum in one burst, from a host behind which no device sits,
    // with the log open: the window's thread is busy for well under a second, and the log says
    // how many came in that second, on the registry's clock, in one line that names the host.
    void corruptFloodFromAHostWithoutDeviceIsCounted()
    {
        RdmSlotFixture fixture;
        RdmErrorLog log;
        QVERIFY(showLogOf(fixture, log, 1366, 300));
        QSignalSpy reports(&fixture.control, &RdmControl::sendRdmErrorMsg);
        const ArtRdm packet = corruptAnswer(fixture);
        const QHostAddress stranger(QStringLiteral("127.0.0.9"));
        const QHostAddress other(QStringLiteral("127.0.0.10"));
        qint64 busyMs = 0;
        QVERIFY(floodWithin(fixture, packet, stranger, 5000, busyMs));
        QCOMPARE(reports.count(), 0);
        // The count is over when the registry's clock says a second has passed: the next corrupt
        // answer, from any host, finds it over.
        fixture.now += RdmResponseDecoder::CorruptCountMs;
        QVERIFY(floodWithin(fixture, packet, other, 1, busyMs));
        QCOMPARE(reports.count(), 1);
        const QString count =
            QStringLiteral("5000 corrupt ArtRdm answers per second from 127.0.0.9, a host that "
                           "carries no known RDM device");
        QVERIFY2(reports.at(0).at(0).toString().endsWith(count), qPrintable(reports.at(0).at(0).toString()));
        QCOMPARE(reports.at(0).at(1).toInt(), 2);
        QTRY_VERIFY2(log.textEdit()->toPlainText().contains(count),
                     qPrintable(log.textEdit()->toPlainText()));
        // The count and its time are the only line.
        QCOMPARE(log.textEdit()->document()->blockCount(), 1);
        // The next second counts again; without a further answer the counts are logged once the
        // clock has passed their second.
        QVERIFY(floodWithin(fixture, packet, stranger, 300, busyMs));
        fixture.now += RdmResponseDecoder::CorruptCountMs;
        QVERIFY(reports.wait(5000));
        QCOMPARE(reports.count(), 3);
        const QString logged = reports.at(1).at(0).toString() + reports.at(2).at(0).toString();
        QVERIFY2(logged.contains(QStringLiteral("300 corrupt ArtRdm answers per second from 127.0.0.9,")) &&
                     logged.contains(QStringLiteral("1 corrupt ArtRdm answer per second from 127.0.0.10,")),
                 qPrintable(logged));
        QTRY_COMPARE(log.textEdit()->document()->blockCount(), 3);
        QVERIFY2(busyMs < 1000, qPrintable(QStringLiteral("%1 ms").arg(busyMs)));
    }

    // The same flood from the address of the node that carries the device (any host can send
    // from it): the first answer is logged with what is wrong with it, the others are counted in
    // one more line, and the entries before the flood stay in view, a refusal repeated in a row
    // as one line with its count.
    void corruptFloodFromTheNodeOfADeviceLeavesTheEarlierEntries()
    {
        RdmSlotFixture fixture;
        RdmErrorLog log;
        // A window that fits a laptop's screen, frame and all.
        QVERIFY(showLogOf(fixture, log, 1100, 420));
        QSignalSpy reports(&fixture.control, &RdmControl::sendRdmErrorMsg);
        // Earlier entries: the device refuses three parameters, the second of them three times.
        const QList<quint16> refused{0x0081, 0x0082, 0x0082, 0x0082, 0x00C0};
        for (quint16 pid : refused)
            fixture.control.processArtRdm(RdmAnswer::build(*fixture.dev, RdmSlotFixture::ControllerUid, 0x21,
                                                           pid, RdmAnswer::NackReason,
                                                           QByteArray("\x00\x00", 2)),
                                          fixture.dev->nodeAddress(), 6454);
        QCOMPARE(reports.count(), refused.size());
        // The lines they make: a report the same as the one before it (text and level, its time to
        // the second included) adds to that line's count.
        QStringList earlier;
        QList<int> times;
        for (const QList<QVariant>& report : qAsConst(reports)) {
            const QString text = report.at(0).toString();
            if (!earlier.isEmpty() && earlier.last() == text) {
                ++times.last();
                continue;
            }
            earlier << text;
            times << 1;
        }
        qint64 busyMs = 0;
        QVERIFY(floodWithin(fixture, corruptAnswer(fixture), fixture.dev->nodeAddress(), 5000, busyMs));
        QCOMPARE(reports.count(), refused.size() + 1);
        QVERIFY(reports.last().at(0).toString().contains(QStringLiteral("Incorrect checkum")));
        fixture.now += RdmResponseDecoder::CorruptCountMs;
        QVERIFY(reports.wait(5000));
        QCOMPARE(reports.count(), refused.size() + 2);
        QVERIFY2(reports.last().at(0).toString().endsWith(
                     QStringLiteral("4999 more corrupt ArtRdm answers from 127.0.0.2 within a second, a host "
                                    "that carries known RDM devices")),
                 qPrintable(reports.last().at(0).toString()));
        QTRY_COMPARE(log.textEdit()->document()->blockCount(), earlier.size() + 2);
        const QTextDocument* document = log.textEdit()->document();
        QSet<quint16> seen;
        for (int i = 0; i < earlier.size(); ++i) {
            const QString line = document->findBlockByNumber(i).text();
            const QString pid = earlier.at(i).section(QStringLiteral("PID: 0x"), 1).left(4);
            seen.insert(quint16(pid.toUShort(nullptr, 16)));
            QVERIFY2(line.contains(QStringLiteral("PID: 0x") + pid) &&
                         line.contains(QStringLiteral("Nack with reason")),
                     qPrintable(line));
            QCOMPARE(line.endsWith(QStringLiteral("(%1 times)").arg(times.at(i))), times.at(i) > 1);
        }
        QCOMPARE(seen, (QSet<quint16>{0x0081, 0x0082, 0x00C0}));
        QVERIFY2(busyMs < 1000, qPrintable(QStringLiteral("%1 ms").arg(busyMs)));
        saveScreenScreenshot(&log, QStringLiteral("rdm_message_log_after_flood.png"));
    }

    // Floods in the names of 20,000 hosts, and of answers from the node whose transaction numbers
    // match no request: the entries from before them stay in view, a few lines tell of the flood,
    // and the window's thread is held no longer than by the same flood with no log to show.
    void floodsLeaveTheEarlierEntriesInView_data()
    {
        QTest::addColumn<QString>("flood");
        QTest::addColumn<int>("answers");
        QTest::addColumn<QStringList>("lines"); // what the flood adds to the log
        QTest::newRow("corrupt answers from 20,000 hosts")
            << "hosts" << 20000 << QStringList{"20000 corrupt ArtRdm answers per second from 20000 hosts"};
        QTest::newRow("5,000 unexpected transaction numbers")
            << "numbers" << 5000
            << QStringList{"Unexpected transaction no 1, expected 0",
                           "4999 more answers with unexpected transaction numbers from 7f:f7:00:00:00:01 "
                           "within a second"};
        QTest::newRow("5,000 answers meant for another controller")
            << "foreign" << 5000
            << QStringList{"Unexpected DUID, not equal to this controller UID",
                           "4999 more answers meant for another controller from 7f:f7:00:00:00:01 "
                           "within a second"};
    }

    void floodsLeaveTheEarlierEntriesInView()
    {
        QFETCH(QString, flood);
        QFETCH(int, answers);
        QFETCH(QStringList, lines);
        // Each three times, the cheapest round counting: the machine's other work only adds. The
        // same flood without the log first: what it costs the window's thread on its own.
        const int rounds = 3;
        Stops alone{std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()};
        for (int round = 0; round < rounds; ++round) {
            RdmSlotFixture fixture;
            QSignalSpy reports(&fixture.control, &RdmControl::sendRdmErrorMsg);
            alone = cheaper(alone, runFlood(fixture, flood, answers, lines.last(), nullptr, reports));
        }
        Stops shown{std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()};
        for (int round = 0; round < rounds; ++round) {
            shown = cheaper(shown, floodTheLog(flood, answers, lines, round == 0));
            if (QTest::currentTestFailed())
                return;
        }
        qInfo("%s: longest stop of the window's thread %.1f ms (%.1f ms processor time), without the "
              "log %.1f ms (%.1f ms)",
              QTest::currentDataTag(), shown.wallNs / 1e6, shown.cpuNs / 1e6, alone.wallNs / 1e6,
              alone.cpuNs / 1e6);
        // The few lines cost the thread little beside the flood itself.
        QVERIFY2(shown.cpuNs < 2 * alone.cpuNs + 20000000 * ProcessFigures::sanitizerSlowdown,
                 qPrintable(QStringLiteral("%1 ns against %2 ns").arg(shown.cpuNs).arg(alone.cpuNs)));
    }

    // Up to four hosts a second are counted each on its own; from five on, the second is one line.
    void corruptAnswersOfAFewHostsAndOfMany_data()
    {
        QTest::addColumn<int>("hosts");
        QTest::addColumn<int>("answers"); // from each host
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("one answer from one host")
            << 1 << 1
            << QStringList{"1 corrupt ArtRdm answer per second from 10.0.0.1, a host that carries no known "
                           "RDM device"};
        QStringList own;
        for (int host = 1; host <= 4; ++host)
            own << QStringLiteral(
                       "10 corrupt ArtRdm answers per second from 10.0.0.%1, a host that carries no "
                       "known RDM device")
                       .arg(host);
        QTest::newRow("four hosts") << 4 << 10 << own;
        QTest::newRow("five hosts") << 5 << 10
                                    << QStringList{"50 corrupt ArtRdm answers per second from 5 hosts"};
    }

    void corruptAnswersOfAFewHostsAndOfMany()
    {
        QFETCH(int, hosts);
        QFETCH(int, answers);
        QFETCH(QStringList, lines);
        RdmSlotFixture fixture;
        QSignalSpy reports(&fixture.control, &RdmControl::sendRdmErrorMsg);
        const ArtRdm packet = corruptAnswer(fixture);
        for (int round = 0; round < answers; ++round) {
            for (int host = 1; host <= hosts; ++host)
                fixture.control.processArtRdm(packet, QHostAddress(quint32(0x0A000000 + host)), 6454);
        }
        QCOMPARE(reports.count(), 0);
        fixture.now += RdmResponseDecoder::CorruptCountMs;
        QTRY_COMPARE_WITH_TIMEOUT(reports.count(), lines.size(), 5000);
        for (int i = 0; i < lines.size(); ++i)
            QVERIFY2(reports.at(i).at(0).toString().endsWith(lines.at(i)),
                     qPrintable(reports.at(i).at(0).toString()));
    }

    // While the answers of a device that match no request are counted, a late answer to a request
    // that left before the last one is logged in full as ever.
    void lateAnswerIsLoggedBesideCountedOnes()
    {
        RdmSlotFixture fixture;
        QSignalSpy reports(&fixture.control, &RdmControl::sendRdmErrorMsg);
        fixture.dev->setExpectedTransactionNumber(5, fixture.now);
        fixture.dev->setExpectedTransactionNumber(6, fixture.now);
        const auto texts = [&](int from) {
            QStringList all;
            for (int i = from; i < reports.count(); ++i)
                all << reports.at(i).at(0).toString();
            return all.join(QLatin1Char('\n'));
        };
        // The first answer that matches no request is logged in full, the next only counted.
        fixture.control.processArtRdm(refusalNumbered(fixture, 0x8001, 200), fixture.dev->nodeAddress(),
                                      6454);
        QCOMPARE(reports.count(), 2);
        QVERIFY2(texts(0).contains(QStringLiteral("Unexpected transaction no 200, expected 6")) &&
                     texts(0).contains(QStringLiteral("Nack with reason")),
                 qPrintable(texts(0)));
        fixture.control.processArtRdm(refusalNumbered(fixture, 0x8002, 201), fixture.dev->nodeAddress(),
                                      6454);
        QCOMPARE(reports.count(), 2);
        fixture.control.processArtRdm(refusalNumbered(fixture, 0x0082, 5), fixture.dev->nodeAddress(), 6454);
        QCOMPARE(reports.count(), 4);
        QVERIFY2(texts(2).contains(QStringLiteral("Unexpected transaction no 5, expected 6")) &&
                     texts(2).contains(QStringLiteral("PID: 0x0082")) &&
                     texts(2).contains(QStringLiteral("Nack with reason")),
                 qPrintable(texts(2)));
        fixture.now += RdmResponseDecoder::CorruptCountMs;
        QTRY_COMPARE_WITH_TIMEOUT(reports.count(), 5, 5000);
        QVERIFY2(texts(4).endsWith(QStringLiteral("1 more answer with an unexpected transaction number from "
                                                  "7f:f7:00:00:00:01 within a second")),
                 qPrintable(texts(4)));
    }
};

QTEST_MAIN(TestRdmErrorLog)
#include "tst_rdmerrorlog.moc"
