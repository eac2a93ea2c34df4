/*
 * Drives the load monitor window against a local HTTP server that plays the switch. Showing the
 * window starts a chain of one request at a time: port configuration, PoE status, legends, sensors
 * and groups, then counter polls a second apart, with the chain read again after five polls.
 * Because a request goes out only after the answer before it, waiting for request n proves that
 * the first n-1 answers were handled, and the tests lean on this. Hiding the window, an error or a
 * missing answer ends the chain. Stored passwords and the answer timeout outlive a single window,
 * so they are reset between tests.
 */
#include "HttpTestServer.h"
#include "QuellonLoadMonitor.h"
#include "QuellonLoadPoller.h"
#include "QuellonPort.h"
#include "ScreenshotSupport.h"
#include "WebInterfaceSignIn.h"
#include "WebToolTestSupport.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QSettings>
#include <QtTest>

namespace {
const QByteArray configPorts = "/config/ports";
const QByteArray statPorts = "/stat/qzv_ports";
const QByteArray poeStatus = "/stat/poe_status";
const QByteArray portLegend = "/config/portlegend";
const QByteArray sensorsPath = "/config/qzv";
const QByteArray groupsPath = "/config/groups";

// Builds one record of 19 fields per port, each closed by '|'. Field 10 holds the link speed:
// ports 1, 3, 5 and so on get 100fdx and the others the given speed. The closing '|' leaves an
// empty piece at the end, so a split of 8 ports yields 9 records.
QByteArray portsBody(int ports, const QByteArray& speed = "1Gfdx")
{
    QByteArray body;
    for (int p = 0; p < ports; ++p) {
        QList<QByteArray> fields;
        for (int f = 0; f < 19; ++f)
            fields << QByteArray::number(f);
        fields[10] = p % 2 ? speed : QByteArray("100fdx");
        body += fields.join('/') + '|';
    }
    return body;
}

// The places matter: port, time, two zeros, received, sent, two zeros, dropped. statRecord(1,
// 1000, 50000, 7000, 0) gives 1/1000/0/0/50000/7000/0/0/0.
QByteArray statRecord(int port, quint64 time, quint64 rx, quint64 tx, quint64 dropped)
{
    return QByteArray::number(port) + '/' + QByteArray::number(time) + "/0/0/" + QByteArray::number(rx) +
           '/' + QByteArray::number(tx) + "/0/0/" + QByteArray::number(dropped);
}

// Legends have no port number; their place in the list tells the port, and no separator follows
// the last.
QByteArray legendsBody(int ports)
{
    QList<QByteArray> legends;
    for (int p = 1; p <= ports; ++p)
        legends << "Port" + QByteArray::number(p);
    return legends.join('/');
}

// A switch of the given port count whose counters move with every poll.
void serveSwitch(HttpTestServer& server, int ports)
{
    server.setBody(configPorts, portsBody(ports));
    QByteArray poe;
    for (int p = 1; p <= ports; ++p)
        poe += QByteArray::number(p) + "/a/b/c/d/Powered|";
    server.setBody(poeStatus, poe);
    server.setBody(portLegend, legendsBody(ports));
    server.setBody(sensorsPath, "Tloc/41|Trem/48|Tphy/52|fan1/3100|fan2/3150|fan3/2900|fan4/2950|");
    static const char* const colours[] = {"#d02020", "#2070d0", "#20a040", "#c08000"};
    QByteArray groups;
    // Deals the ports out in turn to four groups: with 8 ports the first group gets 1,5 and the
    // last 4,8. The name is field 2, the members field 3 and the colour field 5.
    for (int g = 0; g < 4; ++g) {
        QList<QByteArray> members;
        for (int p = g + 1; p <= ports; p += 4)
            members << QByteArray::number(p);
        groups += QByteArray::number(g + 1) + "/x/Group " + QByteArray::number(g + 1) + '/' +
                  members.join(',') + "/0/" + colours[g] + "/0/0/0/0|";
    }
    server.setBody(groupsPath, groups);
    // The counter is shared with the handler, which outlives this function. Calling serveSwitch
    // again starts it from zero, which to an already running monitor looks like a switch that
    // restarted.
    auto poll = std::make_shared<quint64>(0);
    server.setHandler(statPorts, [ports, poll](const HttpTestRequest&) {
        // Each poll moves the time by 100, which the rates treat as one second, and adds 12500
        // bytes received per port number. Port 1 therefore shows 100000 bits a second and port 2
        // twice that. Ports whose number divides by 3 never drop anything.
        const quint64 k = ++*poll;
        QList<QByteArray> records;
        for (int p = 1; p <= ports; ++p)
            records << statRecord(p, 100 * k, k * 12500 * quint64(p), k * 1250 * quint64(p) * 1024,
                                  k * quint64(p % 3));
        return HttpTestReply{200, records.join('|')};
    });
}

QGridLayout* tileLayout(QuellonLoadMonitor& monitor)
{
    return monitor.findChild<QGridLayout*>(QStringLiteral("portLayout"));
}

// The widget must have a label of this object name among its children.
QString labelText(QWidget* widget, const char* name)
{
    return widget->findChild<QLabel*>(QLatin1String(name))->text();
}

// Every test talks to its own loopback address.
QHostAddress nextAddress()
{
    // Raised before use, so the first address ends in 11. A fresh address for each server keeps
    // requests from a monitor of an earlier test away from the next one.
    static int last = 10;
    return QHostAddress(QStringLiteral("127.0.0.%1").arg(++last));
}
} // namespace

