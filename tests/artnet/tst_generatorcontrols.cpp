// Patterns and frame output of one DMX test-pattern generator, driven tick by
// tick on the test thread with its output signals captured.
#include "GeneratorControls.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
using Checks = QList<QPair<int, int>>; // DMX channel (1-based), expected level

// Records every output signal of a generator in the order emitted.
struct OutputLog
{
    // One emitted signal. Fields that a kind does not carry stay zero: 'D' has no priority and 'S'
    // has neither universes nor levels. The handlers fill it by position, so the member order
    // matters.
    struct Entry
    {
        char kind; // 'D' ArtDmx frame, 'S' ArtSync, 'A' sACN frame
        quint32 first;
        quint32 last;
        quint8 priority;
        QByteArray levels;
    };
    QList<Entry> entries;

    // The lambdas hold this log's address and have no context object to end the connections. The
    // log must therefore not be copied or moved, and the generator must not send after the log is
    // gone. Signals emitted before it is constructed are not recorded.
    explicit OutputLog(GeneratorControls& generator)
    {
        QObject::connect(&generator, &GeneratorControls::sendArtDmxPackets,
                         [this](quint32 first, quint32 last, const QByteArray& levels) {
                             entries.append({'D', first, last, 0, levels});
                         });
        QObject::connect(&generator, &GeneratorControls::sendArtSync, [this] {
            entries.append({'S', 0, 0, 0, QByteArray()});
        });
        QObject::connect(&generator, &GeneratorControls::sendSAcnPackets,
                         [this](quint32 first, quint32 last, quint8 priority, const QByteArray& levels) {
                             entries.append({'A', first, last, priority, levels});
                         });
    }
    // Gives one letter per signal in order, so two Art-Net frames with sync read "DSDS".
    QString kinds() const
    {
        QString text;
        for (const Entry& entry : entries)
            text.append(QLatin1Char(entry.kind));
        return text;
    }
};

int level(const QByteArray& frame, int channel)
{
    // Without the cast a level above 127 would turn negative where char is signed, and 255 would
    // compare as -1.
    return quint8(frame.at(channel - 1));
}

// Returns the 1-based channels with a non-zero level in ascending order; a dark frame gives an
// empty list.
QList<int> litChannels(const QByteArray& frame)
{
    QList<int> lit;
    for (int i = 0; i < frame.size(); ++i) {
        if (frame.at(i) != 0)
            lit.append(i + 1);
    }
    return lit;
}
} // namespace

class TestGeneratorControls : public QObject
{
    Q_OBJECT
private slots:
    void defaults();
    void patternFrames_data();
    void patternFrames();
    void alternateFirstFrame();
    void onOffAlternates();
    void stepMovesDownAndWraps();
    void outputPerProtocolAndSync_data();
    void outputPerProtocolAndSync();
    void disabledSendsNothingAndKeepsPhase();
    void functionChangeKeepsPhase();
    void controlUsesLevelsWithoutShift();
    void setLevelsStaysInsideThePattern_data();
    void setLevelsStaysInsideThePattern();
    void universesAreClamped_data();
    void universesAreClamped();
    void panelLevelsAreBounded();
    void stoppedGeneratorSendsNothing();
    void followsItsTimer();
};

void TestGeneratorControls::defaults()
{
    GeneratorControls generator;
    QCOMPARE(generator.name(), QString());
    QCOMPARE(generator.firstUniverse(), 0u);
    QCOMPARE(generator.lastUniverse(), 0u);
    QCOMPARE(generator.protocol(), 0);
    QCOMPARE(generator.priority(), quint8(100));
    QVERIFY(!generator.isEnabled());
    QCOMPARE(generator.function(), int(GeneratorControls::Ramp));
    QCOMPARE(generator.fps(), 1);
    QVERIFY(!generator.isSync());
    QCOMPARE(generator.phase(), quint16(0));
    // The last frame is dark until a tick has run, although the ramp pattern is already in place.
    QCOMPARE(generator.lastFrame(), QByteArray(512, '\0'));
    QCOMPARE(generator.panelLevels(), QByteArray(512, '\0'));
    // Slot 255 holds 255 and slot 256 starts the second ramp at 0.
    QCOMPARE(level(generator.pattern(), 256), 255);
    QCOMPARE(level(generator.pattern(), 257), 0);
}

