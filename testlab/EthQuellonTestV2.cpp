/*
 * Runs the production checks of a switch with the help of a single test station, which sets the
 * port media and carries the traffic test. setupTest() obtains the station's address, after which
 * runStep() follows m_step; a group's counter picks the round, and the judging step passes that
 * counter to nextRound(). Port traffic has no rounds: it is started, fetched and judged in three
 * successive steps, linked by m_haveTraffic.
 */
#include "EthQuellonTestV2.h"

#include "SwitchChecks.h"

#include <QDebug>
#include <climits>

EthQuellonTestV2::EthQuellonTestV2(ArtNetEngine*, int portCount, const CommandLineSwitches& switches)
    : QuellonTestBase(switches, portCount, TotalSteps, TotalSteps)
{
}

void EthQuellonTestV2::clearCounters()
{
    m_led = m_fan = m_button = m_poe = m_speed = 0;
    m_haveTraffic = false;
}

QString EthQuellonTestV2::trafficPage(bool read) const
{
    // Product 52 has separate pages for starting the test and reading its log. For other products
    // one page serves both requests, and the argument makes no difference.
    if (switches().product() == 52)
        return read ? QStringLiteral("/wqtreadlogs.php") : QStringLiteral("/wqttest.php");
    return QStringLiteral("/test.php");
}

void EthQuellonTestV2::runStep()
{
    const CommandLineSwitches& on = switches();
    switch (m_step) {
    case 3:
        if (enterGroup(on.testLed()))
            testLeds();
        break;
    case 4:
        nextRound(m_led, 3);
        break;
    case 5:
        // This group only prompts the operator and has no judging step, so skipping it and
        // completing it both advance by one, not two.
        if (!on.testPsu())
            return advance(1);
        emit updateStepProgress(0, 1);
        if (prompt(QStringLiteral("Test redundant PSU"), QStringLiteral("Test redundant PSU connections")))
            advance(1);
        break;
    case 6:
        if (enterGroup(on.testFan()))
            fanRounds(3, 8000);
        break;
    case 7:
        // Only round 2 is judged, on four fans. fanRounds() is given other values here than for
        // the first generation, so the round checked and the rounds run must be kept in agreement.
        if (m_fan == 2)
            sendLines(SwitchChecks::fanCheck(QString::fromUtf8(m_lastReply), {1, 2, 3, 4}, 4,
                                             on.testFanMinRpm(), on.testFanMaxRpm()));
        nextRound(m_fan, 6);
        break;
    case 8:
        if (enterGroup(on.testReset()))
            testModeButton();
        break;
    case 9:
        checkModeButton();
        break;
    case 10:
        if (enterGroup(on.testPorts()))
            testPortSpeeds();
        break;
    case 11:
        // Rounds 1 and 3 hold port speeds; the replies of rounds 0 and 2 come from the station's
        // media setting and are not reported.
        if (m_speed == 1 || m_speed == 3)
            reportPortSpeeds();
        nextRound(m_speed, 10);
        break;
    case 12:
        // Cleared before the group can be skipped, so step 14 cannot judge a reply that has
        // nothing to do with traffic.
        m_haveTraffic = false;
        if (!enterGroup(on.testPorts()))
            return;
        emit sendText(QStringLiteral("START Port traffic test"));
        postStation(m_station, trafficPage(false), QUrlQuery());
        break;
    case 13:
        if (!enterGroup(on.testPorts()))
            return;
        emit sendText(QStringLiteral("GET Port traffic results"));
        m_haveTraffic = true;
        postStation(m_station, trafficPage(true), QUrlQuery());
        break;
    case 14:
        // Only results fetched by this run are judged.
        if (m_haveTraffic)
            sendLines(SwitchChecks::trafficCheck(QString::fromUtf8(m_lastReply)));
        m_haveTraffic = false;
        m_step = 15;
        emit stepUp();
        break;
    case 15:
        if (enterGroup(on.testPoe()))
            testPoe();
        break;
    case 16:
        // Round 2 is where testPoe() reads the status. The count written to the debug log is the
        // number of fields between bars, which is 1 even for an empty reply.
        if (m_poe == 2) {
            const QString reply = QString::fromUtf8(m_lastReply);
            qDebug() << reply.split(QLatin1Char('|')).size();
            sendLines(SwitchChecks::poePowerCheck(reply, m_ports, 24));
        }
        nextRound(m_poe, 15);
        break;
    default:
        break;
    }
}