class TestNetQuellonLoadMonitor : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void chainAndPollTiming();
    void portLayout_data();
    void portLayout();
    void countersShowRates();
    void labelsHiddenByProduct_data();
    void labelsHiddenByProduct();
    void poeFansLegendsSensorsAndGroups();
    void errorHidesWindow();
    void rememberedPasswordAnswersFirstChallenge();
    void refusedPasswordOpensDialogAndRemembers();
    void hiddenMonitorOpensNoDialog();
    void specialPasswordReachesSwitchAndStaysOutOfLogs();
    void connectingUntilTheFirstAnswer();
    void silentSwitchClosesWithItsCause();
    void lostSwitchSaysWhy_data();
    void lostSwitchSaysWhy();
    void tilesFitTheScreenInRows_data();
    void tilesFitTheScreenInRows();
    void widthStaysAsNumbersGrow();
    void tooManyPortsKeepTheOldTiles();
    void switchTextsAreNotMarkup();
    void screenshots();

private:
    bool startServer(HttpTestServer& server);
    QString m_host;
};

void TestNetQuellonLoadMonitor::initTestCase()
{
    Q_INIT_RESOURCE(resources); // the night style's check box pictures
    // These names decide where every QSettings() below reads and writes, so they have to be set
    // before the first one is made. The test's own application name keeps the real program's
    // settings out of reach.
    QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
    QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor tst_net_quellonloadmonitor"));
}

void TestNetQuellonLoadMonitor::init()
{
    // A password left by an earlier test or an aborted run would answer the first challenge and
    // keep the sign-in dialog from opening.
    QSettings().remove(QStringLiteral("QuellonLM"));
}

void TestNetQuellonLoadMonitor::cleanup()
{
    QSettings().remove(QStringLiteral("QuellonLM"));
    // The timeout is shared by all monitors, and a failed check returns from a test early, so it
    // is put back here as well as in the tests that shorten it.
    QuellonLoadMonitor::setAnswerTimeout(10000);
}

bool TestNetQuellonLoadMonitor::startServer(HttpTestServer& server)
{
    // The host is recorded before listening, so it is set even when false is returned; callers
    // build their monitor from it.
    const QHostAddress address = nextAddress();
    m_host = address.toString();
    if (!server.listen(address)) {
        qWarning() << "cannot listen on" << m_host << server.errorString();
        return false;
    }
    return true;
}

void TestNetQuellonLoadMonitor::chainAndPollTiming()
{
    HttpTestServer server;
    QVERIFY(startServer(server));
    serveSwitch(server, 8);
    QuellonLoadMonitor monitor(m_host, 40);
    QTest::qWait(200);
    QVERIFY(server.requests().isEmpty()); // nothing before it is shown

    monitor.show();
    QVERIFY(server.waitForAccepted(12, 9000));
    const QList<QByteArray> chain{configPorts, poeStatus, portLegend, sensorsPath, groupsPath};
    QList<QByteArray> expected = chain;
    // Five polls, then the whole chain again. The list is longer than needed: the comparison
    // covers 12 requests, which are the chain, the five polls and the first two repeated reads.
    for (int i = 0; i < 5; ++i)
        expected << statPorts;
    expected += chain;
    expected << statPorts;
    QCOMPARE(server.acceptedPaths().mid(0, 12), expected.mid(0, 12));

    // Every poll follows the answer to the one before by a second; the configuration reads do not wait.
    // Never early; on average within 250 ms (each gap holds the answer's round trip, which a
    // loaded test machine running the sanitizer build may stretch past 100 ms).
    const QList<HttpTestRequest> requests = server.accepted();
    qint64 total = 0;
    // Requests 5 to 9 are the polls. The gap of request 5 is measured from the groups request, so
    // the first poll has to wait its second too.
    for (int i = 5; i < 10; ++i) {
        const qint64 gap = requests.at(i).receivedMs - requests.at(i - 1).receivedMs;
        QVERIFY2(gap >= 900 && gap < 1500, qPrintable(QStringLiteral("poll %1 after %2 ms").arg(i).arg(gap)));
        total += gap;
    }
    QVERIFY2(qAbs(total / 5 - 1000) <= 250, qPrintable(QStringLiteral("polls every %1 ms").arg(total / 5)));
    // Request 10 is the repeated port configuration, which follows the last poll at once.
    QVERIFY(requests.at(10).receivedMs - requests.at(9).receivedMs < 500);
    // Exactly one request at a time: every request carries only the content type, no credentials yet.
    for (const HttpTestRequest& request : requests) {
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
        QVERIFY(!request.hasCredentials);
    }

    // Hidden: the poll after the one in flight is not sent.
    monitor.hide();
    // Lets a request that was already out reach the server before the count is taken. The two
    // seconds after it would be long enough for another poll.
    QTest::qWait(300);
    const int afterHide = server.requests().size();
    QTest::qWait(2000);
    QCOMPARE(server.requests().size(), afterHide);

    // Shown again: the chain starts over at the port configuration.
    server.clearRequests();
    monitor.show();
    QVERIFY(server.waitForAccepted(1));
    QCOMPARE(server.acceptedPaths().first(), configPorts);
    // A second show event while a request is out (a window restored from the task bar) restarts the
    // chain once that answer is in, and never runs a second chain beside it.
    QShowEvent again;
    QCoreApplication::sendEvent(&monitor, &again);
    QVERIFY(QTest::qWaitFor([&] { return server.acceptedCount(statPorts) >= 2; }, 5000));
    // One read comes from the show and one from the restart; a third would mean that two chains
    // had run.
    QCOMPARE(server.acceptedCount(configPorts), 2);
    QList<qint64> polls;
    for (const HttpTestRequest& request : server.accepted()) {
        if (request.path == statPorts)
            polls << request.receivedMs;
    }
    // Two chains side by side would also poll closer together than a second.
    QVERIFY(polls.at(1) - polls.at(0) >= 900);
}

