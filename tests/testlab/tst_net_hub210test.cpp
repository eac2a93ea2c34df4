/*
 * Runs TvrDmxHub210Test from set-up to finish on a simulated bench. Four HTTP servers on loopback
 * addresses take the node set-ups, HubSimulator answers each DMX packet with what the other
 * connectors would read, and the scripted dialogs pass each operator prompt to the simulator's
 * switches. The servers last for the whole program, while init() renews the settings, hub, engine
 * and dialogs for each test. A test stores addresses or fills in the form, calls makeTest() to
 * build the object and collect its signals, then starts it and checks the log, the progress and
 * the recorded traffic.
 */
#include "ArtNetDataLoop.h"
#include "ArtNetEngine.h"
#include "ArtNetFakeTransport.h"
#include "HttpTestServer.h"
#include "TestLabTestSupport.h"
#include "TvrDmxHub210Test.h"

#include <QUdpSocket>
#include <QtTest>
#include <cstring>
#include <memory>

namespace {

// Four connectors to a node: connector n is read by the node at index n / 4, so connector 9
// belongs to the third address.
const char* const nodeAddresses[4] = {"127.0.10.2", "127.0.10.3", "127.0.10.4", "127.0.10.5"};

// The hub as cabled to the bench: it carries DMX between its connectors as its
// switches let it, and the sensing test nodes send what they read back as
// Art-Net. Faults: a dead connector, and crosstalk from one connector to another.
class HubSimulator : public ArtNetFakeTransport
{
public:
    // Switch positions, changed by follow() as the prompts come in. The fault fields below use -1
    // for no fault, as connectors count from 0.
    bool bidirectional = true;
    bool zoneA = true;
    int deadPort = -1;
    int crosstalkFrom = -1;
    int crosstalkTo = -1;
    QStringList violations;

    // Which input bus a connector belongs to: 'A', 'B', or 0 for an output.
    static char bus(int port)
    {
        if (port == 1 || port == 2)
            return 'A';
        if (port == 0 || port == 3)
            return 'B';
        return 0;
    }

    // Tells whether a signal driven into one connector can be read at another with the present
    // switches. With withFaults false it describes a sound hub, which expectedFaultLines() uses as
    // its reference. A dead connector is tested first and so outweighs crosstalk.
    bool carries(int driving, int sensing, bool withFaults) const
    {
        if (withFaults) {
            if (driving == deadPort || sensing == deadPort)
                return false;
            if (driving == crosstalkFrom && sensing == crosstalkTo)
                return true;
        }
        // The zone is the bus that all outputs listen to. An input drives its own bus; an output,
        // when bidirectional is on, drives the zone's bus.
        const char zone = zoneA ? 'A' : 'B';
        char source = bus(driving);
        if (!source) {
            // An output feeds its zone's bus only through bidirectional inputs.
            if (!bidirectional)
                return false;
            source = zone;
        }
        // An input reads its own bus and an output reads the zone's. In zone A, driving connector
        // 6 (an output) reaches 1, 2 and the other outputs, but not 0 and 3 on bus B. Inputs that
        // share a bus hear each other even with bidirectional off.
        return bus(sensing) ? bus(sensing) == source : zone == source;
    }

