// load-bench: opens generated projects (10,000 generators; 10,000 devices with two peers each)
// with the main window shown (offscreen unless a display is chosen), and files 100,000 poll
// replies from distinct MACs into the device registry. Each measurement runs in a process of its
// own, so that each peak resident size is its own; all of them in a private network namespace.
// The last line reads
//   generators_open_ms=… generators_peak_rss_kb=… generators_unpacked_kb=… devices_open_ms=…
//   devices_peak_rss_kb=… devices_unpacked_kb=… poll_reply_cpu_us=…

#include "AppendedRowBatcher.h"
#include "ArtPollReply.h"
#include "BenchSupport.h"
#include "GlobalVar.h"
#include "HugePageHeap.h"
#include "MainWindowImpl.h"
#include "OperatorWarning.h"
#include "PreferenceDialog.h"
#include "ProjectDialogs.h"
#include "ZipArchive.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <sys/resource.h>

namespace {

constexpr int itemCount = 10000;
constexpr int replyCount = 100000;
const char* const program = "load-bench";

long peakRssKb()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void usage(const char* message)
{
    std::fprintf(stderr, "%s: %s\nusage: %s\n", program, message, program);
    std::exit(2);
}

// The open reports to nobody: a modal box would stop the benchmark.
class SilentDialogs : public ProjectDialogs
{
public:
    bool confirm(const QString&) override { return true; }
    QString openFileName(const QString&, const QString&) override { return QString(); }
    QString saveFileName(const QString&, const QString&, const QString&) override { return QString(); }
    void warning(const QString& title, const QString& text) override { report(title, text); }
    void critical(const QString& title, const QString& text) override { report(title, text); }
    void setBusy(bool) override {}

private:
    static void report(const QString& title, const QString& text)
    {
        std::fprintf(stderr, "%s: %s: %s\n", program, qPrintable(title), qPrintable(text));
    }
};

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray generatorsXml()
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE GeneratorData>\n<Generators>\n";
    for (int i = 0; i < itemCount; ++i)
        xml += QStringLiteral(
                   " <Generator name=\"Generator %1\" rangeStart=\"%2\" rangeStop=\"%2\" protocol=\"0\" "
                   "priority=\"100\" function=\"%3\" fps=\"%4\" enabled=\"0\"/>\n")
                   .arg(i + 1)
                   .arg(i % 32768)
                   .arg(i % 6)
                   .arg(1 + i % 40)
                   .toUtf8();
    return xml + "</Generators>\n";
}

