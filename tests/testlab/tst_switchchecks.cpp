/*
 * Each check receives a literal reply string and its result is compared character for character
 * with the expected value or log lines, so even spacing and wording are fixed here. Qt Test runs a
 * slot once for each row of the matching _data slot, and the rows share no state. How a pass looks
 * differs by check: an information line, an empty list or an empty string. Failures are lines that
 * start with "--> ERROR::", while the plain lookups fall back to 0 or to empty text.
 */
#include "SwitchChecks.h"

#include <QtTest>

// The checks that turn the managed switch's and the test stations' replies into log lines.
class TestSwitchChecks : public QObject
{
    Q_OBJECT
private slots:
    void lookup_data();
    void lookup();
    void fans_data();
    void fans();
    void fanTemperatures();
    void buttons_data();
    void buttons();
    void portSpeed_data();
    void portSpeed();
    void poePower_data();
    void poePower();
    void psuReadBack_data();
    void psuReadBack();
    void firmwareVersion_data();
    void firmwareVersion();
    void pingLoss_data();
    void pingLoss();
    void traffic_data();
    void traffic();
};

void TestSwitchChecks::lookup_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("value");
    // A repeated name takes its last value: fan1 reads 4000 first and 3500 later, and 3500 is
    // returned.
    QTest::newRow("last wins") << "fan1/4000|fan2/0|fan1/3500"
                               << "fan1" << 3500;
    QTest::newRow("zero") << "fan1/4000|fan2/0|fan1/3500"
                          << "fan2" << 0;
    // An absent name gives 0, the same result as a name whose value really is 0, so a caller
    // cannot tell the two apart from the number.
    QTest::newRow("missing") << "fan1/4000"
                             << "fan3" << 0;
    QTest::newRow("not a number") << "fan1/fast"
                                  << "fan1" << 0;
    // Only the part right after the name is the value; further parts do not spoil the number.
    QTest::newRow("third part ignored") << "fan1/1200/x"
                                        << "fan1" << 1200;
    // Names are matched case-sensitively, so Fan1 does not answer for fan1.
    QTest::newRow("case") << "Fan1/1200"
                          << "fan1" << 0;
    QTest::newRow("empty") << ""
                           << "fan1" << 0;
}

void TestSwitchChecks::lookup()
{
    // QFETCH finds its column by name and type at run time, so a renamed or retyped column must be
    // changed in both slots or the run aborts.
    QFETCH(QString, reply);
    QFETCH(QString, name);
    QFETCH(int, value);
    QCOMPARE(SwitchChecks::lookup(reply, name), value);
}

// The tested list picks the fans held against the limits, while fanLines sets how many speeds are
// printed, counted from fan 1. The two are independent: the row that tests only fan 2 still prints
// fan 1 at 0 rpm, without an error.
void TestSwitchChecks::fans_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QList<int>>("tested");
    QTest::addColumn<int>("fanLines");
    QTest::addColumn<QStringList>("lines");
    // Neither error text names a fan, so one line stands for all the fans beyond that limit.
    const QString minError = "--> ERROR::FanTest (Min): Unexpected fan values";
    const QString maxError = "--> ERROR::FanTest (Max): Unexpected fan values";
    QTest::newRow("last wins, fan 2 stopped") << "fan1/4000|fan2/0|fan1/3500" << QList<int>{1, 2} << 2
                                              << QStringList{minError, "Fan 1: 3500 rpm", "Fan 2: 0 rpm"};
    // Both limits are inclusive: exactly 1000 and exactly 8000 rpm pass.
    QTest::newRow("limits pass") << "fan1/1000|fan2/8000" << QList<int>{1, 2} << 2
                                 << QStringList{"Fan 1: 1000 rpm", "Fan 2: 8000 rpm"};
    // Fans 1 and 3 (999 and 10) are below 1000, fans 2 and 4 (8001 and 9000) above 8000. Each
    // error still appears once, minimum before maximum, and both come ahead of the speeds.
    QTest::newRow("both errors once") << "fan1/999|fan2/8001|fan3/10|fan4/9000" << QList<int>{1, 2, 3, 4} << 4
                                      << QStringList{minError,          maxError,        "Fan 1: 999 rpm",
                                                     "Fan 2: 8001 rpm", "Fan 3: 10 rpm", "Fan 4: 9000 rpm"};
    QTest::newRow("fan 2 only") << "fan1/0|fan2/3000" << QList<int>{2} << 2
                                << QStringList{"Fan 1: 0 rpm", "Fan 2: 3000 rpm"};
    // With no data every fan reads 0, which is below 1000, so an empty reply fails through the
    // minimum error and needs no message of its own.
    QTest::newRow("empty reply") << "" << QList<int>{1, 2, 3, 4} << 4
                                 << QStringList{minError, "Fan 1: 0 rpm", "Fan 2: 0 rpm", "Fan 3: 0 rpm",
                                                "Fan 4: 0 rpm"};
}

