#include "EthQuellonTest.h"

#include "SwitchChecks.h"
#include "TestLabDialogs.h"

#include <QSettings>

namespace {
const char* const planAddresses[EthQuellonTest::MaximumPorts] = {
    "192.168.0.1",  "192.168.0.5",  "192.168.0.2",  "192.168.0.6",  "192.168.0.3", "192.168.0.7",
    "192.168.0.4",  "192.168.0.8",  "192.168.0.10", "192.168.0.13", "192.168.0.9", "192.168.0.14",
    "192.168.0.11", "192.168.0.15", "192.168.0.12", "192.168.0.16"};
const char* const interfaces[EthQuellonTest::MaximumPorts] = {
    "eth0.2", "eth0.2", "eth0.3", "eth0.3", "eth0.4", "eth0.4", "eth0.5", "eth0.5",
    "eth0.3", "eth0.2", "eth0.2", "eth0.3", "eth0.4", "eth0.4", "eth0.5", "eth0.5"};

QUrlQuery form(std::initializer_list<std::pair<QString, QString>> items)
{
    QUrlQuery query;
    for (const auto& item : items)
        query.addQueryItem(item.first, item.second);
    return query;
}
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
    return QStringLiteral("/usr/bin/ping -I %1 -i 0.0001 -c 5000 -w 8 -q %2 > /tmp/test%3_%4 &")
        .arg(interfaceName(i), target)
        .arg(i + 1)
        .arg(j + 1);
}

void EthQuellonTest::clearCounters()
{
    m_led = m_psu = m_fan = m_reset = m_i2c = m_traffic = m_poe = 0;
    for (auto& row : m_results)
        row[0] = row[1] = false;
}

void EthQuellonTest::runStep()
{
    const CommandLineSwitches& on = switches();
    switch (m_step) {
    case 0:
        setupTest();
        break;
    case 1:
        disconnectProgrammerStep();
        break;
    case 2:
        serialConsoleStep();
        break;
    case 3:
        if (!on.testLed())
            return advance(2);
        on.product() == 55 ? testLedsMa() : testLeds();
        break;
    case 4:
        ++m_led;
        m_step = 3;
        emit stepUp();
        break;
    case 5:
        if (!on.testPsu())
            return advance(2);
        testRedundantPsu();
        break;
    case 6:
        ++m_psu;
        m_step = 5;
        emit stepUp();
        break;
    case 7:
        if (!on.testFan())
            return advance(2);
        on.product() == 55 ? testFansMa() : testFans();
        break;
    case 8:
        on.product() == 55 ? checkFansMa() : checkFans();
        break;
    case 9:
        if (!on.testReset())
            return advance(2);
        testResetButton();
        break;
    case 10:
        checkResetButton();
        break;
    case 11:
        if (!on.testPorts())
            return advance(2);
        requestPortSpeeds();
        break;
    case 12:
        for (const QString& line : SwitchChecks::portSpeedCheck(QString::fromUtf8(m_lastReply), m_ports))
            emit sendText(line);
        m_lastReply.clear();
        m_step = 13;
        emit stepUp();
        break;
    case 13:
        if (!on.testI2c())
            return advance(2);
        testI2c();
        break;
    case 14:
        ++m_i2c;
        m_step = 13;
        emit stepUp();
        break;
    case 15:
        if (!on.testPorts())
            return advance(2);
        startPings();
        break;
    case 16:
        ++m_traffic;
        m_step = 15;
        emit stepUp();
        break;
    case 17:
        if (!on.testPorts())
            return advance(2);
        readPings();
        break;
    case 18:
        checkTraffic();
        break;
    case 19:
        if (!on.testPoe())
            return advance(2);
        testPoe();
        break;
    case 20:
        if (m_poe == 4) {
            for (const QString& line :
                 SwitchChecks::poePowerCheck(QString::fromUtf8(m_lastReply), m_ports, 10))
                emit sendText(line);
        }
        ++m_poe;
        m_step = 19;
        emit stepUp();
        break;
    default:
        break;
    }
}

