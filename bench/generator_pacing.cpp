// Frame pacing of the DMX generators, measured on the wire.
//
// Runs the real Art-Net engine on 127.0.0.1 (broadcasting to 127.255.255.255)
// with generators on their worker thread, captures every ArtDmx datagram on a
// separate thread with its arrival time, and reports per-universe frame rates
// against 1000 / floor(1000 / rate), the inter-frame intervals and how late the
// GUI thread's event loop ran meanwhile, also under a hundred generators over
// the whole universe range.
//
// Run it only inside a private network namespace, where loopback is the only
// interface:
//   unshare --net -- sh -c 'ip link set lo up; ./generator-pacing [seconds]'
#include "ArtNetEngine.h"
#include "BenchSupport.h"
#include "GeneratorControls.h"
#include "GeneratorData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
constexpr quint16 ArtNetPort = 6454;
// A universe number has 15 bits here, so a table of this size can be indexed with any value that
// run() decodes.
constexpr int Universes = 32768;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start, Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(t - start).count();
}

// Receives every ArtDmx on the Art-Net port and keeps, per universe, the
// arrival times of the frames inside the measuring window.
class Capture
{
public:
    // The thread starts only after the bind has succeeded, so run() never sees an unbound socket.
    // SO_REUSEADDR matters because the engine already holds the same port when main() calls this.
    bool open()
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        if (m_fd < 0)
            return false;
        int on = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        // 1,024 universes at 40 fps is 40,960 datagrams a second: give the kernel room.
        int size = 64 * 1024 * 1024;
        // The forced variant may exceed the system's limit but needs network administration
        // rights. Without them the plain option is used, which the kernel caps at that limit.
        if (::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof(size)) != 0)
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
        // Wakes a blocked receive after 100 ms, so that the thread looks at m_running even when no
        // datagram arrives. Without it close() could wait for ever in join().
        timeval timeout{0, 100000};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(ArtNetPort);
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
            return false;
        m_thread = std::thread([this] { run(); });
        return true;
    }

    // The order matters: the flag ends the loop, join() waits until the thread has left it, and
    // only then is the descriptor closed, so no receive can run on a closed or reused number.
    void close()
    {
        m_running = false;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // Frames arriving from now on are kept (times relative to start).
    void startWindow(Clock::time_point start)
    {
        // Clearing, setting the start and switching on happen under one lock, so a batch falls
        // either wholly before the new window or wholly into it. Clearing every universe keeps
        // frames of an earlier scenario out of the next one.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_start = start;
        for (auto& arrivals : m_arrivals)
            arrivals.clear();
        m_badSize = 0;
        m_recording = true;
    }

    void stopWindow()
    {
        // Batches handled after this are dropped, but what was recorded stays readable until the
        // next startWindow().
        std::lock_guard<std::mutex> lock(m_mutex);
        m_recording = false;
    }

    // Returns a copy, so the caller can work on it without holding up the capture thread. The
    // universe is used directly as an index and must lie between 0 and 32767.
    std::vector<double> arrivals(int universe)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_arrivals[size_t(universe)];
    }

    long badSize()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_badSize;
    }

private:
    void run()
    {
        constexpr int Batch = 64;
        // Each slot is larger than the 530 bytes of a full frame, so a datagram that is too long
        // shows up in its received length instead of being cut to the right one.
        std::vector<unsigned char> buffers(size_t(Batch) * 600);
        mmsghdr messages[Batch];
        iovec vectors[Batch];
        while (m_running) {
            for (int i = 0; i < Batch; ++i) {
                vectors[i].iov_base = &buffers[size_t(i) * 600];
                vectors[i].iov_len = 600;
                // The kernel writes results into these headers, so they are set up afresh before
                // each call.
                std::memset(&messages[i], 0, sizeof(messages[i]));
                messages[i].msg_hdr.msg_iov = &vectors[i];
                messages[i].msg_hdr.msg_iovlen = 1;
            }
            // Blocks for the first datagram only, then takes what is already queued, up to 64. A
            // timeout returns a negative count and leads back to the check of m_running.
            const int count = ::recvmmsg(m_fd, messages, Batch, MSG_WAITFORONE, nullptr);
            if (count <= 0)
                continue;
            // One time stands for the whole batch, so frames that were queued together get the
            // same arrival time. It is taken before the lock, so waiting for the mutex does not
            // make frames look late.
            const Clock::time_point now = Clock::now();
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_recording)
                continue;
            const double t = msSince(m_start, now);
            for (int i = 0; i < count; ++i) {
                const unsigned char* data = &buffers[size_t(i) * 600];
                const unsigned size = messages[i].msg_len;
                // Keeps only ArtDmx: the 18-byte header must be complete, and the operation code
                // 0x5000 arrives low byte first. The size test comes first because the slot may
                // still hold bytes of an earlier datagram.
                if (size < 18 || std::memcmp(data, "Art-Net\0", 8) != 0 || data[8] != 0x00 || data[9] != 0x50)
                    continue;
                // The length field is high byte first, so 2 and 0 mean 512. A frame that differs
                // is counted here and still recorded as an arrival below.
                if (size != 530 || data[16] != 2 || data[17] != 0)
                    ++m_badSize;
                // Low byte first, then seven bits of the high byte: 0xFF and 0x03 give universe
                // 1023. The mask keeps the index below 32768.
                const int universe = data[14] | ((data[15] & 0x7f) << 8);
                m_arrivals[size_t(universe)].push_back(t);
            }
        }
    }

    int m_fd = -1;
    std::thread m_thread;
    // Atomic because close() changes it while the capture thread reads it without taking the
    // mutex.
    std::atomic<bool> m_running{true};
    std::mutex m_mutex;
    // This flag, the start time, the arrival lists and the bad-size count are shared by both
    // threads and are touched only with m_mutex held.
    bool m_recording = false;
    Clock::time_point m_start;
    // One empty list per universe; the outer vector keeps its size, and startWindow() empties only
    // the inner lists.
    std::vector<std::vector<double>> m_arrivals{size_t(Universes)};
    long m_badSize = 0;
};

