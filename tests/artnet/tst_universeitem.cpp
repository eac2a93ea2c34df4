/*
 * Checks how received ArtDmx packets turn into per-universe state and how that state is read back
 * as levels, texts, frame rates and XML. Tests of a single universe build an ArtNetUniverseItem
 * from a first packet, feed it further ones through updateDmx() and look at its getters; others go
 * through the list or the registry that hold such items. Time comes from one shared variable,
 * fakeNow, which the tests advance by hand, so the expected frame rates are exact and nothing
 * sleeps. The clock must be installed before the first item is built, which initTestCase() does.
 */
#include "ArtNetUniverseItem.h"
#include "ArtNetUniverseList.h"
#include "DmxSlotLabels.h"
#include "DmxValueTexts.h"
#include "DmxViewPreferences.h"
#include "Preferences.h"
#include "ReceivedUniverses.h"
#include "RowStableSortProxy.h"
#include "UniverseTestPackets.h"

#include <QDomDocument>
#include <QSettings>

#include <QtTest>
#include <atomic>

using namespace UniverseTestPackets;

#ifdef __SANITIZE_ADDRESS__
// The sanitizer's allocator tells of every allocation, also those Qt makes with malloc.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*));
#endif

namespace {
// Time in milliseconds as the items see it. It moves only when init() or a test assigns it, so the
// code between two assignments takes no time at all.
qint64 fakeNow = 0;
qint64 fakeClock()
{
    return fakeNow;
}

// Atomic because the allocation hooks are process-wide and may run on any thread. The counter
// rises only while countAllocations is set, which keeps the set-up of the test out of the total.
std::atomic<int> allocations{0};
std::atomic<bool> countAllocations{false};

// Labels of universe 0x0042 only: slot 10 is channel "Pan" of fixture 7, slot 11 belongs to
// fixture 8 of an unknown type.
class FixedSlotLabels : public DmxSlotLabels
{
public:
    bool hasPatch(quint64 key) const override { return key == 0x0042; }
    // No Label at all means the slot is not patched; a Label whose second part is empty means a
    // known device without a function name. patchLabelsFromTheShow() needs both cases, through
    // slots 12 and 11.
    std::optional<Label> label(quint64 key, int slot) const override
    {
        if (key != 0x0042)
            return std::nullopt;
        if (slot == 10)
            return Label{7, QStringLiteral("Pan")};
        if (slot == 11)
            return Label{8, std::nullopt};
        return std::nullopt;
    }
};
} // namespace

class TestUniverseItem : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void valueTexts_data();
    void valueTexts();
    void firstPacketCounts();
    void malformedPacketsChangeNothing_data();
    void malformedPacketsChangeNothing();
    void levelsAreTrackedOnlyOnceAViewExists();
    void shorterLengthClearsTheRest();
    void sameLevelLeavesChannelAlone();
    void flickerWatching();
    void frameRateHalvesThenDrops();
    void xmlFpsIsComputed();
    void listKeepsFirstSeenOrder();
    void packetPathAllocatesNothing();
    void listXml();
    void patchLabelsFromTheShow();
    void preferencesFallBackToDefaults_data();
    void preferencesFallBackToDefaults();
};

void TestUniverseItem::initTestCase()
{
    // A default-constructed QSettings takes its location from these two names, so they must be set
    // before init() empties that store. The application name is the test's own.
    QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
    QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor tst_universeitem"));
    ArtNetUniverseItem::setClock(fakeClock);
}

void TestUniverseItem::init()
{
    // Qt Test calls init() before each data row as well, so a value stored by one row of
    // preferencesFallBackToDefaults() is gone before a row that expects a missing key.
    QSettings().clear();
    fakeNow = 1000000;
}

void TestUniverseItem::cleanupTestCase()
{
    ArtNetUniverseItem::setClock(nullptr);
}