void TestNetQuellonLoadMonitor::portLayout_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    // The records include the empty piece after the last '|', so the ports are one fewer: 9
    // records are 8 ports in one row of 8.
    QTest::newRow("9 records") << 9 << 1 << 8;
    QTest::newRow("17 records") << 17 << 2 << 12;
    QTest::newRow("29 records") << 29 << 2 << 14;
}

void TestNetQuellonLoadMonitor::portLayout()
{
    QFETCH(int, records);
    QFETCH(int, rows);
    QFETCH(int, columns);
    const int ports = records - 1;
    HttpTestServer server;
    QVERIFY(startServer(server));
    serveSwitch(server, ports);
    QuellonLoadMonitor monitor(m_host, 40);
    // The width is set before the window is shown, as the number of columns depends on it once the
    // port answer arrives.
    monitor.setAvailableWidth(1920); // wide enough for two rows of 14
    monitor.show();
    // The fifth request proves that the answers about ports and legends are in, which is all the
    // checks below need.
    QVERIFY(server.waitForAccepted(5));

    QGridLayout* layout = tileLayout(monitor);
    QCOMPARE(monitor.tileCount(), ports);
    QCOMPARE(layout->count(), ports);
    QCOMPARE(layout->rowCount(), rows);
    QCOMPARE(layout->columnCount(), columns);
    for (int i = 0; i < ports; ++i) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        layout->getItemPosition(layout->indexOf(monitor.tile(i)), &row, &column, &rowSpan, &columnSpan);
        // Above 24 ports the tiles run in pairs, odd ports above even ones: port 28 has i = 27 and
        // sits in row 1, column 13. Up to 24 they fill rows of 12 from the left.
        if (ports > 24) {
            QCOMPARE(row, i % 2);
            QCOMPARE(column, i / 2);
        } else {
            QCOMPARE(row, i / 12);
            QCOMPARE(column, i % 12);
        }
        QCOMPARE(monitor.tile(i)->portNumber(), i + 1);
        QCOMPARE(monitor.tile(i)->findChild<QGroupBox*>()->title(), QStringLiteral("%1: Port%1").arg(i + 1));
    }
    // 17 records: rows of 12 and 4.
    if (ports == 16) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        layout->getItemPosition(layout->indexOf(monitor.tile(15)), &row, &column, &rowSpan, &columnSpan);
        QCOMPARE(row, 1);
        QCOMPARE(column, 3);
    }

    // A reply with another count leaves only the new tiles in the layout.
    const int newPorts = ports == 8 ? 16 : 8;
    serveSwitch(server, newPorts);
    // Hiding and showing makes the monitor read the configuration at once, without waiting for
    // five polls to pass.
    monitor.hide();
    server.clearRequests();
    monitor.show();
    QVERIFY(server.waitForAccepted(5));
    QCOMPARE(monitor.tileCount(), newPorts);
    QCOMPARE(layout->count(), newPorts);
    // Counts the child widgets and not the layout items, so tiles that were taken out of the
    // layout but never deleted would show up here.
    QCOMPARE(monitor.findChildren<QuellonPort*>().size(), newPorts);
}

void TestNetQuellonLoadMonitor::countersShowRates()
{
    HttpTestServer server;
    QVERIFY(startServer(server));
    serveSwitch(server, 2);
    // Port 1 of a two-port switch restarts before poll 4; port 2's records are broken in polls 3 and 4.
    const QList<QByteArray> polls{
        statRecord(1, 1000, 50000, 7000, 0) + '|' + statRecord(2, 1000, 1, 1, 0),
        statRecord(1, 1100, 62500, 7100, 4) + '|' + statRecord(2, 1100, 12501, 1, 0),
        statRecord(1, 1200, 63000, 7200, 4) + "|2/1200/0/0/5",
        statRecord(1, 5, 10, 10, 0) + '|' + statRecord(99, 1300, 99999999, 1, 7),
        statRecord(1, 105, 1260, 110, 1) + '|' + statRecord(2, 1300, 12501, 1, 3),
    };
    QuellonLoadMonitor monitor(m_host, 40);
    // What the tiles show when the next poll arrives, that is after the answer to the one before.
    QStringList seen;
    int poll = 0;
    // The handler reads the labels through references to this function's variables, so it depends
    // on being called only while the function still waits. Entry n of the list is what the window
    // shows after n poll answers.
    server.setHandler(statPorts, [&](const HttpTestRequest&) {
        QStringList texts;
        for (int i = 0; i < monitor.tileCount(); ++i) {
            for (const char* name : {"rxLoad", "txLoad", "dropLabel"})
                texts << labelText(monitor.tile(i), name);
        }
        texts << QString::number(monitor.tile(0)->findChild<QProgressBar*>(QStringLiteral("rxBar"))->value());
        seen << texts.join(QLatin1Char('|'));
        // After the fifth answer the last one is repeated, so an extra poll never runs past the
        // list.
        return HttpTestReply{200, polls.value(qMin(poll++, polls.size() - 1))};
    });
    monitor.show();
    QVERIFY(QTest::qWaitFor([&] { return seen.size() >= 6; }, 12000));
    // A rate is the growth in bytes times 8, per 100 units of time. Poll 2 gives 62500 - 50000 =
    // 12500 bytes, so the bar is at 100000 and the label at 100000 / 1024, cut to 97 Kb. Poll 5
    // counts from the restart sample: 1260 - 10 = 1250 bytes, 10000 bits, 9 Kb. Port 2 received
    // nothing new since its last good sample in poll 2, hence 0 bits.
    const QStringList expected{
        "Rx|Tx|0 dropped|Rx|Tx|0 dropped|24",
        "Rx|Tx|0 dropped|Rx|Tx|0 dropped|24", // the first sample only records
        "97 Kb Rx|800 bits Tx|4 dropped|97 Kb Rx|0 bits Tx|0 dropped|100000",
        "3 Kb Rx|800 bits Tx|4 dropped|97 Kb Rx|0 bits Tx|0 dropped|4000", // five fields: port 2 unchanged
        "3 Kb Rx|800 bits Tx|4 dropped|97 Kb Rx|0 bits Tx|0 dropped|4000", // restart and port 99: nothing
        "9 Kb Rx|800 bits Tx|1 dropped|0 bits Rx|0 bits Tx|3 dropped|10000",
    };
    QCOMPARE(seen.mid(0, 6), expected);
}

