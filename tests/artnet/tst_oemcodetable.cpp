/*
 * Checks the OEM code table through both forms of lookupOemCode(), one returning an optional pair
 * of names and one filling two strings, and then the table's order and size directly. Known codes
 * must give the same names through both forms; unknown codes must leave the caller's strings
 * alone.
 */
#include "OemCodeTable.h"

#include <QtTest>

// The OEM code table: lookups by code, and the table's own shape.
class TestOemCodeTable : public QObject
{
    Q_OBJECT

private slots:
    void lookup_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("manufacturer");
        QTest::addColumn<QString>("product");
        QTest::newRow("0x0000") << 0x0000 << "Artistic Licence Engineering Ltd"
                                << "Dmx Hub";
        QTest::newRow("0x00FF") << 0x00FF << "Artistic Licence Engineering Ltd"
                                << "OemUnknown";
        QTest::newRow("0xFFFF") << 0xFFFF << "Artistic Licence Engineering Ltd"
                                << "OemGlobal";
        // The two escaped bytes are a superscript two in UTF-8; reading the name as Latin-1 would
        // give two characters and fail.
        QTest::newRow("non-ASCII") << 0x2806 << "CLAYPAKY" << QString::fromUtf8("SUPERSHARPY\xc2\xb2");
        QTest::newRow("own code") << 0x7F00 << "Korvale"
                                  << "OrviNet Monitor";
        QTest::newRow("maker's last") << 0x7F18 << "Korvale"
                                      << "OrviNode 8 IP";
    }
    void lookup()
    {
        QFETCH(int, code);
        QFETCH(QString, manufacturer);
        QFETCH(QString, product);
        const std::optional<OemCodeNames> names = lookupOemCode(quint16(code));
        QVERIFY(names.has_value());
        QCOMPARE(QString::fromUtf8(names->manufacturer), manufacturer);
        QCOMPARE(QString::fromUtf8(names->product), product);
        // The table hands out its own constants, not copies.
        QCOMPARE(lookupOemCode(quint16(code))->product, names->product);

        // Filled beforehand, so that a lookup that returns true without writing shows.
        QString m = "old", p = "old";
        QVERIFY(lookupOemCode(quint16(code), m, p));
        QCOMPARE(m, manufacturer);
        QCOMPARE(p, product);
    }

    void unknownCodeLeavesTextsUnchanged()
    {
        // 0x7F04 lies between the known codes 0x7F00 and 0x7F18: a gap inside a range must not
        // yield a neighbour's name.
        for (quint16 code : {quint16(0x7F04), quint16(0x7FFF), quint16(0x9000)}) {
            QVERIFY(!lookupOemCode(code).has_value());
            QString m = "Maker", p = "Product";
            QVERIFY(!lookupOemCode(code, m, p));
            QCOMPARE(m, QString("Maker"));
            QCOMPARE(p, QString("Product"));
        }
    }

    void ascendingAndUnique()
    {
        // The exact count must be changed together with the table, so that a lost or added entry
        // shows.
        QCOMPARE(OemCodeTableSize, 2013 + 13);
        QCOMPARE(OemCodeTable[0].code, quint16(0x0000));
        QCOMPARE(OemCodeTable[OemCodeTableSize - 1].code, quint16(0xFFFF));
        // Strictly less covers both rules: equal neighbours would be a duplicate. The message
        // gives the index of the later entry.
        for (int i = 1; i < OemCodeTableSize; ++i)
            QVERIFY2(OemCodeTable[i - 1].code < OemCodeTable[i].code, qPrintable(QString::number(i)));
    }
};

// No GUI is needed, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestOemCodeTable)
#include "tst_oemcodetable.moc"