void EthQuellonTest::setupTest()
{
    if (!checkPorts(MaximumPorts))
        return endAtSetup();
    const CommandLineSwitches& on = switches();
    const bool haveIp1 = !on.ip1().isEmpty();
    const bool haveIp2 = !on.ip2().isEmpty();
    QSettings settings;
    settings.beginGroup(QStringLiteral("Test-Quellon %1").arg(m_ports));
    QString dut = haveIp1 ? on.ip1()
                          : settings.value(QStringLiteral("dutip"), QStringLiteral("192.168.1.1")).toString();
    QString second =
        haveIp2 ? on.ip2()
                : settings
                      .value(QStringLiteral("secip"),
                             QStringLiteral("192.168.1.%1").arg(m_interfaceAddress.section('.', 3, 3)))
                      .toString();
    QStringList stations;
    for (int t = 0; t < StationCount; ++t)
        stations << settings.value(QStringLiteral("TOSIp%1").arg(t), QStringLiteral("10.0.0.%1").arg(t + 1))
                        .toString();
    QStringList plan;
    for (int i = 0; i < m_ports; ++i)
        plan << settings.value(QStringLiteral("ip%1").arg(i), defaultAddress(i)).toString();

    if (!(on.testNoIps() && haveIp1)) {
        emit showMessage(QStringLiteral("Setting IP addresses"), 3000);
        emit updateStepProgress(1, 2);
        TestLabDialogs::Form form;
        form.title = QStringLiteral("Test-Quellon %1").arg(m_ports);
        if (!haveIp1)
            form.fields.append({QStringLiteral("DUT IP:"), dut, 0, 0, true});
        if (!haveIp2)
            form.fields.append({QStringLiteral("Sec IP:"), second, 0, 2, true});
        if (!on.testNoIps()) {
            for (int m = 0; m < m_ports; ++m)
                form.fields.append(
                    {QStringLiteral("IP %1").arg(m + 1), plan.at(m), m / 2 + 1, 2 * (m % 2), true});
            for (int t = 0; t < StationCount; ++t)
                form.fields.append(
                    {QStringLiteral("TOS IP %1").arg(t), stations.at(t), m_ports + t + 1, 0, true});
        }
        const int run = generation();
        const bool accepted = TestLabDialogs::runSetupForm(form);
        if (run != generation())
            return;
        if (accepted) {
            for (const TestLabDialogs::Field& field : qAsConst(form.fields)) {
                if (field.label == QLatin1String("DUT IP:"))
                    dut = field.value;
                else if (field.label == QLatin1String("Sec IP:"))
                    second = field.value;
                else if (field.label.startsWith(QLatin1String("TOS IP ")))
                    stations[field.label.mid(7).toInt()] = field.value;
                else
                    plan[field.label.mid(3).toInt() - 1] = field.value;
            }
        }
    }
    settings.setValue(QStringLiteral("dutip"), dut);
    settings.setValue(QStringLiteral("secip"), second);
    for (int i = 0; i < m_ports; ++i)
        settings.setValue(QStringLiteral("ip%1").arg(i), plan.at(i));
    for (int t = 0; t < StationCount; ++t)
        settings.setValue(QStringLiteral("TOSIp%1").arg(t), stations.at(t));
    settings.endGroup();

    // Nothing is sent unless every address names one host.
    m_dut = takeAddress(dut, haveIp1 ? QStringLiteral("-ip1") : QStringLiteral("DUT IP:"));
    m_secondHost = m_dut.isNull()
                       ? QHostAddress()
                       : takeAddress(second, haveIp2 ? QStringLiteral("-ip2") : QStringLiteral("Sec IP:"));
    bool valid = !m_dut.isNull() && !m_secondHost.isNull();
    m_ipPlan.resize(m_ports);
    for (int i = 0; valid && i < m_ports; ++i) {
        m_ipPlan[i] = takeAddress(plan.at(i), QStringLiteral("IP %1").arg(i + 1));
        valid = !m_ipPlan.at(i).isNull();
    }
    for (int t = 0; valid && t < StationCount; ++t) {
        m_stations[t] = takeAddress(stations.at(t), QStringLiteral("TOS IP %1").arg(t));
        valid = !m_stations.at(t).isNull();
    }
    if (!valid)
        return endAtSetup();

    emit sendText(QStringLiteral("IP settings -> Quellon IP: %1").arg(m_dut.toString()));
    emit sendText(QStringLiteral("IP settings -> Second host IP: %1").arg(m_secondHost.toString()));
    for (int i = 0; i < m_ports; ++i)
        emit sendText(QStringLiteral("IP settings -> IP %1: %2").arg(i).arg(m_ipPlan.at(i).toString()));
    emit updateStepProgress(2, 2);
    m_step = 1;
    emit stepUp();
}

