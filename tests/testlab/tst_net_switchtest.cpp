/*
 * Runs both generations of a switch hardware test against HTTP servers on loopback addresses and
 * checks what the test requests, logs, asks and stores. A case usually fills the settings with
 * storeAddresses(), starts the servers with serveSwitch(), builds the test object with makeTest()
 * and drives it with run(). Signals from the test object fill m_log, m_totals and m_finished,
 * while m_dialogs records and answers the dialogs. The fake switch computes some replies from
 * counters in the fixture, so init() has to reset them before each case. Credentials must be set
 * before serveSwitch() and settings before run().
 */
#include "CommandLineSwitches.h"
#include "EthQuellonTest.h"
#include "EthQuellonTestV2.h"
#include "HttpTestServer.h"
#include "TestLabTestSupport.h"

#include <QtTest>
#include <memory>

namespace {
const QString switchAddress = QStringLiteral("127.0.30.1");
const QString stationAddresses[4] = {"127.0.31.1", "127.0.31.2", "127.0.31.3", "127.0.31.4"};
const QStringList allFeatures = {"-testdisconnect", "-testserial", "-testled", "-testpsu", "-testfan",
                                 "-testreset",      "-testports",  "-testi2c", "-testpoe"};

QString planAddress(int index)
{
    return QStringLiteral("127.0.32.%1").arg(index + 1);
}

// A request as "METHOD path" (the station ones with their host's last byte).
QString describe(const HttpTestRequest& request)
{
    return QString::fromLatin1(request.method + ' ' + request.path);
}
} // namespace

// Both generations of the managed-switch test against a fake switch and fake test stations.
class TestNetSwitchTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase() once, then init() and cleanup() around each test function and
    // each data row. A slot ending in _data only supplies the rows for the slot of the same name.
    void initTestCase();
    void init();
    void cleanup();
    void noFeatureSwitch_data();
    void noFeatureSwitch();
    void firstGenerationProduct55();
    void firstGenerationProduct36();
    void lastPingWrapsForOddPorts();
    void oldFirmwareSkipsOverride();
    void secondGenerationProduct52();
    void nothingListening();
    void portsOutOfRange_data();
    void portsOutOfRange();
    void setupFromCommandLine();
    void cancelKeepsStoredValues();
    void acceptedFormTakesPlan_data();
    void acceptedFormTakesPlan();
    void badStoredAddress();

private:
    void serveSwitch(int ports, const QString& firmware = "v2.2.9");
    void storeAddresses(int ports);
    void makeTest(bool secondGeneration, int portCount, const QStringList& arguments);
    bool run(int timeoutMs = 20000);
    QStringList lines(const QString& prefix) const;
    QStringList switchRequests() const;

    // Null until serveSwitch() has run, and so are the stations. Cases that work without servers
    // must not call switchRequests(), which dereferences this pointer.
    std::unique_ptr<HttpTestServer> m_switch;
    std::unique_ptr<HttpTestServer> m_stations[4];
    std::unique_ptr<QuellonTestBase> m_test;
    TestLabTest::ScriptedDialogs m_dialogs;
    // Collects sendText lines across several runs and several makeTest() calls. A case that
    // compares positions or the whole log after a second run has to clear it first.
    QStringList m_log;
    QList<int> m_totals;
    // Counts finishes since init() and is not reset by run(), which therefore waits for an
    // increase and not for a fixed value.
    int m_finished = 0;
    // Counts GET requests only; a POST to the same path leaves it alone, so saving a configuration
    // does not move the sequence of PSU answers.
    int m_poeConfigReads = 0;
    int m_switchPowerReads = 0;
    QString m_credentialUser;
    QString m_credentialPassword;
};

void TestNetSwitchTest::initTestCase()
{
    // init() wipes the settings groups, so the private settings have to be selected here, before
    // it runs for the first time.
    MainWindowTest::usePrivateSettings();
    TestLabTest::LoopbackGuard::install();
    TestLabHooks::setTimeScale(0.01);
}

void TestNetSwitchTest::init()
{
    QSettings settings;
    // Removes groups only; keys at the top level would survive. The addresses of a former case are
    // all stored inside groups, so none of them leaks into the next one.
    for (const QString& group : settings.childGroups())
        settings.remove(group);
    // Replacing the whole object also drops form values, answers and the onForm callback set by
    // the previous case. The installed pointer refers to this member, so the fixture has to
    // outlive its use.
    m_dialogs = TestLabTest::ScriptedDialogs();
    TestLabDialogs::install(&m_dialogs);
    m_log.clear();
    m_totals.clear();
    m_finished = 0;
    m_poeConfigReads = 0;
    m_switchPowerReads = 0;
    m_credentialUser = QStringLiteral("tally");
    m_credentialPassword = QString();
}

