/*
 * Drives the switch's production test as a step machine: step() runs the action of m_step, and
 * whatever ends that action moves m_step on and emits stepUp for the next one. An action ends with
 * a web reply, with the wait timer or at once through advance(). The round helpers choose what to
 * do from a round counter and leave their group by skipping two steps once the rounds are used up.
 * The dialog helpers compare run generations, so a caller that gets false must return at once.
 */
#include "QuellonTestBase.h"

#include "SwitchChecks.h"
#include "TestAddress.h"
#include "TestLabDialogs.h"
#include "TestLabHooks.h"

#include <QDebug>
#include <QNetworkRequest>
#include <QSettings>
#include <QThread>
#include <QTimer>

// A test port count of 0 falls back to the full port count. m_ports can thus differ from
// m_portCount: checks and stored settings go by the first, the LED rounds by the second.
QuellonTestBase::QuellonTestBase(const CommandLineSwitches& switches, int portCount, int totalSteps,
                                 int finishStep)
    : m_switches(switches), m_portCount(portCount),
      m_ports(switches.testPortCount() != 0 ? switches.testPortCount() : portCount), m_totalSteps(totalSteps),
      m_finishStep(finishStep), m_credential(switches.product() == 55 ? QStringLiteral("maintainers:guestpw")
                                                                      : QStringLiteral("tally:")),
      m_waitTimer(new QTimer)
{
    m_waitTimer->setSingleShot(true);
    // Within one thread this connection is direct: the next step runs before the emit returns.
    // Whatever that step needs must be set before stepUp is emitted.
    connect(this, &QuellonTestBase::stepUp, this, &QuellonTestBase::step);
    connect(m_waitTimer, &QTimer::timeout, this, &QuellonTestBase::waitTimedOut);
}

QuellonTestBase::~QuellonTestBase()
{
    delete m_waitTimer;
}

QNetworkRequest QuellonTestBase::switchRequest(const QString& page) const
{
    // Only the first colon splits the credential; later ones stay in the password.
    const int colon = m_credential.indexOf(QLatin1Char(':'));
    QNetworkRequest request(
        TestAddress::httpUrl(m_dut, page, m_credential.left(colon), m_credential.mid(colon + 1)));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    return request;
}

QNetworkRequest QuellonTestBase::stationRequest(const QHostAddress& station, const QString& page)
{
    QNetworkRequest request(TestAddress::httpUrl(station, page));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    return request;
}

void QuellonTestBase::getPage(const QString& page)
{
    sendRequest("GET", switchRequest(page));
}

void QuellonTestBase::postPage(const QString& page, const QUrlQuery& form)
{
    sendRequest("POST", switchRequest(page), form.toString(QUrl::FullyEncoded).toUtf8());
}

void QuellonTestBase::getStation(const QHostAddress& station, const QString& page)
{
    sendRequest("GET", stationRequest(station, page));
}

void QuellonTestBase::postStation(const QHostAddress& station, const QString& page, const QUrlQuery& form)
{
    sendRequest("POST", stationRequest(station, page), form.toString(QUrl::FullyEncoded).toUtf8());
}

QUrlQuery QuellonTestBase::formQuery(std::initializer_list<std::pair<QString, QString>> items)
{
    QUrlQuery query;
    for (const auto& item : items)
        query.addQueryItem(item.first, item.second);
    return query;
}

QUrlQuery QuellonTestBase::overrideForm(bool on)
{
    return formQuery({{QStringLiteral("override"), on ? QStringLiteral("1") : QStringLiteral("0")}});
}

// Both bounds are included: first 1 and last 2 give the mode and number of port 1, then those of
// port 2. With last below first the form is empty.
QUrlQuery QuellonTestBase::poeModeForm(int first, int last, const QString& mode)
{
    QUrlQuery query;
    for (int port = first; port <= last; ++port) {
        query.addQueryItem(QStringLiteral("hidden_poe_mode_%1").arg(port), mode);
        query.addQueryItem(QStringLiteral("hidden_portno_%1").arg(port), QString::number(port));
    }
    return query;
}

void QuellonTestBase::sendLines(const QStringList& lines)
{
    for (const QString& line : lines)
        emit sendText(line);
}

void QuellonTestBase::startTest()
{
    newGeneration();
    beginRun();
    emit stepUp();
}

