/*
 * Runs the hub's production test as a step machine: step() does the work of m_step, and the end of
 * that work sets the next step and emits stepUp. Steps 0 to 2 are the set-up and two switch
 * prompts. From 3 on, each sub-test has a block of seven steps: four node set-ups, the data loop,
 * the check and a switch prompt, the first six repeated for each driving port. Node set-ups and
 * the data loop continue through managerFinished() and loopFinished().
 */
#include "TvrDmxHub210Test.h"

#include "ArtNetDataLoop.h"
#include "TestAddress.h"
#include "TestLabDialogs.h"
#include "TestNodeForm.h"
#include "TwoInputConnectors.h"

#include <QDebug>
#include <QSettings>
#include <cstring>

namespace {
const char* const settingsGroup = "Test-Hub210";
const char* const hubDefaultAddresses[4] = {"2.0.0.2", "2.0.0.3", "2.0.0.4", "2.0.0.5"};
constexpr int hubTickMs = 200;

} // namespace

TvrDmxHub210Test::TvrDmxHub210Test(ArtNetEngine* engine)
    : m_engine(engine), m_loop(new ArtNetDataLoop(engine, PortCount, hubTickMs, this)), m_testIp(4)
{
    // Sender and receiver are the same object, so this is a direct call: the next step runs before
    // the emit returns. m_step must therefore be set before stepUp is emitted.
    connect(this, &TvrDmxHub210Test::stepUp, this, &TvrDmxHub210Test::step);
    connect(m_loop, &ArtNetDataLoop::finished, this, &TvrDmxHub210Test::loopFinished);
    connect(m_loop, &ArtNetDataLoop::showMessage, this, &TvrDmxTest::showMessage);
    connect(m_loop, &ArtNetDataLoop::stepProgress, this, &TvrDmxTest::updateStepProgress);
}

TvrDmxHub210Test::~TvrDmxHub210Test()
{
    m_loop->stop();
}

// The sub-test stands for the switch settings: 1 is bidirectional with the outputs on zone A, 2
// bidirectional on B, 3 not bidirectional on B, 4 not bidirectional on A. In sub-test 3, data
// driven into an A connector shows only on A's other connector, while data driven into a B
// connector shows on B's other one and on the outputs. checkResults() leaves out the driving port
// itself.
bool TvrDmxHub210Test::expectsData(int subTest, int driving, int sensing)
{
    const bool outputsOnA = subTest == 1 || subTest == 4;
    const bool bidirectional = subTest == 1 || subTest == 2;
    if (!TwoInputConnectors::isInputA(driving) && !TwoInputConnectors::isInputB(driving)) {
        // An output feeds back into its zone's inputs only while they are bidirectional.
        if (!bidirectional)
            return false;
        return outputsOnA ? !TwoInputConnectors::isInputB(sensing) : !TwoInputConnectors::isInputA(sensing);
    }
    const bool drivenZoneIsA = TwoInputConnectors::isInputA(driving);
    if (drivenZoneIsA == outputsOnA) {
        // The outputs listen to the driven zone: they and its partner connector see the data.
        return drivenZoneIsA ? !TwoInputConnectors::isInputB(sensing)
                             : !TwoInputConnectors::isInputA(sensing);
    }
    // The outputs listen to the other zone: only the input's own partner connector sees the data.
    return drivenZoneIsA ? TwoInputConnectors::isInputA(sensing) : TwoInputConnectors::isInputB(sensing);
}

QString TvrDmxHub210Test::portName(int port)
{
    return TwoInputConnectors::name(port);
}

void TvrDmxHub210Test::startTest()
{
    newGeneration();
    beginRun();
    // After a finished run with usable addresses m_step is already 1, so the next run skips the
    // form and begins with the switch prompts.
    if (!m_configured)
        m_step = 0;
    m_progressCounter = m_step;
    emit stepUp();
}

void TvrDmxHub210Test::stopTest()
{
    // Comes first, so that a pending reply is dropped and a prompt still open finds its run ended.
    // StopStep then takes step() to its last branch, which emits testFinished.
    newGeneration();
    markStopped();
    emit sendText(QStringLiteral("!!! Test stopped !!!"));
    m_loop->stop();
    m_step = StopStep;
    m_drivingPort = 0;
    emit stepUp();
}

