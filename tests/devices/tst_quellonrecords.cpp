/*
 * Feeds handmade device replies to the parsers in QuellonRecords and QuellonProfileRequests, then
 * checks the rate arithmetic of PortLoadCounter and the credential handling of WebInterfaceSignIn.
 * A reply is text with records split by "|" and fields by "/", while a profile list is split by
 * "*". Ports count from 1 in the text and from 0 in the parsed results. A test with a _data twin
 * runs once for each row of that table. The counter tests depend on the order of their updates,
 * because a sample is measured against the one before it. The credential tests write to QSettings,
 * so initTestCase must first name a store of their own.
 */
#include "PortLoadCounter.h"
#include "QuellonProfileRequests.h"
#include "QuellonRecords.h"
#include "WebInterfaceSignIn.h"

#include <QRandomGenerator>
#include <QSettings>
#include <QtTest>
#include <limits>

namespace {
// A "/config/ports" record with the link speed in field 10 (19 fields).
QString portRecord(const QString& speed)
{
    QStringList fields;
    // The other fields hold their own index, so a parser that reads the wrong field returns "9" or
    // "11" instead of the speed.
    for (int i = 0; i < 19; ++i)
        fields << QString::number(i);
    fields[10] = speed;
    return fields.join(QLatin1Char('/'));
}

// Builds a nine-field statistics record: port in field 0, time in 1, received in 4, sent in 5 and
// dropped in 8. The port is written as the device counts it, from 1. The zeros fill fields the
// tests don't check.
QString statRecord(int port, quint64 time, quint64 rx, quint64 tx, quint64 dropped)
{
    return QStringLiteral("%1/%2/0/0/%3/%4/0/0/%5").arg(port).arg(time).arg(rx).arg(tx).arg(dropped);
}
} // namespace

class TestQuellonRecords : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void portCountAndLinkSpeeds();
    void tilePositions_data();
    void tilePositions();
    void legendsMustMatchThePortCount();
    void sensorsByPosition_data();
    void sensorsByPosition();
    void groupsSetValidPortsOnly();
    void poeFansOnlyForProduct52();
    void statSamplesSkipRecordsWithoutTile();
    void hiddenSensorsByProduct_data();
    void hiddenSensorsByProduct();
    void parsersSurviveAnyInput();

    void ratesFromTwoSamples();
    void formatRate_data();
    void formatRate();
    void counterResetShowsNothingNegative();
    void hugeCountersStayInRange();

    void urlKeepsSpecialCharactersInCredentials();
    void rememberedPasswordIsUtf8Base64();

    void profileRows_data();
    void profileRows();
};

void TestQuellonRecords::initTestCase()
{
    // A default-constructed QSettings finds its store through these two names, so they must be set
    // before any test touches a password.
    QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
    QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor tst_quellonrecords"));
}

void TestQuellonRecords::portCountAndLinkSpeeds()
{
    // The record after the last "|" is not a port; a record of fewer than 19 fields has no speed.
    const QString body = portRecord(QStringLiteral("100fdx")) + '|' + QStringLiteral("1/2/3") + '|' +
                         portRecord(QStringLiteral("1Gfdx")) + '|';
    // The middle record has three fields and still yields an entry, an empty one, so position in
    // the list stays equal to the port index.
    QCOMPARE(QuellonRecords::portLinkSpeeds(body), (QStringList{"100fdx", "", "1Gfdx"}));
    QCOMPARE(QuellonRecords::portLinkSpeeds(QString()).size(), 0);
}

void TestQuellonRecords::tilePositions_data()
{
    QTest::addColumn<int>("portCount");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");

    // Up to 12 ports share one row. At 16 and 24 ports a row holds 12 tiles, so index 12 wraps to
    // row 1, column 0, and index 15 lands in column 3.
    QTest::newRow("8 ports: one row") << 8 << 7 << 0 << 7;
    QTest::newRow("12 ports: one row") << 12 << 11 << 0 << 11;
    QTest::newRow("16 ports: 13th starts row 2") << 16 << 12 << 1 << 0;
    QTest::newRow("16 ports: last") << 16 << 15 << 1 << 3;
    QTest::newRow("24 ports: last") << 24 << 23 << 1 << 11;
    // With 28 ports the tiles run in pairs down the columns: the row is the index modulo 2 and the
    // column is half the index. Index 26 gives row 0, column 13, and index 27 sits right below it.
    QTest::newRow("28 ports: even on top") << 28 << 26 << 0 << 13;
    QTest::newRow("28 ports: odd below") << 28 << 27 << 1 << 13;
    QTest::newRow("28 ports: first") << 28 << 0 << 0 << 0;
}