void TestGeneratorControls::patternFrames_data()
{
    QTest::addColumn<int>("function");
    // Also the phase of that frame, because the phase advances before the levels are taken. For
    // the shifted patterns channel c shows slot (c - 1 + phase) % 512.
    QTest::addColumn<int>("frame"); // 1 = first frame after enabling
    QTest::addColumn<Checks>("checks");

    QTest::newRow("ramp first frame") << int(GeneratorControls::Ramp) << 1
                                      << Checks{{1, 1}, {2, 2}, {255, 255}, {256, 0}, {257, 1}, {512, 0}};
    // At phase 3 channel 1 shows slot 3, channel 254 shows slot 256, where the ramp restarts at 0,
    // and channel 512 wraps to slot 514 % 512 = 2.
    QTest::newRow("ramp third frame")
        << int(GeneratorControls::Ramp) << 3 << Checks{{1, 3}, {254, 0}, {512, 2}};
    // Phase 1 puts slot 1 on channel 1, the peak in slot 127 on channel 127 and, by wrapping, slot
    // 0 on channel 512.
    QTest::newRow("sine first frame")
        << int(GeneratorControls::Sine) << 1 << Checks{{1, 130}, {127, 255}, {383, 0}, {512, 129}};
    // Pattern slots as ticks: j = 0 -> 129, 255 -> 127, 382..384 -> 0, 511 -> 127.
    QTest::newRow("sine phase 511") << int(GeneratorControls::Sine) << 511
                                    << Checks{{2, 129}, {257, 127}, {384, 0}, {385, 0}, {386, 0}, {1, 127}};
    QTest::newRow("control starts dark") << int(GeneratorControls::Control) << 1 << Checks{{1, 0}, {512, 0}};
    // A function number without a pattern still sends full frames; they just hold zeros.
    QTest::newRow("unknown function is dark") << 9 << 5 << Checks{{1, 0}, {200, 0}, {512, 0}};
}

void TestGeneratorControls::patternFrames()
{
    QFETCH(int, function);
    QFETCH(int, frame);
    QFETCH(Checks, checks);

    GeneratorControls generator;
    generator.setFunction(function);
    generator.setEnabled(true);
    OutputLog log(generator);
    // Calls the tick slot directly, so the number of frames is exact and no timer or event loop is
    // involved.
    for (int i = 0; i < frame; ++i)
        generator.frameTimeOut();
    // One signal per tick. This also guards last() below, which must not be called on an empty
    // list.
    QCOMPARE(log.entries.size(), frame);
    const QByteArray levels = log.entries.last().levels;
    QCOMPARE(levels.size(), 512);
    // lastFrame() has to return the same bytes that were sent, not the unshifted pattern.
    QCOMPARE(generator.lastFrame(), levels);
    for (const auto& check : checks)
        QVERIFY2(level(levels, check.first) == check.second,
                 qPrintable(QStringLiteral("channel %1 is %2, expected %3")
                                .arg(check.first)
                                .arg(level(levels, check.first))
                                .arg(check.second)));
}

void TestGeneratorControls::alternateFirstFrame()
{
    GeneratorControls generator;
    generator.setFunction(GeneratorControls::Alternate);
    generator.setEnabled(true);
    OutputLog log(generator);
    generator.frameTimeOut();
    const QByteArray levels = log.entries.value(0).levels;
    // At phase 1 even channels take pattern[1] = 1 and odd channels pattern[(1 + 255) % 512] =
    // 255, so the two groups run half a cycle apart.
    for (int channel = 1; channel <= 512; ++channel)
        QCOMPARE(level(levels, channel), channel % 2 == 0 ? 1 : 255);

    // 255 frames later the groups have swapped their ramps: phase 256 gives
    // even channels pattern[256] = 255 and odd channels pattern[(256 + 255) % 512] = 0.
    for (int i = 0; i < 255; ++i)
        generator.frameTimeOut();
    const QByteArray later = log.entries.last().levels;
    QCOMPARE(level(later, 2), 255);
    QCOMPARE(level(later, 1), 0);
}