void TestSwitchChecks::fans()
{
    QFETCH(QString, reply);
    QFETCH(QList<int>, tested);
    QFETCH(int, fanLines);
    QFETCH(QStringList, lines);
    QCOMPARE(SwitchChecks::fanCheck(reply, tested, fanLines, 1000, 8000), lines);
}

void TestSwitchChecks::fanTemperatures()
{
    QCOMPARE(SwitchChecks::fanTemperatures("41|45|60|3"),
             QStringLiteral("Fan T: 41 - T on: 45 - T full: 60 - T hyst: 3"));
    // The unreadable second value and the two absent ones are all printed as 0; the line keeps its
    // shape and no error is raised.
    QCOMPARE(SwitchChecks::fanTemperatures("41|x"),
             QStringLiteral("Fan T: 41 - T on: 0 - T full: 0 - T hyst: 0"));
}

void TestSwitchChecks::buttons_data()
{
    // The flag selects both the wording and the press looked for: the passing rows pair false with
    // value 1 and the Reset text, true with value 2 and the Button text.
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("second");
    QTest::addColumn<QString>("line");
    QTest::newRow("reset pressed") << "fan1/1|fr_bttn_pressed/1" << false << "Reset pressed";
    QTest::newRow("reset not pressed")
        << "fr_bttn_pressed/0" << false << "--> ERROR::ResetTest: Reset not pressed";
    QTest::newRow("mode pressed") << "fr_bttn_pressed/2" << true << "Button pressed";
    // An empty reply counts as not pressed, so silence cannot pass the button test.
    QTest::newRow("mode empty reply") << "" << true << "--> ERROR::ButtonTest: Button not pressed";
}

void TestSwitchChecks::buttons()
{
    QFETCH(QString, reply);
    QFETCH(bool, second);
    QFETCH(QString, line);
    QCOMPARE(SwitchChecks::buttonCheck(reply, second), line);
}

namespace {
QString portRecord(const QString& port, const QString& state, const QString& mode)
{
    // The record has eleven parts: port at index 0, state at 9, mode at 10. The letters between
    // are filler that holds those positions; adding or dropping one would shift the state and
    // mode.
    return QStringLiteral("%1/a/b/c/d/e/f/g/h/%2/%3").arg(port, state, mode);
}
} // namespace

