// lamp-bench: the show's models under load. Adds and patches F fixtures of C channels each, in
// process, while P active node ports (nodes fed node information, no network) carry the first
// universes, then saves the show into a project folder, clears it, loads it back and clears it
// again. Prints milliseconds and instructions per phase; the last line holds the figures.
#include "BenchSupport.h"

#include "DmxPort.h"
#include "LampDevice.h"
#include "NodePatchMapper.h"
#include "Preferences.h"
#include "ShowData.h"
#include "ZarbDmxNode.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <linux/perf_event.h>
#include <memory>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

// Ends the process with status 2. Besides bad options, it also handles setup failures, a failed
// save and the final check in main, and its noreturn mark lets callers go on as if the failure
// could not pass.
[[noreturn]] void usage(const char* message)
{
    std::fprintf(stderr, "lamp-bench: %s\nusage: lamp-bench [--fixtures F] [--channels C] [--ports P]\n",
                 message);
    std::exit(2);
}

// Instructions retired by this process while it runs; -1 when the kernel doesn't let us count.
class InstructionCounter
{
public:
    InstructionCounter()
    {
        perf_event_attr attr{};
        attr.type = PERF_TYPE_HARDWARE;
        attr.size = sizeof(attr);
        attr.config = PERF_COUNT_HW_INSTRUCTIONS;
        // The event starts stopped, so that the reset and enable below give a clean start from
        // zero.
        attr.disabled = 1;
        // Leaves out kernel and hypervisor work, so time spent in system calls shows in the
        // milliseconds but not in the instructions.
        attr.exclude_kernel = 1;
        attr.exclude_hv = 1;
        // Called by number because glibc has no wrapper. Pid 0 with cpu -1 follows the calling
        // thread across all CPUs. Inherit is not set, so threads started later are not counted.
        m_fd = int(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
        if (m_fd >= 0) {
            ioctl(m_fd, PERF_EVENT_IOC_RESET, 0);
            ioctl(m_fd, PERF_EVENT_IOC_ENABLE, 0);
        }
    }
    ~InstructionCounter()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    long long read() const
    {
        long long value = -1;
        // The global read needs its scope prefix, since this method hides the name. A failed or
        // short read gives -1, just like a counter that never opened.
        if (m_fd < 0 || ::read(m_fd, &value, sizeof(value)) != sizeof(value))
            return -1;
        return value;
    }

private:
    int m_fd = -1;
};

struct Phase
{
    const char* name;
    qint64 ms = 0;
    long long instructions = -1;
};

template <typename Work> Phase measure(const char* name, const InstructionCounter& counter, Work work)
{
    Phase phase{name};
    // The counter is read before the timer starts and again after the time is taken, so the
    // milliseconds leave out the cost of both reads. Times are whole milliseconds: a phase shorter
    // than one prints 0.
    const long long before = counter.read();
    QElapsedTimer timer;
    timer.start();
    work();
    phase.ms = timer.elapsed();
    const long long after = counter.read();
    // One failed reading makes the difference meaningless, so the phase then reports -1 instead.
    phase.instructions = before < 0 || after < 0 ? -1 : after - before;
    std::printf("%-10s %8lld ms %15lld instructions\n", name, static_cast<long long>(phase.ms),
                phase.instructions);
    return phase;
}

void writeFile(const QString& path, const QByteArray& content)
{
    // The result of mkpath isn't checked here, because a missing folder makes the open below fail.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        usage("cannot write the bench library");
}

// A library with one fixture type of one patched part of C 8-bit dimmer channels.
QString writeLibrary(const QString& root, int channels)
{
    // Intensity and Dimmer must match the channel attributes written below and the keys of the two
    // hashes main gives to the show.
    writeFile(root + "/declarations.xsd",
              "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
              "<xs:simpleType name=\"Category\"><xs:restriction base=\"xs:string\">"
              "<xs:enumeration value=\"Intensity\"/></xs:restriction></xs:simpleType>"
              "<xs:simpleType name=\"ChanNameType\"><xs:restriction base=\"xs:string\">"
              "<xs:enumeration value=\"Dimmer\"/></xs:restriction></xs:simpleType></xs:schema>");
    const QString folder = root + "/device_library/bench/par";
    writeFile(folder + "/main.xml", "<MainDevice Name=\"Par\"><SubDevice Name=\"Body\" XmlFile=\"par.xml\" "
                                    "Patch=\"true\"/></MainDevice>");
    QByteArray description = "<DeviceDescription><ManufacturerInfo Manufacturer=\"Bench\" Model=\"Par\"/>"
                             "<ChannelDefinition Align=\"" +
                             QByteArray::number(channels) + "\">";
    // Channel numbers start at 1, so 24 channels are numbered 1 to 24.
    for (int c = 1; c <= channels; ++c)
        description += "<Channel ChannelNo=\"" + QByteArray::number(c) +
                       "\" Category=\"Intensity\" Name=\"Dimmer\" Semantic=\"Dim " + QByteArray::number(c) +
                       "\"/>";
    description += "</ChannelDefinition></DeviceDescription>";
    writeFile(folder + "/par.xml", description);
    return folder + "/main.xml";
}

// Node information (version 2) of four active outputs on universes first .. first + 3.
QByteArray nodeInfo(int firstUniverse, int ports)
{
    // Four port records of 14 bytes starting at offset 86 end exactly at 142. Records beyond the
    // given port count stay all zero.
    QByteArray payload(142, '\0');
    auto put32 = [&payload](int at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            payload[at + i] = char(value >> (24 - 8 * i));
    };
    for (int i = 0; i < 4 && i < ports; ++i) {
        // The second port's record starts at 100, so its universe fills bytes 108 to 111.
        const int record = 86 + i * 14;
        put32(record, DmxPort::Enabled | DmxPort::OutputNormal);
        put32(record + 8, quint32(firstUniverse + i));
    }
    return payload;
}

// Drops debug messages and sends the rest to stderr, which keeps stdout for the figures.
void quiet(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char** argv)
{
    long fixtures = 2000;
    long channels = 24;
    long ports = 64;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--fixtures")
            fixtures = BenchSupport::optionValue(argc, argv, i, 1, 100000, usage);
        else if (option == "--channels")
            channels = BenchSupport::optionValue(argc, argv, i, 1, 512, usage);
        else if (option == "--ports")
            ports = BenchSupport::optionValue(argc, argv, i, 0, 4096, usage);
        else
            usage(("unknown option " + option).c_str());
    }
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Korvale");
    QCoreApplication::setApplicationName("lamp-bench");
    QTemporaryDir work;
    if (!work.isValid())
        usage("no temporary folder");
    // Must come before Preferences is first used below: setPath has no effect on QSettings objects
    // that already exist. It keeps native user settings inside the temporary folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, work.filePath("settings"));
    // The models log every patch channel; the figures are about the models.
    qInstallMessageHandler(quiet);

