// rdm-bench: the RDM request path.
// --queues-only: the request tables under load. Files 100,000 requests over 1,000 port queues
// (10 nodes x 10 universes x 10 ports; front and tail mixed, a fifth for parameters the model does
// not list, which the PID filter drops) and ticks until every queue is empty; then a steady load of
// one request per port per tick for 10,000 ticks. No network, no window.
// --logs [--devices N] [--entries N]: a snapshot's device logs with new and with long files.
// --catalogue [--versions N]: one responder reporting a new software version in each of N
// DEVICE_INFO answers (65,536 by default), each with 115 manufacturer parameters: the catalogue,
// the requests filed and the catalogue file.
// --ui: the RDM device list model under a sorting proxy (column 0), headless, on the preference
// defaults, with 512 and 4,096 devices: inserting them, one update of every device (one keep-alive
// round, counts included) and one summary tool tip.
// --nodes K --ports P --responders N --traffic-ms T: the controller against K scripted fake nodes
// (127.0.0.2 on) with P ports each and N responders spread over them, in a private network
// namespace: engine, device tree, registry, catalogue and RdmControl run headless here on a private
// settings store; the run asks for every table of devices and DEVICE_INFO of every responder (whose
// answers start the full read of each device) and ends when the queues are empty and no request
// has left for 2 s.
// --list [--responders N] [--ports P] [--seconds S] [--answers A] [--flood-ms M]: the path of an
// answer to the RDM device list, shown, against the scripted fake node: reading, then floods of
// answers for one known UID from a host that is no node and from its node (RdmListBench.h).
// --unsolicited [--answers N]: answers that match no request, in the node's name, for one of
// eight responders on a port, against the pace of the others (RdmUnsolicitedBench.h).
#include "ArtNetEngine.h"
#include "ArtNetMetaTypes.h"
#include "BenchSupport.h"
#include "NetworkDeviceData.h"
#include "NetworkPeer.h"
#include "RdmCatalogueBench.h"
#include "RdmContainer.h"
#include "RdmControl.h"
#include "RdmDevice.h"
#include "RdmDeviceData.h"
#include "RdmDeviceTreeModel.h"
#include "RdmListBench.h"
#include "RdmLogsBench.h"
#include "RdmPid.h"
#include "RdmRequest.h"
#include "RdmUnsolicitedBench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMap>
#include <QProcess>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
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
    packet.RdmPacket[19] = Rdm::GetCommand;
    packet.RdmPacket[20] = quint8(pid >> 8);
    packet.RdmPacket[21] = quint8(pid);
    return packet;
}

[[noreturn]] void usage(const char* message)
{
    std::fprintf(
        stderr,
        "rdm-bench: %s\n"
        "usage: rdm-bench --queues-only\n"
        "       rdm-bench --logs [--devices N] [--entries N]\n"
        "       rdm-bench --catalogue [--versions N]\n"
        "       rdm-bench --ui\n"
        "       rdm-bench --unsolicited [--answers N]\n"
        "       rdm-bench --nodes K --ports P --responders N --traffic-ms T\n"
        "       rdm-bench --list [--responders N] [--ports P] [--seconds S] [--answers A] [--tables T]\n"
        "                        [--flood-ms M]\n"
        "  K nodes 1-64, P ports per node 1-4, N responders 1-4096, T milliseconds 10-1000,\n"
        "  S seconds of reading 1-3600, A answers of each flood of answers, T tables of devices of the\n"
        "  flood of tables (both 1-1000000), M milliseconds of each flood 1-600000\n",
        message);
    std::exit(2);
}