// How long work posted to the GUI thread waits before it runs while the
// engine sends: every 10 ms a queued call is posted and its delay recorded.
class LatencyProbe : public QObject
{
public:
    void start()
    {
        m_delays.clear();
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            // The posting time travels with the call by value, so the delay is measured from the
            // post and not from the timer's due time.
            const qint64 posted = m_clock.nsecsElapsed();
            // The queued connection is essential: the probe lives in the thread that posts, where
            // an automatic connection would run the call at once and measure no wait.
            QMetaObject::invokeMethod(
                this, [this, posted] { m_delays.push_back(double(m_clock.nsecsElapsed() - posted) / 1e6); },
                Qt::QueuedConnection);
        });
        m_clock.start();
        m_timer.start();
    }
    // Ends the posting only. A call that is still queued may add its delay later, and the next
    // start() clears it.
    void stop() { m_timer.stop(); }
    double worst() const
    {
        return m_delays.empty() ? 0 : *std::max_element(m_delays.begin(), m_delays.end());
    }
    void report() const
    {
        std::vector<double> sorted = m_delays;
        std::sort(sorted.begin(), sorted.end());
        if (sorted.empty())
            return;
        // Takes a sample by rank without interpolation: with 1,000 delays the index is 989, the
        // 990th smallest. The median printed below is the upper of the two middle values when the
        // count is even.
        const double p99 = sorted[size_t(double(sorted.size() - 1) * 0.99)];
        std::printf("  GUI thread: %zu posted calls, waited median %.2f ms, 99th %.2f ms, worst %.2f ms\n",
                    sorted.size(), sorted[sorted.size() / 2], p99, sorted.back());
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    std::vector<double> m_delays;
};

// Intervals are in milliseconds. With fewer than two frames only the frame count is filled in and
// the rest stays 0.
struct Pacing
{
    int frames = 0;
    double fps = 0;
    double meanInterval = 0;
    double stddev = 0;
    double minInterval = 0;
    double maxInterval = 0;
};

Pacing pacingOf(const std::vector<double>& arrivals)
{
    Pacing pacing;
    pacing.frames = int(arrivals.size());
    if (arrivals.size() < 2)
        return pacing;
    const double span = arrivals.back() - arrivals.front();
    // Counts intervals, not frames: 41 frames spread over 1,000 ms are 40 fps. Measuring from
    // first to last arrival also keeps the idle edges of the window out of the rate.
    pacing.fps = double(arrivals.size() - 1) * 1000.0 / span;
    std::vector<double> intervals;
    for (size_t i = 1; i < arrivals.size(); ++i)
        intervals.push_back(arrivals[i] - arrivals[i - 1]);
    double sum = 0;
    for (double interval : intervals)
        sum += interval;
    pacing.meanInterval = sum / double(intervals.size());
    double squares = 0;
    for (double interval : intervals)
        squares += (interval - pacing.meanInterval) * (interval - pacing.meanInterval);
    // Divides by the number of intervals, so this is the deviation of the measured set itself and
    // not an estimate from a sample.
    pacing.stddev = std::sqrt(squares / double(intervals.size()));
    pacing.minInterval = *std::min_element(intervals.begin(), intervals.end());
    pacing.maxInterval = *std::max_element(intervals.begin(), intervals.end());
    return pacing;
}