void TvrDmxHub210Test::step()
{
    const int current = m_step;
    if (current == 0) {
        setupTest();
    } else if (current == 1) {
        prompt(QStringLiteral("Set all input switches bidirectional %1").arg(QStringLiteral("ON")));
    } else if (current == 2) {
        prompt(QStringLiteral("Set all output switches to zone %1").arg(QStringLiteral("A")));
    } else if (current >= 3 && current < StopStep) {
        // Step 12 is 9 past the first block's start: sub-test 2, phase 2, the node of ports 8 to
        // 11. Sub-test 4 has no phase 6, as its seventh step would be 30, which is StopStep.
        const int subTest = (current - 3) / 7 + 1;
        const int phase = (current - 3) % 7;
        if (phase < 4) {
            setupTestNode(phase * 4, phase * 4 + 4);
        } else if (phase == 4) {
            startDataLoop();
        } else if (phase == 5) {
            checkResults(subTest);
        } else if (subTest == 2) {
            prompt(QStringLiteral("Set all input switches bidirectional %1").arg(QStringLiteral("OFF")));
        } else {
            prompt(QStringLiteral("Set all output switches to zone %1")
                       .arg(subTest == 1 ? QStringLiteral("B") : QStringLiteral("A")));
        }
    } else {
        m_step = m_configured ? 1 : 0;
        m_drivingPort = 0;
        emit testFinished();
    }
    // Steps that follow on at once run nested inside the calls above, so they are counted as those
    // calls return.
    ++m_progressCounter;
    emit updateTotalProgress(m_progressCounter, TotalSteps);
}

bool TvrDmxHub210Test::takeAddresses(const QStringList& texts)
{
    for (int i = 0; i < 4; ++i) {
        const QHostAddress address = TestAddress::parseHost(texts.value(i));
        if (address.isNull()) {
            emit sendText(TestAddress::setupError(texts.value(i), QStringLiteral("IP %1").arg(i + 1)));
            return false;
        }
        m_testIp[i] = address;
    }
    return true;
}

void TvrDmxHub210Test::setupTest()
{
    emit showMessage(QStringLiteral("Setting IP addresses"), 3000);
    emit updateStepProgress(1, 2);
    QSettings settings;
    settings.beginGroup(QLatin1String(settingsGroup));
    QStringList stored;
    for (int i = 0; i < 4; ++i)
        stored << settings.value(QStringLiteral("testip%1").arg(i + 1), QLatin1String(hubDefaultAddresses[i]))
                      .toString();
    const QVariant storedQuick = settings.value(QStringLiteral("quick"));

    TestLabDialogs::Form form;
    form.title = QStringLiteral("Test-Hub210");
    for (int i = 0; i < 4; ++i)
        form.fields.append({QStringLiteral("IP %1").arg(i + 1), stored.at(i), i, 0, true});
    form.checks.append({QStringLiteral("Quick"), storedQuick.toBool(), 4, 1});

    // The form is modal, so stopTest() may run while it is open. A changed generation means that
    // m_step already belongs to the stop, and nothing from the form is saved.
    const int run = generation();
    QStringList texts;
    if (TestLabDialogs::runSetupForm(form)) {
        if (run != generation())
            return;
        for (const TestLabDialogs::Field& field : qAsConst(form.fields))
            texts << field.value;
        m_quick = form.checks.value(0).checked;
        emit sendText(QStringLiteral("IP settings -> IP1: %1 -- IP 2: %2 -- IP 3: %3 -- IP 4: %4")
                          .arg(texts.at(0), texts.at(1), texts.at(2), texts.at(3)));
    } else {
        if (run != generation())
            return;
        // Cancel does not end the test: it goes on with the stored or default addresses, and with
        // the stored Quick choice if there is one.
        texts = stored;
        if (storedQuick.isValid())
            m_quick = storedQuick.toBool();
        emit sendText(QStringLiteral("IP1: %1 -- IP 2: %2 -- IP 3: %3 -- IP 4: %4")
                          .arg(texts.at(0), texts.at(1), texts.at(2), texts.at(3)));
    }
    // Saved before the addresses are checked, so the next form shows a refused text again for
    // correction.
    for (int i = 0; i < 4; ++i)
        settings.setValue(QStringLiteral("testip%1").arg(i + 1), texts.at(i));
    settings.setValue(QStringLiteral("quick"), m_quick);
    settings.endGroup();
    emit updateStepProgress(2, 2);

    // A refusal logs a line with ERROR in it, so the outcome is Failed although nothing was
    // tested.
    m_configured = takeAddresses(texts);
    if (!m_configured) {
        // The run ends here; the next start shows the set-up again.
        m_step = 0;
        newGeneration();
        emit testFinished();
        return;
    }
    m_step = 1;
    emit stepUp();
}

