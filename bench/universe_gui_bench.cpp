// universe-gui-bench: what the universe table and the level views add to the Art-Net receive
// path, and whether the GUI stays responsive.
//
//   universe-gui-bench --universes N [--views V] [--seconds S] [--headless] [--sync]
//
// Run under a display (xvfb-run) inside a private network namespace (it makes one when it can).
// The process starts itself a second time with --sender, which sends full ArtDmx frames for N
// universes at 44 Hz each from 127.0.0.2 to 127.0.0.1. The receiving process shows the
// universes dock in a main window and opens V floating level views; --headless runs the engine
// and the registry only (the baseline). After a warm-up it measures for S seconds and prints the
// CPU per received datagram, the lateness of a 10 ms heartbeat timer, the frame rates the table
// shows and how often the level views painted. Nothing ever leaves loopback.

#include "ArtNetEngine.h"
#include "ArtNetMetaTypes.h"
#include "ArtNetProtocol.h"
#include "ArtNetUniverseItem.h"
#include "ArtNetUniverseModel.h"
#include "ArtNetUniverseWidget.h"
#include "BenchSupport.h"
#include "DockWindow.h"
#include "NetworkDeviceData.h"
#include "Preferences.h"
#include "UniverseDmxView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGraphicsView>
#include <QMainWindow>
#include <QProcess>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int FrameRate = 44;
constexpr int WarmUpSeconds = 5;

struct Options
{
    int universes = 512;
    int views = 0;
    int seconds = 15;
    bool headless = false;
    bool sync = false;
    bool sender = false;
};

[[noreturn]] void usage(const char* message)
{
    std::fprintf(stderr,
                 "universe-gui-bench: %s\n"
                 "usage: universe-gui-bench --universes N [--views V] [--seconds S] [--headless] [--sync]\n"
                 "  N universes 1-32768 (44 Hz each), V level views 0-64, S measured seconds 1-120\n",
                 message);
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
            options.universes = int(value(1, 32768));
        else if (arg == "--views")
            options.views = int(value(0, 64));
        else if (arg == "--seconds")
            options.seconds = int(value(1, 120));
        else if (arg == "--headless")
            options.headless = true;
        else if (arg == "--sync")
            options.sync = true;
        else if (arg == "--sender")
            options.sender = true;
        else
            usage(("unknown argument " + arg).c_str());
    }
    return options;
}

// Full ArtDmx frames for every universe at 44 Hz each, paced in 1 ms steps; one slot changes
// with every frame, as live DMX does.
int runSender(const Options& options, double seconds)
{
    const char* failedCall = nullptr;
    const int fd = BenchSupport::openConsoleSocket(&failedCall);
    if (fd < 0) {
        std::perror("universe-gui-bench sender");
        return 1;
    }
    BenchSupport::ArtDmxStream stream;
    stream.program = "universe-gui-bench";
    stream.universes = options.universes;
    stream.rate = double(options.universes) * FrameRate;
    stream.seconds = seconds;
    const quint64 sent = BenchSupport::sendArtDmxStream(fd, stream);
    ::close(fd);
    std::printf("sent=%llu\n", static_cast<unsigned long long>(sent));
    return 0;
}

// A console beside the traffic: from 127.0.0.3 it sends an ArtPoll asking for a unicast answer
// once a second and times the ArtPollReply, on a thread of its own, so that it measures the
// program and not this process's event loop.
class PollProbe
{
public:
    ~PollProbe() { stop(); }

    bool start()
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0)
            return false;
        const int on = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        sockaddr_in self;
        std::memset(&self, 0, sizeof(self));
        self.sin_family = AF_INET;
        self.sin_port = htons(ArtNet::Port);
        self.sin_addr.s_addr = htonl(0x7f000003);
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&self), sizeof(self)) != 0)
            return false;
        m_thread = std::thread([this] { run(); });
        return true;
    }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    int sent = 0;
    int answered = 0; // within a second
    double maxMs = 0;

