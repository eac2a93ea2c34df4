// The channel control of the lamp panel without the panel: the requests it sends to the maker's
// nodes byte for byte, the opening lock check and the force question, locking, levels read back as
// a strip's value, moves, release, time-outs, and fixtures and nodes that leave while a batch runs.
// The nodes are in-process and talk through a byte stream without a socket.
#include "LampChannelControl.h"
#include "LampDevice.h"
#include "LampPatchChannel.h"
#include "NodePatchMapper.h"
#include "ShowData.h"

#include "ChannelItem.h"
#include "LampNodeFrames.h"
#include "MappedNode.h"
#include "NodeProtocolSamples.h"
#include "TestLampLibrary.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace NodeSamples;

namespace {
constexpr quint32 normalOutput = 0x10 | 0x40;
constexpr quint32 ownAddress = 0x7F000001;   // 127.0.0.1
constexpr quint32 otherAddress = 0x7F000009; // 127.0.0.9

// Name indexes in the test library's "ChanNameType".
constexpr int dimmer = 0;
constexpr int pan = 1;

// A request frame of the node protocol (kind 0x0500) to a node of firmware version 2.
QByteArray request(quint16 type, const QByteArray& payload)
{
    return frame(0x0500, type, 2, payload);
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (const int v : values)
        b.append(char(v));
    return b;
}

QVector<quint32> lockWords(const QMap<int, quint32>& owners)
{
    QVector<quint32> words(512, 0);
    for (auto it = owners.begin(); it != owners.end(); ++it)
        words[it.key() - 1] = it.value();
    return words;
}

QList<quint16> sorted(QList<quint16> list)
{
    std::sort(list.begin(), list.end());
    return list;
}
} // namespace

class TestLampChannelControl : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void requestBytes_data();
    void requestBytes();
    void lockCheck_data();
    void lockCheck();
    void foreignLockAtLock_data();
    void foreignLockAtLock();
    void sixteenBitLevelsAndMove();
    void timeOutsDropTheBatch_data();
    void timeOutsDropTheBatch();
    void leavingWhileABatchRuns_data();
    void leavingWhileABatchRuns();
    void idleUniverses();

private:
    // Movers (dimmer, 16-bit pan, tilt) at addresses 1, 11, ... of the universes given.
    void addMovers(const QList<quint64>& universes);
    // The strips of the show's fixtures as the panel builds them, by name index.
    void fillStrips();
    // The nodes answer the opening check with the lock owners given (by DMX address).
    void passLockCheck(const QMap<int, quint32>& owners = {});
    void answerLocks(MappedNode& node) { node.answer(0x0202, setLocksAnswer(0, 0, {}, {})); }

    std::unique_ptr<QTemporaryDir> m_library;
    std::unique_ptr<NodePatchMapper> m_mapper;
    std::unique_ptr<ShowData> m_show;
    std::unique_ptr<MappedNode> m_nodes[2];
    std::unique_ptr<LampChannelControl> m_control;
    QStringList m_questions;
    bool m_answer = true;
};

void TestLampChannelControl::init()
{
    m_library = std::make_unique<QTemporaryDir>();
    QVERIFY(TestLampLibrary::write(m_library->path()));
    m_mapper = std::make_unique<NodePatchMapper>();
    m_show = TestLampLibrary::makeShow();
    m_show->setNodePatchMapper(m_mapper.get());
    // Node A carries universe 1 on port 0, node B universes 1 and 2 on ports 0 and 1.
    m_nodes[0] = std::make_unique<MappedNode>(*m_mapper, "127.0.0.2");
    m_nodes[1] = std::make_unique<MappedNode>(*m_mapper, "127.0.0.3");
    m_nodes[0]->ports({{normalOutput, 0, 1, 1}});
    m_nodes[1]->ports({{normalOutput, 0, 1, 1}, {normalOutput, 0, 2, 2}});
    for (auto& node : m_nodes)
        node->sent();
    m_control = std::make_unique<LampChannelControl>();
    m_control->setNodePatchMapper(m_mapper.get());
    m_control->setInterfaceIpv4([] { return ownAddress; });
    m_control->setWaits(400, 300);
    m_questions.clear();
    m_answer = true;
    m_control->setForceQuestion([this] {
        m_questions << "force";
        return m_answer;
    });
}

void TestLampChannelControl::cleanup()
{
    m_control.reset();
    m_show.reset();
    for (auto& node : m_nodes)
        node.reset();
    m_mapper.reset();
}

