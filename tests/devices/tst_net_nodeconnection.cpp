/*
 * Connects the program's node classes to a simulated node over loopback and checks both the frames
 * that go out and the state cached from the answers. A test starts the simulated node, builds a
 * Connection with the same address, product and version, and calls connectNode() before it sends
 * requests. A request returns at once, with false if it could not be sent, and its answer is
 * reported later by a signal. Spies are therefore created before the request, and the event loop
 * has to run for anything to arrive.
 */
#include "DmxPort.h"
#include "SimulatedNode.h"
#include "ZarbDmxNode.h"
#include "ZarbNode.h"
#include "ZarbSocketThread.h"

#include <QtTest>

namespace {
// A DMX node with its own socket thread, talking to a simulated node over loopback.
struct Connection
{
    Connection(const QString& address, quint16 product, quint16 version, quint8 ports)
        : node(QHostAddress(address), product, version, true), dmx(nullptr, ports)
    {
        dmx.attachNode(&node);
    }
    // The connection is made in the background, so events are processed until the node reports it
    // or 5 seconds have passed. The state is read once more at the end, so a connection made at
    // the last moment still counts.
    bool connectNode()
    {
        emit node.connectSocket();
        QElapsedTimer clock;
        clock.start();
        while (!node.isConnected() && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return node.isConnected();
    }
    // Declared before dmx, which is given a pointer to it. Members are destroyed in reverse order,
    // so the node outlives its user.
    ZarbNode node;
    ZarbDmxNode dmx;
};

// Hex digits that open the expected requests. The string ends after the first digit of the frame
// type, so adding "200" gives type 0200 and adding "205" gives 0205.
const QString head = QStringLiteral("4f7276694e657400050000020");
} // namespace

class TestNetNodeConnection : public QObject
{
    Q_OBJECT
private slots:
    void levelsRoundTrip();
    void knobs_data();
    void knobs();
    void otherRepliesChangeNothing();
    void silentNodeIsDisconnected();
    void monitorProgramNeverConnects();
    void closedByTheNode();
};

void TestNetNodeConnection::levelsRoundTrip()
{
    SimulatedNode sim;
    QVERIFY(sim.start("127.0.0.2", 8, 2));
    QVERIFY(sim.command("detect off"));
    Connection c("127.0.0.2", 8, 2, 4);
    QVERIFY(c.connectNode());
    QVERIFY(sim.waitForConnected(5000));

    // Levels come first, then the channel numbers counted from 1: channel 1 gets 10 and channel
    // 512 gets 20.
    QVERIFY(c.dmx.setChannelLevels(0, {10, 20}, {1, 512}));
    QVERIFY(sim.waitForFrames(1, 5000));
    const SimulatedNode::Frame set = sim.frames().at(0);
    QCOMPARE(set.type(), quint16(0x0204));
    // After type 0204 and version 0002 comes the payload length 0009: port 00, count 0002,
    // channels 0001 and 0200 (512), then levels 0a and 14 (10 and 20). That is 1 + 2 + 4 + 2 = 9
    // bytes.
    QCOMPARE(set.bytes.toHex(' '),
             QByteArray("4f 72 76 69 4e 65 74 00 05 00 00 02 02 04 00 02 00 09 00 00 02 00 01 02 00 0a 14"));

    // The cache is refilled from the node's answer.
    c.dmx.port(0)->levels.fill(0);
    QSignalSpy levels(&c.dmx, &ZarbDmxNode::getChannelLevelsHandled);
    QVERIFY(c.dmx.requestChannelLevels(0));
    QVERIFY(levels.wait(5000));
    // channelLevel() counts channels from 0, so channels 1 and 512 are read at 0 and 511.
    QCOMPARE(c.dmx.channelLevel(0, 0), quint8(10));
    QCOMPARE(c.dmx.channelLevel(0, 511), quint8(20));
    QCOMPARE(c.dmx.channelLevel(0, 1), quint8(0));

    // With four ports the valid indexes are 0 to 3.
    QVERIFY(!c.dmx.setChannelLevels(4, {1}, {1}));

    // Locks taken by this program report its address as owner.
    QSignalSpy locks(&c.dmx, &ZarbDmxNode::getChannelLocksHandled);
    QSignalSpy setLocks(&c.dmx, &ZarbDmxNode::setChannelLocksHandled);
    QVERIFY(c.dmx.setChannelLocks(1, {1}, {7}, 0));
    QVERIFY(setLocks.wait(5000));
    QCOMPARE(setLocks.at(0).at(2).toBool(), true);
    QVERIFY(c.dmx.requestChannelLocks(1));
    QVERIFY(locks.wait(5000));
    QCOMPARE(c.dmx.port(1)->lockOwner(7), quint32(0x7F000001));
    QCOMPARE(c.dmx.port(1)->lockOwner(8), quint32(0));

    // Disconnected: levels are cached, nothing is sent.
    QVERIFY(sim.command("close"));
    // The close reaches the program a little later. Calls made before that would still see a
    // connected node.
    QTRY_VERIFY_WITH_TIMEOUT(!c.node.isConnected(), 5000);
    const int sent = sim.frames().size();
    // False means not sent, yet the cache is updated: channel 3 is found at index 2.
    QVERIFY(!c.dmx.setChannelLevels(0, {99}, {3}));
    QCOMPARE(c.dmx.channelLevel(0, 2), quint8(99));
    QTest::qWait(200);
    QCOMPARE(sim.frames().size(), sent);
}

void TestNetNodeConnection::knobs_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<int>("version");
    QTest::newRow("plain v1") << QStringList{} << 1;
    QTest::newRow("split v2") << QStringList{"split"} << 2;
    QTest::newRow("coalesce v3") << QStringList{"coalesce"} << 3;
    QTest::newRow("garbage v4") << QStringList{"garbage"} << 4;
    QTest::newRow("kind 0x0500 v2") << QStringList{"kind0500"} << 2;
    // Combines all the knobs, so a receiver that copes with each one alone is also tested on them
    // together.
    QTest::newRow("all at once v4") << QStringList{"split", "coalesce", "garbage", "kind0500"} << 4;
}