    void send(const void* data, int size, const QHostAddress& address, quint16 port) override
    {
        // Recorded first, so that the tests also see packets that get no answer below.
        ArtNetFakeTransport::send(data, size, address, port);
        // The loopback broadcast address lies inside 127/8 too and needs its own check. cleanup()
        // fails the test if anything was noted here.
        if ((address.toIPv4Address() >> 24) != 127 || address == QHostAddress("127.255.255.255"))
            violations << address.toString();
        // Ten bytes cover the ID with its zero byte and the opcode, so anything but a full-size
        // ArtDmx packet goes unanswered.
        if (size != int(sizeof(ArtDmx)) || std::memcmp(data, "Art-Net\0\x00\x50", 10) != 0)
            return;
        ArtDmx dmx;
        std::memcpy(&dmx, data, sizeof dmx);
        const int driving = dmx.SubUni | (dmx.Net << 8);
        QList<QPair<QByteArray, QHostAddress>> answers;
        // Four nodes of four ports make 16, two more than the hub has connectors. Ports 14 and 15
        // answer whatever the switches say, with data that would show up as an error if it were
        // counted.
        for (int sensing = 0; sensing < 16; ++sensing) {
            if (sensing == driving || (sensing < 14 && !carries(driving, sensing, true)))
                continue;
            ArtDmx reply = dmx;
            reply.SubUni = quint8(sensing);
            if (sensing >= 14)
                std::memset(reply.Data, 0x5a, 512); // unused ports of node 4: ignored
            answers.append({QByteArray(reinterpret_cast<const char*>(&reply), sizeof reply),
                            QHostAddress(QLatin1String(nodeAddresses[sensing / 4]))});
        }
        // The answers wait for the event loop, so the engine is not called back from within its
        // own send. They are captured by value because the list is gone by then, and with this as
        // context the timer does nothing once the hub is destroyed.
        QTimer::singleShot(0, this, [this, answers] {
            for (const auto& answer : answers)
                inject(answer.first, answer.second, 6454);
        });
    }

    // Follows the operator prompts as the operator would set the switches.
    void follow(const QString& prompt)
    {
        // Texts that match neither beginning change nothing, so the callback can be run for every
        // kind of dialog.
        if (prompt.startsWith("Set all input switches bidirectional "))
            bidirectional = prompt.endsWith("ON");
        else if (prompt.startsWith("Set all output switches to zone "))
            zoneA = prompt.endsWith("A");
    }
};

} // namespace

// The hub 2.10 test against four fake test nodes and a simulated hub.
class TestNetHub210Test : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void fullRun();
    void quickRunProgress();
    void faultsGiveTheirLines();
    void stopInLoopThenRerun();
    void cancelOnEmptyStore();
    void badStoredAddressEndsRun();
    void lateReplyAfterStop();
    void unreachableNode();
    void destroyedMidRun();
    void realSocketQuickRun();

private:
    void storeAddresses(const QStringList& addresses, bool quick);
    void makeTest();
    bool runToEnd(int timeoutMs = 150000);
    QStringList lines(const QString& prefix) const;
    QStringList expectedFaultLines(int subTests) const;

    std::unique_ptr<HttpTestServer> m_nodes[4];
    HubSimulator* m_hub = nullptr;
    std::unique_ptr<ArtNetEngine> m_engine;
    std::unique_ptr<TvrDmxHub210Test> m_test;
    TestLabTest::ScriptedDialogs m_dialogs;
    QStringList m_log;
    QList<QPair<int, int>> m_totals;
    int m_finished = 0;
};

void TestNetHub210Test::initTestCase()
{
    MainWindowTest::usePrivateSettings();
    TestLabTest::LoopbackGuard::install();
    TestLabHooks::setTimeScale(0.02);
    for (int i = 0; i < 4; ++i) {
        m_nodes[i] = std::make_unique<HttpTestServer>();
        // The set-up requests go to URLs without a port number, so the servers must be on port 80.
        QVERIFY2(m_nodes[i]->listen(QHostAddress(QLatin1String(nodeAddresses[i])), 80),
                 qPrintable(m_nodes[i]->errorString()));
        m_nodes[i]->setBody("/cgi-bin/setup_node.cgi", "<html>saved</html>");
    }
}

void TestNetHub210Test::init()
{
    // Without this the addresses stored by an earlier test would appear in the form in place of
    // the defaults.
    QSettings().remove("Test-Hub210");
    for (auto& node : m_nodes)
        node->clearRequests();
    m_hub = new HubSimulator;
    m_engine = std::make_unique<ArtNetEngine>(QHostAddress("127.0.0.1"), 6454, 6, false, m_hub);
    m_engine->setBroadcastAddress("127.255.255.255");
    QVERIFY(m_engine->bindSockets());
    m_dialogs = TestLabTest::ScriptedDialogs();
    // m_hub is looked up when the prompt comes, so a test may still set faults on the hub after
    // this.
    m_dialogs.onPrompt = [this](const QString& text) { m_hub->follow(text); };
    TestLabDialogs::install(&m_dialogs);
    m_log.clear();
    m_totals.clear();
    m_finished = 0;
}