void TestNetSwitchTest::cleanup()
{
    // The test object goes first, while the servers and the dialogs it works with still exist.
    // Only then are the servers closed and the pointer to m_dialogs withdrawn.
    m_test.reset();
    m_switch.reset();
    for (auto& station : m_stations)
        station.reset();
    TestLabDialogs::install(nullptr);
    // Checked after every case, so a connection the guard objects to fails the case that made it,
    // even if its own comparisons passed.
    QCOMPARE(TestLabTest::LoopbackGuard::violations(), QStringList());
}

// Starts the switch and all four stations with replies for a device in working order, except for a
// standing fan 1 and one lossy traffic record. Tests that want other replies replace a handler
// after this call, because the servers are created here.
void TestNetSwitchTest::serveSwitch(int ports, const QString& firmware)
{
    m_switch = std::make_unique<HttpTestServer>();
    // Ports below 1024 often need extra rights from the operating system, so the error string is
    // put into the failure message.
    QVERIFY2(m_switch->listen(QHostAddress(switchAddress), 80), qPrintable(m_switch->errorString()));
    // The credentials are handed over at this moment; changing the members after serveSwitch() has
    // no effect on the running server.
    m_switch->requireCredentials("switch", m_credentialUser, m_credentialPassword);
    m_switch->setHandler("/config/qzv", [](const HttpTestRequest& request) {
        // One reply serves several checks: the fan entries feed the "Fan n" lines, the 0 of fan1
        // provokes the second generation's minimum error, and the last entry makes a run log
        // "Reset pressed" or "Button pressed".
        if (request.method == "GET")
            return HttpTestReply{200, "fan1/0|fan2/4000|fan3/4100|fan4/4200|fr_bttn_pressed/1"};
        return HttpTestReply{200, "saved"};
    });
    m_switch->setHandler("/config/poe_config", [this](const HttpTestRequest& request) {
        if (request.method != "GET")
            return HttpTestReply{200, "saved"};
        // PoE on: the PoE supply reads back 1.
        static const char* const readBacks[3] = {"a|b|x/y/0/1/z/w/v", "a|b|x/y/1/1/z/w/v",
                                                 "a|b|x/y/1/1/z/w/v"};
        // The index follows the reads: the first GET gets entry 0, the second entry 1, and from
        // the third on it stays at entry 2. Without the limit a fourth read would run past the
        // array.
        return HttpTestReply{200, readBacks[qMin(2, m_poeConfigReads++)]};
    });
    m_switch->setHandler("/config/switchpower", [this](const HttpTestRequest&) {
        // Answers 0, 1, 2 and so on, a different value for each read. The three rounds in
        // firstGenerationProduct55() expect these values together with the poe_config answers to
        // pass without a PSU error.
        return HttpTestReply{200, QByteArray::number(m_switchPowerReads++)};
    });
    QStringList records;
    QStringList poe;
    for (int port = 1; port <= ports; ++port) {
        records << QStringLiteral("%1/a/b/c/d/e/f/g/h/Up/1Gfdx").arg(port);
        // The third field is in tenths of a watt: 75 is expected in the log as "7.50(W)".
        poe << QStringLiteral("%1/on/75/x").arg(port);
    }
    // A closing record without port fields, so the reply holds one record more than there are
    // ports.
    poe << "total";
    m_switch->setBody("/config/ports", records.join('|').toUtf8());
    m_switch->setBody("/stat/poe_status", poe.join('|').toUtf8());
    m_switch->setBody("/stat/sys", ("model/serial/uptime/" + firmware).toUtf8());
    // The four values come back in this order in the log: T 41, T on 45, T full 60 and T hyst 3.
    m_switch->setBody("/config/ma_fan", "41|45|60|3");
    m_switch->setBody("/config/ma_led_test", "saved");
    m_switch->setBody("/config/i2c_test", "saved");
    for (int t = 0; t < 4; ++t) {
        m_stations[t] = std::make_unique<HttpTestServer>();
        QVERIFY(m_stations[t]->listen(QHostAddress(stationAddresses[t]), 80));
        m_stations[t]->setBody("/cgi-bin/command.cgi", "started");
        m_stations[t]->setBody("/cgi-bin/read.cgi",
                               "5000 packets transmitted, 5000 received, 0% packet loss");
        m_stations[t]->setBody("/setSFP.php", "sfp");
        m_stations[t]->setBody("/setcopper.php", "copper");
        // Two port pairs in one reply: 5000 of 5000 packets for ports 1 and 2 is no loss, 4000 of
        // 5000 for ports 3 and 4 is 20 percent. The second generation must log the first pair as
        // OK and the second as an error, and nothing for the closing "end".
        const QByteArray traffic = "test_1_2_5000 packets transmitted, 5000 received, 0% packet loss|"
                                   "test_3_4_5000 packets transmitted, 4000 received, 20% packet loss|end";
        m_stations[t]->setBody("/test.php", traffic);
        m_stations[t]->setBody("/wqttest.php", "started");
        m_stations[t]->setBody("/wqtreadlogs.php", traffic);
    }
}

