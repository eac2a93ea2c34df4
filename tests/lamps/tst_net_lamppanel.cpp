// The lamp control panel against two simulated nodes on loopback (127.0.0.2 and 127.0.0.3, both
// outputting universes 1 and 2 on ports 0 and 1): strips and tabs, the opening lock check, the
// force question, locking, levels, moves, release, time-outs, and fixtures and nodes that leave
// while a panel is open.
#include "ChannelItemSlider.h"
#include "DmxPort.h"
#include "LampDevice.h"
#include "LampDeviceControlWidget.h"
#include "LampPatchChannel.h"
#include "NodePatchMapper.h"
#include "ShowData.h"
#include "ZarbDmxNode.h"
#include "ZarbNode.h"

#include "DisplayStyle.h"
#include "LampNodeFrames.h"
#include "ScreenshotSupport.h"
#include "SimulatedNode.h"
#include "TestLampLibrary.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A DMX node with its own socket thread, talking to a simulated node over loopback, wired to the
// patch mapper.
struct Connection
{
    // Attaches the node first and then passes on its port changes, so the mapper hears of every
    // port that is reported later. The mapper has to outlive the connection.
    Connection(const QString& address, NodePatchMapper& mapper)
        : node(QHostAddress(address), 8, 2, true), dmx(new ZarbDmxNode(nullptr, 4))
    {
        dmx->attachNode(&node);
        QObject::connect(dmx, &ZarbDmxNode::nodeOutputPortDataChanged, &mapper,
                         &NodePatchMapper::nodeChanged);
    }
    // dmx goes first, while the node attached to it still exists; the members are destroyed only
    // after this body has run.
    ~Connection() { delete dmx; }
    // Returns true once the socket is connected and the output ports have been reported. Each of
    // the two steps may take up to 5 seconds, and the event loop runs meanwhile so that signals
    // from the node's thread are delivered.
    bool connectNode()
    {
        emit node.connectSocket();
        QElapsedTimer clock;
        clock.start();
        while (!node.isConnected() && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!node.isConnected())
            return false;
        // The spy is set up before the request goes out, so the answer cannot slip past between
        // the two.
        QSignalSpy ports(dmx, &ZarbDmxNode::nodeOutputPortDataChanged);
        return dmx->requestNodeInfo() && ports.wait(5000);
    }
    ZarbNode node;
    // Owned by this struct and deleted in its destructor.
    ZarbDmxNode* dmx;
};

using LampNodeFrames::Frame;
using LampNodeFrames::levelsSent;
using LampNodeFrames::ofType;

// The requests a simulated node recorded, decoded.
QList<Frame> decoded(SimulatedNode& sim)
{
    QList<Frame> frames;
    for (const SimulatedNode::Frame& raw : sim.frames())
        frames << LampNodeFrames::decode(raw.bytes);
    return frames;
}

// The strip's checkable frame. Its check mark is the lock state: checked means that the strip's
// channels are locked for this panel.
QGroupBox* box(ChannelItemSlider* slider)
{
    return slider->findChild<QGroupBox*>("sliderBox");
}

// Name indexes in the test library's "ChanNameType".
constexpr int dimmer = 0;
// These numbers are also the keys of the panel's sliders(), so they must follow the order of the
// names in the test library.
constexpr int pan = 1;
constexpr int tilt = 2;
} // namespace

// Every test gets fresh nodes, a fresh mapper and an empty show from init(), then adds its
// fixtures and builds a panel. The simulated nodes record the requests they receive, and most
// checks compare those frames with what the panel shows.
class TestNetLampPanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void stripsLandOnTheirTabs();
    void openingCheckAsksEveryPort();
    void foreignLockAsksForForce_data();
    void foreignLockAsksForForce();
    void lockLevelsAndMove();
    void releaseAllUnchecksFirst();
    void silentNodeEndsTheCheckDisabled();
    void unansweredLockLeavesTheStripUnlocked();
    void universeWithoutNodeSendsNothing();
    void idleUniversesNamedInThePanel_data();
    void idleUniversesNamedInThePanel();
    void fixtureWithoutPatchSaysWhy_data();
    void fixtureWithoutPatchSaysWhy();
    void leavingWhileABatchRuns_data();
    void leavingWhileABatchRuns();
    void screenshots();

