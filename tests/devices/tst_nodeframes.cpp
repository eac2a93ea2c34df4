/*
 * Checks the path of node replies from raw stream bytes to typed signals, and the connection
 * handling around it. Chunks pushed into a fake stream reach the socket thread, which cuts them
 * into frames and emits a separate signal for each known reply type. The tests collect these
 * signals as text and compare whole lists, so order counts as well as content. Other tests cover
 * the frame header, connecting, sending and the node's connected flag. Handlers are called
 * directly and results are read straight afterwards, so the tests run no event loop.
 */
#include "FakeNodeStream.h"
#include "NodeFrameCutter.h"
#include "NodeProtocolSamples.h"
#include "ZarbNode.h"
#include "ZarbSocketThread.h"

#include <QtTest>

namespace {
using Chunks = QList<QByteArray>;
// A delivered reply as "type:version:payload-hex".
using Deliveries = QStringList;

// The type is padded to four hex digits, so type 0x0206, version 3 and two zero bytes give
// "0206:3:0000". As text, a mismatch is readable in the test output.
QString delivery(quint16 type, ushort version, const QByteArray& payload)
{
    return QStringLiteral("%1:%2:%3")
        .arg(type, 4, 16, QLatin1Char('0'))
        .arg(version)
        .arg(QString::fromLatin1(payload.toHex()));
}

// Records every reply signal of a socket thread, in order.
void record(ZarbSocketThread* thread, Deliveries* out)
{
    // The reply signals share one signature and do not carry their type, so this builds a separate
    // slot for each type with the number captured by value. A failed QCOMPARE inside the slot
    // returns from the slot only, and the reply is then missing from the list too.
    const auto add = [out](quint16 type) {
        return [out, type](const QByteArray& payload, ushort protocol, ushort version) {
            QCOMPARE(protocol, ushort(2));
            out->append(delivery(type, version, payload));
        };
    };
    QObject::connect(thread, &ZarbSocketThread::DmxGetNodeInfoReply, add(0x0200));
    QObject::connect(thread, &ZarbSocketThread::DmxGetChannelLocksReply, add(0x0201));
    QObject::connect(thread, &ZarbSocketThread::DmxSetChannelLocksReply, add(0x0202));
    QObject::connect(thread, &ZarbSocketThread::DmxGetChannelLevelsReply, add(0x0203));
    QObject::connect(thread, &ZarbSocketThread::DmxSetChannelLevelsReply, add(0x0204));
    QObject::connect(thread, &ZarbSocketThread::DmxGetOutletConfigReply, add(0x0205));
    QObject::connect(thread, &ZarbSocketThread::DmxSetOutletConfigReply, add(0x0206));
    QObject::connect(thread, &ZarbSocketThread::DmxGetGlobalConfigReply, add(0x0207));
    QObject::connect(thread, &ZarbSocketThread::DmxSetGlobalConfigReply, add(0x0208));
    QObject::connect(thread, &ZarbSocketThread::DevFirmwareUpgradeReply, add(0x0303));
}

// A socket thread over a fake stream, run in the test's thread.
struct Connection
{
    explicit Connection(quint16 productId = 8, quint16 version = 2)
        : node(QHostAddress(QStringLiteral("127.0.0.2")), productId, version, false),
          thread(&node, [this](QObject* parent) {
              stream = new FakeNodeStream(parent);
              return stream;
          })
    {
        thread.start();
        record(&thread, &deliveries);
    }
    // Plays a successful connection: the request first, then the fake reporting that it is open.
    // It can be called again after a drop.
    void connectNode()
    {
        thread.handleConnect();
        stream->open();
    }

    // The member order matters: the thread takes a pointer to the node, so the node must be built
    // before it and destroyed after it. The stream pointer also comes first, so its null
    // initializer cannot overwrite what the factory stored.
    ZarbNode node;
    FakeNodeStream* stream = nullptr;
    ZarbSocketThread thread;
    Deliveries deliveries;
};

const QByteArray levelsPayload = NodeSamples::levels(1, QByteArray(512, '\x05'));
const QByteArray shortPayload = QByteArray::fromHex("0000");
} // namespace

class TestNodeFrames : public QObject
{
    Q_OBJECT
private slots:
    void cutting_data();
    void cutting();
    void splitReplyArrivesAtItsLastByte();
    void disconnectEmptiesTheBuffer();
    void garbageTailKeepsAPartialMagic();
    void requestHeader();
    void connectsOnRequestOnly();
    void monitorProgramNeverConnects();
    void sendsOnlyWhileConnected();
    void shortWriteIsLogged();
    void connectedFlagFollowsTheStream();
};

