/*
 * Tests a splitter as a step machine on m_step: RDM checks of the device, then a data test
 * repeated for each driving port, then closing steps that set the test nodes back. step() starts
 * an action; a web reply, a timer, an RDM acknowledgement or the end of the data loop raises
 * m_step and emits stepUp for the next one. One RDM answer is awaited at a time, tracked by
 * m_awaiting and m_dut. A stop normally jumps to the closing steps instead of ending the run, and
 * finish() resets the state for the next start.
 */
#include "RideRororTest.h"

#include "ArtNetDataLoop.h"
#include "ArtNetEngine.h"
#include "RdmControl.h"
#include "RdmDevice.h"
#include "RdmDeviceData.h"
#include "TestAddress.h"
#include "TestLabDialogs.h"
#include "TestLabHooks.h"
#include "TestNodeForm.h"

#include <QNetworkRequest>
#include <QSettings>
#include <QTimer>
#include <QUrlQuery>
#include <cstring>

namespace {
// Indexed by test node, so a splitter can use four nodes at most.
const char* const defaultAddresses[4] = {"2.0.0.2", "2.0.0.3", "2.0.0.4", "2.0.0.5"};
constexpr int tickMs = 100;
// The steps before the data test, fixed for every splitter.
constexpr int firmwareStep = 5;
constexpr int testModeOnStep = 6;
constexpr int firstDataStep = 16;
} // namespace

// The node addresses start out null, which stopTest() takes as the sign that none has been
// accepted yet. The control may be null: then no acknowledgement is connected and findDut() finds
// nothing, so the RDM steps do not use it.
RideRororTest::RideRororTest(ArtNetEngine* engine, const CommandLineSwitches& switches, RdmControl* control,
                             const QString& settingsGroup, int ports, int nodes, int rdmPorts,
                             const QVector<int>& rebootNodes, const QString& buttonPrompt, quint16 pushedOk)
    : m_engine(engine), m_switches(switches), m_control(control), m_settingsGroup(settingsGroup),
      m_nodes(nodes), m_rdmPorts(rdmPorts), m_rebootNodes(rebootNodes), m_buttonPrompt(buttonPrompt),
      m_pushedOk(pushedOk), m_loop(new ArtNetDataLoop(engine, ports, tickMs, this)), m_testIp(nodes),
      m_uid(switches.testRdmUid()), m_waitTimer(new QTimer(this)), m_ackTimer(new QTimer(this))
{
    // With 2 nodes and one reboot, the loop is step 18, the check 19, closing starts at 20, the
    // RDM set-up at 22, test mode goes off at 26 and the end is 28. With 4 nodes and two reboots
    // these are 20, 21, 22, 26, 30 and 33. TotalSteps and StopStep of the subclasses repeat these
    // sums.
    m_loopStep = firstDataStep + nodes;
    m_checkStep = m_loopStep + 1;
    m_closingStep = m_checkStep + 1;
    m_rdmCloseStep = m_closingStep + nodes;
    m_testModeOffStep = m_rdmCloseStep + 4;
    m_finalStep = m_testModeOffStep + 1 + rebootNodes.size();

    m_waitTimer->setSingleShot(true);
    m_ackTimer->setSingleShot(true);
    connect(this, &RideRororTest::stepUp, this, &RideRororTest::step);
    connect(m_waitTimer, &QTimer::timeout, this, &RideRororTest::waitTimedOut);
    connect(m_ackTimer, &QTimer::timeout, this, &RideRororTest::ackTimedOut);
    connect(m_loop, &ArtNetDataLoop::finished, this, &RideRororTest::loopFinished);
    connect(m_loop, &ArtNetDataLoop::showMessage, this, &TvrDmxTest::showMessage);
    connect(m_loop, &ArtNetDataLoop::stepProgress, this, &TvrDmxTest::updateStepProgress);
    if (m_control) {
        connect(m_control, &RdmControl::rideRororTestModeEnableAck, this,
                &RideRororTest::rideRororTestModeEnableAck);
        connect(m_control, &RdmControl::rideRororTestRcallPresetAck, this,
                &RideRororTest::rideRororTestRcallPresetAck);
        connect(m_control, &RdmControl::rideRororLedColourAck, this, &RideRororTest::rideRororLedColourAck);
        connect(m_control, &RdmControl::rideRororCurrentButtonAck, this,
                &RideRororTest::rideRororCurrentButtonAck);
        connect(m_control, &RdmControl::rideRororPushedButtonAck, this,
                &RideRororTest::rideRororPushedButtonAck);
    }
}

