// program-bench: what the whole program costs, idle and under Art-Net traffic.
//
//   program-bench [--rate R] [--seconds S] [--universes N] [--idle-seconds I] [--program PATH]
//
// The process moves into a network namespace of its own (or runs inside the one it is given,
// when loopback is the only interface), seeds private settings bound to loopback, and starts the
// built program there (offscreen, "-nohost", the default docks). Once the program listens on the
// Art-Net port it measures the program's CPU time over I seconds of silence, then sends full
// 530-byte ArtDmx datagrams for N universes at R datagrams per second to 127.0.0.1 for S seconds,
// and reports the program's CPU time per datagram, the kernel's UDP receive-buffer drops and the
// program's peak resident memory. CPU times come from the scheduler's run time of each thread. Nothing leaves
// loopback. The last line reads
//
//   idle_cpu_percent=… cpu_us_per_datagram=… kernel_drops=… peak_rss_kb=…

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

constexpr long MaxRate = 1000000;
constexpr int MaxSeconds = 120;

struct Options
{
    long rate = 20000;
    int seconds = 10;
    int universes = 4;
    int idleSeconds = 20;
    QString program;
};

[[noreturn]] void usage(const char* message)
{
    std::fprintf(stderr,
                 "program-bench: %s\n"
                 "usage: program-bench [--rate R] [--seconds S] [--universes N] [--idle-seconds I] "
                 "[--program PATH]\n"
                 "  R datagrams per second 1-%ld (20000), S seconds 1-%d (10), N universes 1-32768 (4),\n"
                 "  I idle seconds 1-%d (20), PATH the program (orvinet-monitor beside this bench)\n",
                 message, MaxRate, MaxSeconds, MaxSeconds);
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
        if (arg == "--rate")
            options.rate = value(1, MaxRate);
        else if (arg == "--seconds")
            options.seconds = int(value(1, MaxSeconds));
        else if (arg == "--universes")
            options.universes = int(value(1, 32768));
        else if (arg == "--idle-seconds")
            options.idleSeconds = int(value(1, MaxSeconds));
        else if (arg == "--program" && i + 1 < argc)
            options.program = QString::fromLocal8Bit(argv[++i]);
        else
            usage(("unknown argument " + arg).c_str());
    }
    return options;
}

// User plus system CPU time of another process, in microseconds; -1 when it is gone.
// /proc/PID/stat counts in clock ticks (10 ms), too coarse for an idle program that
// uses a few tens of milliseconds in 20 s; the scheduler's per-thread run time
// (/proc/PID/task/TID/schedstat, nanoseconds) is exact. Every thread of the program
// lives as long as the program, so the sum over its threads is its CPU time.
qint64 processCpuMicroseconds(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    const QStringList threads = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    qint64 nanoseconds = 0;
    bool any = false;
    for (const QString& thread : threads) {
        QFile schedstat(tasks.filePath(thread + QStringLiteral("/schedstat")));
        if (!schedstat.open(QIODevice::ReadOnly))
            continue;
        nanoseconds += schedstat.readAll().split(' ').first().toLongLong();
        any = true;
    }
    if (any)
        return nanoseconds / 1000;

    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The command name may hold blanks and parentheses: count fields after its last ")".
    const int end = text.lastIndexOf(')');
    if (end < 0)
        return -1;
    const QList<QByteArray> fields = text.mid(end + 2).split(' ');
    // Fields 14 and 15 of the whole line (utime, stime) are 12 and 13 after the name.
    if (fields.size() < 13)
        return -1;
    const qint64 ticks = fields.at(11).toLongLong() + fields.at(12).toLongLong();
    return ticks * 1000000 / ::sysconf(_SC_CLK_TCK);
}

long peakRssKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// True once some socket of this namespace is bound to the Art-Net port (6454, 0x1936).
bool artNetPortBound()
{
    QFile udp(QStringLiteral("/proc/net/udp"));
    if (!udp.open(QIODevice::ReadOnly))
        return false;
    return udp.readAll().contains(":1936 ");
}

