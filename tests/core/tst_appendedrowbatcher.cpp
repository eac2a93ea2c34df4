#include "AppendedRowBatcher.h"

#include <QElapsedTimer>
#include <QtTest>

// When rows appended to a long list are told to the views: at once in a short list, at the end
// of the turn after a quiet time, and never sooner after the last insertion than a wait that
// grows with the list.
class TestAppendedRowBatcher : public QObject
{
    Q_OBJECT
private slots:
    void waitAfterAnInsertion_data();
    void waitAfterAnInsertion();
    void firstBatchAfterAQuietTimeShowsAtTheEndOfTheTurn();
};

void TestAppendedRowBatcher::waitAfterAnInsertion_data()
{
    QTest::addColumn<int>("shownRows");
    QTest::addColumn<bool>("held");
    QTest::addColumn<int>("waitMs");
    QTest::newRow("short list") << AppendedRowBatcher::From - 1 << false << 0;
    QTest::newRow("from the threshold") << AppendedRowBatcher::From << true << 100;
    QTest::newRow("20,000 rows") << 20000 << true << 100;
    QTest::newRow("60,000 rows") << 60000 << true << 300;
    QTest::newRow("100,000 rows") << 100000 << true << 500;
}

void TestAppendedRowBatcher::waitAfterAnInsertion()
{
    QFETCH(int, shownRows);
    QFETCH(bool, held);
    QFETCH(int, waitMs);
    QObject owner;
    int shows = 0;
    QElapsedTimer sinceShown;
    qint64 waited = -1;
    AppendedRowBatcher batcher(&owner, [&] {
        ++shows;
        waited = sinceShown.elapsed();
        batcher.shown();
    });
    batcher.shown(); // an insertion just now
    sinceShown.start();
    QCOMPARE(batcher.holdBack(shownRows), held);
    if (!held)
        return;
    QCOMPARE(AppendedRowBatcher::intervalMs(shownRows), waitMs);
    // Further rows join the waiting batch without a call of their own.
    QVERIFY(batcher.holdBack(shownRows + 1));
    QVERIFY(batcher.isGathering());
    QTRY_COMPARE_WITH_TIMEOUT(shows, 1, 5 * waitMs);
    // Qt's coarse timers may fire up to 5 % early.
    QVERIFY2(waited >= waitMs * 95 / 100 - 1, qPrintable(QString::number(waited)));
    QVERIFY(!batcher.isGathering());
    QTest::qWait(20);
    QCOMPARE(shows, 1);
}

void TestAppendedRowBatcher::firstBatchAfterAQuietTimeShowsAtTheEndOfTheTurn()
{
    QObject owner;
    int shows = 0;
    AppendedRowBatcher batcher(&owner, [&] {
        ++shows;
        batcher.shown();
    });
    // Never shown before: the first batch of a big list waits only for the turn to end.
    QVERIFY(batcher.holdBack(100000));
    QCOMPARE(shows, 0);
    QCoreApplication::processEvents();
    QTRY_COMPARE_WITH_TIMEOUT(shows, 1, 50);
}

QTEST_GUILESS_MAIN(TestAppendedRowBatcher)
#include "tst_appendedrowbatcher.moc"