void TestSwitchChecks::portSpeed_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("ports");
    QTest::addColumn<QStringList>("lines");
    const QString up = portRecord("1", "Up", "1Gfdx");
    // A good port adds no line, so an empty list is the pass result.
    QTest::newRow("Up 1Gfdx passes") << up << 1 << QStringList();
    QTest::newRow("lower-case up fails")
        << portRecord("1", "up", "1Gfdx") << 1
        << QStringList{"--> ERROR::Speedtest: Port 1 incorrect link: up - 1Gfdx"};
    // A faster link is refused too: the mode has to be the expected one, not merely at least as
    // fast.
    QTest::newRow("10Gfdx fails") << portRecord("2", "Up", "10Gfdx") << 1
                                  << QStringList{"--> ERROR::Speedtest: Port 2 incorrect link: Up - 10Gfdx"};
    QTest::newRow("100Mfdx fails") << portRecord("3", "Up", "100Mfdx") << 1
                                   << QStringList{
                                          "--> ERROR::Speedtest: Port 3 incorrect link: Up - 100Mfdx"};
    // Records with port 0 or a port that is no number are not judged, even when Down. They still
    // count as entries, which is why two of them satisfy a count of 2.
    QTest::newRow("port 0 and x skipped")
        << portRecord("0", "Down", "") + "|" + portRecord("x", "Down", "") << 2 << QStringList();
    // State and mode are missing from this short record and read as empty text, which leaves two
    // spaces after "link:" in the expected line.
    QTest::newRow("short record") << "4/a" << 1
                                  << QStringList{"--> ERROR::Speedtest: Port 4 incorrect link:  - "};
    // Only the first N entries are looked at. With N at 1, the second record is ignored although
    // its port is Down.
    QTest::newRow("entries past N unseen") << up + "|" + portRecord("2", "Down", "") << 1 << QStringList();
    // Splitting an empty string still yields one empty entry, hence the 1 in the message instead
    // of 0.
    QTest::newRow("empty reply") << "" << 12 << QStringList{"--> ERROR::Speedtest: Not all ports tested 1"};
    // The number reported is that of entries, not of distinct ports: port 1 given twice counts as
    // 2.
    QTest::newRow("too few") << up + "|" + up << 3
                             << QStringList{"--> ERROR::Speedtest: Not all ports tested 2"};
}

void TestSwitchChecks::portSpeed()
{
    QFETCH(QString, reply);
    QFETCH(int, ports);
    QFETCH(QStringList, lines);
    QCOMPARE(SwitchChecks::portSpeedCheck(reply, ports), lines);
}

namespace {
// Builds one entry for each port plus a closing total, so 12 ports give 13 entries. A port without
// a value in the hash gets 75, which is inside the accepted range.
QString poeReply(int ports, const QHash<int, QString>& power)
{
    QStringList entries;
    for (int port = 1; port <= ports; ++port)
        entries << QStringLiteral("%1/on/%2/x").arg(port).arg(power.value(port, "75"));
    entries << QStringLiteral("total/0");
    return entries.join('|');
}
} // namespace

void TestSwitchChecks::poePower_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("ports");
    QTest::addColumn<int>("highest");
    QTest::addColumn<QStringList>("lines");
    // Power arrives in tenths of a watt, so 50 means 5 W. Both limits are exclusive: 5 and 15
    // fail, 5.1 and 14.9 pass.
    QTest::newRow("50 fails") << poeReply(1, {{1, "50"}}) << 1 << 10
                              << QStringList{"--> ERROR::PoeTest: Invalid power value 5 for port 1"};
    QTest::newRow("51 passes") << poeReply(1, {{1, "51"}}) << 1 << 10 << QStringList{"Port 1: 5.10(W)"};
    QTest::newRow("149 passes") << poeReply(1, {{1, "149"}}) << 1 << 10 << QStringList{"Port 1: 14.90(W)"};
    QTest::newRow("150 fails") << poeReply(1, {{1, "150"}}) << 1 << 10
                               << QStringList{"--> ERROR::PoeTest: Invalid power value 15 for port 1"};
    // Error lines print the shortest form of the number (4.5, 5, 15), while passing lines have two
    // decimals (5.10).
    QTest::newRow("45 in general notation")
        << poeReply(1, {{1, "45"}}) << 1 << 10
        << QStringList{"--> ERROR::PoeTest: Invalid power value 4.5 for port 1"};
    QStringList firstGeneration;
    QStringList secondGeneration;
    for (int port = 1; port <= 12; ++port) {
        const QString line = QStringLiteral("Port %1: 7.50(W)").arg(port);
        // The highest port number caps the output: with 10, ports 11 and 12 are left out although
        // the reply holds them; with 24, all 12 are listed. The default 75 prints as 7.50.
        if (port <= 10)
            firstGeneration << line;
        secondGeneration << line;
    }
    QTest::newRow("13 entries at L 10") << poeReply(12, {}) << 12 << 10 << firstGeneration;
    QTest::newRow("13 entries at L 24") << poeReply(12, {}) << 12 << 24 << secondGeneration;
    // Eleven ports and the total make 12 entries, one short of the 13 needed for 12 ports. The
    // whole reply is then refused and no port line is printed.
    QTest::newRow("12 entries") << poeReply(11, {}) << 12 << 24
                                << QStringList{"--> ERROR::PoeTest: Testing POE invalid read back"};
    QTest::newRow("empty") << "" << 12 << 24
                           << QStringList{"--> ERROR::PoeTest: Testing POE invalid read back"};
    // Port 1 keeps its line, port 2 cannot be read and ends the check, so the good value of port 3
    // is not reported.
    QTest::newRow("unreadable power stops")
        << poeReply(3, {{2, "n/a"}}) << 3 << 24
        << QStringList{"Port 1: 7.50(W)", "--> ERROR::PoeTest: Testing POE invalid power value"};
}