private:
    // Two movers at universe 1, addresses 1 and 11 (dimmer, 16-bit pan, tilt).
    void addMovers(quint64 universe = 1);
    // Builds a panel over all fixtures now in the show, so fixtures have to be added before this
    // is called.
    std::unique_ptr<LampDeviceControlWidget> makePanel();
    // Starts the opening lock check and returns whether the tabs became enabled, which is the sign
    // that the check has passed.
    bool openPanel(LampDeviceControlWidget& panel);

    std::unique_ptr<QTemporaryDir> m_library;
    std::unique_ptr<NodePatchMapper> m_mapper;
    std::unique_ptr<ShowData> m_show;
    std::unique_ptr<SimulatedNode> m_sims[2];
    std::unique_ptr<Connection> m_nodes[2];
    // Gets one entry each time the panel asks whether to force a lock, so its size is the number
    // of questions.
    QStringList m_questions;
    // What the replaced question answers. Yes unless a test sets it otherwise before opening the
    // panel.
    bool m_answer = true;
};

void TestNetLampPanel::initTestCase()
{
    // QSettings builds its default location from these two names, so the test keeps its settings
    // apart from those of other programs.
    QCoreApplication::setOrganizationName("Korvale");
    QCoreApplication::setApplicationName("OrviNet Monitor tst_net_lamppanel");
    // These waits are static and so apply to every panel and strip in this run. They have to stay
    // well below the 5 seconds the tests wait, or a time-out under test could not be told from a
    // test that gave up.
    ChannelItemSlider::lockWaitMs = 1500;
    LampDeviceControlWidget::lockCheckWaitMs = 1500;
    LampDeviceControlWidget::requestWaitMs = 1000;
}

void TestNetLampPanel::init()
{
    m_library = std::make_unique<QTemporaryDir>();
    QVERIFY(TestLampLibrary::write(m_library->path()));
    m_mapper = std::make_unique<NodePatchMapper>();
    m_show = TestLampLibrary::makeShow();
    // The show keeps working with this mapper, so the mapper must exist before it and, as
    // cleanup() takes care of, longer than it.
    m_show->setNodePatchMapper(m_mapper.get());
    const char* addresses[] = {"127.0.0.2", "127.0.0.3"};
    for (int i = 0; i < 2; ++i) {
        m_sims[i] = std::make_unique<SimulatedNode>();
        QVERIFY(m_sims[i]->start(addresses[i], 8, 2));
        QVERIFY(m_sims[i]->command("detect off"));
        m_nodes[i] = std::make_unique<Connection>(addresses[i], *m_mapper);
        QVERIFY(m_nodes[i]->connectNode());
        // Drops the requests made while connecting, so that a test counts only the frames its own
        // panel caused.
        m_sims[i]->clearFrames();
    }
    // Two nodes with two output ports each. With fewer, some universe would have no node yet and
    // the panel's checks would depend on timing.
    QCOMPARE(m_mapper->recordedPorts().size(), 4);
    m_questions.clear();
    m_answer = true;
}

void TestNetLampPanel::cleanup()
{
    // The order matters: the show and the connections both use the mapper, so it goes last, and
    // the connections close before the simulated nodes they talk to.
    m_show.reset();
    for (auto& node : m_nodes)
        node.reset();
    for (auto& sim : m_sims)
        sim.reset();
    m_mapper.reset();
}