void TestNetQuellonLoadMonitor::labelsHiddenByProduct_data()
{
    QTest::addColumn<int>("productId");
    QTest::addColumn<QStringList>("hidden");
    QTest::newRow("36") << 36 << QStringList{"temp3", "fan3", "fan4"};
    QTest::newRow("48") << 48 << QStringList{"temp3", "fan3", "fan4"};
    QTest::newRow("52") << 52 << QStringList{"fan3", "fan4"};
    QTest::newRow("58") << 58 << QStringList{"temp3", "fan1", "fan3", "fan4"};
    QTest::newRow("other") << 40 << QStringList{};
}

void TestNetQuellonLoadMonitor::labelsHiddenByProduct()
{
    QFETCH(int, productId);
    QFETCH(QStringList, hidden);
    QuellonLoadMonitor monitor(QStringLiteral("127.0.0.250"), productId);
    const QStringList all{"temp1", "temp2", "temp3", "fan1", "fan2", "fan3", "fan4"};
    for (const QString& name : all) {
        auto* label = monitor.findChild<QLabel*>(name);
        QVERIFY(label);
        // The window is never shown, so isVisible() would be false for every label. isHidden()
        // tells only whether the label itself was hidden.
        QCOMPARE(label->isHidden(), hidden.contains(name));
        QCOMPARE(label->text(), QStringLiteral("0"));
    }
    QCOMPARE(monitor.windowTitle(), QStringLiteral("127.0.0.250"));
    QCOMPARE(monitor.findChild<QLabel*>(QStringLiteral("fan3"))->toolTip(),
             QStringLiteral("Fan speed fan 3 (PoE)"));
}

void TestNetQuellonLoadMonitor::poeFansLegendsSensorsAndGroups()
{
    HttpTestServer server;
    QVERIFY(startServer(server));
    serveSwitch(server, 8);
    // Ports 3 to 8 have records with nothing but the number, which must not upset the reading of
    // the others.
    server.setBody(poeStatus, "1/a/b/c/d/Powered|2/a/b/c/d/No PD detected|3|4|5|6|7|8|");
    // Of the members 1,3,x,99 only 1 and 3 name a port of this switch; the other two are skipped
    // and the group still applies.
    server.setBody(groupsPath, "1/x/Lights/1,3,x,99/0/#ff0000/0/0/0/0|");
    // Covers a negative temperature, a fan value that is no number and leaves the label at 0, and
    // an unknown name. Values go to their labels by name, so the unknown entry does not shift the
    // ones after it.
    server.setBody(sensorsPath, "Tloc/41|Trem/-3|fan1/3000|fan2/fast|x/1|fan3/2000|fan4/2100|");
    QuellonLoadMonitor monitor(m_host, 52);
    monitor.show();
    QVERIFY(server.waitForAccepted(6, 4000)); // the first poll follows the answer about the groups

    // A monitor for product 52 starts with these two labels hidden, so they can only be visible
    // because of the PoE answer.
    QVERIFY(monitor.findChild<QLabel*>(QStringLiteral("fan3"))->isVisible());
    QVERIFY(monitor.findChild<QLabel*>(QStringLiteral("fan4"))->isVisible());
    QCOMPARE(labelText(&monitor, "temp1"), QStringLiteral("41"));
    QCOMPARE(labelText(&monitor, "temp2"), QStringLiteral("-3"));
    QCOMPARE(labelText(&monitor, "fan1"), QStringLiteral("3000"));
    QCOMPARE(labelText(&monitor, "fan2"), QStringLiteral("0"));
    QCOMPARE(labelText(&monitor, "fan3"), QStringLiteral("2000"));
    QCOMPARE(labelText(&monitor, "fan4"), QStringLiteral("2100"));
    for (int i = 0; i < 8; ++i) {
        const bool member = i == 0 || i == 2;
        // Tiles outside the group keep the text their label starts with and get no style of their
        // own.
        QCOMPARE(labelText(monitor.tile(i), "groupLabel"),
                 member ? QStringLiteral("Lights") : QStringLiteral("TextLabel"));
        QCOMPARE(monitor.tile(i)->styleSheet(),
                 member ? QStringLiteral("#frame { border: 3px solid #ff0000; }") : QString());
        QCOMPARE(monitor.tile(i)->legend(), QStringLiteral("Port%1").arg(i + 1));
    }
    // Link speeds: "100fdx" scales the bar to 100 Mbit/s, anything else to 1 Gbit/s.
    QCOMPARE(monitor.tile(0)->findChild<QProgressBar*>(QStringLiteral("rxBar"))->maximum(), 104857600);
    QCOMPARE(monitor.tile(1)->findChild<QProgressBar*>(QStringLiteral("txBar"))->maximum(), 1073741824);

    // Another product does not show the PoE fans, whatever the PoE reply says.
    HttpTestServer other;
    QVERIFY(startServer(other));
    serveSwitch(other, 8);
    other.setBody(poeStatus, "1/a/b/c/d/No PD detected|2|3|4|5|6|7|8|");
    QuellonLoadMonitor small(m_host, 36);
    small.show();
    // The third request goes out only after the PoE answer was handled, so the hidden label is no
    // matter of timing.
    QVERIFY(other.waitForAccepted(3));
    QVERIFY(small.findChild<QLabel*>(QStringLiteral("fan3"))->isHidden());
}