RideRororTest::~RideRororTest()
{
    m_loop->stop();
}

// Colours 1 to 3 set the byte at index colour - 1, and bytes 3 to 5, to 0xFF and the last byte to
// 1, 2 or 4. Colour 2 gives 00 FF 00 FF FF FF 02; any other number gives seven zero bytes.
QByteArray RideRororTest::ledColour(int colour)
{
    QByteArray bytes(7, '\0');
    bytes[3] = bytes[4] = bytes[5] = char(0xFF);
    switch (colour) {
    case 1:
        bytes[0] = char(0xFF);
        bytes[6] = 1;
        break;
    case 2:
        bytes[1] = char(0xFF);
        bytes[6] = 2;
        break;
    case 3:
        bytes[2] = char(0xFF);
        bytes[6] = 4;
        break;
    default:
        bytes[3] = bytes[4] = bytes[5] = 0;
        break;
    }
    return bytes;
}

QString RideRororTest::colourName(int colour)
{
    switch (colour) {
    case 1:
        return QStringLiteral("Red");
    case 2:
        return QStringLiteral("Green");
    case 3:
        return QStringLiteral("Blue");
    default:
        return QStringLiteral("Off");
    }
}

void RideRororTest::startTest()
{
    newGeneration();
    beginRun();
    m_stopped = false;
    emit stepUp();
}

// Also called by the steps themselves when the device cannot be found. A second stop, or one
// during the closing steps, is logged but does not change the course of the run.
void RideRororTest::stopTest()
{
    markStopped();
    emit sendText(QStringLiteral("!!! Test stopped !!!"));
    // The closing steps always run to their end.
    if (m_step >= m_closingStep || m_stopped)
        return;
    // Makes a step that waits in a dialog return without moving m_step, which is set to the
    // closing steps below.
    newGeneration();
    if (m_testIp.first().isNull()) {
        // Stopped in the first set-up: no test node to set back, the run just ends.
        finish();
        return;
    }
    m_stopped = true;
    // The loop and both timers must be quiet before the jump; one of them ending later would move
    // the closing steps on too early.
    m_loop->stop();
    m_waitTimer->stop();
    await(Awaiting::Nothing);
    m_step = m_closingStep;
    m_drivingPort = 0;
    emit stepUp();
}

void RideRororTest::next()
{
    ++m_step;
    emit stepUp();
}

void RideRororTest::progress()
{
    emit updateTotalProgress(m_step, m_finalStep);
}

// Test mode is switched only for these tests; a firmware upgrade alone leaves it untouched.
bool RideRororTest::rdmTests() const
{
    return m_switches.testLed() || m_switches.testPorts() || m_switches.testInterface();
}

