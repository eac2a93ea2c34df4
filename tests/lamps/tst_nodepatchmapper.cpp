// The node patch mapper against in-process DMX nodes that are fed node information through the
// byte-stream interface: which ports are recorded, which channels are linked to them, relinking
// when a node changes, and forgetting nodes that leave.
#include "DmxPort.h"
#include "LampDevice.h"
#include "LampPatchChannel.h"
#include "NodePatchMapper.h"
#include "ShowData.h"
#include "ZarbDmxNode.h"
#include "ZarbNode.h"
#include "ZarbSocketThread.h"

#include "DebugLog.h"
#include "FakeNodeStream.h"
#include "MappedNode.h"
#include "NodeProtocolSamples.h"
#include "TestLampLibrary.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace NodeSamples;

namespace {
// Sum 0x50: a port with this status word is recorded by the mapper. In a port description such as
// {normal, 0, 3, 1} the third number is the universe and the fourth the port number from 1, while
// NodePort counts from 0.
constexpr quint32 normal = 0x10 | 0x40;
constexpr quint32 disabled = 0x0;

// A DMX node whose node information arrives through the byte-stream interface, wired to the
// mapper as the registry wires it.
using Node = MappedNode;

// Reads the log backwards, so the newest "mapped size:" line wins. A log without such a line gives
// -1, which keeps "nothing was logged" apart from a logged size of 0.
int lastMappedSize(const DebugLog& log)
{
    static const QRegularExpression number(QStringLiteral("mapped size:\\s+(\\d+)"));
    const QStringList lines = log.all();
    for (int i = lines.size() - 1; i >= 0; --i) {
        const auto match = number.match(lines.at(i));
        if (match.hasMatch())
            return match.captured(1).toInt();
    }
    return -1;
}
} // namespace

// Tests share no state: init builds a new library, mapper and show, and cleanup proves that
// destroying the show empties the mapper. Most expected link counts are multiples of 4, because
// the mover part used here has four channels.
class TestNodePatchMapper : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void linksOnlyTheMatchingPort();
    void sacnPortIsNoArtNetPort();
    void inactivePortsCountForTheIndex();
    void nodeChangedRelinks();
    void twoNodesSendingOneUniverse();
    void unpatchRemovesEveryLink();
    void addNodeTwiceDoublesNodeChangedDoesNot();
    void deletedNodeLeavesNoEntry();
    void removeNodeForgetsItsPorts();
    void removalIsAnnouncedWhileTheChannelIsWhole();

private:
    // Adds and patches the mover at a universe key and address; returns its channels.
    QList<LampPatchChannel*> patchMover(int id, quint64 key, quint16 address);

    std::unique_ptr<QTemporaryDir> m_library;
    std::unique_ptr<NodePatchMapper> m_mapper;
    // The show works with a raw pointer to the mapper, so it is declared after it: members are
    // destroyed in reverse order, and the show goes first.
    std::unique_ptr<ShowData> m_show;
};

void TestNodePatchMapper::init()
{
    m_library = std::make_unique<QTemporaryDir>();
    QVERIFY(TestLampLibrary::write(m_library->path()));
    m_mapper = std::make_unique<NodePatchMapper>();
    m_show = TestLampLibrary::makeShow();
    // Set before any fixture is patched, so that the mapper hears of every channel from the first
    // patch on.
    m_show->setNodePatchMapper(m_mapper.get());
    QVERIFY(m_show->insertLampType("Acme", TestLampLibrary::moverMain(m_library->path())));
}

// The order is the check itself: the show dies while the mapper still lives, and the mapper must
// then hold neither links nor channels.
void TestNodePatchMapper::cleanup()
{
    m_show.reset();
    QCOMPARE(m_mapper->linkCount(), 0);
    QCOMPARE(m_mapper->patchedChannelCount(), 0);
    m_mapper.reset();
}

// The key is the universe number with the protocol in the upper 32 bits: 3 is Art-Net universe 3,
// (1 << 32) | 3 is sACN universe 3. If adding or patching fails, the list is empty. The pointers
// stay owned by the fixture and end with it.
QList<LampPatchChannel*> TestNodePatchMapper::patchMover(int id, quint64 key, quint16 address)
{
    const QString main = TestLampLibrary::moverMain(m_library->path());
    if (m_show->addLampDevice(main, id, nullptr, false) != id)
        return {};
    LampDevice* device = m_show->lampDevice(id);
    QList<PatchPosition> starts{{key, address}};
    PatchPosition running = starts.first();
    if (m_show->patchLampDevice(device, starts, running, false) != 0)
        return {};
    QList<LampPatchChannel*> channels;
    // Parts are looked up by number, counted from 1, so this is the first part of the mover.
    const LampDevice* body = device->subDevices().at(1).get();
    for (const auto& list : *body->patchChannels()) {
        for (const auto& channel : list.second)
            channels << channel.get();
    }
    return channels;
}