// Both movers have the same type and universe and start 10 addresses apart: fixture 1 at 1 + 10 *
// 0 = 1, fixture 2 at 1 + 10 * 1 = 11. The frames count channels from 0, so the pan of the first
// is at 2 and 3, that of the second at 12 and 13.
void TestNetLampPanel::addMovers(quint64 universe)
{
    const QString main = TestLampLibrary::moverMain(m_library->path());
    QVERIFY(m_show->insertLampType("Acme", main));
    for (int id = 1; id <= 2; ++id) {
        QCOMPARE(m_show->addLampDevice(main, id, nullptr, false), id);
        QList<PatchPosition> starts{{universe, quint16(1 + 10 * (id - 1))}};
        PatchPosition running = starts.first();
        QCOMPARE(m_show->patchLampDevice(m_show->lampDevice(id), starts, running, false), 0);
    }
}

std::unique_ptr<LampDeviceControlWidget> TestNetLampPanel::makePanel()
{
    auto panel = std::make_unique<LampDeviceControlWidget>();
    panel->setNodePatchMapper(m_mapper.get());
    panel->setLampCategories(&TestLampLibrary::expectedCategories());
    // 0x7F000001 is 127.0.0.1. It stands in for the address of the real network interface, and the
    // foreign lock owner in these tests has a different one.
    panel->setInterfaceIpv4([] { return quint32(0x7F000001); });
    // Answers in place of a dialog, which would block the test waiting for a click. The answer is
    // read when the question comes, so m_answer can be set at any time before that.
    panel->setForceQuestion([this](QWidget*) {
        m_questions << "force";
        return m_answer;
    });
    for (int id : m_show->lampDeviceIds())
        panel->addLampDevice(m_show->lampDevice(id));
    return panel;
}

