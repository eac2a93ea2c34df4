/*
 * Measures how well the window's thread keeps up while the RDM device list reads many generated
 * responders and while one of them is flooded with answers or tables of devices. runRdmListBench
 * starts a fake node as a child process, wires engine, controller, registry and list together,
 * lets them read for a set time, then runs three floods in turn. Each flood is a second process of
 * the same program running runRdmFloodSender, held at a READY/go handshake so that its start-up
 * stays out of the figures. Heartbeat and TimedApplication watch the event loop throughout and are
 * restarted before each phase. The recorded requests show whether the flooded port's other
 * responders still get their turn.
 */
#include "RdmListBench.h"

#include "ArtNetEngine.h"
#include "ArtNetMetaTypes.h"
#include "ArtNetProtocol.h"
#include "ArtRdm.h"
#include "ArtTodData.h"
#include "BenchSupport.h"
#include "DockWindow.h"
#include "NetworkDeviceData.h"
#include "Preferences.h"
#include "RdmControl.h"
#include "RdmDevice.h"
#include "RdmDeviceData.h"
#include "RdmDeviceTreeWidget.h"
#include "RdmRequest.h"
#include "RdmUid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QHash>
#include <QPointer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

namespace {

// The same UID is written as text in the node's configuration and goes into the flood's answers as
// destination, so the three must change together.
const quint8 ControllerUid[6] = {0x7F, 0xF7, 0xFE, 0x00, 0x00, 0x01};
const char* const NodeAddress = "127.0.0.2";
// A host of the loopback network that is no node.
const char* const StrangerAddress = "127.0.0.9";
// The first generated responder (port 1 of the node, universe 0) is the one flooded.
const char* const FirstUid = "7ff700000100";
// The same UID as FirstUid, in the form with colons. If the two differ, the flood finds no
// registered device or hits another one.
const char* const FloodedUid = "7f:f7:00:00:01:00";
// The label is cleared before each flood, and finding this text afterwards is the proof that the
// flood's answers were taken.
const char* const FloodLabel = "Flood";
// The preference default of "outletTrafficTime": one request per port per 200 ms.
const int OutletPaceMs = 200;
// How long a flood's phase lasts at least, from the first answer sent.
const int FloodWindowMs = 20000;

// User plus system time of the calling thread alone, so it has to be called on the window's thread
// to describe that thread.
qint64 threadCpuMicroseconds()
{
    rusage usage;
    ::getrusage(RUSAGE_THREAD, &usage);
    return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000 + usage.ru_utime.tv_usec +
           usage.ru_stime.tv_usec;
}

// Linux gives ru_maxrss in kilobytes and as a high-water mark: it never falls, so the value covers
// the whole run and not just the last phase.
long peakRssKb()
{
    rusage usage;
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Six bytes, most significant first, become the low 48 bits: 7f f7 00 00 01 00 gives
// 0x7ff700000100. UIDs can then be compared, hashed and counted up as plain numbers.
quint64 uidValue(const quint8* bytes)
{
    quint64 value = 0;
    for (int i = 0; i < 6; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// The longest gap between two beats of a 10 ms timer on the window's thread since the last restart.
class Heartbeat
{
public:
    // The timer fires only when the thread returns to its event loop, so whatever blocks the
    // thread stretches the gap. Even an idle thread shows about 10 ms, the interval itself.
    Heartbeat()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_clock.start();
        m_timer.start();
    }
    // Moving the last beat to now keeps the time before the restart out of the first gap.
    void restart()
    {
        m_last = m_clock.nsecsElapsed();
        m_longest = 0;
    }
    // The gap still open counts too. Without it, a block that ended just before this call, with no
    // beat since, would go unseen.
    double longestMs() const { return double(std::max(m_longest, m_clock.nsecsElapsed() - m_last)) / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Times every event the window's thread handles: the longest one is the longest the window could
// not react for its own work, whatever else the machine did meanwhile (a busy machine also delays
// the thread between events, which the heartbeat sees as well).
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;
    // Call it between events: an event already being delivered would still record its full time
    // when it ends.
    void restartTiming()
    {
        m_longestNs = 0;
        m_longestCpuNs = 0;
        m_longestWhat.clear();
    }
    // The receiver's class and the event type of the longest event.
    QByteArray longestEvent() const { return m_longestWhat; }
    double longestEventMs() const { return double(m_longestNs) / 1e6; }
    double longestEventCpuMs() const { return double(m_longestCpuNs) / 1e6; }
    // Qt hands every event delivery through here, which makes it the one place where each can be
    // timed.
    bool notify(QObject* receiver, QEvent* event) override
    {
        // An event sent from inside another handler is already part of the outer one's time.
        // Timing it as well would restart the shared clock and spoil the outer measurement.
        if (m_depth > 0)
            return QApplication::notify(receiver, event);
        ++m_depth;
        const qint64 cpu = threadCpuNs();
        m_clock.start();
        // Type and class are read before delivery because the handler may delete the receiver, as
        // a deferred delete does.
        const int type = event->type();
        const QByteArray receiverClass = receiver->metaObject()->className();
        const bool result = QApplication::notify(receiver, event);
        const qint64 spent = m_clock.nsecsElapsed();
        if (spent > m_longestNs) {
            m_longestNs = spent;
            m_longestWhat = receiverClass + " event " + QByteArray::number(type);
        }
        // Kept apart from the wall-clock maximum, so the longest CPU time may belong to another
        // event than the one named in m_longestWhat.
        m_longestCpuNs = std::max(m_longestCpuNs, threadCpuNs() - cpu);
        --m_depth;
        return result;
    }

private:
    // This clock stands still while the thread is not running. An event with long wall time but
    // little CPU time was waiting or was pushed aside by other processes.
    static qint64 threadCpuNs()
    {
        timespec now;
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
    }
    // Above zero while an event is being delivered; only the outermost delivery is timed.
    int m_depth = 0;
    QElapsedTimer m_clock;
    qint64 m_longestNs = 0;
    qint64 m_longestCpuNs = 0;
    QByteArray m_longestWhat;
};

// One request the controller sent: when, to which responder, through which port of the node.
struct SentRequest
{
    // Nanoseconds on the benchmark's one clock, the same one that marks the start and end of each
    // phase.
    qint64 ns;
    quint64 uid;
    quint32 port; // universe << 8 | port id
};

// The event loop runs until the condition holds or the time is up; conditions are looked at
// every 10 ms.
void runUntil(const std::function<bool()>& done, int timeoutMs)
{
    // Running out of time is not reported, so a caller that depends on the condition has to test
    // it again afterwards.
    QElapsedTimer wait;
    wait.start();
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || wait.elapsed() >= timeoutMs)
            loop.quit();
    });
    // The first look comes before the loop starts, so a condition that already holds costs no wait
    // and handles no events.
    check.start(10);
    if (!done())
        loop.exec();
}

// Keeps events flowing while it waits. The extra second of timeout is only a backstop; the
// condition ends the wait, up to about one 10 ms check late.
void runFor(int milliseconds)
{
    QElapsedTimer wait;
    wait.start();
    runUntil([&] { return wait.elapsed() >= milliseconds; }, milliseconds + 1000);
}

// The defaults stand for a flood that never ran: when the sender does not start they are returned
// as they are, and senderOk stays false.
struct FloodFigures
{
    double seconds = 0;
    double longestPauseMs = 0;
    double longestEventMs = 0;
    double longestEventCpuMs = 0;
    QByteArray longestEvent;
    // Share of one core used by the window's thread over the flood's whole window, including the
    // quiet time after the last datagram.
    double guiCpuPercent = 0;
    double portRequestsPerSecond = 0;
    // Requests to the least and the most served of the port's other responders. A wide spread
    // means that some of them were passed over.
    int fewestToOther = 0;
    int mostToOther = 0;
    // Growth of the kernel's counter during the flood. Datagrams dropped there never reached the
    // program and cost it nothing, so low pauses have to be read along with this figure.
    quint64 kernelDrops = 0;
    bool taken = false;
    bool senderOk = false;
};

} // namespace