// The branches compare in ascending order, so a test such as current < m_loopStep relies on those
// before it. RDM set-up, waits and discovery come twice, at steps 1 to 4 and from m_rdmCloseStep,
// because the data test configures the same nodes differently in between.
void RideRororTest::step()
{
    const int current = m_step;
    if (current > m_finalStep)
        return;
    if (current == 0) {
        setupTest();
    } else if (current == 1 || current == m_rdmCloseStep) {
        rdmNodeSetup();
    } else if (current == 2 || current == m_rdmCloseStep + 1) {
        startWait(1000);
    } else if (current == 3 || current == m_rdmCloseStep + 2) {
        if (m_engine)
            m_engine->sendForceDiscovery();
        next();
    } else if (current == 4 || current == m_rdmCloseStep + 3) {
        startWait(2000);
    } else if (current == firmwareStep) {
        firmwareUpgrade();
    } else if (current == testModeOnStep || current == m_testModeOffStep) {
        testMode(current == testModeOnStep);
    } else if (current >= 7 && current <= 12) {
        // Odd steps send a colour and even ones ask about it: 7 gives (7 - 5) / 2 = 1 and 8 gives
        // (8 - 6) / 2 = 1, so steps 9 and 10 handle colour 2, and 11 and 12 colour 3.
        if (current % 2 == 1)
            sendLedColour((current - 5) / 2);
        else
            ledPrompt((current - 6) / 2);
    } else if (current == 13) {
        currentButton();
    } else if (current == 14) {
        pushedButton();
    } else if (current == 15) {
        recallPreset();
    } else if (current < m_loopStep) {
        setupTestNode(current - firstDataStep, false);
    } else if (current == m_loopStep) {
        // A node has four ports: driving port 5 gives index 1, the second node.
        m_loop->start(m_drivingPort, m_testIp.at(m_drivingPort / 4));
    } else if (current == m_checkStep) {
        checkResults();
    } else if (current < m_rdmCloseStep) {
        setupTestNode(current - m_closingStep, true);
    } else if (current < m_finalStep) {
        // With test mode off at step 30, step 31 takes entry 0 of m_rebootNodes and step 32 entry
        // 1.
        reboot(m_rebootNodes.at(current - m_testModeOffStep - 1));
    } else {
        finish();
    }
    // The step number current now: a step that completed at once has moved it on.
    if (current <= m_finalStep && m_step <= m_finalStep)
        emit updateTotalProgress(m_step, m_finalStep);
}

// The texts are stored before they are checked, so a refused address is kept as well and appears
// in the form at the next start. The UID is not stored; it comes from the command line or the
// form.
void RideRororTest::setupTest()
{
    QSettings settings;
    settings.beginGroup(m_settingsGroup);
    QStringList texts;
    for (int i = 0; i < m_nodes; ++i)
        texts << settings.value(QStringLiteral("testip%1").arg(i + 1), QLatin1String(defaultAddresses[i]))
                     .toString();
    m_quick = settings.value(QStringLiteral("quick"), false).toBool();

    if (!m_switches.testNoConfig()) {
        emit showMessage(QStringLiteral("Setting IP addresses"), 3000);
        emit updateStepProgress(1, 2);
        TestLabDialogs::Form form;
        form.title = m_settingsGroup;
        for (int i = 0; i < m_nodes; ++i)
            form.fields.append({QStringLiteral("IP %1").arg(i + 1), texts.at(i), i, 0, true});
        // Comes right after the node fields, so its index in the form is m_nodes, which the
        // reading below relies on.
        form.fields.append({QStringLiteral("RDM UID"), m_uid, 4, 0, false});
        form.checks.append({QStringLiteral("Quick"), m_quick, 5, 1});
        const int run = generation();
        const bool ok = TestLabDialogs::runSetupForm(form);
        // A stop or a new run has taken over while the form was open; nothing of this form may be
        // stored or used.
        if (run != generation() || m_step != 0)
            return;
        if (ok) {
            for (int i = 0; i < m_nodes; ++i)
                texts[i] = form.fields.at(i).value;
            m_uid = form.fields.at(m_nodes).value;
            m_quick = form.checks.value(0).checked;
        }
    }

    QString line = QStringLiteral("IP settings -> IP1: %1").arg(texts.at(0));
    for (int i = 1; i < m_nodes; ++i)
        line += QStringLiteral(" -- IP %1: %2").arg(i + 1).arg(texts.at(i));
    emit sendText(line);
    for (int i = 0; i < m_nodes; ++i)
        settings.setValue(QStringLiteral("testip%1").arg(i + 1), texts.at(i));
    settings.setValue(QStringLiteral("quick"), m_quick);
    settings.endGroup();
    emit updateStepProgress(2, 2);

    for (int i = 0; i < m_nodes; ++i) {
        const QHostAddress address = TestAddress::parseHost(texts.at(i));
        if (address.isNull()) {
            // Nothing is sent to a refused address: the run ends, the next start shows the set-up.
            emit sendText(TestAddress::setupError(texts.at(i), QStringLiteral("IP %1").arg(i + 1)));
            m_step = 0;
            newGeneration();
            emit testFinished();
            return;
        }
        m_testIp[i] = address;
    }
    next();
}