int runQueuesOnly()
{
    // The debug log names each request the PID filter drops: a fifth of 100,000 here.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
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
    catalogue.addSupportedParam(devices.front()->modelKey(), Rdm::PidDeviceLabel);
    // Mandatory, supported, mandatory, supported... and one in five unknown to the model.
    const quint16 pids[5] = {Rdm::PidDeviceInfo, Rdm::PidDeviceLabel, Rdm::PidDmxStartAddress,
                             Rdm::PidDeviceLabel, Rdm::PidManufacturerLabel};
    const int queues = int(devices.size());

    const qint64 enqueueStart = BenchSupport::cpuMicroseconds();
    for (int i = 0; i < Requests; ++i)
        registry.enqueueRequest(devices[size_t(i % queues)], getRequest(pids[(i / queues) % 5]), i % 3 == 0,
                                true);
    const double cpuPerEnqueue = double(BenchSupport::cpuMicroseconds() - enqueueStart) / Requests;
    const int ports = registry.portQueueCount();
    const int filed = registry.pendingRequestCount();

    // Tick until empty, as the request-pool timer does (200 ms apart): each request taken gets its
    // checksum and is marked as sent.
    int ticks = 0;
    int sent = 0;
    qint64 fullTickCpu = 0;
    int fullTicks = 0;
    while (registry.pendingRequestCount() > 0) {
        const qint64 start = BenchSupport::cpuMicroseconds();
        const QList<RdmRequest*> taken = registry.takeDueRequests();
        for (RdmRequest* request : taken) {
            RdmRequest::writeChecksum(request->packet());
            registry.requestLeft(*request);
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
            registry.enqueueRequest(devices[size_t(q)], getRequest(Rdm::PidDeviceInfo), (tick + q) % 3 == 0,
                                    true);
        for (RdmRequest* request : registry.takeDueRequests()) {
            RdmRequest::writeChecksum(request->packet());
            registry.requestLeft(*request);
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

struct NetworkOptions
{
    int nodes = 0;
    int ports = 0;
    int responders = 0;
    int trafficMs = 0;
};

// The wait a request imposes on its port after it was sent.
double waitAfter(int pid, int trafficMs)
{
    return pid == Rdm::PidSupportedParameters ? qMax(100, trafficMs) : trafficMs;
}

QJsonObject nodeConfig(int index, const NetworkOptions& options)
{
    // Responders spread over every port of every node; the first nodes take the remainder.
    const int count =
        options.responders / options.nodes + (index < options.responders % options.nodes ? 1 : 0);
    const quint64 firstUid = 0x7FF700000100ull + quint64(index) * 0x10000ull;
    return {{"address", QStringLiteral("127.0.0.%1").arg(index + 2)},
            {"mac", QStringLiteral("024b5600%1").arg(index + 2, 4, 16, QLatin1Char('0'))},
            {"generate", QJsonObject{{"responders", count},
                                     {"ports", options.ports},
                                     {"first_uid", QString::number(firstUid, 16)}}}};
}

int runNetwork(int argc, char** argv, const NetworkOptions& options)
{
    // Nothing of the operator's settings: a store of its own with the two keys the run sets.
    QTemporaryDir settingsHome;
    if (!settingsHome.isValid()) {
        std::fprintf(stderr, "rdm-bench: no temporary directory\n");
        return 1;
    }
    qputenv("XDG_CONFIG_HOME", settingsHome.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
    QCoreApplication::setApplicationName(QStringLiteral("rdm-bench"));
    {
        QSettings settings;
        settings.clear();
        settings.setValue(QStringLiteral("RdmTimingPref/outletTrafficTime"), options.trafficMs);
        settings.setValue(QStringLiteral("RdmTimingPref/keepAlive"), false);
    }
    registerArtNetMetaTypes();

    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        std::fprintf(stderr, "rdm-bench: python3 is needed for the fake nodes\n");
        return 1;
    }
    QJsonArray nodes;
    for (int i = 0; i < options.nodes; ++i)
        nodes.append(nodeConfig(i, options));
    const QString configPath = settingsHome.filePath(QStringLiteral("nodes.json"));
    const QString logPath = settingsHome.filePath(QStringLiteral("nodes.jsonl"));
    {
        QFile config(configPath);
        if (!config.open(QIODevice::WriteOnly))
            return 1;
        config.write(
            QJsonDocument(QJsonObject{{"controller_uid", "7ff7fe000001"}, {"nodes", nodes}}).toJson());
    }
    QProcess fake;
    fake.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    fake.start(python, {QStringLiteral(ORVINET_SOURCE_DIR "/tests/rdm/fake_artnet_node.py"), "--config",
                        configPath, "--log", logPath, "--seconds", "3600"});
    if (!fake.waitForStarted(10000) || !fake.waitForReadyRead(30000) ||
        fake.readLine().trimmed() != "READY") {
        std::fprintf(stderr, "rdm-bench: the fake nodes did not start\n");
        return 1;
    }

    ArtNetEngine engine(QHostAddress(QStringLiteral("127.0.0.1")), 6454, 6, false);
    engine.setBroadcastAddress(QStringLiteral("127.255.255.255"));
    if (!engine.bindSockets()) {
        std::fprintf(stderr, "rdm-bench: cannot bind the Art-Net port\n");
        return 1;
    }
    NetworkDeviceData network;
    RdmDeviceData registry;
    RdmControl control(&network, &registry);
    const quint8 controllerUid[6] = {0x7F, 0xF7, 0xFE, 0x00, 0x00, 0x01};
    control.setControllerUid(controllerUid);
    QObject::connect(&engine, &ArtNetEngine::receivedArtPollReply, &network,
                     &NetworkDeviceData::processArtPollReply);
    QObject::connect(&engine, &ArtNetEngine::receivedArtTodData, &control, &RdmControl::processArtTodData);
    QObject::connect(&engine, &ArtNetEngine::receivedArtRdm, &control, &RdmControl::processArtRdm);
    QObject::connect(&control, &RdmControl::sendArtRdm, &engine, &ArtNetEngine::sendArtRdm);
    QObject::connect(
        &control, &RdmControl::requestArtTod, &engine,
        qOverload<const QList<quint8>&, uchar, const QHostAddress&>(&ArtNetEngine::sendArtTodRequest));

    int requests = 0;
    int responses = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 firstSent = -1;
    qint64 lastSent = -1;
    QObject::connect(&control, &RdmControl::sendArtRdm, [&] {
        lastSent = clock.nsecsElapsed();
        if (firstSent < 0)
            firstSent = lastSent;
        ++requests;
    });
    QObject::connect(&engine, &ArtNetEngine::receivedArtRdm, [&] { ++responses; });

    // Every node in the device tree first.
    for (int i = 0; i < options.nodes; ++i)
        engine.sendArtPoll(QHostAddress(QStringLiteral("127.0.0.%1").arg(i + 2)), false);
    QElapsedTimer wait;
    wait.start();
    auto allNodesKnown = [&] {
        for (int i = 0; i < options.nodes; ++i) {
            if (!network.findPeer(QHostAddress(QStringLiteral("127.0.0.%1").arg(i + 2))))
                return false;
        }
        return true;
    };
    // Conditions are looked at every 10 ms; in between the event loop sleeps.
    auto waitUntil = [](const std::function<bool()>& done) {
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (done())
                loop.quit();
        });
        check.start(10);
        if (!done())
            loop.exec();
    };
    waitUntil([&] { return allNodesKnown() || wait.elapsed() > 10000; });
    if (!allNodesKnown()) {
        std::fprintf(stderr, "rdm-bench: not every node answered the poll\n");
        return 1;
    }

    const qint64 cpuStart = BenchSupport::cpuMicroseconds();
    control.requestDefaultInfoAll();
    wait.restart();
    // Done when every responder is registered, nothing waits and nothing has left for 2 s.
    auto finished = [&] {
        const bool idle = lastSent >= 0 && clock.nsecsElapsed() - lastSent > 2000000000LL;
        return idle && registry.pendingRequestCount() == 0 &&
               registry.deviceList().size() >= options.responders;
    };
    waitUntil([&] { return finished() || wait.elapsed() > 1800000; });
    if (!finished()) {
        std::fprintf(stderr, "rdm-bench: the run did not end within 30 minutes\n");
        return 1;
    }
    const qint64 cpu = BenchSupport::cpuMicroseconds() - cpuStart;
    fake.closeWriteChannel();
    if (!fake.waitForFinished(20000))
        fake.kill();

    // The nodes' view: per port the requests in arrival order, as the kernel stamped them.
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "rdm-bench: no log of the fake nodes\n");
        return 1;
    }
    QMap<QString, QList<QPair<double, int>>> ports;
    int errors = 0;
    while (!log.atEnd()) {
        const QJsonObject e = QJsonDocument::fromJson(log.readLine()).object();
        if (e.value("kind").toString() != "rdm")
            continue;
        if (!e.value("errors").toArray().isEmpty())
            ++errors;
        const QString key = QStringLiteral("%1/%2/%3/%4")
                                .arg(e.value("node").toString())
                                .arg(e.value("net").toInt())
                                .arg(e.value("address").toInt())
                                .arg(e.value("port").toInt());
        const double stamp = e.contains("rx") ? e.value("rx").toDouble() : e.value("t").toDouble();
        ports[key].append({stamp, e.value("pid").toInt()});
    }
    double floorMs = 0;
    double minGapMs = -1;
    int seen = 0;
    for (const auto& port : qAsConst(ports)) {
        double portFloor = 0;
        for (int i = 0; i < port.size(); ++i) {
            portFloor += waitAfter(port.at(i).second, options.trafficMs);
            if (i > 0) {
                const double gap = (port.at(i).first - port.at(i - 1).first) * 1000.0;
                minGapMs = minGapMs < 0 ? gap : qMin(minGapMs, gap);
            }
        }
        floorMs = qMax(floorMs, portFloor);
        seen += port.size();
    }
    // From the first request sent to the end of the wait after the last one.
    const double elapsedMs = double(lastSent - firstSent) / 1e6 + options.trafficMs;

    std::printf("%d nodes x %d ports, %d responders registered, %d requests sent, %d seen by the nodes "
                "(%d with errors), %d answers; elapsed/floor %.3f; program CPU %.1f ms\n",
                options.nodes, options.ports, int(registry.deviceList().size()), requests, seen, errors,
                responses, floorMs > 0 ? elapsedMs / floorMs : 0.0, cpu / 1000.0);
    std::printf(
        "responders=%d ports=%d requests=%d responses=%d floor_ms=%.1f elapsed_ms=%.1f min_gap_ms=%.3f "
        "cpu_us_per_request=%.2f cpu_us_per_response=%.2f peak_rss_kb=%ld\n",
        options.responders, int(ports.size()), requests, responses, floorMs, elapsedMs, minGapMs,
        requests ? double(cpu) / requests : 0.0, responses ? double(cpu) / responses : 0.0, peakRssKb());
    return errors == 0 && seen == requests ? 0 : 1;
}

} // namespace

