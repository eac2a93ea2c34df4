/*
 * Takes a managed switch through a numbered sequence of production checks, combining page
 * requests, commands to the test stations and questions to the operator. setupTest() settles the
 * addresses; runStep() then acts on m_step, generally in pairs: one step starts a round, the next
 * judges its outcome and hands the group's counter to nextRound(). Within a group the counter
 * selects the round, and a finished group typically leaves by advance(2), past its judging step.
 * Replies arrive in the shared m_lastReply, so they must be judged before a later request replaces
 * them.
 */
#include "EthQuellonTest.h"

#include "SwitchChecks.h"
#include "TestLabDialogs.h"

namespace {
// Indexed by port, and tied to the interface table below. The last part of an address tells
// station and interface: 1 to 4 belong to station 0, 5 to 8 to station 1, 9 to 12 to station 2 and
// 13 to 16 to station 3, each group running from eth0.2 to eth0.5. That is why index 8 has 10 and
// eth0.3 while index 10 has 9 and eth0.2.
const char* const planAddresses[EthQuellonTest::MaximumPorts] = {
    "192.168.0.1",  "192.168.0.5",  "192.168.0.2",  "192.168.0.6",  "192.168.0.3", "192.168.0.7",
    "192.168.0.4",  "192.168.0.8",  "192.168.0.10", "192.168.0.13", "192.168.0.9", "192.168.0.14",
    "192.168.0.11", "192.168.0.15", "192.168.0.12", "192.168.0.16"};
// Neighbours such as 0 and 1 share a name but sit on different stations by stationOf(). Within one
// station no interface occurs twice, so station and interface together identify the port.
const char* const interfaces[EthQuellonTest::MaximumPorts] = {
    "eth0.2", "eth0.2", "eth0.3", "eth0.3", "eth0.4", "eth0.4", "eth0.5", "eth0.5",
    "eth0.3", "eth0.2", "eth0.2", "eth0.3", "eth0.4", "eth0.4", "eth0.5", "eth0.5"};
} // namespace

EthQuellonTest::EthQuellonTest(ArtNetEngine*, int portCount, const CommandLineSwitches& switches,
                               const QString& interfaceAddress)
    : QuellonTestBase(switches, portCount, TotalSteps, TotalSteps), m_interfaceAddress(interfaceAddress),
      m_stations(StationCount)
{
}

QString EthQuellonTest::defaultAddress(int index)
{
    return index >= 0 && index < MaximumPorts ? QString::fromLatin1(planAddresses[index]) : QString();
}

QString EthQuellonTest::interfaceName(int index)
{
    return index >= 0 && index < MaximumPorts ? QString::fromLatin1(interfaces[index]) : QString();
}

QString EthQuellonTest::pingCommand(int i, int j, const QString& target)
{
    // The trailing & runs the ping in the background, so the command need not last as long as the
    // ping. For i = 3 and j = 4 it uses eth0.3 and writes /tmp/test4_5, a name readPings() builds
    // again and which must stay the same in both. -w 8 ends the ping after eight seconds even if
    // the 5000 packets are not through, and -q leaves out the line per packet.
    return QStringLiteral("/usr/bin/ping -I %1 -i 0.0001 -c 5000 -w 8 -q %2 > /tmp/test%3_%4 &")
        .arg(interfaceName(i), target)
        .arg(i + 1)
        .arg(j + 1);
}

void EthQuellonTest::clearCounters()
{
    // The counters are round numbers: one left over from an earlier run would make its group start
    // midway. The result flags go too, so that old traffic cannot count as a pass.
    m_led = m_psu = m_fan = m_reset = m_i2c = m_traffic = m_poe = 0;
    for (auto& row : m_results)
        row[0] = row[1] = false;
}