void TestQuellonRecords::tilePositions()
{
    QFETCH(int, portCount);
    QFETCH(int, index);
    QFETCH(int, row);
    QFETCH(int, column);
    const QuellonRecords::TilePosition position = QuellonRecords::tilePosition(index, portCount);
    QCOMPARE(position.row, row);
    QCOMPARE(position.column, column);
}

void TestQuellonRecords::legendsMustMatchThePortCount()
{
    QStringList legends;
    QVERIFY(QuellonRecords::portLegends(QStringLiteral("Stage/FOH/Dimmers"), 3, &legends));
    QCOMPARE(legends, (QStringList{"Stage", "FOH", "Dimmers"}));
    legends.clear();
    // The expected message must be announced before the call that prints it, and the test fails if
    // it never arrives. The 2 is the number of legends found, not the 3 ports asked for.
    QTest::ignoreMessage(QtDebugMsg, "processConfigPortLegend - Incorrect port count 2");
    QVERIFY(!QuellonRecords::portLegends(QStringLiteral("Stage/FOH"), 3, &legends));
    // A refused reply must leave the caller's list untouched, so no half-filled set of legends can
    // reach the tiles.
    QVERIFY(legends.isEmpty());
}

void TestQuellonRecords::sensorsByPosition_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QList<int>>("sensors");
    QTest::addColumn<QStringList>("texts");

    // The fourth fan doesn't follow directly on the second: the record "x/0" sits between the
    // pairs and yields no value.
    QTest::newRow("fans after two temperatures")
        << "Tloc/41|Trem/52|fan1/3000|fan2/3100|x/0|fan3/2000|fan4/2100|"
        << QList<int>{QuellonRecords::Temp1, QuellonRecords::Temp2, QuellonRecords::Fan1,
                      QuellonRecords::Fan2,  QuellonRecords::Fan3,  QuellonRecords::Fan4}
        << QStringList{"41", "52", "3000", "3100", "2000", "2100"};
    // With Tphy in third place the fans move one record on, to the fourth and fifth. The trailing
    // "a/1" and "b/2" must not turn up as Fan3 and Fan4.
    QTest::newRow("second phy sensor shifts the fans")
        << "Tloc/40|Trem/50|Tphy/60|fan1/1000|fan2/1100|a/1|b/2|"
        << QList<int>{QuellonRecords::Temp1, QuellonRecords::Temp2, QuellonRecords::Temp3,
                      QuellonRecords::Fan1, QuellonRecords::Fan2}
        << QStringList{"40", "50", "60", "1000", "1100"};
    // Values are kept as text but pass through a signed 16-bit number: -5 survives, while "hot"
    // and 70000 become "0". The temperature is still reported in those cases, not dropped. The
    // numbers behind x, y, z and w yield no fans.
    QTest::newRow("negative, not a number, out of 16 bits")
        << "Tloc/-5|Trem/hot|Tphy/70000|x/1|y/1|z/1|w/1"
        << QList<int>{QuellonRecords::Temp1, QuellonRecords::Temp2, QuellonRecords::Temp3}
        << QStringList{"-5", "0", "0"};
    // Seven records are the least that is accepted. Here there are six and no closing "|", so even
    // the valid temperatures are left out.
    QTest::newRow("six records change nothing")
        << "Tloc/41|Trem/52|fan1/3000|fan2/3100|fan3/1|fan4/2" << QList<int>{} << QStringList{};
    // A record needs exactly a name and a value. The first one has a third field and is skipped,
    // yet Trem remains Temp2 because its place in the reply hasn't changed.
    QTest::newRow("three fields are ignored")
        << "Tloc/41/x|Trem/52|a|b|c|d|e" << QList<int>{QuellonRecords::Temp2} << QStringList{"52"};
}

void TestQuellonRecords::sensorsByPosition()
{
    QFETCH(QString, body);
    QFETCH(QList<int>, sensors);
    QFETCH(QStringList, texts);
    const QList<QuellonRecords::SensorValue> values = QuellonRecords::sensors(body);
    // The sizes must be compared first, since the loop below indexes the expected lists by the
    // length of the actual one.
    QCOMPARE(values.size(), sensors.size());
    for (int i = 0; i < values.size(); ++i) {
        QCOMPARE(int(values.at(i).sensor), sensors.at(i));
        QCOMPARE(values.at(i).text, texts.at(i));
    }
}