void TvrDmxHub210Test::prompt(const QString& text)
{
    emit showMessage(QStringLiteral("Setting switches"), 3000);
    const int run = generation();
    const int at = m_step;
    // The button is not looked at: the run goes on however the prompt was closed.
    TestLabDialogs::runPrompt(QStringLiteral("Test-Hub210"), text);
    // A stop while the prompt was open has ended this run.
    if (run != generation() || at != m_step)
        return;
    ++m_step;
    emit stepUp();
}

void TvrDmxHub210Test::setupTestNode(int first, int end)
{
    emit showMessage(TestNodeForm::message(first, end), 3000);
    // Port 9 is on node 2, counted from 0. Ports 14 and 15 of the last node are past PortCount, so
    // they are set as sensing and not compared.
    const QHostAddress node = m_testIp.at(first / 4);
    const QUrlQuery query = TestNodeForm::query(first, end, m_drivingPort, false, node.toString());
    sendRequest("POST", TestNodeForm::request(node), TestNodeForm::body(query));
}

// Also called, with an empty body, after a failed request. The run still goes on, and the error
// line already sent makes it count as failed.
void TvrDmxHub210Test::managerFinished(const QByteArray& body)
{
    m_lastReply = body;
    qDebug() << m_lastReply;
    ++m_step;
    emit stepUp();
}

void TvrDmxHub210Test::startDataLoop()
{
    m_loop->start(m_drivingPort, m_testIp.at(m_drivingPort / 4));
}

void TvrDmxHub210Test::loopFinished()
{
    ++m_step;
    emit stepUp();
}

void TvrDmxHub210Test::checkResults(int subTest)
{
    emit showMessage(QStringLiteral("Check results"), 3000);
    markTested();
    static const QByteArray zeros(512, '\0');
    const int d = m_drivingPort;
    const QByteArray pattern(reinterpret_cast<const char*>(m_loop->sent(d).Data), 512);
    for (int i = 0; i < PortCount; ++i) {
        if (i == d)
            continue;
        // A port that should see nothing must read 512 zeros, so stray data is an error just as
        // missing data is.
        const QByteArray& expected = expectsData(subTest, d, i) ? pattern : zeros;
        if (std::memcmp(expected.constData(), m_loop->received(i).Data, 512) != 0) {
            // The hub's port error line carries no "ERROR" of its own.
            countError();
            emit sendText(
                QStringLiteral("Port error:\tDriving (%1)\t--\tSensing (%2)").arg(portName(d), portName(i)));
        }
    }
    const int firstSetupStep = 3 + (subTest - 1) * 7;
    ++m_drivingPort;
    if (m_drivingPort < PortCount) {
        m_step = firstSetupStep;
        emit stepUp();
        return;
    }
    emit sendText(QStringLiteral("---- End test %1 ----").arg(subTest));
    m_drivingPort = 0;
    // Quick ends the run after sub-test 1; otherwise step 9 is that block's switch prompt. After
    // sub-test 4, 24 + 6 is StopStep, which ends the run.
    if (subTest == 1)
        m_step = m_quick ? StopStep : 9;
    else
        m_step = firstSetupStep + 6;
    emit stepUp();
}