void TestNetSwitchTest::storeAddresses(int ports)
{
    QSettings settings;
    // The group name carries the port count, so the argument has to equal the count later given to
    // makeTest(). Otherwise the test finds none of these addresses.
    settings.beginGroup(QStringLiteral("Test-Quellon %1").arg(ports));
    settings.setValue("dutip", switchAddress);
    settings.setValue("secip", stationAddresses[0]);
    // Stores 16 plan addresses whatever the port count is; a test with 12 ports shows only the
    // first 12 of them in its form.
    for (int i = 0; i < 16; ++i)
        settings.setValue(QStringLiteral("ip%1").arg(i), planAddress(i));
    for (int t = 0; t < 4; ++t)
        settings.setValue(QStringLiteral("TOSIp%1").arg(t), stationAddresses[t]);
}

// Builds the test from a parsed command line and connects its signals to the fixture. A second
// call destroys the former test object but keeps the log, the totals and the finish count.
void TestNetSwitchTest::makeTest(bool secondGeneration, int portCount, const QStringList& arguments)
{
    const CommandLineSwitches switches =
        CommandLineSwitches::parse(QStringList{"orvinet-monitor", "-test"} + arguments);
    if (secondGeneration)
        m_test = std::make_unique<EthQuellonTestV2>(nullptr, portCount, switches);
    else
        m_test = std::make_unique<EthQuellonTest>(nullptr, portCount, switches, QStringLiteral("127.0.0.7"));
    connect(m_test.get(), &TvrDmxTest::sendText, this, [this](const QString& text) { m_log << text; });
    connect(m_test.get(), &TvrDmxTest::updateTotalProgress, this,
            [this](int value, int) { m_totals << value; });
    connect(m_test.get(), &TvrDmxTest::testFinished, this, [this] { ++m_finished; });
}

// Returns false if the test has not finished within the timeout. Waiting with qWaitFor() keeps the
// event loop going, which the servers in this same thread need to answer.
bool TestNetSwitchTest::run(int timeoutMs)
{
    // Taken before the start because startTest() can finish before it returns, as the setup errors
    // do; read afterwards, the wait would never see an increase.
    const int before = m_finished;
    m_test->startTest();
    return QTest::qWaitFor([&] { return m_finished > before; }, timeoutMs);
}

// Matches the start of a line only, so callers include the colon where numbers could be confused:
// "Port 1: " does not match "Port 10: ".
QStringList TestNetSwitchTest::lines(const QString& prefix) const
{
    QStringList result;
    for (const QString& line : m_log) {
        if (line.startsWith(prefix))
            result << line;
    }
    return result;
}

QStringList TestNetSwitchTest::switchRequests() const
{
    QStringList result;
    for (const HttpTestRequest& request : m_switch->accepted())
        result << describe(request);
    return result;
}

void TestNetSwitchTest::noFeatureSwitch_data()
{
    QTest::addColumn<bool>("second");
    QTest::addColumn<QList<int>>("steps");
    QTest::newRow("first generation") << false << QList<int>{0, 1, 2, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21};
    QTest::newRow("second generation") << true << QList<int>{0, 1, 2, 3, 5, 6, 8, 10, 12, 14, 15, 17};
}

void TestNetSwitchTest::noFeatureSwitch()
{
    QFETCH(bool, second);
    QFETCH(QList<int>, steps);
    storeAddresses(second ? 26 : 12);
    makeTest(second, second ? 26 : 12, {});
    QVERIFY(run());
    // Sorting and removing duplicates leaves the set of reported values, so repeated reports do
    // not matter. Gaps do: the first generation must never report 4 or 6, for example.
    QList<int> seen = m_totals;
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    QCOMPARE(seen, steps);
    QCOMPARE(m_totals.first(), steps.last()); // the finish reports total of total
    QCOMPARE(m_test->currentStep(), 0);
    QCOMPARE(lines("--> ERROR::DataTest"), QStringList());
    QCOMPARE(lines("--> ERROR"), QStringList());
    QCOMPARE(m_dialogs.forms.size(), 1);
    QCOMPARE(m_dialogs.texts("prompt"), QStringList());
}

