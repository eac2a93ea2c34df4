// The splitter production tests against fake test nodes on loopback, a splitter simulator behind
// the real Art-Net engine, and a scripted splitter that answers the RDM requests the tests file.
#include "ArtNetDataLoop.h"
#include "ArtNetEngine.h"
#include "ArtNetFakeTransport.h"
#include "HttpTestServer.h"
#include "RdmSlotFixture.h"
#include "RideRoror16Test.h"
#include "RideRoror210Test.h"
#include "RideRororUpgradeSupport.h"
#include "TestLabDialogBoxes.h"
#include "TestLabTestSupport.h"
#include "TestProductTable.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <functional>
#include <memory>

namespace {

const char* const nodeAddresses[4] = {"127.0.12.2", "127.0.12.3", "127.0.12.4", "127.0.12.5"};
const char* const dutUid = "7f:f7:00:00:00:01";

// The routing of both splitters as their descriptions give it, written out connector by
// connector and kept apart from the tests' own routing: for each driving connector, the
// connectors that must show its pattern (all others must stay silent).
using Routing = QVector<QVector<int>>;
// 0 Input, 1 Thru, 2 to 7 Outputs 1 to 6: the input and its thru feed everything; an output
// reaches back to the input and the thru only.
const Routing routing16 = {
    {1, 2, 3, 4, 5, 6, 7}, // Input
    {0, 2, 3, 4, 5, 6, 7}, // Thru
    {0, 1},                // Output 1
    {0, 1},                // Output 2
    {0, 1},                // Output 3
    {0, 1},                // Output 4
    {0, 1},                // Output 5
    {0, 1},                // Output 6
};
// 0 Input B back, 1 Input A back, 2 Input A front, 3 Input B front, 4 to 13 Outputs 1 to 10;
// input A feeds outputs 1 to 6, input B outputs 7 to 10.
const Routing routing210 = {
    {3, 10, 11, 12, 13},   // Input B back
    {2, 4, 5, 6, 7, 8, 9}, // Input A back
    {1, 4, 5, 6, 7, 8, 9}, // Input A front
    {0, 10, 11, 12, 13},   // Input B front
    {1, 2},                // Output 1
    {1, 2},                // Output 2
    {1, 2},                // Output 3
    {1, 2},                // Output 4
    {1, 2},                // Output 5
    {1, 2},                // Output 6
    {0, 3},                // Output 7
    {0, 3},                // Output 8
    {0, 3},                // Output 9
    {0, 3},                // Output 10
};
// Without the rear connection: 0 Input A front, 1 Input B front, 2 to 11 Outputs 1 to 10.
const Routing routing210NoRear = {
    {2, 3, 4, 5, 6, 7}, // Input A front
    {8, 9, 10, 11},     // Input B front
    {0},                // Output 1
    {0},                // Output 2
    {0},                // Output 3
    {0},                // Output 4
    {0},                // Output 5
    {0},                // Output 6
    {1},                // Output 7
    {1},                // Output 8
    {1},                // Output 9
    {1},                // Output 10
};

// The splitter as cabled to the bench: it carries DMX between its connectors as its routing
// table says, and the sensing test nodes send what they read back as Art-Net. Faults: a dead
// connector, and crosstalk from one connector into another.
class SplitterSimulator : public ArtNetFakeTransport
{
public:
    // Upper bound of the sensing loop in send(). setUp() sets it to 8, 12 or 14, the size of the
    // routing table it installs at the same time, because a connector number beyond that table has
    // no row.
    int ports = 8;
    // Has to be set before the first DMX datagram passes, since send() calls it through carries()
    // and calling an empty std::function throws. init() therefore installs the 1.6 routing even
    // for tests that never call makeTest().
    std::function<bool(int, int)> routes;
    // Connectors count from 0, so -1 matches none and stands for no fault here and in the
    // crosstalk fields.
    int deadPort = -1;
    int crosstalkFrom = -1;
    int crosstalkTo = -1;
    // Collected here instead of failing inside send(), which runs deep in the engine's call stack;
    // cleanup() compares the list with an empty one after each test.
    QStringList violations;

    // A dead connector wins over crosstalk because it is checked first, and both win over the
    // routing. With deadPort 4 the pair 0 to 4 is false although the Input feeds Output 3.
    // Crosstalk has a direction: 2 into 3 does not open 3 into 2. dataRounds() calls this with and
    // without faults and takes the difference as the errors to expect.
    bool carries(int driving, int sensing, bool withFaults) const
    {
        if (withFaults) {
            if (driving == deadPort || sensing == deadPort)
                return false;
            if (driving == crosstalkFrom && sensing == crosstalkTo)
                return true;
        }
        return routes(driving, sensing);
    }

    int count(quint16 opCode) const
    {
        int n = 0;
        for (const Sent& datagram : sent) {
            const QByteArray& d = datagram.data;
            // The length 8 keeps the terminating zero of the Art-Net ID in the comparison. The
            // operation code follows with its low byte first, so 0x5000 lies in bytes 8 and 9 as
            // 00 50; the size check makes both bytes readable.
            if (d.size() >= 10 && d.startsWith(QByteArray("Art-Net\0", 8)) &&
                quint16(quint8(d[8]) | quint8(d[9]) << 8) == opCode)
                ++n;
        }
        return n;
    }

    void send(const void* data, int size, const QHostAddress& address, quint16 port) override
    {
        // The base class gets the datagram first, so packets that this override ignores below
        // still count in count().
        ArtNetFakeTransport::send(data, size, address, port);
        if ((address.toIPv4Address() >> 24) != 127)
            violations << address.toString();
        // Goes on only for a datagram of exactly the full ArtDmx size with the DMX operation code.
        // Discovery and other packets were recorded above and get no answer, and a shorter DMX
        // packet is ignored too.
        if (size != int(sizeof(ArtDmx)) || std::memcmp(data, "Art-Net\0\x00\x50", 10) != 0)
            return;
        ArtDmx dmx;
        std::memcpy(&dmx, data, sizeof dmx);
        // The universe number is the connector number in these tests: the low byte comes from
        // SubUni, the high part from Net. It must stay below 16, as it is divided by 4 to index
        // the four node addresses.
        const int driving = dmx.SubUni | (dmx.Net << 8);
        if (QHostAddress(QLatin1String(nodeAddresses[driving / 4])) != address)
            violations << QStringLiteral("port %1 to %2").arg(driving).arg(address.toString());
        QList<QPair<QByteArray, QHostAddress>> answers;
        for (int sensing = 0; sensing < ports; ++sensing) {
            if (sensing == driving || !carries(driving, sensing, true))
                continue;
            // The answer is a copy of the driven packet with another universe, so the sensing port
            // reads exactly the pattern that was driven. It comes from the node that owns the
            // sensing connector, as it would from a real node.
            ArtDmx reply = dmx;
            reply.SubUni = quint8(sensing);
            answers.append({QByteArray(reinterpret_cast<const char*>(&reply), sizeof reply),
                            QHostAddress(QLatin1String(nodeAddresses[sensing / 4]))});
        }
        // Injected from the event loop and not at once, so the engine never receives a packet
        // while it is still inside its own send. The answers are captured by value because the
        // local list is gone by then, and the context object drops the call if the simulator is
        // destroyed first.
        QTimer::singleShot(0, this, [this, answers] {
            for (const auto& answer : answers)
                inject(answer.first, answer.second, 6454);
        });
    }
};

// A test node gone wrong: once asked, it answers with a body without end, a head without end,
// or not at all.
class BadNode : public QObject
{
public:
    enum Kind
    {
        EndlessBody,
        EndlessHead,
        Silent
    };