bool TestNetLampPanel::openPanel(LampDeviceControlWidget& panel)
{
    panel.startLockCheck();
    auto* tabs = panel.findChild<QTabWidget*>("tabWidget");
    QElapsedTimer clock;
    clock.start();
    // There is no early way out for a refused or failed check: in that case the loop runs its full
    // 5 seconds and the function returns false.
    while (!tabs->isEnabled() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return tabs->isEnabled();
}

void TestNetLampPanel::stripsLandOnTheirTabs()
{
    addMovers();
    auto panel = makePanel();
    const QHash<int, ChannelItemSlider*> strips = panel->sliders();
    // Both fixtures share one strip for each channel name, so two movers with dimmer, pan and tilt
    // give three strips and not six.
    QCOMPARE(strips.size(), 3);
    QCOMPARE(strips.value(dimmer)->channels().size(), 2);
    // Pan is 16 bits wide and takes two channels in each mover, so two movers make four; dimmer
    // and tilt have one channel each.
    QCOMPARE(strips.value(pan)->channels().size(), 4);
    QCOMPARE(strips.value(tilt)->channels().size(), 2);
    QCOMPARE(strips.value(pan)->title(), QString("Pan"));
    auto* intensity = panel->findChild<QWidget*>("intensityStrips");
    auto* position = panel->findChild<QWidget*>("positionStrips");
    QCOMPARE(strips.value(dimmer)->parentWidget(), intensity);
    QCOMPARE(strips.value(pan)->parentWidget(), position);
    QCOMPARE(strips.value(tilt)->parentWidget(), position);
    // isHidden() is used because the panel is never shown here. isVisible() would be false for
    // every child, whatever the strip had chosen.
    QVERIFY(!strips.value(pan)->findChild<QSpinBox*>("spinBox16Bit")->isHidden());
    QVERIFY(strips.value(dimmer)->findChild<QSpinBox*>("spinBox16Bit")->isHidden());
    auto* tabs = panel->findChild<QTabWidget*>("tabWidget");
    QCOMPARE(tabs->count(), 6);
    QCOMPARE(tabs->tabText(0), QString("Intensity"));
    QCOMPARE(tabs->tabText(5), QString("Macro"));
    for (int i = 0; i < 6; ++i)
        QVERIFY(!tabs->tabIcon(i).isNull());
    QCOMPARE(tabs->tabPosition(), QTabWidget::West);
}

void TestNetLampPanel::openingCheckAsksEveryPort()
{
    addMovers();
    auto panel = makePanel();
    QVERIFY(openPanel(*panel));
    QCOMPARE(panel->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(m_questions.isEmpty());
    for (auto& sim : m_sims) {
        // All the fixtures' channels lie on one universe, which both nodes put out on port 0. Each
        // node is therefore asked exactly once, however many strips there are.
        const QList<Frame> asks = ofType(decoded(*sim), 0x0201);
        QCOMPARE(asks.size(), 1);
        QCOMPARE(asks.first().port, quint8(0));
    }
}

void TestNetLampPanel::foreignLockAsksForForce_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestNetLampPanel::foreignLockAsksForForce()
{
    QFETCH(bool, answer);
    addMovers();
    // Only the second node reports a lock held by another address. One such node is enough to
    // bring up the question.
    QVERIFY(m_sims[1]->command("lockowner 0 2 127.0.0.9"));
    m_answer = answer;
    auto panel = makePanel();
    QCOMPARE(openPanel(*panel), answer);
    // Asked once for the whole panel, not once for each node or channel.
    QCOMPARE(m_questions.size(), 1);
    QCOMPARE(panel->forceLock(), answer);
    if (!answer) {
        QVERIFY(!panel->findChild<QTabWidget*>("tabWidget")->isEnabled());
        return;
    }
    // Called by name through the meta-object, which reaches the slot even where the class does not
    // make it public. As the panel lives in this thread, the slot has finished when the call
    // returns.
    QMetaObject::invokeMethod(panel.get(), "lockSlider",
                              Q_ARG(ChannelItemSlider*, panel->sliders().value(dimmer)));
    QVERIFY(QTest::qWaitFor([&] { return box(panel->sliders().value(dimmer))->isChecked(); }, 5000));
    QMetaObject::invokeMethod(panel.get(), "releaseAll");
    // Gives the release requests time to reach the simulated nodes before their frames are read.
    QTest::qWait(200);
    for (auto& sim : m_sims) {
        const QList<Frame> locks = ofType(decoded(*sim), 0x0202);
        // At least one lock and one release for each node. Both have to carry the force flag,
        // since the user's yes covers everything the panel sends later.
        QVERIFY(locks.size() >= 2);
        for (const Frame& f : locks)
            QCOMPARE(f.force, quint8(1));
    }
}

void TestNetLampPanel::lockLevelsAndMove()
{
    addMovers();
    // The nodes hold levels for both movers' pan: 0x12 (byte index 1) and 0x34 (byte index 2).
    for (auto& node : m_nodes)
        QVERIFY(node->dmx->setChannelLevels(0, {0x12, 0x34, 0x12, 0x34}, {2, 3, 12, 13}));
    auto panel = makePanel();
    QVERIFY(openPanel(*panel));
    for (auto& sim : m_sims)
        sim->clearFrames();
    ChannelItemSlider* strip = panel->sliders().value(pan);
    QMetaObject::invokeMethod(panel.get(), "lockSlider", Q_ARG(ChannelItemSlider*, strip));
    QVERIFY(QTest::qWaitFor([&] { return box(strip)->isChecked(); }, 5000));
    // Channel 2 holds 0x12 and goes to bits 8 to 15, channel 3 holds 0x34 and goes to bits 16 to
    // 23, which makes 0x341200. The lowest byte stays 0 because a 16-bit pan has no third channel.
    QCOMPARE(strip->value(), 0x341200);
    // The 16-bit box shows the upper two bytes of the same value: 0x341200 >> 8 is 0x3412.
    QCOMPARE(strip->findChild<QSpinBox*>("spinBox16Bit")->value(), 0x3412);
    for (auto& sim : m_sims) {
        const QList<Frame> frames = decoded(*sim);
        const QList<Frame> locks = ofType(frames, 0x0202);
        QCOMPARE(locks.size(), 1);
        QList<quint16> channels = locks.first().channels;
        // Sorted first, as the test does not prescribe the order of channels within a request,
        // only that all four are there.
        std::sort(channels.begin(), channels.end());
        QCOMPARE(channels, QList<quint16>({2, 3, 12, 13}));
        // One value for each channel: 1 locks it, and a release sends 2 in the same kind of frame.
        QCOMPARE(locks.first().values, QList<quint8>({1, 1, 1, 1}));
        QCOMPARE(ofType(frames, 0x0203).size(), 1);
        sim->clearFrames();
    }

    // 0xABCD00 splits into 0xAB for channels 3 and 13 and 0xCD for channels 2 and 12. The last
    // byte belongs to no channel of this fixture and is not sent. Both nodes must get the same
    // levels.
    strip->findChild<QSpinBox*>("spinBox24Bit")->setValue(0xABCD00);
    for (auto& sim : m_sims) {
        QVERIFY(sim->waitForFrames(1, 5000));
        const QMap<quint16, quint8> levels = levelsSent(decoded(*sim), 0);
        QCOMPARE(levels.value(2), quint8(0xCD));
        QCOMPARE(levels.value(3), quint8(0xAB));
        QCOMPARE(levels.value(12), quint8(0xCD));
        QCOMPARE(levels.value(13), quint8(0xAB));
    }
}

void TestNetLampPanel::releaseAllUnchecksFirst()
{
    addMovers();
    auto panel = makePanel();
    QVERIFY(openPanel(*panel));
    QMetaObject::invokeMethod(panel.get(), "lockAll");
    // The locks are confirmed strip by strip as the nodes answer, so the wait ends only when no
    // strip is left unchecked.
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (ChannelItemSlider* strip : panel->sliders())
                if (!box(strip)->isChecked())
                    return false;
            return true;
        },
        5000));
    for (auto& sim : m_sims)
        sim->clearFrames();
    // The call runs directly and no event loop turns before the strips are checked, so an
    // unchecking that waited for a node's answer would be noticed.
    QMetaObject::invokeMethod(panel.get(), "releaseAll");
    // Every strip was unchecked before any request left.
    for (ChannelItemSlider* strip : panel->sliders())
        QVERIFY(!box(strip)->isChecked());
    for (auto& sim : m_sims) {
        QVERIFY(sim->waitForFrames(1, 5000));
        const QList<Frame> releases = ofType(decoded(*sim), 0x0202);
        // The strips are gathered into one request for each node: 2 dimmer, 4 pan and 2 tilt
        // channels make the 8 that are expected, each with the value 2 for release.
        QCOMPARE(releases.size(), 1);
        QCOMPARE(releases.first().channels.size(), 8);
        QCOMPARE(releases.first().values, QList<quint8>({2, 2, 2, 2, 2, 2, 2, 2}));
    }
}

