/*
 * Drives ArtNetUniverseModel with ArtDmx packets handed straight to a NetworkDeviceData registry,
 * so no network is involved. The registry announces a new universe through artNetUniverseAdded,
 * which the tests connect to the model before sending anything, as the rows come from that signal.
 * Time comes from fakeNow: a test moves it forward and then calls updateFps itself, which
 * recomputes the rates and may emit a log message. RowStableSortProxy is placed on top of the
 * model for the sorting test.
 */
#include "ArtNetUniverseItem.h"
#include "ArtNetUniverseModel.h"
#include "NetworkDeviceData.h"
#include "RowStableSortProxy.h"
#include "UniverseTestPackets.h"

#include <QBrush>
#include <QSettings>
#include <QtTest>

using namespace UniverseTestPackets;

namespace {
// The time in milliseconds as the items see it. It lives at file level because setClock receives a
// plain function, which can't carry state of its own.
qint64 fakeNow = 0;
qint64 fakeClock()
{
    return fakeNow;
}

// One captured log signal. The kind is kept as an int so that QCOMPARE can be used on it without a
// printer for the enum.
struct LogLine
{
    QString message, source;
    int kind;
    QString kindText;
};
} // namespace

// The universe table over the registry's received universes: columns, frame-rate texts, the
// health watch and sorting.
class TestUniverseModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void modelColumns();
    void fpsText_data();
    void fpsText();
    void healthTickReportsFailedOnceAndRecovered_data();
    void healthTickReportsFailedOnceAndRecovered();
    void numericSortingKeepsSourceOrderOnTies();
};

void TestUniverseModel::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
    QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor tst_universemodel"));
    ArtNetUniverseItem::setClock(fakeClock);
}

void TestUniverseModel::init()
{
    // Runs before each test function and each data row, so neither settings nor elapsed time carry
    // over from one to the next.
    QSettings().clear();
    fakeNow = 1000000;
}

void TestUniverseModel::cleanupTestCase()
{
    // The clock is set on the class, not on an item, so it would otherwise stay in place after the
    // tests.
    ArtNetUniverseItem::setClock(nullptr);
}

void TestUniverseModel::modelColumns()
{
    NetworkDeviceData registry;
    ArtNetUniverseModel model(&registry);
    connect(&registry, &NetworkDeviceData::artNetUniverseAdded, &model,
            &ArtNetUniverseModel::artNetUniverseAdded);
    registry.processArtDmx(dmx(10, 24), QHostAddress("10.0.0.5"), 6454);
    registry.processArtDmx(dmx(0x0123, 512), QHostAddress("10.0.0.5"), 6454);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.columnCount(), 4);
    const QStringList headers{"Source", "Universe", "FPS", "Channels"};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(model.headerData(i, Qt::Horizontal).toString(), headers.at(i));
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("10.0.0.5"));
    // The universe is shown as four hex digits followed by the decimal value: 0x0123 is 256 + 32 +
    // 3 = 291.
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("0x000a (10)"));
    QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("0x0123 (291)"));
    QCOMPARE(model.index(0, 3).data().toUInt(), 24u);
    QCOMPARE(model.index(1, 3).data().toUInt(), 512u);
    QCOMPARE(model.index(0, 2).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    // No colour is set for a universe that has just appeared. Red is reserved for a rate of 0, and
    // a new item starts at 1.
    QVERIFY(!model.index(0, 2).data(Qt::ForegroundRole).isValid());
    QCOMPARE(model.index(0, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("\nPacket count: 1"));
    // Row 2 is past the end, and asking for it must give an invalid value instead of touching an
    // item.
    QVERIFY(!model.index(2, 0).data().isValid());
}

void TestUniverseModel::fpsText_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<QString>("text");
    // Frames over a 1500 ms window; the item starts at rate 1, so no averaging.
    QTest::newRow("44.2 shows 44") << 66 << "44";
    // Rates have two significant digits: 2 frames in 1.5 s are 1.333 and show as 1.3. From 100 up
    // this switches to exponent form, so 180 frames, a rate of 120, read "1.2e+02".
    QTest::newRow("1.33 shows 1.3") << 2 << "1.3";
    QTest::newRow("120 shows 1.2e+02") << 180 << "1.2e+02";
}

void TestUniverseModel::fpsText()
{
    QFETCH(int, frames);
    QFETCH(QString, text);
    NetworkDeviceData registry;
    ArtNetUniverseModel model(&registry);
    connect(&registry, &NetworkDeviceData::artNetUniverseAdded, &model,
            &ArtNetUniverseModel::artNetUniverseAdded);
    for (int i = 0; i < frames; ++i)
        registry.processArtDmx(dmx(1), QHostAddress("10.0.0.5"), 6454);
    fakeNow += 1500;
    // The slot is called by its name as a string, so a rename would still compile and fail at run
    // time. Within one thread the call is direct, and the new rate is there on the next line.
    QMetaObject::invokeMethod(&model, "updateFps");
    QCOMPARE(model.index(0, 2).data().toString(), text);
}

void TestUniverseModel::healthTickReportsFailedOnceAndRecovered_data()
{
    QTest::addColumn<int>("framesPerTick");
    QTest::addColumn<QString>("steady");
    QTest::addColumn<QStringList>("decay");
    // 60 frames in 1.5 s are 40. Without frames the rate is averaged with 0 at each tick: 40, 20,
    // 10, 5, 2.5, 1.25. As 1.25 is no longer above 2, the next tick sets 0.
    QTest::newRow("40 Hz") << 60 << "40" << QStringList{"20", "10", "5", "2.5", "1.3", "0"};
    QTest::newRow("44 Hz") << 66 << "44" << QStringList{"22", "11", "5.5", "2.8", "1.4", "0"};
}

