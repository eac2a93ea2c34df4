/*
 * Drives a TestLabWidget as the command line and the operator would, and checks the lines it
 * shows, its log file, its serial number, its controls and its exit codes. For each test, init()
 * builds an engine over a fake transport and a device list fed from that engine. makeBench() then
 * creates the widget, records its lines in m_lines and applies the switches, which may already run
 * a whole test before it returns. Scripted dialogs stand in for the operator, local HTTP servers
 * for the devices, and a quit hook for the end of the program. cleanup() takes the objects down in
 * reverse order, so each test begins with fresh ones.
 */
#include "ArtNetDataLoop.h"
#include "ArtNetEngine.h"
#include "ArtNetFakeTransport.h"
#include "ArtPollReply.h"
#include "CommandLineSwitches.h"
#include "EthQuellonTestV2.h"
#include "HttpTestServer.h"
#include "NetworkDeviceData.h"
#include "RideRororTest.h"
#include "TestLabTestSupport.h"
#include "TestLabWidget.h"
#include "TestProductTable.h"
#include "TvrDmxHub210Test.h"

#include <QCheckBox>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QtTest>
#include <cstring>
#include <memory>

namespace {
// Builds the raw bytes of one poll reply, so that a test can inject it as if a node had sent it.
// Fields left untouched stay zero from the memset. Give each node its own lastMacByte, or two
// nodes would report the same MAC.
QByteArray pollReply(const QHostAddress& address, quint8 lastMacByte)
{
    ArtPollReply reply;
    std::memset(&reply, 0, sizeof reply);
    // Eight bytes take in the terminating zero, which belongs to the Art-Net packet ID.
    std::memcpy(reply.ID, "Art-Net", 8);
    // The opcode travels low byte first: 0x00 then 0x21 is 0x2100, the Art-Net code of a poll
    // reply.
    reply.OpCode[1] = 0x21;
    const quint32 ip = address.toIPv4Address();
    for (int i = 0; i < 4; ++i)
        reply.IpAddress[i] = quint8(ip >> (24 - 8 * i));
    // The port is low byte first: 0x36 then 0x19 is 0x1936, which is 6454.
    reply.Port[0] = 0x36;
    reply.Port[1] = 0x19;
    std::memcpy(reply.ShortName, "bench node", 11);
    const quint8 mac[6] = {0x02, 0x00, 0x00, 0x00, 0x01, lastMacByte};
    std::memcpy(reply.MAC, mac, 6);
    return QByteArray(reinterpret_cast<const char*>(&reply), sizeof reply);
}

// The wording and the long run of spaces are part of the expected text. Lines are compared whole,
// so tidying the spaces here makes the time-out tests fail.
const QString testDevicesTimedOut =
    QStringLiteral("<b>ERROR: TIMED OUT: Test devices did not came online                      in time or IP "
                   "check was canceled.</b>");
const QString dutTimedOut =
    QStringLiteral("<b>ERROR: TIMED OUT: DUT did not came online                      "
                   "in time or IP check was canceled.</b>");
} // namespace

// The test bench: the command line's product, serial, waits and log file.
class TestNetTestLabWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void productSelectsType_data();
    void productSelectsType();
    void noPollStartsAtOnce();
    void typeWithoutTest();
    void pollRepliesEndTheWait();
    void timedOutLines();
    void errorExitAndLog();
    void unwritableLog();
    void pollDut();
    void pollDutRetriesClosedPort();
    void highestSerialStays();
    void switchTypes_data();
    void switchTypes();
    void manualStartDuringWait_data();
    void manualStartDuringWait();
    void stoppedSplitterKeepsControls_data();
    void stoppedSplitterKeepsControls();
    void eachRunLoggedOnce();
    void runsThatDidNotPass_data();
    void runsThatDidNotPass();
    void noTestLineWrittenAtOnce_data();
    void noTestLineWrittenAtOnce();
    void totalFullWhenFinished_data();
    void totalFullWhenFinished();

