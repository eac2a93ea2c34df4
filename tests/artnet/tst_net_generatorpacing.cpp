#include "ArtNetEngine.h"
#include "GeneratorControls.h"
#include "GeneratorData.h"
#include "GeneratorOutput.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

// A hundred generators over the whole universe range, sending on loopback: the frames go out on
// the generators' worker thread in bounded slices, and the GUI thread keeps answering.
class TestNetGeneratorPacing : public QObject
{
    Q_OBJECT
private slots:
    void guiAnswersUnderAHundredGenerators();
};

// The longest the GUI thread's event loop may wait while the generators send.
constexpr qint64 GuiWaitBoundMs = 250;

void TestNetGeneratorPacing::guiAnswersUnderAHundredGenerators()
{
    ArtNetEngine engine(QHostAddress(QStringLiteral("127.0.0.1")), 6454, 6, false);
    engine.setBroadcastAddress(QStringLiteral("127.255.255.255"));
    QVERIFY(engine.bindSockets());
    QVERIFY(engine.sendsFromAnyThread());
    quint64 sentBefore = 0;
    {
        GeneratorData generators;
        generators.setArtNetEngine(&engine);
        for (int i = 0; i < 100; ++i) {
            GeneratorControls* generator = generators.createGenerator();
            generator->setUniverseRange(0, GeneratorControls::MaxUniverse);
            generators.setGeneratorRate(i, GeneratorData::MaxRate);
            generator->setEnabled(true);
        }
        sentBefore = engine.packetCount();

        // A probe every 10 ms, as a click or a repaint would be: the longest wait is measured.
        QElapsedTimer clock;
        clock.start();
        qint64 worst = 0;
        int probes = 0;
        QTimer probe;
        probe.setInterval(10);
        connect(&probe, &QTimer::timeout, this, [&] {
            worst = qMax(worst, clock.restart());
            ++probes;
        });
        probe.start();
        QTest::qWait(3000);
        probe.stop();
        worst = qMax(worst, clock.elapsed());

        // Every generator has built a frame, and datagrams went out meanwhile (the engine hears
        // its own broadcasts back).
        for (int i = 0; i < generators.count(); ++i)
            QVERIFY2(generators.generatorAt(i)->phase() > 0, qPrintable(QString::number(i)));
        QVERIFY(engine.packetCount() > sentBefore + 10000);
        // The bound is set by what a fault costs, not by an idle machine's figure: frames built
        // on the GUI thread (a hundred generators over every universe) hold it far longer. A
        // short wait more is the scheduler's, when other processes share the machine's two or so
        // processors with the worker.
        QVERIFY2(worst < GuiWaitBoundMs,
                 qPrintable(QStringLiteral("GUI thread waited %1 ms (%2 probes)").arg(worst).arg(probes)));
        QVERIFY(probes > 200);

        // Stopping a generator waits for one slice at most, and nothing of it follows.
        QElapsedTimer stopping;
        stopping.start();
        generators.deleteGenerator(0);
        QVERIFY2(stopping.elapsed() < 100, qPrintable(QString::number(stopping.elapsed())));
        generators.clear();
        QCOMPARE(generators.output()->waiting(), 0);
        generators.setArtNetEngine(nullptr);
    }
}

QTEST_MAIN(TestNetGeneratorPacing)
#include "tst_net_generatorpacing.moc"
