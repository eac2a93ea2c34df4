// rdm-bench --queues-only: the RDM request tables under load. Files 100,000 requests over 1,000
// port queues (10 nodes x 10 universes x 10 ports; front and tail mixed, a fifth for parameters
// the model does not list, which the PID filter drops) and ticks until every queue is empty;
// then a steady load of one request per port per tick for 10,000 ticks. No network, no window.
#include "BenchSupport.h"
#include "NetworkPeer.h"
#include "RdmContainer.h"
#include "RdmDevice.h"
#include "RdmDeviceData.h"
#include "RdmLogsBench.h"
#include "RdmRequest.h"

#include <QCoreApplication>
#include <QHostAddress>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const int Nodes = 10;
const int UniversesPerNode = 10;
const int PortsPerUniverse = 10;
const int Requests = 100000;
const int SteadyTicks = 10000;

long peakRssKb()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

ArtRdm getRequest(quint16 pid)
{
    ArtRdm packet;
    std::memset(&packet, 0, sizeof packet);
    std::memcpy(packet.ID, "Art-Net", 8);
    packet.OpCode[1] = 0x83;
    packet.ProtVerLo = 14;
    packet.RdmVer = 1;
    packet.RdmPacket[0] = 0x01;
    packet.RdmPacket[1] = 24;
    packet.RdmPacket[19] = 0x20;
    packet.RdmPacket[20] = quint8(pid >> 8);
    packet.RdmPacket[21] = quint8(pid);
    return packet;
}

[[noreturn]] void usage(const char* message)
{
    std::fprintf(stderr,
                 "rdm-bench: %s\nusage: rdm-bench --queues-only\n       rdm-bench --logs [--devices N] "
                 "[--entries N]\n",
                 message);
    std::exit(2);
}

} // namespace

int main(int argc, char** argv)
{
    bool queuesOnly = false;
    bool logs = false;
    long logDevices = 512;
    long logEntries = 100000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--queues-only") == 0)
            queuesOnly = true;
        else if (std::strcmp(argv[i], "--logs") == 0)
            logs = true;
        else if (std::strcmp(argv[i], "--devices") == 0)
            logDevices = BenchSupport::optionValue(argc, argv, i, 1, 65535, usage);
        else if (std::strcmp(argv[i], "--entries") == 0)
            logEntries = BenchSupport::optionValue(argc, argv, i, 1, 1000000, usage);
        else
            usage("unknown option");
    }
    if (queuesOnly == logs)
        usage("choose --queues-only or --logs");
    QCoreApplication app(argc, argv);
    if (logs)
        return runRdmLogsBench(int(logDevices), int(logEntries));

    qint64 now = 1000000;
    RdmContainer catalogue;
    RdmDeviceData registry;
    registry.setClock([&now] { return now; });

    std::vector<std::unique_ptr<NetworkPeer>> nodes;
    std::vector<RdmDevice*> devices; // owned by the registry
    for (int n = 0; n < Nodes; ++n) {
        nodes.emplace_back(new NetworkPeer(nullptr, QHostAddress(QStringLiteral("127.0.1.%1").arg(n + 1))));
        for (int u = 0; u < UniversesPerNode; ++u) {
            for (int p = 0; p < PortsPerUniverse; ++p) {
                const int index = int(devices.size());
                const quint8 uid[6] = {0x7F, 0xF7, 0, 0, quint8(index >> 8), quint8(index)};
                auto* device = new RdmDevice(nodes.back().get(), quint8(p + 1), quint16(u << 4),
                                             QString::number(index), uid, nullptr, &catalogue);
                registry.addDevice(device->uid(), device);
                devices.push_back(device);
            }
        }
    }
    catalogue.addSupportedParam(devices.front()->modelKey(), 0x0082);
    // Mandatory, supported, mandatory, supported... and one in five unknown to the model.
    const quint16 pids[5] = {0x0060, 0x0082, 0x00F0, 0x0082, 0x0081};
    const int queues = int(devices.size());

    const qint64 enqueueStart = BenchSupport::cpuMicroseconds();
    for (int i = 0; i < Requests; ++i)
        registry.enqueueRequest(devices[size_t(i % queues)], getRequest(pids[(i / queues) % 5]), i % 3 == 0,
                                true);
    const double cpuPerEnqueue = double(BenchSupport::cpuMicroseconds() - enqueueStart) / Requests;
    const int ports = registry.portQueueCount();
    const int filed = registry.pendingRequestCount();

    // Tick until empty, as the request-pool timer does (200 ms apart).
    int ticks = 0;
    int sent = 0;
    qint64 fullTickCpu = 0;
    int fullTicks = 0;
    while (registry.pendingRequestCount() > 0) {
        const qint64 start = BenchSupport::cpuMicroseconds();
        const QList<RdmRequest*> taken = registry.takeDueRequests();
        for (RdmRequest* request : taken) {
            RdmRequest::writeChecksum(request->packet());
            delete request;
        }
        registry.pendingRequestCount();
        registry.portQueueCount();
        const qint64 spent = BenchSupport::cpuMicroseconds() - start;
        if (taken.size() == queues) {
            fullTickCpu += spent;
            ++fullTicks;
        }
        sent += taken.size();
        ++ticks;
        now += 200;
    }

    // Steady load: every port gets one request and hands one out per tick.
    long rssAtTick1000 = 0;
    for (int tick = 1; tick <= SteadyTicks; ++tick) {
        for (int q = 0; q < queues; ++q)
            registry.enqueueRequest(devices[size_t(q)], getRequest(0x0060), (tick + q) % 3 == 0, true);
        for (RdmRequest* request : registry.takeDueRequests()) {
            RdmRequest::writeChecksum(request->packet());
            delete request;
        }
        now += 200;
        if (tick == 1000)
            rssAtTick1000 = peakRssKb();
    }
    const long rssAtEnd = peakRssKb();

    std::printf(
        "filed %d of %d requests in %d port queues; %d ticks to empty, %d sent, %d dropped by the PID "
        "filter; %d ticks with every port due\n",
        filed, Requests, ports, ticks, sent, filed - sent, fullTicks);
    std::printf("steady load: peak RSS %ld kB at tick 1000, %ld kB at tick %d (growth %ld kB)\n",
                rssAtTick1000, rssAtEnd, SteadyTicks, rssAtEnd - rssAtTick1000);
    std::printf("queues=%d requests=%d cpu_us_per_enqueue=%.3f cpu_us_per_tick=%.1f peak_rss_kb=%ld\n", ports,
                filed, cpuPerEnqueue, fullTicks ? double(fullTickCpu) / fullTicks : 0.0, rssAtEnd);
    return 0;
}