void TestGeneratorControls::onOffAlternates()
{
    GeneratorControls generator;
    generator.setFunction(GeneratorControls::OnOff);
    generator.setEnabled(true);
    OutputLog log(generator);
    // Four frames cover two full cycles and show that the first frame after enabling is the lit
    // one.
    for (int i = 0; i < 4; ++i)
        generator.frameTimeOut();
    QCOMPARE(log.entries.size(), 4);
    QCOMPARE(log.entries.at(0).levels, QByteArray(512, char(255)));
    QCOMPARE(log.entries.at(1).levels, QByteArray(512, '\0'));
    QCOMPARE(log.entries.at(2).levels, QByteArray(512, char(255)));
    QCOMPARE(log.entries.at(3).levels, QByteArray(512, '\0'));
}

void TestGeneratorControls::stepMovesDownAndWraps()
{
    GeneratorControls generator;
    generator.setFunction(GeneratorControls::Step);
    generator.setEnabled(true);
    OutputLog log(generator);
    // One tick more than the 512 channels, so that the wrap is seen. Entry 0 has phase 1 and
    // lights channel 512, entry 511 has phase 512 and lights channel 1, and entry 512 starts again
    // at channel 512.
    for (int i = 0; i < 513; ++i)
        generator.frameTimeOut();
    QCOMPARE(log.entries.size(), 513);
    QCOMPARE(litChannels(log.entries.at(0).levels), QList<int>{512});
    QCOMPARE(litChannels(log.entries.at(1).levels), QList<int>{511});
    QCOMPARE(litChannels(log.entries.at(511).levels), QList<int>{1});
    QCOMPARE(litChannels(log.entries.at(512).levels), QList<int>{512});
    QCOMPARE(level(log.entries.at(0).levels, 512), 255);
}

void TestGeneratorControls::outputPerProtocolAndSync_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<bool>("sync");
    // The signals expected from three ticks, in the letters of OutputLog::kinds().
    QTest::addColumn<QString>("expected");

    // The sync has to come after the frame it belongs to, since it tells the nodes to output data
    // they have already received.
    QTest::newRow("art-net with sync") << 0 << true << QStringLiteral("DSDSDS");
    QTest::newRow("art-net without sync") << 0 << false << QStringLiteral("DDD");
    QTest::newRow("sacn ignores sync") << 1 << true << QStringLiteral("AAA");
    QTest::newRow("unknown protocol sends nothing") << 7 << true << QString();
}

void TestGeneratorControls::outputPerProtocolAndSync()
{
    QFETCH(int, protocol);
    QFETCH(bool, sync);
    QFETCH(QString, expected);

    GeneratorControls generator;
    generator.setProtocol(protocol);
    generator.setSync(sync);
    // The whole range travels in one signal: each tick gives a single 'D' or 'A' entry with first
    // 4 and last 6, not one entry per universe.
    generator.setUniverseRange(4, 6);
    generator.setPriority(150);
    generator.setEnabled(true);
    OutputLog log(generator);
    for (int i = 0; i < 3; ++i)
        generator.frameTimeOut();
    QCOMPARE(log.kinds(), expected);
    // The phase advances whatever the protocol.
    QCOMPARE(generator.phase(), quint16(3));
    // qAsConst keeps the range loop from detaching, and so copying, the shared Qt list.
    for (const OutputLog::Entry& entry : qAsConst(log.entries)) {
        if (entry.kind == 'S')
            continue;
        QCOMPARE(entry.first, 4u);
        QCOMPARE(entry.last, 6u);
        QCOMPARE(entry.levels.size(), 512);
        if (entry.kind == 'A')
            QCOMPARE(entry.priority, quint8(150));
    }
}