    explicit BadNode(Kind kind) : m_kind(kind)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting sockets, so the queue is
            // emptied each time.
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }
    // Port 80 because the node URLs carry no port. The address must differ from the four regular
    // nodes, which hold port 80 on theirs for the whole test run.
    bool listen(const QHostAddress& address) { return m_server.listen(address, 80); }
    qint64 sent() const { return m_sent; }
    int connections() const { return m_connections; }

private:
    void serve(QTcpSocket* socket)
    {
        ++m_connections;
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        if (m_kind == Silent) {
            // The request is read and dropped while the connection stays open, so the client sees
            // neither data nor a close and has only its own time-out to end the wait.
            connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
            return;
        }
        // Answers as soon as the request came, and goes on while the peer takes it.
        const auto more = [this, socket] {
            // At most about 256 KiB wait in the socket before more is added. Without this bound an
            // endless answer would pile up in this process when the peer reads slowly or has
            // stopped reading. The bytesWritten signal brings the next call once the queue has
            // shrunk.
            if (socket->state() != QAbstractSocket::ConnectedState || socket->bytesToWrite() > 256 * 1024)
                return;
            // The head variant repeats whole header lines of 22 bytes, 45056 bytes a piece, and
            // never an empty line, so the HTTP head does not end. The body variant sends 64 KiB of
            // plain filler.
            const QByteArray piece = m_kind == EndlessBody
                                         ? QByteArray(64 * 1024, 'x')
                                         : QByteArray("X-Filler: 0123456789\r\n").repeated(2048);
            // Counts the bytes the socket took into its queue, which may be somewhat more than the
            // peer has read.
            m_sent += socket->write(piece);
        };
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, more] {
            socket->readAll();
            // A request may arrive in several chunks, each with its own readyRead. The property on
            // the socket makes sure the status line goes out once per connection and not again in
            // the middle of the filler.
            if (!socket->property("answering").toBool()) {
                socket->setProperty("answering", true);
                socket->write(head());
            }
            more();
        });
        // Connecting this early sends nothing before the request: bytesWritten fires only after a
        // first write, and that write comes from the readyRead handler.
        connect(socket, &QTcpSocket::bytesWritten, socket, more);
    }
    // The body variant gives no Content-Length, so the end of the body would be the close of the
    // connection, which this node never makes itself. The head variant stops after the status line
    // without the empty line that would end the head.
    QByteArray head() const
    {
        return m_kind == EndlessBody ? QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n")
                                     : QByteArray("HTTP/1.1 200 OK\r\n");
    }

    Kind m_kind;
    QTcpServer m_server;
    qint64 m_sent = 0;
    int m_connections = 0;
};

// The splitter under test on the RDM side: it takes the requests out of the registry's queues
// and answers each splitter parameter with the controller's acknowledgement.
struct ScriptedSplitter : QObject
{
    RdmSlotFixture rig{0x2B, 5};
    RdmDevice* other = nullptr;
    // Answers come from a 2 ms timer, so they need a running event loop and arrive some time after
    // the request was filed, never inside the call that filed it.
    QTimer poll;
    // Requests are still recorded while this is set, so a test can tell a request that went
    // unanswered from one that was never made.
    bool silent = false;
    // Acknowledgements come from this device instead of the DUT.
    RdmDevice* answerAs = nullptr;
    quint16 currentButton = 0;
    // The good value for the single input button of the 1.6. A 2.10 run needs 0x0FFF, one bit for
    // each of its 12 buttons.
    quint16 pushedButton = 1;
    // PIDs whose answer is held back.
    QSet<quint16> withheld;
    // PID and parameter data in order of arrival, limited to the splitter parameters that answer()
    // lets through.
    QList<QPair<quint16, QByteArray>> requests;

    ScriptedSplitter()
    {
        // The same UID in binary as the string passed below; the two must be changed together.
        // This device is registered beside the DUT so that a test can send an acknowledgement from
        // the wrong splitter.
        const quint8 bytes[6] = {0x7F, 0xF7, 0, 0, 0, 0x02};
        other = new RdmDevice(&rig.node, 2, 0x0123, QStringLiteral("7f:f7:00:00:00:02"), bytes, nullptr,
                              &rig.catalogue);
        rig.registry.addDevice(other->uid(), other);
        other->setModelId(0x2B);
        poll.setInterval(2);
        connect(&poll, &QTimer::timeout, this, [this] { answer(); });
        poll.start();
    }

    // One entry per request, oldest first, so a comparison checks number, order and content at
    // once. Switching test mode on and off again gives the two entries 01 and 00.
    QList<QByteArray> data(quint16 pid) const
    {
        QList<QByteArray> list;
        for (const auto& request : requests) {
            if (request.first == pid)
                list << request.second;
        }
        return list;
    }

    void answer()
    {
        for (const ArtRdm& packet : rig.drain()) {
            const quint8* m = packet.RdmPacket;
            // The ArtRdm payload leaves out the RDM start code, so each field lies one byte lower
            // than in the RDM packet: the PID at 20 and 21 with the high byte first, the data
            // length at 22 and the data from 23.
            const quint16 pid = quint16(m[20] << 8 | m[21]);
            // Keeps the nine PIDs from 0xDFF6 to 0xDFFE. Anything else drained from the queues is
            // neither recorded nor answered, so an empty request list means no splitter parameter
            // was asked, not that there was no RDM traffic.
            if (pid < 0xDFF6 || pid > 0xDFFE)
                continue;
            // Recorded before the checks for silent and withheld, so tests can wait for a request
            // whose answer they hold back. The constructor copies the bytes, which the loop's
            // packet would not keep alive.
            requests.append({pid, QByteArray(reinterpret_cast<const char*>(m + 23), m[22])});
            if (silent || withheld.contains(pid))
                continue;
            RdmDevice* from = answerAs ? answerAs : rig.dev;
            // The acknowledgement is emitted directly on the control object that the test listens
            // to. No reply packet is built, so these tests do not cover the parsing of RDM
            // replies.
            RdmControl& c = rig.control;
            switch (pid) {
            case 0xDFFE:
                emit c.rideRororUpgradeStartProcedureAck(10, from);
                break;
            case 0xDFFD:
                emit c.rideRororUpgradeDataAck(from);
                break;
            case 0xDFFC:
                emit c.rideRororUpgradeChecksumAck(0, from);
                break;
            case 0xDFFB:
                emit c.rideRororUpgradeApply(from);
                break;
            case 0xDFFA:
                emit c.rideRororTestModeEnableAck(from);
                break;
            case 0xDFF9:
                emit c.rideRororLedColourAck(from);
                break;
            case 0xDFF8:
                emit c.rideRororCurrentButtonAck(currentButton, from);
                break;
            case 0xDFF7:
                emit c.rideRororPushedButtonAck(pushedButton, from);
                break;
            case 0xDFF6:
                emit c.rideRororTestRcallPresetAck(from);
                break;
            }
        }
    }
};

// The operator as a script that also opens the real upgrade window.
struct SplitterDialogs : TestLabTest::ScriptedDialogs
{
    int upgrades = 0;
    bool firmwareUpgrade(RdmDevice* device, RdmControl* control, const QString& file, const Log& log) override
    {
        // Counted before the window opens, so a file that the window then rejects still counts as
        // one upgrade. Zero means the test never got as far as asking for it.
        ++upgrades;
        // The real window files its requests through the same control object, so ScriptedSplitter
        // answers the upgrade as well and the widget's own log lines reach the test's log.
        return TestLabDialogBoxes::openUpgradeWindow(device, control, file, log);
    }
};

} // namespace

