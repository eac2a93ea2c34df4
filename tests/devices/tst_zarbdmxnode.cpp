/*
 * Drives a ZarbDmxNode through a fake byte stream and checks both directions: how answers are
 * decoded into ports, caches and signals, and which bytes its requests put on the wire. The
 * Fixture ties node, DMX side and socket thread object together in the test's own thread; answer()
 * pushes one reply in and sent() collects the frames that went out. Both run the event loop, so
 * queued calls are finished before a test compares anything. Most decoder tests repeat for layout
 * versions 1 to 4 and pair a good answer with wrong sizes, bad ports and nonzero statuses that
 * must leave the state untouched.
 */
#include "DmxPort.h"
#include "FakeNodeStream.h"
#include "NodeProtocolSamples.h"
#include "ZarbDmxNode.h"
#include "ZarbNode.h"
#include "ZarbSocketThread.h"

#include <QtTest>

using namespace NodeSamples;

namespace {
// A DMX node whose answers arrive through the byte-stream interface, all in the test's thread.
struct Fixture
{
    // Members are built in the order they are declared, so the node exists before the thread takes
    // its address. The thread asks the given function for its stream, and the fixture keeps a
    // pointer to what was handed out.
    explicit Fixture(quint16 version = 2, quint8 portCount = 4)
        : node(QHostAddress(QStringLiteral("127.0.0.2")), 8, version, false), dmx(nullptr, portCount),
          thread(&node, [this](QObject* parent) {
              stream = new FakeNodeStream(parent);
              return stream;
          })
    {
        // The order is fixed: the DMX side is tied to node and thread before the connection
        // starts, and stream stays null until the thread has called the factory, so open() comes
        // last.
        dmx.attachNode(&node);
        dmx.connectSocketThread(&thread);
        thread.start();
        thread.handleConnect();
        stream->open();
    }
    // One answer from the node, delivered to the DMX side.
    void answer(quint16 type, quint16 version, const QByteArray& payload)
    {
        // The bytes enter as if read from the network. Running the event loop afterwards delivers
        // whatever the thread side passed on by queued signals, so the result is in place on
        // return.
        stream->receive(reply(type, version, payload));
        QCoreApplication::processEvents();
    }
    // The request frames sent since the last call.
    QList<QByteArray> sent()
    {
        // Requests may still be queued on their way to the stream; they are let through first, or
        // their frames would turn up in a later call.
        QCoreApplication::processEvents();
        const QList<QByteArray> frames = stream->written;
        stream->written.clear();
        return frames;
    }

    ZarbNode node;
    ZarbDmxNode dmx;
    // Not owned here: the parent passed to the factory owns it. Declared before the thread so that
    // its null initialiser can never overwrite a stream the thread has already asked for.
    FakeNodeStream* stream = nullptr;
    ZarbSocketThread thread;
};

// Record i has destination i + 1, source 11 + i and port number i + 1, which lets
// decodesNodeInfo() work out its expected values from the index. The flags differ from port to
// port, so a mixed-up order shows.
QVector<PortRecord> fourPorts()
{
    return {{0x10 | 0x40, 1, 11, 1}, {0x10 | 0x1, 2, 12, 2}, {0x4, 3, 13, 3}, {0x1 | 0x100, 4, 14, 4}};
}

// Adds one row for each layout version. The "version" column must have been added before. Qt Test
// copies the row name, so the temporary string is enough.
void addVersionRows(const char* what)
{
    for (int version = 1; version <= 4; ++version)
        QTest::newRow(qPrintable(QStringLiteral("%1 v%2").arg(QLatin1String(what)).arg(version))) << version;
}

// A negative delta cuts bytes off the end and a positive one appends NULs. A delta of minus the
// whole size gives an empty payload.
QByteArray resized(const QByteArray& payload, int delta)
{
    return delta < 0 ? payload.left(payload.size() + delta) : payload + QByteArray(delta, '\0');
}

// Version 1 has a node info decoder of its own, and versions 2 to 4 share the second, so this text
// also tells which one was reached.
const char* nodeInfoSizeText(int version)
{
    return version == 1 ? "FIRMVER1 handleDmxGetNodeInfoReply :: Invalid datasize "
                        : "FIRMVER2 handleDmxGetNodeInfoReply :: Invalid datasize ";
}

// Outlet configurations have three decoders: one for version 1, one for 2, and one for 3 and 4
// together.
const char* outletSizeText(int version)
{
    return version == 1   ? "FIRMVER1 handleDmxGetOutletConfigReply :: Invalid datasize "
           : version == 2 ? "FIRMVER2 handleDmxGetOutletConfigReply :: Invalid datasize "
                          : "FIRMVER3 handleDmxGetOutletConfigReply :: Invalid datasize ";
}

// Must come before the answer that causes the line. Qt Test compares the whole text, so the size
// has to match as well, and it fails the test if the line never arrives.
void expectDebug(const char* text, int size)
{
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QLatin1String(text) + QString::number(size)));
}