void EthQuellonTestV2::setupTest()
{
    // INT_MAX sets no practical upper limit on the ports, since there are no tables by port here.
    // The plan stays empty because only the station needs an address.
    if (!checkPorts(INT_MAX))
        return endAtSetup();
    QVector<PlanAddress> none;
    if (setupAddresses(QStringLiteral("192.168.0.2"), QStringLiteral("Test station"), m_station, none))
        leaveSetup();
}

void EthQuellonTestV2::testLeds()
{
    // Each question concerns the colour set one row earlier, so the row asking for green already
    // carries the values for red. The 6 passed below must equal the number of rows.
    static const LedRound rounds[] = {
        {nullptr, nullptr, nullptr, nullptr, nullptr, "1", "--Testing LEDs switching to override--"},
        {nullptr, nullptr, "1", "1", nullptr, nullptr,
         "Testing LEDs set port link, group and status to green"},
        {"Are all port link, group and status LEDs green?", "--> ERROR::LedTestGreen: FAILED", "0", "2",
         nullptr, nullptr, "Testing LEDs set port link, group and status to red"},
        {"Are all port link, group and status LEDs red? (except the power LED)",
         "--> ERROR::LedtestRed: FAILED", "2", "0", nullptr, nullptr,
         "Testing LEDs set port group LED to blue"},
        {"Are all port group LEDs blue?", "--> ERROR::LedTestBlue: FAILED", "0", nullptr, nullptr, nullptr,
         "Testing LEDs set port LED off"},
        {"Are all port LEDs off? (Except power and status should be green)", "--> ERROR::LedtestOff: FAILED",
         nullptr, nullptr, nullptr, "0", "--Testing LEDs disable override--"},
    };
    ledRounds(rounds, 6, QStringLiteral("/config/qzv"));
}

void EthQuellonTestV2::testModeButton()
{
    emit updateStepProgress(m_button, 3);
    buttonOverrideRound(m_button, QStringLiteral("Button"));
}

void EthQuellonTestV2::checkModeButton()
{
    // The push has to come between override rounds 0 and 1, because the reply of round 1 shows
    // whether the button was seen. The last round has nothing to judge.
    if (m_button == 0) {
        if (!notice(QStringLiteral("BUTTON TEST"), QStringLiteral("Push the Mode button")))
            return;
    } else if (m_button == 1) {
        emit sendText(SwitchChecks::buttonCheck(QString::fromUtf8(m_lastReply), true));
    }
    nextRound(m_button, 8);
}

void EthQuellonTestV2::testPortSpeeds()
{
    if (!portsConnected())
        return;
    // The speeds are read twice, once with the SFP ports set and once with the copper ports, so
    // each reading must directly follow its setting. Round 4 leaves for step 12.
    switch (m_speed) {
    case 0:
        emit sendText(QStringLiteral("Testing port speed, set SFP ports"));
        getStation(m_station, QStringLiteral("/setSFP.php"));
        break;
    case 1:
    case 3:
        getPortSpeeds();
        break;
    case 2:
        emit sendText(QStringLiteral("Testing port speed, set COPPER ports"));
        getStation(m_station, QStringLiteral("/setcopper.php"));
        break;
    default:
        advance(2);
        break;
    }
}

void EthQuellonTestV2::testPoe()
{
    emit updateStepProgress(m_poe, 4);
    // Built on every call but used only in rounds 0 and 3: value 1 switches on, value 2 switches
    // off, where the first generation sends 0. Rounds 1 and 2 wait five seconds and read the
    // status while the ports are still on.
    const QUrlQuery form = poeModeForm(1, m_ports, m_poe == 0 ? QStringLiteral("1") : QStringLiteral("2"));
    switch (m_poe) {
    case 0:
        postPoe(form, QStringLiteral("Testing POE set PoE ON"));
        break;
    case 1:
        startWait(5000);
        break;
    case 2:
        readPoeStatus();
        break;
    case 3:
        postPoe(form, QStringLiteral("Testing POE set PoE OFF"));
        break;
    default:
        advance(2);
        break;
    }
}