void TestQuellonRecords::groupsSetValidPortsOnly()
{
    // Fields: 0 id, 1 ?, 2 name, 3 members, 4 ?, 5 colour, 6–9 unused.
    const QString body = QStringLiteral("1/x/Lights/1,3,x,99/0/#ff0000/0/0/0/0|"
                                        "2/x/Empty//0/#00ff00/0/0/0/0|"
                                        "3/x/Short/5/0|"
                                        "4/x/Sound/8/0/blue/0/0/0/0");
    // The parser prints the raw member list of a record it uses, quotes included. Both messages
    // are awaited, which also proves that the first and fourth records were reached.
    QTest::ignoreMessage(QtDebugMsg, "\"1,3,x,99\"");
    QTest::ignoreMessage(QtDebugMsg, "\"8\"");
    const QList<QuellonRecords::GroupMember> members = QuellonRecords::groups(body, 8);
    // Of "1,3,x,99" just ports 1 and 3 exist on an 8-port device, giving indexes 0 and 2. The
    // Empty record has no members and the Short one has too few fields. Port 8 from the last
    // record is the upper bound and gives index 7.
    QCOMPARE(members.size(), 3);
    QCOMPARE(members.at(0).portIndex, 0);
    QCOMPARE(members.at(1).portIndex, 2);
    QCOMPARE(members.at(1).name, QStringLiteral("Lights"));
    QCOMPARE(members.at(1).colour, QStringLiteral("#ff0000"));
    QCOMPARE(members.at(2).portIndex, 7);
    QCOMPARE(members.at(2).colour, QStringLiteral("blue"));

    // Once every port has a group the remaining records are not looked at.
    QTest::ignoreMessage(QtDebugMsg, "\"1,2\"");
    // Record A already covers both ports. If record B were read as well, port 1 would appear twice
    // and the size would be 3.
    QCOMPARE(
        QuellonRecords::groups(QStringLiteral("1/x/A/1,2/0/red/0/0/0/0|2/x/B/1/0/red/0/0/0/0"), 2).size(), 2);
}

void TestQuellonRecords::poeFansOnlyForProduct52()
{
    const QString body = QStringLiteral("1/a/b/c/d/No PD detected|2/a/b/c/d/Powered|");
    // The fans are shown when the product is 52, the record count equals the port count and the
    // records are long enough to hold the state in field 5. The calls below break one of these
    // conditions at a time.
    QVERIFY(QuellonRecords::poeFansShown(body, 2, 52));
    QVERIFY(!QuellonRecords::poeFansShown(body, 2, 36));
    QVERIFY(!QuellonRecords::poeFansShown(body, 3, 52));
    // The first record stops at field 4. That alone makes the answer false, although the second
    // record is complete and reports "Powered".
    QVERIFY(!QuellonRecords::poeFansShown(QStringLiteral("1/a/b/c/d|2/a/b/c/d/Powered|"), 2, 52));
}

void TestQuellonRecords::statSamplesSkipRecordsWithoutTile()
{
    // Four records for four ports pass the count check, but the second has five fields and the
    // third names port 99. Neither has a usable tile, which leaves ports 1 and 4.
    const QString body = statRecord(1, 100, 1000, 2000, 3) + '|' + QStringLiteral("2/100/0/0/5") + '|' +
                         statRecord(99, 100, 1, 1, 1) + '|' + statRecord(4, 100, 7, 8, 9);
    const QList<QuellonRecords::PortSample> samples = QuellonRecords::portSamples(body, 4);
    QCOMPARE(samples.size(), 2);
    QCOMPARE(samples.at(0).portIndex, 0);
    QCOMPARE(samples.at(0).time, quint64(100));
    QCOMPARE(samples.at(0).rx, quint64(1000));
    QCOMPARE(samples.at(0).tx, quint64(2000));
    QCOMPARE(samples.at(0).dropped, quint64(3));
    // The index comes from the port number in the record, not from its place among the samples:
    // the second sample belongs to port 4, index 3.
    QCOMPARE(samples.at(1).portIndex, 3);
    // Another record count than ports: nothing.
    QVERIFY(QuellonRecords::portSamples(body, 5).isEmpty());
    QVERIFY(QuellonRecords::portSamples(QString(), 0).isEmpty());
    // Port 0 and a port that is no number have no tile either.
    QVERIFY(QuellonRecords::portSamples(statRecord(0, 1, 1, 1, 1), 1).isEmpty());
    QVERIFY(QuellonRecords::portSamples(QStringLiteral("x/1/0/0/1/1/0/0/1"), 1).isEmpty());
}