QByteArray frameBytes(const QByteArray& frame)
{
    return frame.toHex(' ');
}
} // namespace

class TestZarbDmxNode : public QObject
{
    Q_OBJECT
private slots:
    void decodesNodeInfo_data()
    {
        QTest::addColumn<int>("version");
        addVersionRows("node info");
    }
    void decodesNodeInfo();
    // Shares the rows of decodesNodeInfo(), so both run over the same four versions under the same
    // row names.
    void nodeInfoWrongSize_data() { decodesNodeInfo_data(); }
    void nodeInfoWrongSize();
    void nodeInfoIgnored();
    void decodesOutletConfig_data()
    {
        QTest::addColumn<int>("version");
        addVersionRows("outlet");
    }
    void decodesOutletConfig();
    void outletConfigRefused_data() { decodesOutletConfig_data(); }
    void outletConfigRefused();
    void levelsAndLocks_data()
    {
        QTest::addColumn<int>("version");
        addVersionRows("caches");
    }
    void levelsAndLocks();
    void decodesSetLevelsAnswer_data();
    void decodesSetLevelsAnswer();
    void decodesSetLocksAnswer_data();
    void decodesSetLocksAnswer();
    void setOutletConfigAnswer();

    void requestFrames_data();
    void requestFrames();
    void requestsRefused_data();
    void requestsRefused();
    void levelsCachedWhileDisconnected();
    void sizeLinesNameTheirDecoder();
    void treeItem();
};

namespace {
// A message handler is a plain function without an object to store into, so the lines are kept in
// this static list.
QStringList& formattedLines()
{
    static QStringList lines;
    return lines;
}

// Applies the message pattern in force at that moment, including the function name from the
// context, and stores the finished line instead of printing it.
void keepFormatted(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    formattedLines().append(qFormatLogMessage(type, context, message));
}
} // namespace

// Under the program's message pattern a size line is logged as the decoder's that wrote it.
void TestZarbDmxNode::sizeLinesNameTheirDecoder()
{
    // Built before the list is cleared, so nothing logged while connecting is counted.
    Fixture f;
    formattedLines().clear();
    qSetMessagePattern(QStringLiteral("%{function}: %{message}"));
    const QtMessageHandler previous = qInstallMessageHandler(keepFormatted);
    f.answer(0x0203, 2, QByteArray(4, '\0'));
    // Handler and pattern are put back before the first comparison, because a failing QCOMPARE
    // returns at once and would leave both in place for the tests that follow.
    qInstallMessageHandler(previous);
    qSetMessagePattern(QString());
    QCOMPARE(formattedLines().size(), 1);
    QCOMPARE(formattedLines().first(),
             QStringLiteral("ZarbDmxNode::handleDmxGetChannelLevelsReply: "
                            "handleDmxGetChannelLevelsReply :: Invalid datasize 4"));
}

void TestZarbDmxNode::decodesNodeInfo()
{
    QFETCH(int, version);
    Fixture f{quint16(version)};
    QSignalSpy changed(&f.dmx, &ZarbDmxNode::dataChanged);
    QSignalSpy output(&f.dmx, &ZarbDmxNode::nodeOutputPortDataChanged);
    // Names that fill their fields without a NUL end at the field.
    const QByteArray shortName(18, 'S');
    // 64 bytes, with a different last letter so that a name cut one byte short is noticed. The
    // short name is handed over with 26 bytes, of which the 18 of its field must come out.
    const QByteArray longName = QByteArray(63, 'L') + 'Z';
    f.answer(0x0200, quint16(version), nodeInfo(version, shortName + "overflow", longName, fourPorts()));
    QCOMPARE(f.dmx.shortName(), QString(shortName));
    QCOMPARE(f.dmx.longName(), QString(longName));
    QCOMPARE(f.dmx.nodeWord(), quint16(0x1234));
    for (int i = 0; i < 4; ++i) {
        const DmxPort* port = f.dmx.port(quint8(i));
        QCOMPARE(port->flags, fourPorts()[i].flags);
        QCOMPARE(port->destinationUniverse, i + 1);
        QCOMPARE(port->sourceUniverse1, 11 + i);
        QCOMPARE(port->portNumber, quint16(i + 1));
    }
    // One dataChanged for each port, with the port index as second argument, but a single output
    // signal for the whole answer.
    QCOMPARE(changed.count(), 4);
    QCOMPARE(changed.at(3).at(1).value<quint8>(), quint8(3));
    QCOMPARE(output.count(), 1);

    // The same answer again changes nothing: rows are refreshed, the patch is left alone.
    f.answer(0x0200, quint16(version), nodeInfo(version, "a", "b", fourPorts()));
    QCOMPARE(changed.count(), 8);
    QCOMPARE(output.count(), 1);
    QCOMPARE(f.dmx.shortName(), QStringLiteral("a"));

    // Only the destination universe changes: no output change either.
    QVector<PortRecord> ports = fourPorts();
    ports[2].destination = 99;
    f.answer(0x0200, quint16(version), nodeInfo(version, "a", "b", ports));
    QCOMPARE(f.dmx.port(2)->destinationUniverse, 99);
    QCOMPARE(output.count(), 1);
    // A changed source universe does count as an output change, unlike the destination before it,
    // so the second signal comes here.
    ports[2].source1 = 200;
    f.answer(0x0200, quint16(version), nodeInfo(version, "a", "b", ports));
    QCOMPARE(output.count(), 2);
}