// A complete fixture library without fixtures, so that the program shows no library dialog.
QString makeLampLibrary(const QString& path)
{
    QDir().mkpath(path + QStringLiteral("/device_library"));
    for (const char* name :
         {"version.txt", "main_device.xsd", "declarations.xsd", "device_description.xsd"}) {
        QFile file(path + QLatin1Char('/') + QLatin1String(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(qstrcmp(name, "version.txt") == 0
                           ? "1.0.0\n"
                           : "<?xml version=\"1.0\"?>\n<xs:schema "
                             "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"/>\n");
    }
    // An index without manufacturers: a library is complete only with a non-empty "device_library".
    QFile index(path + QStringLiteral("/device_library/list.xml"));
    if (index.open(QIODevice::WriteOnly))
        index.write("<ManufacturerList/>\n");
    return path;
}

// The program's settings: the loopback interface of an earlier run, first start done, the
// default docks, no project question at the end.
void seedSettings(const QString& configHome, const QString& dataHome)
{
    QSettings settings(configHome + QStringLiteral("/Korvale/OrviNet Monitor.conf"), QSettings::IniFormat);
    settings.setValue("Network/interface", "lo");
    settings.setValue("Network/mac", "02:4b:56:00:00:01");
    settings.setValue("Network/ip", "127.0.0.1");
    settings.setValue("Network/subnet", "255.0.0.0");
    settings.setValue("Network/bcast", "127.255.255.255");
    settings.setValue("Network/limited", false);
    settings.setValue("Environment/widgetSet", 1);
    settings.setValue("EnvAuto/autoLoadProject", false);
    settings.setValue("EnvAuto/autoSaveProject", false);
    settings.setValue("EnvAuto/dontAskToSave", true);
    settings.setValue("Lamp library/library_path_new", makeLampLibrary(dataHome + "/lamplibrary"));
    settings.sync();
}

void stopProgram(QProcess& program)
{
    if (program.state() == QProcess::NotRunning)
        return;
    program.terminate();
    if (!program.waitForFinished(5000)) {
        program.kill();
        program.waitForFinished(5000);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const Options parsed = parseOptions(argc, argv);

    // Before any thread exists: a namespace change applies to the calling thread only.
    BenchSupport::enterPrivateNetwork(
        "program-bench",
        ".\nRun it as root, or inside one: unshare --net -- bash -c 'ip link set lo up; program-bench ...'");

    QCoreApplication app(argc, argv);
    Options options = parsed;
    if (options.program.isEmpty())
        options.program = QCoreApplication::applicationDirPath() + QStringLiteral("/orvinet-monitor");
    if (!QFileInfo(options.program).isExecutable()) {
        std::fprintf(stderr, "program-bench: %s is not an executable program\n", qPrintable(options.program));
        return 1;
    }

    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "program-bench: cannot create a temporary directory\n");
        return 1;
    }
    const QString configHome = home.filePath("config");
    const QString dataHome = home.filePath("data");
    const QString runtime = home.filePath("runtime");
    QDir().mkpath(configHome);
    QDir().mkpath(dataHome);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    seedSettings(configHome, dataHome);

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_CONFIG_HOME", configHome);
    environment.insert("XDG_DATA_HOME", dataHome);
    environment.insert("XDG_RUNTIME_DIR", runtime);
    environment.insert("HOME", home.path());
    environment.insert("TMPDIR", home.path());
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.setStandardOutputFile(home.filePath("program.log"));
    program.start(options.program, QStringList{QStringLiteral("-nohost")});
    if (!program.waitForStarted(10000)) {
        std::fprintf(stderr, "program-bench: %s does not start: %s\n", qPrintable(options.program),
                     qPrintable(program.errorString()));
        return 1;
    }
    const qint64 pid = program.processId();

    // Up once it listens; then a moment for the start-up work to settle.
    QElapsedTimer wait;
    wait.start();
    while (!artNetPortBound() && wait.elapsed() < 30000 && program.state() == QProcess::Running)
        QThread::msleep(50);
    if (!artNetPortBound()) {
        std::fprintf(stderr, "program-bench: the program never bound the Art-Net port (log: %s)\n",
                     qPrintable(home.filePath("program.log")));
        stopProgram(program);
        return 1;
    }
    QThread::sleep(3);

    // Silence.
    const qint64 idleBefore = processCpuMicroseconds(pid);
    QElapsedTimer idleClock;
    idleClock.start();
    QThread::sleep(static_cast<unsigned long>(options.idleSeconds));
    const qint64 idleCpu = processCpuMicroseconds(pid) - idleBefore;
    const double idlePercent = 100.0 * double(idleCpu) / (double(idleClock.nsecsElapsed()) / 1000.0);

    // Traffic, from this process.
    const char* failedCall = nullptr;
    const int fd = BenchSupport::openConsoleSocket(&failedCall);
    if (fd < 0) {
        std::fprintf(stderr, "program-bench: %s: %s\n", failedCall, std::strerror(errno));
        stopProgram(program);
        return 1;
    }
    BenchSupport::ArtDmxStream stream;
    stream.program = "program-bench";
    stream.universes = options.universes;
    stream.rate = double(options.rate);
    stream.seconds = options.seconds;
    stream.sequenced = true;
    const quint64 dropsBefore = BenchSupport::udpRcvbufErrors();
    const qint64 busyBefore = processCpuMicroseconds(pid);
    const quint64 sent = BenchSupport::sendArtDmxStream(fd, stream);
    ::close(fd);
    // What is still queued gets its time to be read.
    QThread::sleep(1);
    const qint64 busyCpu = processCpuMicroseconds(pid) - busyBefore;
    const quint64 drops = BenchSupport::udpRcvbufErrors() - dropsBefore;
    const long peak = peakRssKb(pid);
    const bool alive = program.state() == QProcess::Running;
    stopProgram(program);
    if (!alive) {
        std::fprintf(stderr, "program-bench: the program ended during the measurement (log: %s)\n",
                     qPrintable(home.filePath("program.log")));
        home.setAutoRemove(false);
        return 1;
    }

    const quint64 received = sent > drops ? sent - drops : 0;
    const double perDatagram = received ? double(busyCpu) / double(received) : 0.0;
    std::printf("idle_seconds=%d rate=%ld seconds=%d universes=%d datagrams_sent=%llu\n", options.idleSeconds,
                options.rate, options.seconds, options.universes, static_cast<unsigned long long>(sent));
    std::printf("idle_cpu_percent=%.3f cpu_us_per_datagram=%.3f kernel_drops=%llu peak_rss_kb=%ld\n",
                idlePercent, perDatagram, static_cast<unsigned long long>(drops), peak);
    return 0;
}
