/*
 * Drives the discovery side of the program with simulated nodes on loopback addresses and checks
 * what comes of it. Each test builds a Program, binds the broadcast and then starts its nodes;
 * detects heard by the engine reach the registry by signal, and the registry keeps a peer with a
 * node for each address looked up. From there the tests watch connecting, keep-alive frames,
 * silence, shutdown, the tree model and the project XML. Network events arrive through the event
 * loop, so state is polled with a time limit rather than read once.
 */
#include "NetworkDeviceData.h"
#include "NetworkPeer.h"
#include "OrvinetDeviceModel.h"
#include "OrvinetEngine.h"
#include "SimulatedNode.h"
#include "ZarbDmxNode.h"
#include "ZarbNode.h"

#include <QAbstractItemModelTester>
#include <QDomDocument>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QtTest>

#include <memory>

namespace {
// Filled by recordMessage, emptied at the start of the shutdown test and searched at its end.
QStringList messages;
// qInstallMessageHandler returns the handler it replaces; it is kept here so that recordMessage
// can pass messages on and the test can put it back.
QtMessageHandler previousHandler = nullptr;

void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    messages << text;
    // Passing the message on keeps it in the test's normal output.
    previousHandler(type, context, text);
}

// The program's discovery side: the registry hearing detects on 7362.
struct Program
{
    Program() : engine(QHostAddress(QStringLiteral("127.0.0.1")))
    {
        // The registry is the context object, so Qt drops this connection when the registry is
        // destroyed. The shutdown test relies on that: it resets the registry while the engine is
        // still alive.
        QObject::connect(&engine, &OrvinetEngine::receivedOrvinetDetect, registry.get(),
                         &NetworkDeviceData::processOrvinetDetect);
        // As the main window does when it starts polling: the connected count follows the check.
        registry->startSilenceCheck();
    }
    // Declared before the engine, so it already exists when the constructor connects to it and is
    // destroyed after the engine unless a test resets it earlier.
    std::unique_ptr<NetworkDeviceData> registry = std::make_unique<NetworkDeviceData>();
    OrvinetEngine engine;
};
} // namespace

class TestNetNodeDiscovery : public QObject
{
    Q_OBJECT
private slots:
    void detectConnectsAndKeepsAlive_data();
    void detectConnectsAndKeepsAlive();
    void monitorProgramNeverConnects();
    void silentNodeIsReconnectedByALaterDetect();
    void shutdownWithThreeConnectedNodes();
    void treeModelFollowsTheNodesAnswers();
    void projectLogFollowsTheConnection();
};

void TestNetNodeDiscovery::detectConnectsAndKeepsAlive_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("cycles");
    // Only this row runs long enough to measure the time between two cycles, which costs about ten
    // seconds more.
    QTest::newRow("version 2, two cycles") << 2 << 2;
    QTest::newRow("version 3") << 3 << 1;
}

void TestNetNodeDiscovery::detectConnectsAndKeepsAlive()
{
    QFETCH(int, version);
    QFETCH(int, cycles);
    Program program;
    QVERIFY(program.engine.bindLimitedBroadcast());
    SimulatedNode sim;
    QVERIFY(sim.start("127.0.0.2", 8, version));
    // The first detect makes the node, the second asks it to connect.
    QVERIFY(sim.waitForConnected(5000));
    // A program that connected on the very first detect would get here too early and fail.
    QVERIFY(sim.elapsed() >= 900);
    NetworkPeer* peer = program.registry->findPeer(QHostAddress(QStringLiteral("127.0.0.2")));
    QVERIFY(peer && peer->node());
    // The simulated node can see the connection before the program's own state has changed, hence
    // the second wait.
    QTRY_VERIFY_WITH_TIMEOUT(peer->node()->isConnected(), 3000);

    // One cycle is six frames: two single ones and one for each of four ports. Two cycles
    // therefore need 12 frames within 23 seconds, one cycle 6 frames within 13.
    QVERIFY(sim.waitForFrames(6 * cycles, 10000 * cycles + 3000));
    const QList<SimulatedNode::Frame> frames = sim.frames();
    // The 13 bytes that the last five frames of a cycle have in common.
    const QByteArray head = QByteArray::fromHex("4f7276694e6574000500000202");
    // Maps only versions 2 and 3; a data row with another version needs its own bytes here.
    const QByteArray firmware = QByteArray::fromHex(version == 2 ? "0002" : "0003");
    for (int cycle = 0; cycle < cycles; ++cycle) {
        // Index of the cycle's first frame: 0 for the first cycle, 6 for the second.
        const int at = 6 * cycle;
        QCOMPARE(frames.at(at).bytes.toHex(' '),
                 QByteArray("4f 72 76 69 4e 65 74 00 00 01 00 02 00 00 00 00 00 00"));
        QCOMPARE(frames.at(at + 1).bytes, head + QByteArray::fromHex("00") + firmware + QByteArray(2, '\0'));
        // The four port frames must come in port order; they differ only in the last byte, 0 to 3.
        for (int port = 0; port < 4; ++port)
            QCOMPARE(frames.at(at + 2 + port).bytes,
                     head + QByteArray::fromHex("05") + firmware + QByteArray::fromHex("0001") + char(port));
        // All of one cycle together.
        QVERIFY(frames.at(at + 5).at - frames.at(at).at < 1000);
    }
    if (cycles > 1) {
        // Measured from the start of one cycle to the start of the next; 9000 to 11000 ms pass.
        const qint64 interval = frames.at(6).at - frames.at(0).at;
        QVERIFY2(qAbs(interval - 10000) <= 1000, qPrintable(QString::number(interval)));
    }
    // The answers reached the ports.
    QTRY_COMPARE_WITH_TIMEOUT(peer->node()->dmxNode()->shortName(), QStringLiteral("SimNode"), 3000);
}