// One table holds three runs of 256 texts, so an index is the start of the run plus the level: 0
// for decimal, 256 for hexadecimal, 512 for percent. Level 10 in hexadecimal is index 266.
void TestUniverseItem::valueTexts_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::newRow("decimal 0") << 0 << "0";
    QTest::newRow("decimal 255") << 255 << "255";
    QTest::newRow("hex 10") << 256 + 10 << "0A";
    QTest::newRow("hex 255") << 256 + 255 << "FF";
    // Percent is cut off, not rounded: 1 * 100 / 255 is 0.39 and gives 0, 128 * 100 / 255 is 50.2
    // and gives 50. Only level 255 reaches 100.
    QTest::newRow("percent 1 truncates") << 512 + 1 << "0%";
    QTest::newRow("percent 128") << 512 + 128 << "50%";
    QTest::newRow("percent 255") << 767 << "100%";
}

void TestUniverseItem::valueTexts()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    DmxValueTexts texts;
    QCOMPARE(texts.count(), 768);
    QCOMPARE(texts.at(index).text(), text);
}

void TestUniverseItem::firstPacketCounts()
{
    DmxValueTexts texts;
    // The packet handed to the constructor counts as received, which is why the count starts at 1
    // and frameRate() is 1.0 although the clock has not moved.
    ArtNetUniverseItem item(&texts, dmx(0x0123, 24), QHostAddress("10.0.0.5"));
    QCOMPARE(item.packetCount(), 1);
    QCOMPARE(item.universe(), quint16(0x0123));
    QCOMPARE(item.channelCount(), 24u);
    QCOMPARE(item.sourceAddress(), QHostAddress("10.0.0.5"));
    QCOMPARE(item.frameRate(), 1.0);
    item.addIdleTicks(3);
    QVERIFY(item.updateDmx(dmx(0x0123, 512)));
    QCOMPARE(item.packetCount(), 2);
    QCOMPARE(item.idleTicks(), 0);
    QCOMPARE(item.channelCount(), 512u);
    item.resetPacketCount();
    QCOMPARE(item.packetCount(), 0);
    // The idle counter wraps at 16 bits: 0xffff + 1 is 0 again. updateDmx() has set it to 0 above,
    // so the sum starts from a known value.
    item.addIdleTicks(0xffff);
    item.addIdleTicks(1);
    QCOMPARE(item.idleTicks(), 0);
}

// Each row spoils one header field of an otherwise valid packet, so a rejection can only come from
// that field. The fill level 99 differs from the 7 used by the receiving item, so any level copied
// by mistake would show.
void TestUniverseItem::malformedPacketsChangeNothing_data()
{
    QTest::addColumn<QByteArray>("packet");
    const ArtDmx good = dmx(1, 512, 99);
    ArtDmx p = good;
    p.ID[7] = 'x';
    QTest::newRow("identifier") << bytes(p);
    p = good;
    p.OpCode[1] = 0x51;
    QTest::newRow("opcode") << bytes(p);
    p = good;
    p.LengthHi = 0;
    p.Length = 0;
    QTest::newRow("length 0") << bytes(p);
    p = good;
    // The length is sent high byte first: 2 * 256 + 1 is 513, one more than the 512 slots a
    // universe can have.
    p.LengthHi = 2;
    p.Length = 1;
    QTest::newRow("length 513") << bytes(p);
    p = good;
    p.LengthHi = 0xff;
    p.Length = 0xff;
    QTest::newRow("length 65535") << bytes(p);
}

