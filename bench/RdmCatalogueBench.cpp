// rdm-bench --catalogue: what a responder that reports a new software version in every DEVICE_INFO
// answer costs the RDM catalogue, the request queues and the catalogue file. The answers go through
// RdmControl::processArtRdm from the device's own node, as the Art-Net engine hands them on; no
// request leaves (the pool timer never runs), so every request filed is still waiting at the end.
#include "RdmCatalogueBench.h"

#include "BenchSupport.h"
#include "NetworkPeer.h"
#include "RdmContainer.h"
#include "RdmControl.h"
#include "RdmDevice.h"
#include "RdmDeviceData.h"
#include "RdmPid.h"
#include "RdmResponseDecoder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

const quint8 ControllerUid[6] = {0x7F, 0xF7, 0xFE, 0x00, 0x00, 0x01};
const quint8 ResponderUid[6] = {0x12, 0x34, 0x00, 0x00, 0x00, 0x01};
// As many PIDs as one SUPPORTED_PARAMETERS answer carries (230 bytes).
const int ManufacturerParameters = 115;

// The resident size now, from the kernel.
long rssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// An ACK to a GET of the responder, as a node hands it on.
ArtRdm answer(quint16 pid, const QByteArray& data, quint8 transaction)
{
    ArtRdm packet;
    std::memset(&packet, 0, sizeof packet);
    std::memcpy(packet.ID, "Art-Net", 8);
    packet.OpCode[1] = 0x83;
    packet.ProtVerLo = 14;
    packet.RdmVer = 1;
    quint8* message = packet.RdmPacket;
    const int length = 24 + data.size();
    message[0] = 0x01;
    message[1] = quint8(length);
    std::memcpy(message + 2, ControllerUid, 6);
    std::memcpy(message + 8, ResponderUid, 6);
    message[14] = transaction;
    message[19] = Rdm::GetCommandResponse;
    message[20] = quint8(pid >> 8);
    message[21] = quint8(pid);
    message[22] = quint8(data.size());
    std::memcpy(message + 23, data.constData(), size_t(data.size()));
    const quint16 checksum = RdmResponseDecoder::rdmChecksum(packet);
    message[length - 1] = quint8(checksum >> 8);
    message[length] = quint8(checksum);
    return packet;
}

// DEVICE_INFO of a dimmer with three personalities and two sensors, at the given software version.
QByteArray deviceInfo(quint32 software)
{
    QByteArray data(19, '\0');
    data[0] = 0x01;
    data[2] = 0x05; // model 0x0500
    data[4] = 0x05; // category 0x0501
    data[5] = 0x01;
    data[6] = char(software >> 24);
    data[7] = char(software >> 16);
    data[8] = char(software >> 8);
    data[9] = char(software);
    data[11] = 4; // footprint
    data[12] = 1; // personality
    data[13] = 3; // personalities
    data[15] = 1; // start address
    data[18] = 2; // sensors
    return data;
}

QByteArray supportedParameters()
{
    QByteArray data;
    for (int i = 0; i < ManufacturerParameters; ++i) {
        const quint16 pid = quint16(Rdm::ManufacturerPidFirst + i);
        data.append(char(pid >> 8));
        data.append(char(pid));
    }
    return data;
}

} // namespace

int runRdmCatalogueBench(int versions)
{
    // One line per decoded answer would be most of the time.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    RdmContainer catalogue;
    RdmDeviceData registry;
    registry.setCatalogue(&catalogue);
    RdmControl control(nullptr, &registry);
    control.setControllerUid(ControllerUid);
    int logLines = 0;
    QObject::connect(&control, &RdmControl::sendRdmErrorMsg, [&logLines] { ++logLines; });
    NetworkPeer node(nullptr, QHostAddress(QStringLiteral("127.0.0.2")));
    auto* device =
        new RdmDevice(&node, 1, 0, QStringLiteral("12:34:00:00:00:01"), ResponderUid, nullptr, &catalogue);
    registry.addDevice(device->uid(), device);
    const QByteArray supported = supportedParameters();

    const long startRss = rssKb();
    const int startRequests = registry.pendingRequestCount();
    QElapsedTimer wall;
    wall.start();
    const qint64 cpuStart = BenchSupport::cpuMicroseconds();
    quint8 transaction = 0;
    for (int version = 0; version < versions; ++version) {
        control.processArtRdm(answer(Rdm::PidDeviceInfo, deviceInfo(quint32(version)), transaction++),
                              node.address(), 6454);
        control.processArtRdm(answer(Rdm::PidSupportedParameters, supported, transaction++), node.address(),
                              6454);
    }
    const double cpuUsPerAnswer = double(BenchSupport::cpuMicroseconds() - cpuStart) / (2.0 * versions);
    const double decodeMs = double(wall.nsecsElapsed()) / 1e6;
    const long endRss = rssKb();

    int modelsKept = 0;
    for (int version = 0; version < versions; ++version) {
        const quint64 key = quint64(0x1234) << 48 | quint64(0x0500) << 32 | quint32(version);
        modelsKept += catalogue.hasSupportedParams(key) ? 1 : 0;
    }
    QTemporaryDir project;
    wall.restart();
    catalogue.saveRdmContainerData(project.path());
    const double saveMs = double(wall.nsecsElapsed()) / 1e6;
    const qint64 fileKb = QFileInfo(project.filePath(QStringLiteral("rdmcontainer.xml"))).size() / 1024;

    std::printf("%d DEVICE_INFO answers of distinct software versions, each with %d manufacturer "
                "parameters; %d lines for the RDM log\n",
                versions, ManufacturerParameters, logLines);
    std::printf("versions=%d models_kept=%d requests_filed=%d decode_ms=%.0f cpu_us_per_answer=%.1f "
                "rss_start_kb=%ld rss_growth_kb=%ld catalogue_file_kb=%lld save_ms=%.0f\n",
                versions, modelsKept, registry.pendingRequestCount() - startRequests, decodeMs,
                cpuUsPerAnswer, startRss, endRss - startRss, qint64(fileKb), saveMs);
    std::fflush(stdout);
    return 0;
}