void TestNetNodeConnection::knobs()
{
    QFETCH(QStringList, commands);
    QFETCH(int, version);
    SimulatedNode sim;
    QVERIFY(sim.start("127.0.0.2", 11, version));
    QVERIFY(sim.command("detect off"));
    for (const QString& command : commands)
        QVERIFY(sim.command(command));
    Connection c("127.0.0.2", 11, quint16(version), 2);
    QVERIFY(c.connectNode());

    QList<int> rows;
    QObject::connect(&c.dmx, &ZarbDmxNode::dataChanged, &c.dmx,
                     [&rows](ZarbDmxNode*, quint8 port) { rows.append(port); });
    QSignalSpy output(&c.dmx, &ZarbDmxNode::nodeOutputPortDataChanged);
    QVERIFY(c.dmx.requestNodeInfo());
    // Two ports are each reported twice, which makes four changes in the order 0, 1, 0, 1.
    QTRY_COMPARE_WITH_TIMEOUT(rows.size(), 4, 10000);
    QTest::qWait(400); // nothing arrives twice
    QCOMPARE(rows, (QList<int>{0, 1, 0, 1}));
    QCOMPARE(output.count(), 1);
    QCOMPARE(c.dmx.shortName(), QStringLiteral("SimNode"));
    QCOMPARE(c.dmx.longName(), QStringLiteral("Simulated node 11"));
    QCOMPARE(c.dmx.port(1)->name, QStringLiteral("Port 2"));
    // Index 1 is the second port, and the number the node reports for it is 2.
    QCOMPARE(c.dmx.port(1)->portNumber, quint16(2));

    const QList<SimulatedNode::Frame> frames = sim.frames();
    // One call to requestNodeInfo() leads to three requests on the wire.
    QCOMPARE(frames.size(), 3);
    // The version goes into the header as four hex digits, so 3 becomes "0003". The length follows
    // it: "0000" for the empty request, and "0001" with the single byte 01 for type 0205.
    const QString version16 = QStringLiteral("%1").arg(version, 4, 16, QLatin1Char('0'));
    QCOMPARE(QString::fromLatin1(frames.at(0).bytes.toHex()), head + "200" + version16 + "0000");
    QCOMPARE(QString::fromLatin1(frames.at(2).bytes.toHex()), head + "205" + version16 + "000101");
}

