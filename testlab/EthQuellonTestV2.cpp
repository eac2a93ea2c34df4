#include "EthQuellonTestV2.h"

#include "SwitchChecks.h"
#include "TestLabDialogs.h"

#include <QDebug>
#include <QSettings>
#include <climits>

namespace {
QUrlQuery form(std::initializer_list<std::pair<QString, QString>> items)
{
    QUrlQuery query;
    for (const auto& item : items)
        query.addQueryItem(item.first, item.second);
    return query;
}
} // namespace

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
    if (switches().product() == 52)
        return read ? QStringLiteral("/wqtreadlogs.php") : QStringLiteral("/wqttest.php");
    return QStringLiteral("/test.php");
}

void EthQuellonTestV2::runStep()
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
        testLeds();
        break;
    case 4:
        ++m_led;
        m_step = 3;
        emit stepUp();
        break;
    case 5:
        if (!on.testPsu())
            return advance(1);
        emit updateStepProgress(0, 1);
        if (prompt(QStringLiteral("Test redundant PSU"), QStringLiteral("Test redundant PSU connections")))
            advance(1);
        break;
    case 6:
        if (!on.testFan())
            return advance(2);
        testFans();
        break;
    case 7:
        if (m_fan == 2) {
            for (const QString& line : SwitchChecks::fanCheck(QString::fromUtf8(m_lastReply), {1, 2, 3, 4}, 4,
                                                              on.testFanMinRpm(), on.testFanMaxRpm()))
                emit sendText(line);
        }
        ++m_fan;
        m_step = 6;
        emit stepUp();
        break;
    case 8:
        if (!on.testReset())
            return advance(2);
        testModeButton();
        break;
    case 9:
        checkModeButton();
        break;
    case 10:
        if (!on.testPorts())
            return advance(2);
        testPortSpeeds();
        break;
    case 11:
        if (m_speed == 1 || m_speed == 3) {
            for (const QString& line : SwitchChecks::portSpeedCheck(QString::fromUtf8(m_lastReply), m_ports))
                emit sendText(line);
        }
        ++m_speed;
        m_step = 10;
        emit stepUp();
        break;
    case 12:
        m_haveTraffic = false;
        if (!on.testPorts())
            return advance(2);
        emit sendText(QStringLiteral("START Port traffic test"));
        postStation(m_station, trafficPage(false), QUrlQuery());
        break;
    case 13:
        if (!on.testPorts())
            return advance(2);
        emit sendText(QStringLiteral("GET Port traffic results"));
        m_haveTraffic = true;
        postStation(m_station, trafficPage(true), QUrlQuery());
        break;
    case 14:
        // Only results fetched by this run are judged.
        if (m_haveTraffic) {
            for (const QString& line : SwitchChecks::trafficCheck(QString::fromUtf8(m_lastReply)))
                emit sendText(line);
        }
        m_haveTraffic = false;
        m_step = 15;
        emit stepUp();
        break;
    case 15:
        if (!on.testPoe())
            return advance(2);
        {
            emit updateStepProgress(m_poe, 4);
            QUrlQuery query;
            const QString mode = m_poe == 0 ? QStringLiteral("1") : QStringLiteral("2");
            for (int port = 1; port <= m_ports; ++port) {
                query.addQueryItem(QStringLiteral("hidden_poe_mode_%1").arg(port), mode);
                query.addQueryItem(QStringLiteral("hidden_portno_%1").arg(port), QString::number(port));
            }
            switch (m_poe) {
            case 0:
                postPage(QStringLiteral("/config/poe_config"), query);
                emit sendText(QStringLiteral("Testing POE set PoE ON"));
                break;
            case 1:
                startWait(5000);
                break;
            case 2:
                emit sendText(QStringLiteral("Testing POE read status"));
                getPage(QStringLiteral("/stat/poe_status"));
                break;
            case 3:
                postPage(QStringLiteral("/config/poe_config"), query);
                emit sendText(QStringLiteral("Testing POE set PoE OFF"));
                break;
            default:
                advance(2);
                break;
            }
        }
        break;
    case 16:
        if (m_poe == 2) {
            const QString reply = QString::fromUtf8(m_lastReply);
            qDebug() << reply.split(QLatin1Char('|')).size();
            for (const QString& line : SwitchChecks::poePowerCheck(reply, m_ports, 24))
                emit sendText(line);
        }
        ++m_poe;
        m_step = 15;
        emit stepUp();
        break;
    default:
        break;
    }
}