QByteArray networkXml()
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<NetworkData projectName=\"load\">\n"
                     " <NetworkDeviceList>\n";
    for (int i = 0; i < itemCount; ++i) {
        // Loopback addresses only: nothing a loaded peer might contact leaves the machine.
        const QString mac = QStringLiteral("02:4c:00:00:%1:%2")
                                .arg((i >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                                .arg(i & 0xFF, 2, 16, QLatin1Char('0'));
        xml += QStringLiteral("  <NetworkDevice mac=\"%1\" location=\"\" group=\"\">\n   <NetworkPeerList>\n"
                              "    <NetworkPeer ip=\"127.%2.%3.1\"/>\n    <NetworkPeer ip=\"127.%2.%3.2\"/>\n"
                              "   </NetworkPeerList>\n  </NetworkDevice>\n")
                   .arg(mac)
                   .arg((i >> 8) & 0xFF)
                   .arg(i & 0xFF)
                   .toUtf8();
    }
    return xml + " </NetworkDeviceList>\n</NetworkData>\n";
}

QString makeProject(const QString& directory, const QString& name, const QString& file, const QByteArray& xml)
{
    const QString source = directory + QLatin1Char('/') + name + QStringLiteral("-src");
    const QString archive = directory + QLatin1Char('/') + name + QStringLiteral(".ovx");
    QString error;
    if (!writeFile(source + QLatin1Char('/') + file, xml) ||
        !archiveDirectory(archive, source, QStringLiteral("This is a OrviNetMonitor project archieve"),
                          &error)) {
        std::fprintf(stderr, "%s: the project %s can't be made: %s\n", program, qPrintable(name),
                     qPrintable(error));
        std::exit(1);
    }
    return archive;
}

qint64 unpackedKb(const QString& directory)
{
    qint64 bytes = 0;
    QDirIterator it(directory, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        bytes += it.fileInfo().size();
    }
    return bytes / 1024;
}

void seedSettings(const QString& home)
{
    QSettings settings;
    settings.setValue("Network/interface", "lo");
    settings.setValue("Network/mac", "02:4b:56:00:00:01");
    settings.setValue("Network/ip", "127.0.0.1");
    settings.setValue("Network/subnet", "255.0.0.0");
    settings.setValue("Network/bcast", "127.255.255.255");
    settings.setValue("Network/limited", false);
    settings.setValue("Environment/widgetSet", 1);
    settings.setValue("EnvAuto/autoLoadProject", false);
    settings.setValue("RdmLogPref/storageLocation", home + "/rdmlogs");
    const QString library = home + "/lamplibrary";
    QDir().mkpath(library + "/device_library");
    for (const char* name : {"version.txt", "main_device.xsd", "declarations.xsd", "device_description.xsd"})
        writeFile(
            library + '/' + name,
            QByteArray(name) == "version.txt"
                ? "1.0.0\n"
                : "<?xml version=\"1.0\"?>\n<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"/>\n");
    settings.setValue("Lamp library/library_path_new", library);
}

// One measurement, in this process: the window, then the open or the replies.
int runScenario(int, char** argv, const QString& scenario, const QString& project)
{
    // "-nohost": the interface comes from the seeded settings, no dialog asks for it.
    char noHost[] = "-nohost";
    char* arguments[] = {argv[0], noHost, nullptr};
    int count = 2;
    QApplication app(count, arguments);
    QTemporaryDir home;
    QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
    QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor Load Bench"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.filePath("settings"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.filePath("settings"));
    seedSettings(home.path());
    PreferenceDialog::install();
    SilentDialogs dialogs;
    ProjectDialogs::install(&dialogs);

    OperatorWarning::setHandler([](QWidget*, const QString& title, const QString& text) {
        std::fprintf(stderr, "%s: %s: %s\n", program, qPrintable(title), qPrintable(text));
    });
    MainWindowImpl window;
    window.show();
    QCoreApplication::processEvents();
    GlobalVar& global = GlobalVar::instance();

    if (scenario == QLatin1String("replies")) {
        NetworkDeviceData& devices = global.networkDeviceData();
        ArtPollReply reply;
        std::memset(&reply, 0, sizeof(reply));
        std::memcpy(reply.ID, "Art-Net", 8);
        reply.OpCode[1] = 0x21;
        std::strcpy(reply.ShortName, "Bench node");
        reply.MAC[0] = 0x02;
        reply.MAC[1] = 0x4d;
        const qint64 cpuBefore = BenchSupport::cpuMicroseconds();
        for (int i = 0; i < replyCount; ++i) {
            reply.MAC[3] = quint8(i >> 16);
            reply.MAC[4] = quint8(i >> 8);
            reply.MAC[5] = quint8(i);
            const quint32 ip = 0x7F000000u | quint32(i + 256);
            reply.IpAddress[0] = 127;
            reply.IpAddress[1] = quint8(ip >> 16);
            reply.IpAddress[2] = quint8(ip >> 8);
            reply.IpAddress[3] = quint8(ip);
            devices.processArtPollReply(reply, QHostAddress(ip), 6454);
            if (i % 1000 == 999)
                QCoreApplication::processEvents();
        }
        // Big trees and logs show new rows together, the longer apart the longer they are: the
        // last ones, shown a little later, belong to the replies too.
        QEventLoop settle;
        QTimer::singleShot(AppendedRowBatcher::intervalMs(replyCount) + 150, &settle, &QEventLoop::quit);
        settle.exec();
        const qint64 cpu = BenchSupport::cpuMicroseconds() - cpuBefore;
        std::printf("replies=%d poll_reply_cpu_us=%.2f peak_rss_kb=%ld\n", replyCount,
                    double(cpu) / replyCount, peakRssKb());
        return 0;
    }

    const long rssBefore = peakRssKb();
    QElapsedTimer timer;
    timer.start();
    const qint64 cpuBefore = BenchSupport::cpuMicroseconds();
    const bool opened = global.openDataFile(project);
    // What the open left for the window to draw belongs to it.
    QCoreApplication::processEvents();
    const qint64 ms = timer.elapsed();
    const qint64 cpu = BenchSupport::cpuMicroseconds() - cpuBefore;
    if (!opened) {
        std::fprintf(stderr, "%s: %s did not open\n", program, qPrintable(project));
        return 1;
    }
    std::printf("open_ms=%lld open_cpu_ms=%lld window_rss_kb=%ld peak_rss_kb=%ld unpacked_kb=%lld "
                "generators=%d devices=%d\n",
                static_cast<long long>(ms), static_cast<long long>(cpu / 1000), rssBefore, peakRssKb(),
                static_cast<long long>(unpackedKb(global.projectDataDirectory())),
                global.generatorData().count(), int(global.networkDeviceData().devices().size()));
    return 0;
}

QByteArray lastLine(const QByteArray& output)
{
    const QList<QByteArray> lines = output.trimmed().split('\n');
    return lines.isEmpty() ? QByteArray() : lines.last().trimmed();
}

QByteArray figure(const QByteArray& line, const QByteArray& name)
{
    for (const QByteArray& pair : line.split(' ')) {
        if (pair.startsWith(name + '='))
            return pair.mid(name.size() + 1);
    }
    return "?";
}

} // namespace

int main(int argc, char** argv)
{
    // The heap the program itself has (every measurement runs in a process of its own).
    HugePageHeap::adopt(argv);
    QString scenario;
    QString project;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--scenario") == 0 && i + 1 < argc)
            scenario = QString::fromLocal8Bit(argv[++i]);
        else if (std::strcmp(argv[i], "--project") == 0 && i + 1 < argc)
            project = QString::fromLocal8Bit(argv[++i]);
        else
            usage("unknown argument");
    }
    BenchSupport::enterPrivateNetwork(program, "");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!scenario.isEmpty())
        return runScenario(argc, argv, scenario, project);

    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    const QString generators = makeProject(work.path(), QStringLiteral("generators"),
                                           QStringLiteral("generators.xml"), generatorsXml());
    const QString devices =
        makeProject(work.path(), QStringLiteral("devices"), QStringLiteral("networkdata.xml"), networkXml());
    QByteArray results[3];
    const QStringList scenarios{QStringLiteral("generators"), QStringLiteral("devices"),
                                QStringLiteral("replies")};
    const QStringList projects{generators, devices, QString()};
    for (int i = 0; i < 3; ++i) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--scenario"), scenarios.at(i),
                                                              QStringLiteral("--project"), projects.at(i)});
        if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit ||
            child.exitCode() != 0) {
            std::fprintf(stderr, "%s: the %s measurement failed\n", program, qPrintable(scenarios.at(i)));
            return 1;
        }
        results[i] = lastLine(child.readAllStandardOutput());
        std::printf("%s: %s\n", qPrintable(scenarios.at(i)), results[i].constData());
    }
    std::printf(
        "generators_open_ms=%s generators_peak_rss_kb=%s generators_unpacked_kb=%s devices_open_ms=%s "
        "devices_peak_rss_kb=%s devices_unpacked_kb=%s poll_reply_cpu_us=%s\n",
        figure(results[0], "open_ms").constData(), figure(results[0], "peak_rss_kb").constData(),
        figure(results[0], "unpacked_kb").constData(), figure(results[1], "open_ms").constData(),
        figure(results[1], "peak_rss_kb").constData(), figure(results[1], "unpacked_kb").constData(),
        figure(results[2], "poll_reply_cpu_us").constData());
    return 0;
}