void TestNetNodeDiscovery::monitorProgramNeverConnects()
{
    Program program;
    QVERIFY(program.engine.bindLimitedBroadcast());
    SimulatedNode sim;
    QVERIFY(sim.start("127.0.0.3", 35, 4, 500));
    // A passing run waits the full three seconds. The detects are handled during this wait, so the
    // peer is looked up only afterwards.
    QVERIFY(!sim.waitForConnected(3000));
    NetworkPeer* peer = program.registry->findPeer(QHostAddress(QStringLiteral("127.0.0.3")));
    QVERIFY(peer && peer->node());
    // The node is registered with its product id although no connection is made, which shows that
    // the detects were heard and the missing connection is a decision.
    QCOMPARE(peer->node()->productId(), quint16(35));
    QVERIFY(!peer->node()->isConnected());
}

void TestNetNodeDiscovery::silentNodeIsReconnectedByALaterDetect()
{
    Program program;
    QVERIFY(program.engine.bindLimitedBroadcast());
    SimulatedNode sim;
    QVERIFY(sim.start("127.0.0.2", 17, 1));
    // Given before the connection, so the node is silent for the whole time it is connected.
    QVERIFY(sim.command("silent"));
    QVERIFY(sim.waitForConnected(5000));
    QElapsedTimer silence;
    silence.start();
    // The limit lies above the accepted 12000 ms, so a somewhat late disconnect still reaches the
    // range check, which prints the measured time.
    QVERIFY(sim.waitForDisconnected(15000));
    const qint64 after = silence.elapsed();
    QVERIFY2(after >= 10000 && after <= 12000, qPrintable(QString::number(after)));
    // Nothing restarts the node here: the new connection has to come from the program.
    QVERIFY(sim.waitForConnected(3000));
}

void TestNetNodeDiscovery::shutdownWithThreeConnectedNodes()
{
    messages.clear();
    previousHandler = qInstallMessageHandler(recordMessage);
    {
        // The inner block destroys the program and the nodes while recordMessage is still
        // installed, so warnings from their destructors are caught too.
        Program program;
        QVERIFY(program.engine.bindLimitedBroadcast());
        SimulatedNode sims[3];
        for (int i = 0; i < 3; ++i)
            QVERIFY(sims[i].start(QStringLiteral("127.0.0.%1").arg(i + 2), i == 1 ? 11 : 8, 2 + i, 500));
        for (SimulatedNode& sim : sims)
            QVERIFY(sim.waitForConnected(5000));
        QTRY_COMPARE_WITH_TIMEOUT(program.registry->connectedCount(), 3, 5000);
        // Shutdown comes first and the registry is destroyed next, with the engine still running;
        // each node must then see its connection close.
        program.registry->shutdown();
        program.registry.reset();
        for (SimulatedNode& sim : sims)
            QVERIFY(sim.waitForDisconnected(5000));
    }
    qInstallMessageHandler(previousHandler);
    // These Qt warnings appear when a thread is destroyed while running, or when timers or sockets
    // are handled from the wrong thread.
    for (const QString& message : qAsConst(messages)) {
        QVERIFY2(!message.contains(QLatin1String("QThread: Destroyed while thread is still running")),
                 qPrintable(message));
        QVERIFY2(!message.contains(QLatin1String("Timers cannot be stopped from another thread")),
                 qPrintable(message));
        QVERIFY2(!message.contains(QLatin1String("Socket notifiers cannot be enabled or disabled")),
                 qPrintable(message));
    }
}