void EthQuellonTest::testLeds()
{
    struct Row
    {
        const char* question;
        const char* failure;
        const char* port;
        const char* group;
        const char* override;
        const char* line;
    };
    static const Row rows[] = {
        {nullptr, nullptr, nullptr, nullptr, "1", "--Testing LEDs switching to override--"},
        {nullptr, nullptr, "5", "1", nullptr, "Testing LEDs set port link to green"},
        {"Are all port link LEDs green?", "--> ERROR::LedTestGreen: FAILED", "1", "3", nullptr,
         "Testing LEDs set port link to orange"},
        {"Are all port link LEDs orange?", "--> ERROR::LedtestOrange: FAILED", "2", "0", nullptr,
         "Testing LEDs set port Drovix to blue"},
        {"Are all port Drovix LEDs blue?", "--> ERROR::LedTestBlue: FAILED", "8", nullptr, nullptr,
         "Testing LEDs set port PoE to orange"},
        {"Are all port PoE LEDs orange?", "--> ERROR::LedTestPoe: FAILED", "0", nullptr, nullptr,
         "Testing LEDs set port LED off"},
        {"Are all port LEDs off?", "--> ERROR::LedtestOff: FAILED", nullptr, nullptr, "0",
         "--Testing LEDs disable override--"},
    };
    emit updateStepProgress(m_led, 7);
    if (m_led >= 7)
        return advance(2);
    const Row& row = rows[m_led];
    if (row.question &&
        !question(QStringLiteral("LED test"), QLatin1String(row.question), QLatin1String(row.failure)))
        return;
    QUrlQuery query;
    if (row.override)
        query.addQueryItem(QStringLiteral("override"), QLatin1String(row.override));
    if (row.port) {
        for (int p = 0; p < m_portCount; ++p)
            query.addQueryItem(QStringLiteral("port_%1").arg(p), QLatin1String(row.port));
    }
    if (row.group) {
        for (const char* item : {"poe", "status", "redundancy", "psu"})
            query.addQueryItem(QLatin1String(item), QLatin1String(row.group));
    }
    emit sendText(QLatin1String(row.line));
    postPage(QStringLiteral("/config/qzv"), query);
}

void EthQuellonTest::testLedsMa()
{
    struct Row
    {
        const char* question;
        const char* failure;
        const char* port;
        const char* status;
        const char* override;
        const char* line;
    };
    static const Row rows[] = {
        {nullptr, nullptr, nullptr, nullptr, "1", "--Testing LEDs switching to override--"},
        {nullptr, nullptr, "9", "1", nullptr, "Testing LEDs set port link, group and status to green"},
        {"Are all port link, group and status LEDs green?", "--> ERROR::LedTestGreen: FAILED", "6", "0",
         nullptr, "Testing LEDs set port link, group and status to red"},
        {"Are all port link, group and status LEDs red? (except the power LED)",
         "--> ERROR::LedtestRed: FAILED", "16", "1", nullptr, "Testing LEDs set port group LED to blue"},
        {"Are all port group LEDs blue?", "--> ERROR::LedTestBlue: FAILED", "0", "1", nullptr,
         "Testing LEDs set port LED off"},
        {"Are all port LEDs off? (Except power and status should be green)", "--> ERROR::LedtestOff: FAILED",
         nullptr, nullptr, "0", "--Testing LEDs disable override--"},
    };
    emit updateStepProgress(m_led, 6);
    if (m_led >= 6)
        return advance(2);
    const Row& row = rows[m_led];
    if (row.question &&
        !question(QStringLiteral("LED test"), QLatin1String(row.question), QLatin1String(row.failure)))
        return;
    QUrlQuery query;
    if (row.override)
        query.addQueryItem(QStringLiteral("override"), QLatin1String(row.override));
    if (row.port) {
        for (int p = 0; p < m_portCount; ++p)
            query.addQueryItem(QStringLiteral("port_%1").arg(p), QLatin1String(row.port));
    }
    if (row.status)
        query.addQueryItem(QStringLiteral("status"), QLatin1String(row.status));
    emit sendText(QLatin1String(row.line));
    postPage(QStringLiteral("/config/ma_led_test"), query);
}