void TestZarbDmxNode::nodeInfoWrongSize()
{
    QFETCH(int, version);
    Fixture f{quint16(version)};
    // A good answer first, so that the test can tell kept values from values that were never set.
    // The spy is created after it and has to stay at zero.
    f.answer(0x0200, quint16(version), nodeInfo(version, "first", "first long", fourPorts()));
    QSignalSpy changed(&f.dmx, &ZarbDmxNode::dataChanged);
    QVector<PortRecord> other = fourPorts();
    other[0].flags = 0xFFFF;
    const QByteArray good = nodeInfo(version, "second", "x", other);
    // One byte short, one byte long and empty. The size must match exactly; an answer that is too
    // long is not read up to the part that would fit.
    for (int delta : {-1, 1, -int(good.size())}) {
        const QByteArray payload = resized(good, delta);
        expectDebug(nodeInfoSizeText(version), payload.size());
        f.answer(0x0200, quint16(version), payload);
    }
    QCOMPARE(changed.count(), 0);
    QCOMPARE(f.dmx.shortName(), QStringLiteral("first"));
    QCOMPARE(f.dmx.port(0)->flags, fourPorts()[0].flags);
}

void TestZarbDmxNode::nodeInfoIgnored()
{
    Fixture f(2);
    QSignalSpy changed(&f.dmx, &ZarbDmxNode::dataChanged);
    // The final argument is the status. With a nonzero one the rest of the answer is not stored,
    // although its size is right; versions 5 and 0 have no decoder and are dropped as well.
    f.answer(0x0200, 2, nodeInfo(2, "refused", "x", fourPorts(), 1)); // nonzero status
    f.answer(0x0200, 5, nodeInfo(2, "unknown", "x", fourPorts()));    // unknown layout
    f.answer(0x0200, 0, nodeInfo(2, "unknown", "x", fourPorts()));
    QCOMPARE(changed.count(), 0);
    QVERIFY(f.dmx.shortName().isEmpty());
    // A two-port node stores the first two records only.
    Fixture two(2, 2);
    QSignalSpy twoChanged(&two.dmx, &ZarbDmxNode::dataChanged);
    two.answer(0x0200, 2, nodeInfo(2, "two", "x", fourPorts()));
    QCOMPARE(twoChanged.count(), 2);
    QCOMPARE(two.dmx.port(1)->portNumber, quint16(2));
}