// Ports 0 and 1 send universes 3 and 4. The mover sits in universe 3, so its four channels get one
// link each to port 0, and port 1 adds nothing to the total of 4.
void TestNodePatchMapper::linksOnlyTheMatchingPort()
{
    Node node(*m_mapper, "127.0.0.2");
    node.ports({{normal, 0, 3, 1}, {normal, 0, 4, 2}});
    const QList<LampPatchChannel*> channels = patchMover(1, 3, 1);
    QCOMPARE(channels.size(), 4);
    for (LampPatchChannel* channel : channels) {
        QCOMPARE(m_mapper->nodePorts(channel), QSet<NodePort>({NodePort{node.dmx, 0}}));
        // nodePorts() returns a set, which would hide a link stored twice; the size of the map
        // shows that there is just one.
        QCOMPARE(m_mapper->nodePortMap(channel).size(), 1);
    }
    QCOMPARE(m_mapper->linkCount(), 4);
}

void TestNodePatchMapper::sacnPortIsNoArtNetPort()
{
    Node node(*m_mapper, "127.0.0.2");
    // Set before the node information arrives, so that the port already has its protocol when the
    // mapper records it.
    node.dmx->port(1)->source1Protocol = 1; // sACN
    node.ports({{normal, 0, 3, 1}, {normal, 0, 3, 2}});
    // The key is 4294967296 + 3 = 4294967299, which differs from plain 3, although both ports
    // carry universe number 3.
    QCOMPARE(node.dmx->port(1)->sourceUniverse(1), (quint64(1) << 32) | 3);
    const QList<LampPatchChannel*> channels = patchMover(1, 3, 1);
    for (LampPatchChannel* channel : channels)
        QCOMPARE(m_mapper->nodePorts(channel), QSet<NodePort>({NodePort{node.dmx, 0}}));
    // The sACN universe 3 itself is linked to port 1.
    const QList<LampPatchChannel*> sacn = patchMover(2, (quint64(1) << 32) | 3, 1);
    for (LampPatchChannel* channel : sacn)
        QCOMPARE(m_mapper->nodePorts(channel), QSet<NodePort>({NodePort{node.dmx, 1}}));
}

void TestNodePatchMapper::inactivePortsCountForTheIndex()
{
    Node node(*m_mapper, "127.0.0.2");
    // Status 0x0 and 0x101 are not recorded, 0x50 and 0x40000000 are. The unrecorded first port
    // still takes index 0, so the recorded ones are 1 and 2, not 0 and 1.
    node.ports({{disabled, 0, 3, 1}, {normal, 0, 3, 2}, {0x40000000, 0, 3, 3}, {0x1 | 0x100, 0, 3, 4}});
    QCOMPARE(m_mapper->recordedPorts(), QSet<NodePort>({NodePort{node.dmx, 1}, NodePort{node.dmx, 2}}));
    const QList<LampPatchChannel*> channels = patchMover(1, 3, 1);
    QCOMPARE(m_mapper->nodePorts(channels.first()),
             QSet<NodePort>({NodePort{node.dmx, 1}, NodePort{node.dmx, 2}}));
}

void TestNodePatchMapper::nodeChangedRelinks()
{
    Node node(*m_mapper, "127.0.0.2");
    node.ports({{normal, 0, 3, 1}, {normal, 0, 4, 2}});
    const QList<LampPatchChannel*> three = patchMover(1, 3, 1);
    const QList<LampPatchChannel*> four = patchMover(2, 4, 1);
    QCOMPARE(m_mapper->nodePorts(four.first()), QSet<NodePort>({NodePort{node.dmx, 1}}));
    // Port 1 moves from universe 4 to 3: the mover in 3 gains a second port and the mover in 4
    // loses its only one.
    node.ports({{normal, 0, 3, 1}, {normal, 0, 3, 2}});
    for (LampPatchChannel* channel : three)
        QCOMPARE(m_mapper->nodePorts(channel),
                 QSet<NodePort>({NodePort{node.dmx, 0}, NodePort{node.dmx, 1}}));
    for (LampPatchChannel* channel : four)
        QVERIFY(m_mapper->nodePorts(channel).isEmpty());
    // Four channels times two ports, plus none for the other mover. The total was 4 + 4 = 8 before
    // the change too, so the loops above carry the proof.
    QCOMPARE(m_mapper->linkCount(), 8);
}

// Linking has to work from both sides: the patch finds a port recorded earlier, and a port
// recorded later finds channels patched earlier.
void TestNodePatchMapper::twoNodesSendingOneUniverse()
{
    Node first(*m_mapper, "127.0.0.2");
    Node second(*m_mapper, "127.0.0.3");
    first.ports({{normal, 0, 5, 1}});
    const QList<LampPatchChannel*> channels = patchMover(1, 5, 100);
    // A node heard after the patch is linked too.
    second.ports({{disabled, 0, 0, 1}, {normal, 0, 5, 2}});
    for (LampPatchChannel* channel : channels)
        QCOMPARE(m_mapper->nodePorts(channel),
                 QSet<NodePort>({NodePort{first.dmx, 0}, NodePort{second.dmx, 1}}));
}

