/*
 * Checks version texts, their ordering and HTTP Basic header values through table-driven tests.
 * Each *_data slot fills a table, and Qt Test then runs the slot of the same name once per row,
 * where QFETCH reads the columns back by name. Parsing is checked by a round trip: text goes in
 * through fromString() and comes out through toString().
 */
#include "BasicAuthorization.h"
#include "VersionNumber.h"

#include <QtTest>

// Version parsing, formatting and comparison; HTTP basic authorization values.
class TestVersionNumber : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a test with its table purely by the _data suffix, so both slots must be
    // renamed together.
    void parse_data();
    void parse();
    void compare_data();
    void compare();
    void defaultVersion();
    void basicAuthorization_data();
    void basicAuthorization();
};

void TestVersionNumber::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // Canonical output, not the input: "02.003.0007" must come back as "2.3.7". Refused rows leave
    // it empty, and parse() doesn't look at it.
    QTest::addColumn<QString>("formatted");

    QTest::newRow("plain") << "2.3.7" << true << "2.3.7";
    QTest::newRow("zeros") << "0.0.0" << true << "0.0.0";
    QTest::newRow("max parts") << "65535.65535.65535" << true << "65535.65535.65535";
    QTest::newRow("leading zeros") << "02.003.0007" << true << "2.3.7";
    // Exactly one final line feed is tolerated and dropped; a second one, or a carriage return
    // before it, makes the text invalid.
    QTest::newRow("one trailing newline") << "2.3.7\n" << true << "2.3.7";
    QTest::newRow("two trailing newlines") << "2.3.7\n\n" << false << "";
    QTest::newRow("leading blank") << " 2.3.7" << false << "";
    QTest::newRow("trailing blank") << "2.3.7 " << false << "";
    QTest::newRow("two parts") << "2.3" << false << "";
    QTest::newRow("four parts") << "2.3.7.1" << false << "";
    QTest::newRow("dashes are not dots") << "2-3-7" << false << "";
    // A pattern with an unescaped dot would accept this, taking 1, 3 and 5 as parts and 2 and 4 as
    // separators.
    QTest::newRow("digits are not dots") << "12345" << false << "";
    // 70000 fits in 32 bits but exceeds 65535, so it must be refused rather than wrapped to 4464.
    QTest::newRow("part over 16 bits") << "1.70000.0" << false << "";
    QTest::newRow("part over 32 bits") << "1.99999999999.0" << false << "";
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("letters") << "a.b.c" << false << "";
    QTest::newRow("negative") << "-1.2.3" << false << "";
    QTest::newRow("windows line end") << "2.3.7\r\n" << false << "";
}

void TestVersionNumber::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, formatted);
    const auto version = VersionNumber::fromString(text);
    QCOMPARE(version.has_value(), valid);
    // A refused text yields an empty optional, which must not be dereferenced.
    if (valid)
        QCOMPARE(version->toString(), formatted);
}

void TestVersionNumber::compare_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("greaterOrEqual");
    // Kept apart from greaterOrEqual so that the "same" row tells >= from a plain >.
    QTest::addColumn<bool>("equal");

    QTest::newRow("same") << "2.3.7"
                          << "2.3.7" << true << true;
    // Compared as text, "10" would sort before "9".
    QTest::newRow("minor numeric not text") << "2.10.0"
                                            << "2.9.9" << true << false;
    QTest::newRow("patch lower") << "2.3.6"
                                 << "2.3.7" << false << false;
    QTest::newRow("major decides") << "3.0.0"
                                   << "2.65535.65535" << true << false;
    QTest::newRow("major lower") << "1.9.9"
                                 << "2.0.0" << false << false;
    QTest::newRow("minor lower") << "2.2.9"
                                 << "2.3.0" << false << false;
}

void TestVersionNumber::compare()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(bool, greaterOrEqual);
    QFETCH(bool, equal);
    // The optionals are dereferenced unchecked, so every row of compare_data() must hold two texts
    // that parse.
    const VersionNumber l = *VersionNumber::fromString(left);
    const VersionNumber r = *VersionNumber::fromString(right);
    QCOMPARE(l >= r, greaterOrEqual);
    QCOMPARE(l == r, equal);
}

void TestVersionNumber::defaultVersion()
{
    QCOMPARE(defaultVersionNumber.toString(), QString("1.0.0"));
    QCOMPARE(VersionNumber().toString(), QString("1.0.0"));
}

void TestVersionNumber::basicAuthorization_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("empty") << ""
                           << "" << QByteArray("Basic Og==");
    QTest::newRow("rfc example") << "Aladdin"
                                 << "open sesame" << QByteArray("Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
    // Chained QString::arg() calls on "%1:%2" would first give "%2:%2" and then "pw:pw", putting
    // the password in the user's place.
    QTest::newRow("placeholder in user is not replaced again")
        << "%2"
        << "pw" << QByteArray("Basic ") + QByteArray("%2:pw").toBase64();
    QTest::newRow("colon in password") << "admin"
                                       << "a:b" << QByteArray("Basic ") + QByteArray("admin:a:b").toBase64();
    // UTF-8 whatever the locale: "ä" is the two bytes C3 A4.
    QTest::newRow("umlaut in password") << "tally" << QString::fromUtf8("p\xc3\xa4ss")
                                        << QByteArray("Basic ") + QByteArray("tally:p\xc3\xa4ss").toBase64();
}

void TestVersionNumber::basicAuthorization()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QByteArray, expected);
    QCOMPARE(makeBasicAuthorization(user, password), expected);
}

// Runs on QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestVersionNumber)
#include "tst_versionnumber.moc"