void TestUniverseItem::malformedPacketsChangeNothing()
{
    QFETCH(QByteArray, packet);
    ArtDmx record;
    // Copies the raw bytes back into the packed record, so a row must supply at least
    // sizeof(ArtDmx) bytes.
    std::memcpy(&record, packet.constData(), sizeof(record));

    DmxValueTexts texts;
    ArtNetUniverseItem item(&texts, dmx(1, 512, 7), QHostAddress("10.0.0.5"));
    QObject view;
    // Levels are tracked only with a view set. Without it the checks of levelSerial() and
    // channelLevel() below would say nothing about a rejected packet.
    item.setView(&view);
    const quint32 serial = item.levelSerial();
    QVERIFY(!item.updateDmx(record));
    QCOMPARE(item.packetCount(), 1);
    QCOMPARE(item.channelCount(), 512u);
    QCOMPARE(item.levelSerial(), serial);
    for (int i = 0; i < 512; ++i)
        QCOMPARE(int(item.channelLevel(i).value), 7);

    // A malformed first packet creates no universe at all.
    ReceivedUniverses registry;
    QSignalSpy added(&registry, &ReceivedUniverses::universeAdded);
    registry.processArtDmx(record, QHostAddress("10.0.0.9"), 6454);
    QCOMPARE(registry.universeCount(), 0);
    QCOMPARE(added.count(), 0);
}

void TestUniverseItem::levelsAreTrackedOnlyOnceAViewExists()
{
    DmxValueTexts texts;
    ArtNetUniverseItem item(&texts, ramp(1), QHostAddress("10.0.0.5"));
    QVERIFY(!item.tracksLevels());
    QObject view;
    // Setting the view fills the levels from the last packet at once; no further updateDmx() is
    // needed. The ramp puts 1 in channel 0 and 200 in channel 199.
    item.setView(&view);
    QVERIFY(item.tracksLevels());
    // Opening shows what was last received.
    QCOMPARE(int(item.channelLevel(0).value), 1);
    QCOMPARE(int(item.channelLevel(199).value), 200);
    QCOMPARE(item.view(), &view);
}

void TestUniverseItem::shorterLengthClearsTheRest()
{
    DmxValueTexts texts;
    ArtNetUniverseItem item(&texts, dmx(1, 512, 0), QHostAddress("10.0.0.5"));
    QObject view;
    item.setView(&view);
    item.updateDmx(dmx(1, 512, 200));
    // Slots beyond the new length count as changed to 0, not as left alone: channels 100 to 511 go
    // from 200 to 0 and keep 200 as their previous level.
    item.updateDmx(dmx(1, 100, 200));
    for (int i = 0; i < 100; ++i)
        QCOMPARE(int(item.channelLevel(i).value), 200);
    for (int i = 100; i < 512; ++i) {
        QCOMPARE(int(item.channelLevel(i).value), 0);
        QCOMPARE(int(item.channelLevel(i).previousValue), 200);
    }
}

void TestUniverseItem::sameLevelLeavesChannelAlone()
{
    DmxValueTexts texts;
    ArtNetUniverseItem item(&texts, dmx(1, 512, 10), QHostAddress("10.0.0.5"));
    QObject view;
    item.setView(&view);
    item.updateDmx(dmx(1, 512, 20));
    QCOMPARE(int(item.channelLevel(0).previousValue), 10);
    // Same level again: the previous level catches up once ...
    item.updateDmx(dmx(1, 512, 20));
    QCOMPARE(int(item.channelLevel(0).previousValue), 20);
    // ... after which the channel is untouched.
    const quint32 serial = item.levelSerial();
    item.updateDmx(dmx(1, 512, 20));
    QCOMPARE(item.levelSerial(), serial);
}

