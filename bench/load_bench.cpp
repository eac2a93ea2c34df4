// load-bench: opens generated projects (10,000 generators; 10,000 devices with two peers each)
// with the main window shown (offscreen unless a display is chosen), and files 100,000 poll
// replies from distinct MACs into the device registry. Then the worst files: one element with
// 100,000 attributes and 16 MB of empty elements (both refused), 300,000 supported parameters of
// one model, and an RDM schedule of 100,000 devices behind one port, with the time of one
// keep-alive round and the longest gap of a 10 ms GUI heartbeat over 6 s after that open. Then the
// worst fixture types, each refused: a project with a fixture of one part of 65,534 channels, one
// with a fixture of 20,000 parts, each patched, one with a fixture whose type names its next level
// ten times on eight levels beside a small fixture, and the add-and-patch dock choosing a type of
// 20,000 patch groups (--groups N) from the type box and as the first type of a manufacturer.
// Then the show's bound: a project of one-part one-channel fixtures, each patched, two past the
// bound (those two are kept, not loaded), and one of 10,000 such fixtures. Then the bound of the
// fixtures an open can't take: 32,768 fixtures of a type the project lacks followed by 32,768
// loaded ones, and a schedule of 999,990 such entries, which is kept whole and not loaded.
// Last, files of about 60 MB of comments, of processing instructions and of elements of 200
// attributes each (all three refused). Each measurement runs in a process of its own, so that each
// peak resident size is its own; all of them in a private network namespace. The last line reads
//   generators_open_ms=… generators_peak_rss_kb=… generators_unpacked_kb=… devices_open_ms=…
//   devices_peak_rss_kb=… devices_unpacked_kb=… poll_reply_cpu_us=… attributes_refused_ms=…
//   attributes_file_kb=… attributes_rss_growth_kb=… elements_refused_ms=… elements_file_kb=…
//   elements_rss_growth_kb=… supparams_open_ms=… supparams_file_kb=… supparams_rss_growth_kb=…
//   rdm_devices_open_ms=… rdm_devices_file_kb=… rdm_devices_rss_growth_kb=… keepalive_ms=…
//   heartbeat_max_gap_ms=… lamp_channels_open_ms=… lamp_channels_type_ms=… lamp_channels_peak_rss_kb=…
//   lamp_parts_open_ms=… lamp_parts_peak_rss_kb=… lamp_multiply_open_ms=… lamp_multiply_archive_bytes=…
//   lamp_multiply_peak_rss_kb=… lamp_groups_tabs_ms=… lamp_groups_manufacturer_ms=…
//   lamp_groups_peak_rss_kb=… lamp_bound_open_ms=… lamp_bound_peak_rss_kb=… lamp_many_open_ms=…
//   lamp_many_peak_rss_kb=… lamp_kept_open_ms=… lamp_kept_peak_rss_kb=… lamp_kept_flood_open_ms=…
//   lamp_kept_flood_peak_rss_kb=…
//   comments_refused_ms=… comments_file_kb=… comments_rss_growth_kb=…
//   instructions_refused_ms=… instructions_file_kb=… instructions_rss_growth_kb=…
//   spread_attributes_refused_ms=… spread_attributes_file_kb=… spread_attributes_rss_growth_kb=…

#include "AppendedRowBatcher.h"
#include "ArtPollReply.h"
#include "BenchSupport.h"
#include "GlobalVar.h"
#include "HugePageHeap.h"
#include "MainWindowImpl.h"
#include "OperatorWarning.h"
#include "PipvelDeviceSchedule.h"
#include "PipvelPatchWidget.h"
#include "PreferenceDialog.h"
#include "ProjectDialogs.h"
#include "RdmControl.h"
#include "RdmDeviceData.h"
#include "ShowData.h"
#include "ZipArchive.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMap>
#include <QProcess>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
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
    std::fprintf(stderr, "%s: %s\nusage: %s [--groups N] [--only SCENARIO[,SCENARIO...]]\n", program, message,
                 program);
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

