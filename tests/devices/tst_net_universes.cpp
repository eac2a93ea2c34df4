// The universe monitor on a real socket: two loopback sources send three universes each at
// 44 Hz to the Art-Net engine; the table, the health tick and the log must follow. Runs only
// inside the test's private network namespace, where loopback is the only interface.
#include "ArtNetEngine.h"
#include "ArtNetLogModel.h"
#include "ArtNetUniverseItem.h"
#include "ArtNetUniverseModel.h"
#include "ArtNetUniverseWidget.h"
#include "DockWindow.h"
#include "LogSoundPlayer.h"
#include "NetworkDeviceData.h"
#include "UniverseTestPackets.h"

#include <QMainWindow>
#include <QSettings>
#include <QTableView>
#include <QtTest>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace UniverseTestPackets;

namespace {
const quint16 universes[3] = {0x0000, 0x000a, 0x0123};

// Sends full ArtDmx for the three universes from each active source at a steady 44 Hz,
// scheduled by absolute time so the rate does not drift.
class Sender
{
public:
    std::atomic<bool> active[2] = {{true}, {true}};
    bool ok = true;

    Sender()
    {
        const char* addresses[2] = {"127.0.0.1", "127.0.0.2"};
        for (int s = 0; s < 2; ++s) {
            m_sockets[s] = ::socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in local{};
            local.sin_family = AF_INET;
            ::inet_pton(AF_INET, addresses[s], &local.sin_addr);
            ok = ok && m_sockets[s] >= 0 &&
                 ::bind(m_sockets[s], reinterpret_cast<sockaddr*>(&local), sizeof(local)) == 0;
        }
        for (int u = 0; u < 3; ++u)
            m_packets[u] = ramp(universes[u]);
        m_thread = std::thread([this] { run(); });
    }

    ~Sender()
    {
        m_running = false;
        m_thread.join();
        for (int socket : m_sockets)
            ::close(socket);
    }

    // Stops a source and waits until no send of it can still be under way.
    void stop(int source)
    {
        active[source] = false;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }

private:
    void run()
    {
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(6454);
        ::inet_pton(AF_INET, "127.0.0.1", &target.sin_addr);
        const auto period = std::chrono::nanoseconds(1000000000LL / 44);
        auto next = std::chrono::steady_clock::now();
        while (m_running) {
            next += period;
            std::this_thread::sleep_until(next);
            for (int s = 0; s < 2; ++s) {
                if (!active[s])
                    continue;
                for (const ArtDmx& packet : m_packets)
                    ::sendto(m_sockets[s], &packet, sizeof(packet), 0, reinterpret_cast<sockaddr*>(&target),
                             sizeof(target));
            }
        }
    }

    int m_sockets[2] = {-1, -1};
    ArtDmx m_packets[3];
    std::atomic<bool> m_running{true};
    std::thread m_thread;
};

class SilentPlayer : public LogSoundPlayer
{
public:
    void setSound(int, const QString&) override {}
    void play(int) override {}
};
} // namespace

class TestNetUniverses : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void monitorFollowsTwoSources();

private:
    int rowOf(ArtNetUniverseModel* model, const QString& source, quint16 universe);
};

void TestNetUniverses::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
    QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor tst_net_universes"));
    QSettings().clear();
    registerArtNetMetaTypes();
}

int TestNetUniverses::rowOf(ArtNetUniverseModel* model, const QString& source, quint16 universe)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        const ArtNetUniverseItem* item = model->universeAt(model->index(row, 0));
        if (item && item->sourceAddress().toString() == source && item->universe() == universe)
            return row;
    }
    return -1;
}