// Walks one channel through the results of a comparison with the captured level 100: the same
// level gives Unchanged, 120 Over, 80 Below, and 100 once more gives Equal, because
// changedSinceCapture stays set after the first difference.
void TestUniverseItem::flickerWatching()
{
    DmxValueTexts texts;
    ArtNetUniverseItem item(&texts, dmx(1, 512, 100), QHostAddress("10.0.0.5"));
    QObject view;
    item.setView(&view);
    item.handleCaptureStarted();
    QVERIFY(item.channelLevel(0).flicker);
    QCOMPARE(int(item.channelLevel(0).captureValue), 100);

    item.updateDmx(dmx(1, 512, 100));
    QCOMPARE(int(item.channelLevel(0).flickerResult), int(ArtNetUniverseItem::FlickerUnchanged));
    QVERIFY(!item.channelLevel(0).changedSinceCapture);

    item.updateDmx(dmx(1, 512, 120));
    QCOMPARE(int(item.channelLevel(0).flickerResult), int(ArtNetUniverseItem::FlickerOver));
    item.updateDmx(dmx(1, 512, 80));
    QCOMPARE(int(item.channelLevel(0).flickerResult), int(ArtNetUniverseItem::FlickerBelow));
    // Back at the captured level after a change: "equal" stays visible.
    item.updateDmx(dmx(1, 512, 100));
    QCOMPARE(int(item.channelLevel(0).flickerResult), int(ArtNetUniverseItem::FlickerEqual));
    QVERIFY(item.channelLevel(0).changedSinceCapture);

    // Watching can be switched off for one channel without touching its neighbours; stopping the
    // capture ends it for the remaining ones.
    item.setChannelFlicker(0, false);
    QVERIFY(!item.channelLevel(0).flicker);
    QVERIFY(item.channelLevel(1).flicker);
    item.handleCaptureStopped();
    QVERIFY(!item.channelLevel(1).flicker);
}

void TestUniverseItem::frameRateHalvesThenDrops()
{
    DmxValueTexts texts;
    ArtNetUniverseItem item(&texts, dmx(1), QHostAddress("10.0.0.5"));
    // 40 frames/s for 1500 ms (the first packet already counted), then silence.
    for (int i = 1; i < 60; ++i)
        item.updateDmx(dmx(1));
    // 60 packets, the constructor's included, over 1.5 s give 40 frames/s.
    fakeNow += 1500;
    QCOMPARE(item.frameRate(), 40.0);
    // Read again before a second has passed: no new computation.
    fakeNow += 500;
    QCOMPARE(item.frameRate(), 40.0);
    QCOMPARE(item.previousFrameRate(), 40.0);
    // With no packets each computation halves the last rate instead of going straight to 0. 1.25
    // is still reported; its half, 0.625, becomes 0, and the rate then stays there.
    const QList<double> expected{20, 10, 5, 2.5, 1.25, 0, 0};
    for (double rate : expected) {
        fakeNow += 1500;
        QCOMPARE(item.frameRate(), rate);
    }
}

// "Fps" in the project file is the frame rate computed as every other reader
// computes it, not whatever was last displayed.
void TestUniverseItem::xmlFpsIsComputed()
{
    DmxValueTexts texts;
    ArtNetUniverseItem item(&texts, dmx(1), QHostAddress("10.0.0.5"));
    for (int i = 1; i < 60; ++i)
        item.updateDmx(dmx(1));
    fakeNow += 1500;
    QDomDocument document;
    QCOMPARE(item.toXml(document).attribute("Fps").toDouble(), 40.0);
    // Silence: the next computation halves it, as the table would show.
    fakeNow += 1500;
    // Writing XML counts as a read of the frame rate: it computes 20 from the stored 40 and moves
    // 40 into previousFrameRate().
    QCOMPARE(item.toXml(document).attribute("Fps").toDouble(), 20.0);
    QCOMPARE(item.previousFrameRate(), 40.0);
}