void TestZarbDmxNode::decodesOutletConfig()
{
    QFETCH(int, version);
    Fixture f{quint16(version)};
    QSignalSpy changed(&f.dmx, &ZarbDmxNode::dataChanged);
    // The same port object is kept across answers, so this pointer stays good and fields set here
    // can be compared after decoding.
    DmxPort* port = f.dmx.port(2);
    // What a version 1 or 2 answer does not carry stays as it was.
    port->destinationProtocol = 2;
    port->source1Protocol = 2;
    port->source2Protocol = 2;
    port->field8 = 0xABCD;
    PortConfig config;
    config.name = "0123456789ABCDEF"; // fills its 16 bytes
    f.answer(0x0205, quint16(version), outletConfig(version, 2, config));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(1).value<quint8>(), quint8(2));
    QCOMPARE(port->flags, config.flags);
    QCOMPARE(port->destinationUniverse, 3);
    QCOMPARE(port->sourceUniverse1, 7);
    QCOMPARE(port->sourceUniverse2, 9);
    QCOMPARE(port->mergeMode, quint8(2));
    // Addresses are kept as numbers with the first octet in the highest byte, so a byte order
    // mistake would show here.
    QCOMPARE(port->source1Ip, quint32(0x7F000002));
    QCOMPARE(port->source2Ip, quint32(0x0A000003));
    QCOMPARE(port->mergeOffsetChannel, quint16(5));
    QCOMPARE(port->field1, quint32(0x11111111));
    QCOMPARE(port->field2, quint8(0x22));
    // First and last entries are compared for the long tables. A table read with a wrong length or
    // start would shift the ones after it, and with them the fields at the end.
    QCOMPARE(port->table1[0], quint16(0x1000));
    QCOMPARE(port->table1[511], quint16(0x1000 + 511));
    QCOMPARE(port->table2[511], quint16(0x2000 + 511));
    QCOMPARE(port->table3[100], quint8(100));
    QCOMPARE(port->table4[1], quint16(0x4001));
    QCOMPARE(port->table5[511], quint8(0x80 | 0x7F));
    QCOMPARE(port->field3, quint32(0x33333333));
    QCOMPARE(port->field4, quint8(0x44));
    QCOMPARE(port->field5, quint32(0x55555555));
    QCOMPARE(port->field6, quint8(0x66));
    QCOMPARE(port->table6[0], quint16(0x6000));
    QCOMPARE(port->table6[511], quint16(0x6000 + 511));
    QCOMPARE(port->name, QStringLiteral("0123456789ABCDEF"));
    QCOMPARE(port->field7, quint32(0x77665544));
    // Version 1 does not carry this field, so the value set before the answer is still there; from
    // version 2 on it is overwritten.
    QCOMPARE(port->field8, version == 1 ? quint32(0xABCD) : quint32(0x88888888));
    if (version >= 3) {
        // From version 3 on the protocols come with the answer: destination and source 2 go from
        // the preset 2 to 1, while source 1 is sent as 2. Older versions leave the presets alone.
        QCOMPARE(port->destinationProtocol, quint8(1));
        QCOMPARE(port->source1Protocol, quint8(2));
        QCOMPARE(port->source2Protocol, quint8(1));
    } else {
        QCOMPARE(port->destinationProtocol, quint8(2));
        QCOMPARE(port->source1Protocol, quint8(2));
    }
}

void TestZarbDmxNode::outletConfigRefused()
{
    QFETCH(int, version);
    // Two ports, so index 1 is the last valid one and index 2, equal to the port count, is the
    // first to be refused.
    Fixture f{quint16(version), 2};
    QSignalSpy changed(&f.dmx, &ZarbDmxNode::dataChanged);
    PortConfig config;
    const QByteArray good = outletConfig(version, 1, config);
    for (int delta : {-1, 1}) {
        expectDebug(outletSizeText(version), good.size() + delta);
        f.answer(0x0205, quint16(version), resized(good, delta));
    }
    f.answer(0x0205, quint16(version), outletConfig(version, 2, config));    // port index = port count
    f.answer(0x0205, quint16(version), outletConfig(version, 1, config, 3)); // nonzero status
    f.answer(0x0205, 7, outletConfig(4, 1, config));                         // unknown layout
    QCOMPARE(changed.count(), 0);
    // Every answer above was refused, so the port still has the zero flags and empty name it
    // started with.
    QCOMPARE(f.dmx.port(1)->flags, quint32(0));
    QVERIFY(f.dmx.port(1)->name.isEmpty());
}