void TestNodeFrames::cutting_data()
{
    using namespace NodeSamples;
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<Deliveries>("expected");

    const QByteArray levels = reply(0x0203, 2, levelsPayload);
    const QByteArray status = reply(0x0206, 3, shortPayload);
    const Deliveries both{delivery(0x0203, 2, levelsPayload), delivery(0x0206, 3, shortPayload)};

    QTest::newRow("one whole reply") << Chunks{levels} << Deliveries{both[0]};
    QTest::newRow("two replies in one segment") << Chunks{levels + status} << both;
    // Ten bytes of the second reply cover the 8-byte magic and the kind, so the cut falls inside
    // the header, before the length is known.
    QTest::newRow("second reply split across segments")
        << Chunks{levels + status.left(10), status.mid(10)} << both;
    // The explicit length 16 keeps the embedded NUL in the data. The garbage ends in "OrviNe", a
    // broken start of the magic directly before a real one, so the search must not lose the true
    // start.
    QTest::newRow("garbage first") << Chunks{QByteArray("\x01\x02garbage\x00OrviNe", 16) + status}
                                   << Deliveries{both[1]};
    QTest::newRow("garbage between replies") << Chunks{levels + QByteArray(40, '\xAA') + status} << both;
    // The 0x0500 frame is well formed and only its kind is wrong. It must be passed over as a
    // whole so that the reply behind it is still found.
    QTest::newRow("request kind skipped by its length")
        << Chunks{frame(0x0500, 0x0203, 2, levelsPayload) + status} << Deliveries{both[1]};
    QTest::newRow("keep-alive kind skipped")
        << Chunks{frame(0x0001, 0, 0, {}) + status} << Deliveries{both[1]};
    QTest::newRow("protocol 3 skipped")
        << Chunks{frame(0x0501, 0x0203, 2, levelsPayload, 3) + status} << Deliveries{both[1]};
    QTest::newRow("unknown type 0x0300 dropped")
        << Chunks{reply(0x0300, 2, shortPayload) + status} << Deliveries{both[1]};
    QTest::newRow("global config replies emitted")
        << Chunks{reply(0x0207, 2, shortPayload) + reply(0x0208, 2, shortPayload)}
        << Deliveries{delivery(0x0207, 2, shortPayload), delivery(0x0208, 2, shortPayload)};
    QTest::newRow("firmware upgrade reply")
        << Chunks{reply(0x0303, 1, shortPayload)} << Deliveries{delivery(0x0303, 1, shortPayload)};
    QTest::newRow("empty payload") << Chunks{reply(0x0206, 4, {})} << Deliveries{delivery(0x0206, 4, {})};
    // Holds the full 18-byte header but only 100 bytes of the payload, so nothing may be delivered
    // yet.
    QTest::newRow("head only, payload missing") << Chunks{levels.left(18 + 100)} << Deliveries{};
    // The magic is eight bytes including its NUL. With 'X' in that place the frame is not
    // recognised, and the search has to go on to the next real magic.
    QTest::newRow("magic without NUL is no magic")
        << Chunks{QByteArray("OrviNetX") + levels.mid(8) + status} << Deliveries{both[1]};
    // Five replies from a single receive must all come out, in order. The types left out here
    // appear in the rows above, so together the rows reach every signal that record() connects.
    QTest::newRow("all types in one segment")
        << Chunks{reply(0x0200, 1, shortPayload) + reply(0x0201, 1, shortPayload) +
                  reply(0x0202, 1, shortPayload) + reply(0x0204, 1, shortPayload) +
                  reply(0x0205, 1, shortPayload)}
        << Deliveries{delivery(0x0200, 1, shortPayload), delivery(0x0201, 1, shortPayload),
                      delivery(0x0202, 1, shortPayload), delivery(0x0204, 1, shortPayload),
                      delivery(0x0205, 1, shortPayload)};
}

void TestNodeFrames::cutting()
{
    QFETCH(Chunks, chunks);
    QFETCH(Deliveries, expected);
    Connection connection;
    connection.connectNode();
    for (const QByteArray& chunk : chunks)
        connection.stream->receive(chunk);
    QCOMPARE(connection.deliveries, expected);
}

void TestNodeFrames::splitReplyArrivesAtItsLastByte()
{
    Connection connection;
    connection.connectNode();
    const QByteArray bytes = NodeSamples::reply(0x0203, 2, levelsPayload);
    // One byte per segment, so every possible split point is passed, including those within the
    // magic and the length.
    for (int i = 0; i < bytes.size() - 1; ++i)
        connection.stream->receive(bytes.mid(i, 1));
    QVERIFY(connection.deliveries.isEmpty());
    connection.stream->receive(bytes.right(1));
    QCOMPARE(connection.deliveries, Deliveries{delivery(0x0203, 2, levelsPayload)});
}

void TestNodeFrames::disconnectEmptiesTheBuffer()
{
    Connection connection;
    connection.connectNode();
    const QByteArray bytes = NodeSamples::reply(0x0206, 2, shortPayload);
    // Leaves 12 of the frame's 20 bytes in the buffer. If they survived the drop, the remaining 8
    // would complete the frame on the new connection and two replies would be delivered instead of
    // one.
    connection.stream->receive(bytes.left(12));
    connection.stream->drop();
    connection.connectNode();
    // The rest of the old frame is no frame on the new connection.
    connection.stream->receive(bytes.mid(12) + bytes);
    QCOMPARE(connection.deliveries, Deliveries{delivery(0x0206, 2, shortPayload)});
}