private:
    // Replaces the current bench but keeps the lines recorded so far. A test that calls it a
    // second time has to clear m_lines first if it compares the whole list.
    void makeBench(const QStringList& arguments);
    QStringList lines() const { return m_lines; }
    QPushButton* button(const char* name) const { return m_bench->findChild<QPushButton*>(name); }
    QStringList fileLines(const QString& path) const;
    // Runs the event loop until a line equal to the given one has been recorded, and returns false
    // if timeoutMs passes first.
    bool waitForLine(const QString& line, int timeoutMs = 5000);

    // Kept so that tests can inject replies. init() hands it to the engine, and nothing in this
    // class deletes it.
    ArtNetFakeTransport* m_transport = nullptr;
    std::unique_ptr<ArtNetEngine> m_engine;
    std::unique_ptr<NetworkDeviceData> m_devices;
    std::unique_ptr<TestLabWidget> m_bench;
    TestLabTest::ScriptedDialogs m_dialogs;
    QStringList m_lines;
    // Exit codes the bench asked to quit with, in order; an empty list means that it left the
    // program open.
    QList<int> m_quits;
    // One directory serves all the tests of the run, and the bench appends to an existing log, so
    // each test or data row needs a file name of its own.
    QTemporaryDir m_dir;
};

// Runs once, before the first test, and sets what all the tests share.
void TestNetTestLabWidget::initTestCase()
{
    MainWindowTest::usePrivateSettings();
    TestLabTest::LoopbackGuard::install();
    // Shortens the bench's waits to a hundredth, so a 5 second start delay takes about 50 ms. The
    // fixed qWait() times in the tests count on this; a larger scale means raising them too.
    TestLabHooks::setTimeScale(0.01);
    // Records the exit code instead of ending the process, which would cut off the remaining
    // tests.
    TestLabHooks::setQuit([this](int code) { m_quits << code; });
    QVERIFY(m_dir.isValid());
}

// Runs before each test and, as Qt Test does it, before each data row, so no row sees the lines,
// exit codes or dialogs of the one before.
void TestNetTestLabWidget::init()
{
    QSettings settings;
    for (int i = 0; i < 4; ++i)
        settings.setValue(QStringLiteral("Test-Hub210/testip%1").arg(i + 1),
                          QStringLiteral("127.0.10.%1").arg(i + 2));
    m_transport = new ArtNetFakeTransport;
    m_engine = std::make_unique<ArtNetEngine>(QHostAddress("127.0.0.1"), 6454, 6, false, m_transport);
    m_engine->setBroadcastAddress("127.255.255.255");
    QVERIFY(m_engine->bindSockets());
    m_devices = std::make_unique<NetworkDeviceData>();
    // The bench is given m_devices in applySwitches(). This connection carries a reply injected
    // into the transport on to that list.
    connect(m_engine.get(), &ArtNetEngine::receivedArtPollReply, m_devices.get(),
            &NetworkDeviceData::processArtPollReply);
    // The operator stops the hub test at its first prompt.
    m_dialogs = TestLabTest::ScriptedDialogs();
    // The lambda looks up m_bench when the prompt appears, so it can be set before the bench
    // exists. It needs a current test at that moment. As the answer comes at once, a hub run ends
    // inside the call that started it.
    m_dialogs.onPrompt = [this](const QString&) { m_bench->currentTest()->stopTest(); };
    TestLabDialogs::install(&m_dialogs);
    m_lines.clear();
    m_quits.clear();
}

void TestNetTestLabWidget::cleanup()
{
    // The bench goes first because it was given plain pointers to the engine and the device list.
    // The dialogs are uninstalled only once no bench is left to open one.
    m_bench.reset();
    m_devices.reset();
    m_engine.reset();
    TestLabDialogs::install(nullptr);
    // Checked after each test, so a recorded violation is reported against the test that caused
    // it.
    QCOMPARE(TestLabTest::LoopbackGuard::violations(), QStringList());
}

void TestNetTestLabWidget::makeBench(const QStringList& arguments)
{
    m_bench = std::make_unique<TestLabWidget>(m_engine.get());
    // Connected before the switches are applied: with "-testnopoll" or "-testerror" lines come out
    // during applySwitches() and would otherwise be lost.
    connect(m_bench.get(), &TestLabWidget::lineAppended, this,
            [this](const QString& line) { m_lines << line; });
    m_bench->applySwitches(CommandLineSwitches::parse(QStringList{"orvinet-monitor", "-test"} + arguments),
                           QStringLiteral("127.0.0.1"), m_devices.get());
}

bool TestNetTestLabWidget::waitForLine(const QString& line, int timeoutMs)
{
    // A line recorded earlier satisfies this at once, so clear m_lines before waiting for the same
    // text from a second bench.
    return QTest::qWaitFor([&] { return m_lines.contains(line); }, timeoutMs);
}