void EthQuellonTest::runStep()
{
    const CommandLineSwitches& on = switches();
    switch (m_step) {
    case 3:
        // Product 55 has its own LED and fan rounds. Steps 7 and 8 must choose by the same product
        // test, because both fan variants count in m_fan but give its rounds different meanings.
        if (enterGroup(on.testLed()))
            on.product() == 55 ? testLedsMa() : testLeds();
        break;
    case 4:
        nextRound(m_led, 3);
        break;
    case 5:
        if (enterGroup(on.testPsu()))
            testRedundantPsu();
        break;
    case 6:
        nextRound(m_psu, 5);
        break;
    case 7:
        if (enterGroup(on.testFan()))
            on.product() == 55 ? testFansMa() : fanRounds(2, 3000);
        break;
    case 8:
        on.product() == 55 ? checkFansMa() : checkFans();
        break;
    case 9:
        if (enterGroup(on.testReset()))
            testResetButton();
        break;
    case 10:
        checkResetButton();
        break;
    case 11:
        if (enterGroup(on.testPorts()))
            requestPortSpeeds();
        break;
    case 12:
        reportPortSpeeds();
        // This group has a single round, so the next step is set directly instead of through
        // nextRound(). Dropping the reply keeps the port speeds from being read by a later step.
        m_lastReply.clear();
        m_step = 13;
        emit stepUp();
        break;
    case 13:
        if (enterGroup(on.testI2c()))
            testI2c();
        break;
    case 14:
        nextRound(m_i2c, 13);
        break;
    case 15:
        if (enterGroup(on.testPorts()))
            startPings();
        break;
    case 16:
        nextRound(m_traffic, 15);
        break;
    case 17:
        if (enterGroup(on.testPorts()))
            readPings();
        break;
    case 18:
        checkTraffic();
        break;
    case 19:
        if (enterGroup(on.testPoe()))
            testPoe();
        break;
    case 20:
        // Round 4 is the one in which testPoe() reads the PoE status, so only then is the reply a
        // power reading. The 10 matches ports 1 to 10, which testPoe() switches on.
        if (m_poe == 4)
            sendLines(SwitchChecks::poePowerCheck(QString::fromUtf8(m_lastReply), m_ports, 10));
        nextRound(m_poe, 19);
        break;
    default:
        break;
    }
}

void EthQuellonTest::setupTest()
{
    if (!checkPorts(MaximumPorts))
        return endAtSetup();
    // The hosts behind the ports, then the test stations.
    QVector<PlanAddress> plan;
    // Two neighbouring ports share the fourth value and differ in the fifth: i = 4 gives 3 and 0,
    // i = 5 gives 3 and 2. The host starts out null and is read back from the plan after
    // setupAddresses().
    for (int i = 0; i < m_ports; ++i)
        plan.append({QStringLiteral("ip%1").arg(i), defaultAddress(i), QStringLiteral("IP %1").arg(i + 1),
                     i / 2 + 1, 2 * (i % 2), QHostAddress()});
    for (int t = 0; t < StationCount; ++t)
        plan.append({QStringLiteral("TOSIp%1").arg(t), QStringLiteral("10.0.0.%1").arg(t + 1),
                     QStringLiteral("TOS IP %1").arg(t), m_ports + t + 1, 0, QHostAddress()});
    // The second host takes over the fourth part of the interface address, so an interface ending
    // in .42 gives a second host ending in .42.
    const QString second = QStringLiteral("192.168.1.%1").arg(m_interfaceAddress.section('.', 3, 3));
    if (!setupAddresses(second, QStringLiteral("Second host"), m_secondHost, plan))
        return;
    m_ipPlan.resize(m_ports);
    for (int i = 0; i < m_ports; ++i)
        m_ipPlan[i] = plan.at(i).host;
    // The stations were appended after the hosts, hence the offset: with 12 ports, station 0 is
    // entry 12. Changing the order in which the plan is filled would mix up hosts and stations.
    for (int t = 0; t < StationCount; ++t)
        m_stations[t] = plan.at(m_ports + t).host;
    for (int i = 0; i < m_ports; ++i)
        emit sendText(QStringLiteral("IP settings -> IP %1: %2").arg(i).arg(m_ipPlan.at(i).toString()));
    leaveSetup();
}

void EthQuellonTest::testLeds()
{
    // A row's question is about the state set by the row before it: the row that asks for green
    // also carries the values for orange. The first row therefore has no question, and the last
    // one sets no colour but ends the override. Rows cannot be moved singly, and the count given
    // to ledRounds() must follow the table.
    static const LedRound rounds[] = {
        {nullptr, nullptr, nullptr, nullptr, nullptr, "1", "--Testing LEDs switching to override--"},
        {nullptr, nullptr, "5", "1", nullptr, nullptr, "Testing LEDs set port link to green"},
        {"Are all port link LEDs green?", "--> ERROR::LedTestGreen: FAILED", "1", "3", nullptr, nullptr,
         "Testing LEDs set port link to orange"},
        {"Are all port link LEDs orange?", "--> ERROR::LedtestOrange: FAILED", "2", "0", nullptr, nullptr,
         "Testing LEDs set port Drovix to blue"},
        {"Are all port Drovix LEDs blue?", "--> ERROR::LedTestBlue: FAILED", "8", nullptr, nullptr, nullptr,
         "Testing LEDs set port PoE to orange"},
        {"Are all port PoE LEDs orange?", "--> ERROR::LedTestPoe: FAILED", "0", nullptr, nullptr, nullptr,
         "Testing LEDs set port LED off"},
        {"Are all port LEDs off?", "--> ERROR::LedtestOff: FAILED", nullptr, nullptr, nullptr, "0",
         "--Testing LEDs disable override--"},
    };
    ledRounds(rounds, 7, QStringLiteral("/config/qzv"));
}