// The device tree as the dock shows it, fed by a node on the network: the port rows change with the
// node's own answers, the model stays consistent while the node connects, answers and goes away.
void TestNetNodeDiscovery::treeModelFollowsTheNodesAnswers()
{
    Program program;
    QVERIFY(program.engine.bindLimitedBroadcast());
    OrvinetDeviceModel model(program.registry.get());
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.sort(0);
    // Both testers are attached before the node starts, so they check every row change it causes.
    // In Fatal mode an inconsistency ends the run at once.
    QAbstractItemModelTester modelTester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester proxyTester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    SimulatedNode sim;
    QVERIFY(sim.start("127.0.0.2", 8, 2, 500));
    QVERIFY(sim.waitForConnected(5000));
    NetworkPeer* peer = program.registry->findPeer(QHostAddress(QStringLiteral("127.0.0.2")));
    QVERIFY(peer && peer->node());
    QTRY_VERIFY_WITH_TIMEOUT(peer->node()->isConnected(), 3000);
    // The path down the tree is device, address, DMX node, port; with a single node, row 0 is
    // right at each of the first three levels.
    const QModelIndex address = model.index(0, 0, model.index(0, 0));
    QCOMPARE(model.item(address), peer);
    const QModelIndex dmx = model.index(0, 0, address);
    QCOMPARE(model.rowCount(dmx), 4);

    // Node information asked as the keep-alive asks it; the answer refreshes every port row.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QVERIFY(peer->node()->dmxNode()->requestNodeInfo());
    QTRY_COMPARE_WITH_TIMEOUT(peer->node()->dmxNode()->shortName(), QStringLiteral("SimNode"), 3000);
    QSet<int> rows;
    for (const QList<QVariant>& signal : qAsConst(changed)) {
        const QModelIndex from = signal.at(0).toModelIndex();
        // Changes elsewhere in the tree are ignored; only port rows count.
        if (from.parent() == dmx) {
            rows.insert(from.row());
            // Each signal must cover exactly one row up to column 1. A single signal for rows 0 to
            // 3 would end at row 3 and fail here.
            QCOMPARE(signal.at(1).toModelIndex(), model.index(from.row(), 1, dmx));
        }
    }
    QCOMPARE(rows, (QSet<int>{0, 1, 2, 3}));
    for (int row = 0; row < 4; ++row) {
        // Ports are shown counting from one, so row 0 starts with "1:".
        QVERIFY(model.index(row, 0, dmx).data().toString().startsWith(QString::number(row + 1) + ':'));
        QVERIFY2(!model.index(row, 1, dmx).data().toString().isEmpty(), qPrintable(QString::number(row)));
    }
    // The node goes away: its address loses the check mark.
    QVERIFY(!model.index(0, 0, model.index(0, 0)).data(Qt::DecorationRole).isNull());
    sim.stop();
    QTRY_VERIFY_WITH_TIMEOUT(!peer->node()->isConnected(), 5000);
    QVERIFY(model.index(0, 0, model.index(0, 0)).data(Qt::DecorationRole).isNull());
    // Called while the model and its testers still exist, so changes made by the shutdown are
    // checked as well.
    program.registry->shutdown();
}

// The project log's network section names the node's connection as it is when the log is written.
void TestNetNodeDiscovery::projectLogFollowsTheConnection()
{
    Program program;
    QVERIFY(program.engine.bindLimitedBroadcast());
    SimulatedNode sim;
    QVERIFY(sim.start("127.0.0.3", 8, 3, 500));
    QVERIFY(sim.waitForConnected(5000));
    NetworkPeer* peer = program.registry->findPeer(QHostAddress(QStringLiteral("127.0.0.3")));
    QVERIFY(peer && peer->node());
    QTRY_VERIFY_WITH_TIMEOUT(peer->node()->isConnected(), 3000);
    // Writes a fresh document on each call, so every result shows the state at that moment. The
    // returned element stays usable after the document is gone because QDom nodes are reference
    // counted.
    const auto korvale = [&program] {
        QDomDocument document;
        const QDomElement peer = program.registry->toXml(document)
                                     .firstChildElement("DeviceData")
                                     .firstChildElement("NetworkDevice")
                                     .firstChildElement("NetworkPeer");
        // For another address a null element is returned; its attribute is empty, so the
        // comparisons fail instead of crashing.
        return peer.attribute("ip") == "127.0.0.3" ? peer.firstChildElement("KorvaleDevice") : QDomElement();
    };
    QCOMPARE(korvale().attribute("connected"), QString("yes"));
    QVERIFY(!korvale().firstChildElement("ZarbDmxNode").isNull());
    sim.stop();
    QTRY_VERIFY_WITH_TIMEOUT(!peer->node()->isConnected(), 5000);
    QCOMPARE(korvale().attribute("connected"), QString("no"));
    // Losing the connection changes the attribute but leaves the DMX section in the log.
    QVERIFY(!korvale().firstChildElement("ZarbDmxNode").isNull());
    program.registry->shutdown();
}

QTEST_GUILESS_MAIN(TestNetNodeDiscovery)
#include "tst_net_nodediscovery.moc"