// Each row pairs a product number with its place in the type list; -1 stands for a number that has
// no entry.
void TestNetTestLabWidget::productSelectsType_data()
{
    QTest::addColumn<int>("product");
    QTest::addColumn<int>("index");
    QTest::newRow("first row") << 6 << 10;
    QTest::newRow("last row") << 64 << 23;
    QTest::newRow("switch") << 36 << 15;
    QTest::newRow("router") << 30 << 8;
    QTest::newRow("none") << 0 << -1;
    QTest::newRow("unknown") << 99 << -1;
}

void TestNetTestLabWidget::productSelectsType()
{
    QFETCH(int, product);
    QFETCH(int, index);
    QCOMPARE(TestProductTable::indexOfProduct(product), index);
    makeBench({"-product", QString::number(product), "-serial", "5"});
    auto* combo = m_bench->findChild<QComboBox*>("typeComboBox");
    // Indexes run from 0 to 23, so product 64 at index 23 is the last entry.
    QCOMPARE(combo->count(), 24);
    auto* serial = m_bench->findChild<QSpinBox*>("serialSpinBox");
    // A product without an entry leaves the bench untouched: the serial stays 0 although "-serial
    // 5" was given, and no wait begins.
    if (index < 0) {
        QCOMPARE(combo->currentIndex(), 0);
        QCOMPARE(serial->value(), 0);
        QCOMPARE(lines(), QStringList());
    } else {
        QCOMPARE(combo->currentIndex(), index);
        QCOMPARE(serial->value(), 5);
        QCOMPARE(lines(), QStringList({"Waiting for Test devices to be online..."}));
    }
}

// Nothing here waits: the hub run starts in makeBench() and is stopped at its first prompt before
// that call returns.
void TestNetTestLabWidget::noPollStartsAtOnce()
{
    makeBench({"-product", "6", "-serial", "17", "-testnopoll"});
    // The serial line joins a fixed prefix, the product in three digits and the serial in four:
    // product 6 with serial 17 gives QZK, 006 and 0017.
    QCOMPARE(
        lines().mid(0, 3),
        QStringList({"========== NEW TEST ==========", "Starting test for " + TestProductTable::modelName(10),
                     "Serial number: QZK0060017"}));
    TvrDmxTest* test = m_bench->currentTest();
    QVERIFY(qobject_cast<TvrDmxHub210Test*>(test));
    QVERIFY(m_lines.contains("!!! Test stopped !!!"));
    QCOMPARE(m_lines.mid(m_lines.size() - 3),
             QStringList({"Test finished", "", "<b>Test result: NOT PASSED (stopped)</b>"}));
    auto* serial = m_bench->findChild<QSpinBox*>("serialSpinBox");
    // A stopped run still uses up its serial number, so 17 has become 18.
    QCOMPARE(serial->value(), 18);
    QVERIFY(m_bench->findChild<QPushButton*>("startButton")->isEnabled());
    QVERIFY(!m_bench->findChild<QPushButton*>("stopButton")->isEnabled());

    // A second Start reuses the object, which begins at its first prompt.
    m_dialogs.shown.clear();
    m_bench->findChild<QPushButton*>("startButton")->click();
    QCOMPARE(m_bench->currentTest(), test);
    // The list of forms is not cleared between the runs, so one entry means one form for both runs
    // together.
    QCOMPARE(m_dialogs.forms.size(), 1);
    QCOMPARE(m_dialogs.texts("prompt"), QStringList({"Set all input switches bidirectional ON"}));
    QVERIFY(m_lines.contains("Serial number: QZK0060018"));
    QCOMPARE(serial->value(), 19);
    // Without "-testexit" the end of a run does not ask to quit.
    QCOMPARE(m_quits, QList<int>());

    // Another type drops the object.
    m_bench->findChild<QComboBox*>("typeComboBox")->setCurrentIndex(3);
    QVERIFY(!m_bench->currentTest());
}

void TestNetTestLabWidget::typeWithoutTest()
{
    // No "-ip1" or "-ip2" is given, so there is no address to wait for and the wait ends without
    // any reply.
    makeBench({"-product", "40"});
    QVERIFY(waitForLine("No test implementation"));
    QCOMPARE(lines(), QStringList({"Waiting for Test devices to be online...",
                                   "Test device came online, waiting 5 seconds to start test...",
                                   "No test implementation"}));
    QVERIFY(m_bench->findChild<QPushButton*>("startButton")->isEnabled());
    QVERIFY(!m_bench->findChild<QPushButton*>("stopButton")->isEnabled());
    QVERIFY(!m_bench->currentTest());
}