void EthQuellonTest::testLedsMa()
{
    // Chained like the table in testLeds(), but with red instead of orange and without Drovix and
    // PoE rows. The second colour value sits in the fifth place here, not the fourth.
    static const LedRound rounds[] = {
        {nullptr, nullptr, nullptr, nullptr, nullptr, "1", "--Testing LEDs switching to override--"},
        {nullptr, nullptr, "9", nullptr, "1", nullptr,
         "Testing LEDs set port link, group and status to green"},
        {"Are all port link, group and status LEDs green?", "--> ERROR::LedTestGreen: FAILED", "6", nullptr,
         "0", nullptr, "Testing LEDs set port link, group and status to red"},
        {"Are all port link, group and status LEDs red? (except the power LED)",
         "--> ERROR::LedtestRed: FAILED", "16", nullptr, "1", nullptr,
         "Testing LEDs set port group LED to blue"},
        {"Are all port group LEDs blue?", "--> ERROR::LedTestBlue: FAILED", "0", nullptr, "1", nullptr,
         "Testing LEDs set port LED off"},
        {"Are all port LEDs off? (Except power and status should be green)", "--> ERROR::LedtestOff: FAILED",
         nullptr, nullptr, nullptr, "0", "--Testing LEDs disable override--"},
    };
    ledRounds(rounds, 6, QStringLiteral("/config/ma_led_test"));
}

void EthQuellonTest::testRedundantPsu()
{
    // Three passes of four rounds, 0 to 3, 5 to 8 and 10 to 13, request two pages and compare each
    // reply in the round after its request. Rounds 4 and 9 lie between them and have the operator
    // change the cabling, so each pass sees a different supply state.
    emit updateStepProgress(m_psu, 14);
    // With the PoE test selected, rounds 6 and 11 both expect 1 and 1; without it they expect 0
    // and 1, then 0 and 0. Round 1 expects 0 and 1 either way.
    const int e = switches().testPoe() ? 1 : 0;
    const QString reply = QString::fromUtf8(m_lastReply);
    QString error;
    switch (m_psu) {
    case 0:
    case 5:
    case 10:
        getPage(QStringLiteral("/config/poe_config"));
        emit showMessage(QStringLiteral("Testing redundant PSU"), 3000);
        return;
    case 2:
    case 7:
    case 12:
        getPage(QStringLiteral("/config/switchpower"));
        emit showMessage(QStringLiteral("Testing redundant PSU"), 3000);
        return;
    case 4:
        if (notice(QStringLiteral("RPSU TEST"),
                   QStringLiteral("connect both RPSU connections for PoE and PSU")))
            advance(1);
        return;
    case 9:
        if (notice(QStringLiteral("RPSU TEST"), QStringLiteral("Disconnect Mains")))
            advance(1);
        return;
    case 1:
        error = SwitchChecks::poeConfigReadBack(reply, 0, 1, m_psu);
        break;
    case 6:
        error = SwitchChecks::poeConfigReadBack(reply, e, 1, m_psu);
        break;
    case 11:
        error = SwitchChecks::poeConfigReadBack(reply, e, e, m_psu);
        break;
    case 3:
        error = SwitchChecks::switchPowerReadBack(reply, 0, m_psu);
        break;
    case 8:
        error = SwitchChecks::switchPowerReadBack(reply, 1, m_psu);
        break;
    case 13:
        error = SwitchChecks::switchPowerReadBack(reply, 2, m_psu);
        break;
    default:
        return advance(2);
    }
    if (!error.isEmpty())
        emit sendText(error);
    // A comparing round sends no request, so it counts itself and leaves m_step at 5; the request
    // and notice rounds are counted at step 6 instead.
    m_lastReply.clear();
    ++m_psu;
    emit stepUp();
}