void TestLampChannelControl::addMovers(const QList<quint64>& universes)
{
    const QString main = TestLampLibrary::moverMain(m_library->path());
    QVERIFY(m_show->insertLampType("Acme", main));
    for (int i = 0; i < universes.size(); ++i) {
        const int id = i + 1;
        QCOMPARE(m_show->addLampDevice(main, id, nullptr, false), id);
        QList<PatchPosition> starts{{universes.at(i), quint16(1 + 10 * i)}};
        PatchPosition running = starts.first();
        QCOMPARE(m_show->patchLampDevice(m_show->lampDevice(id), starts, running, false), 0);
    }
    fillStrips();
}

void TestLampChannelControl::fillStrips()
{
    for (const int id : m_show->lampDeviceIds()) {
        for (const auto& part : m_show->lampDevice(id)->subDevices()) {
            for (const auto& list : *part.second->patchChannels()) {
                m_control->addStrip(list.first->nameIndex(), list.first->semantic());
                for (const auto& channel : list.second)
                    m_control->addChannel(list.first->nameIndex(), channel.get());
            }
        }
    }
}

void TestLampChannelControl::passLockCheck(const QMap<int, quint32>& owners)
{
    QSignalSpy done(m_control.get(), &LampChannelControl::lockCheckDone);
    m_control->startLockCheck();
    // Answers for ports not asked complete nothing.
    for (auto& node : m_nodes) {
        for (const quint8 port : {0, 1})
            node->answer(0x0201, locks(port, lockWords(owners)));
    }
    QCOMPARE(done.count(), 1);
    for (auto& node : m_nodes)
        node->sent();
}

// One mover at address 1 of universe 2 (node B, port 1): every request and its exact bytes.
void TestLampChannelControl::requestBytes_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("force");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("ask locks") << "check" << false << request(0x0201, bytes({1}));
    QTest::newRow("lock the dimmer") << "lock" << false << request(0x0202, bytes({1, 0, 1, 0, 0, 1, 1}));
    QTest::newRow("lock the dimmer by force")
        << "lock" << true << request(0x0202, bytes({1, 0, 1, 1, 0, 1, 1}));
    QTest::newRow("ask levels once locked") << "levels" << false << request(0x0203, bytes({1}));
    // An 8-bit item carries byte 2 of the strip's value.
    QTest::newRow("move the dimmer") << "move" << false << request(0x0204, bytes({1, 0, 1, 0, 1, 0xAB}));
    QTest::newRow("release the dimmer")
        << "release" << false << request(0x0202, bytes({1, 0, 1, 0, 0, 1, 2}));
    QTest::newRow("release the dimmer by force")
        << "release" << true << request(0x0202, bytes({1, 0, 1, 1, 0, 1, 2}));
}

void TestLampChannelControl::requestBytes()
{
    QFETCH(QString, action);
    QFETCH(bool, force);
    QFETCH(QByteArray, expected);
    addMovers({2});
    MappedNode& node = *m_nodes[1];
    QCOMPARE(m_nodes[0]->sent(), QList<QByteArray>());
    if (action != "check") {
        m_control->startLockCheck();
        m_answer = force;
        node.answer(0x0201, locks(1, lockWords({{1, force ? otherAddress : 0}})));
        QCOMPARE(m_control->forceLock(), force);
        node.sent();
    }
    if (action == "check")
        m_control->startLockCheck();
    else if (action == "lock")
        m_control->lockStrip(dimmer);
    else if (action == "levels") {
        m_control->lockStrip(dimmer);
        node.sent();
        node.answer(0x0202, setLocksAnswer(0, 1, {}, {}));
    } else if (action == "move")
        m_control->sendValue(dimmer, 0xAB0000);
    else
        m_control->releaseStrip(dimmer);
    QCOMPARE(node.sent(), QList<QByteArray>{expected});
    QCOMPARE(m_nodes[0]->sent(), QList<QByteArray>());
}

void TestLampChannelControl::lockCheck_data()
{
    QTest::addColumn<quint32>("owner"); // of address 2 on node B
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("usable");

    QTest::newRow("free") << quint32(0) << true << false << true;
    QTest::newRow("held by this station") << ownAddress << true << false << true;
    QTest::newRow("held by another, forced") << otherAddress << true << true << true;
    QTest::newRow("held by another, not forced") << otherAddress << false << true << false;
}