void TestNetQuellonLoadMonitor::errorHidesWindow()
{
    HttpTestServer server;
    QVERIFY(startServer(server));
    serveSwitch(server, 8);
    server.setBody(portLegend, "broken", 500);
    QuellonLoadMonitor monitor(m_host, 40);
    monitor.show();
    // Has to be announced before the message appears, and the test also fails if the message never
    // comes.
    QTest::ignoreMessage(QtDebugMsg, "managerFinished:: Error reply");
    QVERIFY(QTest::qWaitFor([&] { return !monitor.isVisible(); }, 5000));
    // Longer than the pause between polls, so a chain that went on after the error would leave a
    // fourth path in the list.
    QTest::qWait(1500);
    QCOMPARE(server.acceptedPaths(), (QList<QByteArray>{configPorts, poeStatus, portLegend}));
}

void TestNetQuellonLoadMonitor::rememberedPasswordAnswersFirstChallenge()
{
    HttpTestServer server;
    QVERIFY(startServer(server));
    serveSwitch(server, 8);
    server.requireCredentials(QStringLiteral("Quellon"), QStringLiteral("tally"), QStringLiteral("secret"));
    WebInterfaceSignIn::rememberPassword(QStringLiteral("QuellonLM"), QStringLiteral("secret"));
    // Should a dialog open after all, it is rejected at once and counted, so the test fails
    // instead of hanging in a modal dialog.
    AuthDialogScript script([](AuthDialog* dialog) { dialog->reject(); });
    QuellonLoadMonitor monitor(m_host, 40);
    monitor.show();
    QVERIFY(server.waitForAccepted(6, 4000));
    QCOMPARE(script.opened(), 0);
    QVERIFY(monitor.poller()->signIn()->storedPasswordTried());
    QVERIFY(monitor.isVisible());
    QCOMPARE(server.accepted().first().user, QStringLiteral("tally"));
}

void TestNetQuellonLoadMonitor::refusedPasswordOpensDialogAndRemembers()
{
    const QString password = QString::fromUtf8("geh\xc3\xa4im");
    HttpTestServer server;
    QVERIFY(startServer(server));
    serveSwitch(server, 8);
    server.requireCredentials(QStringLiteral("Quellon Switch"), QStringLiteral("tally"), password);
    // The stored password is tried first and refused by the server, and only then does the dialog
    // open, once.
    WebInterfaceSignIn::rememberPassword(QStringLiteral("QuellonLM"), QStringLiteral("outdated"));
    QString user;
    bool userReadOnly = false;
    AuthDialogScript script([&](AuthDialog* dialog) {
        user = AuthDialogScript::text(dialog, "userEdit");
        userReadOnly = dialog->findChild<QLineEdit*>(QStringLiteral("userEdit"))->isReadOnly();
        // The last argument asks for the password to be remembered, which the settings check below
        // relies on.
        AuthDialogScript::answer(dialog, password, true);
    });
    QuellonLoadMonitor monitor(m_host, 40);
    monitor.show();
    QVERIFY(server.waitForAccepted(6, 6000));
    QCOMPARE(script.opened(), 1);
    QCOMPARE(script.deviceInfos(), QStringList{QStringLiteral("Quellon Switch at %1").arg(m_host)});
    QCOMPARE(user, QStringLiteral("tally"));
    QVERIFY(userReadOnly);
    QCOMPARE(monitor.poller()->signIn()->password(), password);
    // The settings hold the Base64 form of the UTF-8 bytes, so a letter outside ASCII, two bytes
    // here, comes back unchanged.
    QCOMPARE(QSettings().value(QStringLiteral("QuellonLM/password")).toString(),
             QString::fromLatin1(password.toUtf8().toBase64()));
    QVERIFY(monitor.isVisible());
}