constexpr int attributeCount = 100000;
constexpr int supParamCount = 300000;
constexpr int rdmDeviceCount = 100000;

// One element carrying 100,000 attributes: Qt's reader compared each with every other one.
QByteArray attributesXml()
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<NetworkData";
    for (int i = 0; i < attributeCount; ++i)
        xml += " a" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + "\"";
    return xml + "/>\n";
}

// 16 MB of empty elements: the DOM spends some hundred bytes on each.
QByteArray elementsXml()
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Generators>" +
           QByteArray("<a/>").repeated(4 * 1024 * 1024) + "</Generators>\n";
}

// Floods of nodes the DOM builds besides elements, and of attributes spread over elements: each
// file as large as the cap of one file allows, refused by what it holds.
QByteArray commentsXml()
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<LampSchedule>" +
           QByteArray("<!---->").repeated(9000000) + "</LampSchedule>\n";
}

QByteArray instructionsXml()
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ProfileMaps>" +
           QByteArray("<?a?>").repeated(12000000) + "</ProfileMaps>\n";
}

QByteArray spreadAttributesXml()
{
    QByteArray device = " <RdmDevice";
    for (int i = 0; i < 200; ++i)
        device += " a" + QByteArray::number(i) + "=\"\"";
    device += "/>\n";
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<RdmSchedule>\n" + device.repeated(44000) +
           "</RdmSchedule>\n";
}

QByteArray supParamsXml()
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<RdmContainer projectName=\"load\">\n"
                     " <SupParams>\n  <SupParamsList id=\"9221684345010536454\">\n";
    for (int i = 0; i < supParamCount; ++i)
        xml += "   <SupParam param=\"" + QByteArray::number(i) + "\"/>\n";
    return xml + "  </SupParamsList>\n </SupParams>\n</RdmContainer>\n";
}

// The node the devices stand behind: a loopback address.
QByteArray rdmNodeXml()
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<NetworkData projectName=\"load\">\n"
           " <NetworkDeviceList>\n  <NetworkDevice mac=\"02:4c:00:00:ff:01\" location=\"\" group=\"\">\n"
           "   <NetworkPeerList>\n    <NetworkPeer ip=\"127.0.9.1\"/>\n   </NetworkPeerList>\n"
           "  </NetworkDevice>\n </NetworkDeviceList>\n</NetworkData>\n";
}