void TestSwitchChecks::poePower()
{
    QFETCH(QString, reply);
    QFETCH(int, ports);
    QFETCH(int, highest);
    QFETCH(QStringList, lines);
    QCOMPARE(SwitchChecks::poePowerCheck(reply, ports, highest), lines);
}

void TestSwitchChecks::psuReadBack_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<bool>("passes");
    // The two numbers compared are the third and fourth parts of the third field, here 0 and 1.
    QTest::newRow("(0, 1)") << "a|b|x/y/0/1/z/w/v" << 0 << 1 << true;
    QTest::newRow("(E, 1) with PoE") << "a|b|x/y/1/1/z/w/v" << 1 << 1 << true;
    QTest::newRow("(E, E) without PoE") << "a|b|x/y/0/0/z/w/v" << 0 << 0 << true;
    QTest::newRow("wrong value") << "a|b|x/y/1/0/z/w/v" << 1 << 1 << false;
    // The values are right, but the field has six parts instead of seven, so the layout alone
    // makes it fail.
    QTest::newRow("six parts") << "a|b|x/y/0/1/z/w" << 0 << 1 << false;
    QTest::newRow("two fields") << "a|x/y/0/1/z/w/v" << 0 << 1 << false;
    // The expected pair is 0 and 0 on purpose: letters silently converted to 0 would match, so
    // this row passes only if failed conversions are noticed.
    QTest::newRow("not numbers") << "a|b|x/y/a/b/z/w/v" << 0 << 0 << false;
    QTest::newRow("empty") << "" << 0 << 1 << false;
}

void TestSwitchChecks::psuReadBack()
{
    QFETCH(QString, reply);
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(bool, passes);
    const QString line = SwitchChecks::poeConfigReadBack(reply, first, second, 6);
    // An empty string means the read-back matched; otherwise the line carries the caller's number,
    // here 6, and the reply unchanged.
    QCOMPARE(line.isEmpty(), passes);
    if (!passes)
        QCOMPARE(line, "--> ERROR::PsuTest - 6: Testing PSU invalid read back: " + reply);
    QCOMPARE(SwitchChecks::switchPowerReadBack("2", 2, 13), QString());
    // The whole reply must be a number, so a trailing separator is enough to fail it.
    QCOMPARE(SwitchChecks::switchPowerReadBack("2|", 2, 13),
             QStringLiteral("--> ERROR::PsuTest - 13: Testing PSU invalid read back: 2|"));
    // The expected value is 0 here so that an empty reply taken as 0 would be caught.
    QCOMPARE(SwitchChecks::switchPowerReadBack("", 0, 3),
             QStringLiteral("--> ERROR::PsuTest - 3: Testing PSU invalid read back: "));
}