// The wait ends only when each given address has answered: one reply out of two must leave the
// bench waiting.
void TestNetTestLabWidget::pollRepliesEndTheWait()
{
    const QHostAddress first("127.0.3.1");
    const QHostAddress second("127.0.3.2");
    makeBench({"-product", "40", "-ip1", first.toString(), "-ip2", second.toString()});
    QTest::qWait(100);
    QCOMPARE(lines(), QStringList({"Waiting for Test devices to be online..."}));
    m_transport->inject(pollReply(first, 1), first, 6454);
    // Longer than the scaled start delay, so a bench satisfied by the first reply would have shown
    // a second line by now.
    QTest::qWait(60);
    QCOMPARE(lines().size(), 1);
    m_transport->inject(pollReply(second, 2), second, 6454);
    QVERIFY(waitForLine("No test implementation"));
    // value() gives an empty string when the index is out of range, so a missing line fails the
    // comparison instead of crashing the test.
    QCOMPARE(lines().value(1), QStringLiteral("Test device came online, waiting 5 seconds to start test..."));
}

void TestNetTestLabWidget::timedOutLines()
{
    const QString path = m_dir.filePath("timedout.log");
    makeBench({"-product", "6", "-ip1", "127.0.3.7", "-timeout", "1", "-testexit", "-testlog", path});
    QVERIFY(waitForLine(testDevicesTimedOut));
    // Leaves time for a wrongly started test to add lines, which the comparison of the whole list
    // would then catch.
    QTest::qWait(50);
    QCOMPARE(lines(), QStringList({"Waiting for Test devices to be online...", testDevicesTimedOut,
                                   "<b>Test result: NOT PASSED (the test did not start)</b>"}));
    // The log is written, and a time-out never quits.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("ERROR: TIMED OUT: Test devices did not came online"));
    QCOMPARE(m_quits, QList<int>());
    QVERIFY(!m_bench->currentTest());

    // The second half uses a new bench with "-testpolldut", which waits for the DUT and has its
    // own wording.
    m_lines.clear();
    makeBench({"-product", "6", "-testpolldut", "-ip1", "127.0.3.8", "-timeout", "1"});
    QVERIFY(waitForLine(dutTimedOut));
    QTest::qWait(50);
    QCOMPARE(lines(), QStringList({"Waiting for DUT to be online...", dutTimedOut,
                                   "<b>Test result: NOT PASSED (the test did not start)</b>"}));
}

// "-testerror" closes the unit without creating a test object, yet it writes the record, raises
// the serial number and quits.
void TestNetTestLabWidget::errorExitAndLog()
{
    const QString path = m_dir.filePath("run.log");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Text already in the file, to prove that the log is appended to and not overwritten.
        file.write("earlier run\n");
    }
    makeBench({"-testerror", "-testexit", "-testlog", path, "-serial", "17", "-product", "6"});
    QCOMPARE(lines(), QStringList({"<b>ERROR: : Error occured earlier in the test</b>", "Test finished", "",
                                   "<b>Test result: NOT PASSED (error earlier in the test)</b>"}));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file holds the same lines as the view, without the bold tags.
    QCOMPARE(file.readAll(),
             QByteArray("earlier run\nERROR: : Error occured earlier in the test\nTest finished\n\n"
                        "Test result: NOT PASSED (error earlier in the test)\n"));
    QCOMPARE(m_bench->findChild<QSpinBox*>("serialSpinBox")->value(), 18);
    // The exit code tells whether the log was written, not whether the unit passed: a failed unit
    // with a written log gives 0.
    QCOMPARE(m_quits, QList<int>({0}));
    QVERIFY(!m_bench->currentTest());
}

void TestNetTestLabWidget::unwritableLog()
{
    // A directory stands where the log file should be.
    const QString path = m_dir.filePath("logdir");
    QVERIFY(QDir().mkpath(path));
    makeBench({"-testerror", "-testexit", "-testlog", path});
    // The four lines of the "-testerror" record, then one more that reports the failed write.
    QCOMPARE(lines().size(), 5);
    // Only the start and the end are compared, because the reason in between comes from the
    // system.
    QVERIFY2(lines().at(4).startsWith("<b>ERROR: could not write test log " + path + ": "),
             qPrintable(lines().at(4)));
    QVERIFY(lines().at(4).endsWith("</b>"));
    // A log that could not be written changes the exit code from 0 to 1.
    QCOMPARE(m_quits, QList<int>({1}));
}