void TestNetLampPanel::silentNodeEndsTheCheckDisabled()
{
    addMovers();
    // One of the two nodes falls silent before the panel opens. The other still answers, so this
    // shows that a single missing answer keeps the tabs off.
    QVERIFY(m_sims[0]->command("silent"));
    auto panel = makePanel();
    QVERIFY(!openPanel(*panel));
    // The waiting cursor has to go even though the check failed; otherwise the panel would look
    // busy for good.
    QTRY_COMPARE_WITH_TIMEOUT(panel->cursor().shape(), Qt::ArrowCursor, 5000);
    QVERIFY(!panel->findChild<QTabWidget*>("tabWidget")->isEnabled());
}

void TestNetLampPanel::unansweredLockLeavesTheStripUnlocked()
{
    addMovers();
    auto panel = makePanel();
    QVERIFY(openPanel(*panel));
    // Silenced only after the opening check has passed, so that the lock request is the first one
    // to go unanswered.
    QVERIFY(m_sims[1]->command("silent"));
    ChannelItemSlider* strip = panel->sliders().value(dimmer);
    // setChecked() does not emit clicked(), so the signal is sent by hand afterwards. Together
    // they do what a mouse click on the frame does.
    box(strip)->setChecked(true);
    emit box(strip)->clicked(true);
    QCOMPARE(strip->cursor().shape(), Qt::BusyCursor);
    // The strip gives up after lockWaitMs, set to 1500 ms for this run, and must then drop the
    // check mark it took in advance.
    QTRY_COMPARE_WITH_TIMEOUT(strip->cursor().shape(), Qt::ArrowCursor, 5000);
    QVERIFY(!box(strip)->isChecked());
}