void TestNetQuellonLoadMonitor::hiddenMonitorOpensNoDialog()
{
    HttpTestServer server;
    QVERIFY(startServer(server));
    serveSwitch(server, 8);
    server.requireCredentials(QStringLiteral("Quellon"), QStringLiteral("tally"), QStringLiteral("secret"));
    // The script would give the right password, so a dialog opened by mistake shows up twice: in
    // the count and as an accepted request.
    AuthDialogScript script(
        [](AuthDialog* dialog) { AuthDialogScript::answer(dialog, QStringLiteral("secret"), false); });
    QuellonLoadMonitor monitor(m_host, 40);
    monitor.show();
    monitor.hide(); // the challenge arrives while nobody looks at the monitor
    QTest::ignoreMessage(QtDebugMsg, "managerFinished:: Error reply");
    QVERIFY(QTest::qWaitFor([&] { return !server.requests().isEmpty(); }, 3000));
    QTest::qWait(1500);
    QCOMPARE(script.opened(), 0);
    QVERIFY(!monitor.isVisible());
    // The server did get a request, but it counts as accepted only with the right credentials.
    QVERIFY(server.accepted().isEmpty());
    // The refused request is over and not left waiting for a sign-in, so a later show can start
    // anew.
    QCOMPARE(monitor.poller()->pendingRequest(), QuellonLoadPoller::None);
}

void TestNetQuellonLoadMonitor::specialPasswordReachesSwitchAndStaysOutOfLogs()
{
    // These characters separate the parts of a URL. Put into one unescaped, the password would
    // change the host or the path, which the checks on each request would notice.
    const QString password = QStringLiteral("p@ss/#?:");
    HttpTestServer server;
    QVERIFY(startServer(server));
    serveSwitch(server, 8);
    server.requireCredentials(QStringLiteral("Quellon"), QStringLiteral("tally"), password);
    AuthDialogScript script([&](AuthDialog* dialog) { AuthDialogScript::answer(dialog, password, false); });
    webToolLog.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWebToolLog);
    QuellonLoadMonitor monitor(m_host, 40);
    monitor.show();
    const bool served = server.waitForAccepted(7, 6000);
    // The old handler is put back before any check can return from the function; otherwise later
    // tests would keep logging into this list.
    qInstallMessageHandler(previous);
    QVERIFY(served);
    QCOMPARE(script.opened(), 1);
    // Every later request goes to the same address and path with the password as typed.
    for (const HttpTestRequest& request : server.accepted()) {
        QCOMPARE(request.password, password);
        QVERIFY(request.path.startsWith('/'));
    }
    QCOMPARE(server.acceptedPaths().mid(0, 5),
             (QList<QByteArray>{configPorts, poeStatus, portLegend, sensorsPath, groupsPath}));
    // The dialog was answered without asking to remember, so nothing may be stored.
    QVERIFY(QSettings().value(QStringLiteral("QuellonLM/password")).isNull());
    const QString log = webToolLog.join(QLatin1Char('\n'));
    // With an empty log the next check would pass without having looked at anything.
    QVERIFY(!log.isEmpty());
    // The percent-encoded spelling is searched for too, since that is how the password would look
    // inside a logged URL.
    QVERIFY2(!log.contains(QLatin1String("p@ss")) && !log.contains(QLatin1String("p%40ss")) &&
                 !log.contains(QLatin1String("tally")),
             qPrintable(log));
}

void TestNetQuellonLoadMonitor::connectingUntilTheFirstAnswer()
{
    HttpTestServer server;
    QVERIFY(startServer(server));
    serveSwitch(server, 8);
    // Holding the answers keeps the monitor in its first state long enough to look at it.
    server.hold();
    QuellonLoadMonitor monitor(m_host, 40);
    monitor.show();
    QVERIFY(monitor.isConnecting());
    QCOMPARE(labelText(&monitor, "connectingLabel"), QStringLiteral("Connecting to %1 …").arg(m_host));
    // No sensor reads "0" before the switch said anything.
    QVERIFY(!monitor.findChild<QGroupBox*>(QStringLiteral("tempBox"))->isVisible());
    QVERIFY(!monitor.findChild<QGroupBox*>(QStringLiteral("fanBox"))->isVisible());
    QTest::qWait(300); // the request waits unanswered
    QVERIFY(monitor.isConnecting());
    server.release();
    QTRY_VERIFY(!monitor.isConnecting());
    QVERIFY(monitor.findChild<QGroupBox*>(QStringLiteral("tempBox"))->isVisible());
    QVERIFY(server.waitForAccepted(5));
    QCOMPARE(labelText(&monitor, "temp1"), QStringLiteral("41"));
    QVERIFY(monitor.isVisible());
    QVERIFY(!monitor.lostBox());
}

// A switch that never answers: the window closes after the wait, says why, and starts afresh when
// shown again.
void TestNetQuellonLoadMonitor::silentSwitchClosesWithItsCause()
{
    // Set before the monitor sends its first request; the 400 ms come back as 0.4 s in the text
    // checked below.
    QuellonLoadMonitor::setAnswerTimeout(400);
    HttpTestServer server;
    QVERIFY(startServer(server));
    serveSwitch(server, 8);
    server.hold();
    QuellonLoadMonitor monitor(m_host, 40);
    monitor.show();
    QTest::ignoreMessage(QtDebugMsg, "managerFinished:: Error reply");
    QTRY_VERIFY_WITH_TIMEOUT(!monitor.isVisible(), 4000);
    QVERIFY(monitor.lostBox());
    QVERIFY(monitor.lostBox()->isVisible());
    QCOMPARE(monitor.lostBox()->text(),
             QStringLiteral("The load monitor of the switch at %1 was closed: its web interface did not "
                            "answer within 0.4 s.")
                 .arg(m_host));
    QCOMPARE(monitor.poller()->pendingRequest(), QuellonLoadPoller::None);

    // Restored before the second show, so that this run gets the full time to answer and cannot
    // close for the same reason again.
    QuellonLoadMonitor::setAnswerTimeout(10000);
    server.release();
    server.clearRequests();
    monitor.show();
    QVERIFY(server.waitForAccepted(5));
    QVERIFY(monitor.isVisible());
    QVERIFY(!monitor.isConnecting());
}

