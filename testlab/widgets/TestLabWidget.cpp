/*
 * Takes the bench through an optional wait for devices, a short start delay and the run of one
 * test object, begun by the switches or by the buttons. Both waiting phases share m_waitTimer,
 * whose slot is exchanged between them, while the probe of the device under test repeats through
 * m_retryTimer. Starting a test clears all of these. During a run the test's signals feed the log
 * and the progress bars until testFinished adds the verdict and writes the record. Log lines pass
 * through appendLine, which also queues them in m_unwritten for the file.
 */
#include "TestLabWidget.h"

#include "BoundedHttpRequest.h"
#include "NetworkDeviceData.h"
#include "QSoundLogPlayer.h"
#include "TestAddress.h"
#include "TestLabHooks.h"
#include "TestProductTable.h"
#include "TvrDmxTest.h"
#include "ui_TestLab.h"

#include <QFile>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>
#include <cstdio>

namespace {
constexpr int checkIntervalMs = 1000;
// The lines logged by the callers of beginStartDelay say 5 seconds in their text, so a change here
// needs them changed too.
constexpr int startDelayMs = 5000;
constexpr int probeRetryMs = 1000;
} // namespace

TestLabWidget::TestLabWidget(ArtNetEngine* engine, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_ui(std::make_unique<Ui::TestLab>()), m_engine(engine),
      m_retryTimer(new QTimer(this)), m_sound(std::make_unique<QSoundLogPlayer>())
{
    setObjectName(QStringLiteral("TestLabWidgetClass"));
    m_ui->setupUi(this);
    // The combo box index is used directly as the product table index, so the entries must stay in
    // table order. They are added before testChanged is connected, so filling the box does not
    // call it.
    for (int i = 0; i < TestProductTable::TypeCount; ++i)
        m_ui->typeComboBox->addItem(TestProductTable::modelName(i));
    m_sound->setSound(0, QStringLiteral(":/sounds/test_ready"));
    m_retryTimer->setSingleShot(true);
    connect(m_retryTimer, &QTimer::timeout, this, &TestLabWidget::checkDut);
    updateStepProgress(0, 100);
    updateTotalProgress(0, 100);

    connect(m_ui->startButton, &QPushButton::clicked, this, &TestLabWidget::testStarted);
    connect(m_ui->stopButton, &QPushButton::clicked, this, &TestLabWidget::testStopped);
    connect(m_ui->resetButton, &QPushButton::clicked, this, &TestLabWidget::testReset);
    connect(m_ui->typeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TestLabWidget::testChanged);
    connect(this, &TestLabWidget::startTesting, this, &TestLabWidget::testStarted);
    connect(this, &TestLabWidget::checkIpTimedOut, this, &TestLabWidget::logTestToFile);
}

// The test object gets no parent, so it is deleted by hand. The probe goes first, disconnected, so
// that no reply reaches a widget being torn down.
TestLabWidget::~TestLabWidget()
{
    abortProbe();
    delete m_test;
    deleteWaitTimer();
}

void TestLabWidget::applySwitches(const CommandLineSwitches& switches, const QString& interfaceAddress,
                                  NetworkDeviceData* devices)
{
    m_switches = switches;
    m_interfaceAddress = interfaceAddress;
    m_devices = devices;

    if (m_switches.testError()) {
        m_errorEarlier = true;
        appendLine(QStringLiteral("<b>ERROR: : Error occured earlier in the test</b>"));
        playReadySound();
        // Set before testFinished, which may add one to it. No test runs here: testFinished is
        // called directly to log the verdict, write the record and, if asked, quit.
        m_ui->serialSpinBox->setValue(m_switches.serial());
        testFinished();
        return;
    }
    const int index = TestProductTable::indexOfProduct(m_switches.product());
    // An unknown product selects nothing and starts no wait; the operator can still start by hand.
    if (index < 0)
        return;
    m_ui->serialSpinBox->setValue(m_switches.serial());
    m_ui->typeComboBox->setCurrentIndex(index);
    if (m_switches.testNoPoll()) {
        deleteWaitTimer();
        // The signal is connected directly, so the test is created and started within this call;
        // an RDM controller it needs must have been set before.
        emit startTesting();
        return;
    }
    startWaiting();
}

void TestLabWidget::startWaiting()
{
    deleteWaitTimer();
    abortProbe();
    // The switch counts seconds. The cap comes before the multiplication: 2000000 * 1000 is
    // 2000000000, which still fits a 32-bit int with its limit of 2147483647.
    m_deadline = QDateTime::currentDateTimeUtc().addMSecs(
        TestLabHooks::scaled(int(qMin(m_switches.timeout(), 2000000)) * 1000));
    m_waitTimer = new QTimer(this);
    m_waitTimer->setInterval(TestLabHooks::scaled(checkIntervalMs));
    if (m_switches.testPollDut()) {
        connect(m_waitTimer, &QTimer::timeout, this, &TestLabWidget::checkDutTimeOut);
        appendLine(QStringLiteral("Waiting for DUT to be online..."));
        // The deadline is checked while the probe is outstanding too.
        m_waitTimer->start();
        // The first probe goes out at once; when no address is given, this call turns the timer
        // just started into the start delay.
        checkDut();
    } else {
        connect(m_waitTimer, &QTimer::timeout, this, &TestLabWidget::checkIpTimeOut);
        appendLine(QStringLiteral("Waiting for Test devices to be online..."));
        m_waitTimer->start();
    }
}

void TestLabWidget::checkIp()
{
    startWaiting();
}

// Runs at each tick of the wait timer, not just at the deadline. A device that is not there yet
// simply ends this tick. Empty addresses are skipped, so with both empty the start delay begins at
// the first tick.
void TestLabWidget::checkIpTimeOut()
{
    if (m_deadline < QDateTime::currentDateTimeUtc()) {
        timedOut(QStringLiteral("<b>ERROR: TIMED OUT: Test devices did not came online                      "
                                "in time or IP check was canceled.</b>"));
        return;
    }
    for (const QString& text : {m_switches.ip1(), m_switches.ip2()}) {
        if (text.isEmpty())
            continue;
        const QHostAddress address(text);
        // Without a registry a named device is never found, and the deadline ends the wait.
        if (!m_devices || !m_devices->findPeer(address))
            return;
    }
    beginStartDelay(QStringLiteral("Test device came online, waiting 5 seconds to start test..."));
}

// Makes one attempt; m_retryTimer calls it again until an answer comes or the wait is ended.
void TestLabWidget::checkDut()
{
    if (m_switches.ip1().isEmpty()) {
        beginStartDelay(QStringLiteral("No DUT device specified, waiting 5 seconds to start test..."));
        return;
    }
    const QHostAddress dut = TestAddress::parseHost(m_switches.ip1());
    if (dut.isNull()) {
        // No probe to a text that names no single host; the deadline ends the wait.
        appendLine(TestAddress::setupError(m_switches.ip1(), QStringLiteral("-ip1")));
        return;
    }
    // Drops a probe still out and a pending retry, so that at most one probe is under way.
    abortProbe();
    const QUrl url =
        TestAddress::httpUrl(dut, QStringLiteral("/config/qzv"), QStringLiteral("tally"), QString());
    if (!TestLabHooks::allowRequest(url)) {
        // Refused before it went out: as a device that does not answer.
        m_retryTimer->start(TestLabHooks::scaled(probeRetryMs));
        return;
    }
    // Read through the bounded client: a device that answers without end or not at all holds
    // neither the memory nor the wait.
    auto* probe = new BoundedHttpRequest("GET", url, this);
    probe->setHeader("Content-Type", "application/x-www-form-urlencoded");
    probe->setLimits(TvrDmxTest::ReplyCap, TvrDmxTest::replyTimeout());
    // Any HTTP answer shows the device is up: its head is enough.
    connect(probe, &BoundedHttpRequest::headReceived, this, [this, probe] { managerFinished(probe); });
    // Whichever signal comes first is taken; managerFinished then disconnects both.
    connect(probe, &BoundedHttpRequest::finished, this, [this, probe] { managerFinished(probe); });
    // Set before start, so that a signal sent from within start already matches in
    // managerFinished.
    m_probe = probe;
    probe->start();
}

void TestLabWidget::managerFinished(BoundedHttpRequest* probe)
{
    // A probe that was replaced or given up no longer equals m_probe and must not start the delay.
    if (probe != m_probe)
        return;
    // Forgotten and disconnected before the abort, so that a finished signal sent by the abort
    // cannot lead back here.
    m_probe = nullptr;
    QObject::disconnect(probe, nullptr, this, nullptr);
    probe->abort();
    // Deleted later because this slot runs inside one of the probe's own signals and the status
    // code is still read below.
    probe->deleteLater();
    // No answer at all is tried again.
    if (probe->statusCode() <= 0) {
        m_retryTimer->start(TestLabHooks::scaled(probeRetryMs));
        return;
    }
    // Any status above 0 gets here, so a 404 or 500 counts as online just like a 200.
    beginStartDelay(QStringLiteral("DUT came online, waiting 5 seconds to start test..."));
}

void TestLabWidget::checkDutTimeOut()
{
    if (m_deadline < QDateTime::currentDateTimeUtc())
        timedOut(QStringLiteral("<b>ERROR: TIMED OUT: DUT did not came online                      "
                                "in time or IP check was canceled.</b>"));
}

// Both lines must be logged before checkIpTimedOut is emitted, because logTestToFile writes the
// record on that signal.
void TestLabWidget::timedOut(const QString& line)
{
    abortProbe();
    deleteWaitTimer();
    appendLine(line);
    appendLine(notPassed(QStringLiteral("the test did not start")));
    emit checkIpTimedOut();
    playReadySound();
}

void TestLabWidget::beginStartDelay(const QString& line)
{
    abortProbe();
    if (!m_waitTimer)
        m_waitTimer = new QTimer(this);
    m_waitTimer->stop();
    // The slot of the wait must go, or the deadline check would run on during the delay and could
    // still report a time-out.
    QObject::disconnect(m_waitTimer, &QTimer::timeout, this, nullptr);
    connect(m_waitTimer, &QTimer::timeout, this, &TestLabWidget::waitForStart);
    appendLine(line);
    m_waitTimer->start(TestLabHooks::scaled(startDelayMs));
}

// The timer repeats, so it is removed before the start; otherwise the start would be asked for
// again after each delay.
void TestLabWidget::waitForStart()
{
    deleteWaitTimer();
    emit startTesting();
}

void TestLabWidget::deleteWaitTimer()
{
    if (!m_waitTimer)
        return;
    m_waitTimer->stop();
    delete m_waitTimer;
    m_waitTimer = nullptr;
}

void TestLabWidget::abortProbe()
{
    // The retry is stopped as well, or it would send a new probe after this one was given up.
    m_retryTimer->stop();
    BoundedHttpRequest* probe = m_probe;
    m_probe = nullptr;
    if (probe) {
        QObject::disconnect(probe, nullptr, this, nullptr);
        probe->abort();
        probe->deleteLater();
    }
}

// The test object belongs to one type, so a change drops it and the next start creates the right
// one. testStarted locks the type box, which keeps the operator from doing this during a run.
void TestLabWidget::testChanged(int)
{
    delete m_test;
    m_test = nullptr;
}

void TestLabWidget::testStarted()
{
    // One unit is tested once: no second run into a running test, and a manual start takes the
    // place of the automatic one still pending.
    if (m_running)
        return;
    deleteWaitTimer();
    abortProbe();
    m_ui->startButton->setEnabled(false);
    m_ui->typeComboBox->setEnabled(false);
    m_ui->serialSpinBox->setEnabled(false);
    m_ui->stopButton->setEnabled(true);
    m_ui->stepProgressBar->reset();
    m_ui->totalProgressBar->reset();
    // Comes last because startTest unlocks the controls itself when the type has no test.
    startTest();
}

void TestLabWidget::enableControls()
{
    m_ui->typeComboBox->setEnabled(true);
    m_ui->serialSpinBox->setEnabled(true);
    m_ui->startButton->setEnabled(true);
    m_ui->stopButton->setEnabled(false);
}

// Only notes the stop; the test gets the same click through connectTest. Qt calls slots in the
// order they were connected, so m_stopRequested is set before stopTest runs, even if that ends the
// run at once.
void TestLabWidget::testStopped()
{
    if (m_running) {
        // The test's closing steps still run (test nodes, acknowledgements): the controls come
        // back when it has finished, and its record is written then.
        m_stopRequested = true;
        m_ui->stopButton->setEnabled(false);
        return;
    }
    enableControls();
}

// Clears the view and the bars but not m_unwritten, so lines already logged still reach the file.
void TestLabWidget::testReset()
{
    testStopped();
    m_ui->textEdit->clear();
    m_ui->stepProgressBar->reset();
    m_ui->totalProgressBar->reset();
}

void TestLabWidget::startTest()
{
    const int index = m_ui->typeComboBox->currentIndex();
    if (!TestProductTable::hasTest(index)) {
        // No unit is tested: the line reaches the file now, not at the head of the next unit's record.
        appendLine(QStringLiteral("No test implementation"));
        writeTestLog(false);
        enableControls();
        return;
    }
    // Set before the test starts: it may finish within startTest, and verdictLine needs to see a
    // run under way.
    m_running = true;
    m_stopRequested = false;
    appendLine(QStringLiteral("========== NEW TEST =========="));
    appendLine(QStringLiteral("Starting test for ") + TestProductTable::modelName(index));
    appendLine(TestProductTable::serialLine(index, m_ui->serialSpinBox->value()));
    // A further run of the same type keeps its object, so the switches, the interface address and
    // the RDM controller are handed over only when it is created.
    if (!m_test)
        m_test = TestProductTable::createTest(index, m_engine, m_switches, m_interfaceAddress, m_rdmControl);
    // Made anew for each run, since testFinished cuts the connections, and before the start so
    // that the first lines are not lost.
    connectTest(m_test);
    m_test->startTest();
}

// Keeps the connections so that testFinished can cut exactly these. Left in place, they would log
// each line twice in a second run of the same object.
void TestLabWidget::connectTest(TvrDmxTest* test)
{
    m_testConnections << connect(test, &TvrDmxTest::sendText, this, &TestLabWidget::appendLine)
                      << connect(test, &TvrDmxTest::sendText, this, &TestLabWidget::logToStdout)
                      << connect(test, &TvrDmxTest::updateStepProgress, this,
                                 &TestLabWidget::updateStepProgress)
                      << connect(test, &TvrDmxTest::updateTotalProgress, this,
                                 &TestLabWidget::updateTotalProgress)
                      << connect(test, &TvrDmxTest::testFinished, this, &TestLabWidget::testFinished)
                      << connect(m_ui->stopButton, &QPushButton::clicked, test, &TvrDmxTest::stopTest)
                      << connect(m_ui->resetButton, &QPushButton::clicked, test, &TvrDmxTest::stopTest);
}

void TestLabWidget::testFinished()
{
    // The run is over, whatever step the test last reported.
    m_ui->totalProgressBar->setValue(m_ui->totalProgressBar->maximum());
    appendLine(QStringLiteral("Test finished"));
    appendLine(QString());
    for (const QMetaObject::Connection& connection : qAsConst(m_testConnections))
        QObject::disconnect(connection);
    m_testConnections.clear();
    // The record already holds the tested number from startTest, so the box can move on: after
    // unit 41 it shows 42.
    if (m_ui->autoIncrementCheckBox->isChecked())
        m_ui->serialSpinBox->setValue(m_ui->serialSpinBox->value() + 1);
    // Must come before the flags below are cleared: with m_running false verdictLine would report
    // an earlier error for any run.
    appendLine(verdictLine());
    m_running = false;
    m_stopRequested = false;
    m_errorEarlier = false;
    enableControls();
    const bool written = writeTestLog();
    // The code tells whether the record was written, not whether the unit passed: a failed unit
    // with its record on disk gives 0.
    if (m_switches.testExit())
        TestLabHooks::quit(written ? 0 : 1);
}

void TestLabWidget::logTestToFile()
{
    writeTestLog();
}

// The bold markup is for the view; the file gets plain text, for example Test result: NOT PASSED
// (errors: 2).
QString TestLabWidget::notPassed(const QString& reason)
{
    return QStringLiteral("<b>Test result: NOT PASSED (%1)</b>").arg(reason);
}

// The order matters: an error from before comes first, then the operator's stop, then the test's
// own outcome. A stopped run is therefore not reported as passed, even when the test says so.
QString TestLabWidget::verdictLine() const
{
    if (m_errorEarlier || !m_running || !m_test)
        return notPassed(QStringLiteral("error earlier in the test"));
    if (m_stopRequested)
        return notPassed(QStringLiteral("stopped"));
    switch (m_test->outcome()) {
    case TvrDmxTest::Outcome::Passed:
        return QStringLiteral("Test result: PASSED");
    case TvrDmxTest::Outcome::Stopped:
        return notPassed(QStringLiteral("stopped"));
    case TvrDmxTest::Outcome::Failed:
        return notPassed(QStringLiteral("errors: %1").arg(m_test->errorCount()));
    case TvrDmxTest::Outcome::NothingTested:
        break;
    }
    return notPassed(QStringLiteral("no test step ran"));
}

bool TestLabWidget::writeTestLog(bool readySound)
{
    const QString path = m_switches.testLogPath();
    if (!m_switches.isTestMode() || path.isEmpty()) {
        // With no file to write to, the lines are dropped so that the queue does not grow from run
        // to run. The ready sound is left out too.
        m_unwritten.clear();
        return true;
    }
    // Only what the file does not hold yet: the lines since the last record, each once.
    const QByteArray record = (m_unwritten.join(QLatin1Char('\n')) + QLatin1Char('\n')).toLocal8Bit();
    QFile file(path);
    QString reason;
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        // QFile buffers its writes, so a full disk may show only at the flush; both the byte count
        // and the flush are checked.
        if (file.write(record) != record.size() || !file.flush())
            reason = file.errorString();
        file.close();
        // Closing can fail as well, so the error state is asked once more.
        if (reason.isEmpty() && file.error() != QFileDevice::NoError)
            reason = file.errorString();
    } else {
        reason = file.errorString();
    }
    if (reason.isEmpty())
        m_unwritten.clear();
    if (!reason.isEmpty()) {
        // A lost production log must not go unnoticed.
        const QString line =
            QStringLiteral("<b>ERROR: could not write test log %1: %2</b>").arg(path, reason);
        appendLine(line);
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
        std::fflush(stderr);
        return false;
    }
    if (readySound)
        playReadySound();
    return true;
}

void TestLabWidget::updateStepProgress(int value, int maximum)
{
    // The range comes first because QProgressBar ignores a value outside it: 150 of 200 would be
    // lost while the old maximum is 100. A maximum of 0 shows Qt's busy indicator.
    m_ui->stepProgressBar->setRange(0, maximum);
    m_ui->stepProgressBar->setValue(value);
}

void TestLabWidget::updateTotalProgress(int value, int maximum)
{
    m_ui->totalProgressBar->setMaximum(maximum);
    m_ui->totalProgressBar->setValue(value);
}

// Connected only to the test's sendText, so the bench's own lines, the verdict among them, do not
// go to stdout.
void TestLabWidget::logToStdout(const QString& text)
{
    if (!m_switches.testLogStdout())
        return;
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    // Flushed at once so that a program reading the pipe sees the text during the run.
    std::fflush(stdout);
}

void TestLabWidget::appendLine(const QString& text)
{
    m_ui->textEdit->append(text);
    // The file takes the line as the view shows it.
    m_unwritten << (Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text);
    emit lineAppended(text);
}

void TestLabWidget::playReadySound()
{
    m_sound->play(0);
}