void TestNodePatchMapper::unpatchRemovesEveryLink()
{
    Node first(*m_mapper, "127.0.0.2");
    Node second(*m_mapper, "127.0.0.3");
    first.ports({{normal, 0, 5, 1}, {normal, 0, 5, 2}});
    second.ports({{normal, 0, 5, 1}});
    patchMover(1, 5, 1);
    patchMover(2, 6, 1);
    // Four channels times three ports in universe 5. The mover in universe 6 has no port and adds
    // no link, yet its channels count as patched.
    QCOMPARE(m_mapper->linkCount(), 12);
    DebugLog log;
    m_show->lampDevice(1)->unpatch();
    // A 0 here needs a logged size; without one the helper returns -1.
    QCOMPARE(lastMappedSize(log), 0);
    QCOMPARE(m_mapper->linkCount(), 0);
    // What remains are the four channels of mover 2, which was not unpatched.
    QCOMPARE(m_mapper->patchedChannelCount(), 4);
}

// addNode() adds links without looking for existing ones, while nodeChanged() replaces the node's
// links. The second call of nodeChanged() therefore brings the doubled 8 back to 4.
void TestNodePatchMapper::addNodeTwiceDoublesNodeChangedDoesNot()
{
    Node node(*m_mapper, "127.0.0.2");
    node.ports({{normal, 0, 3, 1}});
    const QList<LampPatchChannel*> channels = patchMover(1, 3, 1);
    QCOMPARE(m_mapper->linkCount(), 4);
    m_mapper->nodeChanged(node.dmx);
    QCOMPARE(m_mapper->linkCount(), 4);
    m_mapper->addNode(node.dmx);
    QCOMPARE(m_mapper->linkCount(), 8);
    // The same port twice is one element of the set but two entries of the map.
    QCOMPARE(m_mapper->nodePorts(channels.first()).size(), 1);
    QCOMPARE(m_mapper->nodePortMap(channels.first()).size(), 2);
    m_mapper->nodeChanged(node.dmx);
    QCOMPARE(m_mapper->linkCount(), 4);
}

void TestNodePatchMapper::deletedNodeLeavesNoEntry()
{
    auto node = std::make_unique<Node>(*m_mapper, "127.0.0.2");
    node->ports({{normal, 0, 3, 1}, {normal, 0, 4, 2}});
    patchMover(1, 3, 1);
    QCOMPARE(m_mapper->linkCount(), 4);
    // Destroyed in mid-test, hence the unique_ptr. Both ports must be forgotten, also the one for
    // universe 4, which has no link yet; the patch into universe 4 below would find it.
    node.reset();
    QVERIFY(m_mapper->recordedPorts().isEmpty());
    QCOMPARE(m_mapper->linkCount(), 0);
    // The next patch does not touch the deleted node (ASan would tell).
    const QList<LampPatchChannel*> channels = patchMover(2, 4, 1);
    QCOMPARE(channels.size(), 4);
    QVERIFY(m_mapper->nodePorts(channels.first()).isEmpty());
}

void TestNodePatchMapper::removeNodeForgetsItsPorts()
{
    Node node(*m_mapper, "127.0.0.2");
    node.ports({{normal, 0, 3, 1}});
    const QList<LampPatchChannel*> channels = patchMover(1, 3, 1);
    // Unlike in the test above, the node object lives on; the call alone has to clear its ports
    // and links.
    m_mapper->removeNode(node.dmx);
    QVERIFY(m_mapper->recordedPorts().isEmpty());
    QCOMPARE(m_mapper->linkCount(), 0);
    QVERIFY(m_mapper->nodePorts(channels.first()).isEmpty());
}

// Panels that hold a channel drop it on the notice; the channel is still in its slot then.
void TestNodePatchMapper::removalIsAnnouncedWhileTheChannelIsWhole()
{
    Node node(*m_mapper, "127.0.0.2");
    node.ports({{normal, 0, 3, 1}});
    const QList<LampPatchChannel*> channels = patchMover(1, 3, 1);
    QList<LampPatchChannel*> announced;
    // The lambda holds announced by reference, so the channels have to go while this function
    // runs. After clear() none is left for cleanup to announce.
    connect(m_mapper.get(), &NodePatchMapper::lampPatchChannelAboutToBeRemoved, this,
            [&](LampPatchChannel* channel) {
                announced << channel;
                QCOMPARE(m_show->patchUniverse(3)->channelAt(quint16(channel->slot())), channel);
                QCOMPARE(m_mapper->nodePorts(channel).size(), 1);
            });
    m_show->clear();
    QCOMPARE(announced.size(), channels.size());
    // The channels are gone by now; contains() compares addresses and does not follow them.
    // Together with the equal sizes this means one notice for each channel.
    for (LampPatchChannel* channel : channels)
        QVERIFY(announced.contains(channel));
    QCOMPARE(m_mapper->linkCount(), 0);
}

// The mapper needs no widgets, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestNodePatchMapper)
#include "tst_nodepatchmapper.moc"