void TestNetTestLabWidget::pollDut()
{
    HttpTestServer dut;
    // The probe goes to port 80, so the server has to listen there. Many systems let only
    // privileged processes do that; the error text then shows why the test failed.
    QVERIFY2(dut.listen(QHostAddress("127.0.20.1"), 80), qPrintable(dut.errorString()));
    makeBench({"-product", "40", "-testpolldut", "-ip1", "127.0.20.1"});
    QVERIFY(waitForLine("No test implementation"));
    QCOMPARE(lines(),
             QStringList({"Waiting for DUT to be online...",
                          "DUT came online, waiting 5 seconds to start test...", "No test implementation"}));
    // One probe, answered 404 (no such page), which counts as online.
    QCOMPARE(dut.requests().size(), 1);
    const HttpTestRequest& probe = dut.requests().first();
    QCOMPARE(probe.method, QByteArray("GET"));
    QCOMPARE(probe.path, QByteArray("/config/qzv"));
    QCOMPARE(probe.header("content-type"), QByteArray("application/x-www-form-urlencoded"));

    m_lines.clear();
    // With no "-ip1" there is nothing to probe, so the bench says so and goes straight to the
    // start delay.
    makeBench({"-product", "40", "-testpolldut"});
    QVERIFY(waitForLine("No test implementation"));
    QCOMPARE(lines().value(1), QStringLiteral("No DUT device specified, waiting 5 seconds to start test..."));
}

// Nothing listens at first, so the early probes fail. The bench must keep trying until the server
// appears and must not take a refused connection for an answer.
void TestNetTestLabWidget::pollDutRetriesClosedPort()
{
    makeBench({"-product", "40", "-testpolldut", "-ip1", "127.0.20.2"});
    QTest::qWait(150);
    QCOMPARE(lines(), QStringList({"Waiting for DUT to be online..."}));
    HttpTestServer dut;
    dut.setBody("/config/qzv", "qzv");
    QVERIFY2(dut.listen(QHostAddress("127.0.20.2"), 80), qPrintable(dut.errorString()));
    QVERIFY(waitForLine("No test implementation"));
    QCOMPARE(lines().value(1), QStringLiteral("DUT came online, waiting 5 seconds to start test..."));
    // Refused attempts never reach the server, so one request shows that probing stops at the
    // first answer.
    QCOMPARE(dut.requests().size(), 1);
}

// The serial has four digits, so 9999 cannot be raised. It stays as it is, and automatic counting
// stays switched on.
void TestNetTestLabWidget::highestSerialStays()
{
    makeBench({"-testerror", "-serial", "9999"});
    QCOMPARE(m_bench->findChild<QSpinBox*>("serialSpinBox")->value(), 9999);
    QVERIFY(m_bench->findChild<QCheckBox*>("autoIncrementCheckBox")->isChecked());
}

void TestNetTestLabWidget::switchTypes_data()
{
    QTest::addColumn<int>("product");
    QTest::addColumn<QString>("serialLine");
    QTest::addColumn<int>("ports");
    // True where the type must create an EthQuellonTestV2 and not just another QuellonTestBase.
    QTest::addColumn<bool>("second");
    QTest::newRow("12 ports") << 36 << "Serial number: QZK0360017" << 12 << false;
    QTest::newRow("14 ports") << 38 << "Serial number: QZK0380017" << 14 << false;
    QTest::newRow("16 ports") << 48 << "Serial number: QZK0480017" << 16 << false;
    QTest::newRow("16 ports, second model") << 56 << "Serial number: QZK0560017" << 16 << false;
    QTest::newRow("13 ports") << 55 << "Serial number: QZK0550017" << 13 << false;
    QTest::newRow("26 ports") << 52 << "Serial number: QZK0520017" << 26 << true;
}

void TestNetTestLabWidget::switchTypes()
{
    QFETCH(int, product);
    QFETCH(QString, serialLine);
    QFETCH(int, ports);
    QFETCH(bool, second);
    // No feature switch: the switch test runs through its set-up to the end without a request.
    makeBench({"-product", QString::number(product), "-serial", "17", "-testnopoll", "-testnoips", "-ip1",
               "127.0.30.1", "-ip2", "127.0.31.1"});
    QCOMPARE(lines().value(2), serialLine);
    // The cast to the common base comes first, because the port count is read through it for both
    // kinds of switch test.
    auto* test = qobject_cast<QuellonTestBase*>(m_bench->currentTest());
    QVERIFY(test);
    QCOMPARE(test->portCount(), ports);
    QCOMPARE(qobject_cast<EthQuellonTestV2*>(test) != nullptr, second);
    QCOMPARE(lines().value(3), QStringLiteral("IP settings -> Quellon IP: 127.0.30.1"));
    QCOMPARE(m_lines.mid(m_lines.size() - 3),
             QStringList({"Test finished", "", "<b>Test result: NOT PASSED (no test step ran)</b>"}));
    QCOMPARE(m_dialogs.forms.size(), 0);
}