void TestNetQuellonLoadMonitor::lostSwitchSaysWhy_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("cause");
    // The cause is set into a sentence that ends with its own full stop, so none is written here.
    QTest::newRow("HTTP error") << "http"
                                << "its web interface answered with HTTP status 500";
    QTest::newRow("sign-in cancelled") << "cancel"
                                       << "the sign-in was cancelled";
    QTest::newRow("nobody listening") << "refused"
                                      << "its web interface refused the connection";
}

void TestNetQuellonLoadMonitor::lostSwitchSaysWhy()
{
    QFETCH(QString, failure);
    QFETCH(QString, cause);
    HttpTestServer server;
    // A fresh address without a listener makes the system refuse the connection. The server object
    // still gets its replies below, but nobody can ask for them.
    if (failure == "refused")
        m_host = nextAddress().toString(); // nothing listens there
    else
        QVERIFY(startServer(server));
    serveSwitch(server, 8);
    if (failure == "http")
        server.setBody(portLegend, "broken", 500);
    if (failure == "cancel")
        server.requireCredentials(QStringLiteral("Quellon"), QStringLiteral("tally"),
                                  QStringLiteral("secret"));
    // Needed by the cancel row alone, though it is in place for all three, and the last check
    // shows that the other two never open a dialog.
    AuthDialogScript script([](AuthDialog* dialog) { dialog->reject(); });
    QuellonLoadMonitor monitor(m_host, 40);
    monitor.show();
    QTest::ignoreMessage(QtDebugMsg, "managerFinished:: Error reply");
    QTRY_VERIFY_WITH_TIMEOUT(!monitor.isVisible(), 5000);
    QTRY_VERIFY(monitor.lostBox());
    QCOMPARE(monitor.lostBox()->text(),
             QStringLiteral("The load monitor of the switch at %1 was closed: %2.").arg(m_host, cause));
    QCOMPARE(monitor.lostBox()->textFormat(), Qt::PlainText);
    QCOMPARE(script.opened(), failure == "cancel" ? 1 : 0);
}

void TestNetQuellonLoadMonitor::tilesFitTheScreenInRows_data()
{
    QTest::addColumn<int>("available");
    QTest::addColumn<int>("ports");
    QTest::addColumn<int>("columns");
    // A column count of 0 stands for no fixed number: those rows check only that the window fits
    // and the order is kept.
    QTest::newRow("28 on a wide screen: two rows") << 1920 << 28 << 14;
    QTest::newRow("28 on a narrow screen") << 700 << 28 << 0;
    QTest::newRow("8 on a narrow screen") << 500 << 8 << 0;
}

// However many ports, the window fits the screen: tiles go into as many rows as needed.
void TestNetQuellonLoadMonitor::tilesFitTheScreenInRows()
{
    QFETCH(int, available);
    QFETCH(int, ports);
    QFETCH(int, columns);
    HttpTestServer server;
    QVERIFY(startServer(server));
    serveSwitch(server, ports);
    QuellonLoadMonitor monitor(m_host, 52);
    monitor.setAvailableWidth(available);
    monitor.show();
    QVERIFY(server.waitForAccepted(5));
    QCOMPARE(monitor.tileCount(), ports);
    // The minimum width is what the window cannot be shrunk below, so it is the value that has to
    // fit the screen.
    QVERIFY2(monitor.minimumSizeHint().width() <= available,
             qPrintable(QString::number(monitor.minimumSizeHint().width())));
    QGridLayout* layout = tileLayout(monitor);
    if (columns > 0) {
        QCOMPARE(layout->columnCount(), columns);
        return;
    }
    // Rows in port order, every one but the last full.
    const int perRow = layout->columnCount();
    // Makes sure the narrow screen really changed the arrangement; with the usual number of
    // columns the loop below would prove little.
    QVERIFY(perRow < QuellonRecords::tileColumns(ports));
    for (int i = 0; i < ports; ++i) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        layout->getItemPosition(layout->indexOf(monitor.tile(i)), &row, &column, &rowSpan, &columnSpan);
        // Here the ports run along each row, even for 28 of them, unlike the pairs used when two
        // rows fit.
        QCOMPARE(row, i / perRow);
        QCOMPARE(column, i % perRow);
    }
}

void TestNetQuellonLoadMonitor::widthStaysAsNumbersGrow()
{
    HttpTestServer server;
    QVERIFY(startServer(server));
    serveSwitch(server, 28);
    QuellonLoadMonitor monitor(m_host, 52);
    monitor.setAvailableWidth(1920);
    monitor.show();
    QVERIFY(server.waitForAccepted(7));
    const int width = monitor.minimumSizeHint().width();
    const int tileWidth = monitor.tile(0)->width();
    // Rates in every unit and dropped counts of many digits.
    quint64 time = 1;
    // The time moves on by 100 in each round and every counter grows with it, so each round is a
    // valid later sample. The last one passes 2^40 * 401, a number of 15 digits that still fits
    // well into 64 bits.
    for (const quint64 step : {quint64(10), quint64(1) << 20, quint64(1) << 30, quint64(1) << 40}) {
        time += 100;
        for (int i = 0; i < 28; ++i)
            monitor.tile(i)->updateCounters(step * time, step * time, step * time, time);
    }
    // New texts change sizes only when the layout events have run, so the widths are compared
    // after that.
    QCoreApplication::processEvents();
    QCOMPARE(monitor.tile(0)->width(), tileWidth);
    QCOMPARE(monitor.tile(27)->width(), tileWidth);
    QCOMPARE(monitor.minimumSizeHint().width(), width);
}