void TestZarbDmxNode::levelsAndLocks()
{
    QFETCH(int, version);
    Fixture f{quint16(version)};
    QSignalSpy levelsHandled(&f.dmx, &ZarbDmxNode::getChannelLevelsHandled);
    QSignalSpy locksHandled(&f.dmx, &ZarbDmxNode::getChannelLocksHandled);
    QByteArray values(512, '\0');
    // The remainder by 251 keeps the pattern from repeating every 256 entries, so a mix-up between
    // the halves shows. The last entry is 511 % 251 = 9.
    for (int i = 0; i < 512; ++i)
        values[i] = char(i % 251);
    f.answer(0x0203, quint16(version), levels(3, values));
    QCOMPARE(levelsHandled.count(), 1);
    QCOMPARE(levelsHandled.at(0).at(1).value<quint8>(), quint8(3));
    QCOMPARE(levelsHandled.at(0).at(2).toBool(), true);
    QCOMPARE(f.dmx.channelLevel(3, 0), quint8(0));
    QCOMPARE(f.dmx.channelLevel(3, 511), quint8(511 % 251));
    // Level indexes run from 0 to 511 and ports from 0 to 3 here. One past either end reads as 0
    // instead of failing.
    QCOMPARE(f.dmx.channelLevel(3, 512), quint8(0));
    QCOMPARE(f.dmx.channelLevel(4, 1), quint8(0));

    QVector<quint32> words(512, 0);
    words[0] = 0x7F000001;
    words[511] = 0xC0A80001;
    // This line is logged for a good lock answer too, so it is expected here although nothing is
    // wrong.
    QTest::ignoreMessage(QtDebugMsg, "handleDmxGetLockStatusReply port: 1");
    f.answer(0x0201, quint16(version), locks(1, words));
    QCOMPARE(locksHandled.count(), 1);
    const DmxPort* port = f.dmx.port(1);
    // Lock owners are looked up by channel number from 1 to 512, unlike the levels above, which
    // count from 0. Channels 0 and 513 give 0.
    QCOMPARE(port->lockOwner(1), quint32(0x7F000001));
    QCOMPARE(port->lockOwner(512), quint32(0xC0A80001));
    QCOMPARE(port->lockOwner(0), quint32(0));
    QCOMPARE(port->lockOwner(513), quint32(0));

    // Malformed or refused answers keep the caches and give no signal.
    const QByteArray otherLevels = levels(3, QByteArray(512, '\x7F'));
    for (int delta : {-1, 1}) {
        expectDebug("handleDmxGetChannelLevelsReply :: Invalid datasize ", otherLevels.size() + delta);
        f.answer(0x0203, quint16(version), resized(otherLevels, delta));
    }
    // A nonzero status, then a port index equal to the port count. Both have the right size, so
    // they have to be turned down for what they say.
    f.answer(0x0203, quint16(version), levels(3, QByteArray(512, '\x7F'), 1));
    f.answer(0x0203, quint16(version), levels(4, QByteArray(512, '\x7F')));
    const QByteArray otherLocks = locks(1, QVector<quint32>(512, 1));
    for (int delta : {-1, 1}) {
        expectDebug("handleDmxGetLockStatusReply :: Invalid datasize ", otherLocks.size() + delta);
        f.answer(0x0201, quint16(version), resized(otherLocks, delta));
    }
    f.answer(0x0201, quint16(version), locks(1, QVector<quint32>(512, 1), 2));
    f.answer(0x0201, quint16(version), locks(4, QVector<quint32>(512, 1)));
    QCOMPARE(levelsHandled.count(), 1);
    QCOMPARE(locksHandled.count(), 1);
    // Still the first answer's 9 and not 0x7F, and channel 2 still has no owner, although every
    // refused lock answer named owner 1.
    QCOMPARE(f.dmx.channelLevel(3, 511), quint8(511 % 251));
    QCOMPARE(port->lockOwner(2), quint32(0));
}

// The payload is a head of 5 bytes, then two bytes for each channel number and one for each level,
// so 512 channels make 5 + 3 * 512 = 1541 and 1542 is one too many. A success changes nothing in
// the cache; a refusal carries levels that are written into it.
void TestZarbDmxNode::decodesSetLevelsAnswer_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("expectedLevels"); // channels 1, 2, 511, 512 of port 1
    QTest::addColumn<QString>("debug");
    const QByteArray before("\x01\x02\x03\x04", 4);
    for (int version = 1; version <= 4; ++version) {
        const QByteArray v = QByteArray::number(version);
        QTest::newRow("success v" + v) << version << setLevelsAnswer(0, 1, {1, 512}, {9, 9}) << before
                                       << "handleDmxSetChannelLevelsReply :: SUCCESS";
        // Channels 1 and 512 take 51 (0x33) and 52 (0x34). Channels 0 and 513 do not exist, and
        // their values are skipped without spoiling the others.
        QTest::newRow("refused: channels 0, 1, 512, 513 v" + v)
            << version << setLevelsAnswer(4, 1, {0, 1, 512, 513}, {50, 51, 52, 53})
            << QByteArray("\x33\x02\x03\x34", 4) << QString();
        QTest::newRow("refused, port = port count v" + v)
            << version << setLevelsAnswer(4, 4, {1}, {50}) << before << QString();
        // Cut after the head, both channel numbers and the first level. Channel 2 has its level
        // and becomes 60 (0x3c); the level of channel 511 is missing, so it keeps its 3.
        QTest::newRow("count beyond payload v" + v)
            << version << setLevelsAnswer(4, 1, {2, 511}, {60, 61}).left(5 + 4 + 1)
            << QByteArray("\x01\x3c\x03\x04", 4) << QString();
        QTest::newRow("too short v" + v) << version << QByteArray(4, '\x01') << before
                                         << "handleDmxSetChannelLevelsReply :: Invalid datasize 4";
        QTest::newRow("too long v" + v) << version << QByteArray(1542, '\x01') << before
                                        << "handleDmxSetChannelLevelsReply :: Invalid datasize 1542";
    }
    QTest::newRow("unknown layout") << 9 << setLevelsAnswer(4, 1, {1}, {50}) << before << QString();
}

