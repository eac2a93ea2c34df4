// artnet-bench: measures what the Art-Net engine and the received-universe bookkeeping cost per
// received ArtDmx datagram.
//
//   artnet-bench --universes N --rate R --seconds S
//
// The process moves into a network namespace of its own (or runs inside the one it is given,
// when loopback is the only interface), binds the engine on the Art-Net port, and starts itself
// a second time with --sender: that process sends full 530-byte ArtDmx datagrams for N universes
// at R datagrams per second to 127.0.0.1 for S seconds. The receiving process then reports the
// CPU time it spent per received datagram, the datagrams sent and received, the kernel's UDP
// receive-buffer drops and its peak resident memory. Nothing ever leaves loopback.

#include "ArtNetEngine.h"
#include "ArtNetMetaTypes.h"
#include "ArtNetProtocol.h"
#include "ArtNetUdpTransport.h"
#include "BenchSupport.h"
#include "GeneratorData.h"
#include "PreferenceDefaults.h"
#include "PreferencePages.h"
#include "Preferences.h"
#include "ReceivedUniverses.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int MaxUniverses = 32768;
constexpr long MaxRate = 1000000;
constexpr int MaxSeconds = 120;

struct Options
{
    int universes = 100;
    long rate = 20000;
    int seconds = 5;
    bool sender = false;
    bool withGenerators = false;
};

[[noreturn]] void usage(const char* message)
{
    std::fprintf(stderr,
                 "artnet-bench: %s\n"
                 "usage: artnet-bench --universes N --rate R --seconds S [--with-generators]\n"
                 "  N universes 1-%d, R datagrams per second 1-%ld, S seconds 1-%d\n",
                 message, MaxUniverses, MaxRate, MaxSeconds);
    std::exit(2);
}

Options parseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](long low, long high) {
            return BenchSupport::optionValue(argc, argv, i, low, high, usage);
        };
        if (arg == "--universes")
            options.universes = int(value(1, MaxUniverses));
        else if (arg == "--rate")
            options.rate = value(1, MaxRate);
        else if (arg == "--seconds")
            options.seconds = int(value(1, MaxSeconds));
        else if (arg == "--with-generators")
            options.withGenerators = true;
        else if (arg == "--sender")
            options.sender = true;
        else
            usage(("unknown argument " + arg).c_str());
    }
    return options;
}

// Times the receiving thread went to sleep and was woken up again.
long wakeUps()
{
    rusage usage;
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

qint64 systemMicroseconds()
{
    rusage usage;
    ::getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_stime.tv_sec) * 1000000 + usage.ru_stime.tv_usec;
}