void EthQuellonTest::checkFans()
{
    if (m_fan == 2) {
        // Product 36 is judged on fan 2 alone, the others on fans 1 and 2. Rounds other than 2 are
        // just counted.
        const QList<int> tested = switches().product() == 36 ? QList<int>{2} : QList<int>{1, 2};
        sendLines(SwitchChecks::fanCheck(QString::fromUtf8(m_lastReply), tested, 2,
                                         switches().testFanMinRpm(), switches().testFanMaxRpm()));
        m_lastReply.clear();
    }
    nextRound(m_fan, 7);
}

void EthQuellonTest::testFansMa()
{
    emit updateStepProgress(m_fan, 4);
    const QString page = QStringLiteral("/config/ma_fan");
    // Rounds 0 and 2 set the fan mode, rounds 1 and 3 read the page. The pause before reading
    // gives fans and temperatures three seconds to follow the new mode.
    switch (m_fan) {
    case 0:
    case 2:
        emit sendText(m_fan == 0 ? QStringLiteral("Set Fans to Full") : QStringLiteral("Set Fans to Auto"));
        postPage(page, formQuery({{QStringLiteral("mode"),
                                   m_fan == 0 ? QStringLiteral("full") : QStringLiteral("auto")}}));
        break;
    case 1:
    case 3:
        emit sendText(QStringLiteral("GET Temps"));
        pause(3000);
        getPage(page);
        break;
    default:
        advance(2);
        break;
    }
}

void EthQuellonTest::checkFansMa()
{
    if (m_fan == 1) {
        // The run can change while the question is open. Comparing the generation taken beforehand
        // discards an answer that belongs to an earlier run, before it reports an error or moves
        // the new run's counter.
        const int run = generation();
        const TestLabDialogs::Button answer = TestLabDialogs::runWarningQuestion(
            QStringLiteral("FAN TEST"), QStringLiteral("Are both fans running?"));
        if (run != generation())
            return;
        if (answer != TestLabDialogs::Yes)
            emit sendText(QStringLiteral("--> ERROR::FanTest Full: Fans not running"));
    }
    if (m_fan == 1 || m_fan == 3) {
        emit sendText(SwitchChecks::fanTemperatures(QString::fromUtf8(m_lastReply)));
        m_lastReply.clear();
    }
    nextRound(m_fan, 7);
}

void EthQuellonTest::testResetButton()
{
    emit updateStepProgress(m_reset, 4);
    // Round 0 is taken by the version request, so the override rounds start one later: m_reset 1
    // is override round 0.
    if (m_reset != 0)
        return buttonOverrideRound(m_reset - 1, QStringLiteral("Reset"));
    emit sendText(QStringLiteral("Checking version"));
    getPage(QStringLiteral("/stat/sys"));
}

void EthQuellonTest::checkResetButton()
{
    const QString reply = QString::fromUtf8(m_lastReply);
    if (m_reset == 0) {
        bool found = false;
        const QString version = SwitchChecks::firmwareVersion(reply, &found);
        if (found)
            emit sendText(QStringLiteral("Version v%1").arg(version));
        m_lastReply.clear();
        // Counting here as well as in nextRound() skips round 1, and with it override round 0. The
        // operator is asked now because the notice of round 1 is skipped too, and round 2 judges
        // the button as for other versions.
        if (found && version == QLatin1String("2.3.0")) {
            // This firmware has no override of the button: it is read at once.
            ++m_reset;
            if (!notice(QStringLiteral("RESET TEST"), QStringLiteral("Push the RESET button")))
                return;
        }
    } else if (m_reset == 1) {
        if (!notice(QStringLiteral("RESET TEST"), QStringLiteral("Push the RESET button")))
            return;
    } else if (m_reset == 2) {
        emit sendText(SwitchChecks::buttonCheck(reply, false));
        m_lastReply.clear();
    }
    nextRound(m_reset, 9);
}

void EthQuellonTest::requestPortSpeeds()
{
    if (portsConnected())
        getPortSpeeds();
}