// An answer with more ports than any switch has would make a widget per record: it is refused and
// the tiles stay.
void TestNetQuellonLoadMonitor::tooManyPortsKeepTheOldTiles()
{
    HttpTestServer server;
    QVERIFY(startServer(server));
    serveSwitch(server, 28);
    QuellonLoadMonitor monitor(m_host, 52);
    monitor.setAvailableWidth(1920);
    monitor.show();
    QVERIFY(server.waitForAccepted(7));
    QuellonPort* first = monitor.tile(0);
    // 29 is one port above the largest count that is accepted.
    server.setBody(configPorts, portsBody(29));
    monitor.hide();
    server.clearRequests();
    monitor.show();
    // The chain goes on to the groups after the refused answer, so a bad port list does not close
    // the window.
    QVERIFY(server.waitForAccepted(5));
    QCOMPARE(monitor.tileCount(), 28);
    // The same pointer shows that the tiles were kept and not replaced by equal new ones.
    QCOMPARE(monitor.tile(0), first);
    QCOMPARE(monitor.poller()->portCount(), 28);
    // Nothing but separators: 10001 empty pieces, which would otherwise mean thousands of widgets.
    server.setBody(configPorts, QByteArray(10000, '|'));
    monitor.hide();
    server.clearRequests();
    monitor.show();
    QVERIFY(server.waitForAccepted(5));
    QCOMPARE(monitor.tileCount(), 28);
    QCOMPARE(monitor.findChildren<QuellonPort*>().size(), 28);
}

// Group names, legends and colours come from the switch: shown as text, never as markup.
void TestNetQuellonLoadMonitor::switchTextsAreNotMarkup()
{
    QuellonPort port;
    port.setGroupName(QStringLiteral("<h1>x</h1>"));
    auto* group = port.findChild<QLabel*>(QStringLiteral("groupLabel"));
    QCOMPARE(group->text(), QStringLiteral("<h1>x</h1>"));
    QCOMPARE(group->textFormat(), Qt::PlainText);
    port.setGroupColour(QStringLiteral("#20a040"));
    QCOMPARE(port.styleSheet(), QStringLiteral("#frame { border: 3px solid #20a040; }"));
    // The text begins with a valid colour name but would close the style rule and add another. It
    // is turned down as a whole, and the colour set before stays.
    port.setGroupColour(QStringLiteral("red; } QWidget { font-size: 90px"));
    QCOMPARE(port.styleSheet(), QStringLiteral("#frame { border: 3px solid #20a040; }"));
    AuthDialog dialog;
    dialog.setDeviceInfo(QStringLiteral("<h1>x</h1> at 10.0.0.1"));
    auto* info = dialog.findChild<QLabel*>(QStringLiteral("deviceInfo"));
    QCOMPARE(info->textFormat(), Qt::PlainText);
    QCOMPARE(info->text(), QStringLiteral("<h1>x</h1> at 10.0.0.1"));
}

void TestNetQuellonLoadMonitor::screenshots()
{
    // The pictures are made only on request; an ordinary run skips this test.
    if (qEnvironmentVariableIsEmpty("ORVINET_SCREENSHOT_DIR"))
        QSKIP("ORVINET_SCREENSHOT_DIR is not set");
    const QList<int> sizes{8, 16, 28};
    for (const bool night : {false, true}) {
        applyWebToolStyle(night);
        const QString look = night ? QStringLiteral("night") : QStringLiteral("day");
        for (int ports : sizes) {
            HttpTestServer server;
            QVERIFY(startServer(server));
            serveSwitch(server, ports);
            QuellonLoadMonitor monitor(m_host, 52);
            monitor.show();
            QVERIFY(server.waitForAccepted(7, 5000));
            QTest::qWait(100);
            monitor.adjustSize();
            saveScreenshot(&monitor, QStringLiteral("loadmonitor-%1-%2.png").arg(ports).arg(look));
        }
        {
            // Connecting, then closed by a switch that never answers: the box says why.
            QuellonLoadMonitor::setAnswerTimeout(1500);
            HttpTestServer server;
            QVERIFY(startServer(server));
            serveSwitch(server, 8);
            server.hold();
            QuellonLoadMonitor monitor(m_host, 52);
            monitor.show();
            QTest::qWait(200);
            monitor.adjustSize();
            saveScreenshot(&monitor, QStringLiteral("loadmonitor-connecting-%1.png").arg(look));
            QTRY_VERIFY_WITH_TIMEOUT(monitor.lostBox(), 5000);
            QTest::qWait(200);
            saveScreenshot(monitor.lostBox(), QStringLiteral("loadmonitor-lost-%1.png").arg(look));
            // The night round follows within the same test function, before cleanup() runs, and
            // its monitors need the usual time again.
            QuellonLoadMonitor::setAnswerTimeout(10000);
        }
        AuthDialog dialog;
        dialog.setDeviceInfo(QStringLiteral("Quellon Switch at 192.168.1.20"));
        // Shown without a modal loop, so the function goes on and can take the picture itself.
        dialog.show();
        QTest::qWait(50);
        saveScreenshot(&dialog, QStringLiteral("authdialog-%1.png").arg(look));
    }
}

QTEST_MAIN(TestNetQuellonLoadMonitor)
#include "tst_net_quellonloadmonitor.moc"