private:
    void run()
    {
        sockaddr_in target;
        std::memset(&target, 0, sizeof(target));
        target.sin_family = AF_INET;
        target.sin_port = htons(ArtNet::Port);
        target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        unsigned char poll[14] = {'A', 'r', 't', '-', 'N', 'e', 't', 0, 0x00, 0x20, 0, 14, 0x01, 0};
        unsigned char buffer[1024];
        while (!m_stop) {
            // What arrived before this poll is no answer to it.
            while (::recv(m_fd, buffer, sizeof(buffer), MSG_DONTWAIT) > 0) {
            }
            const auto start = std::chrono::steady_clock::now();
            ::sendto(m_fd, poll, sizeof(poll), 0, reinterpret_cast<sockaddr*>(&target), sizeof(target));
            ++sent;
            bool answer = false;
            double ms = 0;
            while (!m_stop && ms < 1000) {
                pollfd wait{m_fd, POLLIN, 0};
                ::poll(&wait, 1, 50);
                const ssize_t size = ::recv(m_fd, buffer, sizeof(buffer), MSG_DONTWAIT);
                ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                         .count();
                if (size >= 10 && std::memcmp(buffer, "Art-Net", 8) == 0 && buffer[8] == 0x00 &&
                    buffer[9] == 0x21) {
                    answer = true;
                    break;
                }
            }
            if (answer) {
                ++answered;
                maxMs = std::max(maxMs, ms);
            } else if (!m_stop) {
                maxMs = std::max(maxMs, ms);
            }
            const auto next = start + std::chrono::seconds(1);
            while (!m_stop && std::chrono::steady_clock::now() < next)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Counts the paint events of the level views' viewports.
class PaintCounter : public QObject
{
public:
    long paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Times every event the GUI thread handles: the longest one is the longest the GUI could not
// react, whatever the rest of the machine did while the thread was idle.
class BenchApplication : public QApplication
{
public:
    using QApplication::QApplication;
    qint64 longestEventNs = 0;
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_depth > 0)
            return QApplication::notify(receiver, event);
        ++m_depth;
        m_clock.start();
        const bool result = QApplication::notify(receiver, event);
        longestEventNs = std::max(longestEventNs, m_clock.nsecsElapsed());
        --m_depth;
        return result;
    }

private:
    int m_depth = 0;
    QElapsedTimer m_clock;
};

} // namespace