// init() gives each test a fresh engine, splitter and operator script, while the HTTP nodes live
// for the whole run. A test then calls makeTest(), adjusts faults or answers, and runs to the end.
// What it checks is what was left behind: the log lines, the progress steps, the requests at the
// nodes and the splitter, and the datagrams in the simulator.
class TestNetSplitterTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void table();
    void routes16();
    void routes210();
    void routingAsDescribed_data();
    void routingAsDescribed();
    void outcomes_data();
    void outcomes();
    void ledColours();
    void fullRun16();
    void fullRun210();
    void dataRounds_data();
    void dataRounds();
    void buttons_data();
    void buttons();
    void noUidNoFirmware();
    void withoutLed();
    void withoutPorts_data();
    void withoutPorts();
    void unregisteredDut();
    void silentDut();
    void stopInDataLoop_data();
    void stopInDataLoop();
    void lateAndForeignAcks();
    void badFirmwareLabel();
    void upperCaseUid();
    void stopInFirstSetup();
    void badTestNode_data();
    void badTestNode();
    void guardRefusesOutsideLoopback();

private:
    void setUp(bool twoTen, bool noRear = false);
    void makeTest(bool twoTen, const QStringList& arguments);
    bool runToEnd(int timeoutMs = 30000);
    QStringList lines(const QString& prefix) const;
    int indexOf(const QString& line, int from = 0) const;
    QStringList defaultSwitches() const;
    int setupPosts(const QByteArray& shortName) const;

    QTemporaryDir m_dir;
    QString m_firmware;
    // Opened once in initTestCase() and kept, since each holds a fixed address and port. Only the
    // recorded requests are cleared between tests.
    std::unique_ptr<HttpTestServer> m_nodes[4];
    // Created in init() and handed to the engine, with no delete here. cleanup() reads it before
    // it drops the engine and must keep that order.
    SplitterSimulator* m_sim = nullptr;
    std::unique_ptr<ArtNetEngine> m_engine;
    std::unique_ptr<ScriptedSplitter> m_dut;
    // Holds pointers to the engine and to the splitter's control object. It is declared after both
    // so that it is destroyed before them, and cleanup() resets in the same order.
    std::unique_ptr<RideRororTest> m_test;
    SplitterDialogs m_dialogs;
    QStringList m_log;
    // The progress values without consecutive repeats. A step that is passed over at once does not
    // appear, which is how tests recognise skipped steps.
    QList<int> m_steps;
    // A counter and not a flag, so that a run which reports its end twice is noticed.
    int m_finished = 0;
};

void TestNetSplitterTest::initTestCase()
{
    // Has to come before init(), which clears the whole of QSettings() ahead of each test.
    MainWindowTest::usePrivateSettings();
    TestLabTest::LoopbackGuard::install();
    // Waits and time-outs shrink to a twentieth: 1 s becomes 50 ms, and the 10 s reply time-out
    // becomes the 0.5 s that badTestNode() expects in its error text.
    TestLabHooks::setTimeScale(0.05);
    QVERIFY(m_dir.isValid());
    m_firmware = writeFile(m_dir, QStringLiteral("splitter.bin"), goodFirmware(200));
    // 200 image bytes and 45 more that goodFirmware() puts around them make a file of 245 bytes.
    QCOMPARE(QFileInfo(m_firmware).size(), qint64(200 + 45));
    for (int i = 0; i < 4; ++i) {
        m_nodes[i] = std::make_unique<HttpTestServer>();
        // Needs the right to open port 80 and, on some systems, these loopback addresses to be set
        // up first. The server's error text is shown because the cause then lies in the machine
        // and not in the code under test.
        QVERIFY2(m_nodes[i]->listen(QHostAddress(QLatin1String(nodeAddresses[i])), 80),
                 qPrintable(m_nodes[i]->errorString()));
        m_nodes[i]->setBody("/cgi-bin/setup_node.cgi", "<html>saved</html>");
        m_nodes[i]->setBody("/cgi-bin/toolbox_reboot.cgi", "<html>rebooting</html>");
    }
}

void TestNetSplitterTest::init()
{
    // Some tests store other node addresses. Clearing and writing the defaults again keeps those
    // from reaching the next test.
    QSettings().clear();
    for (int i = 0; i < 4; ++i) {
        m_nodes[i]->clearRequests();
        QSettings().setValue(QStringLiteral("RideRoror16/testip%1").arg(i + 1),
                             QLatin1String(nodeAddresses[i]));
        QSettings().setValue(QStringLiteral("RideRoror210/testip%1").arg(i + 1),
                             QLatin1String(nodeAddresses[i]));
    }
    m_sim = new SplitterSimulator;
    m_engine = std::make_unique<ArtNetEngine>(QHostAddress("127.0.0.1"), 6454, 6, false, m_sim);
    // Keeps broadcasts inside the loopback block, so discovery passes the address check in the
    // simulator.
    m_engine->setBroadcastAddress("127.255.255.255");
    QVERIFY(m_engine->bindSockets());
    m_dut = std::make_unique<ScriptedSplitter>();
    m_dialogs = SplitterDialogs();
    m_dialogs.acceptForms = true;
    // Registers a pointer to a member, so cleanup() sets it back to null before anything could
    // call a script that belongs to a finished test.
    TestLabDialogs::install(&m_dialogs);
    m_log.clear();
    m_steps.clear();
    m_finished = 0;
    setUp(false);
}

void TestNetSplitterTest::cleanup()
{
    // The test goes first because it uses the engine and the control object that are released
    // below.
    m_test.reset();
    QCOMPARE(m_sim->violations, QStringList());
    m_engine.reset();
    m_dut.reset();
    TestLabDialogs::install(nullptr);
    QCOMPARE(TestLabTest::LoopbackGuard::violations(), QStringList());
}

void TestNetSplitterTest::setUp(bool twoTen, bool noRear)
{
    m_sim->ports = twoTen ? (noRear ? 12 : 14) : 8;
    const Routing& table = twoTen ? (noRear ? routing210NoRear : routing210) : routing16;
    // The table is captured by value, not as the reference it is bound to here, so the function
    // stays valid however long the simulator keeps it. A driving connector outside the table is a
    // programming error that at() asserts on in a debug build.
    m_sim->routes = [table](int d, int s) { return table.at(d).contains(s); };
}

QStringList TestNetSplitterTest::defaultSwitches() const
{
    return {"-testrdmuid", dutUid,           "-testfirmware", m_firmware,
            "-testled",    "-testinterface", "-testreboot",   "-testports"};
}

void TestNetSplitterTest::makeTest(bool twoTen, const QStringList& arguments)
{
    // The first entry fills the place of the program name, so the parser sees the list as a real
    // command line.
    const CommandLineSwitches switches = CommandLineSwitches::parse(QStringList{"orvinet"} + arguments);
    // The simulator takes its routing from the same parsed switches as the test, so the two cannot
    // disagree about the rear connection. The fault fields are not touched, so a test may set them
    // before or after this call.
    setUp(twoTen, switches.testNoRear());
    if (twoTen)
        m_test = std::make_unique<RideRoror210Test>(m_engine.get(), switches, &m_dut->rig.control);
    else
        m_test = std::make_unique<RideRoror16Test>(m_engine.get(), switches, &m_dut->rig.control);
    connect(m_test.get(), &TvrDmxTest::sendText, this, [this](const QString& text) { m_log << text; });
    connect(m_test.get(), &TvrDmxTest::updateTotalProgress, this, [this](int value, int maximum) {
        // Checked on every progress signal. A failed comparison inside the lambda marks the test
        // as failed and leaves only the lambda, so the run still goes on.
        QCOMPARE(maximum, m_test->totalSteps());
        if (m_steps.isEmpty() || m_steps.last() != value)
            m_steps << value;
    });
    connect(m_test.get(), &TvrDmxTest::testFinished, this, [this] { ++m_finished; });
}

bool TestNetSplitterTest::runToEnd(int timeoutMs)
{
    // Read before the start, because the run may end inside startTest() itself, and because
    // fullRun16() runs twice and needs the second end, not the first.
    const int before = m_finished;
    m_test->startTest();
    const bool ended = QTest::qWaitFor([&] { return m_finished > before; }, timeoutMs);
    // Nothing more comes after the end.
    QTest::qWait(50);
    return ended;
}