// The child side of a flood. It binds its socket, prints READY, waits for a line, then sends its
// datagrams evenly over the given time. Returns 1 on any failure, which the parent sees as a
// failed sender.
int runRdmFloodSender(const RdmFloodOptions& options)
{
    // The datagrams speak in a responder's name, so nothing is sent where an interface other than
    // loopback exists.
    if (!BenchSupport::onlyLoopback()) {
        std::fprintf(stderr, "rdm-bench: the flood sender runs only inside a private network namespace\n");
        return 1;
    }
    bool isUid = false;
    const RdmUid uid = RdmUid::fromText(QString::fromLatin1(options.uid), &isUid);
    in_addr from;
    // inet_pton gives 1 only for a well-formed address, and the top byte of the address in host
    // order must be 127.
    if (!isUid || ::inet_pton(AF_INET, options.from, &from) != 1 || (ntohl(from.s_addr) >> 24) != 127) {
        std::fprintf(stderr, "rdm-bench: the flood needs a UID and a loopback address\n");
        return 1;
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in source;
    std::memset(&source, 0, sizeof source);
    source.sin_family = AF_INET;
    source.sin_addr = from;
    // Only the address matters here: the port stays 0 and the kernel picks one. The source address
    // is what makes the sender look like the node or like a stranger.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
        std::fprintf(stderr, "rdm-bench: flood socket: %s\n", std::strerror(errno));
        return 1;
    }
    sockaddr_in target;
    std::memset(&target, 0, sizeof target);
    target.sin_family = AF_INET;
    target.sin_port = htons(ArtNet::Port);
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    // An ACK to GET DEVICE_LABEL, as the responder would send it; the transaction number counts on.
    ArtRdm answer;
    ArtNet::initRecord(answer, ArtNet::OpRdm);
    answer.RdmVer = 1;
    const int labelLength = int(std::strlen(FloodLabel));
    quint8* message = answer.RdmPacket;
    message[0] = 0x01;
    // The length counts a start code that RdmPacket leaves out, but not the checksum. With the 5
    // letters of the label it is 29: data at indexes 23 to 27, checksum at 28 and 29.
    message[1] = quint8(24 + labelLength);
    std::memcpy(message + 2, ControllerUid, 6);
    std::memcpy(message + 8, uid.bytes(), 6);
    message[19] = 0x21;
    message[20] = 0x00;
    message[21] = 0x82;
    message[22] = quint8(labelLength);
    std::memcpy(message + 23, FloodLabel, size_t(labelLength));

    // The table of devices of port 1 (universe 0), complete in one block.
    ArtTodData table;
    ArtNet::initRecord(table, ArtNet::OpTodData);
    table.RdmVer = 1;
    table.Port = 1;
    table.BindIndex = 1;
    // The limit of 200 keeps the whole table in one block and lets the total fit its low byte
    // alone.
    const int uids = std::max(1, std::min(options.tableUids, 200));
    table.UidTotalLo = quint8(uids);
    table.UidCount = quint8(uids);
    const quint64 first = uidValue(uid.bytes());
    for (int i = 0; i < uids; ++i) {
        // The UIDs step by the number of ports: with 4 ports they end in 0100, 0104, 0108 and so
        // on. The inner loop writes each most significant byte first, the reverse of uidValue.
        const quint64 value = first + quint64(i) * quint64(std::max(1, options.ports));
        for (int b = 0; b < 6; ++b)
            table.Tod[i][b] = quint8(value >> (8 * (5 - b)));
    }

    // Ready once the socket is bound; the flood starts when a line arrives on standard input.
    std::printf("READY\n");
    // Standard output is a pipe here and would hold the line back; without the flush the parent
    // would wait for READY until its timeout.
    std::fflush(stdout);
    char line[16];
    // What the line says does not matter. End of input means the parent is gone or has given up,
    // so nothing is sent.
    if (!std::fgets(line, sizeof line, stdin)) {
        ::close(fd);
        return 1;
    }

    // Points into the record itself, so the transaction number and checksum written below go out
    // with the next send.
    const void* datagram =
        options.tables ? static_cast<const void*>(&table) : static_cast<const void*>(&answer);
    // A table is 28 bytes of header and 6 per UID. An answer is 24 bytes of header plus the
    // message length and one more: 24 + 29 + 1 = 54 for this label.
    const size_t size = options.tables ? size_t(28 + 6 * uids) : size_t(24 + message[1] + 1);
    timespec start;
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    int sent = 0;
    while (sent < options.count) {
        timespec now;
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const double elapsedMs =
            double(now.tv_sec - start.tv_sec) * 1e3 + double(now.tv_nsec - start.tv_nsec) / 1e6;
        // The number due follows from the time elapsed, not from the count of sleeps, so a late
        // wake-up is made good by a larger batch. With 1000 datagrams in 500 ms, 21 are due after
        // 10 ms; the added one sends the first at once.
        const int due = std::min(
            options.count, int(double(options.count) * elapsedMs / std::max(1, options.milliseconds)) + 1);
        for (; sent < due; ++sent) {
            if (!options.tables) {
                // The number wraps from 255 to 0. The checksum covers it, so it has to be written
                // again after every change.
                message[14] = quint8(sent);
                RdmRequest::writeChecksum(answer);
            }
            // A full send queue is no reason to stop: that datagram counts as sent and is not
            // repeated. Other errors end the flood.
            if (::sendto(fd, datagram, size, 0, reinterpret_cast<sockaddr*>(&target), sizeof target) < 0 &&
                errno != ENOBUFS && errno != EAGAIN) {
                std::fprintf(stderr, "rdm-bench: flood: %s\n", std::strerror(errno));
                ::close(fd);
                return 1;
            }
        }
        const timespec step{0, 1000000};
        ::nanosleep(&step, nullptr);
    }
    ::close(fd);
    return 0;
}