long peakRssKb()
{
    rusage usage;
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The program answers page values from its preferences dialog, which holds them in memory;
// without widgets the settings service would open the settings store on every read (a new
// universe reads its view preferences). These pages hold a snapshot of the store instead, so the
// bench measures what the program does.
class SnapshotPreferencePages : public PreferencePages
{
public:
    SnapshotPreferencePages()
    {
        QSettings settings;
        const QStringList keys = settings.allKeys();
        for (const QString& key : keys)
            m_values.insert(key, settings.value(key));
    }
    // What the store held, else the page's default, as the dialog would answer.
    QVariant getPref(const QString& item, const QString& group, const QString& key) const override
    {
        const auto held = m_values.constFind(group + QLatin1Char('/') + key);
        return held != m_values.constEnd() ? *held : PreferenceDefaults::value(item, group, key);
    }
    void saveAllSettings() override {}
    void reloadSettings() override {}
    void clearProjectSettings() override {}
    PreferenceDialog* dialog() override { return nullptr; }

private:
    QHash<QString, QVariant> m_values;
};

// The second process: full ArtDmx frames for every universe, paced in 1 ms steps, sent in
// batches so that the sender keeps up with the highest rates.
int runSender(const Options& options)
{
    const char* failedCall = nullptr;
    const int fd = BenchSupport::openConsoleSocket(&failedCall);
    if (fd < 0) {
        std::fprintf(stderr, "artnet-bench sender: %s: %s\n", failedCall, std::strerror(errno));
        return 1;
    }
    BenchSupport::ArtDmxStream stream;
    stream.program = "artnet-bench";
    stream.universes = options.universes;
    stream.rate = double(options.rate);
    stream.seconds = options.seconds;
    stream.sequenced = true;
    const quint64 sent = BenchSupport::sendArtDmxStream(fd, stream);
    ::close(fd);
    std::printf("sent=%llu\n", static_cast<unsigned long long>(sent));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = parseOptions(argc, argv);
    if (options.sender) {
        if (!BenchSupport::onlyLoopback()) {
            std::fprintf(stderr, "artnet-bench: the sender runs only inside a private network namespace\n");
            return 1;
        }
        return runSender(options);
    }

    // Before any thread exists: a namespace change applies to the calling thread only.
    BenchSupport::enterPrivateNetwork(
        "artnet-bench",
        ".\nRun it as root, or inside one: unshare --net -- bash -c 'ip link set lo up; artnet-bench ...'");

    // Settings the universe bookkeeping reads go to a private place, not the user's.
    QTemporaryDir settingsDir;
    if (!settingsDir.isValid()) {
        std::fprintf(stderr, "artnet-bench: cannot create a temporary directory\n");
        return 1;
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settingsDir.filePath("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(settingsDir.filePath("data")));

    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Korvale");
    QCoreApplication::setOrganizationDomain("korvale.example");
    QCoreApplication::setApplicationName("OrviNet Monitor Bench");
    registerArtNetMetaTypes();
    Preferences::setPagesFactory([] { return new SnapshotPreferencePages; });

    // The received-universe bookkeeping alone, as the device registry holds it.
    ReceivedUniverses universes;
    // The generators' worker thread is not the receive path's cost, so it stays out of the
    // figures; --with-generators adds it, as the program runs it.
    std::unique_ptr<GeneratorData> generators;
    if (options.withGenerators)
        generators = std::make_unique<GeneratorData>();
    auto* engine = new ArtNetEngine(QHostAddress("127.0.0.1"), ArtNet::Port, 6, true);
    engine->setBroadcastAddress("127.255.255.255");
    engine->setMacAddress("02:4b:56:00:00:01");
    if (!engine->bindSockets()) {
        std::fprintf(stderr, "artnet-bench: cannot bind the Art-Net port %u\n", unsigned(ArtNet::Port));
        return 1;
    }
    QObject::connect(engine, &ArtNetEngine::receivedArtDmx, &universes, &ReceivedUniverses::processArtDmx);
    auto* transport = qobject_cast<ArtNetUdpTransport*>(engine->transport());

    quint64 dropsBefore = BenchSupport::udpRcvbufErrors();
    quint64 dropsFirstSecond = 0;
    qint64 cpuBefore = BenchSupport::cpuMicroseconds();
    qint64 systemBefore = systemMicroseconds();
    long wakeUpsBefore = wakeUps();
    QElapsedTimer wall;
    wall.start();

    QProcess sender;
    // Measure from the moment the sender runs: starting a process is not the receive path's cost.
    QObject::connect(&sender, &QProcess::started, [&] {
        dropsBefore = BenchSupport::udpRcvbufErrors();
        cpuBefore = BenchSupport::cpuMicroseconds();
        systemBefore = systemMicroseconds();
        wakeUpsBefore = wakeUps();
        wall.restart();
        // Drops while every universe is new tell start-up apart from steady state.
        QTimer::singleShot(1000, &app,
                           [&] { dropsFirstSecond = BenchSupport::udpRcvbufErrors() - dropsBefore; });
    });
    sender.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    quint64 sent = 0;
    bool senderDone = false;
    QObject::connect(&sender, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished),
                     [&](int code, QProcess::ExitStatus status) {
                         const QList<QByteArray> lines = sender.readAllStandardOutput().split('\n');
                         for (const QByteArray& line : lines) {
                             if (line.startsWith("sent="))
                                 sent = line.mid(5).toULongLong();
                         }
                         if (code != 0 || status != QProcess::NormalExit)
                             std::fprintf(stderr, "artnet-bench: the sender failed (exit code %d)\n", code);
                         senderDone = true;
                         // Let the last datagrams in the socket buffer be read, then stop.
                         QTimer::singleShot(200, &app, &QCoreApplication::quit);
                     });
    QObject::connect(&sender, &QProcess::errorOccurred, [&](QProcess::ProcessError) {
        if (sender.state() == QProcess::NotRunning && !senderDone) {
            std::fprintf(stderr, "artnet-bench: cannot start the sender: %s\n",
                         qPrintable(sender.errorString()));
            app.exit(1);
        }
    });
    // Bounded in time whatever happens to the sender.
    QTimer::singleShot((options.seconds + 10) * 1000, &app, [&] {
        std::fprintf(stderr, "artnet-bench: time limit reached, stopping the sender\n");
        sender.kill();
        app.exit(1);
    });
    sender.start(QCoreApplication::applicationFilePath(),
                 {"--sender", "--universes", QString::number(options.universes), "--rate",
                  QString::number(options.rate), "--seconds", QString::number(options.seconds)});

    const int result = app.exec();
    const qint64 cpu = BenchSupport::cpuMicroseconds() - cpuBefore;
    const qint64 system = systemMicroseconds() - systemBefore;
    const long wakeUpCount = wakeUps() - wakeUpsBefore;
    const quint64 drops = BenchSupport::udpRcvbufErrors() - dropsBefore;
    const quint64 received = engine->packetCount();
    const int receivedUniverses = universes.universeCount();
    const double wallSeconds = double(wall.elapsed()) / 1000.0;

    std::printf("universes=%d rate=%ld seconds=%d\n", options.universes, options.rate, options.seconds);
    std::printf(
        "received_universes=%d (ReceivedUniverses::processArtDmx) receive_buffer_bytes=%d wall_s=%.2f\n",
        receivedUniverses, transport ? transport->receiveBufferSize() : 0, wallSeconds);
    std::printf("cpu_us_total=%lld cpu_us_system=%lld wake_ups=%ld kernel_drops_first_second=%llu\n",
                static_cast<long long>(cpu), static_cast<long long>(system), wakeUpCount,
                static_cast<unsigned long long>(dropsFirstSecond));
    std::printf("datagrams_sent=%llu datagrams_received=%llu kernel_drops=%llu cpu_us_per_datagram=%.3f "
                "peak_rss_kb=%ld\n",
                static_cast<unsigned long long>(sent), static_cast<unsigned long long>(received),
                static_cast<unsigned long long>(drops), received ? double(cpu) / double(received) : 0.0,
                peakRssKb());
    std::fflush(stdout);

    delete engine;
    universes.clearUniverses();
    if (generators)
        generators->shutdown();
    Preferences::tearDown();
    return result;
}