void TestNetHub210Test::cleanup()
{
    // The test object holds a plain pointer to the engine, so it has to go first.
    m_test.reset();
    QCOMPARE(m_hub->violations, QStringList());
    m_engine.reset();
    TestLabDialogs::install(nullptr);
    QCOMPARE(TestLabTest::LoopbackGuard::violations(), QStringList());
}

// To be called before startTest(). With acceptForms left false the form is cancelled and the run
// goes on with these stored values.
void TestNetHub210Test::storeAddresses(const QStringList& addresses, bool quick)
{
    QSettings settings;
    for (int i = 0; i < addresses.size(); ++i)
        settings.setValue(QStringLiteral("Test-Hub210/testip%1").arg(i + 1), addresses.at(i));
    settings.setValue("Test-Hub210/quick", quick);
}

void TestNetHub210Test::makeTest()
{
    m_test = std::make_unique<TvrDmxHub210Test>(m_engine.get());
    connect(m_test.get(), &TvrDmxTest::sendText, this, [this](const QString& text) { m_log << text; });
    connect(m_test.get(), &TvrDmxTest::updateTotalProgress, this, [this](int value, int maximum) {
        m_totals.append({value, maximum});
    });
    connect(m_test.get(), &TvrDmxTest::testFinished, this, [this] { ++m_finished; });
}

bool TestNetHub210Test::runToEnd(int timeoutMs)
{
    // Compared with a count taken beforehand, so this works for a second run and also when
    // testFinished comes before startTest() returns. The result is false on a timeout.
    const int before = m_finished;
    m_test->startTest();
    return QTest::qWaitFor([&] { return m_finished > before; }, timeoutMs);
}

QStringList TestNetHub210Test::lines(const QString& prefix) const
{
    QStringList result;
    for (const QString& line : m_log) {
        if (line.startsWith(prefix))
            result << line;
    }
    return result;
}

// What a careful operator would report with the hub's faults: every sensing
// port whose reading differs from that of a sound hub.
QStringList TestNetHub210Test::expectedFaultLines(int subTests) const
{
    QStringList expected;
    HubSimulator model;
    model.deadPort = m_hub->deadPort;
    model.crosstalkFrom = m_hub->crosstalkFrom;
    model.crosstalkTo = m_hub->crosstalkTo;
    // Bidirectional and zone A for each sub-test, in the order of the run. One switch group
    // changes between neighbours, which is why fullRun() sees five prompts for four sub-tests.
    const bool settings[4][2] = {{true, true}, {true, false}, {false, false}, {false, true}};
    for (int subTest = 0; subTest < subTests; ++subTest) {
        const auto& setting = settings[subTest];
        model.bidirectional = setting[0];
        model.zoneA = setting[1];
        // Driving connector outside, sensing connector inside: the result is compared with the log
        // as an ordered list, so the loops must keep the test's own order.
        for (int d = 0; d < 14; ++d) {
            for (int i = 0; i < 14; ++i) {
                // Catches both kinds of fault: a signal that is missing and one that should not be
                // there. Crosstalk between two connectors that are joined anyway gives no line.
                if (i != d && model.carries(d, i, true) != model.carries(d, i, false))
                    expected << QStringLiteral("Port error:\tDriving (%1)\t--\tSensing (%2)")
                                    .arg(TvrDmxHub210Test::portName(d), TvrDmxHub210Test::portName(i));
            }
        }
    }
    return expected;
}