QStringList TestNetSplitterTest::lines(const QString& prefix) const
{
    QStringList result;
    for (const QString& line : m_log) {
        // A match at the start of the line only, so "ERROR" does not find lines that begin with
        // "--> ERROR". Tests check the two kinds separately for that reason.
        if (line.startsWith(prefix))
            result << line;
    }
    return result;
}

int TestNetSplitterTest::indexOf(const QString& line, int from) const
{
    return m_log.indexOf(line, from);
}

int TestNetSplitterTest::setupPosts(const QByteArray& shortName) const
{
    int n = 0;
    for (const auto& node : m_nodes) {
        for (const HttpTestRequest& request : node->requests()) {
            // The name is compared as it stands in the form body, so callers pass it encoded, as
            // RDM%20Out. The ampersands on both sides demand the whole value and keep the long
            // name, RDM%20Output, from matching.
            if (request.path == "/cgi-bin/setup_node.cgi" &&
                request.body.contains("&short_name=" + shortName + "&"))
                ++n;
        }
    }
    return n;
}

void TestNetSplitterTest::table()
{
    QCOMPARE(TestProductTable::indexOfProduct(44), 22);
    QCOMPARE(TestProductTable::indexOfProduct(64), 23);
    // The product number takes three digits and the unit number four: product 44 with unit 7 gives
    // 044 and 0007.
    QCOMPARE(TestProductTable::serialLine(22, 7), QStringLiteral("Serial number: QZK0440007"));
    QCOMPARE(TestProductTable::serialLine(23, 12), QStringLiteral("Serial number: QZK0640012"));
    const CommandLineSwitches switches;
    std::unique_ptr<TvrDmxTest> twoTen(
        TestProductTable::createTest(22, m_engine.get(), switches, QString(), &m_dut->rig.control));
    // Built without a control object: the factory has to return a 1.6 test in that case too.
    // Neither test is started here.
    std::unique_ptr<TvrDmxTest> oneSix(TestProductTable::createTest(23, m_engine.get(), switches, QString()));
    QVERIFY(qobject_cast<RideRoror210Test*>(twoTen.get()));
    QVERIFY(qobject_cast<RideRoror16Test*>(oneSix.get()));
    // These totals are also the maximum of every progress signal, and both full runs look for them
    // among the recorded steps.
    QCOMPARE(static_cast<RideRororTest*>(twoTen.get())->totalSteps(), 33);
    QCOMPARE(static_cast<RideRororTest*>(oneSix.get())->totalSteps(), 28);
}

void TestNetSplitterTest::routes16()
{
    QCOMPARE(RideRoror16Test::portName(0), QStringLiteral("Input"));
    QCOMPARE(RideRoror16Test::portName(1), QStringLiteral("Thru"));
    QCOMPARE(RideRoror16Test::portName(7), QStringLiteral("Output 6"));
    for (int s = 1; s < 8; ++s)
        QVERIFY(RideRoror16Test::expects(0, s));
    // Output 1 reaches Input and Thru only.
    for (int s = 0; s < 8; ++s)
        QCOMPARE(RideRoror16Test::expects(2, s), s <= 1);
}

void TestNetSplitterTest::routes210()
{
    QCOMPARE(RideRoror210Test::portName(2), QStringLiteral("Input A front"));
    QCOMPARE(RideRoror210Test::portName(13), QStringLiteral("Output 10"));
    // Input A front: Input A back and Outputs 1 to 6.
    QList<int> seen;
    for (int s = 0; s < 14; ++s) {
        // The driving connector is left out because it does not sense itself, so the answer for
        // that pair has no meaning.
        if (s != 2 && RideRoror210Test::expects(2, s, false))
            seen << s;
    }
    QCOMPARE(seen, QList<int>({1, 4, 5, 6, 7, 8, 9}));
    // Output 8: Input B back and front only.
    seen.clear();
    for (int s = 0; s < 14; ++s) {
        if (s != 11 && RideRoror210Test::expects(11, s, false))
            seen << s;
    }
    QCOMPARE(seen, QList<int>({0, 3}));
    // Without the rear connection, Output 1 (port 2) reaches Input A front (port 0) only.
    seen.clear();
    for (int s = 0; s < 12; ++s) {
        // Without the rear connection the two back inputs drop out and the numbers close up: the
        // outputs start at 2 instead of 4.
        if (s != 2 && RideRoror210Test::expects(2, s, true))
            seen << s;
    }
    QCOMPARE(seen, QList<int>({0}));
}

void TestNetSplitterTest::routingAsDescribed_data()
{
    QTest::addColumn<int>("model");
    QTest::newRow("1.6") << 0;
    QTest::newRow("2.10") << 1;
    QTest::newRow("2.10 without rear") << 2;
}

// The test's routing, connector pair by connector pair, against the table above.
void TestNetSplitterTest::routingAsDescribed()
{
    QFETCH(int, model);
    const Routing& table = model == 0 ? routing16 : model == 1 ? routing210 : routing210NoRear;
    // Checks the written table itself, since a missing row would otherwise just shorten the loops
    // and let the comparison pass.
    QCOMPARE(table.size(), model == 0 ? 8 : model == 1 ? 14 : 12);
    for (int d = 0; d < table.size(); ++d) {
        for (int s = 0; s < table.size(); ++s) {
            if (s == d)
                continue;
            const bool expected = table.at(d).contains(s);
            const bool tested =
                model == 0 ? RideRoror16Test::expects(d, s) : RideRoror210Test::expects(d, s, model == 2);
            QVERIFY2(tested == expected, qPrintable(QStringLiteral("driving %1, sensing %2").arg(d).arg(s)));
        }
    }
}

void TestNetSplitterTest::outcomes_data()
{
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<int>("dead");
    QTest::addColumn<int>("outcome");
    QTest::newRow("sound data test") << QStringList({"-testports"}) << -1 << int(TvrDmxTest::Outcome::Passed);
    // Connector 4 is Output 3 of the 1.6.
    QTest::newRow("dead output") << QStringList({"-testports"}) << 4 << int(TvrDmxTest::Outcome::Failed);
    // No test switch and no splitter UID: set-up, waits and discovery, nothing tested.
    QTest::newRow("nothing to test") << QStringList() << -1 << int(TvrDmxTest::Outcome::NothingTested);
    // LED and interface tests are asked for but there is no UID to send them to, so the run may
    // not count as passed.
    QTest::newRow("empty UID") << QStringList({"-testled", "-testinterface"}) << -1
                               << int(TvrDmxTest::Outcome::NothingTested);
    QTest::newRow("buttons") << QStringList({"-testrdmuid", dutUid, "-testinterface"}) << -1
                             << int(TvrDmxTest::Outcome::Passed);
}

// What the last run's record will say: it passed only when a step tested the unit and no error
// line came.
void TestNetSplitterTest::outcomes()
{
    QFETCH(QStringList, switches);
    QFETCH(int, dead);
    QFETCH(int, outcome);
    makeTest(false, switches);
    m_sim->deadPort = dead;
    QVERIFY(runToEnd());
    QCOMPARE(int(m_test->outcome()), outcome);
    // Ties the counter to the log. With Output 3 dead both are four: Input and Thru do not reach
    // it, and it reaches neither Input nor Thru.
    QCOMPARE(m_test->errorCount(), int(lines("--> ERROR").size()));
}

void TestNetSplitterTest::ledColours()
{
    // For colours 1 to 3 the last byte is a single bit, 1 shifted left by the colour number less
    // one, so colour 3 ends in 04. The full byte among the first three moves along with the number
    // in the same way.
    QCOMPARE(RideRororTest::ledColour(1), QByteArray::fromHex("FF0000FFFFFF01"));
    QCOMPARE(RideRororTest::ledColour(2), QByteArray::fromHex("00FF00FFFFFF02"));
    QCOMPARE(RideRororTest::ledColour(3), QByteArray::fromHex("0000FFFFFFFF04"));
    QCOMPARE(RideRororTest::ledColour(0), QByteArray(7, '\0'));
    QCOMPARE(RideRororTest::colourName(4), QStringLiteral("Off"));
}