// Returns 1 when a step of the setup or a flood's sender fails, otherwise 0. The figures
// themselves do not influence the exit code.
int runRdmListBench(int argc, char** argv, const RdmListBenchOptions& options)
{
    // Nothing of the operator's settings: the preference defaults, from a store of its own.
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "rdm-bench: no temporary directory\n");
        return 1;
    }
    // Both variables and the platform must be set before the application object exists, since Qt
    // picks its platform while that is constructed and the settings paths derive from these
    // directories.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
    QCoreApplication::setApplicationName(QStringLiteral("rdm-bench-list"));
    // A debug line per device found is not what is measured.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    registerArtNetMetaTypes();

    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        std::fprintf(stderr, "rdm-bench: python3 is needed for the fake node\n");
        return 1;
    }
    const QString configPath = home.filePath(QStringLiteral("node.json"));
    {
        // The inner block closes the file, which flushes it, before the node is started and reads
        // it.
        QFile config(configPath);
        if (!config.open(QIODevice::WriteOnly))
            return 1;
        const QJsonObject node{{"address", NodeAddress},
                               {"mac", "024b56000002"},
                               {"generate", QJsonObject{{"responders", options.responders},
                                                        {"ports", options.ports},
                                                        {"first_uid", FirstUid}}}};
        config.write(
            QJsonDocument(QJsonObject{{"controller_uid", "7ff7fe000001"}, {"nodes", QJsonArray{node}}})
                .toJson());
    }
    // The node's error text goes straight to the terminal, leaving its standard output to carry
    // only what is read here.
    QProcess fake;
    fake.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    fake.start(python, {QStringLiteral(ORVINET_SOURCE_DIR "/tests/rdm/fake_artnet_node.py"), "--config",
                        configPath, "--seconds", "3600"});
    // The checks run in order and stop at the first failure. On this and later early returns the
    // QProcess destructor kills the node if it is still running.
    if (!fake.waitForStarted(10000) || !fake.waitForReadyRead(30000) ||
        fake.readLine().trimmed() != "READY") {
        std::fprintf(stderr, "rdm-bench: the fake node did not start\n");
        return 1;
    }

    int result = 0;
    {
        // The block ends the window, controller, registry and engine, in that order, before the
        // node is stopped and the preferences are torn down.
        ArtNetEngine engine(QHostAddress(QStringLiteral("127.0.0.1")), ArtNet::Port, 6, false);
        engine.setBroadcastAddress(QStringLiteral("127.255.255.255"));
        if (!engine.bindSockets()) {
            std::fprintf(stderr, "rdm-bench: cannot bind the Art-Net port\n");
            return 1;
        }
        NetworkDeviceData network;
        RdmDeviceData registry;
        RdmControl control(&network, &registry);
        control.setControllerUid(ControllerUid);
        QObject::connect(&engine, &ArtNetEngine::receivedArtPollReply, &network,
                         &NetworkDeviceData::processArtPollReply);
        QObject::connect(&engine, &ArtNetEngine::receivedArtTodData, &control,
                         &RdmControl::processArtTodData);
        QObject::connect(&engine, &ArtNetEngine::receivedArtRdm, &control, &RdmControl::processArtRdm);
        QObject::connect(&control, &RdmControl::sendArtRdm, &engine, &ArtNetEngine::sendArtRdm);
        // sendArtTodRequest is overloaded, so the signature has to be spelled out for the
        // connection.
        QObject::connect(
            &control, &RdmControl::requestArtTod, &engine,
            qOverload<const QList<quint8>&, uchar, const QHostAddress&>(&ArtNetEngine::sendArtTodRequest));

        // The list as the program shows it: the RDM device list in its dock of a main window.
        QMainWindow window;
        auto* dock = new DockWindow(QStringLiteral("RDM Devices"), &window, Qt::WindowFlags(), true, true);
        auto* list = new RdmDeviceTreeWidget(&control);
        dock->setContentWidget(list);
        window.addDockWidget(Qt::TopDockWidgetArea, dock);
        window.resize(1366, 700);
        // Showing the window makes layout and painting of the list part of what is measured, even
        // on the offscreen platform.
        window.show();

        QElapsedTimer clock;
        clock.start();
        std::vector<SentRequest> sent;
        // Room set aside in advance, so that growing the vector does not copy it on the window's
        // thread during a measurement.
        sent.reserve(100000);
        QObject::connect(&control, &RdmControl::sendArtRdm, [&](const ArtRdm& packet, const QHostAddress&) {
            // In a request the destination UID at offset 2 is the responder. The port key joins
            // Net, Address and port id: 1, 2 and 1 give 0x010201. It must be built exactly as
            // floodedPort is below.
            sent.push_back({clock.nsecsElapsed(), uidValue(packet.RdmPacket + 2),
                            quint32((packet.Net << 16) | (packet.Address << 8) | packet.RdmPacket[15])});
        });
        Heartbeat heartbeat;

        engine.sendArtPoll(QHostAddress(QString::fromLatin1(NodeAddress)), false);
        // The registry of peers fills from the poll reply, which needs the event loop; the same
        // lookup follows because runUntil does not tell success from timeout.
        runUntil([&] { return network.findPeer(QHostAddress(QString::fromLatin1(NodeAddress))) != nullptr; },
                 10000);
        if (!network.findPeer(QHostAddress(QString::fromLatin1(NodeAddress)))) {
            std::fprintf(stderr, "rdm-bench: the node did not answer the poll\n");
            return 1;
        }

        // Reading: every table of devices, DEVICE_INFO of every responder and what its answer
        // starts, with the keep-alive of the defaults.
        heartbeat.restart();
        app.restartTiming();
        const qint64 readGuiCpu = threadCpuMicroseconds();
        const qint64 readCpu = BenchSupport::cpuMicroseconds();
        const qint64 readStart = clock.nsecsElapsed();
        control.requestDefaultInfoAll();
        runFor(options.readSeconds * 1000);
        // In microseconds, to match the CPU counters in the two percentages below.
        const double readWallUs = double(clock.nsecsElapsed() - readStart) / 1e3;
        const double readGuiPercent = 100.0 * double(threadCpuMicroseconds() - readGuiCpu) / readWallUs;
        // Sums all threads, so it can exceed 100 where the share of the window's thread cannot.
        const double readCpuPercent = 100.0 * double(BenchSupport::cpuMicroseconds() - readCpu) / readWallUs;
        const double readPauseMs = heartbeat.longestMs();
        const double readEventMs = app.longestEventMs();
        const double readEventCpuMs = app.longestEventCpuMs();
        const QByteArray readEvent = app.longestEvent();
        // The nominal end, not the slightly later real one, so that the count fits the number the
        // pace allows for exactly readSeconds.
        const qint64 readEnd = readStart + qint64(options.readSeconds) * 1000000000LL;
        const auto readRequests =
            std::count_if(sent.begin(), sent.end(), [&](const SentRequest& r) { return r.ns <= readEnd; });
        const int registered = registry.deviceList().size();
        const int online = registry.countDevicesInState(true);

        bool isUid = false;
        const RdmUid floodedUid = RdmUid::fromText(QString::fromLatin1(FloodedUid), &isUid);
        RdmDevice* flooded = registry.device(floodedUid);
        if (!flooded) {
            std::fprintf(stderr, "rdm-bench: the flooded responder %s is not registered\n", FloodedUid);
            return 1;
        }
        const quint64 floodedValue = uidValue(floodedUid.bytes());
        // Bits 8 to 14 of the universe are Net and the low byte is Address, so universe 0x0102 on
        // port 1 gives 0x010201. For universe 0 the key is just the port id.
        const quint32 floodedPort = quint32((((flooded->universe() >> 8) & 0x7F) << 16) |
                                            ((flooded->universe() & 0xFF) << 8) | flooded->portNo());

        // The responders that share the flooded one's port.
        std::vector<quint64> others;
        // These are the ones that a flood could starve. Their number plus one is also the number
        // of UIDs in the flood's tables.
        for (const RdmDevice* device : registry.deviceList()) {
            if (device != flooded && device->universe() == flooded->universe() &&
                device->portNo() == flooded->portNo())
                others.push_back(uidValue(device->uidBytes()));
        }

        // Runs one flood from the given address and returns its figures. It clears the label,
        // starts the sender, restarts the timing, gives the go, and keeps the event loop running
        // until the window is over.
        const auto flood = [&](const char* from, bool tables) {
            FloodFigures figures;
            // Events are handled during the flood and may delete the device; the guarded pointer
            // then turns null instead of dangling.
            QPointer<RdmDevice> device(flooded);
            if (device)
                device->setLabel(QString());
            QProcess sender;
            sender.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            bool finished = false;
            // The signal arrives while the waits below run the event loop, and that is what ends
            // the first of them.
            QObject::connect(&sender, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished),
                             [&](int code, QProcess::ExitStatus status) {
                                 finished = true;
                                 figures.senderOk = code == 0 && status == QProcess::NormalExit;
                             });
            QStringList arguments{"--flood-sender",
                                  "--from",
                                  from,
                                  "--uid",
                                  FloodedUid,
                                  "--flood-ms",
                                  QString::number(options.floodMs)};
            if (tables)
                arguments << "--tables" << QString::number(options.floodTables) << "--responders"
                          << QString::number(int(others.size()) + 1) << "--ports"
                          << QString::number(options.ports);
            else
                arguments << "--answers" << QString::number(options.floodAnswers);
            // Started ahead and told when to send: right after a fork every page this process
            // writes is copied first, which would be measured as the program's own work.
            sender.start(QCoreApplication::applicationFilePath(), arguments);
            if (!sender.waitForStarted(10000) || !sender.waitForReadyRead(10000) ||
                sender.readLine().trimmed() != "READY") {
                std::fprintf(stderr, "rdm-bench: the flood sender did not start\n");
                return figures;
            }
            // Lets the copying of pages after the fork, and other work left from starting the
            // sender, settle before the timing restarts.
            runFor(1000);
            heartbeat.restart();
            app.restartTiming();
            const qint64 guiCpu = threadCpuMicroseconds();
            // The counter runs on and is not per socket, so only the difference across the flood
            // is used.
            const quint64 drops = BenchSupport::udpRcvbufErrors();
            const qint64 start = clock.nsecsElapsed();
            sender.write("go\n");
            QElapsedTimer window;
            window.start();
            // The extra two minutes are for a sender that falls behind on a busy machine. The wait
            // after it fills the window up to 20 s, or to 5 s past a longer flood: a 30 s flood is
            // watched for 35 s.
            runUntil([&] { return finished; }, options.floodMs + 120000);
            // The answers still on their way, and the pace of the port afterwards.
            runUntil(
                [&] { return window.elapsed() >= std::max<qint64>(FloodWindowMs, options.floodMs + 5000); },
                FloodWindowMs + 10000);
            const qint64 end = clock.nsecsElapsed();
            figures.seconds = double(end - start) / 1e9;
            figures.longestPauseMs = heartbeat.longestMs();
            figures.longestEventMs = app.longestEventMs();
            figures.longestEventCpuMs = app.longestEventCpuMs();
            figures.longestEvent = app.longestEvent();
            figures.guiCpuPercent =
                100.0 * double(threadCpuMicroseconds() - guiCpu) / (double(end - start) / 1e3);
            figures.kernelDrops = BenchSupport::udpRcvbufErrors() - drops;
            // Each responder starts at zero, so one that got no request at all pulls fewestToOther
            // down to 0 instead of being left out.
            QHash<quint64, int> toOther;
            for (quint64 other : others)
                toOther.insert(other, 0);
            int onPort = 0;
            for (const SentRequest& r : sent) {
                // Keeps what was sent within the window through the flooded port, leaving out
                // requests to the flooded responder itself.
                if (r.ns < start || r.ns > end || r.port != floodedPort || r.uid == floodedValue)
                    continue;
                ++onPort;
                ++toOther[r.uid];
            }
            figures.portRequestsPerSecond = onPort / figures.seconds;
            if (!toOther.isEmpty()) {
                const QList<int> counts = toOther.values();
                figures.fewestToOther = *std::min_element(counts.begin(), counts.end());
                figures.mostToOther = *std::max_element(counts.begin(), counts.end());
            }
            // False as well when the device was deleted during the flood.
            figures.taken = device && device->label() == QLatin1String(FloodLabel);
            // Still running here means that the wait timed out; senderOk is then false unless a
            // later exit is clean.
            if (!finished)
                sender.kill();
            sender.waitForFinished(5000);
            return figures;
        };
        // The floods run one after another, never together, and each clears the label first, so an
        // answer taken in one does not show up in the next.
        const FloodFigures stranger = flood(StrangerAddress, false);
        const FloodFigures node = flood(NodeAddress, false);
        const FloodFigures tables = flood(NodeAddress, true);

        // One request per 200 ms is 5 per second for each port; 4 ports read for 30 s would allow
        // 600.
        const double pace = 1000.0 / OutletPaceMs;
        std::printf(
            "%d responders on %d ports, %d registered, %d online after %d s; %lld requests in the first "
            "%d s (the pace allows %.0f); window's thread %.1f %% busy, process %.1f %%, longest pause "
            "%.1f ms, longest event %.1f ms (%.1f ms of CPU; %s)\n",
            options.responders, options.ports, registered, online, options.readSeconds,
            static_cast<long long>(readRequests), options.readSeconds,
            pace * options.ports * options.readSeconds, readGuiPercent, readCpuPercent, readPauseMs,
            readEventMs, readEventCpuMs, readEvent.constData());
        const auto report = [&](const char* what, const FloodFigures& f) {
            std::printf(
                "%d answers for %s from %s in %d ms: longest pause %.1f ms, longest event %.1f ms (%.1f ms "
                "of CPU; %s), window's thread %.1f %% busy over %.1f s, the port's other responders got %.2f "
                "requests/s (pace %.1f; %d to %d each), kernel drops %llu, answers %s%s\n",
                options.floodAnswers, FloodedUid, what, options.floodMs, f.longestPauseMs, f.longestEventMs,
                f.longestEventCpuMs, f.longestEvent.constData(), f.guiCpuPercent, f.seconds,
                f.portRequestsPerSecond, pace, f.fewestToOther, f.mostToOther,
                static_cast<unsigned long long>(f.kernelDrops), f.taken ? "taken" : "ignored",
                f.senderOk ? "" : " (the sender failed)");
        };
        report("a host that is no node", stranger);
        report("its node", node);
        // Reported apart from the answers because tables carry no label, so taken or ignored says
        // nothing about them.
        std::printf(
            "%d tables of devices of port 1 (%d UIDs each) from the node in %d ms: longest pause %.1f ms, "
            "longest event %.1f ms (%.1f ms of CPU; %s), window's thread %.1f %% busy over %.1f s, the "
            "port's other responders got %.2f requests/s, kernel drops %llu%s\n",
            options.floodTables, int(others.size()) + 1, options.floodMs, tables.longestPauseMs,
            tables.longestEventMs, tables.longestEventCpuMs, tables.longestEvent.constData(),
            tables.guiCpuPercent, tables.seconds, tables.portRequestsPerSecond,
            static_cast<unsigned long long>(tables.kernelDrops),
            tables.senderOk ? "" : " (the sender failed)");
        // The same figures as key=value pairs on one line for scripts: foreign_ is the flood from
        // the stranger, node_ the one from the node, tod_ the tables.
        std::printf(
            "responders=%d ports=%d read_requests=%lld read_gui_cpu_percent=%.1f read_cpu_percent=%.1f "
            "read_max_pause_ms=%.1f read_max_event_ms=%.1f foreign_max_pause_ms=%.1f "
            "foreign_max_event_ms=%.1f "
            "foreign_port_rate=%.2f foreign_taken=%d node_max_pause_ms=%.1f node_max_event_ms=%.1f "
            "node_port_rate=%.2f node_taken=%d tod_max_pause_ms=%.1f tod_max_event_ms=%.1f peak_rss_kb=%ld\n",
            options.responders, options.ports, static_cast<long long>(readRequests), readGuiPercent,
            readCpuPercent, readPauseMs, readEventMs, stranger.longestPauseMs, stranger.longestEventMs,
            stranger.portRequestsPerSecond, int(stranger.taken), node.longestPauseMs, node.longestEventMs,
            node.portRequestsPerSecond, int(node.taken), tables.longestPauseMs, tables.longestEventMs,
            peakRssKb());
        std::fflush(stdout);
        // One failed sender is enough for exit code 1, as its figures then describe a flood that
        // did not fully take place.
        result = stranger.senderOk && node.senderOk && tables.senderOk ? 0 : 1;
    }
    // The node gets 20 s to end by itself once its standard input is closed, and is killed after
    // that.
    fake.closeWriteChannel();
    if (!fake.waitForFinished(20000))
        fake.kill();
    // Comes after the block above has destroyed the objects of the program, and while the
    // application object still exists.
    Preferences::tearDown();
    return result;
}