void EthQuellonTest::testRedundantPsu()
{
    emit updateStepProgress(m_psu, 14);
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
    m_lastReply.clear();
    ++m_psu;
    emit stepUp();
}

void EthQuellonTest::testFans()
{
    emit updateStepProgress(m_fan, 5);
    const QString page = QStringLiteral("/config/qzv");
    switch (m_fan) {
    case 0:
        pause(1000);
        emit sendText(QStringLiteral("--Testing Fans switching to override--"));
        postPage(page, form({{QStringLiteral("override"), QStringLiteral("1")}}));
        break;
    case 1:
        emit sendText(QStringLiteral("Set Fans to 60%"));
        postPage(page, form({{QStringLiteral("pwm_1"), QStringLiteral("60")},
                             {QStringLiteral("pwm_2"), QStringLiteral("60")}}));
        break;
    case 2:
        emit sendText(QStringLiteral("GET Fans"));
        pause(3000);
        getPage(page);
        break;
    case 3:
        emit sendText(QStringLiteral("Set Fans off"));
        postPage(page, form({{QStringLiteral("pwm_1"), QStringLiteral("0")},
                             {QStringLiteral("pwm_2"), QStringLiteral("0")}}));
        break;
    case 4:
        emit sendText(QStringLiteral("--Testing Fans switching override off--"));
        postPage(page, form({{QStringLiteral("override"), QStringLiteral("0")}}));
        break;
    default:
        advance(2);
        break;
    }
}

void EthQuellonTest::checkFans()
{
    if (m_fan == 2) {
        const QList<int> tested = switches().product() == 36 ? QList<int>{2} : QList<int>{1, 2};
        for (const QString& line :
             SwitchChecks::fanCheck(QString::fromUtf8(m_lastReply), tested, 2, switches().testFanMinRpm(),
                                    switches().testFanMaxRpm()))
            emit sendText(line);
        m_lastReply.clear();
    }
    ++m_fan;
    m_step = 7;
    emit stepUp();
}