void TestNetSplitterTest::fullRun16()
{
    makeTest(false, defaultSwitches());
    QVERIFY(runToEnd());
    QCOMPARE(m_finished, 1);

    // The set-up form.
    QCOMPARE(m_dialogs.forms.size(), 1);
    const TestLabDialogs::Form& form = m_dialogs.forms.first();
    QCOMPARE(form.title, QStringLiteral("RideRoror16"));
    // The two node addresses and the UID. The 2.10 form has five, because it works with four
    // nodes.
    QCOMPARE(form.fields.size(), 3);
    QCOMPARE(form.fields.at(2).label, QStringLiteral("RDM UID"));
    QCOMPARE(form.fields.at(2).value, QString::fromLatin1(dutUid));
    QCOMPARE(form.fields.at(2).row, 4);
    QVERIFY(!form.fields.at(2).address);
    QCOMPARE(form.checks.value(0).row, 5);
    QCOMPARE(m_log.first(), QStringLiteral("IP settings -> IP1: 127.0.12.2 -- IP 2: 127.0.12.3"));

    // One line per step, in order.
    const QStringList order = {"--> Setting node for RDM operation",
                               QStringLiteral("--> Starting firmware upgrade over RDM %1").arg(m_firmware),
                               "--> Sending RDM Test Mode enabled",
                               "--> RDM Test Mode Ack",
                               "--> Testing LEDs to Red",
                               "--> OK",
                               "--> Testing LEDs to Green",
                               "--> OK",
                               "--> Testing LEDs to Blue",
                               "--> OK",
                               "--> Getting current button state",
                               "--> Current Button state OK",
                               "--> Getting pushed button state",
                               "--> Pushed Button state OK",
                               "--> Recalling RDM test preset 2",
                               "--> Test preset recall OK",
                               "--> End data test",
                               "--> Setting node for RDM operation",
                               "--> Sending RDM Test Mode disabled",
                               "--> RDM Test Mode Ack"};
    // The search for each line starts behind the previous hit, so the three "--> OK" lines must be
    // three different entries, each after its colour. Other lines may stand between them.
    int at = 0;
    for (const QString& line : order) {
        const int found = indexOf(line, at);
        QVERIFY2(found >= 0, qPrintable(line));
        at = found + 1;
    }
    QCOMPARE(lines("--> ERROR"), QStringList());
    QCOMPARE(lines("ERROR"), QStringList());

    // The widget's upgrade lines reached the test's log, between the start line and test mode.
    const int upgradeAt = indexOf(order.at(1));
    const int testModeAt = indexOf(order.at(2));
    QVERIFY(m_log.mid(upgradeAt, testModeAt - upgradeAt).contains("Send start upgrade procedure"));
    QCOMPARE(m_dialogs.upgrades, 1);
    QCOMPARE(m_dut->data(0xDFFE).size(), 1);
    QCOMPARE(m_dut->data(0xDFFB).size(), 1);

    // The RDM set-up body, byte for byte.
    const QByteArray rdmBody =
        "inout0=1&protocol0=0&universe0=0&mode0=12&merge0=-1&legend0=output+1&rdm0=1&"
        "rdmPoll0=1&inout1=0&protocol1=0&universe1=1&mode1=1&merge1=-1&legend1=input+2&"
        "inout2=0&protocol2=0&universe2=2&mode2=1&merge2=-1&legend2=input+3&"
        "inout3=0&protocol3=0&universe3=3&mode3=1&merge3=-1&legend3=input+4&"
        "submitted=1&save=Submit+Changes&mask=255.0.0.0&port=1936&short_name=RDM%20Out&"
        "long_name=RDM%20Output&rdmip=0.0.0.0&node=1&ip=127.0.12.2";
    QList<HttpTestRequest> rdmSetups;
    for (const HttpTestRequest& request : m_nodes[0]->requests()) {
        if (request.body.contains("short_name=RDM"))
            rdmSetups << request;
    }
    // One set-up before the upgrade and one among the closing steps, where the node needs its RDM
    // port again to switch test mode off.
    QCOMPARE(rdmSetups.size(), 2);
    for (const HttpTestRequest& request : rdmSetups) {
        QCOMPARE(request.body, rdmBody);
        QCOMPARE(request.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
    }
    // Node set-ups: two per driving round and two at the close.
    QCOMPARE(m_nodes[0]->acceptedCount("/cgi-bin/setup_node.cgi") +
                 m_nodes[1]->acceptedCount("/cgi-bin/setup_node.cgi"),
             2 + 8 * 2 + 2);

    // LEDs and test mode, as the splitter received them.
    QCOMPARE(m_dut->data(0xDFF9),
             QList<QByteArray>({QByteArray::fromHex("FF0000FFFFFF01"), QByteArray::fromHex("00FF00FFFFFF02"),
                                QByteArray::fromHex("0000FFFFFFFF04")}));
    QCOMPARE(m_dut->data(0xDFFA), QList<QByteArray>({QByteArray(1, '\1'), QByteArray(1, '\0')}));
    QCOMPARE(m_dut->data(0xDFF6), QList<QByteArray>({QByteArray(1, '\2')}));
    // The whole list is compared, so one question too many, or one in another order, fails as
    // well.
    QCOMPARE(m_dialogs.texts("question"),
             QStringList({"Are all port LEDs, Red?", "Are all port LEDs, Green?", "Are all port LEDs, Blue?",
                          "Push the input button once."}));

    // Two discoveries of 256 ArtTodControl each.
    QCOMPARE(m_sim->count(ArtNet::OpTodControl), 2 * 256);
    // The reboot, posted to test node 1.
    QCOMPARE(m_nodes[0]->acceptedCount("/cgi-bin/toolbox_reboot.cgi"), 1);
    QCOMPARE(m_nodes[1]->acceptedCount("/cgi-bin/toolbox_reboot.cgi"), 0);
    for (const HttpTestRequest& request : m_nodes[0]->requests()) {
        if (request.path == "/cgi-bin/toolbox_reboot.cgi") {
            QCOMPARE(request.method, QByteArray("POST"));
            QCOMPARE(request.body, QByteArray("reboot=1"));
        }
    }
    // The progress falls back to 0 at the end and the last step, 28, was shown before that.
    QCOMPARE(m_steps.last(), 0);
    QVERIFY(m_steps.contains(28));
    QCOMPARE(m_test->currentStep(), 0);

    // The next start opens the set-up again.
    m_dialogs.onForm = [this](TestLabDialogs::Form&) { m_test->stopTest(); };
    // The second form is refused and the test is stopped from inside it, so the second run ends
    // without touching the nodes. The second form in the list proves that the set-up opened again.
    m_dialogs.acceptForms = false;
    QVERIFY(runToEnd());
    QCOMPARE(m_dialogs.forms.size(), 2);
    QCOMPARE(m_finished, 2);
}

void TestNetSplitterTest::fullRun210()
{
    // All 12 low bits set, one per button; the default of 1 would fail a 2.10.
    m_dut->pushedButton = 0x0FFF;
    makeTest(true, defaultSwitches());
    QVERIFY(runToEnd(60000));
    QCOMPARE(m_finished, 1);
    QCOMPARE(
        m_log.first(),
        QStringLiteral(
            "IP settings -> IP1: 127.0.12.2 -- IP 2: 127.0.12.3 -- IP 3: 127.0.12.4 -- IP 4: 127.0.12.5"));
    QCOMPARE(m_dialogs.forms.first().fields.size(), 5);
    QCOMPARE(lines("ERROR"), QStringList());
    QCOMPARE(lines("--> ERROR"), QStringList());
    QVERIFY(m_log.contains("--> Pushed Button state OK"));
    QVERIFY(m_log.contains("--> End data test"));
    QVERIFY(m_dialogs.texts("question").contains("Push all 12 buttons once."));
    // Node ports 0 and 1 are RDM outputs.
    const HttpTestRequest rdm = m_nodes[0]->requests().first();
    QVERIFY2(
        rdm.body.startsWith("inout0=1&protocol0=0&universe0=0&mode0=12&merge0=-1&legend0=output+1&rdm0=1&"
                            "rdmPoll0=1&inout1=1&protocol1=0&universe1=1&mode1=12&merge1=-1&"
                            "legend1=output+2&rdm1=1&rdmPoll1=1&inout2=0&"),
        rdm.body.constData());
    // Test nodes 1 and 3 are rebooted.
    QCOMPARE(m_nodes[0]->acceptedCount("/cgi-bin/toolbox_reboot.cgi"), 1);
    QCOMPARE(m_nodes[1]->acceptedCount("/cgi-bin/toolbox_reboot.cgi"), 0);
    QCOMPARE(m_nodes[2]->acceptedCount("/cgi-bin/toolbox_reboot.cgi"), 1);
    QCOMPARE(m_nodes[3]->acceptedCount("/cgi-bin/toolbox_reboot.cgi"), 0);
    int setups = 0;
    for (const auto& node : m_nodes)
        setups += node->acceptedCount("/cgi-bin/setup_node.cgi");
    // Two RDM set-ups, one set-up for each of four nodes in each of 14 driving rounds, and four at
    // the close: 2 + 56 + 4 = 62. The 1.6 gives 2 + 16 + 2 = 20 by the same sum.
    QCOMPARE(setups, 2 + 14 * 4 + 4);
    QVERIFY(m_steps.contains(33));
}

void TestNetSplitterTest::dataRounds_data()
{
    QTest::addColumn<bool>("twoTen");
    QTest::addColumn<bool>("noRear");
    QTest::addColumn<int>("dead");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("mustHave");

    QTest::newRow("1.6 sound") << false << false << -1 << -1 << -1 << QStringList();
    QTest::newRow("1.6 dead Output 3 and crosstalk")
        << false << false << 4 << 2 << 3
        << QStringList({"--> ERROR Port error:\tDriving (Input)\t--\tSensing (Output 3)",
                        "--> ERROR Port error:\tDriving (Output 1)\t--\tSensing (Output 2)"});
    QTest::newRow("2.10 sound") << true << false << -1 << -1 << -1 << QStringList();
    // Port 11 is Output 8 on input B and port 5 is Output 2 on input A, so the fault crosses the
    // border between the two halves.
    QTest::newRow("2.10 crosstalk B into A")
        << true << false << -1 << 11 << 5
        << QStringList({"--> ERROR Port error:\tDriving (Output 8)\t--\tSensing (Output 2)"});
    // In the numbering without the rear connection port 2 is Output 1 and port 5 is Output 4.
    QTest::newRow("2.10 no rear, error on port 5")
        << true << true << -1 << 2 << 5
        << QStringList({"--> ERROR Port error:\tDriving (Output 1)\t--\tSensing (Output 4)"});
}

void TestNetSplitterTest::dataRounds()
{
    QFETCH(bool, twoTen);
    QFETCH(bool, noRear);
    QFETCH(int, dead);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, mustHave);
    QStringList switches{"-testports"};
    if (noRear)
        switches << "-testnorear";
    makeTest(twoTen, switches);
    m_sim->deadPort = dead;
    m_sim->crosstalkFrom = from;
    m_sim->crosstalkTo = to;
    QVERIFY(runToEnd(60000));

    // What a careful operator reports: every sensing port whose reading differs from a sound splitter's.
    QStringList expected;
    const int ports = m_sim->ports;
    for (int d = 0; d < ports; ++d) {
        for (int i = 0; i < ports; ++i) {
            // A pair counts only where the fault changes the reading. The row with a dead Output 3
            // and crosstalk gives five lines: Input and Thru to Output 3, Output 1 to Output 2,
            // and Output 3 to Input and Thru.
            if (i == d || m_sim->carries(d, i, true) == m_sim->carries(d, i, false))
                continue;
            // portName() counts with the rear connectors, so the shorter numbering is moved up by
            // two: port 0 becomes 2, Input A front, and port 2 becomes 4, Output 1.
            const QString dn =
                twoTen ? RideRoror210Test::portName(noRear ? d + 2 : d) : RideRoror16Test::portName(d);
            const QString in =
                twoTen ? RideRoror210Test::portName(noRear ? i + 2 : i) : RideRoror16Test::portName(i);
            expected << QStringLiteral("--> ERROR Port error:\tDriving (%1)\t--\tSensing (%2)").arg(dn, in);
        }
    }
    // The expected list is computed with the production code's names. The lines written out in the
    // data rows make sure that a wrong name does not slip through on both sides.
    for (const QString& line : mustHave)
        QVERIFY2(expected.contains(line), qPrintable(line));
    // Order counts too: driving connectors ascending, and sensing connectors ascending within
    // each. For the sound rows the list must be empty.
    QCOMPARE(lines("--> ERROR Port error"), expected);
    QCOMPARE(lines("--> End data test"),
             QStringList(noRear ? "--> End data test with No rear" : "--> End data test"));
    QCOMPARE(m_finished, 1);
}