void TestUniverseItem::listKeepsFirstSeenOrder()
{
    DmxValueTexts texts;
    const QHostAddress source("10.0.0.5");
    // The list starts with the universe of its first packet, so four additions make five entries.
    // A second packet for universe 10 is refused and leaves the order as it was.
    ArtNetUniverseList list(&texts, dmx(0x0123), source);
    for (quint16 u : {quint16(0), quint16(10), quint16(0x7fff), quint16(5)})
        QVERIFY(list.addUniverse(dmx(u), source));
    QVERIFY(!list.addUniverse(dmx(10), source));
    QCOMPARE(list.count(), 5);
    const QList<quint16> order{0x0123, 0, 10, 0x7fff, 5};
    for (int row = 0; row < order.size(); ++row) {
        QCOMPARE(list.universeAt(row)->universe(), order.at(row));
        QCOMPARE(list.findUniverse(order.at(row)), list.universeAt(row));
    }
    // Rows outside 0 to count() - 1 and unknown universes give null, so callers can test the
    // pointer instead of the range.
    QVERIFY(!list.universeAt(list.count()));
    QVERIFY(!list.universeAt(-1));
    QVERIFY(!list.findUniverse(77));
}

void TestUniverseItem::packetPathAllocatesNothing()
{
#ifndef __SANITIZE_ADDRESS__
    QSKIP("allocations are counted through the address sanitizer");
#else
    ReceivedUniverses registry;
    const QHostAddress a("10.0.0.1"), b("10.0.0.2");
    QVector<ArtDmx> packets;
    for (int i = 0; i < 64; ++i) {
        // Universes 0, 1 and 2 take turns, lengths alternate between 512 and 100 to 162, and the
        // first slot differs in each packet, so the counted rounds run through changing levels and
        // clearing slots too.
        ArtDmx packet = ramp(quint16(i % 3), i % 2 ? 512 : 100 + i);
        packet.Data[0] = quint8(i);
        packets << packet;
    }
    // Warm-up round: the universes are created here, and whatever they allocate on creation stays
    // out of the count.
    for (const ArtDmx& packet : packets) {
        registry.processArtDmx(packet, a, 6454);
        registry.processArtDmx(packet, b, 6454);
    }
    QObject view;
    registry.universeAt(1)->setView(&view);
    registry.universeAt(1)->handleCaptureStarted();

    // Hooks cannot be removed again; they count only while asked to.
    static const int installed = __sanitizer_install_malloc_and_free_hooks(
        [](const volatile void*, size_t) {
            // Runs inside the allocator, so it touches nothing but the two atomics; an allocation
            // in here would call the hook again.
            if (countAllocations)
                ++allocations;
        },
        [](const volatile void*) {});
    QVERIFY(installed);
    countAllocations = true;
    {
        // The hooks see what Qt allocates.
        QByteArray probe(100, 'a');
    }
    countAllocations = false;
    // Proves that the hooks are at work. Otherwise a count of 0 at the end could also mean that
    // nothing was being counted.
    QVERIFY(allocations > 0);
    allocations = 0;

    countAllocations = true;
    for (int round = 0; round < 20; ++round) {
        for (const ArtDmx& packet : packets) {
            registry.processArtDmx(packet, a, 6454);
            registry.processArtDmx(packet, b, 6454);
        }
    }
    countAllocations = false;
    QCOMPARE(allocations.load(), 0);
    // Three universes from two senders make six entries, as the same universe from another address
    // is kept apart. Universe 0 gets i = 0, 3, ... 63, that is 22 packets a round, over one
    // warm-up and 20 counted rounds: 462.
    QCOMPARE(registry.universeCount(), 6);
    QCOMPARE(registry.universeAt(0)->packetCount(), (1 + 20) * 22);
#endif
}

void TestUniverseItem::patchLabelsFromTheShow()
{
    FixedSlotLabels labels;
    DmxSlotLabels::install(&labels);
    // Declared after labels and so destroyed before it, which takes back the global pointer even
    // when a failed check returns early.
    struct Uninstall
    {
        ~Uninstall() { DmxSlotLabels::install(nullptr); }
    } uninstall;

    DmxValueTexts texts;
    ArtNetUniverseItem patched(&texts, dmx(0x0042, 512), QHostAddress("10.0.0.5"));
    // Slot 10 has device and function, slot 11 a device without function name, slot 12 no label,
    // which reads as device 0.
    QCOMPARE(patched.deviceId(10), 7);
    QCOMPARE(patched.functionText(10), QString("Pan"));
    QCOMPARE(patched.deviceId(11), 8);
    QCOMPARE(patched.functionText(11), QString());
    QCOMPARE(patched.deviceId(12), 0);
    // Another universe has no patch table: nothing is labelled.
    ArtNetUniverseItem other(&texts, dmx(0x0043, 512), QHostAddress("10.0.0.5"));
    QCOMPARE(other.deviceId(10), 0);
}