// One run of the device list model with the given number of devices; prints its figures.
void runUiOnce(int count)
{
    qint64 now = 1000000;
    RdmContainer catalogue;
    RdmDeviceData registry;
    registry.setCatalogue(&catalogue);
    registry.setClock([&now] { return now; });
    RdmControl control(nullptr, &registry);
    control.enableRdmTraffic(false);
    NetworkPeer node(nullptr, QHostAddress(QStringLiteral("127.0.0.2")));
    RdmDeviceTreeModel model(&control);
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.sort(0);
    // The summary of a device that supports every part of it.
    const quint16 summaryPids[] = {
        Rdm::PidDmxFailMode,  Rdm::PidDmxStartupMode,  Rdm::PidCurve,        Rdm::PidIdentifyDevice,
        Rdm::PidIdentifyMode, Rdm::PidIdentifyTimeout, Rdm::PidDeviceHours,  Rdm::PidLampHours,
        Rdm::PidLampStrikes,  Rdm::PidLampState,       Rdm::PidLampOnMode,   Rdm::PidDevicePowerCycles,
        Rdm::PidPowerState,   Rdm::PidDisplayInvert,   Rdm::PidDisplayLevel, Rdm::PidPanInvert,
        Rdm::PidTiltInvert,   Rdm::PidFactoryDefaults, Rdm::PidLockState,    Rdm::PidShippingLock,
        Rdm::PidEndpointList, Rdm::PidSerialNumber};

    QElapsedTimer timer;
    timer.start();
    std::vector<RdmDevice*> devices;
    devices.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const quint8 uid[6] = {0x7F, 0xF7, 0x00, 0x00, quint8(i >> 8), quint8(i)};
        const QString text = QString::asprintf("7f:f7:00:00:%02x:%02x", i >> 8, i & 0xFF);
        auto* device = new RdmDevice(&node, quint8(i % 4), quint16(i / 64), text, uid, nullptr, &catalogue);
        registry.addDevice(text, device);
        devices.push_back(device);
    }
    const double insertMs = double(timer.nsecsElapsed()) / 1e6;
    for (RdmDevice* device : devices) {
        device->setModelId(0x0100);
        device->setSoftwareVersionId(6);
        device->updateModelKey();
    }
    for (quint16 pid : summaryPids)
        catalogue.addSupportedParam(devices.front()->modelKey(), pid);

    // One keep-alive round: every device answers and turns online, which moves it in the sorted
    // column and sends the counts.
    int countSignals = 0;
    QObject::connect(&model, &RdmDeviceTreeModel::devCountChanged, [&countSignals] { ++countSignals; });
    const qint64 roundCpu = BenchSupport::cpuMicroseconds();
    for (RdmDevice* device : devices)
        device->replyReceived();
    // The list refreshes the rows of the round once its updates have gathered: the CPU time of that
    // refresh counts, the wait for it does not.
    QEventLoop refreshed;
    QObject::connect(&model, &RdmDeviceTreeModel::devCountChanged, &refreshed, &QEventLoop::quit);
    QTimer::singleShot(5000, &refreshed, &QEventLoop::quit);
    refreshed.exec();
    const double roundMs = double(BenchSupport::cpuMicroseconds() - roundCpu) / 1e3;

    const int summaries = std::min(count, 2000);
    qint64 characters = 0;
    timer.restart();
    for (int row = 0; row < summaries; ++row)
        characters += model.data(model.index(row, 2), Qt::ToolTipRole).toString().size();
    const double tooltipUs = double(timer.nsecsElapsed()) / 1e3 / summaries;

    std::printf("%d devices: %d count signals for the round, proxy rows %d, summary of %lld characters\n",
                count, countSignals, proxy.rowCount(), characters / summaries);
    std::printf("devices=%d insert_ms=%.1f update_round_ms=%.1f tooltip_us=%.1f peak_rss_kb=%ld\n", count,
                insertMs, roundMs, tooltipUs, peakRssKb());
    std::fflush(stdout);
}