// Jumps to the finish step instead of ending the run here, so that step() does the reset and emits
// testFinished.
void QuellonTestBase::stopTest()
{
    // Comes first because an open dialog compares this number when it returns; the interrupted
    // step then gives up without moving m_step.
    newGeneration();
    markStopped();
    // A timeout still pending would add a step to the next run.
    m_waitTimer->stop();
    emit sendText(QStringLiteral("!!! Test stopped !!!"));
    m_step = m_finishStep;
    clearCounters();
    emit updateStepProgress(0, 1);
    emit stepUp();
}

void QuellonTestBase::step()
{
    m_runningStep = m_step;
    if (m_step >= m_finishStep) {
        m_step = 0;
        clearCounters();
        emit updateStepProgress(0, 1);
        emit updateTotalProgress(m_totalSteps, m_totalSteps);
        emit testFinished();
        return;
    }
    const int recorded = m_step;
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
    default:
        runStep();
        break;
    }
    emit updateTotalProgress(recorded, m_totalSteps);
}

// The body is stored before stepUp, since the next step may evaluate it from m_lastReply, as
// reportPortSpeeds() does.
void QuellonTestBase::managerFinished(const QByteArray& body)
{
    m_lastReply = body;
    qDebug() << m_lastReply;
    ++m_step;
    emit updateTotalProgress(m_step, m_totalSteps);
    emit stepUp();
}

void QuellonTestBase::waitTimedOut()
{
    ++m_step;
    emit stepUp();
}

// Called with 1 to leave a single step and with 2 to leave a feature group from its first step.
// The next step runs inside this call, so callers do nothing after it.
void QuellonTestBase::advance(int by)
{
    m_step += by;
    emit stepUp();
}

// A stop or a new start while the dialog is open changes the generation. On false m_step already
// belongs to someone else, and the caller must leave it alone.
bool QuellonTestBase::prompt(const QString& title, const QString& text)
{
    emit showMessage(title, 3000);
    const int run = generation();
    TestLabDialogs::runPrompt(title, text, true);
    return run == generation();
}

// The answer only picks the log line. The return value tells whether the run still goes on, so it
// is true after a No as well.
bool QuellonTestBase::question(const QString& title, const QString& text, const QString& failure)
{
    const int run = generation();
    const TestLabDialogs::Button answer = TestLabDialogs::runQuestion(title, text);
    if (run != generation())
        return false;
    emit sendText(answer == TestLabDialogs::Yes ? QStringLiteral("--> OK") : failure);
    return true;
}

bool QuellonTestBase::notice(const QString& title, const QString& text)
{
    const int run = generation();
    TestLabDialogs::runNotice(title, text);
    return run == generation();
}

// Blocks the calling thread: a reply, timeout or stop handled in that thread has to wait until
// this returns.
void QuellonTestBase::pause(int ms)
{
    QThread::msleep(ulong(TestLabHooks::scaled(ms)));
}

void QuellonTestBase::startWait(int ms)
{
    m_waitTimer->start(TestLabHooks::scaled(ms));
}

QHostAddress QuellonTestBase::takeAddress(const QString& text, const QString& field)
{
    const QHostAddress address = TestAddress::parseHost(text);
    if (address.isNull())
        emit sendText(TestAddress::setupError(text, field));
    return address;
}

// Does not pass through the finish step, so the reset that step() does there is repeated here.
void QuellonTestBase::endAtSetup()
{
    newGeneration();
    m_step = 0;
    clearCounters();
    emit updateStepProgress(0, 1);
    emit testFinished();
}

// Only logs and answers; ending the run is left to the caller. With a maximum of 26, counts of 1
// and 26 pass and 27 is refused.
bool QuellonTestBase::checkPorts(int maximum)
{
    if (m_ports >= 1 && m_ports <= maximum)
        return true;
    emit sendText(QStringLiteral("--> ERROR::Setup: ports under test %1 out of range").arg(m_ports));
    return false;
}

void QuellonTestBase::disconnectProgrammerStep()
{
    if (!switches().testDisconnect())
        return advance(1);
    emit updateStepProgress(0, 1);
    if (prompt(QStringLiteral("Disconnecting programmer"), QStringLiteral("Disconnect program cable!")))
        advance(1);
}

// Confirming the prompt starts a wait of 30 seconds before scaling; its timeout, not this method,
// moves on to the next step.
void QuellonTestBase::serialConsoleStep()
{
    if (!switches().testSerial())
        return advance(1);
    markTested();
    emit updateStepProgress(0, 1);
    if (prompt(QStringLiteral("Test serial console"),
               QStringLiteral("Wait for serial console to come up and press enter in the serial console")))
        startWait(30000);
}