void TestNetSwitchTest::firstGenerationProduct55()
{
    // Set before serveSwitch(), since the server takes them over there. They differ from the
    // defaults of init() because product 55 is expected to log in with this pair.
    m_credentialUser = "maintainers";
    m_credentialPassword = "guestpw";
    serveSwitch(13);
    storeAddresses(13);
    makeTest(false, 13, allFeatures + QStringList{"-product", "55"});
    QVERIFY(run());
    QCOMPARE(m_test->credential(), QStringLiteral("maintainers:guestpw"));
    for (const HttpTestRequest& request : m_switch->accepted()) {
        QCOMPARE(request.user, QStringLiteral("maintainers"));
        QCOMPARE(request.password, QStringLiteral("guestpw"));
        QCOMPARE(request.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
    }
    const QStringList requests = switchRequests();
    QStringList expected;
    // The expected list is complete and ordered, so an extra, missing or moved request fails the
    // case. It is built in blocks per test step: six LED requests, three PSU rounds of two reads,
    // then the fan, reset, port, I2C and PoE requests.
    for (int k = 0; k < 6; ++k)
        expected << "POST /config/ma_led_test";
    for (int round = 0; round < 3; ++round)
        expected << "GET /config/poe_config"
                 << "GET /config/switchpower";
    expected << "POST /config/ma_fan"
             << "GET /config/ma_fan"
             << "POST /config/ma_fan"
             << "GET /config/ma_fan";
    expected << "GET /stat/sys"
             << "POST /config/qzv"
             << "GET /config/qzv"
             << "POST /config/qzv";
    expected << "GET /config/ports"
             << "POST /config/i2c_test"
             << "POST /config/i2c_test";
    expected << "POST /config/poe_config"
             << "POST /config/poe_config"
             << "GET /stat/poe_status"
             << "POST /config/poe_config";
    QCOMPARE(requests, expected);
    const QList<HttpTestRequest> accepted = m_switch->accepted();
    QVERIFY(accepted.at(1).body.startsWith("port_0=9&port_1=9&"));
    QVERIFY(accepted.at(1).body.endsWith("port_12=9&status=1"));
    // Six LED and six PSU requests occupy indexes 0 to 11, so index 12 is the first fan request.
    QCOMPARE(accepted.at(12).body, QByteArray("mode=full"));
    QCOMPARE(m_dialogs.texts("prompt"),
             QStringList({"Disconnect program cable!",
                          "Wait for serial console to come up and press enter in the serial console"}));
    // Asked as a warning, not as a plain question.
    QVERIFY(m_dialogs.texts("warning").contains("Are both fans running?"));
    QVERIFY(!m_dialogs.texts("question").contains("Are both fans running?"));
    QCOMPARE(lines("Fan T: "), QStringList({"Fan T: 41 - T on: 45 - T full: 60 - T hyst: 3",
                                            "Fan T: 41 - T on: 45 - T full: 60 - T hyst: 3"}));
    QCOMPARE(lines("--> ERROR::PsuTest"), QStringList());
    QVERIFY(m_log.contains("Reset pressed"));
    QCOMPARE(lines("--> ERROR::Speedtest"), QStringList());
    QCOMPARE(lines("Port 1: 7.50(W)").size(), 1);
    QCOMPARE(lines("Port 10: 7.50(W)").size(), 1);
    // The fake switch reports power for all 13 ports, but only ports 1 to 10 may appear in the log
    // of this model.
    QCOMPARE(lines("Port 11: 7.50(W)").size(), 0);
    // Thirteen pings, read back and all without loss.
    int commands = 0;
    // The pings are spread over the stations, so only the sum over all four is compared: one
    // command per port.
    for (const auto& station : m_stations)
        commands += station->acceptedCount("/cgi-bin/command.cgi");
    QCOMPARE(commands, 13);
    QCOMPARE(lines("--> ERROR::DataTest"), QStringList());
    QCOMPARE(lines("Port 13: Traffic OK").size(), 1);
    QCOMPARE(*std::max_element(m_totals.cbegin(), m_totals.cend()), 21);
    // The credential stays out of the log.
    for (const QString& line : qAsConst(m_log))
        QVERIFY(!line.contains("guestpw"));
}

void TestNetSwitchTest::firstGenerationProduct36()
{
    m_credentialUser = "tally";
    m_credentialPassword = "";
    serveSwitch(12);
    storeAddresses(12);
    makeTest(false, 12, allFeatures + QStringList{"-product", "36"});
    QVERIFY(run());
    const QStringList requests = switchRequests();
    // On this model the LED and fan steps use the same path as the reset step, so the posts of the
    // three are added up. The GET requests are not in this count because the method is part of the
    // string.
    QCOMPARE(requests.count("POST /config/qzv"), 7 + 4 + 2);
    QVERIFY(!requests.contains("POST /config/ma_led_test"));
    QVERIFY(!requests.contains("GET /config/ma_fan"));
    for (const HttpTestRequest& request : m_switch->accepted())
        QCOMPARE(request.user, QStringLiteral("tally"));
    // Fan 1 stands still, but only fan 2 is checked on this model.
    QCOMPARE(lines("--> ERROR::FanTest"), QStringList());
    QCOMPARE(lines("Fan "), QStringList({"Fan 1: 0 rpm", "Fan 2: 4000 rpm"}));
    const QList<HttpTestRequest> led = m_switch->accepted().mid(0, 2);
    QCOMPARE(led.at(0).body, QByteArray("override=1"));
    // Ports are numbered from zero in the body, so port_11 is the twelfth and last port.
    QVERIFY(led.at(1).body.endsWith("port_11=5&poe=1&status=1&redundancy=1&psu=1"));
    // The last ping goes from index 11 on station 3 to index 0.
    QList<HttpTestRequest> commands;
    QList<HttpTestRequest> reads;
    for (const HttpTestRequest& request : m_stations[3]->accepted())
        (request.path == "/cgi-bin/command.cgi" ? commands : reads).append(request);
    QCOMPARE(commands.size(), 2);
    // The body is form data, so QUrlQuery can split and decode it. It does not turn a plus sign
    // into a space, so the spaces of the command have to arrive percent-encoded.
    QUrlQuery last(QString::fromUtf8(commands.last().body));
    QCOMPARE(last.queryItemValue("cmd", QUrl::FullyDecoded),
             "/usr/bin/ping -I eth0.3 -i 0.0001 -c 5000 -w 8 -q " + planAddress(0) + " > /tmp/test12_1 &");
    QCOMPARE(last.queryItemValue("run"), QStringLiteral("run"));
    QCOMPARE(QUrlQuery(QString::fromUtf8(reads.last().body)).queryItemValue("file", QUrl::FullyDecoded),
             QStringLiteral("/tmp/test12_1"));
    for (int port = 1; port <= 12; ++port)
        QVERIFY(m_log.contains(QStringLiteral("Port %1: Traffic OK").arg(port)));
}

void TestNetSwitchTest::lastPingWrapsForOddPorts()
{
    m_credentialUser = "tally";
    serveSwitch(13);
    for (auto& station : m_stations) {
        // Replaces the reply without loss from serveSwitch() on each station. Only the result file
        // of the thirteenth ping reports 0 percent, so one OK line and 12 errors prove that each
        // port is judged by its own file.
        station->setHandler("/cgi-bin/read.cgi", [](const HttpTestRequest& request) {
            const bool last =
                QUrlQuery(QString::fromUtf8(request.body)).queryItemValue("file", QUrl::FullyDecoded) ==
                "/tmp/test13_1";
            return HttpTestReply{200,
                                 last ? "5000 received, 0% packet loss" : "5000 received, 2% packet loss"};
        });
    }
    storeAddresses(13);
    makeTest(false, 13, {"-testports"});
    QVERIFY(run());
    QVERIFY(m_log.contains("Port 13: Traffic OK"));
    QVERIFY(m_log.contains("--> ERROR::DataTest: Port 1: Traffic error"));
    QCOMPARE(lines("--> ERROR::DataTest").size(), 12);
}

void TestNetSwitchTest::oldFirmwareSkipsOverride()
{
    m_credentialUser = "tally";
    serveSwitch(12, "v2.3.0");
    storeAddresses(12);
    makeTest(false, 12, {"-testreset"});
    QVERIFY(run());
    // With v2.3.0 reported, the button state is read directly after the version. With the default
    // v2.2.9, firstGenerationProduct55() expects a POST between the two.
    QCOMPARE(switchRequests(), QStringList({"GET /stat/sys", "GET /config/qzv", "POST /config/qzv"}));
    QCOMPARE(m_dialogs.texts("notice"), QStringList({"Push the RESET button"}));
    QVERIFY(m_log.contains("Version v2.3.0"));
    QVERIFY(m_log.contains("Reset pressed"));
}

void TestNetSwitchTest::secondGenerationProduct52()
{
    m_credentialUser = "tally";
    serveSwitch(26);
    storeAddresses(26);
    makeTest(true, 26, allFeatures + QStringList{"-product", "52"});
    QVERIFY(run());
    QStringList expected;
    // The second generation sends its LED and fan requests to /config/qzv as well. The PSU and I2C
    // switches are given too but add no request here; the PSU step shows only as a prompt.
    for (int k = 0; k < 6; ++k)
        expected << "POST /config/qzv";
    expected << "POST /config/qzv"
             << "POST /config/qzv"
             << "GET /config/qzv"
             << "POST /config/qzv"
             << "POST /config/qzv";
    expected << "POST /config/qzv"
             << "GET /config/qzv"
             << "POST /config/qzv";
    expected << "GET /config/ports"
             << "GET /config/ports";
    expected << "POST /config/poe_config"
             << "GET /stat/poe_status"
             << "POST /config/poe_config";
    QCOMPARE(switchRequests(), expected);
    QStringList station;
    for (const HttpTestRequest& request : m_stations[0]->accepted())
        station << describe(request);
    QCOMPARE(station, QStringList({"GET /setSFP.php", "GET /setcopper.php", "POST /wqttest.php",
                                   "POST /wqtreadlogs.php"}));
    QCOMPARE(m_dialogs.texts("notice").count("Make sure all ports are connected!"), 5);
    QVERIFY(m_dialogs.texts("prompt").contains("Test redundant PSU connections"));
    QCOMPARE(m_dialogs.texts("notice").count("Push the Mode button"), 1);
    QCOMPARE(lines("Fan "),
             QStringList({"Fan 1: 0 rpm", "Fan 2: 4000 rpm", "Fan 3: 4100 rpm", "Fan 4: 4200 rpm"}));
    QCOMPARE(lines("--> ERROR::FanTest"), QStringList({"--> ERROR::FanTest (Min): Unexpected fan values"}));
    QVERIFY(m_log.contains("Button pressed"));
    QCOMPARE(lines("Port 1 - 2: Traffic OK").size(), 1);
    QCOMPARE(lines("--> ERROR::DataTest"),
             QStringList({"--> ERROR::DataTest: Port 3 - 4: Traffic error: 20 %loss"}));
    QCOMPARE(lines("Port 24: 7.50(W)").size(), 1);
    QCOMPARE(lines("Port 25:").size(), 0);
    const QList<HttpTestRequest> accepted = m_switch->accepted();
    // Index 7 is the second request after the six LED ones and belongs to the fan step. Index 16
    // is the first PoE request: 6 LED, 5 fan, 3 button and 2 port requests come before it.
    QVERIFY(accepted.at(7).body == "pwm_1=60&pwm_2=60&pwm_3=60");
    QVERIFY(accepted.at(16).body.startsWith("hidden_poe_mode_1=1&hidden_portno_1=1&"));
    QVERIFY(accepted.at(16).body.endsWith("hidden_poe_mode_26=1&hidden_portno_26=26"));
    QCOMPARE(*std::max_element(m_totals.cbegin(), m_totals.cend()), 17);

    // A second run reads the port speeds from the first sub-step again.
    m_switch->clearRequests();
    QVERIFY(run());
    QCOMPARE(switchRequests().count("GET /config/ports"), 2);
}

void TestNetSwitchTest::nothingListening()
{
    storeAddresses(12);
    // No server is started in this case, so requests to this address and to the stations fail. A
    // default-constructed QSettings sees the change at once, since objects for the same store
    // share their data within a process.
    QSettings().setValue("Test-Quellon 12/dutip", "127.0.30.9");
    makeTest(false, 12, allFeatures);
    // With the questions answered No, a success can come neither from the network nor from the
    // operator, which the search for "OK" and "(W)" below relies on.
    m_dialogs.questionAnswer = TestLabDialogs::No;
    QVERIFY(run());
    QVERIFY(lines("--> ERROR::Http: ").size() > 10);
    QVERIFY2(
        lines("--> ERROR::Http: ").first().startsWith("--> ERROR::Http: POST http://127.0.30.9/config/qzv: "),
        qPrintable(lines("--> ERROR::Http: ").first()));
    // Six errors fit the six PSU reads, two in each of three rounds.
    QCOMPARE(lines("--> ERROR::PsuTest").size(), 6);
    QVERIFY(m_log.contains("--> ERROR::FanTest (Min): Unexpected fan values"));
    QVERIFY(m_log.contains("--> ERROR::ResetTest: Reset not pressed"));
    QVERIFY(m_log.contains("--> ERROR::Speedtest: Not all ports tested 1"));
    QVERIFY(m_log.contains("--> ERROR::PoeTest: Testing POE invalid read back"));
    QCOMPARE(lines("--> ERROR::DataTest").size(), 12);
    for (const QString& line : qAsConst(m_log)) {
        QVERIFY2(!line.contains("OK") && !line.endsWith("(W)"), qPrintable(line));
    }
    QVERIFY(!m_log.contains("Reset pressed"));

    m_log.clear();
    QSettings().setValue("Test-Quellon 26/dutip", "127.0.30.9");
    QSettings().setValue("Test-Quellon 26/secip", "127.0.31.9");
    makeTest(true, 26, allFeatures);
    QVERIFY(run());
    QCOMPARE(lines("--> ERROR::Speedtest"), QStringList({"--> ERROR::Speedtest: Not all ports tested 1",
                                                         "--> ERROR::Speedtest: Not all ports tested 1"}));
    // One error and not one per port, because the second generation reads all traffic results in a
    // single reply.
    QCOMPARE(lines("--> ERROR::DataTest"), QStringList({"--> ERROR::DataTest: No traffic results"}));
    QVERIFY(m_log.contains("--> ERROR::ButtonTest: Button not pressed"));
}

void TestNetSwitchTest::portsOutOfRange_data()
{
    QTest::addColumn<bool>("second");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("line");
    QTest::newRow("17 ports, first generation")
        << false << QStringList{"-testports", "17"} << "--> ERROR::Setup: ports under test 17 out of range";
    QTest::newRow("-1 ports") << false << QStringList{"-testports", "-1"}
                              << "--> ERROR::Setup: ports under test -1 out of range";
    QTest::newRow("-1 ports, second generation")
        << true << QStringList{"-testports", "-1"} << "--> ERROR::Setup: ports under test -1 out of range";
}

void TestNetSwitchTest::portsOutOfRange()
{
    QFETCH(bool, second);
    QFETCH(QStringList, arguments);
    QFETCH(QString, line);
    // The arguments come first because allFeatures holds "-testports" again without a number. The
    // count on the command line wins over the 16 passed here, and "-1" must be read as its value
    // although it looks like a switch.
    makeTest(second, 16, arguments + allFeatures);
    m_test->startTest();
    // Checked directly after startTest(), without an event loop: the range error must end the test
    // before a form is shown or a request is sent.
    QCOMPARE(m_finished, 1);
    QCOMPARE(m_log, QStringList({line}));
    QCOMPARE(m_dialogs.forms.size(), 0);
    QCOMPARE(m_test->currentStep(), 0);
}

void TestNetSwitchTest::setupFromCommandLine()
{
    storeAddresses(12);
    makeTest(false, 12, {"-testnoips", "-ip1", "127.0.30.5"});
    QVERIFY(run());
    QCOMPARE(m_dialogs.forms.size(), 0);
    QCOMPARE(m_log.value(0), QStringLiteral("IP settings -> Quellon IP: 127.0.30.5"));
    QCOMPARE(m_log.value(1), QStringLiteral("IP settings -> Second host IP: ") + stationAddresses[0]);
    QCOMPARE(m_log.value(2), QStringLiteral("IP settings -> IP 0: ") + planAddress(0));

    // Without "-testnoips" the form hides the DUT field and shows the plan and the stations.
    m_log.clear();
    makeTest(false, 12, {"-ip1", "127.0.30.5"});
    QVERIFY(run());
    QCOMPARE(m_dialogs.forms.size(), 1);
    const TestLabDialogs::Form form = m_dialogs.forms.first();
    // One second host field, 12 plan fields and 4 station fields. The plan labels count from 1 and
    // the station labels from 0, so index 2 is "IP 2" and index 13 is "TOS IP 0".
    QCOMPARE(form.fields.size(), 1 + 12 + 4);
    QCOMPARE(form.fields.at(0).label, QStringLiteral("Sec IP:"));
    QCOMPARE(form.fields.at(0).column, 2);
    QCOMPARE(form.fields.at(2).label, QStringLiteral("IP 2"));
    QCOMPARE(form.fields.at(2).row, 1);
    QCOMPARE(form.fields.at(2).column, 2);
    QCOMPARE(form.fields.at(13).label, QStringLiteral("TOS IP 0"));
    QCOMPARE(form.fields.at(13).row, 13);

    // The second host defaults from the interface address.
    QSettings().remove("Test-Quellon 12");
    m_dialogs.forms.clear();
    makeTest(false, 12, {});
    // Without "-ip1" the DUT field is back at index 0 and the others move up by one. The values
    // are checked while the form is shown, before the run goes on.
    m_dialogs.onForm = [](TestLabDialogs::Form& shown) {
        QCOMPARE(shown.fields.at(0).value, QStringLiteral("192.168.1.1"));
        QCOMPARE(shown.fields.at(1).value, QStringLiteral("192.168.1.7"));
        QCOMPARE(shown.fields.at(2).value, QStringLiteral("192.168.0.1"));
        QCOMPARE(shown.fields.last().value, QStringLiteral("10.0.0.4"));
    };
    QVERIFY(run());
    QCOMPARE(m_dialogs.forms.size(), 1);
}

void TestNetSwitchTest::cancelKeepsStoredValues()
{
    storeAddresses(26);
    QSettings().remove("Test-Quellon 26/secip");
    makeTest(true, 26, {});
    QVERIFY(run());
    QSettings settings;
    QCOMPARE(settings.value("Test-Quellon 26/dutip").toString(), switchAddress);
    QCOMPARE(settings.value("Test-Quellon 26/secip").toString(), QStringLiteral("192.168.0.2"));
    QCOMPARE(m_log.mid(0, 2), QStringList({"IP settings -> Quellon IP: " + switchAddress,
                                           "IP settings -> Test station IP: 192.168.0.2"}));

    // OK takes the edited values and stores them.
    m_dialogs.acceptForms = true;
    m_dialogs.formValues.insert("Sec IP:", "127.0.31.2");
    QVERIFY(run());
    QCOMPARE(QSettings().value("Test-Quellon 26/secip").toString(), QStringLiteral("127.0.31.2"));
}

void TestNetSwitchTest::acceptedFormTakesPlan_data()
{
    QTest::addColumn<QString>("station");
    QTest::addColumn<QStringList>("log");
    QTest::newRow("usable") << "127.0.31.30"
                            << QStringList({"IP settings -> Quellon IP: " + switchAddress,
                                            "IP settings -> Second host IP: 127.0.33.1",
                                            "IP settings -> IP 0: " + planAddress(0),
                                            "IP settings -> IP 1: " + planAddress(1),
                                            "IP settings -> IP 2: 127.0.32.30"});
    QTest::newRow("station names no host")
        << "station-c" << QStringList({"--> ERROR::Setup: invalid address station-c for TOS IP 2"});
}

void TestNetSwitchTest::acceptedFormTakesPlan()
{
    QFETCH(QString, station);
    QFETCH(QStringList, log);
    storeAddresses(3);
    makeTest(false, 3, {});
    m_dialogs.acceptForms = true;
    m_dialogs.formValues.insert("Sec IP:", "127.0.33.1");
    // The label counts from 1 but the settings key and the log count from 0, so "IP 3" ends up as
    // ip2 and as "IP 2" in the log.
    m_dialogs.formValues.insert("IP 3", "127.0.32.30");
    m_dialogs.formValues.insert("TOS IP 2", station);
    QVERIFY(run());
    QCOMPARE(m_log, log);
    QSettings settings;
    QCOMPARE(settings.value("Test-Quellon 3/secip").toString(), QStringLiteral("127.0.33.1"));
    QCOMPARE(settings.value("Test-Quellon 3/ip2").toString(), QStringLiteral("127.0.32.30"));
    QCOMPARE(settings.value("Test-Quellon 3/ip1").toString(), planAddress(1));
    // Holds for the unusable row as well: the accepted form is stored as typed, even though that
    // run logs only the address error.
    QCOMPARE(settings.value("Test-Quellon 3/TOSIp2").toString(), station);
}

void TestNetSwitchTest::badStoredAddress()
{
    storeAddresses(12);
    QSettings().setValue("Test-Quellon 12/dutip", "node-a");
    makeTest(false, 12, allFeatures);
    m_test->startTest();
    // The bad address has to end the test inside startTest(), with the error as the only log line
    // and before any of the feature steps prompts the operator.
    QCOMPARE(m_finished, 1);
    QCOMPARE(m_log, QStringList({"--> ERROR::Setup: invalid address node-a for DUT IP:"}));
    QCOMPARE(m_dialogs.texts("prompt"), QStringList());
    QCOMPARE(m_test->currentStep(), 0);
}

QTEST_MAIN(TestNetSwitchTest)
#include "tst_net_switchtest.moc"