void EthQuellonTest::testI2c()
{
    emit updateStepProgress(m_i2c, 2);
    const QString page = QStringLiteral("/config/i2c_test");
    // The question about the lit LED waits for round 1, after the request that switches it on. It
    // must come before the request that switches it off, or the operator would be asked about a
    // dark LED.
    if (m_i2c == 0) {
        postPage(page, formQuery({{QStringLiteral("state"), QStringLiteral("1")}}));
        emit sendText(QStringLiteral("Testing I2C set LED ON"));
    } else if (m_i2c == 1) {
        if (!question(QStringLiteral("I2C test"), QStringLiteral("Is the I2C LED On?"),
                      QStringLiteral("--> ERROR::I2cTest: FAILED")))
            return;
        postPage(page, formQuery({{QStringLiteral("state"), QStringLiteral("0")}}));
        emit sendText(QStringLiteral("Testing I2C set LED OFF"));
    } else {
        advance(2);
    }
}

void EthQuellonTest::startPings()
{
    const int i = m_traffic;
    emit updateStepProgress(i, m_ports);
    if (i >= m_ports) {
        // The pings still run in the background, so the results are read after a wait of five
        // seconds. Step 16 is set first so that the wait leads on to step 17 rather than back
        // through the round count, and m_traffic restarts at 0 because readPings() uses the same
        // counter.
        m_step = 16;
        m_traffic = 0;
        m_lastReply.clear();
        startWait(5000);
        return;
    }
    // The ports form a ring: with 12 ports, index 11 pings index 0. The command goes to the
    // sender's station, for index 9 station 3.
    const int j = nextPort(i);
    postStation(m_stations.at(stationOf(i)), QStringLiteral("/cgi-bin/command.cgi"),
                formQuery({{QStringLiteral("cmd"), pingCommand(i, j, m_ipPlan.at(j).toString())},
                           {QStringLiteral("run"), QStringLiteral("run")}}));
}

void EthQuellonTest::readPings()
{
    const int i = m_traffic;
    emit updateStepProgress(i, m_ports);
    if (i >= m_ports)
        return advance(2);
    const int j = nextPort(i);
    // The result file lies on the station that ran the ping, so station and file name must be
    // derived exactly as in startPings().
    postStation(
        m_stations.at(stationOf(i)), QStringLiteral("/cgi-bin/read.cgi"),
        formQuery({{QStringLiteral("file"), QStringLiteral("/tmp/test%1_%2").arg(i + 1).arg(j + 1)}}));
}

void EthQuellonTest::checkTraffic()
{
    const int i = m_traffic;
    const int j = nextPort(i);
    // A ping involves two ports, and the column keeps a port's two pings apart: ping 4 fills
    // column 0 of rows 4 and 5, ping 5 column 1 of rows 5 and 6. With an odd count such as 13,
    // ping 12 writes to the spare row 13 instead of row 0, so it does not overwrite what ping 0
    // found for the first port.
    const int c = i % 2;
    const int r = i % 2 == 1 ? j : i + 1;
    SwitchChecks::readPingLoss(QString::fromUtf8(m_lastReply), m_results[i][c], m_results[r][c]);
    m_lastReply.clear();
    if (i + 1 == m_ports) {
        for (int p = 1; p <= m_ports; ++p) {
            // One good ping is enough. If index 5 is dead, pings 4 and 5 fail, yet index 4 still
            // passes through ping 3 and index 6 through ping 6, so only the dead port is reported.
            if (m_results[p - 1][0] || m_results[p - 1][1])
                emit sendText(QStringLiteral("Port %1: Traffic OK").arg(p));
            else
                emit sendText(QStringLiteral("--> ERROR::DataTest: Port %1: Traffic error").arg(p));
        }
    }
    nextRound(m_traffic, 17);
}

void EthQuellonTest::testPoe()
{
    emit updateStepProgress(m_poe, 6);
    // Power is switched on in two halves with a second between them, then given five seconds
    // before round 4 reads the status. Switching off comes after that reading, as it would
    // otherwise show unpowered ports.
    switch (m_poe) {
    case 0:
        postPoe(poeModeForm(1, 5, QStringLiteral("1")), QStringLiteral("Testing POE set PoE ON port 1 - 5"));
        break;
    case 1:
        startWait(1000);
        break;
    case 2:
        postPoe(poeModeForm(6, 10, QStringLiteral("1")),
                QStringLiteral("Testing POE set PoE ON port 6 - 10"));
        break;
    case 3:
        startWait(5000);
        break;
    case 4:
        readPoeStatus();
        break;
    case 5:
        postPoe(poeModeForm(1, 10, QStringLiteral("0")), QStringLiteral("Testing POE set PoE OFF"));
        break;
    default:
        advance(2);
        break;
    }
}