void TestNodeFrames::garbageTailKeepsAPartialMagic()
{
    NodeFrameCutter cutter;
    cutter.append(QByteArray(5000, 'x') + "OrviN");
    NodeFrame frame;
    QVERIFY(!cutter.next(&frame));
    // Without a full magic, only the last 7 bytes can still be the start of one, since the magic
    // has 8. Here they are "xxOrviN"; the other 4998 bytes are discarded, which keeps garbage from
    // filling the buffer.
    QCOMPARE(cutter.bufferedBytes(), 7);
    // The length 3 takes in the literal's terminating NUL, which completes the magic. The rest of
    // the reply follows from offset 8.
    cutter.append(QByteArray("et", 3) + NodeSamples::reply(0x0206, 2, shortPayload).mid(8));
    QVERIFY(cutter.next(&frame));
    QCOMPARE(frame.type, quint16(0x0206));
    QCOMPARE(frame.payload, shortPayload);
    QVERIFY(!cutter.next(&frame));
    QCOMPARE(cutter.bufferedBytes(), 0);
}

void TestNodeFrames::requestHeader()
{
    // After the magic come five 16-bit numbers, high byte first: kind 0x0500, protocol 2, type
    // 0x0205, version 3 and payload length 1. The final 00 is the payload byte, which makes 19
    // bytes in all.
    QByteArray frame = ZarbSocketThread::makeFrame(0x0500, 0x0205, 3, 1);
    QCOMPARE(frame.toHex(' '), QByteArray("4f 72 76 69 4e 65 74 00 05 00 00 02 02 05 00 03 00 01 00"));
    // Starting from 0xFF shows that the header writer sets all 18 bytes, including those that are
    // zero.
    QByteArray keepAlive(18, '\xFF');
    ZarbSocketThread::writeFrameHeader(keepAlive, 0x0001, 0, 0, 0);
    QCOMPARE(keepAlive.toHex(' '), QByteArray("4f 72 76 69 4e 65 74 00 00 01 00 02 00 00 00 00 00 00"));
}

void TestNodeFrames::connectsOnRequestOnly()
{
    Connection connection;
    QCOMPARE(connection.stream->connectCalls, 0);
    QSignalSpy started(&connection.thread, &ZarbSocketThread::started);
    connection.thread.handleConnect();
    QCOMPARE(connection.stream->connectCalls, 1);
    QCOMPARE(connection.stream->connectAddress, QHostAddress(QStringLiteral("127.0.0.2")));
    QCOMPARE(connection.stream->connectPort, quint16(7361));
    QCOMPARE(started.count(), 1);
    // Already connecting: nothing more.
    connection.thread.handleConnect();
    QCOMPARE(connection.stream->connectCalls, 1);
    QCOMPARE(started.count(), 1);
}

void TestNodeFrames::monitorProgramNeverConnects()
{
    Connection connection(35, 4);
    QSignalSpy started(&connection.thread, &ZarbSocketThread::started);
    connection.thread.handleConnect();
    connection.thread.handleConnect();
    QCOMPARE(connection.stream->connectCalls, 0);
    // The signal still comes for each request although no connection is attempted, unlike the
    // normal node above, where a repeated request emits nothing.
    QCOMPARE(started.count(), 2);
    QVERIFY(!connection.node.isConnected());
}

void TestNodeFrames::sendsOnlyWhileConnected()
{
    Connection connection;
    const QByteArray request = ZarbSocketThread::makeFrame(0x0500, 0x0200, 2, 0);
    connection.thread.handleSendData(request);
    QVERIFY(connection.stream->written.isEmpty());
    connection.connectNode();
    connection.thread.handleSendData(request);
    // Exactly one entry also proves that the request made before connecting was dropped and not
    // queued for later.
    QCOMPARE(connection.stream->written, QList<QByteArray>{request});
    connection.stream->drop();
    connection.thread.handleSendData(request);
    QCOMPARE(connection.stream->written.size(), 1);
}

void TestNodeFrames::shortWriteIsLogged()
{
    Connection connection;
    connection.connectNode();
    connection.stream->writeLimit = 7;
    // Must be announced before the call; the test fails if the message never comes. The frame has
    // an empty payload, hence 18 bytes, of which the fake accepts 7.
    QTest::ignoreMessage(QtDebugMsg, "handleSendData :: Unable to send total length 7, original length 18");
    connection.thread.handleSendData(ZarbSocketThread::makeFrame(0x0500, 0x0200, 2, 0));
}

void TestNodeFrames::connectedFlagFollowsTheStream()
{
    Connection connection;
    QTest::ignoreMessage(QtDebugMsg, "127.0.0.2 : Node connected");
    connection.connectNode();
    QVERIFY(connection.node.isConnected());
    QTest::ignoreMessage(QtDebugMsg, "127.0.0.2 : Node disconnected");
    // The flag is read right after the call, so the fake has to report the disconnect within it.
    connection.thread.handleDisConnect();
    QVERIFY(!connection.node.isConnected());
    QCOMPARE(connection.stream->disconnectCalls, 1);
}

QTEST_GUILESS_MAIN(TestNodeFrames)
#include "tst_nodeframes.moc"
