/*
 * Checks that a UID survives the trip between text, six wire bytes and its two numeric parts, that
 * malformed text is refused, and that equal UIDs behave as one hash key. Qt Test runs a slot
 * ending in _data before its namesake and then calls the namesake once per row, so the column
 * names and types there must match the QFETCH lines. The tests share no state.
 */
#include "RdmUid.h"

#include <QHash>
#include <QtTest>

// The UID value type: its text form is the registry key and the "uid" attribute of the RDM files.
class TestRdmUid : public QObject
{
    Q_OBJECT
private slots:
    void textForm_data();
    void textForm();
    void badText_data();
    void badText();
    void hashAndEquality();
};

void TestRdmUid::textForm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("written");
    QTest::addColumn<quint16>("manufacturer");
    QTest::addColumn<quint32>("device");

    QTest::newRow("lower") << "7f:f7:00:00:00:01" << QByteArray::fromHex("7ff700000001")
                           << "7f:f7:00:00:00:01" << quint16(0x7FF7) << quint32(0x00000001);
    QTest::newRow("upper") << "7F:F7:AB:CD:EF:10" << QByteArray::fromHex("7ff7abcdef10")
                           << "7f:f7:ab:cd:ef:10" << quint16(0x7FF7) << quint32(0xABCDEF10);
    // The first two bytes form the manufacturer and the last four the device, high byte first: ab
    // 0c gives 0xAB0C, and de f0 12 3a gives 0xDEF0123A. The written form is lower case whatever
    // the input.
    QTest::newRow("mixed") << "aB:0c:De:f0:12:3A" << QByteArray::fromHex("ab0cdef0123a")
                           << "ab:0c:de:f0:12:3a" << quint16(0xAB0C) << quint32(0xDEF0123A);
    QTest::newRow("broadcast") << "ff:ff:ff:ff:ff:ff" << QByteArray::fromHex("ffffffffffff")
                               << "ff:ff:ff:ff:ff:ff" << quint16(0xFFFF) << quint32(0xFFFFFFFF);
}

void TestRdmUid::textForm()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, written);
    QFETCH(quint16, manufacturer);
    QFETCH(quint32, device);

    // Starts false, so the check passes only if the parser sets it.
    bool ok = false;
    const RdmUid uid = RdmUid::fromText(text, &ok);
    QVERIFY(ok);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(uid.bytes()), 6), bytes);
    QCOMPARE(uid.manufacturerId(), manufacturer);
    QCOMPARE(uid.deviceId(), device);
    QCOMPARE(uid.text(), written);
    // Made from its wire bytes, the same UID with the same text.
    const RdmUid fromWire(reinterpret_cast<const quint8*>(bytes.constData()));
    QCOMPARE(fromWire, uid);
    QCOMPARE(fromWire.text(), written);
}

void TestRdmUid::badText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("five bytes") << "7f:f7:00:00:01";
    QTest::newRow("seven bytes") << "7f:f7:00:00:00:01:02";
    QTest::newRow("trailing blank") << "7f:f7:00:00:00:01 ";
    QTest::newRow("leading blank") << " 7f:f7:00:00:00:01";
    QTest::newRow("dashes") << "7f-f7-00-00-00-01";
    QTest::newRow("not hex") << "7f:f7:00:00:00:0g";
    // Still 17 characters with the colons in place, so neither length nor separators give it away;
    // a number parser that accepts a sign would read +1 as 1.
    QTest::newRow("sign in a byte") << "7f:f7:00:00:+1:01";
    QTest::newRow("blank in a byte") << "7f:f7:00:00: 1:01";
    // Also 17 characters long, so a length check alone would let it through.
    QTest::newRow("one digit bytes") << "7:f:0:0:0:1:00000";
    QTest::newRow("no separators") << "7ff700000001";
    QTest::newRow("a name") << "dimmer";
}

void TestRdmUid::badText()
{
    QFETCH(QString, text);
    // Starts true, so a parser that leaves the flag untouched on failure is caught.
    bool ok = true;
    const RdmUid uid = RdmUid::fromText(text, &ok);
    QVERIFY(!ok);
    QVERIFY(uid.isNull());
    QCOMPARE(uid, RdmUid());
}

void TestRdmUid::hashAndEquality()
{
    const RdmUid a = RdmUid::fromText(QStringLiteral("7f:f7:00:00:00:01"));
    const RdmUid sameUpper = RdmUid::fromText(QStringLiteral("7F:F7:00:00:00:01"));
    // Differs from a in the device part, the next one in the manufacturer part, so equality has to
    // cover both.
    const RdmUid otherDevice = RdmUid::fromText(QStringLiteral("7f:f7:00:00:00:02"));
    const RdmUid otherMaker = RdmUid::fromText(QStringLiteral("7f:f8:00:00:00:01"));

    QCOMPARE(a, sameUpper);
    QCOMPARE(qHash(a), qHash(sameUpper));
    QVERIFY(a != otherDevice);
    QVERIFY(a != otherMaker);
    QVERIFY(!a.isNull());
    QVERIFY(!a.isBroadcast());

    QHash<RdmUid, int> byUid;
    byUid.insert(a, 1);
    byUid.insert(otherDevice, 2);
    byUid.insert(otherMaker, 3);
    // Equal to a, so it replaces the value 1 with 4 and the size stays at 3.
    byUid.insert(sameUpper, 4);
    QCOMPARE(byUid.size(), 3);
    QCOMPARE(byUid.value(a), 4);
    QCOMPARE(byUid.value(otherDevice), 2);
    QCOMPARE(byUid.value(otherMaker), 3);
    QVERIFY(!byUid.contains(RdmUid()));
}

QTEST_GUILESS_MAIN(TestRdmUid)
#include "tst_rdmuid.moc"