void EthQuellonTest::testFansMa()
{
    emit updateStepProgress(m_fan, 4);
    const QString page = QStringLiteral("/config/ma_fan");
    switch (m_fan) {
    case 0:
    case 2:
        emit sendText(m_fan == 0 ? QStringLiteral("Set Fans to Full") : QStringLiteral("Set Fans to Auto"));
        postPage(page, form({{QStringLiteral("mode"),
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
        const int run = generation();
        const TestLabDialogs::Button answer =
            TestLabDialogs::runQuestion(QStringLiteral("FAN TEST"), QStringLiteral("Are both fans running?"));
        if (run != generation())
            return;
        if (answer != TestLabDialogs::Yes)
            emit sendText(QStringLiteral("--> ERROR::FanTest Full: Fans not running"));
    }
    if (m_fan == 1 || m_fan == 3) {
        emit sendText(SwitchChecks::fanTemperatures(QString::fromUtf8(m_lastReply)));
        m_lastReply.clear();
    }
    ++m_fan;
    m_step = 7;
    emit stepUp();
}

void EthQuellonTest::testResetButton()
{
    emit updateStepProgress(m_reset, 4);
    const QString page = QStringLiteral("/config/qzv");
    switch (m_reset) {
    case 0:
        emit sendText(QStringLiteral("Checking version"));
        getPage(QStringLiteral("/stat/sys"));
        break;
    case 1:
        pause(1000);
        postPage(page, form({{QStringLiteral("override"), QStringLiteral("1")}}));
        emit sendText(QStringLiteral("--Testing Reset switching to override--"));
        break;
    case 2:
        emit sendText(QStringLiteral("GET Reset state"));
        getPage(page);
        break;
    case 3:
        postPage(page, form({{QStringLiteral("override"), QStringLiteral("0")}}));
        emit sendText(QStringLiteral("--Testing Reset switching override off--"));
        break;
    default:
        advance(2);
        break;
    }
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
    ++m_reset;
    m_step = 9;
    emit stepUp();
}

void EthQuellonTest::requestPortSpeeds()
{
    emit updateStepProgress(0, 1);
    if (!notice(QStringLiteral("PORT TEST"), QStringLiteral("Make sure all ports are connected!")))
        return;
    emit sendText(QStringLiteral("GET Port speeds"));
    getPage(QStringLiteral("/config/ports"));
}

void EthQuellonTest::testI2c()
{
    emit updateStepProgress(m_i2c, 2);
    const QString page = QStringLiteral("/config/i2c_test");
    if (m_i2c == 0) {
        postPage(page, form({{QStringLiteral("state"), QStringLiteral("1")}}));
        emit sendText(QStringLiteral("Testing I2C set LED ON"));
    } else if (m_i2c == 1) {
        if (!question(QStringLiteral("I2C test"), QStringLiteral("Is the I2C LED On?"),
                      QStringLiteral("--> ERROR::I2cTest: FAILED")))
            return;
        postPage(page, form({{QStringLiteral("state"), QStringLiteral("0")}}));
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
        m_step = 16;
        m_traffic = 0;
        m_lastReply.clear();
        startWait(5000);
        return;
    }
    const int j = nextPort(i);
    postStation(m_stations.at(stationOf(i)), QStringLiteral("/cgi-bin/command.cgi"),
                form({{QStringLiteral("cmd"), pingCommand(i, j, m_ipPlan.at(j).toString())},
                      {QStringLiteral("run"), QStringLiteral("run")}}));
}

void EthQuellonTest::readPings()
{
    const int i = m_traffic;
    emit updateStepProgress(i, m_ports);
    if (i >= m_ports)
        return advance(2);
    const int j = nextPort(i);
    postStation(m_stations.at(stationOf(i)), QStringLiteral("/cgi-bin/read.cgi"),
                form({{QStringLiteral("file"), QStringLiteral("/tmp/test%1_%2").arg(i + 1).arg(j + 1)}}));
}

void EthQuellonTest::checkTraffic()
{
    const int i = m_traffic;
    const int j = nextPort(i);
    const int c = i % 2;
    const int r = i % 2 == 1 ? j : i + 1;
    SwitchChecks::readPingLoss(QString::fromUtf8(m_lastReply), m_results[i][c], m_results[r][c]);
    m_lastReply.clear();
    if (i + 1 == m_ports) {
        for (int p = 1; p <= m_ports; ++p) {
            if (m_results[p - 1][0] || m_results[p - 1][1])
                emit sendText(QStringLiteral("Port %1: Traffic OK").arg(p));
            else
                emit sendText(QStringLiteral("--> ERROR::DataTest: Port %1: Traffic error").arg(p));
        }
    }
    ++m_traffic;
    m_step = 17;
    emit stepUp();
}

void EthQuellonTest::testPoe()
{
    emit updateStepProgress(m_poe, 6);
    const QString page = QStringLiteral("/config/poe_config");
    const auto ports = [](int first, int last, const QString& mode) {
        QUrlQuery query;
        for (int port = first; port <= last; ++port) {
            query.addQueryItem(QStringLiteral("hidden_poe_mode_%1").arg(port), mode);
            query.addQueryItem(QStringLiteral("hidden_portno_%1").arg(port), QString::number(port));
        }
        return query;
    };
    switch (m_poe) {
    case 0:
        postPage(page, ports(1, 5, QStringLiteral("1")));
        emit sendText(QStringLiteral("Testing POE set PoE ON port 1 - 5"));
        break;
    case 1:
        startWait(1000);
        break;
    case 2:
        postPage(page, ports(6, 10, QStringLiteral("1")));
        emit sendText(QStringLiteral("Testing POE set PoE ON port 6 - 10"));
        break;
    case 3:
        startWait(5000);
        break;
    case 4:
        emit sendText(QStringLiteral("Testing POE read status"));
        getPage(QStringLiteral("/stat/poe_status"));
        break;
    case 5:
        postPage(page, ports(1, 10, QStringLiteral("0")));
        emit sendText(QStringLiteral("Testing POE set PoE OFF"));
        break;
    default:
        advance(2);
        break;
    }
}