void TestNetNodeConnection::otherRepliesChangeNothing()
{
    SimulatedNode sim;
    QVERIFY(sim.start("127.0.0.2", 8, 2));
    QVERIFY(sim.command("detect off"));
    Connection c("127.0.0.2", 8, 2, 4);
    QVERIFY(c.connectNode());
    QStringList seen;
    ZarbSocketThread* thread = c.node.socketThread();
    // With c.dmx as the context object the lambda runs in that object's thread, so the list is
    // filled and read in one thread.
    QObject::connect(thread, &ZarbSocketThread::DmxGetGlobalConfigReply, &c.dmx,
                     [&seen](const QByteArray& payload) { seen << "0207:" + payload.toHex(); });
    QObject::connect(thread, &ZarbSocketThread::DmxSetGlobalConfigReply, &c.dmx,
                     [&seen](const QByteArray& payload) { seen << "0208:" + payload.toHex(); });
    QSignalSpy changed(&c.dmx, &ZarbDmxNode::dataChanged);
    QSignalSpy levels(&c.dmx, &ZarbDmxNode::getChannelLevelsHandled);
    const QString magic = QStringLiteral("4f7276694e657400");
    // Built as magic, 0501, 0002, type 0207, version 0002, length 0002 and payload 0000. The
    // program has asked for none of these three replies.
    QVERIFY(sim.command("send " + magic + "050100020207000200020000"));
    QVERIFY(sim.command("send " + magic + "050100020300000200020000"));
    QVERIFY(sim.command("send " + magic + "050100020208000200020001"));
    // This request goes out last, so its answer follows the three replies. Once it has been
    // handled, they have been handled too, and the counts below are final.
    QVERIFY(c.dmx.requestChannelLevels(2));
    QVERIFY(levels.wait(5000));
    QCOMPARE(seen, (QStringList{"0207:0000", "0208:0001"}));
    QCOMPARE(changed.count(), 0);
    QVERIFY(c.dmx.shortName().isEmpty());
}

void TestNetNodeConnection::silentNodeIsDisconnected()
{
    SimulatedNode sim;
    QVERIFY(sim.start("127.0.0.2", 8, 2));
    QVERIFY(sim.command("detect off"));
    Connection c("127.0.0.2", 8, 2, 4);
    QVERIFY(c.connectNode());
    QSignalSpy levels(&c.dmx, &ZarbDmxNode::getChannelLevelsHandled);
    // The last frame from the node:
    QVERIFY(c.dmx.requestChannelLevels(0));
    QVERIFY(levels.wait(5000));
    // Started right after the last answer, as the time limit runs from the last frame received.
    // The unanswered request sent below must not extend it.
    QElapsedTimer lastFrame;
    lastFrame.start();
    QVERIFY(sim.command("silent"));
    // Requests keep coming and stay unanswered.
    QVERIFY(c.dmx.requestNodeInfo());
    // Waits longer than the 12 seconds allowed, so a late disconnect is reported with its measured
    // time.
    QVERIFY(sim.waitForDisconnected(15000));
    const qint64 after = lastFrame.elapsed();
    QVERIFY2(after >= 10000 && after <= 12000, qPrintable(QString::number(after)));
    QTRY_VERIFY_WITH_TIMEOUT(!c.node.isConnected(), 2000);
    QVERIFY(!c.dmx.requestNodeInfo());
    // Asked again, it connects again.
    QVERIFY(c.connectNode());
    QVERIFY(sim.waitForConnected(5000));
}

void TestNetNodeConnection::monitorProgramNeverConnects()
{
    SimulatedNode sim;
    QVERIFY(sim.start("127.0.0.3", 35, 4));
    QVERIFY(sim.command("detect off"));
    Connection c("127.0.0.3", 35, 4, 0);
    emit c.node.connectSocket();
    // Passes only after the full wait without a connection. The second attempt shows that asking
    // again makes no difference for this product.
    QVERIFY(!sim.waitForConnected(1500));
    emit c.node.connectSocket();
    QVERIFY(!sim.waitForConnected(1000));
    QVERIFY(!c.node.isConnected());
}

void TestNetNodeConnection::closedByTheNode()
{
    SimulatedNode sim;
    QVERIFY(sim.start("127.0.0.4", 17, 1));
    QVERIFY(sim.command("detect off"));
    Connection c("127.0.0.4", 17, 1, 2);
    QVERIFY(c.connectNode());
    QVERIFY(sim.command("close"));
    QTRY_VERIFY_WITH_TIMEOUT(!c.node.isConnected(), 5000);
    QVERIFY(!c.dmx.requestNodeInfo());
    QVERIFY(c.connectNode());
    // Created after the reconnect, so it counts only changes that come over the new connection.
    QSignalSpy changed(&c.dmx, &ZarbDmxNode::dataChanged);
    QVERIFY(c.dmx.requestNodeInfo());
    // Two ports reported twice give four changes, the full set that a first connection delivers,
    // so nothing from the closed connection gets in the way.
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 4, 5000);
}

QTEST_GUILESS_MAIN(TestNetNodeConnection)
#include "tst_net_nodeconnection.moc"