// The inner division is an integer one, because the frame interval is a whole number of
// milliseconds: 30 gives 33 ms and 30.30 fps, 36 gives 27 ms and 37.04 fps, 40 gives exactly 40.
// The rate must lie between 1 and 1000.
double expectedFps(int rate)
{
    return 1000.0 / double(1000 / rate);
}

// Waits while the event loop keeps turning, which the probe's timer and its posted calls depend
// on; a plain sleep would stop them. The time limit on each pass lets the loop look at the elapsed
// time even when events keep coming.
void runFor(int seconds)
{
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < qint64(seconds) * 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // At least two seconds, because the 1 fps generator needs that long to deliver the two frames
    // that make an interval. Text that is not a number counts as 0 and is raised to 2 as well.
    const int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 10;
    // The capture binds the Art-Net port on every address: only where loopback
    // is the sole interface can nothing leave the machine.
    if (!BenchSupport::onlyLoopback()) {
        std::fprintf(stderr,
                     "generator-pacing: run it in a private network namespace:\n"
                     "  unshare --net -- sh -c 'ip link set lo up; %s [seconds]'\n",
                     argv[0]);
        return 1;
    }

    ArtNetEngine engine(QHostAddress(QStringLiteral("127.0.0.1")), ArtNetPort, 6, false);
    engine.setBroadcastAddress(QStringLiteral("127.255.255.255"));
    if (!engine.bindSockets()) {
        std::fprintf(stderr, "cannot bind the Art-Net port\n");
        return 1;
    }
    Capture capture;
    if (!capture.open()) {
        std::fprintf(stderr, "cannot open the capture socket: %s\n", std::strerror(errno));
        return 1;
    }
    GeneratorData generators;
    generators.setArtNetEngine(&engine);
    LatencyProbe probe;
    bool withinTolerance = true;

    // 1. One generator per rate, each on a universe of its own, all at once.
    const int rates[] = {1, 30, 36, 40};
    // Generators are addressed by their order of creation, so i is both the index for the rate
    // and, plus one, the universe: 36 fps runs on universe 3. The rate is set before the generator
    // is enabled, so it does not start at another one.
    for (int i = 0; i < 4; ++i) {
        GeneratorControls* generator = generators.createGenerator();
        generator->setUniverseRange(quint32(i + 1), quint32(i + 1));
        generators.setGeneratorRate(i, rates[i]);
        generator->setEnabled(true);
    }
    // A second of running in before the window opens, so that start-up is not measured.
    runFor(1);
    const Clock::time_point start = Clock::now();
    capture.startWindow(start);
    probe.start();
    runFor(seconds);
    // Probe and window are closed before the generators are cleared, so the tear-down adds neither
    // delays nor frames. The recorded arrivals remain for the evaluation below.
    probe.stop();
    capture.stopWindow();
    generators.clear();
    std::printf("Frame pacing over %d s (one universe per rate; expected 1000/floor(1000/r) fps):\n",
                seconds);
    std::printf("  rate  expected fps  measured fps  deviation  frames  interval mean/stddev/min/max ms\n");
    for (int i = 0; i < 4; ++i) {
        const Pacing pacing = pacingOf(capture.arrivals(i + 1));
        const double expected = expectedFps(rates[i]);
        const double deviation = (pacing.fps - expected) / expected * 100.0;
        // The comparison is with the rate that whole milliseconds allow: exactly 30.0 fps at the
        // nominal 30 is 1 % below 30.30 and passes. A universe without an interval measures 0 fps,
        // which is a deviation of -100 % and fails.
        withinTolerance = withinTolerance && std::fabs(deviation) <= 2.0;
        std::printf("  %4d  %12.3f  %12.3f  %+8.2f %%  %6d  %.2f / %.2f / %.2f / %.2f\n", rates[i], expected,
                    pacing.fps, deviation, pacing.frames, pacing.meanInterval, pacing.stddev,
                    pacing.minInterval, pacing.maxInterval);
    }
    probe.report();

    // 2. One generator over 1,024 universes at 40 fps.
    GeneratorControls* wide = generators.createGenerator();
    // Both ends belong to the range, so this is 1,024 universes. The rate below goes to index 0,
    // which relies on the list having been cleared after the first scenario.
    wide->setUniverseRange(0, 1023);
    generators.setGeneratorRate(0, 40);
    wide->setEnabled(true);
    runFor(1);
    const Clock::time_point wideStart = Clock::now();
    capture.startWindow(wideStart);
    probe.start();
    runFor(seconds);
    probe.stop();
    capture.stopWindow();
    // The real length of the window, which can run a little past the requested seconds, is used
    // for the datagrams per second.
    const double wideSpan = msSince(wideStart, Clock::now());
    generators.clear();

    long datagrams = 0;
    double minFps = 1e9;
    double maxFps = 0;
    double worstInterval = 0;
    int missing = 0;
    for (int universe = 0; universe < 1024; ++universe) {
        const Pacing pacing = pacingOf(capture.arrivals(universe));
        datagrams += pacing.frames;
        // A universe with a single frame counts as missing too, because it has no interval to
        // judge. It is left out of the minimum and maximum, where its 0 fps would hide the slowest
        // universe that was really measured.
        if (pacing.frames < 2) {
            ++missing;
            continue;
        }
        minFps = std::min(minFps, pacing.fps);
        maxFps = std::max(maxFps, pacing.fps);
        worstInterval = std::max(worstInterval, pacing.maxInterval);
    }
    const double expected = expectedFps(40);
    // Looking at the slowest and the fastest universe is enough to bound all the others. If none
    // could be measured the starting values remain here, but the missing count already fails the
    // verdict.
    const double worstDeviation =
        std::max(std::fabs(minFps - expected), std::fabs(maxFps - expected)) / expected * 100;
    withinTolerance = withinTolerance && missing == 0 && worstDeviation <= 2.0;
    std::printf("One generator over 1,024 universes at 40 fps for %d s:\n", seconds);
    std::printf("  datagrams received %ld (%.0f per second), universes without frames %d\n", datagrams,
                double(datagrams) * 1000.0 / wideSpan, missing);
    std::printf("  per-universe fps min %.3f max %.3f (expected %.3f, worst deviation %.2f %%), worst "
                "interval %.2f ms\n",
                minFps, maxFps, expected, worstDeviation, worstInterval);
    // The two ends of the range are shown separately, so that a difference in pacing along the
    // range becomes visible.
    const Pacing first = pacingOf(capture.arrivals(0));
    const Pacing last = pacingOf(capture.arrivals(1023));
    std::printf(
        "  universe 0: %.3f fps, interval mean %.2f stddev %.2f; universe 1023: %.3f fps, interval mean %.2f "
        "stddev %.2f\n",
        first.fps, first.meanInterval, first.stddev, last.fps, last.meanInterval, last.stddev);
    // Covers this scenario only, since startWindow() set the count back to zero.
    std::printf("  datagrams not 530 bytes with Length 512: %ld\n", capture.badSize());
    probe.report();

    // 3. A hundred generators over the whole universe range at 40 fps: far more than the wire
    // takes, so frames are skipped; the GUI thread must keep answering.
    for (int i = 0; i < 100; ++i) {
        // All hundred share the same universes, which asks for 100 x 32,768 x 40, about 131
        // million datagrams a second.
        GeneratorControls* generator = generators.createGenerator();
        generator->setUniverseRange(0, GeneratorControls::MaxUniverse);
        generators.setGeneratorRate(i, 40);
        generator->setEnabled(true);
    }
    runFor(1);
    const Clock::time_point floodStart = Clock::now();
    capture.startWindow(floodStart);
    probe.start();
    runFor(seconds);
    probe.stop();
    capture.stopWindow();
    const double floodSpan = msSince(floodStart, Clock::now());
    generators.clear();
    // Only the total is taken: every universe gets frames from many generators, so its intervals
    // would say nothing about the pacing of one.
    long floodDatagrams = 0;
    for (int universe = 0; universe < Universes; ++universe)
        floodDatagrams += long(capture.arrivals(universe).size());
    std::printf("A hundred generators over universes 0 to 32767 at 40 fps for %d s:\n", seconds);
    std::printf("  datagrams received %ld (%.0f per second)\n", floodDatagrams,
                double(floodDatagrams) * 1000.0 / floodSpan);
    probe.report();
    const double floodWorst = probe.worst();
    // Frame rates are not judged under this load; the scenario fails only when a posted call
    // waited 100 ms or longer.
    withinTolerance = withinTolerance && floodWorst < 100.0;

    // The capture thread has to be joined before the object goes out of scope, because destroying
    // a std::thread that is still joinable ends the program.
    capture.close();
    generators.shutdown();
    std::printf("%s\n", withinTolerance ? "PASS: every rate within 2 %, GUI under 100 ms"
                                        : "OUTSIDE 2 % or GUI late");
    std::printf("hundred_generators_gui_worst_ms=%.2f hundred_generators_datagrams_per_s=%.0f\n", floodWorst,
                double(floodDatagrams) * 1000.0 / floodSpan);
    // Exit code 2 means that the measurement ran but missed a limit, while 1 is returned above
    // when the set-up failed.
    return withinTolerance ? 0 : 2;
}
