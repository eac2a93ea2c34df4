// The RDM message log: colours by level, the threshold and Clear; a line costs the same at any
// length of the log, and a flood of corrupt answers from a host without devices is one line a
// second.
#include "RdmAnswer.h"
#include "RdmErrorLog.h"
#include "RdmResponseDecoder.h"
#include "RdmSlotFixture.h"
#include "ScreenshotSupport.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QThread>
#include <QtTest>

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

// Time the window's thread spends on count NACK lines until the last one is on screen: the
// appends and the event loop's work, not the idle wait for the frame.
qint64 busyNsForLines(RdmErrorLog& log, int count, int& next)
{
    QElapsedTimer clock;
    qint64 busy = 0;
    clock.start();
    for (int i = 0; i < count; ++i)
        log.processLogMessage(nackLine(next++), 1);
    busy += clock.nsecsElapsed();
    const QString last = QStringLiteral("Unknown PID %1").arg(next - 1);
    QElapsedTimer wait;
    wait.start();
    while (!log.textEdit()->document()->lastBlock().text().endsWith(last) && wait.elapsed() < 60000) {
        clock.restart();
        QCoreApplication::processEvents();
        busy += clock.nsecsElapsed();
        QThread::msleep(1);
    }
    return busy;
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

    // 5,000 answers with a wrong checksum in one burst, from a host behind which no device sits,
    // with the log open: the window's thread is busy for well under a second, and the log says
    // how many came in that second in one line that names the host.
    void corruptFloodFromAHostWithoutDeviceIsCounted()
    {
        RdmSlotFixture fixture;
        RdmErrorLog log;
        log.resize(1366, 300);
        log.show();
        QVERIFY(QTest::qWaitForWindowExposed(&log));
        QObject::connect(&fixture.control, &RdmControl::sendRdmErrorMsg, &log,
                         qOverload<const QString&, uchar>(&RdmErrorLog::processLogMessage));
        ArtRdm packet = RdmAnswer::build(*fixture.dev, RdmSlotFixture::ControllerUid, 0x21, 0x0082,
                                         RdmAnswer::NackReason, QByteArray("\x00\x00", 2));
        packet.RdmPacket[packet.RdmPacket[1]] ^= 0x5A;
        const QHostAddress stranger(QStringLiteral("127.0.0.9"));
        QElapsedTimer clock;
        qint64 busyMs = 0;
        for (int sent = 0; sent < 5000; sent += 100) {
            clock.start();
            for (int i = 0; i < 100; ++i)
                fixture.control.processArtRdm(packet, stranger, 6454);
            QCoreApplication::processEvents();
            busyMs += clock.elapsed();
            QVERIFY2(busyMs < 1000,
                     qPrintable(QStringLiteral("%1 ms after %2 answers").arg(busyMs).arg(sent + 100)));
        }
        const QString count =
            QStringLiteral("5000 corrupt ArtRdm answers per second from 127.0.0.9, a host that "
                           "carries no known RDM device");
        QElapsedTimer wait;
        wait.start();
        while (!log.textEdit()->toPlainText().contains(count) && wait.elapsed() < 5000) {
            clock.start();
            QCoreApplication::processEvents();
            busyMs += clock.elapsed();
            QThread::msleep(5);
        }
        QVERIFY2(log.textEdit()->toPlainText().contains(count), qPrintable(log.textEdit()->toPlainText()));
        QVERIFY2(busyMs < 1000, qPrintable(QStringLiteral("%1 ms").arg(busyMs)));
        // The count and its time are the only line; the count starts again for the next second.
        QCOMPARE(log.textEdit()->document()->blockCount(), 1);
        QTest::qWait(2 * RdmResponseDecoder::CorruptCountMs);
        QCOMPARE(log.textEdit()->document()->blockCount(), 1);
        // From the node that carries the device a corrupt answer is still a line of its own.
        fixture.control.processArtRdm(packet, fixture.dev->nodeAddress(), 6454);
        QTRY_COMPARE(log.textEdit()->document()->blockCount(), 2);
        QVERIFY(log.textEdit()->document()->lastBlock().text().contains(QStringLiteral("Incorrect checkum")));
        saveScreenshot(&log, QStringLiteral("rdm_message_log_after_flood.png"));
    }
};

QTEST_MAIN(TestRdmErrorLog)
#include "tst_rdmerrorlog.moc"