void TestSwitchChecks::firmwareVersion_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("version");
    QTest::newRow("plain") << "a/b/c/v2.3.0"
                           << "2.3.0";
    // The version runs from the first v to the next one, so the v in "rev9" cuts the text to
    // "2.4.1 re".
    QTest::newRow("second v ends it") << "a/b/c/v2.4.1 rev9/x"
                                      << "2.4.1 re";
    QTest::newRow("no v") << "a/b/c/2.3.0"
                          << "";
    // The version is looked for in the fourth field; with three fields the result is empty even
    // though a v is present.
    QTest::newRow("too few fields") << "a/b/v2.3.0"
                                    << "";
}

void TestSwitchChecks::firmwareVersion()
{
    QFETCH(QString, reply);
    QFETCH(QString, version);
    QCOMPARE(SwitchChecks::firmwareVersion(reply), version);
}

void TestSwitchChecks::pingLoss_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("after");
    // Each arg call fills the lowest numbered marker left, so the received count must be given
    // before the loss figure.
    const QString summary = "5000 packets transmitted, %1 received, %2% packet loss, time 7999ms";
    QTest::newRow("0% loss") << summary.arg(5000).arg(0) << false << true;
    QTest::newRow("3% loss") << summary.arg(4850).arg(3) << true << false;
    // Without a percent sign there is no figure to judge, and both flags keep the value they came
    // in with.
    QTest::newRow("no %") << "ping: connect: Network is unreachable" << true << true;
    QTest::newRow("no % keeps false") << "" << false << false;
    QTest::newRow("no received,") << "100% packet loss" << true << false;
    // The marker sits at position 0 here, which must count as found.
    QTest::newRow("received, at the start") << "received, 0% packet loss" << false << true;
    QTest::newRow("figure unreadable") << "5000 received, many% loss" << true << true;
}

void TestSwitchChecks::pingLoss()
{
    QFETCH(QString, reply);
    QFETCH(bool, before);
    QFETCH(bool, after);
    // Both flags start from the same value and must end alike, which shows that the call sets the
    // two together or leaves both untouched.
    bool first = before;
    bool second = before;
    SwitchChecks::readPingLoss(reply, first, second);
    QCOMPARE(first, after);
    QCOMPARE(second, after);
}

void TestSwitchChecks::traffic_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("lines");
    // Results are separated by bars, and each starts with test and two port numbers. The last
    // entry, summary, lacks those fields and is passed over without a line.
    QTest::newRow("ok and error")
        << "test_1_2_5000 packets transmitted, 5000 received, 0% packet loss|"
           "test_3_4_5000 packets transmitted, 4000 received, 20% packet loss|summary"
        << QStringList{"Port 1 - 2: Traffic OK", "--> ERROR::DataTest: Port 3 - 4: Traffic error: 20 %loss"};
    // Extra text between "received," and the percentage must not hide the loss figure.
    QTest::newRow("errors, mark")
        << "test_5_6_5000 packets transmitted, 5000 received, +3 errors, 0% packet loss"
        << QStringList{"Port 5 - 6: Traffic OK"};
    QTest::newRow("received, at position 0")
        << "test_7_8_received, 0% loss" << QStringList{"Port 7 - 8: Traffic OK"};
    // The ports can be read but no loss figure can, so the error still names the pair.
    QTest::newRow("unreadable") << "test_9_10_no answer"
                                << QStringList{"--> ERROR::DataTest: Port 9 - 10: Unreadable traffic result"};
    // Skipping the only entry leaves nothing judged, and that is an error in itself, as with an
    // empty reply.
    QTest::newRow("three fields skipped")
        << "test_1_2" << QStringList{"--> ERROR::DataTest: No traffic results"};
    QTest::newRow("empty") << "" << QStringList{"--> ERROR::DataTest: No traffic results"};
}

void TestSwitchChecks::traffic()
{
    QFETCH(QString, reply);
    QFETCH(QStringList, lines);
    QCOMPARE(SwitchChecks::trafficCheck(reply), lines);
}

// These checks handle text only, so the runner creates no GUI application and needs no display.
QTEST_GUILESS_MAIN(TestSwitchChecks)
#include "tst_switchchecks.moc"