void TestNetSplitterTest::buttons_data()
{
    QTest::addColumn<bool>("twoTen");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("pushed");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("1.6 good") << false << 0 << 1
                              << QStringList({"--> Current Button state OK", "--> Pushed Button state OK"});
    QTest::newRow("1.6 bad") << false << 3 << 0
                             << QStringList({"--> ERROR:: Current button state 3",
                                             "--> ERROR:: Pushed button state 0"});
    QTest::newRow("2.10 good") << true << 0 << 4095
                               << QStringList({"--> Current Button state OK", "--> Pushed Button state OK"});
    // The value that is right for the 1.6 means on the 2.10 that only one of 12 buttons was seen.
    QTest::newRow("2.10 one button") << true << 0 << 1
                                     << QStringList({"--> Current Button state OK",
                                                     "--> ERROR:: Pushed button state 1"});
}

void TestNetSplitterTest::buttons()
{
    QFETCH(bool, twoTen);
    QFETCH(int, current);
    QFETCH(int, pushed);
    QFETCH(QStringList, expected);
    m_dut->currentButton = quint16(current);
    m_dut->pushedButton = quint16(pushed);
    makeTest(twoTen, {"-testrdmuid", dutUid, "-testinterface"});
    QVERIFY(runToEnd());
    QStringList seen;
    for (const QString& line : qAsConst(m_log)) {
        if (line.startsWith("--> Current") || line.startsWith("--> Pushed") ||
            line.startsWith("--> ERROR:: "))
            seen << line;
    }
    QCOMPARE(seen, expected);
    // Only the pushed state needs the operator; the current state is read without a question.
    QCOMPARE(m_dialogs.texts("question").size(), 1);
}

void TestNetSplitterTest::noUidNoFirmware()
{
    makeTest(false, {"-testports", "-testled", "-testinterface"});
    QVERIFY(runToEnd());
    QCOMPARE(m_finished, 1);
    // LED and interface tests were asked for on the command line, but without a UID no splitter
    // parameter goes out, not even test mode.
    QCOMPARE(m_dut->requests.size(), 0);
    QCOMPARE(m_dialogs.upgrades, 0);
    QCOMPARE(m_dialogs.texts("question"), QStringList());
    QCOMPARE(setupPosts("RDM%20Out"), 0);
    QVERIFY(!m_log.contains("--> Setting node for RDM operation"));
    // The data test still ran, the steps of the RDM set-up, firmware and test mode passed over.
    QCOMPARE(lines("--> End data test").size(), 1);
    QCOMPARE(lines("--> ERROR"), QStringList());
    QVERIFY(m_sim->count(ArtNet::OpDmx) > 0);
    // Steps that complete at once never show as the current step.
    for (int skipped : {1, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 26})
        QVERIFY2(!m_steps.contains(skipped), qPrintable(QString::number(skipped)));
}