void TestNetHub210Test::fullRun()
{
    m_dialogs.acceptForms = true;
    for (int i = 0; i < 4; ++i)
        m_dialogs.formValues.insert(QStringLiteral("IP %1").arg(i + 1), QLatin1String(nodeAddresses[i]));
    m_dialogs.formChecks.insert("Quick", false);
    makeTest();
    QVERIFY(runToEnd());
    QCOMPARE(m_finished, 1);

    QCOMPARE(m_dialogs.forms.size(), 1);
    const TestLabDialogs::Form& form = m_dialogs.forms.first();
    QCOMPARE(form.fields.size(), 4);
    QCOMPARE(form.fields.at(0).label, QStringLiteral("IP 1"));
    // The recorded form still shows the defaults because setupForm() keeps its copy before it
    // fills in the scripted values.
    QCOMPARE(form.fields.at(0).value, QStringLiteral("2.0.0.2"));
    QCOMPARE(form.fields.at(3).value, QStringLiteral("2.0.0.5"));
    QCOMPARE(form.checks.value(0).label, QStringLiteral("Quick"));
    // The log line begins with "IP settings ->" when the form was accepted; the tests that cancel
    // it expect the line without these words.
    QCOMPARE(m_log.first(), QStringLiteral("IP settings -> IP1: 127.0.10.2 -- IP 2: 127.0.10.3 -- IP 3: "
                                           "127.0.10.4 -- IP 4: 127.0.10.5"));
    QCOMPARE(QSettings().value("Test-Hub210/testip3").toString(), QStringLiteral("127.0.10.4"));

    QCOMPARE(lines("Port error"), QStringList());
    QCOMPARE(lines("---- End test"), QStringList({"---- End test 1 ----", "---- End test 2 ----",
                                                  "---- End test 3 ----", "---- End test 4 ----"}));
    QCOMPARE(m_dialogs.texts("prompt"),
             QStringList({"Set all input switches bidirectional ON", "Set all output switches to zone A",
                          "Set all output switches to zone B", "Set all input switches bidirectional OFF",
                          "Set all output switches to zone A"}));
    QCOMPARE(m_totals.size(), 343);
    int maximum = 0;
    for (const auto& total : qAsConst(m_totals)) {
        QCOMPARE(total.second, 341);
        maximum = qMax(maximum, total.first);
    }
    QCOMPARE(maximum, 343);

    // Four node set-ups per driving port and sub-test.
    int requests = 0;
    for (const auto& node : m_nodes) {
        requests += node->acceptedCount("/cgi-bin/setup_node.cgi");
        for (const HttpTestRequest& request : node->requests()) {
            QCOMPARE(request.method, QByteArray("POST"));
            QCOMPARE(request.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
            QVERIFY(!request.hasHeader("authorization"));
        }
    }
    // 4 nodes, 14 driving ports and 4 sub-tests make 224 requests, 56 for each node.
    QCOMPARE(requests, 4 * 14 * 4);
    // The second node set-up of driving port 1 in sub-test 1, on the wire.
    const HttpTestRequest first = m_nodes[0]->requests().at(1);
    // Only port 1 of the node is being driven here, so its fields differ from those of port 0:
    // inout1 is 1 and its legend says output. Spaces arrive as plus signs in a form-encoded body.
    QVERIFY2(
        first.body.startsWith("inout0=0&protocol0=0&universe0=0&mode0=1&merge0=-1&legend0=input+1&inout1=1&"
                              "protocol1=0&universe1=1&mode1=12&merge1=-1&legend1=output+2&"),
        first.body.constData());
    QVERIFY(first.body.endsWith("&node=1&ip=127.0.10.2"));
    QVERIFY(m_nodes[1]->requests().at(0).body.endsWith("&node=2&ip=127.0.10.3"));
    // The pattern went only to the driving port's test node.
    for (const ArtNetFakeTransport::Sent& sent : qAsConst(m_hub->sent))
        QVERIFY(sent.address.toString().startsWith("127.0.10."));
}

void TestNetHub210Test::quickRunProgress()
{
    // The form is cancelled in this test, so both the addresses and the quick setting come from
    // the store.
    storeAddresses({nodeAddresses[0], nodeAddresses[1], nodeAddresses[2], nodeAddresses[3]}, true);
    makeTest();
    QVERIFY(runToEnd());
    QVERIFY(m_test->isQuick());
    QCOMPARE(m_log.first(), QStringLiteral("IP1: 127.0.10.2 -- IP 2: 127.0.10.3 -- IP 3: 127.0.10.4 -- "
                                           "IP 4: 127.0.10.5"));
    QCOMPARE(lines("---- End test"), QStringList({"---- End test 1 ----"}));
    QCOMPARE(lines("Port error"), QStringList());
    QCOMPARE(m_totals.size(), 88);

    // The next run skips the set-up and starts at the first prompt.
    m_dialogs.shown.clear();
    m_dialogs.forms.clear();
    m_totals.clear();
    QVERIFY(runToEnd());
    QCOMPARE(m_dialogs.forms.size(), 0);
    QCOMPARE(m_dialogs.shown.first().text, QStringLiteral("Set all input switches bidirectional ON"));
    // One progress step fewer than the 88 of the first run, as the set-up is left out.
    QCOMPARE(m_totals.size(), 87);
}

void TestNetHub210Test::faultsGiveTheirLines()
{
    // Sub-test 1 alone: the full run shows that a sound hub passes all four.
    storeAddresses({nodeAddresses[0], nodeAddresses[1], nodeAddresses[2], nodeAddresses[3]}, true);
    // Connector 6 should exchange signals with 1, 2 and the nine other outputs, so its failure
    // costs 11 lines as driver and 11 as sensor. The crosstalk adds one more, as bus B must not
    // reach an output in zone A: 23 in all.
    m_hub->deadPort = 6;      // Output 3
    m_hub->crosstalkFrom = 0; // Input B back
    m_hub->crosstalkTo = 9;   // into Output 6
    const QStringList expected = expectedFaultLines(1);
    QVERIFY(expected.contains("Port error:\tDriving (Output 3)\t--\tSensing (Input A back)"));
    QVERIFY(expected.contains("Port error:\tDriving (Input B back)\t--\tSensing (Output 6)"));
    makeTest();
    QVERIFY(runToEnd());
    QCOMPARE(lines("Port error"), expected);
    QCOMPARE(lines("---- End test").size(), 1);
}

void TestNetHub210Test::stopInLoopThenRerun()
{
    storeAddresses({nodeAddresses[0], nodeAddresses[1], nodeAddresses[2], nodeAddresses[3]}, false);
    makeTest();
    m_test->startTest();
    // Wait until the third loop of sub-test 1 runs (driving port 2).
    QVERIFY(QTest::qWaitFor([&] { return m_test->dataLoop()->isRunning() && m_test->drivingPort() == 2; },
                            10000));
    const int sent = m_hub->sent.size();
    m_test->stopTest();
    // Checked without running the event loop: stopTest() must report the end before it returns.
    QCOMPARE(m_finished, 1);
    QCOMPARE(m_log.last(), QStringLiteral("!!! Test stopped !!!"));
    QVERIFY(!m_test->dataLoop()->isRunning());
    QCOMPARE(m_test->drivingPort(), 0);
    // Long enough for a timer left running to show itself as another packet or a second finish.
    QTest::qWait(100);
    QCOMPARE(m_hub->sent.size(), sent);
    QCOMPARE(m_finished, 1);

    // The next start prompts at the beginning with driving port 0.
    int drivingAtPrompt = -1;
    m_dialogs.shown.clear();
    // This replaces the callback that sets the switches. The port is noted before stopTest(),
    // which sets it back to 0 itself, and the starting value of -1 tells a prompt that did not
    // come from driving port 0.
    m_dialogs.onPrompt = [&](const QString&) {
        if (drivingAtPrompt < 0)
            drivingAtPrompt = m_test->drivingPort();
        m_test->stopTest();
    };
    m_test->startTest();
    QCOMPARE(m_dialogs.texts("prompt"), QStringList({"Set all input switches bidirectional ON"}));
    QCOMPARE(drivingAtPrompt, 0);
    QCOMPARE(m_finished, 2);
}

void TestNetHub210Test::cancelOnEmptyStore()
{
    // Stopping at the first prompt keeps the run from sending anything to the default addresses,
    // which lie outside loopback.
    m_dialogs.onPrompt = [this](const QString&) { m_test->stopTest(); };
    makeTest();
    m_test->startTest();
    QCOMPARE(m_dialogs.forms.size(), 1);
    QCOMPARE(m_log.value(0),
             QStringLiteral("IP1: 2.0.0.2 -- IP 2: 2.0.0.3 -- IP 3: 2.0.0.4 -- IP 4: 2.0.0.5"));
    QCOMPARE(m_log.value(1), QStringLiteral("!!! Test stopped !!!"));
    QCOMPARE(m_finished, 1);
    QSettings settings;
    // Cancelling the form on an empty store still writes the defaults to the settings.
    QCOMPARE(settings.value("Test-Hub210/testip1").toString(), QStringLiteral("2.0.0.2"));
    QCOMPARE(settings.value("Test-Hub210/testip4").toString(), QStringLiteral("2.0.0.5"));
    QCOMPARE(settings.value("Test-Hub210/quick").toBool(), false);
    QTest::qWait(50);
    // Nothing went out: no request reached the defaults (the guard would have refused them) and no DMX.
    QCOMPARE(TestLabTest::LoopbackGuard::violations(), QStringList());
    QCOMPARE(m_hub->sent.size(), 0);
}

void TestNetHub210Test::badStoredAddressEndsRun()
{
    storeAddresses({nodeAddresses[0], "node-a", "255.255.255.255", nodeAddresses[3]}, false);
    makeTest();
    m_test->startTest();
    QCOMPARE(m_finished, 1);
    // IP 3 is unusable as well, but the run ends at the first bad address and logs that one alone.
    QCOMPARE(lines("--> ERROR::Setup"), QStringList({"--> ERROR::Setup: invalid address node-a for IP 2"}));
    QCOMPARE(m_dialogs.texts("prompt"), QStringList());
    QTest::qWait(50);
    QCOMPARE(m_hub->sent.size(), 0);
    // The next start shows the set-up again.
    m_test->startTest();
    // Unlike after a completed run, where the second start goes straight to the first prompt.
    QCOMPARE(m_dialogs.forms.size(), 2);
    QCOMPARE(m_finished, 2);
}

void TestNetHub210Test::lateReplyAfterStop()
{
    storeAddresses({nodeAddresses[0], nodeAddresses[1], nodeAddresses[2], nodeAddresses[3]}, false);
    m_nodes[0]->hold();
    makeTest();
    m_test->startTest();
    QVERIFY(QTest::qWaitFor([&] { return m_test->currentStep() == 3; }, 2000));
    // Time for the request to reach the held server, so that a reply is really outstanding when
    // the test is stopped.
    QTest::qWait(50);
    m_test->stopTest();
    QCOMPARE(m_finished, 1);
    const int step = m_test->currentStep();
    // The reply now arrives for a stopped test. It must neither move the step on nor be logged as
    // an HTTP error.
    m_nodes[0]->release();
    QTest::qWait(200);
    QCOMPARE(m_test->currentStep(), step);
    QCOMPARE(m_finished, 1);
    QCOMPARE(lines("--> ERROR::Http"), QStringList());
}

void TestNetHub210Test::unreachableNode()
{
    // Nothing listens at node 4's address: each set-up fails, is logged, and the test goes on.
    storeAddresses({nodeAddresses[0], nodeAddresses[1], nodeAddresses[2], "127.0.10.9"}, true);
    makeTest();
    QVERIFY(runToEnd());
    const QStringList errors = lines("--> ERROR::Http");
    // A quick run has one sub-test, so node 4 is set up once for each of the 14 driving ports.
    QCOMPARE(errors.size(), 14);
    QVERIFY2(errors.first().startsWith("--> ERROR::Http: POST http://127.0.10.9/cgi-bin/setup_node.cgi: "),
             qPrintable(errors.first()));
    QCOMPARE(lines("---- End test"), QStringList({"---- End test 1 ----"}));
}

void TestNetHub210Test::destroyedMidRun()
{
    storeAddresses({nodeAddresses[0], nodeAddresses[1], nodeAddresses[2], nodeAddresses[3]}, false);
    makeTest();
    m_test->startTest();
    QVERIFY(QTest::qWaitFor([&] { return m_test->dataLoop()->isRunning(); }, 5000));
    // Destroying the object must also end its running loop: the packet count may not grow
    // afterwards.
    m_test.reset();
    const int sent = m_hub->sent.size();
    QTest::qWait(100);
    QCOMPARE(m_hub->sent.size(), sent);
    // With a request outstanding.
    makeTest();
    m_nodes[0]->hold();
    m_test->startTest();
    QVERIFY(QTest::qWaitFor([&] { return m_test->currentStep() == 3; }, 2000));
    m_test.reset();
    // The reply comes after its receiver is gone; this part passes if nothing crashes while the
    // events run. It also leaves the server answering for the tests that follow.
    m_nodes[0]->release();
    QTest::qWait(100);
}

void TestNetHub210Test::realSocketQuickRun()
{
    // The engine's own socket, and the test nodes on their addresses beside it: they read the
    // pattern the engine sends them and send what the hub lets through back to the engine.
    storeAddresses({nodeAddresses[0], nodeAddresses[1], nodeAddresses[2], nodeAddresses[3]}, true);
    // No transport is passed, so this engine opens its own socket, unlike the one from init().
    ArtNetEngine engine(QHostAddress("127.0.0.1"), 6454, 6, false);
    engine.setBroadcastAddress("127.255.255.255");
    QVERIFY(engine.bindSockets());
    // Used here for its switches and carries() alone; the packets travel through the sockets
    // below.
    HubSimulator hub;
    m_dialogs.onPrompt = [&hub](const QString& text) { hub.follow(text); };
    std::unique_ptr<QUdpSocket> nodes[4];
    int received = 0;
    for (int n = 0; n < 4; ++n) {
        nodes[n] = std::make_unique<QUdpSocket>();
        QVERIFY2(nodes[n]->bind(QHostAddress(QLatin1String(nodeAddresses[n])), 6454,
                                QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint),
                 qPrintable(nodes[n]->errorString()));
    }
    // A second loop, because each handler writes through the sockets of the other nodes, which
    // must all be bound by then.
    for (int n = 0; n < 4; ++n) {
        QUdpSocket* socket = nodes[n].get();
        connect(socket, &QUdpSocket::readyRead, this, [&, socket] {
            // One readyRead can stand for several datagrams, so the socket is emptied each time.
            while (socket->hasPendingDatagrams()) {
                QByteArray datagram(int(socket->pendingDatagramSize()), '\0');
                socket->readDatagram(datagram.data(), datagram.size());
                if (datagram.size() != int(sizeof(ArtDmx)) ||
                    !datagram.startsWith(QByteArray("Art-Net\0\x00\x50", 10)))
                    continue;
                ++received;
                // Bytes 14 and 15 are SubUni and Net. The casts keep a byte above 127 from turning
                // negative.
                const int driving = quint8(datagram.at(14)) | (quint8(datagram.at(15)) << 8);
                for (int sensing = 0; sensing < 14; ++sensing) {
                    if (sensing == driving || !hub.carries(driving, sensing, false))
                        continue;
                    QByteArray reply = datagram;
                    reply[14] = char(sensing);
                    // Sent from the sensing node's own socket, so that the engine sees that node
                    // as the source.
                    nodes[sensing / 4]->writeDatagram(reply, QHostAddress("127.0.0.1"), 6454);
                }
            }
        });
    }
    // Built by hand because makeTest() would attach the test to m_engine.
    m_test = std::make_unique<TvrDmxHub210Test>(&engine);
    connect(m_test.get(), &TvrDmxTest::sendText, this, [this](const QString& text) { m_log << text; });
    connect(m_test.get(), &TvrDmxTest::testFinished, this, [this] { ++m_finished; });
    QVERIFY(runToEnd());
    // Each of the 14 driving ports sends its pattern on five ticks, so 70 packets in all; a lost
    // one would show here.
    QCOMPARE(received, 14 * 5);
    QCOMPARE(lines("Port error"), QStringList());
    QCOMPARE(lines("---- End test"), QStringList({"---- End test 1 ----"}));
    // The engine is a local of this function and would be destroyed before cleanup() got to the
    // test object.
    m_test.reset();
}

QTEST_MAIN(TestNetHub210Test)
#include "tst_net_hub210test.moc"
