// A generator's frames on the wire: through the real Art-Net engine on
// loopback (127.0.0.1, broadcasting to 127.255.255.255) into a capture socket
// and into the program's own universe monitor. Runs only inside a private
// network namespace, where loopback is the only interface.
#include "ArtNetEngine.h"
#include "ArtNetUniverseItem.h"
#include "GeneratorControls.h"
#include "GeneratorData.h"
#include "NetworkDeviceData.h"

#include <QElapsedTimer>
#include <QHash>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtTest>

namespace {
constexpr quint16 ArtNetPort = 6454;
const QHostAddress Loopback(QStringLiteral("127.0.0.1"));
const QString LoopbackBroadcast = QStringLiteral("127.255.255.255");

bool isArtDmx(const QByteArray& datagram)
{
    return datagram.size() >= 18 && datagram.startsWith(QByteArray("Art-Net\0", 8)) &&
           quint8(datagram.at(8)) == 0x00 && quint8(datagram.at(9)) == 0x50;
}

quint16 portAddressOf(const QByteArray& datagram)
{
    return quint16(quint8(datagram.at(14)) | (quint8(datagram.at(15)) << 8));
}
} // namespace

class TestNetGeneratorOutput : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void framesOnLoopback();
};

void TestNetGeneratorOutput::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
    QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor"));
}

void TestNetGeneratorOutput::framesOnLoopback()
{
    ArtNetEngine engine(Loopback, ArtNetPort, 6, false);
    engine.setBroadcastAddress(LoopbackBroadcast);
    QVERIFY(engine.bindSockets());

    // A second socket on the Art-Net port sees every broadcast datagram as sent.
    QUdpSocket capture;
    QVERIFY(capture.bind(QHostAddress::AnyIPv4, ArtNetPort,
                         QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint));
    QHash<quint16, QList<QByteArray>> captured;
    QHash<quint16, QList<qint64>> arrivals;
    QElapsedTimer clock;
    clock.start();
    connect(&capture, &QUdpSocket::readyRead, this, [&] {
        while (capture.hasPendingDatagrams()) {
            const QByteArray datagram = capture.receiveDatagram().data();
            if (!isArtDmx(datagram))
                continue;
            captured[portAddressOf(datagram)].append(datagram);
            arrivals[portAddressOf(datagram)].append(clock.elapsed());
        }
    });

    // The program's universe monitor listens to the engine.
    NetworkDeviceData monitor;
    connect(&engine, &ArtNetEngine::receivedArtDmx, &monitor, &NetworkDeviceData::processArtDmx);

    GeneratorData generators;
    generators.setArtNetEngine(&engine);
    GeneratorControls* generator = generators.createGenerator();
    generator->setUniverseRange(1, 3);
    generators.setGeneratorRate(0, 40);
    generator->setEnabled(true);

    // Let the monitor's rate windows settle, then measure over three seconds.
    QTest::qWait(1200);
    for (int row = 0; row < monitor.universeCount(); ++row)
        monitor.universeAt(row)->frameRate();
    const qint64 measureStart = clock.elapsed();
    QHash<quint16, int> countAtStart;
    for (auto it = captured.cbegin(); it != captured.cend(); ++it)
        countAtStart.insert(it.key(), it.value().size());
    for (int second = 0; second < 3; ++second) {
        QTest::qWait(1000);
        for (int row = 0; row < monitor.universeCount(); ++row)
            monitor.universeAt(row)->frameRate();
    }
    const double seconds = double(clock.elapsed() - measureStart) / 1000.0;
    generators.clear();

    QCOMPARE(QSet<quint16>(captured.keyBegin(), captured.keyEnd()), (QSet<quint16>{1, 2, 3}));
    for (quint16 universe = 1; universe <= 3; ++universe) {
        const QList<QByteArray>& frames = captured.value(universe);
        for (const QByteArray& datagram : frames) {
            QCOMPARE(datagram.size(), 530);
            // Length 512, high byte first.
            QCOMPARE(quint8(datagram.at(16)), quint8(2));
            QCOMPARE(quint8(datagram.at(17)), quint8(0));
        }
        // A Ramp frame: channel n carries (n - 1 + phase) modulo 256.
        const QByteArray& last = frames.last();
        const int phase = quint8(last.at(18));
        for (int channel = 1; channel <= 512; ++channel)
            QCOMPARE(int(quint8(last.at(17 + channel))), (channel - 1 + phase) % 256);

        const double rate = (frames.size() - countAtStart.value(universe)) / seconds;
        QVERIFY2(rate > 37.0 && rate < 43.0,
                 qPrintable(QStringLiteral("universe %1: %2 fps").arg(universe).arg(rate)));
    }

    // The monitor lists the three universes of this source at 40 fps.
    QCOMPARE(monitor.universeCount(), 3);
    for (int row = 0; row < 3; ++row) {
        ArtNetUniverseItem* item = monitor.universeAt(row);
        QCOMPARE(int(item->universe()), row + 1);
        QCOMPARE(item->channelCount(), 512u);
        const double rate = item->lastFrameRate();
        QVERIFY2(rate > 37.0 && rate < 43.0,
                 qPrintable(QStringLiteral("monitor row %1: %2 fps").arg(row).arg(rate)));
    }
}

QTEST_GUILESS_MAIN(TestNetGeneratorOutput)
#include "tst_net_generatoroutput.moc"