// Splitting at line ends leaves an empty last entry when the file ends with a newline: "a" and "b"
// on two lines give "a", "b" and "". A file that cannot be opened gives an empty list.
QStringList TestNetTestLabWidget::fileLines(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    return QString::fromLocal8Bit(file.readAll()).split('\n');
}

void TestNetTestLabWidget::manualStartDuringWait_data()
{
    QTest::addColumn<QString>("waitLine");
    // An empty line means that Start is pressed straight after makeBench(), while the first wait
    // is still on.
    QTest::newRow("waiting for the devices") << QString();
    QTest::newRow("start delay") << "Test device came online, waiting 5 seconds to start test...";
}

// A Start pressed while the automatic start is pending tests the unit once.
void TestNetTestLabWidget::manualStartDuringWait()
{
    QFETCH(QString, waitLine);
    makeBench({"-product", "6", "-serial", "3"});
    if (!waitLine.isEmpty())
        QVERIFY(waitForLine(waitLine));
    QVERIFY(button("startButton")->isEnabled());
    button("startButton")->click();
    // Well past the wait and the start delay.
    QTest::qWait(300);
    // If the pending automatic start were not dropped, it would add a second record here, with the
    // next serial number.
    QCOMPARE(m_lines.count("========== NEW TEST =========="), 1);
    QCOMPARE(m_lines.count("Serial number: QZK0060003"), 1);
    QCOMPARE(m_lines.count("Test finished"), 1);
    QCOMPARE(m_dialogs.texts("prompt").size(), 1);
}

void TestNetTestLabWidget::stoppedSplitterKeepsControls_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("Stop") << "stopButton";
    QTest::newRow("Reset") << "resetButton";
}

// Stop or Reset during a splitter's data test: its closing steps (test nodes set back, waits)
// still run; until they end no control lets a new run or another type in, and the stopped
// unit's record reaches the file.
void TestNetTestLabWidget::stoppedSplitterKeepsControls()
{
    QFETCH(QString, control);
    HttpTestServer nodes[2];
    for (int i = 0; i < 2; ++i) {
        const QString address = QStringLiteral("127.0.14.%1").arg(i + 2);
        QVERIFY2(nodes[i].listen(QHostAddress(address), 80), qPrintable(nodes[i].errorString()));
        nodes[i].setBody("/cgi-bin/setup_node.cgi", "<html>saved</html>");
        QSettings().setValue(QStringLiteral("RideRoror16/testip%1").arg(i + 1), address);
    }
    const QString path = m_dir.filePath(control + ".log");
    makeBench(
        {"-product", "64", "-serial", "8", "-testnopoll", "-testnoconfig", "-testports", "-testlog", path});
    auto* test = qobject_cast<RideRororTest*>(m_bench->currentTest());
    QVERIFY(test);
    // Stop has to arrive while data is being sent, so the click waits until the loop runs and the
    // test is driving port 1.
    QVERIFY(
        QTest::qWaitFor([&] { return test->dataLoop()->isRunning() && test->drivingPort() == 1; }, 10000));
    auto* start = button("startButton");
    auto* combo = m_bench->findChild<QComboBox*>("typeComboBox");
    auto* serial = m_bench->findChild<QSpinBox*>("serialSpinBox");
    button(qPrintable(control))->click();
    QVERIFY(m_lines.contains("!!! Test stopped !!!"));
    // Still missing at this point: the closing steps go on after the click, which is the state the
    // next checks are about.
    QVERIFY(!m_lines.contains("Test finished"));
    QVERIFY(!start->isEnabled());
    QVERIFY(!combo->isEnabled());
    QVERIFY(!serial->isEnabled());
    QVERIFY(!button("stopButton")->isEnabled());
    // A click on a disabled button does nothing in Qt; the count of records below confirms that no
    // second run was let in.
    start->click();
    QVERIFY(waitForLine("Test finished"));
    QVERIFY(start->isEnabled());
    QVERIFY(combo->isEnabled());
    QVERIFY(serial->isEnabled());
    QTest::qWait(50);
    QCOMPARE(m_lines.count("========== NEW TEST =========="), 1);
    QCOMPARE(m_bench->currentTest(), test);
    // The closing steps set both test nodes back to sensing.
    QVERIFY(nodes[0].acceptedCount("/cgi-bin/setup_node.cgi") >= 2);
    const QStringList record = fileLines(path);
    QCOMPARE(record.count("========== NEW TEST =========="), 1);
    QVERIFY(record.contains("Serial number: QZK0640008"));
    QVERIFY(record.contains("!!! Test stopped !!!"));
    QVERIFY(record.contains("Test finished"));
    QVERIFY(record.contains("Test result: NOT PASSED (stopped)"));
}