void TestNetLampPanel::universeWithoutNodeSendsNothing()
{
    // The simulated nodes put out universes 1 and 2 only, so nothing on universe 7 has a node to
    // talk to.
    addMovers(7);
    auto panel = makePanel();
    QVERIFY(!openPanel(*panel));
    QMetaObject::invokeMethod(panel.get(), "lockAll");
    QMetaObject::invokeMethod(panel.get(), "releaseAll");
    // Leaves time for a wrongly sent request to arrive and be recorded; without the wait the loop
    // below could pass too early.
    QTest::qWait(300);
    // Nothing of locks or levels went out (the connection's own requests may).
    for (auto& sim : m_sims) {
        for (const Frame& f : decoded(*sim))
            QVERIFY2(f.type < 0x0201 || f.type > 0x0204, qPrintable(QString::number(f.type, 16)));
    }
}

// A fixture on a universe that no OrviNet node carries (another maker's Art-Net node, say): the
// panel says why it stays idle and what drives that universe instead.
void TestNetLampPanel::idleUniversesNamedInThePanel_data()
{
    QTest::addColumn<quint64>("first");
    QTest::addColumn<quint64>("second");
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("opens"); // a node answers the opening check
    const QString one = "This panel drives fixtures through OrviNet nodes only; a DMX generator's control "
                        "panel drives that universe.";
    QTest::newRow("both carried") << quint64(1) << quint64(2) << QString() << true;
    QTest::newRow("none carried") << quint64(7) << quint64(7)
                                  << "Idle: no OrviNet node carries universe 7.\n" + one << false;
    QTest::newRow("one carried") << quint64(1) << quint64(9)
                                 << "Idle: no OrviNet node carries universe 9.\n" + one << true;
    // The higher universe is given to the first fixture on purpose: the note has to list 9 before
    // 12, in order of universe and not of fixture. With two of them the advice also changes to
    // "those universes".
    QTest::newRow("two not carried")
        << quint64(12) << quint64(9)
        << "Idle: no OrviNet node carries universe 9; no OrviNet node carries universe 12.\nThis panel "
           "drives fixtures through OrviNet nodes only; a DMX generator's control panel drives those "
           "universes."
        << false;
}

void TestNetLampPanel::idleUniversesNamedInThePanel()
{
    QFETCH(quint64, first);
    QFETCH(quint64, second);
    QFETCH(QString, note);
    QFETCH(bool, opens);
    const QString main = TestLampLibrary::moverMain(m_library->path());
    QVERIFY(m_show->insertLampType("Acme", main));
    // Indexed by id - 1, so fixture 1 goes to the first column's universe and fixture 2 to the
    // second's, again at addresses 1 and 11.
    const quint64 universes[] = {first, second};
    for (int id = 1; id <= 2; ++id) {
        QCOMPARE(m_show->addLampDevice(main, id, nullptr, false), id);
        QList<PatchPosition> starts{{universes[id - 1], quint16(1 + 10 * (id - 1))}};
        PatchPosition running = starts.first();
        QCOMPARE(m_show->patchLampDevice(m_show->lampDevice(id), starts, running, false), 0);
    }
    auto panel = makePanel();
    panel->resize(533, 368);
    // The label's isVisible() is true only when the panel around it is shown as well, so the panel
    // has to be on screen before that check.
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    auto* label = panel->findChild<QLabel*>("idleLabel");
    QVERIFY(label);
    const bool carried = note.isEmpty();
    QCOMPARE(openPanel(*panel), opens);
    QCOMPARE(label->isVisible(), !carried);
    QCOMPARE(label->text(), note);
    // Idle, Lock and Release would send nothing: they are off. One universe carried is enough.
    QCOMPARE(panel->findChild<QPushButton*>("lockButton")->isEnabled(), opens);
    QCOMPARE(panel->findChild<QPushButton*>("releaseButton")->isEnabled(), opens);
    // Only the row without any carried universe starts with 7, so the picture is taken once and
    // shows the fully idle panel.
    if (first == 7)
        saveScreenshot(panel.get(), QStringLiteral("lamp_panel_idle_universe.png"));
}