void TestNetSplitterTest::withoutLed()
{
    makeTest(false, {"-testrdmuid", dutUid, "-testinterface"});
    QVERIFY(runToEnd());
    QCOMPARE(m_dut->data(0xDFF9).size(), 0);
    QCOMPARE(m_dialogs.texts("question"), QStringList({"Push the input button once."}));
    // Steps 7 to 12 belong to the three LED colours; passed over, they never become the current
    // step.
    for (int step = 7; step <= 12; ++step)
        QVERIFY(!m_steps.contains(step));
    // Test mode is still switched on and off around the button tests.
    QCOMPARE(m_dut->data(0xDFFA).size(), 2);
}

void TestNetSplitterTest::withoutPorts_data()
{
    QTest::addColumn<bool>("twoTen");
    QTest::addColumn<QList<int>>("passed");
    QTest::addColumn<QList<int>>("skipped");
    QTest::newRow("1.6") << false << QList<int>({16, 20, 22}) << QList<int>({17, 18, 19, 21});
    QTest::newRow("2.10") << true << QList<int>({16, 22, 26}) << QList<int>({17, 18, 19, 20, 21, 23, 24, 25});
}

void TestNetSplitterTest::withoutPorts()
{
    QFETCH(bool, twoTen);
    QFETCH(QList<int>, passed);
    QFETCH(QList<int>, skipped);
    makeTest(twoTen, {"-testrdmuid", dutUid, "-testled"});
    QVERIFY(runToEnd());
    // The step machine reports only where it stands after each step; the data steps are passed over.
    for (int step : skipped)
        QVERIFY2(!m_steps.contains(step), qPrintable(QString::number(step)));
    QVERIFY(m_steps.contains(passed.last()));
    QCOMPARE(m_sim->count(ArtNet::OpDmx), 0);
    QCOMPARE(setupPosts("RDM%20Out"), 2);
    int setups = 0;
    for (const auto& node : m_nodes)
        setups += node->acceptedCount("/cgi-bin/setup_node.cgi");
    // Both are the RDM set-ups counted above. As no data test changed the nodes, the close does
    // not set them back to sensing.
    QCOMPARE(setups, 2);
    // The preset recall belongs to the data test and is left out with it.
    QCOMPARE(m_dut->data(0xDFF6).size(), 0);
    QCOMPARE(m_finished, 1);
}

void TestNetSplitterTest::unregisteredDut()
{
    makeTest(false,
             {"-testrdmuid", "7f:f7:00:00:00:09", "-testfirmware", m_firmware, "-testled", "-testports"});
    QVERIFY(runToEnd());
    QCOMPARE(m_finished, 1);
    // The firmware step reports the missing device and lets the run go on. The later search for
    // the same UID fails as well, and that one stops the run.
    QCOMPARE(lines("ERROR"), QStringList({"ERROR Firmware upgrade, unable to find RDM UID 7f:f7:00:00:00:09",
                                          "ERROR Unable to find RDM UID 7f:f7:00:00:00:09"}));
    QVERIFY(m_log.contains("!!! Test stopped !!!"));
    QCOMPARE(m_sim->count(ArtNet::OpDmx), 0);
    QCOMPARE(m_dialogs.upgrades, 0);
    // The stop leads into the closing steps and not straight to the end, so the node is still set
    // up and left in its normal state.
    QVERIFY(m_steps.contains(20) && m_steps.contains(22));
    QCOMPARE(m_test->currentStep(), 0);
    // The closing steps: test nodes back to sensing, RDM set-up, discovery, reboot skipped.
    QCOMPARE(setupPosts("RDM%20Out"), 2);
    QCOMPARE(m_sim->count(ArtNet::OpTodControl), 2 * 256);
}

void TestNetSplitterTest::silentDut()
{
    m_dut->silent = true;
    makeTest(false, {"-testrdmuid", dutUid, "-testled", "-testinterface", "-testports"});
    QVERIFY(runToEnd(60000));
    QCOMPARE(m_finished, 1);
    const QString prefix = QStringLiteral("--> ERROR:: No RDM answer from %1: ").arg(dutUid);
    // Eight requests time out one after the other and each names what was asked. The last "test
    // mode" is the switch-off in the closing steps, which comes even though the switch-on was
    // never answered.
    QCOMPARE(lines("--> ERROR:: No RDM answer"),
             QStringList({prefix + "test mode", prefix + "LED colour", prefix + "LED colour",
                          prefix + "LED colour", prefix + "current button", prefix + "pushed button",
                          prefix + "preset recall", prefix + "test mode"}));
    // Without an answer the prompts still come: the run goes on.
    QCOMPARE(lines("--> End data test").size(), 1);
}

void TestNetSplitterTest::stopInDataLoop_data()
{
    QTest::addColumn<bool>("twoTen");
    QTest::addColumn<int>("stopStep");
    QTest::newRow("1.6") << false << 20;
    QTest::newRow("2.10") << true << 22;
}

void TestNetSplitterTest::stopInDataLoop()
{
    QFETCH(bool, twoTen);
    QFETCH(int, stopStep);
    makeTest(twoTen, {"-testrdmuid", dutUid, "-testports"});
    m_test->startTest();
    // Waits for the third driving round, so the stop hits a loop that is well under way and has
    // more rounds to go.
    QVERIFY(QTest::qWaitFor([&] { return m_test->dataLoop()->isRunning() && m_test->drivingPort() == 2; },
                            20000));
    // Cleared just before the stop, so the first value recorded afterwards is the step the stop
    // jumps to: 20 on the 1.6 and 22 on the 2.10.
    m_steps.clear();
    m_test->stopTest();
    QVERIFY(QTest::qWaitFor([&] { return m_finished == 1; }, 20000));
    QTest::qWait(50);
    QCOMPARE(m_finished, 1);
    QCOMPARE(m_steps.first(), stopStep);
    QVERIFY(m_log.contains("!!! Test stopped !!!"));
    QCOMPARE(lines("--> End data test"), QStringList());
    const int stopAt = indexOf("!!! Test stopped !!!");
    // Searched from the stop onwards because the same line already stands in the log from the
    // opening steps.
    QVERIFY(indexOf("--> Setting node for RDM operation", stopAt) > stopAt);
    QVERIFY(indexOf("--> RDM Test Mode Ack", stopAt) > stopAt);
    QVERIFY(!m_test->dataLoop()->isRunning());
    QCOMPARE(m_test->outcome(), TvrDmxTest::Outcome::Stopped);
    // A stop during the closing steps only logs.
}