void TestQuellonRecords::hiddenSensorsByProduct_data()
{
    QTest::addColumn<int>("productId");
    QTest::addColumn<QList<int>>("hidden");
    // The four products below share this list. The order matters as well, because the test
    // compares whole lists.
    const QList<int> small{QuellonRecords::Temp3, QuellonRecords::Fan3, QuellonRecords::Fan4};
    QTest::newRow("36") << 36 << small;
    QTest::newRow("38") << 38 << small;
    QTest::newRow("48") << 48 << small;
    QTest::newRow("56") << 56 << small;
    QTest::newRow("52") << 52 << QList<int>{QuellonRecords::Fan3, QuellonRecords::Fan4};
    QTest::newRow("58") << 58
                        << QList<int>{QuellonRecords::Temp3, QuellonRecords::Fan1, QuellonRecords::Fan3,
                                      QuellonRecords::Fan4};
    // A product without an entry of its own hides nothing.
    QTest::newRow("other") << 40 << QList<int>{};
}

void TestQuellonRecords::hiddenSensorsByProduct()
{
    QFETCH(int, productId);
    QFETCH(QList<int>, hidden);
    QList<int> actual;
    for (QuellonRecords::Sensor sensor : QuellonRecords::hiddenSensors(productId))
        actual.append(sensor);
    QCOMPARE(actual, hidden);
}

void TestQuellonRecords::parsersSurviveAnyInput()
{
    // Random, short and oversized bodies made of the separators and digits: every index that comes
    // out must lie inside the port range.
    QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // The fixed seed repeats the same bodies on each run, so a failure can be reproduced.
    QRandomGenerator random(19);
    const QByteArray alphabet = "0123456789|/,*abNo PD detected";
    for (int round = 0; round < 2000; ++round) {
        QString body;
        // The first round is one body of 200000 characters, and the others have 0 to 119.
        const int length = round == 0 ? 200000 : int(random.bounded(120));
        for (int i = 0; i < length; ++i)
            body += QLatin1Char(alphabet.at(int(random.bounded(alphabet.size()))));
        // The port count runs from 0 to 29. With 0 ports no index can satisfy the checks below, so
        // the lists must come back empty.
        const int ports = int(random.bounded(30));
        // The results of these calls are ignored on purpose: the point is that they return at all
        // on malformed text.
        QuellonRecords::portLinkSpeeds(body);
        QuellonRecords::poeFansShown(body, ports, 52);
        QStringList legends;
        QuellonRecords::portLegends(body, ports, &legends);
        QuellonRecords::sensors(body);
        for (const auto& member : QuellonRecords::groups(body, ports))
            QVERIFY(member.portIndex >= 0 && member.portIndex < ports);
        for (const auto& sample : QuellonRecords::portSamples(body, ports))
            QVERIFY(sample.portIndex >= 0 && sample.portIndex < ports);
        QuellonProfileRequests::profileRows(body, true);
    }
    qInstallMessageHandler(previous);
}

void TestQuellonRecords::ratesFromTwoSamples()
{
    // The arguments of update are received, sent, dropped and time, in that order. The time step
    // of 100 enters the division as 1000, so 100 sent bytes give 100 × 8000 ÷ 1000 = 800 bits per
    // second.
    PortLoadCounter counter;
    QVERIFY(!counter.update(1000, 5000, 0, 500).hasRates); // the first sample only records
    const PortLoadCounter::Update update = counter.update(1000 + 12500, 5000 + 100, 2, 600);
    QVERIFY(update.hasRates);
    QCOMPARE(update.rxRate, 100000); // 12 500 × 8000 ÷ 1000
    QCOMPARE(update.txRate, 800);
    QVERIFY(update.droppedChanged);
    QCOMPARE(update.dropped, quint64(2));
    // Units step by 1024 and the fraction is cut off: 100000 ÷ 1024 is 97.6 and shows as 97.
    QCOMPARE(PortLoadCounter::formatRate(update.rxRate), QStringLiteral("97 Kb"));
    QCOMPARE(PortLoadCounter::formatRate(update.txRate), QStringLiteral("800 bits"));
    // The same time stamp again: no rates, but the dropped count follows.
    const PortLoadCounter::Update same = counter.update(20000, 6000, 2, 600);
    QVERIFY(!same.hasRates);
    QVERIFY(!same.droppedChanged);
}