void TestNetLampPanel::fixtureWithoutPatchSaysWhy_data()
{
    QTest::addColumn<int>("patched"); // how many of the two movers are patched, the first first
    QTest::addColumn<QString>("note");
    const QString advice = "A fixture is driven here once it is patched in the Patch window.";
    QTest::newRow("none patched") << 0 << "Idle: fixture 1 has no patch; fixture 2 has no patch.\n" + advice;
    QTest::newRow("one patched") << 1 << "Idle: fixture 2 has no patch.\n" + advice;
}

// Control on fixtures without patch: the panel names them and says what makes them drivable,
// instead of an empty panel with every category off and nothing saying why.
void TestNetLampPanel::fixtureWithoutPatchSaysWhy()
{
    QFETCH(int, patched);
    QFETCH(QString, note);
    const QString main = TestLampLibrary::moverMain(m_library->path());
    QVERIFY(m_show->insertLampType("Acme", main));
    for (int id = 1; id <= 2; ++id) {
        QCOMPARE(m_show->addLampDevice(main, id, nullptr, false), id);
        // Leaves this fixture in the show but without an address. With patched = 1, fixture 1 is
        // patched and fixture 2 is skipped; with 0 both are skipped.
        if (id > patched)
            continue;
        QList<PatchPosition> starts{{1, quint16(1 + 10 * (id - 1))}};
        PatchPosition running = starts.first();
        QCOMPARE(m_show->patchLampDevice(m_show->lampDevice(id), starts, running, false), 0);
    }
    auto panel = makePanel();
    panel->resize(533, 368);
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    // One patched fixture is enough for the opening check to pass. Without any there is nothing to
    // ask a node about, and the tabs stay off.
    QCOMPARE(openPanel(*panel), patched > 0);
    auto* label = panel->findChild<QLabel*>("idleLabel");
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), note);
    QCOMPARE(panel->findChild<QPushButton*>("lockButton")->isEnabled(), patched > 0);
    if (patched == 0)
        saveScreenshot(panel.get(), QStringLiteral("lamp_panel_no_patch.png"));
}

void TestNetLampPanel::leavingWhileABatchRuns_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("remove a fixture") << "remove";
    QTest::newRow("unpatch a fixture") << "unpatch";
    QTest::newRow("clear the show") << "clear";
    QTest::newRow("delete a node") << "node";
}