void TestGeneratorControls::disabledSendsNothingAndKeepsPhase()
{
    GeneratorControls generator;
    // The log exists before the generator is enabled, so a frame sent while disabled would be
    // caught.
    OutputLog log(generator);
    generator.frameTimeOut();
    QVERIFY(log.entries.isEmpty());
    QCOMPARE(generator.phase(), quint16(0));

    generator.setEnabled(true);
    generator.frameTimeOut();
    generator.frameTimeOut();
    generator.setEnabled(false);
    generator.frameTimeOut();
    QCOMPARE(log.entries.size(), 2);
    // The tick while disabled must not count: two enabled ticks leave the phase at 2.
    QCOMPARE(generator.phase(), quint16(2));

    // Enabling again resumes where it stopped.
    generator.setEnabled(true);
    generator.frameTimeOut();
    // The third enabled tick has phase 3, and the ramp shows slot 3 on channel 1.
    QCOMPARE(level(log.entries.last().levels, 1), 3);
}

void TestGeneratorControls::functionChangeKeepsPhase()
{
    GeneratorControls generator;
    generator.setEnabled(true);
    OutputLog log(generator);
    for (int i = 0; i < 10; ++i)
        generator.frameTimeOut();
    // Replaces the pattern after ten ramp frames but leaves the phase at 10, so the next tick is
    // number 11.
    generator.setFunction(GeneratorControls::Step);
    generator.frameTimeOut();
    // Phase 11 lights channel (512 - 11) % 512 + 1 = 502, not channel 512.
    QCOMPARE(litChannels(log.entries.last().levels), QList<int>{502});
}

void TestGeneratorControls::controlUsesLevelsWithoutShift()
{
    GeneratorControls generator;
    generator.setFunction(GeneratorControls::Control);
    generator.setEnabled(true);
    // The marked slots include both ends, so a shift by even one slot would change the frame.
    QByteArray levels(512, '\0');
    levels[0] = char(10);
    levels[2] = char(255);
    levels[511] = char(77);
    // Must come after setFunction(Control), which clears the pattern; levels set earlier would be
    // lost.
    generator.setLevels(levels, 0, 512);
    OutputLog log(generator);
    // Two ticks, because the phase goes on to 2 while both frames must still equal the levels
    // exactly.
    generator.frameTimeOut();
    generator.frameTimeOut();
    QCOMPARE(log.entries.at(0).levels, levels);
    QCOMPARE(log.entries.at(1).levels, levels);

    // Switching to Control again starts from darkness.
    generator.setFunction(GeneratorControls::Control);
    generator.frameTimeOut();
    QCOMPARE(log.entries.last().levels, QByteArray(512, '\0'));
}

// For a position from 0 to 511 the number of bytes written is the smallest of length, given and
// 512 - position. Position 500 with 100 bytes writes 12. Any other position writes nothing; -1 is
// rejected and not moved up to 0.
void TestGeneratorControls::setLevelsStaysInsideThePattern_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("given");
    // A 0-based pattern slot, unlike the 1-based channels used elsewhere.
    QTest::addColumn<int>("firstChanged"); // slot, -1 for none
    QTest::addColumn<int>("changedCount");

    QTest::newRow("whole buffer") << 0 << 512 << 512 << 0 << 512;
    QTest::newRow("tail") << 500 << 12 << 12 << 500 << 12;
    QTest::newRow("length past the end") << 500 << 100 << 100 << 500 << 12;
    QTest::newRow("fewer bytes than length") << 10 << 50 << 5 << 10 << 5;
    QTest::newRow("position past the end") << 512 << 10 << 10 << -1 << 0;
    QTest::newRow("negative position") << -1 << 10 << 10 << -1 << 0;
    QTest::newRow("oversized buffer") << 0 << 1000 << 1000 << 0 << 512;
}

void TestGeneratorControls::setLevelsStaysInsideThePattern()
{
    QFETCH(int, position);
    QFETCH(int, length);
    QFETCH(int, given);
    QFETCH(int, firstChanged);
    QFETCH(int, changedCount);

    GeneratorControls generator;
    generator.setFunction(GeneratorControls::Control);
    // Control starts with an all-zero pattern, so every 0x5A found afterwards was written by this
    // call.
    generator.setLevels(QByteArray(given, char(0x5A)), position, length);
    const QByteArray pattern = generator.pattern();
    // The size must stay 512 even when more bytes are offered than fit.
    QCOMPARE(pattern.size(), 512);
    QCOMPARE(pattern.count(char(0x5A)), changedCount);
    if (firstChanged >= 0)
        QCOMPARE(pattern.indexOf(char(0x5A)), firstChanged);
}

