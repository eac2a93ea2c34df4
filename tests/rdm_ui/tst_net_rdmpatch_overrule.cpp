// The patch window's overrule against the simulated node of the maker at 127.0.0.2 (product 8,
// four ports), reached as the program does: a discovered peer whose DMX node is connected. The
// node records every frame; the window locks and levels only when asked and releases only its
// own locks.
#include "DmxPort.h"
#include "NetworkDeviceData.h"
#include "OrvinetDetect.h"
#include "RdmPatchWidget.h"
#include "RdmSlotFixture.h"
#include "SimulatedNode.h"
#include "ZarbDmxNode.h"
#include "ZarbNode.h"

#include <QGroupBox>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Opens the patch window on devices behind a live connection to a simulated node and compares the
// lock and level frames that the node recorded. Before each test init() builds the node and a
// connected peer; device() then adds RDM devices to that peer, together with the fixture that
// holds their registry and controller. The helpers below reduce recorded frames to ports, channels
// and values. Outlets count from 1 and the ports in frames from 0, so outlet 2 appears as port 1.
// Tests that expect no frames wait a fixed time, as there is no event to wait for.
const QHostAddress nodeAddress(QStringLiteral("127.0.0.2"));

struct LockFrame
{
    quint8 port = 0;
    // Stays 0 for a 0x0204 frame, which has no force byte.
    quint8 force = 0;
    QList<quint16> channels;
    // Parallel to channels: entry i belongs to channel i, as a lock code in a 0x0202 frame and as
    // a level in a 0x0204 frame.
    QList<quint8> values;
};

quint16 be16(const QByteArray& bytes, int at)
{
    // The quint8 casts keep a byte above 0x7F from being sign-extended where char is signed: 01 F4
    // has to give 500. Both bytes must lie inside the array.
    return quint16((quint8(bytes[at]) << 8) | quint8(bytes[at + 1]));
}

// 0x0202: port, count, force, channels, codes; 0x0204: port, count, channels, levels.
LockFrame parse(const SimulatedNode::Frame& frame)
{
    const QByteArray p = frame.payload();
    LockFrame result;
    result.port = quint8(p[0]);
    const int n = be16(p, 1);
    // Offset of the channel list, one byte later in a 0x0202 frame because of the force byte. All
    // channels precede all values: with 13 channels the list starts at 4 and the codes at 4 + 26 =
    // 30.
    const int first = frame.type() == 0x0202 ? 4 : 3;
    if (frame.type() == 0x0202)
        result.force = quint8(p[3]);
    for (int i = 0; i < n; ++i) {
        result.channels << be16(p, first + 2 * i);
        result.values << quint8(p[first + 2 * n + i]);
    }
    return result;
}

QList<SimulatedNode::Frame> ofTypes(const QList<SimulatedNode::Frame>& frames)
{
    // The order of arrival is kept, which lets the tests assert that the lock comes before the
    // level.
    QList<SimulatedNode::Frame> found;
    for (const SimulatedNode::Frame& f : frames) {
        if (f.type() == 0x0202 || f.type() == 0x0204)
            found.append(f);
    }
    return found;
}

QList<quint16> range(int first, int last)
{
    // Both ends are included, so range(500, 512) gives 13 channels; a last below first gives an
    // empty list.
    QList<quint16> channels;
    for (int c = first; c <= last; ++c)
        channels << quint16(c);
    return channels;
}

} // namespace

