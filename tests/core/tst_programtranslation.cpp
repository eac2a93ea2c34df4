#include "ListText.h"

#include <QtTest>

// The program's English translation, installed in every test program as the program installs it:
// a text that says a count reads its singular for one and its plural for several.
class TestProgramTranslation : public QObject
{
    Q_OBJECT
private slots:
    void countsRead_data();
    void countsRead();
};

void TestProgramTranslation::countsRead_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");

    QTest::newRow("and 1 more") << "ListText"
                                << "and %n more" << 1 << "and 1 more";
    QTest::newRow("and 5 more") << "ListText"
                                << "and %n more" << 5 << "and 5 more";
    // Texts of folders above this one, looked up as their code looks them up.
    QTest::newRow("one conflicting UID") << "RdmDmxConflictCheck"
                                         << "Found %n conflicting UIDs" << 1 << "Found 1 conflicting UID";
    QTest::newRow("two conflicting UIDs") << "RdmDmxConflictCheck"
                                          << "Found %n conflicting UIDs" << 2 << "Found 2 conflicting UIDs";
    QTest::newRow("no conflicting UIDs") << "RdmDmxConflictCheck"
                                         << "Found %n conflicting UIDs" << 0 << "Found 0 conflicting UIDs";
    QTest::newRow("one host") << "RdmResponseDecoder"
                              << "%n hosts" << 1 << "1 host";
    QTest::newRow("20000 hosts") << "RdmResponseDecoder"
                                 << "%n hosts" << 20000 << "20000 hosts";
}

void TestProgramTranslation::countsRead()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(int, count);
    QFETCH(QString, expected);
    QCOMPARE(QCoreApplication::translate(context.toLatin1().constData(), source.toLatin1().constData(),
                                         nullptr, count),
             expected);
    if (context == QLatin1String("ListText")) {
        QCOMPARE(ListText::more(count), expected);
        // A list of 20 shown lines and the rest counted.
        QStringList lines;
        for (int line = 0; line < ListText::maxLines + count; ++line)
            lines << QString::number(line);
        QCOMPARE(ListText::cut(lines).last(), expected);
    }
}

QTEST_MAIN(TestProgramTranslation)
#include "tst_programtranslation.moc"