// Configures the first node only. Ports below m_rdmPorts become outputs with RDM and polling, the
// rest of the four inputs: with m_rdmPorts 1, port 0 is output+1 and ports 1 to 3 are input+2 to
// input+4. Without a UID this step is skipped, but the waits and the discovery after it still run.
void RideRororTest::rdmNodeSetup()
{
    if (!hasUid()) {
        next();
        return;
    }
    emit showMessage(QStringLiteral("Setting node for RDM operation"), 3000);
    QUrlQuery query;
    for (int k = 0; k < 4; ++k) {
        const QString n = QString::number(k);
        const bool rdm = k < m_rdmPorts;
        query.addQueryItem(QStringLiteral("inout") + n, rdm ? QStringLiteral("1") : QStringLiteral("0"));
        query.addQueryItem(QStringLiteral("protocol") + n, QStringLiteral("0"));
        query.addQueryItem(QStringLiteral("universe") + n, n);
        query.addQueryItem(QStringLiteral("mode") + n, rdm ? QStringLiteral("12") : QStringLiteral("1"));
        query.addQueryItem(QStringLiteral("merge") + n, QStringLiteral("-1"));
        query.addQueryItem(QStringLiteral("legend") + n,
                           (rdm ? QStringLiteral("output+%1") : QStringLiteral("input+%1")).arg(k + 1));
        if (rdm) {
            query.addQueryItem(QStringLiteral("rdm") + n, QStringLiteral("1"));
            query.addQueryItem(QStringLiteral("rdmPoll") + n, QStringLiteral("1"));
        }
    }
    query.addQueryItem(QStringLiteral("submitted"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("save"), QStringLiteral("Submit+Changes"));
    query.addQueryItem(QStringLiteral("mask"), QStringLiteral("255.0.0.0"));
    query.addQueryItem(QStringLiteral("port"), QStringLiteral("1936"));
    query.addQueryItem(QStringLiteral("short_name"), QStringLiteral("RDM Out"));
    query.addQueryItem(QStringLiteral("long_name"), QStringLiteral("RDM Output"));
    query.addQueryItem(QStringLiteral("rdmip"), QStringLiteral("0.0.0.0"));
    query.addQueryItem(QStringLiteral("node"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("ip"), m_testIp.at(0).toString());
    sendRequest("POST", TestNodeForm::request(m_testIp.at(0)), TestNodeForm::body(query));
    emit sendText(QStringLiteral("--> Setting node for RDM operation"));
}

void RideRororTest::startWait(int ms)
{
    m_waitTimer->start(TestLabHooks::scaled(ms));
}

void RideRororTest::waitTimedOut()
{
    next();
}

// A device returned here also proves that m_control is set, which is why callers use the control
// without testing it.
RdmDevice* RideRororTest::findDut() const
{
    if (!m_control || !m_control->getRdmDeviceData())
        return nullptr;
    // The registry keys its devices by the lower-case UID text.
    return m_control->getRdmDeviceData()->device(m_uid.trimmed().toLower());
}

// A device that cannot be found stops the run, whereas an upgrade that fails is logged as an error
// and the test goes on.
void RideRororTest::firmwareUpgrade()
{
    const QString file = m_switches.testFirmware();
    if (file.isEmpty() || !hasUid()) {
        next();
        return;
    }
    RdmDevice* dut = findDut();
    if (!dut) {
        emit sendText(QStringLiteral("ERROR Firmware upgrade, unable to find RDM UID %1").arg(m_uid));
        stopTest();
        return;
    }
    m_dut = dut;
    emit sendText(QStringLiteral("--> Starting firmware upgrade over RDM %1").arg(file));
    const int run = generation();
    const bool upgraded = TestLabDialogs::runFirmwareUpgrade(
        dut, m_control, file, [this](const QString& text) { logMessage(text); });
    // The window may have outlasted the run; m_step then must not be moved from here.
    if (run != generation() || m_step != firmwareStep)
        return;
    markTested();
    // The window's own lines tell why; this one makes the run not pass.
    if (!upgraded)
        emit sendText(QStringLiteral("--> ERROR Firmware upgrade of %1 not completed").arg(m_uid));
    next();
}

void RideRororTest::logMessage(const QString& text)
{
    emit sendText(text);
}

void RideRororTest::testMode(bool on)
{
    if (!hasUid() || !rdmTests()) {
        next();
        return;
    }
    RdmDevice* dut = findDut();
    if (!dut) {
        emit sendText(QStringLiteral("ERROR Unable to find RDM UID %1").arg(m_uid));
        // Switching off belongs to the closing steps, which run to their end.
        if (on)
            stopTest();
        else
            next();
        return;
    }
    m_dut = dut;
    emit sendText(QStringLiteral("--> Sending RDM Test Mode %1")
                      .arg(on ? QStringLiteral("enabled") : QStringLiteral("disabled")));
    // Set before sending, so that an answer delivered during the call itself is already expected.
    await(Awaiting::TestMode);
    m_control->rdmSetRideRororEnableTestMode(on, dut, 0, true);
}

// Leaving out a colour adds two to pass its prompt as well, from step 7 to 9 for example. A
// missing device is logged for each colour and does not stop the run.
void RideRororTest::sendLedColour(int colour)
{
    if (!hasUid() || !m_switches.testLed()) {
        // No colour, no prompt.
        m_step += 2;
        emit stepUp();
        return;
    }
    RdmDevice* dut = findDut();
    if (!dut) {
        emit sendText(QStringLiteral("ERROR Unable to find RDM UID %1").arg(m_uid));
        m_step += 2;
        emit stepUp();
        return;
    }
    m_dut = dut;
    emit sendText(QStringLiteral("--> Testing LEDs to %1").arg(colourName(colour)));
    await(Awaiting::LedColour);
    m_control->rdmSetRideRororLedColour(ledColour(colour), dut, 0, true);
}

// The step is compared besides the generation, so an answer counts only while the test still
// stands where the question was asked.
void RideRororTest::ledPrompt(int colour)
{
    const int run = generation();
    const int at = m_step;
    const TestLabDialogs::Button answer = TestLabDialogs::runQuestion(
        QStringLiteral("LED test"), QStringLiteral("Are all port LEDs, %1?").arg(colourName(colour)));
    if (run != generation() || at != m_step)
        return;
    markTested();
    if (answer == TestLabDialogs::Yes)
        emit sendText(QStringLiteral("--> OK"));
    else
        emit sendText(QStringLiteral("--> ERROR::LedTest %1: FAILED").arg(colourName(colour)));
    next();
}

// The device is null either because the test is not wanted or because the UID was not found; only
// the second is logged.
void RideRororTest::currentButton()
{
    RdmDevice* dut = hasUid() && m_switches.testInterface() ? findDut() : nullptr;
    if (!dut) {
        if (hasUid() && m_switches.testInterface())
            emit sendText(QStringLiteral("ERROR Unable to find RDM UID %1").arg(m_uid));
        next();
        return;
    }
    m_dut = dut;
    emit sendText(QStringLiteral("--> Getting current button state"));
    await(Awaiting::CurrentButton);
    m_control->rdmGetRideRororCurrentButton(dut, 0, true);
}

// The operator's answer is ignored: the question just holds the test until the buttons have been
// pushed. The verdict comes from the device, in rideRororPushedButtonAck().
void RideRororTest::pushedButton()
{
    if (!hasUid() || !m_switches.testInterface()) {
        next();
        return;
    }
    const int run = generation();
    const int at = m_step;
    TestLabDialogs::runQuestion(QStringLiteral("Button test"), m_buttonPrompt);
    if (run != generation() || at != m_step)
        return;
    RdmDevice* dut = findDut();
    if (!dut) {
        emit sendText(QStringLiteral("ERROR Unable to find RDM UID %1").arg(m_uid));
        next();
        return;
    }
    m_dut = dut;
    emit sendText(QStringLiteral("--> Getting pushed button state"));
    await(Awaiting::PushedButton);
    m_control->rdmGetRideRororPushedButton(dut, 0, true);
}

// Depends on testPorts() like the data steps that follow. When the device is missing, the error is
// logged and those steps still run.
void RideRororTest::recallPreset()
{
    RdmDevice* dut = hasUid() && m_switches.testPorts() ? findDut() : nullptr;
    if (!dut) {
        if (hasUid() && m_switches.testPorts())
            emit sendText(QStringLiteral("ERROR Unable to find RDM UID %1").arg(m_uid));
        next();
        return;
    }
    m_dut = dut;
    emit sendText(QStringLiteral("--> Recalling RDM test preset 2"));
    await(Awaiting::PresetRecall);
    m_control->rdmSetRideRororRecallPreset(2, dut, 0, true);
}

// Names the one answer expected next and gives it a full timeout of its own; Nothing cancels both.
void RideRororTest::await(Awaiting what)
{
    m_awaiting = what;
    if (what == Awaiting::Nothing)
        m_ackTimer->stop();
    else
        m_ackTimer->start(TestLabHooks::scaled(AckTimeoutMs));
}

// On true the wait is already over, so a repeated answer is refused. On false nothing changes and
// the timeout keeps running.
bool RideRororTest::takeAck(Awaiting what, RdmDevice* device)
{
    // Only the DUT's answer to the request this step is waiting for counts.
    if (m_awaiting != what || !device || device != m_dut)
        return false;
    await(Awaiting::Nothing);
    return true;
}

// A missing answer costs the run an error line but does not end it.
void RideRororTest::ackTimedOut()
{
    QString what;
    switch (m_awaiting) {
    case Awaiting::Nothing:
        return;
    case Awaiting::TestMode:
        what = QStringLiteral("test mode");
        break;
    case Awaiting::LedColour:
        what = QStringLiteral("LED colour");
        break;
    case Awaiting::CurrentButton:
        what = QStringLiteral("current button");
        break;
    case Awaiting::PushedButton:
        what = QStringLiteral("pushed button");
        break;
    case Awaiting::PresetRecall:
        what = QStringLiteral("preset recall");
        break;
    }
    // Cleared before next(), which may send another request and set a new expectation at once. The
    // single-shot timer has already expired.
    m_awaiting = Awaiting::Nothing;
    emit sendText(QStringLiteral("--> ERROR:: No RDM answer from %1: %2").arg(m_uid, what));
    next();
}

void RideRororTest::rideRororTestModeEnableAck(RdmDevice* device)
{
    if (!takeAck(Awaiting::TestMode, device))
        return;
    emit sendText(QStringLiteral("--> RDM Test Mode Ack"));
    next();
}

void RideRororTest::rideRororLedColourAck(RdmDevice* device)
{
    if (!takeAck(Awaiting::LedColour, device))
        return;
    ++m_step;
    progress();
    emit stepUp();
}

void RideRororTest::rideRororTestRcallPresetAck(RdmDevice* device)
{
    if (!takeAck(Awaiting::PresetRecall, device))
        return;
    markTested();
    emit sendText(QStringLiteral("--> Test preset recall OK"));
    ++m_step;
    progress();
    emit stepUp();
}

// Only state 0 passes, as the operator has not yet been asked to push anything.
void RideRororTest::rideRororCurrentButtonAck(quint16 state, RdmDevice* device)
{
    if (!takeAck(Awaiting::CurrentButton, device))
        return;
    markTested();
    if (state == 0)
        emit sendText(QStringLiteral("--> Current Button state OK"));
    else
        emit sendText(QStringLiteral("--> ERROR:: Current button state %1").arg(state));
    next();
}

// The whole state has to equal m_pushedOk: where 0x0FFF is expected, 0x0FFE is an error.
void RideRororTest::rideRororPushedButtonAck(quint16 state, RdmDevice* device)
{
    if (!takeAck(Awaiting::PushedButton, device))
        return;
    markTested();
    if (state == m_pushedOk)
        emit sendText(QStringLiteral("--> Pushed Button state OK"));
    else
        emit sendText(QStringLiteral("--> ERROR:: Pushed button state %1").arg(state));
    next();
}

// Configures the four ports of one node, so node 1 passes 4 and 8 as its range. Before the data
// loop one port drives; in the closing steps allSensing is set.
void RideRororTest::setupTestNode(int node, bool allSensing)
{
    if (!m_switches.testPorts()) {
        // No data test: on to the closing steps, or from them to the RDM set-up.
        m_step = allSensing ? m_rdmCloseStep : m_closingStep;
        emit stepUp();
        return;
    }
    const int first = node * 4;
    emit showMessage(TestNodeForm::message(first, first + 4), 3000);
    const QHostAddress address = m_testIp.at(node);
    const QUrlQuery query =
        TestNodeForm::query(first, first + 4, m_drivingPort, allSensing, address.toString());
    sendRequest("POST", TestNodeForm::request(address), TestNodeForm::body(query));
}

void RideRororTest::managerFinished(const QByteArray& body)
{
    m_lastReply = body;
    ++m_step;
    progress();
    emit stepUp();
}

void RideRororTest::loopFinished()
{
    next();
}

// Ports the wiring connects to the driving one must hold its full pattern, the others 512 zeros,
// so a leak is reported just like a lost signal. On RideRoror16 with port 2 driving, ports 0 and 1
// need the pattern and ports 3 to 7 zeros.
void RideRororTest::checkResults()
{
    emit showMessage(checkMessage(), 3000);
    markTested();
    static const QByteArray zeros(512, '\0');
    const int d = m_drivingPort;
    const int ports = activePorts();
    const QByteArray pattern(reinterpret_cast<const char*>(m_loop->sent(d).Data), 512);
    for (int i = 0; i < ports; ++i) {
        if (i == d)
            continue;
        const QByteArray& expected = expectsData(d, i) ? pattern : zeros;
        if (std::memcmp(expected.constData(), m_loop->received(i).Data, 512) != 0)
            emit sendText(QStringLiteral("--> ERROR Port error:\tDriving (%1)\t--\tSensing (%2)")
                              .arg(activePortName(d), activePortName(i)));
    }
    // Going back to the first data step configures the nodes again for the new driving port. With
    // 8 ports, 0 to 7 drive in turn, then the counter returns to 0 and the closing steps begin.
    ++m_drivingPort;
    if (m_drivingPort < ports) {
        m_step = firstDataStep;
    } else {
        emit sendText(endMessage());
        m_drivingPort = 0;
        m_step = m_closingStep;
    }
    emit stepUp();
}

void RideRororTest::reboot(int node)
{
    if (!m_switches.testReboot()) {
        next();
        return;
    }
    QNetworkRequest request(
        TestAddress::httpUrl(m_testIp.at(node), QStringLiteral("/cgi-bin/toolbox_reboot.cgi")));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("reboot"), QStringLiteral("1"));
    sendRequest("POST", request, TestNodeForm::body(query));
}

// Resets everything before testFinished, so that a start made in answer to that signal begins with
// the set-up. stopTest() comes here directly when no node address is known yet.
void RideRororTest::finish()
{
    m_step = 0;
    m_drivingPort = 0;
    m_dut = nullptr;
    m_stopped = false;
    await(Awaiting::Nothing);
    newGeneration();
    emit testFinished();
}