int main(int argc, char** argv)
{
    const Options options = parseOptions(argc, argv);
    if (options.sender) {
        if (!BenchSupport::onlyLoopback()) {
            std::fprintf(stderr,
                         "universe-gui-bench: the sender runs only inside a private network namespace\n");
            return 1;
        }
        return runSender(options, WarmUpSeconds + options.seconds);
    }
    BenchSupport::enterPrivateNetwork(
        "universe-gui-bench",
        "; run it inside one: unshare --net -- bash -c 'ip link set lo up; xvfb-run -a ...'");

    QTemporaryDir settingsDir;
    if (!settingsDir.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settingsDir.filePath("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(settingsDir.filePath("data")));

    BenchApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Korvale");
    QCoreApplication::setApplicationName("OrviNet Monitor GUI Bench");
    registerArtNetMetaTypes();
    QSettings().setValue("DmxViewPref/showBars", true);
    QSettings().setValue("DmxViewPref/refreshSync", options.sync);

    // The device registry alone: it holds the received universes the table and views show.
    NetworkDeviceData registry;
    // Answering polls, as the program's engine does: the probe below times the answers.
    auto* engine = new ArtNetEngine(QHostAddress("127.0.0.1"), ArtNet::Port, 6, true);
    if (!engine->bindSockets()) {
        std::fprintf(stderr, "universe-gui-bench: cannot bind the Art-Net port\n");
        return 1;
    }
    QObject::connect(engine, &ArtNetEngine::receivedArtDmx, &registry, &NetworkDeviceData::processArtDmx);

    QMainWindow* window = nullptr;
    ArtNetUniverseWidget* widget = nullptr;
    ArtNetUniverseModel* model = nullptr;
    if (options.headless) {
        // The health tick runs whether or not the table is shown; it is what measures the rates.
        model = new ArtNetUniverseModel(&registry, &app);
        QObject::connect(&registry, &NetworkDeviceData::artNetUniverseAdded, model,
                         &ArtNetUniverseModel::artNetUniverseAdded);
    } else {
        window = new QMainWindow;
        auto* dock =
            new DockWindow(QStringLiteral("ArtNet Universes"), window, Qt::WindowFlags(), true, true);
        widget = new ArtNetUniverseWidget(&registry);
        dock->setContentWidget(widget);
        window->addDockWidget(Qt::LeftDockWidgetArea, dock);
        window->resize(1200, 900);
        window->show();
        model = widget->model();
        QObject::connect(&registry, &NetworkDeviceData::artNetUniverseAdded, model,
                         &ArtNetUniverseModel::artNetUniverseAdded);
    }

    // The heartbeat: a 10 ms timer whose lateness shows how long the GUI thread was busy.
    QElapsedTimer heartbeatClock;
    qint64 lastBeat = -1, maxLate = 0, beats = 0;
    bool measuring = false;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(10);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = heartbeatClock.nsecsElapsed();
        if (measuring && lastBeat >= 0) {
            maxLate = std::max(maxLate, now - lastBeat - 10000000);
            ++beats;
        }
        lastBeat = now;
    });
    heartbeatClock.start();
    heartbeat.start();

    PollProbe probe;
    PaintCounter paintCounter;
    qint64 cpuStart = 0, wallStart = 0;
    quint64 receivedStart = 0, dropsStart = 0;
    long paintsStart = 0;
    QElapsedTimer wall;
    wall.start();

    // After the first tick with every universe known: open the views.
    QTimer::singleShot(2000, &app, [&] {
        if (options.headless)
            return;
        for (int i = 0; i < options.views && i < model->rowCount(); ++i) {
            widget->tableView()->clearSelection();
            widget->tableView()->selectRow(i);
            QMetaObject::invokeMethod(widget, "viewDmxValues");
        }
        for (UniverseDmxView* view : window->findChildren<UniverseDmxView*>())
            view->graphicsView()->viewport()->installEventFilter(&paintCounter);
    });
    QTimer::singleShot(WarmUpSeconds * 1000, &app, [&] {
        measuring = true;
        cpuStart = BenchSupport::cpuMicroseconds();
        wallStart = wall.elapsed();
        receivedStart = engine->packetCount();
        dropsStart = BenchSupport::udpRcvbufErrors();
        paintsStart = paintCounter.paints;
        maxLate = 0;
        app.longestEventNs = 0;
        beats = 0;
        if (!probe.start())
            std::perror("universe-gui-bench: poll probe");
    });

    double fpsMin = 1e9, fpsMax = 0;
    int rowsOk = 0, rows = 0;
    qint64 cpu = 0, wallMs = 0;
    quint64 received = 0, drops = 0;
    long paints = 0;
    QTimer::singleShot((WarmUpSeconds + options.seconds) * 1000 - 300, &app, [&] {
        measuring = false;
        cpu = BenchSupport::cpuMicroseconds() - cpuStart;
        wallMs = wall.elapsed() - wallStart;
        received = engine->packetCount() - receivedStart;
        drops = BenchSupport::udpRcvbufErrors() - dropsStart;
        paints = paintCounter.paints - paintsStart;
        probe.stop();
        rows = registry.universeCount();
        for (int row = 0; row < rows; ++row) {
            const double fps = model->index(row, 2).data(ArtNetUniverseModel::SortRole).toDouble();
            fpsMin = std::min(fpsMin, fps);
            fpsMax = std::max(fpsMax, fps);
            if (std::abs(fps - FrameRate) <= 1)
                ++rowsOk;
        }
    });

    QProcess sender;
    sender.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(
        &sender, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished),
        [&](int, QProcess::ExitStatus) { QTimer::singleShot(200, &app, &QCoreApplication::quit); });
    QTimer::singleShot((WarmUpSeconds + options.seconds + 10) * 1000, &app, [&] {
        std::fprintf(stderr, "universe-gui-bench: time limit reached\n");
        sender.kill();
        app.exit(1);
    });
    sender.start(QCoreApplication::applicationFilePath(),
                 {"--sender", "--universes", QString::number(options.universes), "--seconds",
                  QString::number(options.seconds)});

    const int result = app.exec();
    const int viewCount = window ? window->findChildren<UniverseDmxView*>().size() : 0;
    std::printf("universes=%d views=%d mode=%s refresh=%s measured_s=%.2f\n", options.universes, viewCount,
                options.headless ? "headless" : "gui", options.sync ? "sync" : "timer", wallMs / 1000.0);
    std::printf("fps_rows_within_44pm1=%d/%d fps_min=%.2f fps_max=%.2f\n", rowsOk, rows, fpsMin, fpsMax);
    std::printf("heartbeat_beats=%lld heartbeat_max_late_ms=%.1f longest_event_ms=%.1f\n",
                static_cast<long long>(beats), maxLate / 1e6, app.longestEventNs / 1e6);
    std::printf("artpolls_sent=%d artpolls_answered_within_1s=%d artpoll_max_answer_ms=%.1f\n", probe.sent,
                probe.answered, probe.maxMs);
    std::printf("view_paints_per_view_per_s=%.1f datagrams_per_view_per_s=%.1f\n",
                viewCount && wallMs ? paints * 1000.0 / wallMs / viewCount : 0.0,
                viewCount && wallMs ? FrameRate * 1.0 : 0.0);
    std::printf("datagrams_received=%llu kernel_drops=%llu cpu_us_per_datagram=%.3f\n",
                static_cast<unsigned long long>(received), static_cast<unsigned long long>(drops),
                received ? double(cpu) / double(received) : 0.0);
    std::fflush(stdout);

    delete window;
    delete engine;
    registry.shutdown();
    Preferences::tearDown();
    return result;
}