void TestGeneratorControls::universesAreClamped_data()
{
    QTest::addColumn<quint32>("first");
    QTest::addColumn<quint32>("last");
    QTest::addColumn<quint32>("expectedFirst");
    QTest::addColumn<quint32>("expectedLast");

    QTest::newRow("inside") << 1u << 3u << 1u << 3u;
    QTest::newRow("top of the port-address") << 32767u << 32767u << 32767u << 32767u;
    QTest::newRow("just above") << 32768u << 40000u << 32767u << 32767u;
    // Taken as a signed number this value would be -1 and slip under an upper limit, so the clamp
    // has to work on unsigned values.
    QTest::newRow("largest unsigned") << 4294967295u << 4294967295u << 32767u << 32767u;
}

void TestGeneratorControls::universesAreClamped()
{
    QFETCH(quint32, first);
    QFETCH(quint32, last);
    QFETCH(quint32, expectedFirst);
    QFETCH(quint32, expectedLast);

    GeneratorControls generator;
    // Set while the last universe is still 0; the first must keep its value and not be pulled down
    // to that.
    generator.setFirstUniverse(first);
    generator.setLastUniverse(last);
    QCOMPARE(generator.firstUniverse(), expectedFirst);
    QCOMPARE(generator.lastUniverse(), expectedLast);
    // A second generator, so that values left by the single setters cannot hide an error in
    // setUniverseRange().
    GeneratorControls other;
    other.setUniverseRange(first, last);
    QCOMPARE(other.firstUniverse(), expectedFirst);
    QCOMPARE(other.lastUniverse(), expectedLast);
}

void TestGeneratorControls::panelLevelsAreBounded()
{
    GeneratorControls generator;
    // Bytes past the 512th are dropped.
    generator.setPanelLevels(QByteArray(700, char(9)));
    QCOMPARE(generator.panelLevels(), QByteArray(512, char(9)));
    // A short buffer is filled up with zeros. The 509 bytes after the three sevens must not keep
    // the nines of the previous call.
    generator.setPanelLevels(QByteArray(3, char(7)));
    QCOMPARE(generator.panelLevels().size(), 512);
    QCOMPARE(generator.panelLevels().left(3), QByteArray(3, char(7)));
    QCOMPARE(generator.panelLevels().count('\0'), 509);
}

void TestGeneratorControls::stoppedGeneratorSendsNothing()
{
    GeneratorControls generator;
    generator.setEnabled(true);
    OutputLog log(generator);
    generator.frameTimeOut();
    // After stop() a tick sends nothing, although setEnabled(false) was never called.
    generator.stop();
    generator.frameTimeOut();
    QCOMPARE(log.entries.size(), 1);
}

void TestGeneratorControls::followsItsTimer()
{
    GeneratorControls generator;
    generator.setEnabled(true);
    OutputLog log(generator);
    // Neither timer is started. Their signal is raised by hand, so the test depends on no real
    // time.
    QTimer first;
    QTimer second;
    generator.attachTimer(&first);
    QCOMPARE(generator.timer(), &first);
    // Invokes the timeout signal by name. Everything lives on one thread, so the frame is already
    // logged when the call returns.
    QMetaObject::invokeMethod(&first, "timeout");
    QCOMPARE(log.entries.size(), 1);

    // Moving to another timer leaves the first one.
    generator.attachTimer(&second);
    // If the old connection were still there, this would add a second entry and the generator
    // would run on two timers at once.
    QMetaObject::invokeMethod(&first, "timeout");
    QCOMPARE(log.entries.size(), 1);
    QMetaObject::invokeMethod(&second, "timeout");
    QCOMPARE(log.entries.size(), 2);

    // A null timer detaches the generator: the second timer's timeout no longer reaches it, and
    // timer() returns null.
    generator.attachTimer(nullptr);
    QMetaObject::invokeMethod(&second, "timeout");
    QCOMPARE(log.entries.size(), 2);
    QCOMPARE(generator.timer(), nullptr);
}

QTEST_GUILESS_MAIN(TestGeneratorControls)
#include "tst_generatorcontrols.moc"