QByteArray rdmScheduleXml()
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<RdmSchedule projectName=\"load\">\n";
    for (int i = 0; i < rdmDeviceCount; ++i)
        xml +=
            QStringLiteral(" <RdmDevice uid=\"7f:f7:00:%1:%2:%3\" ip=\"127.0.9.1\" outlet=\"1\" portNo=\"1\" "
                           "universe=\"0\" location=\"Rack %4\"/>\n")
                .arg((i >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
                .arg((i >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                .arg(i & 0xFF, 2, 16, QLatin1Char('0'))
                .arg(i / 100)
                .toUtf8();
    return xml + "</RdmSchedule>\n";
}

constexpr int lampChannelCount = 65534;
constexpr int lampPartCount = 20000;
constexpr int lampManyCount = 10000;
constexpr int lampKeptFloodCount = 999990;
// The patch groups of the dock's type; --groups changes it.
int lampGroupCount = 20000;

// A fixture type's "main.xml" of parts parts, each flagged and each the same description.
QByteArray lampMainXml(const char* name, int parts)
{
    QByteArray xml =
        QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MainDevice Name=\"") + name + "\">\n";
    for (int i = 0; i < parts; ++i)
        xml +=
            " <SubDevice Name=\"P" + QByteArray::number(i + 1) + "\" XmlFile=\"part.xml\" Patch=\"true\"/>\n";
    return xml + "</MainDevice>\n";
}

// A fixture part of channels channels: channel numbers 1 to 512 over and over, each heading a
// logical channel of its own (a master of its own), so that every channel makes a new item.
QByteArray lampPartXml(int channels)
{
    QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<DeviceDescription>\n"
        " <ManufacturerInfo Manufacturer=\"Bench\" Model=\"Part\"/>\n <ChannelDefinition Align=\"1\">\n";
    for (int i = 0; i < channels; ++i)
        xml += "  <Channel ChannelNo=\"" + QByteArray::number(1 + i % 512) + "\" MasterChannelNo=\"" +
               QByteArray::number(1000 + i) + "\" Semantic=\"c\"/>\n";
    return xml + " </ChannelDefinition>\n</DeviceDescription>\n";
}

// The fixture schedule of one fixture of the type in the project's "device_library/bench/<folder>",
// its flagged parts patched one after the other over as many universes as they need.
QByteArray lampScheduleXml(const char* folder, int parts)
{
    QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE LampScheduleData>\n<LampSchedule>\n"
        " <LampId id=\"1\" manufacturer=\"Bench\" type=\"device_library/bench/" +
        QByteArray(folder) + "\" legend=\"\">\n";
    for (int i = 0; i < parts; ++i)
        xml += "  <PatchInfo protocol=\"ArtNet\" universe=\"" + QByteArray::number(i / 512) +
               "\" channel=\"" + QByteArray::number(1 + i % 512) + "\"/>\n";
    return xml + " </LampId>\n</LampSchedule>\n";
}

// A fixture type in "device_library/bench/<folder>" of levels levels, each naming the next fanOut
// times as its parts, the last one naming a part of one channel: a few kilobytes that would make
// a fixture of fanOut to the power of levels parts.
void addMultiplyingType(QMap<QString, QByteArray>& files, const QString& folder, int fanOut, int levels)
{
    QString level = QStringLiteral("device_library/bench/") + folder;
    for (int depth = 1; depth <= levels; ++depth) {
        const bool last = depth == levels;
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MainDevice Name=\"Level " +
                         QByteArray::number(depth) + "\">\n";
        for (int i = 0; i < fanOut; ++i)
            xml += " <SubDevice Name=\"P" + QByteArray::number(i + 1) + "\" XmlFile=\"" +
                   (last ? "part.xml" : "n/main.xml") + "\" Patch=\"" + (last ? "true" : "false") + "\"/>\n";
        files.insert(level + QStringLiteral("/main.xml"), xml + "</MainDevice>\n");
        if (last)
            files.insert(level + QStringLiteral("/part.xml"), lampPartXml(1));
        level += QStringLiteral("/n");
    }
}

// A project of a fixture of the multiplying type (10 parts on each of 8 levels) and a fixture of
// a small type.
QMap<QString, QByteArray> lampMultiplyProject()
{
    QMap<QString, QByteArray> files;
    addMultiplyingType(files, QStringLiteral("multiply"), 10, 8);
    files.insert(QStringLiteral("device_library/bench/small/main.xml"), lampMainXml("A small", 1));
    files.insert(QStringLiteral("device_library/bench/small/part.xml"), lampPartXml(1));
    files.insert(
        QStringLiteral("lampschedule.xml"),
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE LampScheduleData>\n<LampSchedule>\n"
        " <LampId id=\"1\" manufacturer=\"Bench\" type=\"device_library/bench/multiply\" legend=\"\"/>\n"
        " <LampId id=\"2\" manufacturer=\"Bench\" type=\"device_library/bench/small\" legend=\"\"/>\n"
        "</LampSchedule>\n");
    return files;
}

// A "LampId" entry of the type folder "device_library/bench/<type>" patched at the channel of the
// Art-Net universe.
QByteArray lampEntryXml(int id, const char* type, int universe, int channel)
{
    return " <LampId id=\"" + QByteArray::number(id) +
           "\" manufacturer=\"Bench\" type=\"device_library/bench/" + type +
           "\" legend=\"\">\n  <PatchInfo protocol=\"ArtNet\" universe=\"" + QByteArray::number(universe) +
           "\" channel=\"" + QByteArray::number(channel) + "\"/>\n </LampId>\n";
}

// A project of kept fixtures of a type the project lacks, each storing a patch, followed by
// loaded fixtures of a type of one flagged part of one channel, each patched, one universe after
// the other.
QMap<QString, QByteArray> lampKeptProject(int kept, int loaded)
{
    QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE LampScheduleData>\n<LampSchedule>\n";
    for (int i = 0; i < kept; ++i)
        xml += lampEntryXml(i + 1, "gone", 100 + i / 512, 1 + i % 512);
    for (int i = 0; i < loaded; ++i)
        xml += lampEntryXml(kept + i + 1, "one", i / 512, 1 + i % 512);
    QMap<QString, QByteArray> files;
    files.insert(QStringLiteral("device_library/bench/one/main.xml"), lampMainXml("One", 1));
    files.insert(QStringLiteral("device_library/bench/one/part.xml"), lampPartXml(1));
    files.insert(QStringLiteral("lampschedule.xml"), xml + "</LampSchedule>\n");
    return files;
}

// A project of fixtures fixtures of a type of one flagged part of one channel, each patched.
QMap<QString, QByteArray> lampFixturesProject(int fixtures)
{
    return lampKeptProject(0, fixtures);
}

// A schedule of entries of two attributes each, every one of a type the project lacks: as many
// as the reader's cap on attributes lets through.
QByteArray lampKeptFloodXml()
{
    QByteArray xml = "<LampSchedule>\n";
    for (int i = 0; i < lampKeptFloodCount; ++i)
        xml += "<LampId id=\"" + QByteArray::number(i + 1) + "\" type=\"device_library/bench/gone\"/>\n";
    return xml + "</LampSchedule>\n";
}

// The add-and-patch dock's library: manufacturer "Bench" with a small type listed first and the
// type of lampGroupCount patch groups, and manufacturer "Bench groups" whose first (and only) type
// is that type again, so that choosing the manufacturer builds it.
void writeLampGroupsLibrary(const QString& library)
{
    writeFile(library + "/device_library/list.xml",
              "<ManufacturerList>\n <Manufacturer Name=\"Bench\" Location=\"bench/\"/>\n"
              " <Manufacturer Name=\"Bench groups\" Location=\"benchgroups/\"/>\n</ManufacturerList>\n");
    writeFile(library + "/device_library/bench/main.xml", "<Manufacturer Name=\"Bench\"/>\n");
    writeFile(library + "/device_library/bench/list.xml",
              "<TypeList Name=\"Bench\">\n <Type Name=\"A small\" Location=\"small/\"/>\n"
              " <Type Name=\"Groups\" Location=\"groups/\"/>\n</TypeList>\n");
    writeFile(library + "/device_library/bench/small/main.xml", lampMainXml("A small", 1));
    writeFile(library + "/device_library/bench/small/part.xml", lampPartXml(1));
    writeFile(library + "/device_library/benchgroups/main.xml", "<Manufacturer Name=\"Bench groups\"/>\n");
    writeFile(
        library + "/device_library/benchgroups/list.xml",
        "<TypeList Name=\"Bench groups\">\n <Type Name=\"Groups\" Location=\"groups/\"/>\n</TypeList>\n");
    for (const char* manufacturer : {"bench", "benchgroups"}) {
        const QString folder = library + "/device_library/" + manufacturer + "/groups";
        writeFile(folder + "/main.xml", lampMainXml("Groups", lampGroupCount));
        writeFile(folder + "/part.xml", lampPartXml(1));
    }
}

QString makeProject(const QString& directory, const QString& name, const QMap<QString, QByteArray>& files)
{
    const QString source = directory + QLatin1Char('/') + name + QStringLiteral("-src");
    const QString archive = directory + QLatin1Char('/') + name + QStringLiteral(".ovx");
    QString error;
    bool written = true;
    for (auto it = files.constBegin(); it != files.constEnd(); ++it)
        written = written && writeFile(source + QLatin1Char('/') + it.key(), it.value());
    if (!written || !archiveDirectory(archive, source,
                                      QStringLiteral("This is a OrviNetMonitor project archieve"), &error)) {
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
    // A library is complete only with a non-empty "device_library": an index without manufacturers.
    writeFile(library + "/device_library/list.xml", "<ManufacturerList/>\n");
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
    const bool lampScenario = scenario.startsWith(QLatin1String("lamp"));
    if (scenario == QLatin1String("lampgroups"))
        writeLampGroupsLibrary(home.path() + "/lamplibrary");
    MainWindowImpl window;
    window.show();
    QCoreApplication::processEvents();
    GlobalVar& global = GlobalVar::instance();

    // A line per RDM device added, or per fixture channel read, would bury the figures.
    if (scenario == QLatin1String("rdmdevices") || lampScenario)
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));

    if (scenario == QLatin1String("lampgroups")) {
        auto* dock = window.findChild<PipvelPatchWidget*>();
        if (!dock || dock->typeComboBox()->count() != 2) {
            std::fprintf(stderr, "%s: the add-and-patch dock does not list the bench types\n", program);
            return 1;
        }
        const long rssBefore = peakRssKb();
        QElapsedTimer timer;
        timer.start();
        dock->typeComboBox()->setCurrentIndex(1);
        dock->typeSelectionChanged(1);
        // The tabs are laid out and drawn.
        QCoreApplication::processEvents();
        const qint64 ms = timer.elapsed();
        const int tabs = dock->deviceTabWidget()->count();
        // Back to the small type, then the manufacturer whose first type is the big one.
        dock->typeComboBox()->setCurrentIndex(0);
        dock->typeSelectionChanged(0);
        QCoreApplication::processEvents();
        timer.restart();
        dock->manufacturerComboBox()->setCurrentIndex(1);
        dock->manufacturerSelectionChanged(1);
        QCoreApplication::processEvents();
        const qint64 manufacturerMs = timer.elapsed();
        std::printf("groups=%d tabs_ms=%lld tabs=%d manufacturer_ms=%lld window_rss_kb=%ld peak_rss_kb=%ld "
                    "rss_growth_kb=%ld\n",
                    lampGroupCount, static_cast<long long>(ms), tabs, static_cast<long long>(manufacturerMs),
                    rssBefore, peakRssKb(), peakRssKb() - rssBefore);
        return 0;
    }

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
    // The hostile files are to be refused.
    const bool refusal = scenario == QLatin1String("attributes") || scenario == QLatin1String("elements") ||
                         scenario == QLatin1String("comments") || scenario == QLatin1String("instructions") ||
                         scenario == QLatin1String("spread_attributes");
    if (opened == refusal) {
        std::fprintf(stderr, "%s: %s %s\n", program, qPrintable(project),
                     refusal ? "was opened, not refused" : "did not open");
        return 1;
    }
    // A type of more channels or parts than a universe carries is refused; the project's other
    // fixtures load.
    int expectedFixtures =
        scenario == QLatin1String("lampchannels") || scenario == QLatin1String("lampparts") ? 0 : 1;
    if (scenario == QLatin1String("lampbound"))
        expectedFixtures = ShowData::maxShowParts;
    else if (scenario == QLatin1String("lampmany"))
        expectedFixtures = lampManyCount;
    else if (scenario == QLatin1String("lampkept"))
        expectedFixtures = KeptLampDevices::maxFixtures;
    else if (scenario == QLatin1String("lampkeptflood"))
        expectedFixtures = 0;
    if (lampScenario && global.showData().lampDeviceIds().size() != expectedFixtures) {
        std::fprintf(stderr, "%s: %s holds %d fixtures, not %d\n", program, qPrintable(project),
                     int(global.showData().lampDeviceIds().size()), expectedFixtures);
        return 1;
    }
    // The fixtures the open can't take are kept up to their bound, and a schedule of more is kept
    // whole without loading any.
    int expectedKept = -1;
    if (scenario == QLatin1String("lampkept"))
        expectedKept = KeptLampDevices::maxFixtures;
    else if (scenario == QLatin1String("lampkeptflood"))
        expectedKept = 0;
    if (expectedKept >= 0 && global.showData().kept().count() != expectedKept) {
        std::fprintf(stderr, "%s: %s keeps %d fixtures, not %d\n", program, qPrintable(project),
                     global.showData().kept().count(), expectedKept);
        return 1;
    }
    // The schedule dock lists every fixture, loaded or kept: its rows belong to the open.
    const auto* schedule = window.findChild<PipvelDeviceSchedule*>();
    const int scheduleRows = schedule && schedule->isVisible() ? schedule->proxy()->rowCount() : -1;
    if (lampScenario &&
        scheduleRows != global.showData().lampDeviceCount() + global.showData().kept().count()) {
        std::fprintf(stderr, "%s: the schedule dock shows %d rows\n", program, scheduleRows);
        return 1;
    }
    const long rssAfterOpen = peakRssKb();
    QByteArray extra;
    if (scenario == QLatin1String("rdmdevices")) {
        RdmControl* control = global.rdmControl();
        if (!control) {
            std::fprintf(stderr, "%s: no RDM controller\n", program);
            return 1;
        }
        // One keep-alive round over every device, each with its requests still waiting.
        QElapsedTimer round;
        round.start();
        QMetaObject::invokeMethod(control, "handleRdmKeepAliveTimeOut", Qt::DirectConnection);
        const double keepAliveMs = double(round.nsecsElapsed()) / 1e6;
        // The GUI heartbeat while the controller's timers run: the longest gap between two beats.
        QElapsedTimer beat;
        beat.start();
        qint64 last = 0;
        qint64 maxGap = 0;
        QTimer heartbeat;
        heartbeat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            const qint64 now = beat.elapsed();
            maxGap = qMax(maxGap, now - last);
            last = now;
        });
        heartbeat.start(10);
        QEventLoop loop;
        QTimer::singleShot(6000, &loop, &QEventLoop::quit);
        loop.exec();
        extra = QStringLiteral(" rdm_devices=%1 keepalive_ms=%2 heartbeat_max_gap_ms=%3 rdm_pending=%4")
                    .arg(global.rdmDeviceData().deviceList().size())
                    .arg(keepAliveMs, 0, 'f', 2)
                    .arg(maxGap)
                    .arg(global.rdmDeviceData().pendingRequestCount())
                    .toUtf8();
    }
    if (lampScenario)
        extra = QStringLiteral(" fixtures=%1 kept=%2 schedule_rows=%3")
                    .arg(global.showData().lampDeviceIds().size())
                    .arg(global.showData().kept().count())
                    .arg(scheduleRows)
                    .toUtf8();
    if (scenario == QLatin1String("lampchannels")) {
        // The type alone, read once more by a show of its own: the part of the open that the
        // channel count drives.
        ShowData show;
        QElapsedTimer typeTimer;
        typeTimer.start();
        const bool read = show.insertLampType(QStringLiteral("Bench"),
                                              global.projectDataDirectory() +
                                                  QStringLiteral("/device_library/bench/channels/main.xml"),
                                              global.projectDataDirectory()) != nullptr;
        extra += QStringLiteral(" type_ms=%1 type_read=%2").arg(typeTimer.elapsed()).arg(read).toUtf8();
    }
    std::printf("open_ms=%lld open_cpu_ms=%lld window_rss_kb=%ld peak_rss_kb=%ld rss_growth_kb=%ld "
                "unpacked_kb=%lld file_kb=%lld archive_bytes=%lld generators=%d devices=%d%s\n",
                static_cast<long long>(ms), static_cast<long long>(cpu / 1000), rssBefore, peakRssKb(),
                rssAfterOpen - rssBefore, static_cast<long long>(unpackedKb(global.projectDataDirectory())),
                static_cast<long long>(qgetenv("LOAD_BENCH_FILE_KB").toLongLong()),
                static_cast<long long>(QFileInfo(project).size()), global.generatorData().count(),
                int(global.networkDeviceData().devices().size()), extra.constData());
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
    QStringList only;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--scenario") == 0 && i + 1 < argc)
            scenario = QString::fromLocal8Bit(argv[++i]);
        else if (std::strcmp(argv[i], "--project") == 0 && i + 1 < argc)
            project = QString::fromLocal8Bit(argv[++i]);
        else if (std::strcmp(argv[i], "--groups") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) > 0)
            lampGroupCount = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc)
            only = QString::fromLocal8Bit(argv[++i]).split(QLatin1Char(','));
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
    struct Measurement
    {
        QString scenario;
        QString project;
        qint64 fileKb = 0;
        QByteArray result;
    };
    const auto makeMeasuredProject = [&work](const char* name, const QMap<QString, QByteArray>& files,
                                             qint64* kb) {
        *kb = 0;
        for (const QByteArray& bytes : files)
            *kb += bytes.size() / 1024;
        return makeProject(work.path(), QString::fromLatin1(name), files);
    };
    QList<Measurement> measurements;
    const auto add = [&](const char* name, const QMap<QString, QByteArray>& files) {
        // Every measurement stands in the summary by its place: with --only, it is left out.
        if (!only.isEmpty() && !only.contains(QLatin1String(name)))
            return;
        Measurement m;
        m.scenario = QString::fromLatin1(name);
        if (!files.isEmpty())
            m.project = makeMeasuredProject(name, files, &m.fileKb);
        measurements.append(m);
    };
    add("generators", {{QStringLiteral("generators.xml"), generatorsXml()}});
    add("devices", {{QStringLiteral("networkdata.xml"), networkXml()}});
    add("replies", {});
    add("attributes", {{QStringLiteral("networkdata.xml"), attributesXml()}});
    add("elements", {{QStringLiteral("generators.xml"), elementsXml()}});
    add("supparams", {{QStringLiteral("rdmcontainer.xml"), supParamsXml()}});
    add("rdmdevices", {{QStringLiteral("networkdata.xml"), rdmNodeXml()},
                       {QStringLiteral("rdmschedule.xml"), rdmScheduleXml()}});
    add("lampchannels",
        {{QStringLiteral("lampschedule.xml"), lampScheduleXml("channels", 1)},
         {QStringLiteral("device_library/bench/channels/main.xml"), lampMainXml("Channels", 1)},
         {QStringLiteral("device_library/bench/channels/part.xml"), lampPartXml(lampChannelCount)}});
    add("lampparts",
        {{QStringLiteral("lampschedule.xml"), lampScheduleXml("parts", lampPartCount)},
         {QStringLiteral("device_library/bench/parts/main.xml"), lampMainXml("Parts", lampPartCount)},
         {QStringLiteral("device_library/bench/parts/part.xml"), lampPartXml(1)}});
    add("lampmultiply", lampMultiplyProject());
    add("lampgroups", {});
    add("lampbound", lampFixturesProject(ShowData::maxShowParts + 2));
    add("lampmany", lampFixturesProject(lampManyCount));
    add("lampkept", lampKeptProject(KeptLampDevices::maxFixtures, KeptLampDevices::maxFixtures));
    add("lampkeptflood", {{QStringLiteral("lampschedule.xml"), lampKeptFloodXml()}});
    add("comments", {{QStringLiteral("lampschedule.xml"), commentsXml()}});
    add("instructions", {{QStringLiteral("profilemap.xml"), instructionsXml()}});
    add("spread_attributes", {{QStringLiteral("rdmschedule.xml"), spreadAttributesXml()}});
    for (Measurement& m : measurements) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LOAD_BENCH_FILE_KB"), QString::number(m.fileKb));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--scenario"), m.scenario, QStringLiteral("--project"), m.project,
                     QStringLiteral("--groups"), QString::number(lampGroupCount)});
        if (!child.waitForFinished(900000) || child.exitStatus() != QProcess::NormalExit ||
            child.exitCode() != 0) {
            std::fprintf(stderr, "%s: the %s measurement failed\n", program, qPrintable(m.scenario));
            return 1;
        }
        m.result = lastLine(child.readAllStandardOutput());
        std::printf("%s: %s\n", qPrintable(m.scenario), m.result.constData());
    }
    if (!only.isEmpty())
        return 0;
    const auto f = [&measurements](int i, const char* name) {
        return figure(measurements.at(i).result, name);
    };
    std::printf(
        "generators_open_ms=%s generators_peak_rss_kb=%s generators_unpacked_kb=%s devices_open_ms=%s "
        "devices_peak_rss_kb=%s devices_unpacked_kb=%s poll_reply_cpu_us=%s attributes_refused_ms=%s "
        "attributes_file_kb=%s attributes_rss_growth_kb=%s elements_refused_ms=%s elements_file_kb=%s "
        "elements_rss_growth_kb=%s supparams_open_ms=%s supparams_file_kb=%s supparams_rss_growth_kb=%s "
        "rdm_devices_open_ms=%s rdm_devices_file_kb=%s rdm_devices_rss_growth_kb=%s keepalive_ms=%s "
        "heartbeat_max_gap_ms=%s lamp_channels_open_ms=%s lamp_channels_type_ms=%s "
        "lamp_channels_peak_rss_kb=%s "
        "lamp_parts_open_ms=%s "
        "lamp_parts_peak_rss_kb=%s lamp_multiply_open_ms=%s lamp_multiply_archive_bytes=%s "
        "lamp_multiply_peak_rss_kb=%s lamp_groups_tabs_ms=%s lamp_groups_manufacturer_ms=%s "
        "lamp_groups_peak_rss_kb=%s lamp_bound_open_ms=%s lamp_bound_peak_rss_kb=%s lamp_many_open_ms=%s "
        "lamp_many_peak_rss_kb=%s lamp_kept_open_ms=%s lamp_kept_peak_rss_kb=%s lamp_kept_flood_open_ms=%s "
        "lamp_kept_flood_peak_rss_kb=%s",
        f(0, "open_ms").constData(), f(0, "peak_rss_kb").constData(), f(0, "unpacked_kb").constData(),
        f(1, "open_ms").constData(), f(1, "peak_rss_kb").constData(), f(1, "unpacked_kb").constData(),
        f(2, "poll_reply_cpu_us").constData(), f(3, "open_ms").constData(), f(3, "file_kb").constData(),
        f(3, "rss_growth_kb").constData(), f(4, "open_ms").constData(), f(4, "file_kb").constData(),
        f(4, "rss_growth_kb").constData(), f(5, "open_ms").constData(), f(5, "file_kb").constData(),
        f(5, "rss_growth_kb").constData(), f(6, "open_ms").constData(), f(6, "file_kb").constData(),
        f(6, "rss_growth_kb").constData(), f(6, "keepalive_ms").constData(),
        f(6, "heartbeat_max_gap_ms").constData(), f(7, "open_ms").constData(), f(7, "type_ms").constData(),
        f(7, "peak_rss_kb").constData(), f(8, "open_ms").constData(), f(8, "peak_rss_kb").constData(),
        f(9, "open_ms").constData(), f(9, "archive_bytes").constData(), f(9, "peak_rss_kb").constData(),
        f(10, "tabs_ms").constData(), f(10, "manufacturer_ms").constData(), f(10, "peak_rss_kb").constData(),
        f(11, "open_ms").constData(), f(11, "peak_rss_kb").constData(), f(12, "open_ms").constData(),
        f(12, "peak_rss_kb").constData(), f(13, "open_ms").constData(), f(13, "peak_rss_kb").constData(),
        f(14, "open_ms").constData(), f(14, "peak_rss_kb").constData());
    // The floods, by name.
    for (const char* name : {"comments", "instructions", "spread_attributes"}) {
        for (const Measurement& m : qAsConst(measurements)) {
            if (m.scenario != QLatin1String(name))
                continue;
            std::printf(" %s_refused_ms=%s %s_file_kb=%s %s_rss_growth_kb=%s", name,
                        figure(m.result, "open_ms").constData(), name,
                        figure(m.result, "file_kb").constData(), name,
                        figure(m.result, "rss_growth_kb").constData());
        }
    }
    std::printf("\n");
    return 0;
}