void TestNetSplitterTest::lateAndForeignAcks()
{
    // With this answer held back the run stays in the test mode step, and the test can send
    // acknowledgements by hand at a known point.
    m_dut->withheld = {0xDFFA};
    makeTest(false, {"-testrdmuid", dutUid, "-testinterface"});
    m_test->startTest();
    QVERIFY(QTest::qWaitFor([&] { return m_log.contains("--> Sending RDM Test Mode enabled"); }, 5000));
    // The log line comes before the splitter's timer has taken the request out of the queue, hence
    // the repeated check.
    QTRY_COMPARE(m_dut->data(0xDFFA).size(), 1);
    // Another splitter's answer changes nothing.
    emit m_dut->rig.control.rideRororTestModeEnableAck(m_dut->other);
    // The right device but the wrong question: the run waits for test mode, so an answer about the
    // buttons must not move it on either.
    emit m_dut->rig.control.rideRororCurrentButtonAck(0, m_dut->rig.dev);
    QCOMPARE(m_test->currentStep(), 6);
    QVERIFY(!m_log.contains("--> RDM Test Mode Ack"));
    m_test->stopTest();
    const int stepAfterStop = m_test->currentStep();
    // The stop moves to the closing steps within the call itself, so the step can be read right
    // after it.
    QVERIFY(stepAfterStop >= 20);
    // The late answer of the DUT to the stopped run's request changes nothing either.
    emit m_dut->rig.control.rideRororTestModeEnableAck(m_dut->rig.dev);
    QVERIFY(!m_log.contains("--> RDM Test Mode Ack"));
    QCOMPARE(m_test->currentStep(), stepAfterStop);
    // A second stop only logs.
    m_test->stopTest();
    QCOMPARE(m_test->currentStep(), stepAfterStop);
    // Released so that the closing request to switch test mode off is answered and the run need
    // not wait for its time-out.
    m_dut->withheld.clear();
    QVERIFY(QTest::qWaitFor([&] { return m_finished == 1; }, 20000));
    QTest::qWait(50);
    QCOMPARE(m_finished, 1);
    QCOMPARE(lines("!!! Test stopped !!!").size(), 2);
}

void TestNetSplitterTest::badFirmwareLabel()
{
    const QString file = writeFile(m_dir, QStringLiteral("other.bin"),
                                   firmwareBytes("other", 0x2B, 6, 1, 200, countingImage(200)));
    makeTest(false, {"-testrdmuid", dutUid, "-testfirmware", file, "-testinterface"});
    QVERIFY(runToEnd());
    QCOMPARE(m_dialogs.upgrades, 1);
    const int at = indexOf(QStringLiteral("--> Starting firmware upgrade over RDM %1").arg(file));
    QVERIFY(at >= 0);
    QVERIFY(indexOf("Invalid firmware label other", at) > at);
    // The upgrade that did not happen fails the run.
    QVERIFY(indexOf(QStringLiteral("--> ERROR Firmware upgrade of %1 not completed").arg(dutUid), at) > at);
    QCOMPARE(m_test->outcome(), TvrDmxTest::Outcome::Failed);
    // The label is refused before the first upgrade request, so the splitter never sees the start
    // of an upgrade.
    QCOMPARE(m_dut->data(0xDFFE).size(), 0);
    // The run went on.
    QVERIFY(m_log.contains("--> Current Button state OK"));
    QCOMPARE(m_finished, 1);
}

void TestNetSplitterTest::upperCaseUid()
{
    // The DUT is known by its lower-case UID, so the run works only if the case makes no
    // difference. Without the form the node addresses come straight from the settings, as the
    // first log line shows.
    makeTest(false, {"-testrdmuid", "7F:F7:00:00:00:01", "-testinterface", "-testnoconfig"});
    QVERIFY(runToEnd());
    QCOMPARE(m_dialogs.forms.size(), 0);
    QCOMPARE(m_log.first(), QStringLiteral("IP settings -> IP1: 127.0.12.2 -- IP 2: 127.0.12.3"));
    QCOMPARE(lines("ERROR"), QStringList());
    QVERIFY(m_log.contains("--> RDM Test Mode Ack"));
    QVERIFY(m_log.contains("--> Current Button state OK"));
}

// A stop before any test node address was taken ends the run without a request.
void TestNetSplitterTest::stopInFirstSetup()
{
    makeTest(false, defaultSwitches());
    m_dialogs.onForm = [this](TestLabDialogs::Form&) { m_test->stopTest(); };
    QVERIFY(runToEnd());
    QCOMPARE(m_finished, 1);
    // The full log is compared: no IP line, because the addresses are taken over only after the
    // form, and no closing steps, because nothing was set up.
    QCOMPARE(m_log, QStringList({"!!! Test stopped !!!"}));
    for (const auto& node : m_nodes)
        QCOMPARE(node->requests().size(), 0);
    QCOMPARE(m_dut->requests.size(), 0);
    QCOMPARE(m_test->currentStep(), 0);
}

void TestNetSplitterTest::badTestNode_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("cause");
    // The causes are compared as beginnings of the text. The body limit is 1 MiB and the time-out
    // is 10 s at the time scale of 0.05; the size of the head limit is left open.
    QTest::newRow("endless body") << int(BadNode::EndlessBody) << "stopped: reply larger than 1048576 bytes";
    QTest::newRow("endless head") << int(BadNode::EndlessHead) << "stopped: answer head of more than ";
    QTest::newRow("silent") << int(BadNode::Silent) << "stopped: no transfer for 0.5 s";
}

// A test node that answers without end or not at all ends the step within the reply's time-out,
// with an error line that names the node's page and the cause; the run goes on to its end.
void TestNetSplitterTest::badTestNode()
{
    QFETCH(int, kind);
    QFETCH(QString, cause);
    BadNode node{BadNode::Kind(kind)};
    QVERIFY(node.listen(QHostAddress("127.0.12.9")));
    // Written after init() has stored the defaults and before the test is made, so only the first
    // node is the bad one and the second still answers.
    QSettings().setValue("RideRoror16/testip1", "127.0.12.9");
    makeTest(false, {"-testports"});
    QElapsedTimer clock;
    clock.start();
    m_test->startTest();
    const QString prefix = QStringLiteral("--> ERROR::Http: POST http://127.0.12.9/cgi-bin/setup_node.cgi: ");
    QVERIFY(QTest::qWaitFor([&] { return !lines(prefix).isEmpty(); }, 10000));
    // The waits before the data test (1 s and 2 s) and the time-out (10 s), all at the test's time scale.
    const qint64 limit = TestLabHooks::scaled(1000 + 2000) + TvrDmxTest::replyTimeout();
    // The waits take 150 ms and the time-out 500 ms, so the limit is 650 ms. The extra 1500 ms
    // allow for a slow machine and stay far below the 10 s of an unscaled time-out.
    QVERIFY2(clock.elapsed() < limit + 1500, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(lines(prefix).first().startsWith(prefix + cause), qPrintable(lines(prefix).first()));
    // The step ended: the run went on to the next test node.
    QVERIFY(QTest::qWaitFor([&] { return m_nodes[1]->acceptedCount("/cgi-bin/setup_node.cgi") > 0; }, 5000));
    m_test->stopTest();
    QVERIFY(QTest::qWaitFor([&] { return m_finished == 1; }, 30000));
    // The closing steps asked the node again, and that step ended too.
    QVERIFY(node.connections() >= 2);
    // Shows that the reply really ran past the cap and was cut off there, and did not end early
    // for another reason.
    if (kind == BadNode::EndlessBody)
        QVERIFY(node.sent() > TvrDmxTest::ReplyCap);
    QCOMPARE(m_test->outcome(), TvrDmxTest::Outcome::Stopped);
}

// The tests' own guard: a test node outside loopback is never asked, and the step ends as
// after a failed request.
void TestNetSplitterTest::guardRefusesOutsideLoopback()
{
    QSettings().setValue("RideRoror16/testip1", "2.0.0.2");
    makeTest(false, {"-testports"});
    m_test->startTest();
    const QString line =
        QStringLiteral("--> ERROR::Http: POST http://2.0.0.2/cgi-bin/setup_node.cgi: refused");
    QVERIFY(QTest::qWaitFor([&] { return m_log.contains(line); }, 5000));
    m_test->stopTest();
    QVERIFY(QTest::qWaitFor([&] { return m_finished == 1; }, 10000));
    QVERIFY(TestLabTest::LoopbackGuard::violations().contains("http://2.0.0.2/cgi-bin/setup_node.cgi"));
    // This refusal was provoked on purpose. Without the clearing, cleanup() would find the entry
    // and fail the test.
    TestLabTest::LoopbackGuard::violations().clear();
}

// The upgrade window is a real widget, so the tests need the full application object this macro
// creates in a widgets build and not a console-only one.
QTEST_MAIN(TestNetSplitterTest)
#include "tst_net_splittertest.moc"