// An address from the command line wins and gets no field in the form. The others start from the
// stored text or the default, and cancelling the form goes on with those. In plan, value is both
// input and output, and host is filled in last.
bool QuellonTestBase::setupAddresses(const QString& secondDefault, const QString& secondName,
                                     QHostAddress& second, QVector<PlanAddress>& plan)
{
    const CommandLineSwitches& on = switches();
    const bool haveIp1 = !on.ip1().isEmpty();
    const bool haveIp2 = !on.ip2().isEmpty();
    QSettings settings;
    settings.beginGroup(QStringLiteral("Test-Quellon %1").arg(m_ports));
    QString dut = haveIp1 ? on.ip1()
                          : settings.value(QStringLiteral("dutip"), QStringLiteral("192.168.1.1")).toString();
    QString secondText =
        haveIp2 ? on.ip2() : settings.value(QStringLiteral("secip"), secondDefault).toString();
    for (PlanAddress& address : plan)
        address.value = settings.value(address.key, address.value).toString();

    // The form is left out only when testNoIps() is on and the switch address is given. With
    // testNoIps() alone it still asks for the switch address, but not for the plan.
    if (!(on.testNoIps() && haveIp1)) {
        emit showMessage(QStringLiteral("Setting IP addresses"), 3000);
        emit updateStepProgress(1, 2);
        TestLabDialogs::Form form;
        form.title = QStringLiteral("Test-Quellon %1").arg(m_ports);
        if (!haveIp1)
            form.fields.append({QStringLiteral("DUT IP:"), dut, 0, 0, true});
        if (!haveIp2)
            form.fields.append({QStringLiteral("Sec IP:"), secondText, 0, 2, true});
        if (!on.testNoIps()) {
            for (const PlanAddress& address : qAsConst(plan))
                form.fields.append({address.label, address.value, address.row, address.column, true});
        }
        const int run = generation();
        const bool accepted = TestLabDialogs::runSetupForm(form);
        // A stop while the form was open ends here, before anything is stored.
        if (run != generation())
            return false;
        if (accepted) {
            for (const TestLabDialogs::Field& field : qAsConst(form.fields)) {
                if (field.label == QLatin1String("DUT IP:"))
                    dut = field.value;
                else if (field.label == QLatin1String("Sec IP:"))
                    secondText = field.value;
                else
                    for (PlanAddress& address : plan) {
                        // Entries are matched by label, so the labels of a plan must differ from
                        // each other and from the two fixed ones.
                        if (address.label == field.label)
                            address.value = field.value;
                    }
            }
        }
    }
    // Stored before the check below, so a refused text is kept too and is offered again in the
    // next form.
    settings.setValue(QStringLiteral("dutip"), dut);
    settings.setValue(QStringLiteral("secip"), secondText);
    for (const PlanAddress& address : qAsConst(plan))
        settings.setValue(address.key, address.value);
    settings.endGroup();

    // Nothing is sent unless every address names one host.
    m_dut = takeAddress(dut, haveIp1 ? QStringLiteral("-ip1") : QStringLiteral("DUT IP:"));
    // Not looked at when the switch address is refused. The loop below also ends at its first
    // failure, so a run logs a single set-up error.
    second = m_dut.isNull()
                 ? QHostAddress()
                 : takeAddress(secondText, haveIp2 ? QStringLiteral("-ip2") : QStringLiteral("Sec IP:"));
    bool valid = !m_dut.isNull() && !second.isNull();
    for (int i = 0; valid && i < plan.size(); ++i) {
        plan[i].host = takeAddress(plan.at(i).value, plan.at(i).label);
        valid = !plan.at(i).host.isNull();
    }
    if (!valid) {
        endAtSetup();
        return false;
    }
    emit sendText(QStringLiteral("IP settings -> Quellon IP: %1").arg(m_dut.toString()));
    emit sendText(QStringLiteral("IP settings -> %1 IP: %2").arg(secondName, second.toString()));
    return true;
}

void QuellonTestBase::leaveSetup()
{
    emit updateStepProgress(2, 2);
    m_step = 1;
    emit stepUp();
}

// Has to be called in the group's first step, because the skip of two counts from there.
bool QuellonTestBase::enterGroup(bool wanted)
{
    if (!wanted) {
        advance(2);
        return false;
    }
    markTested();
    return true;
}

// The counter changes before stepUp, which runs the group's first step at once and picks the
// action by the new value.
void QuellonTestBase::nextRound(int& counter, int firstStep)
{
    ++counter;
    m_step = firstStep;
    emit stepUp();
}