// Three runs of one session: the file holds each run's lines once, in order.
void TestNetTestLabWidget::eachRunLoggedOnce()
{
    const QString path = m_dir.filePath("three.log");
    makeBench({"-product", "6", "-serial", "21", "-testnopoll", "-testlog", path});
    // Each click returns with its run finished, since the scripted prompt stops it, so no waiting
    // is needed between the three runs.
    button("startButton")->click();
    button("startButton")->click();
    const QStringList record = fileLines(path);
    QCOMPARE(record.count("========== NEW TEST =========="), 3);
    QCOMPARE(record.count("Test finished"), 3);
    QCOMPARE(record.count("!!! Test stopped !!!"), 3);
    QStringList serials;
    for (const QString& line : record) {
        if (line.startsWith("Serial number: "))
            serials << line;
    }
    QCOMPARE(serials, QStringList({"Serial number: QZK0060021", "Serial number: QZK0060022",
                                   "Serial number: QZK0060023"}));
    // The view holds every line once too; the file holds them all and nothing more.
    QCOMPARE(m_lines.count("========== NEW TEST =========="), 3);
    // The last entry is only the empty piece after the final newline, so it is dropped. The view's
    // lines lose their bold tags and must then match the file one for one.
    QCOMPARE(record.mid(0, record.size() - 1), [this] {
        QStringList plain;
        for (const QString& line : qAsConst(m_lines))
            plain << QString(line).remove("<b>").remove("</b>");
        return plain;
    }());
}

void TestNetTestLabWidget::runsThatDidNotPass_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("verdict");
    // The hub run the operator stops at its first prompt.
    QTest::newRow("stopped") << QStringList({"-product", "6", "-testnopoll"})
                             << "<b>Test result: NOT PASSED (stopped)</b>";
    // A splitter run without test switches: set-up, waits and discovery only.
    QTest::newRow("nothing tested") << QStringList({"-product", "64", "-testnopoll", "-testnoconfig"})
                                    << "<b>Test result: NOT PASSED (no test step ran)</b>";
    // Test switches are given here, yet the verdict is the same as for a run without them: asking
    // for a step does not count as having run it.
    QTest::newRow("empty RDM UID") << QStringList({"-product", "44", "-testnopoll", "-testnoconfig",
                                                   "-testled", "-testinterface"})
                                   << "<b>Test result: NOT PASSED (no test step ran)</b>";
    QTest::newRow("error earlier") << QStringList({"-testerror"})
                                   << "<b>Test result: NOT PASSED (error earlier in the test)</b>";
}

// Each record ends with its verdict after the bench's own closing lines; the serial number is
// raised as before.
void TestNetTestLabWidget::runsThatDidNotPass()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, verdict);
    // Both groups of addresses are filled for each row, whichever product it names, so the loop
    // does not depend on the data.
    for (int i = 0; i < 4; ++i) {
        QSettings().setValue(QStringLiteral("RideRoror16/testip%1").arg(i + 1),
                             QStringLiteral("127.0.15.%1").arg(i + 2));
        QSettings().setValue(QStringLiteral("RideRoror210/testip%1").arg(i + 1),
                             QStringLiteral("127.0.15.%1").arg(i + 2));
    }
    makeBench(arguments + QStringList({"-serial", "30"}));
    QVERIFY(waitForLine("Test finished", 10000));
    // The blank line and the verdict follow "Test finished", so the event loop gets a moment to
    // deliver them.
    QTest::qWait(20);
    QCOMPARE(m_lines.mid(m_lines.size() - 3), QStringList({"Test finished", "", verdict}));
    QCOMPARE(m_bench->findChild<QSpinBox*>("serialSpinBox")->value(), 31);
    QVERIFY(!m_lines.contains("Test result: PASSED"));
}

void TestNetTestLabWidget::noTestLineWrittenAtOnce_data()
{
    // An empty argument list marks the row in which the test itself picks the type and presses
    // Start.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("written");
    // The factory script's start, which waits for the devices first.
    QTest::newRow("automatic start") << QStringList({"-product", "40"})
                                     << QStringList(
                                            {"Waiting for Test devices to be online...",
                                             "Test device came online, waiting 5 seconds to start test...",
                                             "No test implementation"});
    // The operator picks a type without a test and presses Start.
    QTest::newRow("Start pressed") << QStringList() << QStringList({"No test implementation"});
}

