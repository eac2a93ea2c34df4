/*
 * Pins the exact form body, target URL and address rules used to set up a test node, without
 * sending anything. A query built from a port range, a driving port and an address is encoded into
 * the posted body, and the tests compare pieces of that text, including item order. The address
 * cases decide which typed texts count as a single host and how URLs are built from them.
 */
#include "TestAddress.h"
#include "TestNodeForm.h"

#include <QtTest>

// The test-node port set-up form and the address rules every production test
// sends by.
class TestTestNodeForm : public QObject
{
    Q_OBJECT
private slots:
    void drivingPortOnFirstNode();
    void allSensing();
    void nodeNumber_data();
    void nodeNumber();
    void request();
    void unicastHost_data();
    void unicastHost();
    void urls();
};

void TestTestNodeForm::drivingPortOnFirstNode()
{
    // The range covers ports 0 to 3, with the end value 4 excluded, and port 1 drives. That port
    // alone becomes an output with mode 12; the others are inputs with mode 1.
    const QByteArray body =
        TestNodeForm::body(TestNodeForm::query(0, 4, 1, false, QStringLiteral("127.0.10.2")));
    QVERIFY2(body.startsWith("inout0=0&protocol0=0&universe0=0&mode0=1&merge0=-1&legend0=input+1&"
                             "inout1=1&protocol1=0&universe1=1&mode1=12&merge1=-1&legend1=output+2&"),
             body.constData());
    // The names add 1 to both ends of the range, so 0 and 4 read as "Port 1 -- 5". Blanks are sent
    // as plus signs.
    QVERIFY2(body.endsWith("&submitted=1&save=Submit+Changes&mask=255.0.0.0&port=1936&short_name=Port+1+--+5&"
                           "long_name=Port+1+--+5&rdmip=0.0.0.0&node=1&ip=127.0.10.2"),
             body.constData());
    // The fourth item is followed directly by submitted, so no fifth port is in the body.
    QVERIFY(body.contains("&inout3=0&protocol3=0&universe3=3&mode3=1&merge3=-1&legend3=input+4&submitted"));
    QCOMPARE(TestNodeForm::message(0, 4), QStringLiteral("Setting node for port 1 -- 5"));
}

void TestTestNodeForm::allSensing()
{
    // The true flag overrides the driving port: port 1 is passed again but must now be an input
    // like the rest.
    const QByteArray body =
        TestNodeForm::body(TestNodeForm::query(0, 4, 1, true, QStringLiteral("127.0.10.2")));
    QVERIFY(body.contains("inout1=0&protocol1=0&universe1=1&mode1=1&merge1=-1&legend1=input+2&"));
    QVERIFY(!body.contains("inout1=1"));
    QVERIFY(!body.contains("output"));
}

void TestTestNodeForm::nodeNumber_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<QByteArray>("node");
    QTest::addColumn<QByteArray>("firstItem");
    // The node number alternates between 1 and 2 with each group of four ports. Item names restart
    // at 0 in each group, while the universe keeps the absolute port, such as universe0=4 for
    // ports 4 to 7.
    QTest::newRow("ports 0-3") << 0 << QByteArray("node=1")
                               << QByteArray("inout0=0&protocol0=0&universe0=0&");
    QTest::newRow("ports 4-7") << 4 << QByteArray("node=2")
                               << QByteArray("inout0=0&protocol0=0&universe0=4&");
    QTest::newRow("ports 8-11") << 8 << QByteArray("node=1")
                                << QByteArray("inout0=0&protocol0=0&universe0=8&");
    // The test passes 12 as the driving port for all rows, so only this group starts with an
    // output item.
    QTest::newRow("ports 12-15") << 12 << QByteArray("node=2")
                                 << QByteArray("inout0=1&protocol0=0&universe0=12&mode0=12&");
}

void TestTestNodeForm::nodeNumber()
{
    QFETCH(int, first);
    QFETCH(QByteArray, node);
    QFETCH(QByteArray, firstItem);
    const QByteArray body =
        TestNodeForm::body(TestNodeForm::query(first, first + 4, 12, false, QStringLiteral("127.0.10.3")));
    QVERIFY2(body.startsWith(firstItem), body.constData());
    // The separators on both sides make the match exact, so node=1 cannot be found inside a longer
    // number.
    QVERIFY(body.contains("&" + node + "&ip=127.0.10.3"));
    QVERIFY(
        body.contains(QStringLiteral("short_name=Port+%1+--+%2&").arg(first + 1).arg(first + 5).toUtf8()));
}

void TestTestNodeForm::request()
{
    const QNetworkRequest request = TestNodeForm::request(QHostAddress(QStringLiteral("127.0.10.2")));
    QCOMPARE(request.url().toString(), QStringLiteral("http://127.0.10.2/cgi-bin/setup_node.cgi"));
    QCOMPARE(request.header(QNetworkRequest::ContentTypeHeader).toString(),
             QStringLiteral("application/x-www-form-urlencoded"));
    // The request carries no login header.
    QVERIFY(!request.hasRawHeader("Authorization"));
    // IPv6 goes into brackets.
    QCOMPARE(TestNodeForm::request(QHostAddress(QStringLiteral("::1"))).url().toString(),
             QStringLiteral("http://[::1]/cgi-bin/setup_node.cgi"));
}

void TestTestNodeForm::unicastHost_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("loopback") << "127.0.10.2" << true;
    QTest::newRow("plain") << "2.0.0.2" << true;
    QTest::newRow("ipv6") << "::1" << true;
    QTest::newRow("empty") << "" << false;
    // Host names are not accepted, only literal addresses.
    QTest::newRow("word") << "node-a" << false;
    QTest::newRow("any") << "0.0.0.0" << false;
    QTest::newRow("any6") << "::" << false;
    QTest::newRow("broadcast") << "255.255.255.255" << false;
    QTest::newRow("multicast") << "239.255.0.1" << false;
    QTest::newRow("multicast6") << "ff02::1" << false;
    // Blanks around an address are dropped; the URL is built from the parsed address.
    QTest::newRow("blank after") << "127.0.0.1 " << true;
    // The whole text has to parse as an address, so a path or query behind a valid one makes it
    // invalid.
    QTest::newRow("url injection") << "127.0.0.1/x?y" << false;
}

void TestTestNodeForm::unicastHost()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(TestAddress::isUnicastHost(text), valid);
}

void TestTestNodeForm::urls()
{
    const QUrl probe =
        TestAddress::httpUrl(QHostAddress(QStringLiteral("127.0.20.1")), QStringLiteral("/config/qzv"),
                             QStringLiteral("tally"), QString());
    QCOMPARE(probe.toString(), QStringLiteral("http://tally:@127.0.20.1/config/qzv"));
    // The user name is part of the URL text; RemoveUserInfo drops it and leaves host and path as
    // they were.
    QCOMPARE(probe.toString(QUrl::RemoveUserInfo), QStringLiteral("http://127.0.20.1/config/qzv"));
    // The message quotes both the refused text and the field label, so the operator can see which
    // entry to correct.
    QCOMPARE(TestAddress::setupError(QStringLiteral("node-a"), QStringLiteral("IP 1")),
             QStringLiteral("--> ERROR::Setup: invalid address node-a for IP 1"));
}

QTEST_GUILESS_MAIN(TestTestNodeForm)
#include "tst_testnodeform.moc"