void TestQuellonRecords::formatRate_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0 << "0 bits";
    QTest::newRow("1023") << 1023 << "1023 bits";
    QTest::newRow("1024") << 1024 << "1 Kb";
    // 1.5 Kb is cut to 1, not rounded to 2.
    QTest::newRow("1536") << 1536 << "1 Kb";
    QTest::newRow("1 Mb") << 1024 * 1024 << "1 Mb";
    QTest::newRow("1 Gb") << 1024 * 1024 * 1024 << "1 Gb";
    // The largest 32-bit value is one short of 2 Gb, so it also shows as 1 Gb.
    QTest::newRow("largest") << std::numeric_limits<qint32>::max() << "1 Gb";
}

void TestQuellonRecords::formatRate()
{
    QFETCH(int, rate);
    QFETCH(QString, text);
    QCOMPARE(PortLoadCounter::formatRate(rate), text);
}

void TestQuellonRecords::counterResetShowsNothingNegative()
{
    PortLoadCounter counter;
    counter.update(900000, 900000, 5, 1000);
    counter.update(1000000, 1000000, 5, 1100);
    // The switch restarted: counters and time start again from small values.
    const PortLoadCounter::Update reset = counter.update(100, 100, 0, 10);
    QVERIFY(!reset.hasRates);
    QVERIFY(!reset.droppedChanged);
    // Measured from the reset sample, 1250 received bytes over a time step of 100 give 10000 and
    // 125 sent bytes give 1000. Against the values before the restart both differences would be
    // negative.
    const PortLoadCounter::Update next = counter.update(100 + 1250, 100 + 125, 1, 110);
    QVERIFY(next.hasRates);
    QCOMPARE(next.rxRate, 10000);
    QCOMPARE(next.txRate, 1000);
    QCOMPARE(next.dropped, quint64(1));
    // Only the receive counter went back (a wrapped counter): still no negative rate.
    const PortLoadCounter::Update wrapped = counter.update(5, 5000, 1, 210);
    QVERIFY(!wrapped.hasRates);
}

void TestQuellonRecords::hugeCountersStayInRange()
{
    PortLoadCounter counter;
    counter.update(0, 0, 0, 1);
    // Half the 64-bit range times 8000 no longer fits into 64 bits, and the rate is a 32-bit
    // number. The result has to stop at the largest qint32 instead of wrapping to a negative one.
    const quint64 huge = std::numeric_limits<quint64>::max() / 2;
    const PortLoadCounter::Update update = counter.update(huge, huge, 0, 2);
    QCOMPARE(update.rxRate, std::numeric_limits<qint32>::max());
    QVERIFY(!PortLoadCounter::formatRate(update.rxRate).startsWith(QLatin1Char('-')));
}

void TestQuellonRecords::urlKeepsSpecialCharactersInCredentials()
{
    // The characters here would end or split the user part of a URL if written unescaped, and
    // "%41" would turn into "A" if it were decoded once too often.
    const QString password = QStringLiteral("p@ss/#?:%41");
    WebInterfaceSignIn::rememberPassword(QStringLiteral("QuellonLM"), password);
    WebInterfaceSignIn signIn(QStringLiteral("127.0.0.9"), QStringLiteral("QuellonLM"));
    QCOMPARE(signIn.user(), QStringLiteral("tally"));
    // Remembering a password doesn't load it: the sign-in stays without one until a challenge
    // arrives.
    QCOMPARE(signIn.password(), QString());
    // The first challenge is answered with the remembered password, without a prompt.
    QVERIFY(signIn.answerChallenge(QStringLiteral("Quellon")));
    // The entry is removed before the remaining checks, since a failing one returns at once and
    // would leave it in the store. The sign-in keeps its own copy, as the next lines show.
    QSettings().remove(QStringLiteral("QuellonLM"));
    QVERIFY(signIn.storedPasswordTried());
    QCOMPARE(signIn.password(), password);

    const QUrl url = signIn.url(QStringLiteral("/config/ports"));
    QCOMPARE(url.host(), QStringLiteral("127.0.0.9"));
    QCOMPARE(url.path(), QStringLiteral("/config/ports"));
    QCOMPARE(url.userName(QUrl::FullyDecoded), QStringLiteral("tally"));
    QCOMPARE(url.password(QUrl::FullyDecoded), password);
    QVERIFY(!url.hasFragment());
    QVERIFY(!url.hasQuery());
    // Printing and parsing the URL again must find the same host, which fails if an "@" or "/" of
    // the password is left unescaped.
    QCOMPARE(QUrl(url.toString()).host(), QStringLiteral("127.0.0.9"));
    // The form meant for logs carries neither user nor password.
    QCOMPARE(WebInterfaceSignIn::loggable(url), QStringLiteral("http://127.0.0.9/config/ports"));
    QCOMPARE(signIn.authorization(), QByteArray("Basic ") + QByteArray("tally:p@ss/#?:%41").toBase64());
}