void EthQuellonTestV2::setupTest()
{
    if (!checkPorts(INT_MAX))
        return endAtSetup();
    const CommandLineSwitches& on = switches();
    const bool haveIp1 = !on.ip1().isEmpty();
    const bool haveIp2 = !on.ip2().isEmpty();
    QSettings settings;
    settings.beginGroup(QStringLiteral("Test-Quellon %1").arg(m_ports));
    QString dut = haveIp1 ? on.ip1()
                          : settings.value(QStringLiteral("dutip"), QStringLiteral("192.168.1.1")).toString();
    QString station = haveIp2
                          ? on.ip2()
                          : settings.value(QStringLiteral("secip"), QStringLiteral("192.168.0.2")).toString();
    if (!(on.testNoIps() && haveIp1)) {
        emit showMessage(QStringLiteral("Setting IP addresses"), 3000);
        emit updateStepProgress(1, 2);
        TestLabDialogs::Form form;
        form.title = QStringLiteral("Test-Quellon %1").arg(m_ports);
        if (!haveIp1)
            form.fields.append({QStringLiteral("DUT IP:"), dut, 0, 0, true});
        if (!haveIp2)
            form.fields.append({QStringLiteral("Sec IP:"), station, 0, 2, true});
        const int run = generation();
        const bool accepted = TestLabDialogs::runSetupForm(form);
        if (run != generation())
            return;
        if (accepted) {
            for (const TestLabDialogs::Field& field : qAsConst(form.fields)) {
                if (field.label == QLatin1String("DUT IP:"))
                    dut = field.value;
                else
                    station = field.value;
            }
        }
    }
    settings.setValue(QStringLiteral("dutip"), dut);
    settings.setValue(QStringLiteral("secip"), station);
    settings.endGroup();

    m_dut = takeAddress(dut, haveIp1 ? QStringLiteral("-ip1") : QStringLiteral("DUT IP:"));
    m_station = m_dut.isNull()
                    ? QHostAddress()
                    : takeAddress(station, haveIp2 ? QStringLiteral("-ip2") : QStringLiteral("Sec IP:"));
    if (m_dut.isNull() || m_station.isNull())
        return endAtSetup();
    emit sendText(QStringLiteral("IP settings -> Quellon IP: %1").arg(m_dut.toString()));
    emit sendText(QStringLiteral("IP settings -> Test station IP: %1").arg(m_station.toString()));
    emit updateStepProgress(2, 2);
    m_step = 1;
    emit stepUp();
}

void EthQuellonTestV2::testLeds()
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
        {nullptr, nullptr, "1", "1", nullptr, "Testing LEDs set port link, group and status to green"},
        {"Are all port link, group and status LEDs green?", "--> ERROR::LedTestGreen: FAILED", "0", "2",
         nullptr, "Testing LEDs set port link, group and status to red"},
        {"Are all port link, group and status LEDs red? (except the power LED)",
         "--> ERROR::LedtestRed: FAILED", "2", "0", nullptr, "Testing LEDs set port group LED to blue"},
        {"Are all port group LEDs blue?", "--> ERROR::LedTestBlue: FAILED", "0", nullptr, nullptr,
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
    if (row.group) {
        for (const char* item : {"poe", "status", "redundancy", "psu"})
            query.addQueryItem(QLatin1String(item), QLatin1String(row.group));
    }
    emit sendText(QLatin1String(row.line));
    postPage(QStringLiteral("/config/qzv"), query);
}

void EthQuellonTestV2::testFans()
{
    emit updateStepProgress(m_fan, 5);
    const QString page = QStringLiteral("/config/qzv");
    const auto pwm = [](const QString& value) {
        return form({{QStringLiteral("pwm_1"), value},
                     {QStringLiteral("pwm_2"), value},
                     {QStringLiteral("pwm_3"), value}});
    };
    switch (m_fan) {
    case 0:
        pause(1000);
        emit sendText(QStringLiteral("--Testing Fans switching to override--"));
        postPage(page, form({{QStringLiteral("override"), QStringLiteral("1")}}));
        break;
    case 1:
        emit sendText(QStringLiteral("Set Fans to 60%"));
        postPage(page, pwm(QStringLiteral("60")));
        break;
    case 2:
        emit sendText(QStringLiteral("GET Fans"));
        pause(8000);
        getPage(page);
        break;
    case 3:
        emit sendText(QStringLiteral("Set Fans off"));
        postPage(page, pwm(QStringLiteral("0")));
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

void EthQuellonTestV2::testModeButton()
{
    emit updateStepProgress(m_button, 3);
    const QString page = QStringLiteral("/config/qzv");
    switch (m_button) {
    case 0:
        pause(1000);
        postPage(page, form({{QStringLiteral("override"), QStringLiteral("1")}}));
        emit sendText(QStringLiteral("--Testing Button switching to override--"));
        break;
    case 1:
        emit sendText(QStringLiteral("GET Button state"));
        getPage(page);
        break;
    case 2:
        postPage(page, form({{QStringLiteral("override"), QStringLiteral("0")}}));
        emit sendText(QStringLiteral("--Testing Button switching override off--"));
        break;
    default:
        advance(2);
        break;
    }
}

void EthQuellonTestV2::checkModeButton()
{
    if (m_button == 0) {
        if (!notice(QStringLiteral("BUTTON TEST"), QStringLiteral("Push the Mode button")))
            return;
    } else if (m_button == 1) {
        emit sendText(SwitchChecks::buttonCheck(QString::fromUtf8(m_lastReply), true));
    }
    ++m_button;
    m_step = 8;
    emit stepUp();
}

void EthQuellonTestV2::testPortSpeeds()
{
    emit updateStepProgress(0, 1);
    if (!notice(QStringLiteral("PORT TEST"), QStringLiteral("Make sure all ports are connected!")))
        return;
    switch (m_speed) {
    case 0:
        emit sendText(QStringLiteral("Testing port speed, set SFP ports"));
        getStation(m_station, QStringLiteral("/setSFP.php"));
        break;
    case 1:
    case 3:
        emit sendText(QStringLiteral("GET Port speeds"));
        getPage(QStringLiteral("/config/ports"));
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