int runUi(int argc, char** argv)
{
    // The preference defaults: a settings store of its own, empty.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("rdm-bench-ui"));
    runUiOnce(512);
    runUiOnce(4096);
    return 0;
}

int main(int argc, char** argv)
{
    bool queuesOnly = false;
    bool logs = false;
    bool ui = false;
    bool catalogue = false;
    long versions = 65536;
    bool list = false;
    bool unsolicited = false;
    long unsolicitedAnswers = 60000;
    RdmListBenchOptions listOptions;
    bool floodSender = false;
    RdmFloodOptions flood;
    long logDevices = 512;
    long logEntries = 100000;
    NetworkOptions network;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](long low, long high) {
            return int(BenchSupport::optionValue(argc, argv, i, low, high, usage));
        };
        if (arg == "--queues-only")
            queuesOnly = true;
        else if (arg == "--logs")
            logs = true;
        else if (arg == "--ui")
            ui = true;
        else if (arg == "--catalogue")
            catalogue = true;
        else if (arg == "--versions")
            versions = value(1, 1000000);
        else if (arg == "--list")
            list = true;
        else if (arg == "--seconds")
            listOptions.readSeconds = value(1, 3600);
        else if (arg == "--unsolicited")
            unsolicited = true;
        else if (arg == "--answers")
            listOptions.floodAnswers = flood.count = unsolicitedAnswers = value(1, 1000000);
        else if (arg == "--tables") {
            listOptions.floodTables = flood.count = value(1, 1000000);
            flood.tables = true;
        } else if (arg == "--flood-ms")
            listOptions.floodMs = flood.milliseconds = value(1, 600000);
        else if (arg == "--flood-sender")
            floodSender = true;
        else if ((arg == "--from" || arg == "--uid") && i + 1 < argc)
            (arg == "--from" ? flood.from : flood.uid) = argv[++i];
        else if (arg == "--devices")
            logDevices = value(1, 65535);
        else if (arg == "--entries")
            logEntries = value(1, 1000000);
        else if (arg == "--nodes")
            network.nodes = value(1, 64);
        else if (arg == "--ports")
            network.ports = value(1, 4);
        else if (arg == "--responders")
            network.responders = value(1, 4096);
        else if (arg == "--traffic-ms")
            network.trafficMs = value(10, 1000);
        else
            usage(("unknown argument " + arg).c_str());
    }
    if (floodSender) {
        flood.ports = network.ports != 0 ? network.ports : 1;
        flood.tableUids = network.responders;
        return runRdmFloodSender(flood);
    }
    if (int(queuesOnly) + int(logs) + int(ui) + int(catalogue) + int(list) + int(unsolicited) > 1)
        usage("choose one of --queues-only, --logs, --ui, --catalogue, --list, --unsolicited and a network "
              "run");
    if (unsolicited) {
        QCoreApplication app(argc, argv);
        return runRdmUnsolicitedBench(int(unsolicitedAnswers));
    }
    if (list) {
        if (network.nodes != 0 || network.trafficMs != 0)
            usage("--list runs one node on the preference defaults: no --nodes or --traffic-ms");
        if (network.ports != 0)
            listOptions.ports = network.ports;
        if (network.responders != 0)
            listOptions.responders = network.responders;
        BenchSupport::enterPrivateNetwork(
            "rdm-bench",
            ".\nRun it as root, or inside one: unshare --net -- bash -c 'ip link set lo up; rdm-bench ...'");
        return runRdmListBench(argc, argv, listOptions);
    }
    if (ui)
        return runUi(argc, argv);
    if (catalogue) {
        // The preference defaults: a settings store of its own, empty.
        QTemporaryDir settings;
        qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("rdm-bench-catalogue"));
        return runRdmCatalogueBench(int(versions));
    }
    if (queuesOnly || logs) {
        QCoreApplication app(argc, argv);
        return logs ? runRdmLogsBench(int(logDevices), int(logEntries)) : runQueuesOnly();
    }
    if (network.nodes == 0 || network.ports == 0 || network.responders == 0 || network.trafficMs == 0)
        usage("--queues-only, or all of --nodes, --ports, --responders and --traffic-ms");
    // Before any thread exists: a namespace change applies to the calling thread only.
    BenchSupport::enterPrivateNetwork(
        "rdm-bench",
        ".\nRun it as root, or inside one: unshare --net -- bash -c 'ip link set lo up; rdm-bench ...'");
    return runNetwork(argc, argv, network);
}