class TestNetRdmPatchOverrule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
        QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor tst_net_rdmpatch_overrule"));
    }

    void init()
    {
        // offSendsNothing stores no overrule setting and relies on this clearing to remove the one
        // left by another test.
        QSettings().clear();
        m_sim = std::make_unique<SimulatedNode>();
        QVERIFY(m_sim->start(nodeAddress.toString(), 8, 2, 60000));
        m_network = std::make_unique<NetworkDeviceData>();
        const quint8 mac[6] = {0x02, 0x4b, 0x56, 0x00, 0x04, 0x02};
        const OrvinetDetect record = OrvinetRecord::make(0x07, 2, 2, 8, nodeAddress.toIPv4Address(), mac);
        m_network->processOrvinetDetect(record, nodeAddress);
        m_network->processOrvinetDetect(record, nodeAddress);
        QVERIFY(peer());
        // The connection is awaited at both ends, first in the program's peer and then in the
        // simulator, before frames are counted.
        QTRY_VERIFY_WITH_TIMEOUT(peer()->node() && peer()->node()->isConnected(), 5000);
        QVERIFY(m_sim->waitForConnected(5000));
        QVERIFY(peer()->node()->dmxNode());
        QCOMPARE(peer()->node()->dmxNode()->portCount(), quint8(4));
        // Drops what was recorded while connecting, so each test counts from an empty list.
        m_sim->clearFrames();
    }

    void cleanup()
    {
        // The order matters: the devices in the fixture were built on a peer of the network, so
        // the fixture goes first, then the network, and the simulator last.
        m_rig.reset();
        m_network.reset();
        m_sim.reset();
    }

    // Overrule on at level 25, a device at outlet 2, start 500, footprint 20: the 13 channels
    // 500-512 of port 1 are locked with force and levelled; closing releases exactly those.
    void locksAndReleasesOwnChannels()
    {
        QSettings().setValue(QStringLiteral("RdmPatchWidget/OverRule"), true);
        // Twenty slots from 500 would run to 519; a universe ends at 512, so 13 channels remain.
        QList<RdmDevice*> devices{device(2, 500, 20)};
        auto widget = std::make_unique<RdmPatchWidget>(devices, &m_rig->control);
        QVERIFY(m_sim->waitForFrames(2, 5000));
        QList<SimulatedNode::Frame> frames = ofTypes(m_sim->frames());
        QCOMPARE(frames.size(), 2);
        QCOMPARE(frames.at(0).type(), quint16(0x0202));
        LockFrame lock = parse(frames.at(0));
        QCOMPARE(lock.port, quint8(1));
        QCOMPARE(lock.force, quint8(1));
        QCOMPARE(lock.channels, range(500, 512));
        QCOMPARE(lock.values, QVector<quint8>(13, 1).toList());
        QCOMPARE(frames.at(1).type(), quint16(0x0204));
        const LockFrame level = parse(frames.at(1));
        QCOMPARE(level.port, quint8(1));
        QCOMPARE(level.channels, range(500, 512));
        // The test stores no level, so 25 is what the window uses when the settings hold none.
        QCOMPARE(level.values, QVector<quint8>(13, 25).toList());
        QCOMPARE(widget->overruleChannels(peer()->node()->dmxNode(), 2), range(500, 512));

        m_sim->clearFrames();
        // Destroying the window is what triggers the release, seen as code 2 with force 0.
        widget.reset();
        QVERIFY(m_sim->waitForFrames(1, 5000));
        frames = ofTypes(m_sim->frames());
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames.at(0).type(), quint16(0x0202));
        lock = parse(frames.at(0));
        QCOMPARE(lock.port, quint8(1));
        QCOMPARE(lock.force, quint8(0));
        QCOMPARE(lock.channels, range(500, 512));
        QCOMPARE(lock.values, QVector<quint8>(13, 2).toList());
    }

    // Overrule off: nothing at opening, on the identify acknowledgement or at closing; a lock
    // another controller holds stays its own.
    void offSendsNothing()
    {
        // The foreign lock is on port 1, channel 500, which is the first channel the device below
        // would claim.
        QVERIFY(m_sim->command(QStringLiteral("lockowner 1 500 127.0.0.9")));
        RdmDevice* dev = device(2, 500, 20);
        QList<RdmDevice*> devices{dev};
        {
            // The inner block destroys the window before the second wait, so frames sent on
            // closing would be counted as well.
            RdmPatchWidget widget(devices, &m_rig->control);
            dev->setIdentify(1);
            QTest::qWait(300);
        }
        QTest::qWait(500);
        QCOMPARE(ofTypes(m_sim->frames()).size(), 0);
        ZarbDmxNode* dmx = peer()->node()->dmxNode();
        // The spy exists before the request goes out, so the reply cannot be missed.
        QSignalSpy locks(dmx, &ZarbDmxNode::getChannelLocksHandled);
        QVERIFY(dmx->requestChannelLocks(1));
        QVERIFY(locks.wait(5000));
        QCOMPARE(dmx->port(1)->lockOwner(500), QHostAddress(QStringLiteral("127.0.0.9")).toIPv4Address());
    }

    // A device update adds its new channels and locks exactly those; one that adds none sends
    // nothing.
    void updateLocksOnlyWhatItAdds()
    {
        QSettings().setValue(QStringLiteral("RdmPatchWidget/OverRule"), true);
        RdmDevice* dev = device(1, 10, 2);
        QList<RdmDevice*> devices{dev};
        RdmPatchWidget widget(devices, &m_rig->control);
        QVERIFY(m_sim->waitForFrames(2, 5000));
        m_sim->clearFrames();
        // Causes a device update that leaves the channels as they were.
        dev->setIdentify(1);
        QTest::qWait(300);
        QCOMPARE(ofTypes(m_sim->frames()).size(), 0);
        // The device moves from 10-11 to 11-12. Channel 11 is already held, so only 12 is new, and
        // the two frames expected are its lock and its level.
        dev->setDmxStartAddress(11);
        QVERIFY(m_sim->waitForFrames(2, 5000));
        const QList<SimulatedNode::Frame> frames = ofTypes(m_sim->frames());
        QCOMPARE(frames.size(), 2);
        QCOMPARE(parse(frames.at(0)).channels, QList<quint16>{12});
        QCOMPARE(parse(frames.at(0)).port, quint8(0));
        QCOMPARE(parse(frames.at(1)).channels, QList<quint16>{12});
    }

    // A device without a DMX start address holds no channel.
    void noAddressHoldsNothing()
    {
        QSettings().setValue(QStringLiteral("RdmPatchWidget/OverRule"), true);
        // RDM uses 0xFFFF as the start address of a device that has none, so it must not be taken
        // as a channel number.
        QList<RdmDevice*> devices{device(1, 0xFFFF, 8)};
        {
            RdmPatchWidget widget(devices, &m_rig->control);
            QVERIFY(widget.overruleChannels(peer()->node()->dmxNode(), 1).isEmpty());
        }
        QTest::qWait(500);
        QCOMPARE(ofTypes(m_sim->frames()).size(), 0);
    }

    // An outlet the node does not have takes no part.
    void outletOutsideTheNode()
    {
        QSettings().setValue(QStringLiteral("RdmPatchWidget/OverRule"), true);
        // init() has verified four ports, so outlet 5 is the first one beyond the node.
        QList<RdmDevice*> devices{device(5, 1, 8)};
        {
            RdmPatchWidget widget(devices, &m_rig->control);
            auto* box = widget.findChild<QGroupBox*>(QStringLiteral("levelBox"));
            // The box opens ticked, so going off and on again makes two real changes, each a
            // chance to send something.
            box->setChecked(false);
            box->setChecked(true);
        }
        QTest::qWait(500);
        QCOMPARE(ofTypes(m_sim->frames()).size(), 0);
    }

    // The node goes while the window is open: it drops out, nothing is sent to it.
    void nodeReplacedWhileOpen()
    {
        QSettings().setValue(QStringLiteral("RdmPatchWidget/OverRule"), true);
        QList<RdmDevice*> devices{device(2, 1, 4)};
        auto widget = std::make_unique<RdmPatchWidget>(devices, &m_rig->control);
        QVERIFY(m_sim->waitForFrames(2, 5000));
        m_sim->clearFrames();
        // takeNode() hands the node over, and deleting it here leaves the open window without it.
        // The toggles, the address change and the closing then each try a path that could still
        // use the old node.
        delete peer()->takeNode();
        auto* box = widget->findChild<QGroupBox*>(QStringLiteral("levelBox"));
        box->setChecked(false);
        box->setChecked(true);
        devices.first()->setDmxStartAddress(100);
        widget.reset();
        QTest::qWait(300);
        QCOMPARE(ofTypes(m_sim->frames()).size(), 0);
    }