void TestQuellonRecords::rememberedPasswordIsUtf8Base64()
{
    // The bytes C3 A4 are the UTF-8 form of one letter outside ASCII. Encoding the password as
    // Latin-1 before Base64 would store a different text.
    const QString password = QString::fromUtf8("k\xc3\xa4se");
    WebInterfaceSignIn::rememberPassword(QStringLiteral("NodeLM"), password);
    QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("NodeLM/password")).toString(),
             QString::fromLatin1(QByteArray("k\xc3\xa4se").toBase64()));
    QCOMPARE(WebInterfaceSignIn::rememberedPassword(QStringLiteral("NodeLM")), password);
    // Removing the group also removes the "password" key inside it. The next call reads through
    // another QSettings object, and objects in one process see each other's changes without a
    // sync.
    settings.remove(QStringLiteral("NodeLM"));
    QCOMPARE(WebInterfaceSignIn::rememberedPassword(QStringLiteral("NodeLM")), QString());
}

void TestQuellonRecords::profileRows_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("slotNames");

    // The first five characters of an entry are the slot, and the rest is its percent-encoded
    // name. "Slot3Stage%20Left" becomes "Slot3: Stage Left", and a bare "Slot2" counts as empty.
    QTest::newRow("names and empty slots")
        << "Slot1Main*Slot2*Slot3Stage%20Left*Slot4" << false
        << QStringList{"Slot1: Main", "Slot2: (empty)", "Slot3: Stage Left", "Slot4: (empty)"}
        << QStringList{"Slot1", "Slot2", "Slot3", "Slot4"};
    QTest::newRow("locked first slot")
        << "Slot1Main*Slot2" << true << QStringList{"Slot1: Main [Locked]", "Slot2: (empty)"}
        << QStringList{"Slot1", "Slot2"};
    // The lock follows the slot, not the row or the text: the first row merely has "Slot1" in its
    // name and stays unmarked, while the real Slot1 in second place gets the mark.
    QTest::newRow("locked concerns exactly Slot1")
        << "Slot2Slot1%20copy*Slot1" << true << QStringList{"Slot2: Slot1 copy", "Slot1: (empty) [Locked]"}
        << QStringList{"Slot2", "Slot1"};
    // SlotA is the tenth slot and the last one shown, and SlotB and SlotC are cut off.
    QTest::newRow("twelve entries show ten")
        << "Slot1*Slot2*Slot3*Slot4*Slot5*Slot6*Slot7*Slot8*Slot9*SlotA*SlotB*SlotC" << false
        << QStringList{"Slot1: (empty)", "Slot2: (empty)", "Slot3: (empty)", "Slot4: (empty)",
                       "Slot5: (empty)", "Slot6: (empty)", "Slot7: (empty)", "Slot8: (empty)",
                       "Slot9: (empty)", "SlotA: (empty)"}
        << QStringList{"Slot1", "Slot2", "Slot3", "Slot4", "Slot5",
                       "Slot6", "Slot7", "Slot8", "Slot9", "SlotA"};
    // Both entries still appear as rows, but with an empty slotName, which tells the caller that
    // there is no slot to act on. "abc" is shorter than a slot name and is shown as it came.
    QTest::newRow("unknown and short entries act on nothing")
        << "SlotZ*abc" << false << QStringList{"SlotZ: (empty)", "abc"} << QStringList{"", ""};
}

void TestQuellonRecords::profileRows()
{
    QFETCH(QString, body);
    QFETCH(bool, locked);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, slotNames);
    QStringList actualTexts;
    QStringList actualSlots;
    for (const QuellonProfileRequests::SlotRow& row : QuellonProfileRequests::profileRows(body, locked)) {
        actualTexts << row.text;
        actualSlots << row.slotName;
    }
    QCOMPARE(actualTexts, texts);
    QCOMPARE(actualSlots, slotNames);
}

// The guiless variant creates a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(TestQuellonRecords)
#include "tst_quellonrecords.moc"