    const QString library = work.filePath("library");
    const QString main = writeLibrary(library, int(channels));
    Preferences::instance()->setLampLibraryPath(library);
    const QHash<QString, int> categories{{"Intensity", 0}};
    const QHash<QString, int> names{{"Dimmer", 0}};

    NodePatchMapper mapper;
    std::vector<std::unique_ptr<ZarbDmxNode>> nodes;
    // One node takes up to four ports. With 6 ports, the first node gets universes 0 to 3 and the
    // second gets 4 and 5; with 0 ports no node is made.
    for (long port = 0; port < ports; port += 4) {
        auto node = std::make_unique<ZarbDmxNode>(nullptr, quint8(4));
        // Connected before the node information is fed in, so that a signal sent while it is
        // handled reaches the mapper.
        QObject::connect(node.get(), &ZarbDmxNode::nodeOutputPortDataChanged, &mapper,
                         &NodePatchMapper::nodeChanged);
        node->handleDmxGetNodeInfoReply(nodeInfo(int(port), int(ports - port)), 2, 2);
        nodes.push_back(std::move(node));
    }

    // Declared after the mapper and both hashes, whose addresses it is given, so it is destroyed
    // before them.
    auto show = std::make_unique<ShowData>();
    show->setLampEnumerations(&categories, &names);
    show->setNodePatchMapper(&mapper);
    // Needs channels between 1 and 512: zero would divide by zero here, and more than 512 would
    // give 0 and break the divisions below. With 24 channels, 21 fixtures fit and the last 8
    // addresses stay free.
    const int perUniverse = int(512 / channels);
    const QString project = work.filePath("OrviNetData");
    QDir().mkpath(project);
    const InstructionCounter counter;

    int links = 0;
    const Phase addPatch = measure("add+patch", counter, [&] {
        show->insertLampType("Bench", main);
        for (int i = 0; i < fixtures; ++i) {
            const int id = i + 1;
            show->addLampDevice(main, id, nullptr, false);
            QList<PatchPosition> starts{
                {quint64(i / perUniverse), quint16(1 + (i % perUniverse) * channels)}};
            PatchPosition running = starts.first();
            show->patchLampDevice(show->lampDevice(id), starts, running, false);
        }
    });
    // Taken while the fixtures are still patched, since the check at the end expects no links
    // after the last clear.
    links = mapper.linkCount();
    const Phase save = measure("save", counter, [&] {
        if (!show->SaveLampScheduleData(project))
            usage("the save failed");
    });
    // Empties the show before loading, so that the devices counted afterwards come from the
    // project folder.
    const Phase clear = measure("clear", counter, [&] { show->clear(); });
    const Phase load = measure("load", counter, [&] { show->LoadLampScheduleData(project); });
    // Has to be read before the second clear.
    const int loaded = show->lampDeviceIds().size();
    const Phase clearAgain = measure("clear", counter, [&] { show->clear(); });
    if (loaded != fixtures || mapper.linkCount() != 0)
        usage("the show did not come back whole");

    // From here on this variable hides the usage function. Linux gives ru_maxrss in kilobytes, as
    // the peak of the whole run, setup included.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // The channels figure is the total over all fixtures, 48000 with the defaults, and clear_ms is
    // the slower of the two clears.
    std::printf(
        "fixtures=%ld channels=%ld links=%d add_patch_ms=%lld save_ms=%lld load_ms=%lld clear_ms=%lld "
        "peak_rss_kb=%ld\n",
        fixtures, fixtures * channels, links, static_cast<long long>(addPatch.ms),
        static_cast<long long>(save.ms), static_cast<long long>(load.ms),
        static_cast<long long>(qMax(clear.ms, clearAgain.ms)), usage.ru_maxrss);
    return 0;
}