// Each row takes something away from the panel while requests are still open. Afterwards the pan
// strip must neither touch what has gone nor send levels for it, but still drive what is left.
void TestNetLampPanel::leavingWhileABatchRuns()
{
    QFETCH(QString, how);
    addMovers();
    auto panel = makePanel();
    QVERIFY(openPanel(*panel));
    ChannelItemSlider* strip = panel->sliders().value(pan);
    QMetaObject::invokeMethod(panel.get(), "lockSlider", Q_ARG(ChannelItemSlider*, strip));
    QVERIFY(QTest::qWaitFor([&] { return box(strip)->isChecked(); }, 5000));
    // A batch is running when the fixture or node leaves.
    QVERIFY(m_sims[0]->command("silent"));
    // The first node no longer answers, so this batch is still waiting for it when the fixture or
    // node is removed.
    QMetaObject::invokeMethod(panel.get(), "lockAll");
    if (how == "remove")
        m_show->removeLampDevice(m_show->lampDevice(1));
    else if (how == "unpatch")
        m_show->lampDevice(1)->unpatch();
    else if (how == "clear")
        m_show->clear();
    else
        m_nodes[0].reset();
    // Outlasts the time limit of a request by 300 ms, so the abandoned batch has run into its
    // time-out, with the fixture or node already gone, before the checks begin.
    QTest::qWait(LampDeviceControlWidget::requestWaitMs + 300);
    QVERIFY(m_sims[1]->command("silent off"));
    m_sims[1]->clearFrames();
    if (how == "clear") {
        // With no fixture left the strip object still exists, but it has lost its channels and is
        // disabled, so there is no move left to test.
        QVERIFY(strip->channels().isEmpty());
        QVERIFY(!strip->isEnabled());
        return;
    }
    // The next move sends only for the remaining channels.
    QMetaObject::invokeMethod(strip, "sliderLocked", Q_ARG(int, 0));
    // 0x0102FF puts 0x02 on the lower and 0x01 on the upper pan channel. The 0xFF would show up as
    // a level of its own if the unused third byte were sent by mistake.
    strip->findChild<QSpinBox*>("spinBox24Bit")->setValue(0x0102FF);
    QVERIFY(m_sims[1]->waitForFrames(1, 5000));
    QTest::qWait(100);
    const QMap<quint16, quint8> levels = levelsSent(decoded(*m_sims[1]), 0);
    // Losing a node leaves both fixtures patched, and the second node carries the same universe,
    // so it gets all four pan channels. In the other rows fixture 1 has gone, and channels 2 and 3
    // with it.
    if (how == "node") {
        QCOMPARE(levels.keys(), QList<quint16>({2, 3, 12, 13}));
    } else {
        QCOMPARE(levels.keys(), QList<quint16>({12, 13}));
        QCOMPARE(levels.value(12), quint8(0x02));
        QCOMPARE(levels.value(13), quint8(0x01));
    }
}

// A panel of two movers with the pan strip locked, in the day and the night style.
void TestNetLampPanel::screenshots()
{
    addMovers();
    for (auto& node : m_nodes)
        QVERIFY(node->dmx->setChannelLevels(0, {0x80, 0x40, 0x80, 0x40}, {2, 3, 12, 13}));
    // Kept before the loop changes the palette, because it is needed twice: for the day picture
    // and to restore the application at the end.
    const QPalette dayPalette = QApplication::palette();
    for (const bool day : {true, false}) {
        qApp->setPalette(day ? dayPalette : DisplayStyle::nightPalette());
        qApp->setStyleSheet(day ? QString() : DisplayStyle::nightStyleSheet());
        // A new panel for each style, built after the palette and style sheet are set, so that the
        // second picture carries nothing over from the first.
        auto panel = makePanel();
        panel->resize(533, 368);
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
        QVERIFY(openPanel(*panel));
        panel->findChild<QTabWidget*>("tabWidget")->setCurrentIndex(1);
        ChannelItemSlider* strip = panel->sliders().value(pan);
        QMetaObject::invokeMethod(panel.get(), "lockSlider", Q_ARG(ChannelItemSlider*, strip));
        QVERIFY(QTest::qWaitFor([&] { return box(strip)->isChecked(); }, 5000));
        // Checks that the strips and tabs fit: a layout that needed more room would have forced
        // the window above 533 x 368.
        QCOMPARE(panel->size(), QSize(533, 368));
        saveScreenshot(panel.get(),
                       day ? QStringLiteral("lamp_panel_day.png") : QStringLiteral("lamp_panel_night.png"));
        // Gives the channels back before this panel is destroyed, as the panel of the next round
        // locks the same ones.
        QMetaObject::invokeMethod(panel.get(), "releaseAll");
    }
    // Palette and style sheet belong to the whole application, so they would otherwise stay
    // changed after this test.
    qApp->setPalette(dayPalette);
    qApp->setStyleSheet(QString());
}

// With Qt Widgets in use this macro creates a QApplication, which the panels, palettes and
// screenshots above need.
QTEST_MAIN(TestNetLampPanel)
#include "tst_net_lamppanel.moc"
