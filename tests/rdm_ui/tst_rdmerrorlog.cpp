// The RDM message log: colours by level, the threshold and Clear.
#include "RdmErrorLog.h"

#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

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
        const QString html = log.textEdit()->toHtml();
        if (colour.isEmpty()) {
            QVERIFY(log.textEdit()->toPlainText().isEmpty());
            return;
        }
        QCOMPARE(log.textEdit()->toPlainText(), QStringLiteral("queue full"));
        const QString expected = colour == QLatin1String("foreground") ? QStringLiteral("#123456") : colour;
        QVERIFY2(html.contains(QStringLiteral("color:") + expected), qPrintable(html));
        QVERIFY(html.contains(QStringLiteral("<li")));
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
        QVERIFY(log.textEdit()->toHtml().contains(QStringLiteral("color:#ff6b6b")));
    }

    void oneArgumentIsLevelZero()
    {
        RdmErrorLog quiet;
        QCOMPARE(quiet.minimumLevel(), 1);
        quiet.processLogMessage(QStringLiteral("hidden"));
        QVERIFY(quiet.textEdit()->toPlainText().isEmpty());
        RdmErrorLog all(0, nullptr);
        all.processLogMessage(QStringLiteral("shown"));
        QCOMPARE(all.textEdit()->toPlainText(), QStringLiteral("shown"));
    }

    void clearEmptiesAndLaterLinesAppend()
    {
        RdmErrorLog log;
        QCOMPARE(log.clearButton()->text(), QStringLiteral("Clear"));
        QCOMPARE(log.clearButton()->objectName(), QStringLiteral("pushButton"));
        log.processLogMessage(QStringLiteral("one"), 2);
        log.processLogMessage(QStringLiteral("two"), 2);
        QCOMPARE(log.textEdit()->toPlainText(), QStringLiteral("one\ntwo"));
        log.clearButton()->click();
        QVERIFY(log.textEdit()->toPlainText().isEmpty());
        log.processLogMessage(QStringLiteral("three"), 1);
        QCOMPARE(log.textEdit()->toPlainText(), QStringLiteral("three"));
    }
};

QTEST_MAIN(TestRdmErrorLog)
#include "tst_rdmerrorlog.moc"