void TestLampChannelControl::lockCheck()
{
    QFETCH(quint32, owner);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(bool, usable);
    addMovers({1});
    m_answer = answer;
    QSignalSpy done(m_control.get(), &LampChannelControl::lockCheckDone);
    QSignalSpy timedOut(m_control.get(), &LampChannelControl::lockCheckTimedOut);
    m_control->startLockCheck();
    for (auto& node : m_nodes)
        QCOMPARE(node->sent(), QList<QByteArray>{request(0x0201, bytes({0}))});
    m_nodes[0]->answer(0x0201, locks(0, lockWords({})));
    // An answer for a port not asked completes nothing.
    m_nodes[1]->answer(0x0201, locks(1, lockWords({})));
    QCOMPARE(done.count(), 0);
    m_nodes[1]->answer(0x0201, locks(0, lockWords({{2, owner}})));
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.first().first().toBool(), usable);
    QCOMPARE(m_questions.size(), asked ? 1 : 0);
    QCOMPARE(m_control->forceLock(), asked && answer);
    QCOMPARE(m_control->checkLock(std::nullopt), owner == otherAddress ? 1 : 0);
    // The batch is over: its timer does not fire.
    QTest::qWait(600);
    QCOMPARE(timedOut.count(), 0);
}

void TestLampChannelControl::foreignLockAtLock_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("forced") << true;
    QTest::newRow("not forced") << false;
}

// The lock is granted but a channel still shows another controller's lock: the question, then a
// lock by force or nothing more.
void TestLampChannelControl::foreignLockAtLock()
{
    QFETCH(bool, answer);
    addMovers({1});
    // Refused at the opening check: the dimmer stays held by another controller.
    m_answer = false;
    passLockCheck({{1, otherAddress}});
    QCOMPARE(m_questions.size(), 1);
    QVERIFY(!m_control->forceLock());
    QSignalSpy reported(m_control.get(), &LampChannelControl::stripLevels);
    m_control->lockStrip(dimmer);
    for (auto& node : m_nodes) {
        const QList<LampNodeFrames::Frame> frames = LampNodeFrames::decode(node->sent());
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames.first().type, LampNodeFrames::setLocks);
        QCOMPARE(frames.first().force, quint8(0));
    }
    m_answer = answer;
    answerLocks(*m_nodes[0]);
    QCOMPARE(m_questions.size(), 1);
    answerLocks(*m_nodes[1]);
    QCOMPARE(m_questions.size(), 2);
    QCOMPARE(m_control->forceLock(), answer);
    for (auto& node : m_nodes) {
        const QList<LampNodeFrames::Frame> frames = LampNodeFrames::decode(node->sent());
        if (!answer) {
            QVERIFY(frames.isEmpty());
            continue;
        }
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames.first().type, LampNodeFrames::setLocks);
        QCOMPARE(frames.first().force, quint8(1));
        QCOMPARE(frames.first().channels, QList<quint16>({1}));
        QCOMPARE(frames.first().values, QList<quint8>({1}));
    }
    QCOMPARE(reported.count(), 0);
}

// Two movers on both nodes: the pan strip holds four channels per node port; the levels the nodes
// report become the strip's value (byte index k in byte k) and a move sends it back.
void TestLampChannelControl::sixteenBitLevelsAndMove()
{
    addMovers({1, 1});
    passLockCheck();
    QSignalSpy reported(m_control.get(), &LampChannelControl::stripLevels);
    m_control->lockStrip(pan);
    for (auto& node : m_nodes) {
        const QList<LampNodeFrames::Frame> frames = LampNodeFrames::decode(node->sent());
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames.first().type, LampNodeFrames::setLocks);
        QCOMPARE(frames.first().port, quint8(0));
        QCOMPARE(sorted(frames.first().channels), QList<quint16>({2, 3, 12, 13}));
        QCOMPARE(frames.first().values, QList<quint8>({1, 1, 1, 1}));
    }
    answerLocks(*m_nodes[0]);
    QVERIFY(m_nodes[0]->sent().isEmpty());
    answerLocks(*m_nodes[1]);
    for (auto& node : m_nodes)
        QCOMPARE(node->sent(), QList<QByteArray>{request(0x0203, bytes({0}))});
    QByteArray values(512, '\0');
    values[1] = char(0x12); // address 2, byte index 1
    values[2] = char(0x34); // address 3, byte index 2
    values[11] = char(0x12);
    values[12] = char(0x34);
    m_nodes[0]->answer(0x0203, levels(0, values));
    QCOMPARE(reported.count(), 0);
    m_nodes[1]->answer(0x0203, levels(0, values));
    QCOMPARE(reported.count(), 1);
    QCOMPARE(reported.first().at(0).toInt(), pan);
    QCOMPARE(reported.first().at(1).toInt(), 0x341200);

    m_control->sendValue(pan, 0xABCD00);
    for (auto& node : m_nodes) {
        const QMap<quint16, quint8> sent =
            LampNodeFrames::levelsSent(LampNodeFrames::decode(node->sent()), 0);
        QCOMPARE(sent, (QMap<quint16, quint8>{{2, 0xCD}, {3, 0xAB}, {12, 0xCD}, {13, 0xAB}}));
    }
}