// Posts one round per call. The question comes before the post because it is about the LEDs of the
// previous round, which must stay as they are until the operator has answered.
void QuellonTestBase::ledRounds(const LedRound* rounds, int count, const QString& page)
{
    emit updateStepProgress(m_led, count);
    if (m_led >= count)
        return advance(2);
    const LedRound& round = rounds[m_led];
    if (round.question &&
        !question(QStringLiteral("LED test"), QLatin1String(round.question), QLatin1String(round.failure)))
        return;
    QUrlQuery query;
    if (round.override)
        query.addQueryItem(QStringLiteral("override"), QLatin1String(round.override));
    if (round.port) {
        // Names every port of the switch even when fewer are under test: 26 ports give port_0 to
        // port_25.
        for (int p = 0; p < m_portCount; ++p)
            query.addQueryItem(QStringLiteral("port_%1").arg(p), QLatin1String(round.port));
    }
    if (round.group) {
        for (const char* item : {"poe", "status", "redundancy", "psu"})
            query.addQueryItem(QLatin1String(item), QLatin1String(round.group));
    }
    if (round.status)
        query.addQueryItem(QStringLiteral("status"), QLatin1String(round.status));
    emit sendText(QLatin1String(round.line));
    postPage(page, query);
}

// Round 0 turns the override on, 1 sets 60%, 2 reads back, 3 sets 0 and 4 turns the override off;
// from 5 on the group is left. The pause before the read gives the fans time to settle.
void QuellonTestBase::fanRounds(int fans, int settleMs)
{
    emit updateStepProgress(m_fan, 5);
    const QString page = QStringLiteral("/config/qzv");
    // Fan numbers start at 1: four fans at 60 give pwm_1=60 to pwm_4=60.
    const auto pwm = [fans](const QString& value) {
        QUrlQuery query;
        for (int fan = 1; fan <= fans; ++fan)
            query.addQueryItem(QStringLiteral("pwm_%1").arg(fan), value);
        return query;
    };
    switch (m_fan) {
    case 0:
    case 4:
        if (m_fan == 0)
            pause(1000);
        emit sendText(m_fan == 0 ? QStringLiteral("--Testing Fans switching to override--")
                                 : QStringLiteral("--Testing Fans switching override off--"));
        postPage(page, overrideForm(m_fan == 0));
        break;
    case 1:
    case 3:
        emit sendText(m_fan == 1 ? QStringLiteral("Set Fans to 60%") : QStringLiteral("Set Fans off"));
        postPage(page, pwm(m_fan == 1 ? QStringLiteral("60") : QStringLiteral("0")));
        break;
    case 2:
        emit sendText(QStringLiteral("GET Fans"));
        pause(settleMs);
        getPage(page);
        break;
    default:
        advance(2);
        break;
    }
}

// Round 0 sets the override, 1 reads the page, 2 releases the override; a higher round leaves the
// group.
void QuellonTestBase::buttonOverrideRound(int round, const QString& name)
{
    const QString page = QStringLiteral("/config/qzv");
    switch (round) {
    case 0:
    case 2:
        if (round == 0)
            pause(1000);
        postPage(page, overrideForm(round == 0));
        emit sendText((round == 0 ? QStringLiteral("--Testing %1 switching to override--")
                                  : QStringLiteral("--Testing %1 switching override off--"))
                          .arg(name));
        break;
    case 1:
        emit sendText(QStringLiteral("GET %1 state").arg(name));
        getPage(page);
        break;
    default:
        advance(2);
        break;
    }
}

bool QuellonTestBase::portsConnected()
{
    emit updateStepProgress(0, 1);
    return notice(QStringLiteral("PORT TEST"), QStringLiteral("Make sure all ports are connected!"));
}

void QuellonTestBase::getPortSpeeds()
{
    emit sendText(QStringLiteral("GET Port speeds"));
    getPage(QStringLiteral("/config/ports"));
}

// Works on the page fetched by getPortSpeeds(), so it must run before another reply replaces
// m_lastReply.
void QuellonTestBase::reportPortSpeeds()
{
    sendLines(SwitchChecks::portSpeedCheck(QString::fromUtf8(m_lastReply), m_ports));
}

void QuellonTestBase::postPoe(const QUrlQuery& form, const QString& line)
{
    postPage(QStringLiteral("/config/poe_config"), form);
    emit sendText(line);
}

void QuellonTestBase::readPoeStatus()
{
    emit sendText(QStringLiteral("Testing POE read status"));
    getPage(QStringLiteral("/stat/poe_status"));
}
