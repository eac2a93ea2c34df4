// The universe field of the patch tabs: protocol prefix, range, the protocol menu and the key.
#include "UniverseProtocols.h"
#include "UniverseSpinBox.h"

#include <QAction>
#include <QActionGroup>
#include <QLineEdit>
#include <QtTest>

// Every slot builds its own UniverseProtocols and UniverseSpinBox, so no state passes from one
// test to the next. The protocols are declared before the box and so outlive it.
class TestUniverseSpinBox : public QObject
{
    Q_OBJECT
private slots:
    void newBoxIsArtNetZero()
    {
        UniverseProtocols protocols;
        UniverseSpinBox box(protocols);
        QCOMPARE(box.text(), QStringLiteral("ArtNet 0"));
        QCOMPARE(box.minimum(), 0);
        QCOMPARE(box.maximum(), 32767);
        QCOMPARE(box.protocolUniverse(), qint64(0));
    }

    void typedUniverses_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("value");
        QTest::newRow("highest") << "32767" << 32767;
        // The first four digits give 3276; the final 8 would make 32768, above 32767, so that key
        // is refused and Return commits 3276.
        QTest::newRow("one past the range stops at its last digit") << "32768" << 3276;
        QTest::newRow("five") << "5" << 5;
    }

    void typedUniverses()
    {
        QFETCH(QString, typed);
        QFETCH(int, value);
        UniverseProtocols protocols;
        UniverseSpinBox box(protocols);
        auto* edit = box.findChild<QLineEdit*>();
        QVERIFY(edit);
        // selectAll leaves out the prefix, so the typed digits replace the 0 and "ArtNet " stays.
        box.selectAll();
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(box.value(), value);
        QCOMPARE(box.protocolUniverse(), qint64(value));
    }

    void menuChoiceKeepsValueAndRange()
    {
        UniverseProtocols protocols;
        UniverseSpinBox box(protocols);
        box.setValue(1234);
        auto* group = box.findChild<QActionGroup*>();
        QVERIFY(group);
        QCOMPARE(group->actions().size(), 1);
        QCOMPARE(group->actions().first()->text(), QStringLiteral("ArtNet"));
        group->actions().first()->trigger();
        QCOMPARE(box.protocol(), 0);
        QCOMPARE(box.value(), 1234);
        QCOMPARE(box.maximum(), 32767);
        QCOMPARE(box.text(), QStringLiteral("ArtNet 1234"));
    }

    void unknownNameChoosesProtocolZero()
    {
        UniverseProtocols protocols;
        protocols.names().insert(3, QStringLiteral("Other"));
        protocols.ranges().insert(3, qMakePair(1, 9));
        UniverseSpinBox box(protocols);
        // The range 1 to 9 moves the value from 0 up to 1.
        box.setProtocol(3);
        QCOMPARE(box.text(), QStringLiteral("Other 1"));
        // Calling by name goes through the meta-object, and the result is false if no such slot
        // exists. "artnet" differs from "ArtNet" only in case and still counts as unknown.
        QVERIFY(
            QMetaObject::invokeMethod(&box, "protocolTriggered", Q_ARG(QString, QStringLiteral("artnet"))));
        QCOMPARE(box.protocol(), 0);
        QCOMPARE(box.prefix(), QStringLiteral("ArtNet "));
        QCOMPARE(box.maximum(), 32767);
    }

    void protocolWithoutEntry()
    {
        UniverseProtocols protocols;
        UniverseSpinBox box(protocols);
        box.setValue(77);
        box.setProtocol(7);
        QCOMPARE(box.prefix(), QStringLiteral(" "));
        QCOMPARE(box.minimum(), 0);
        QCOMPARE(box.maximum(), 0);
        QCOMPARE(box.value(), 0);
        // The protocol sits above the low 32 bits: 7 * 4294967296 = 30064771072. The cast comes
        // before the shift because a 32-bit int cannot be shifted by 32.
        QCOMPARE(box.protocolUniverse(), qint64(7) << 32);
    }
};

QTEST_MAIN(TestUniverseSpinBox)
#include "tst_universespinbox.moc"