void TestZarbDmxNode::decodesSetLevelsAnswer()
{
    QFETCH(int, version);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, expectedLevels);
    QFETCH(QString, debug);
    // The node stays at version 2 in every row. The layout is chosen by the version in the answer,
    // not by the one the node was created with.
    Fixture f(2);
    DmxPort* port = f.dmx.port(1);
    // The same four values as "before" in the data, at the first two and last two channels, where
    // an index that is off by one would be seen.
    port->levels[0] = 1;
    port->levels[1] = 2;
    port->levels[510] = 3;
    port->levels[511] = 4;
    if (!debug.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, qPrintable(debug));
    f.answer(0x0204, quint16(version), payload);
    // Starts with a QByteArray so that the additions append bytes; adding the chars alone would
    // sum them as integers.
    const QByteArray levelsNow = QByteArray(1, char(port->levels[0])) + char(port->levels[1]) +
                                 char(port->levels[510]) + char(port->levels[511]);
    QCOMPARE(levelsNow.toHex(' '), expectedLevels.toHex(' '));
}

// Like the levels, but each channel brings a four-byte owner: at most 5 + 6 * 512 = 3077 bytes. An
// answer always ends in a signal, even a malformed one, so that whoever asked is not left waiting;
// where the port cannot be used the signal names port 0 and reports failure.
void TestZarbDmxNode::decodesSetLocksAnswer_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("signalPort"); // -1: no signal
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QList<quint16>>("channels");
    QTest::addColumn<quint32>("owner1");
    QTest::addColumn<quint32>("owner512");
    for (int version = 1; version <= 4; ++version) {
        const QByteArray v = QByteArray::number(version);
        // An accepted request lists no channels and does not store the owners it carries, so both
        // stay 0 and not 7.
        QTest::newRow("accepted v" + v)
            << version << setLocksAnswer(0, 1, {1, 512}, {7, 7}) << 1 << true << QList<quint16>{} << 0u << 0u;
        // The signal names just the channels that exist, 1 and 512, and their present owners go
        // into the cache.
        QTest::newRow("refused: channels 0, 1, 512, 513 v" + v)
            << version << setLocksAnswer(3, 1, {0, 1, 512, 513}, {5, 0x7F000009, 0x7F00000A, 6}) << 1 << false
            << QList<quint16>{1, 512} << 0x7F000009u << 0x7F00000Au;
        QTest::newRow("refused, port = port count v" + v)
            << version << setLocksAnswer(3, 4, {1}, {5}) << 0 << false << QList<quint16>{} << 0u << 0u;
        // Filled with zeros, so the status byte alone would read as success; the size check has to
        // come first for the result to be a failure.
        QTest::newRow("too short v" + v)
            << version << QByteArray(4, '\0') << 0 << false << QList<quint16>{} << 0u << 0u;
        QTest::newRow("too long v" + v)
            << version << QByteArray(3078, '\0') << 0 << false << QList<quint16>{} << 0u << 0u;
        // Cut after the head, both channel numbers and the first owner, so channel 1 is complete
        // and reported while channel 512 is left out.
        QTest::newRow("count beyond payload v" + v)
            << version << setLocksAnswer(3, 1, {1, 512}, {0x7F000009, 8}).left(5 + 4 + 4) << 1 << false
            << QList<quint16>{1} << 0x7F000009u << 0u;
    }
}

void TestZarbDmxNode::decodesSetLocksAnswer()
{
    QFETCH(int, version);
    QFETCH(QByteArray, payload);
    QFETCH(int, signalPort);
    QFETCH(bool, ok);
    QFETCH(QList<quint16>, channels);
    QFETCH(quint32, owner1);
    QFETCH(quint32, owner512);
    Fixture f(2);
    QSignalSpy handled(&f.dmx, &ZarbDmxNode::setChannelLocksHandled);
    // The accepted range is 5 to 3077 bytes, both included; outside it the size line must appear.
    if (payload.size() < 5 || payload.size() > 3077)
        expectDebug("handleDmxSetChannelLocksReply :: Invalid datasize ", payload.size());
    f.answer(0x0202, quint16(version), payload);
    QCOMPARE(handled.count(), signalPort < 0 ? 0 : 1);
    if (signalPort >= 0) {
        QCOMPARE(handled.at(0).at(0).value<ZarbDmxNode*>(), &f.dmx);
        QCOMPARE(handled.at(0).at(1).value<quint8>(), quint8(signalPort));
        QCOMPARE(handled.at(0).at(2).toBool(), ok);
        QCOMPARE(handled.at(0).at(3).value<QList<quint16>>(), channels);
    }
    QCOMPARE(f.dmx.port(1)->lockOwner(1), owner1);
    QCOMPARE(f.dmx.port(1)->lockOwner(512), owner512);
}