private:
    NetworkPeer* peer() const { return m_network->findPeer(nodeAddress); }

    RdmDevice* device(quint8 outlet, quint16 start, quint16 footprint)
    {
        // The fixture is made on first use, so a test has to call device() before it touches
        // m_rig.
        if (!m_rig)
            m_rig = std::make_unique<RdmSlotFixture>();
        // The counter is static and runs on across the tests, so UIDs do not repeat until the byte
        // has wrapped round after 256 calls. The text and the byte array must describe the same
        // UID.
        static quint8 next = 0x40;
        const quint8 last = next++;
        const quint8 bytes[6] = {0x7F, 0xF7, 0, 0, 1, last};
        const QString text = QStringLiteral("7f:f7:00:00:01:%1").arg(last, 2, 16, QLatin1Char('0'));
        auto* dev = new RdmDevice(peer(), outlet, 0, text, bytes, nullptr, &m_rig->catalogue);
        m_rig->registry.addDevice(text, dev);
        dev->setDmxFootprint(footprint);
        dev->setDmxStartAddress(start);
        return dev;
    }

    // Members are destroyed in reverse order of declaration, which matches the order in cleanup().
    std::unique_ptr<SimulatedNode> m_sim;
    std::unique_ptr<NetworkDeviceData> m_network;
    std::unique_ptr<RdmSlotFixture> m_rig;
};

QTEST_MAIN(TestNetRdmPatchOverrule)
#include "tst_net_rdmpatch_overrule.moc"