// A start of a type without a test tests no unit: its line is in the file at once and heads no
// unit's record, and "-testexit" leaves the program open.
void TestNetTestLabWidget::noTestLineWrittenAtOnce()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, written);
    // The row's name goes into the file name, because the second row would otherwise append to the
    // first row's log.
    const QString path = m_dir.filePath(QStringLiteral("notest%1.log").arg(QTest::currentDataTag()));
    makeBench(arguments + QStringList({"-serial", "40", "-testexit", "-testlog", path}));
    auto* combo = m_bench->findChild<QComboBox*>("typeComboBox");
    if (arguments.isEmpty()) {
        combo->setCurrentIndex(3);
        // Set by hand because this row names no product; productSelectsType() shows "-serial" left
        // unused when the product has no entry.
        m_bench->findChild<QSpinBox*>("serialSpinBox")->setValue(40);
        button("startButton")->click();
    }
    QVERIFY(waitForLine("No test implementation"));
    // The added empty string matches the piece that fileLines() returns after the final newline.
    QCOMPARE(fileLines(path), written + QStringList(QString()));
    QCOMPARE(m_quits, QList<int>());
    QVERIFY(button("startButton")->isEnabled());

    // The next unit's record begins with its own first line.
    combo->setCurrentIndex(10);
    button("startButton")->click();
    QVERIFY(waitForLine("Test finished"));
    const QStringList record = fileLines(path).mid(written.size());
    QCOMPARE(record.value(0), QStringLiteral("========== NEW TEST =========="));
    // Still 40: the start without a test did not use up a serial number.
    QCOMPARE(record.value(2), QStringLiteral("Serial number: QZK0060040"));
    QVERIFY(!record.contains("No test implementation"));
    // The hub run did test a unit, so "-testexit" takes effect now, even though that run was
    // stopped.
    QCOMPARE(m_quits, QList<int>({0}));
}

void TestNetTestLabWidget::totalFullWhenFinished_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Set-up, waits and discovery only: the splitters' last step report is not their last step.
    QTest::newRow("1-in/6-out splitter") << QStringList({"-product", "64", "-testnopoll", "-testnoconfig"});
    QTest::newRow("2-in/10-out splitter") << QStringList({"-product", "44", "-testnopoll", "-testnoconfig"});
    // The hub run the operator stops at its first prompt.
    QTest::newRow("stopped hub") << QStringList({"-product", "6", "-testnopoll"});
}

// "Total" is full when the bench says "Test finished", and stays so.
void TestNetTestLabWidget::totalFullWhenFinished()
{
    QFETCH(QStringList, arguments);
    for (int i = 0; i < 4; ++i) {
        QSettings().setValue(QStringLiteral("RideRoror16/testip%1").arg(i + 1),
                             QStringLiteral("127.0.15.%1").arg(i + 2));
        QSettings().setValue(QStringLiteral("RideRoror210/testip%1").arg(i + 1),
                             QStringLiteral("127.0.15.%1").arg(i + 2));
    }
    // Built here and not through makeBench(), because the bar has to be read inside the signal, at
    // the moment the line appears. As in makeBench(), the connection comes before the switches.
    m_bench = std::make_unique<TestLabWidget>(m_engine.get());
    auto* total = m_bench->findChild<QProgressBar*>("totalProgressBar");
    QList<int> atFinished;
    connect(m_bench.get(), &TestLabWidget::lineAppended, this, [&](const QString& line) {
        m_lines << line;
        // The integer division rounds down, so 199 of 200 gives 99 and only a full bar gives 100.
        if (line == QLatin1String("Test finished"))
            atFinished << total->value() * 100 / total->maximum();
    });
    m_bench->applySwitches(CommandLineSwitches::parse(QStringList{"orvinet-monitor", "-test"} + arguments),
                           QStringLiteral("127.0.0.1"), m_devices.get());
    QVERIFY(waitForLine("Test finished", 10000));
    QTest::qWait(50);
    // A single entry also shows that "Test finished" appeared just once.
    QCOMPARE(atFinished, QList<int>({100}));
    QCOMPARE(total->value(), total->maximum());
}

// Provides main() with the application object that widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestNetTestLabWidget)
#include "tst_net_testlabwidget.moc"