void TestZarbDmxNode::setOutletConfigAnswer()
{
    Fixture f(3);
    f.answer(0x0206, 3, QByteArray(2, '\0'));
    // Registered between the two answers, so it can be met only by the three-byte one; two bytes
    // are the proper size of this answer.
    QTest::ignoreMessage(QtDebugMsg, "handleDmxSetOutletConfigReply :: Invalid datasize 3");
    f.answer(0x0206, 3, QByteArray(3, '\0'));
}

// After the common head come the request code, the layout version 3 and the payload length, two
// bytes each with the high byte first, then the payload. For "set levels" that is port 0, count 2,
// channels 1 and 512 (02 00), levels 10 and 20: 1 + 2 + 4 + 2 = 9 bytes, as the length says.
void TestZarbDmxNode::requestFrames_data()
{
    QTest::addColumn<int>("request");
    QTest::addColumn<QStringList>("frames");
    const QString head = QStringLiteral("4f 72 76 69 4e 65 74 00 05 00 00 02 ");
    // One call asks for the node information and then for the outlet configuration of each of the
    // four ports, in port order.
    QTest::newRow("node info") << 0
                               << QStringList{head + "02 00 00 03 00 00", head + "02 05 00 03 00 01 00",
                                              head + "02 05 00 03 00 01 01", head + "02 05 00 03 00 01 02",
                                              head + "02 05 00 03 00 01 03"};
    QTest::newRow("levels of port 3") << 1 << QStringList{head + "02 03 00 03 00 01 03"};
    QTest::newRow("locks of port 0") << 2 << QStringList{head + "02 01 00 03 00 01 00"};
    // The lock request has one more byte after the count, the force argument of 1. The channels
    // 256 and 1 follow, then their lock values 1 and 2, which makes 10 bytes.
    QTest::newRow("set levels") << 3 << QStringList{head + "02 04 00 03 00 09 00 00 02 00 01 02 00 0a 14"};
    QTest::newRow("set locks, forced")
        << 4 << QStringList{head + "02 02 00 03 00 0a 00 00 02 01 01 00 00 01 01 02"};
}

void TestZarbDmxNode::requestFrames()
{
    QFETCH(int, request);
    QFETCH(QStringList, frames);
    Fixture f(3);
    // Starts as false so that a row without a case fails instead of passing.
    bool sent = false;
    switch (request) {
    case 0:
        sent = f.dmx.requestNodeInfo();
        break;
    case 1:
        sent = f.dmx.requestChannelLevels(3);
        break;
    case 2:
        sent = f.dmx.requestChannelLocks(0);
        break;
    case 3:
        sent = f.dmx.setChannelLevels(0, {10, 20}, {1, 512});
        // The cache takes the new levels when the request is sent, before any answer from the
        // node.
        QCOMPARE(f.dmx.channelLevel(0, 0), quint8(10));
        QCOMPARE(f.dmx.channelLevel(0, 511), quint8(20));
        break;
    case 4:
        sent = f.dmx.setChannelLocks(0, {1, 2}, {256, 1}, 1);
        break;
    }
    QVERIFY(sent);
    QStringList got;
    // Nothing was collected before this, so the comparison also shows that connecting by itself
    // writes no frame.
    for (const QByteArray& frame : f.sent())
        got << QString::fromLatin1(frameBytes(frame));
    QCOMPARE(got, frames);
}

void TestZarbDmxNode::requestsRefused_data()
{
    QTest::addColumn<int>("request");
    QTest::newRow("levels of port 4") << 0;
    QTest::newRow("locks of port 4") << 1;
    QTest::newRow("set levels on port 4") << 2;
    QTest::newRow("set levels, channel 0") << 3;
    QTest::newRow("set levels, channel 513") << 4;
    QTest::newRow("set levels, lists differ") << 5;
    QTest::newRow("set locks on port 4") << 6;
    QTest::newRow("set locks, channel 0") << 7;
    QTest::newRow("set locks, lists differ") << 8;
    QTest::newRow("set levels, more than a frame holds") << 9;
}