void TestUniverseModel::healthTickReportsFailedOnceAndRecovered()
{
    QFETCH(int, framesPerTick);
    QFETCH(QString, steady);
    QFETCH(QStringList, decay);
    NetworkDeviceData registry;
    ArtNetUniverseModel model(&registry);
    connect(&registry, &NetworkDeviceData::artNetUniverseAdded, &model,
            &ArtNetUniverseModel::artNetUniverseAdded);
    QList<LogLine> log;
    connect(&model, &ArtNetUniverseModel::sendArtNetLogMessage,
            [&](const QString& m, const QString& s, MessageType k, const QString& t) {
                log.append({m, s, k, t});
            });
    const QHostAddress source("10.0.0.5");
    const auto tick = [&] {
        fakeNow += 1500;
        QMetaObject::invokeMethod(&model, "updateFps");
    };
    const auto send = [&](int frames) {
        for (int i = 0; i < frames; ++i)
            registry.processArtDmx(dmx(10), source, 6454);
    };

    send(framesPerTick);
    tick();
    QCOMPARE(model.index(0, 2).data().toString(), steady);
    // Silence: the rate halves while above 2, then drops to 0 (shown red).
    for (const QString& expected : decay) {
        tick();
        QCOMPARE(model.index(0, 2).data().toString(), expected);
    }
    QCOMPARE(model.index(0, 2).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    QVERIFY(log.isEmpty());
    // Reaching 0 is not yet a failure. The sixth silent tick brings the rate to 0, these four pass
    // without a message, and the eleventh, 16.5 s after the last frame, reports it.
    for (int i = 0; i < 4; ++i)
        tick();
    QVERIFY(log.isEmpty());
    tick();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.at(0).message, QStringLiteral("failed"));
    QCOMPARE(log.at(0).source, QStringLiteral("10.0.0.5"));
    QCOMPARE(log.at(0).kind, int(MessageFailed));
    QCOMPARE(log.at(0).kindText, QStringLiteral("Universe 0x000a (10)"));
    // Once per silence.
    for (int i = 0; i < 10; ++i)
        tick();
    QCOMPARE(log.size(), 1);

    // Coming back from 0 the measured rate is taken as it is: 66 frames show 44 at once, not the
    // average of 22. The red is cleared in the same tick.
    send(66);
    tick();
    QCOMPARE(log.size(), 2);
    QCOMPARE(log.at(1).message, QStringLiteral("recovered"));
    QCOMPARE(log.at(1).kind, int(MessageRecovered));
    QCOMPARE(log.at(1).kindText, QStringLiteral("Universe 0x000a (10)"));
    QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("44"));
    QVERIFY(!model.index(0, 2).data(Qt::ForegroundRole).isValid());

    // A new universe starts at rate 1: no "recovered" for it.
    registry.processArtDmx(dmx(11), source, 6454);
    tick();
    QCOMPARE(log.size(), 2);
}

void TestUniverseModel::numericSortingKeepsSourceOrderOnTies()
{
    NetworkDeviceData registry;
    ArtNetUniverseModel model(&registry);
    connect(&registry, &NetworkDeviceData::artNetUniverseAdded, &model,
            &ArtNetUniverseModel::artNetUniverseAdded);
    RowStableSortProxy proxy;
    proxy.setSourceModel(&model);
    // The proxy compares the values of SortRole, not the displayed texts.
    proxy.setSortRole(ArtNetUniverseModel::SortRole);
    proxy.setTiesKeepSourceOrder(true);
    // Text order would put "100" before "24" and 10.0.0.10 before 10.0.0.9.
    registry.processArtDmx(dmx(3, 100), QHostAddress("10.0.0.9"), 6454);
    registry.processArtDmx(dmx(1, 24), QHostAddress("10.0.0.9"), 6454);
    registry.processArtDmx(dmx(2, 512), QHostAddress("10.0.0.10"), 6454);

    // Column 3 holds the channel counts.
    proxy.sort(3, Qt::AscendingOrder);
    QCOMPARE(proxy.index(0, 3).data().toUInt(), 24u);
    QCOMPARE(proxy.index(1, 3).data().toUInt(), 100u);
    QCOMPARE(proxy.index(2, 3).data().toUInt(), 512u);

    proxy.sort(0, Qt::DescendingOrder);
    QCOMPARE(proxy.index(0, 0).data().toString(), QStringLiteral("10.0.0.10"));
    // Same source: first-seen order, whichever way it sorts.
    QCOMPARE(proxy.index(1, 1).data().toString(), QStringLiteral("0x0003 (3)"));
    QCOMPARE(proxy.index(2, 1).data().toString(), QStringLiteral("0x0001 (1)"));
    proxy.sort(0, Qt::AscendingOrder);
    QCOMPARE(proxy.index(0, 1).data().toString(), QStringLiteral("0x0003 (3)"));
    QCOMPARE(proxy.index(1, 1).data().toString(), QStringLiteral("0x0001 (1)"));
    QCOMPARE(proxy.index(2, 0).data().toString(), QStringLiteral("10.0.0.10"));

    // A tick changes every row; equal rates must not swap rows.
    proxy.sort(2, Qt::DescendingOrder);
    // Each universe has received one frame, so all rates are equal before the tick and after it.
    // The top row must stay the same although the changed data makes the proxy sort again.
    const QString first = proxy.index(0, 1).data().toString();
    fakeNow += 100;
    QMetaObject::invokeMethod(&model, "updateFps");
    QCOMPARE(proxy.index(0, 1).data().toString(), first);
}

// Unlike the guiless variant, this creates a GUI application, as the model hands out brushes and
// colours.
QTEST_MAIN(TestUniverseModel)
#include "tst_universemodel.moc"