void TestNetUniverses::monitorFollowsTwoSources()
{
    NetworkDeviceData registry;
    ArtNetEngine engine(QHostAddress(QStringLiteral("127.0.0.1")), ArtNet::Port, 6, false);
    QVERIFY(engine.bindSockets());
    connect(&engine, &ArtNetEngine::receivedArtDmx, &registry, &NetworkDeviceData::processArtDmx);

    QMainWindow window;
    auto* dock = new DockWindow(QStringLiteral("ArtNet Universes"), &window, Qt::WindowFlags(), true, true);
    auto* widget = new ArtNetUniverseWidget(&registry);
    dock->setContentWidget(widget);
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    ArtNetUniverseModel* model = widget->model();
    connect(&registry, &NetworkDeviceData::artNetUniverseAdded, model,
            &ArtNetUniverseModel::artNetUniverseAdded);
    ArtNetLogModel log;
    log.setSoundPlayer(std::make_unique<SilentPlayer>());
    connect(model, &ArtNetUniverseModel::sendArtNetLogMessage, &log, &ArtNetLogModel::processLogMessage);

    // Every health tick ends with one dataChanged over the whole table.
    int ticks = 0;
    std::function<void()> onTick;
    connect(model, &QAbstractItemModel::dataChanged, [&] {
        ++ticks;
        if (onTick)
            onTick();
    });
    const auto waitTicks = [&](int n) {
        const int target = ticks + n;
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= target, n * 1500 + 1000);
    };

    Sender sender;
    QVERIFY(sender.ok);
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 6, 3000);
    QCOMPARE(dock->windowTitle(), QStringLiteral("ArtNet Universes (6)"));

    // Steady state: 44 frames/s and 512 channels everywhere.
    waitTicks(2);
    bool all44 = false;
    for (int attempt = 0; attempt < 4 && !all44; ++attempt) {
        waitTicks(1);
        all44 = true;
        for (int row = 0; row < 6; ++row)
            all44 = all44 && model->index(row, 2).data().toString() == QLatin1String("44");
    }
    QVERIFY(all44);
    for (int row = 0; row < 6; ++row)
        QCOMPARE(model->index(row, 3).data().toUInt(), 512u);
    const int row10 = rowOf(model, "127.0.0.2", 0x000a);
    QVERIFY(row10 >= 0);
    QCOMPARE(model->index(row10, 1).data().toString(), QStringLiteral("0x000a (10)"));
    const int otherRow = rowOf(model, "127.0.0.1", 0x000a);
    ArtNetUniverseItem* stopped = model->universeAt(model->index(row10, 0));

    // Stop the second source right after a tick, so that the next window is silent. A datagram
    // that was already on its way would land in that window; then start over.
    bool clean = false;
    double lastRate = 0;
    for (int attempt = 0; attempt < 3 && !clean; ++attempt) {
        int countAtTick = -1;
        onTick = [&] {
            countAtTick = stopped->packetCount();
            sender.stop(1);
            QCoreApplication::processEvents();
            clean = stopped->packetCount() == countAtTick;
            lastRate = stopped->lastFrameRate();
            onTick = nullptr;
        };
        waitTicks(1);
        if (!clean) {
            sender.active[1] = true;
            waitTicks(3);
        }
    }
    QVERIFY(clean);
    QVERIFY2(lastRate > 43 && lastRate < 45, qPrintable(QString::number(lastRate)));

    // The rate halves on every tick while above 2 (44 gives 22, 11, 5.5, 2.8, 1.4), then shows
    // 0 in red; the running source stays at 44.
    QStringList shown;
    for (int i = 0; i < 6; ++i) {
        waitTicks(1);
        const double rate = stopped->lastFrameRate();
        const double expected = lastRate > 2 ? lastRate / 2 : 0;
        QCOMPARE(rate, expected);
        lastRate = rate;
        shown << model->index(row10, 2).data().toString();
        QCOMPARE(shown.last(), QStringLiteral("%1").arg(rate, 0, 'g', 2));
        QCOMPARE(model->index(otherRow, 2).data().toString(), QStringLiteral("44"));
    }
    qInfo() << "shown frame rates after the stop:" << shown;
    QCOMPARE(shown.last(), QStringLiteral("0"));
    QCOMPARE(model->index(row10, 2).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    QVERIFY(!model->index(otherRow, 2).data(Qt::ForegroundRole).isValid());
    QCOMPARE(log.rowCount(), 0);

    // Five further idle ticks: "failed" once for each universe of the silent source.
    waitTicks(4);
    QCOMPARE(log.rowCount(), 0);
    waitTicks(1);
    QCOMPARE(log.rowCount(), 3);
    QStringList kinds;
    for (int row = 0; row < 3; ++row) {
        const ArtNetLogEntry& entry = log.entryAt(row);
        QCOMPARE(entry.message, QStringLiteral("failed"));
        QCOMPARE(entry.source, QStringLiteral("127.0.0.2"));
        QCOMPARE(entry.kind, int(MessageFailed));
        kinds << entry.kindText;
    }
    QVERIFY(kinds.contains(QStringLiteral("Universe 0x000a (10)")));
    QVERIFY(kinds.contains(QStringLiteral("Universe 0x0123 (291)")));
    QCOMPARE(log.index(0, 1).data(Qt::ForegroundRole), QVariant(QColor(Qt::red)));

    // Resuming logs "recovered".
    sender.active[1] = true;
    waitTicks(2);
    QCOMPARE(log.rowCount(), 6);
    for (int row = 3; row < 6; ++row) {
        QCOMPARE(log.entryAt(row).message, QStringLiteral("recovered"));
        QCOMPARE(log.entryAt(row).source, QStringLiteral("127.0.0.2"));
        QCOMPARE(log.entryAt(row).kind, int(MessageRecovered));
    }
    QCOMPARE(model->rowCount(), 6);
}

QTEST_MAIN(TestNetUniverses)
#include "tst_net_universes.moc"