void TestZarbDmxNode::requestsRefused()
{
    QFETCH(int, request);
    Fixture f(2);
    // Starts as true, the opposite of what is expected, so that a row without a case cannot pass.
    bool sent = true;
    QList<quint16> many;
    // Every channel number here is valid and the lists will have equal length, so the size alone
    // is to blame: 22000 channels at three bytes are over 66000, more than the two-byte length of
    // a frame can express.
    for (int i = 0; i < 22000; ++i)
        many << quint16(1 + i % 512);
    switch (request) {
    case 0:
        sent = f.dmx.requestChannelLevels(4);
        break;
    case 1:
        sent = f.dmx.requestChannelLocks(4);
        break;
    case 2:
        sent = f.dmx.setChannelLevels(4, {10}, {1});
        break;
    case 3:
        // One bad channel refuses the whole request. Channel 2 is valid, but it must not be cached
        // or sent on its own.
        sent = f.dmx.setChannelLevels(0, {10, 20}, {0, 2});
        break;
    case 4:
        sent = f.dmx.setChannelLevels(0, {10, 20}, {2, 513});
        break;
    case 5:
        sent = f.dmx.setChannelLevels(0, {10, 20}, {2});
        break;
    case 6:
        sent = f.dmx.setChannelLocks(4, {1}, {1}, 0);
        break;
    case 7:
        sent = f.dmx.setChannelLocks(0, {1}, {0}, 0);
        break;
    case 8:
        sent = f.dmx.setChannelLocks(0, {1, 1}, {1}, 0);
        break;
    case 9:
        sent = f.dmx.setChannelLevels(0, QVector<quint8>(many.size(), 7).toList(), many);
        break;
    }
    QVERIFY(!sent);
    QVERIFY(f.sent().isEmpty());
    // A refused request leaves no trace: no frame went out, and the levels of all ports are still
    // zero.
    for (const DmxPort* port : f.dmx.ports()) {
        for (int i = 0; i < 512; ++i)
            QCOMPARE(port->level(i), quint8(0));
    }
}

// Without a connection the levels are still cached although the call returns false. The return
// value therefore says whether the request went out, not whether the levels were taken; compare
// requestsRefused(), where invalid input is not cached at all.
void TestZarbDmxNode::levelsCachedWhileDisconnected()
{
    Fixture f(2);
    f.stream->drop();
    QVERIFY(!f.dmx.setChannelLevels(1, {10, 20}, {1, 512}));
    QCOMPARE(f.dmx.channelLevel(1, 0), quint8(10));
    QCOMPARE(f.dmx.channelLevel(1, 511), quint8(20));
    QVERIFY(!f.dmx.requestNodeInfo());
    QVERIFY(!f.dmx.requestChannelLevels(0));
    QVERIFY(!f.dmx.setChannelLocks(0, {1}, {1}, 0));
    QVERIFY(f.sent().isEmpty());
}

void TestZarbDmxNode::treeItem()
{
    // No thread or stream here: the tree side has to work for a node that has never been
    // connected.
    ZarbNode node(QHostAddress(QStringLiteral("127.0.0.2")), 11, 2, false);
    ZarbDmxNode dmx(nullptr, 2);
    dmx.attachNode(&node);
    QCOMPARE(dmx.objectName(), QStringLiteral("ZarbDmxNode"));
    QCOMPARE(dmx.childCount(), 2);
    QCOMPARE(dmx.columnCount(), 2);
    QCOMPARE(dmx.data(0, Qt::DisplayRole).toString(), QStringLiteral("DMX port config"));
    QVERIFY(!dmx.data(1, Qt::DisplayRole).isValid());
    QVERIFY(!dmx.data(0, Qt::ToolTipRole).isValid());
    // Children are the port objects themselves, and an index outside 0 to 1 gives null, negative
    // ones included.
    QCOMPARE(dmx.child(1), dmx.port(1));
    QCOMPARE(dmx.child(2), nullptr);
    QCOMPARE(dmx.child(-1), nullptr);
    QCOMPARE(dmx.port(2), nullptr);
    QCOMPARE(dmx.row(), 0);
    // Rows are port positions, valid before node information.
    QCOMPARE(dmx.port(0)->row(), 0);
    QCOMPARE(dmx.port(1)->row(), 1);
    // The port number is whatever the node reports and may be anything; the row has to stay the
    // position in the list, or the tree model would look for a child that is not there.
    dmx.port(0)->portNumber = 5;
    QCOMPARE(dmx.port(0)->row(), 0);
    QCOMPARE(dmx.port(0)->childCount(), 0);
    QCOMPARE(dmx.port(0)->child(0), nullptr);
}

// No widgets are involved, so a core application is enough; its event loop is what the fixture's
// processEvents() calls run.
QTEST_GUILESS_MAIN(TestZarbDmxNode)
#include "tst_zarbdmxnode.moc"