void TestLampChannelControl::timeOutsDropTheBatch_data()
{
    QTest::addColumn<QString>("batch");
    QTest::newRow("lock check") << "check";
    QTest::newRow("lock") << "lock";
    QTest::newRow("levels") << "levels";
}

// Node B stays silent until the batch's time-out; its late answer then completes nothing.
void TestLampChannelControl::timeOutsDropTheBatch()
{
    QFETCH(QString, batch);
    addMovers({1});
    if (batch != "check")
        passLockCheck();
    QSignalSpy done(m_control.get(), &LampChannelControl::lockCheckDone);
    QSignalSpy timedOut(m_control.get(), &LampChannelControl::lockCheckTimedOut);
    QSignalSpy reported(m_control.get(), &LampChannelControl::stripLevels);
    QElapsedTimer clock;
    clock.start();
    if (batch == "check") {
        m_control->startLockCheck();
        m_nodes[0]->answer(0x0201, locks(0, lockWords({})));
    } else {
        m_control->lockStrip(dimmer);
        answerLocks(*m_nodes[0]);
        if (batch == "levels") {
            answerLocks(*m_nodes[1]);
            m_nodes[0]->answer(0x0203, levels(0, QByteArray(512, '\x10')));
        }
    }
    for (auto& node : m_nodes)
        node->sent();
    QTest::qWait(batch == "check" ? 250 : 150);
    QCOMPARE(timedOut.count(), 0);
    QTest::qWait(batch == "check" ? 300 : 300);
    QCOMPARE(timedOut.count(), batch == "check" ? 1 : 0);
    if (batch == "check")
        m_nodes[1]->answer(0x0201, locks(0, lockWords({})));
    else if (batch == "lock")
        answerLocks(*m_nodes[1]);
    else
        m_nodes[1]->answer(0x0203, levels(0, QByteArray(512, '\x10')));
    QCOMPARE(done.count(), 0);
    QCOMPARE(reported.count(), 0);
    for (auto& node : m_nodes)
        QVERIFY(node->sent().isEmpty());
}

void TestLampChannelControl::leavingWhileABatchRuns_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("unpatch the fixture") << "unpatch";
    QTest::newRow("remove the fixture") << "remove";
    QTest::newRow("delete the node") << "node";
}

// Mover 1 on universe 1 (both nodes), mover 2 on universe 2 (node B only). Node B is silent; when
// all it carries leaves, node A's answer completes the lock, and the levels are asked of A alone.
void TestLampChannelControl::leavingWhileABatchRuns()
{
    QFETCH(QString, how);
    addMovers({1, 2});
    // Node A alone carries universe 1 now.
    m_nodes[1]->ports({{0, 0, 1, 1}, {normalOutput, 0, 2, 2}});
    passLockCheck();
    m_control->lockStrip(dimmer);
    QCOMPARE(m_nodes[0]->sent().size(), 1);
    QCOMPARE(m_nodes[1]->sent().size(), 1);
    if (how == "unpatch")
        m_show->lampDevice(2)->unpatch();
    else if (how == "remove")
        m_show->removeLampDevice(m_show->lampDevice(2));
    else
        m_nodes[1].reset();
    answerLocks(*m_nodes[0]);
    QCOMPARE(m_nodes[0]->sent(), QList<QByteArray>{request(0x0203, bytes({0}))});
    if (how != "node") {
        QVERIFY(m_nodes[1]->sent().isEmpty());
        QCOMPARE(m_control->channels(dimmer).size(), 1);
    }
}

void TestLampChannelControl::idleUniverses()
{
    addMovers({1, 7, 9, 7});
    QCOMPARE(m_control->idleUniverses(), (std::set<quint32>{7, 9}));
}

QTEST_MAIN(TestLampChannelControl)
#include "tst_lampchannelcontrol.moc"