void TestUniverseItem::listXml()
{
    DmxValueTexts texts;
    const QHostAddress source("10.0.0.5");
    ArtNetUniverseList list(&texts, dmx(10), source);
    list.addUniverse(dmx(0x0123), source);
    QDomDocument document;
    const QDomElement element = list.saveXml(document);
    QCOMPARE(element.tagName(), QStringLiteral("UniverseList"));
    const QDomNodeList universes = element.elementsByTagName("Universe");
    QCOMPARE(universes.count(), 2);
    QCOMPARE(universes.at(0).toElement().attribute("id"), QStringLiteral("10"));
    // The id is written in decimal, so 0x0123 becomes 291, and the elements follow the order of
    // the list.
    QCOMPARE(universes.at(1).toElement().attribute("id"), QStringLiteral("291"));
    QCOMPARE(universes.at(0).toElement().attribute("Fps").toDouble(), 1.0);
}

void TestUniverseItem::preferencesFallBackToDefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("expected");
    // Numbers outside the range are moved to the nearest limit, 0 to 5 and 60 to 40 for the
    // refresh rate, whereas a missing or unreadable value gives the default, 20. An invalid
    // QVariant stands for a key that is not stored.
    QTest::newRow("missing fps") << "refreshFps" << QVariant() << QVariant(20);
    QTest::newRow("fps 0") << "refreshFps" << QVariant(0) << QVariant(5);
    QTest::newRow("fps 60") << "refreshFps" << QVariant(60) << QVariant(40);
    QTest::newRow("fps text") << "refreshFps" << QVariant("fast") << QVariant(20);
    QTest::newRow("align 0") << "alignVal" << QVariant(0) << QVariant(1);
    QTest::newRow("offset 600") << "offsetVal" << QVariant(600) << QVariant(511);
    // A colour may be stored as a name or as a QColor; a string that names no colour falls back to
    // the default.
    QTest::newRow("colour name") << "viewBackground" << QVariant("#00ff00") << QVariant(QColor(0, 255, 0));
    QTest::newRow("colour value") << "viewBackground" << QVariant(QColor(1, 2, 3))
                                  << QVariant(QColor(1, 2, 3));
    QTest::newRow("colour nonsense") << "viewBackground" << QVariant("nonsense")
                                     << QVariant(QColor(102, 102, 102));
    QTest::newRow("missing colour") << "alternateChannelColor" << QVariant() << QVariant(QColor(255, 255, 0));
}

void TestUniverseItem::preferencesFallBackToDefaults()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, expected);
    if (stored.isValid())
        QSettings().setValue("DmxViewPref/" + key, stored);
    const DmxViewPreferences p = DmxViewPreferences::read();
    const QMap<QString, QVariant> read{{"refreshFps", p.refreshFps},
                                       {"alignVal", p.alignVal},
                                       {"offsetVal", p.offsetVal},
                                       {"viewBackground", p.viewBackground},
                                       {"alternateChannelColor", p.alternateChannelColor}};
    QCOMPARE(read.value(key), expected);
    // Interval in milliseconds by integer division: 20 frames/s give 50, the upper limit of 40
    // gives 25. The lower limit of 5 keeps the divisor away from 0.
    QCOMPARE(p.refreshInterval(), 1000 / p.refreshFps);
}

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
QTEST_MAIN(TestUniverseItem)
#include "tst_universeitem.moc"
