/*
 * Feeds made-up RDM answers straight into RdmControl and measures how far they slow the polling of
 * the responders they do not name. All packets are built in memory and time is a plain variable,
 * so no socket or timer is involved. The run() lambda plays each tick: a share of the flood goes
 * in first, then the due requests leave the registry, get a refusal and are replaced by a new
 * poll. It runs once without the flood for a baseline and once with it, and the exit code comes
 * from the worst ratio between the two.
 */
#include "RdmUnsolicitedBench.h"

#include "BenchSupport.h"
#include "NetworkPeer.h"
#include "RdmContainer.h"
#include "RdmControl.h"
#include "RdmDevice.h"
#include "RdmDeviceData.h"
#include "RdmPid.h"
#include "RdmRequest.h"
#include "RdmUid.h"

#include <QFile>
#include <QHash>
#include <QList>

#include <cstdio>
#include <cstring>

namespace {

const quint8 ControllerUid[6] = {0x7F, 0xF7, 0xFE, 0x00, 0x00, 0x01};
const int AnswersPerTick = 100;
const int QuietTicks = 400;

// The second field of statm counts resident pages, and the factor 4 assumes pages of 4 KiB. An
// unreadable file gives 0.
long residentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * 4 : 0;
}

// Builds a GET response around the given fields. RdmPacket leaves out the RDM start code, so every
// offset is one less than in the RDM message itself. The length is a single byte, so data may hold
// at most 231 bytes.
ArtRdm answer(const quint8* source, quint8 transaction, quint8 type, quint8 messageCount, quint16 pid,
              const QByteArray& data)
{
    ArtRdm packet;
    std::memset(&packet, 0, sizeof packet);
    std::memcpy(packet.ID, "Art-Net", 8);
    packet.OpCode[1] = 0x83;
    packet.ProtVerLo = 14;
    packet.RdmVer = 1;
    quint8* m = packet.RdmPacket;
    m[0] = 0x01;
    // The length counts the start code that is not stored here: a four-byte label gives 28.
    m[1] = quint8(24 + data.size());
    std::memcpy(m + 2, ControllerUid, 6);
    std::memcpy(m + 8, source, 6);
    m[14] = transaction;
    m[15] = type;
    m[16] = messageCount;
    m[19] = 0x21;
    m[20] = quint8(pid >> 8);
    m[21] = quint8(pid);
    m[22] = quint8(data.size());
    std::memcpy(m + 23, data.constData(), size_t(data.size()));
    // The checksum covers the bytes before it, so it has to be written after every other field.
    RdmRequest::writeChecksum(packet);
    return packet;
}

} // namespace

int runRdmUnsolicitedBench(int answers)
{
    // The registry reads its time from this variable through the clock set below, so run() can
    // move time forward without sleeping.
    qint64 now = 1000000;
    RdmContainer catalogue;
    RdmDeviceData registry;
    registry.setClock([&now] { return now; });
    RdmControl control(nullptr, &registry);
    control.enableRdmTraffic(false);
    control.setControllerUid(ControllerUid);
    NetworkPeer node(nullptr, QHostAddress(QStringLiteral("127.0.0.2")));
    QList<RdmDevice*> devices;
    QList<QByteArray> uids;
    for (int i = 0; i < 8; ++i) {
        const quint8 uid[6] = {0x7F, 0xF7, 0x00, 0x00, 0x01, quint8(i)};
        auto* device = new RdmDevice(&node, 2, 0x0123, RdmUid(uid).text(), uid, nullptr, &catalogue);
        registry.addDevice(device->uid(), device);
        device->setModelId(0x0010);
        device->setSoftwareVersionId(6);
        device->updateModelKey();
        devices << device;
        uids << QByteArray(reinterpret_cast<const char*>(uid), 6);
    }
    for (quint16 pid : {Rdm::PidDeviceLabel, Rdm::PidQueuedMessage, Rdm::PidDeviceInfo})
        catalogue.addSupportedParam(devices.front()->modelKey(), pid);
    // One first poll for each responder; from here on run() starts the next one when an answer
    // leaves nothing waiting.
    for (RdmDevice* device : devices)
        control.rdmGetQueuedMessage(device, false);
    // DEVICE_INFO of the same model and software, one personality, one sensor.
    const QByteArray info = QByteArray::fromHex("0100001001010000000600010101000100000001");
    const QByteArray label("Lamp");
    RdmDevice* target = devices.front();
    const auto* targetUid = reinterpret_cast<const quint8*>(uids.front().constData());
    int maxWaiting = 0;
    qint64 answerCpuUs = 0;
    const auto run = [&](int ticks, int flood) {
        QHash<RdmDevice*, int> sent;
        for (int tick = 0; tick < ticks; ++tick) {
            const int count = qMin(AnswersPerTick, flood);
            flood -= count;
            const qint64 cpu = BenchSupport::cpuMicroseconds();
            for (int k = 0; k < count; ++k) {
                // Half the number range away from the expected value, so it can never match it:
                // 200 becomes 72 after the wrap at 256.
                const quint8 transaction = quint8(target->expectedTransactionNumber() + 128);
                const ArtRdm packet =
                    k % 3 == 0   ? answer(targetUid, transaction, 0, 1, Rdm::PidDeviceLabel, label)
                    : k % 3 == 1 ? answer(targetUid, transaction, 3, 0, Rdm::PidDeviceLabel, label)
                                 : answer(targetUid, transaction, 0, 0, Rdm::PidDeviceInfo, info);
                control.processArtRdm(packet, node.address(), 6454);
            }
            answerCpuUs += BenchSupport::cpuMicroseconds() - cpu;
            maxWaiting = qMax(maxWaiting, registry.pendingRequestCount());
            for (RdmRequest* request : registry.takeDueRequests()) {
                RdmDevice* device = request->device();
                ++sent[device];
                // The refusal repeats the request's own transaction number and PID, and the
                // parallel lists turn the device into its UID. It holds copies, so the request can
                // be deleted before the packet is processed.
                const ArtRdm refusal =
                    answer(reinterpret_cast<const quint8*>(uids.at(devices.indexOf(device)).constData()),
                           request->transactionNumber(), 2, 0, request->pid(), QByteArray(2, '\0'));
                delete request;
                control.processArtRdm(refusal, node.address(), 6454);
                if (device->waitingRequestCount() == 0)
                    control.rdmGetQueuedMessage(device, false);
            }
            now += 200;
        }
        return sent;
    };
    const QHash<RdmDevice*, int> quiet = run(QuietTicks, 0);
    // Read after the quiet run, so memory taken during set-up and normal polling is not counted as
    // growth.
    const long rssBefore = residentKb();
    // Rounded up so that a partial batch still gets a tick: 250 answers take three ticks of 100,
    // 100 and 50.
    const int floodTicks = (answers + AnswersPerTick - 1) / AnswersPerTick;
    const QHash<RdmDevice*, int> flooded = run(floodTicks, answers);
    const long rssAfter = residentKb();
    double worst = 1e9;
    // Starts at 1 because responder 0 is the one the flood names. Paces are per tick, since the
    // two runs differ in length.
    for (int i = 1; i < devices.size(); ++i) {
        const double quietPace = quiet.value(devices.at(i)) / double(QuietTicks);
        const double floodedPace = flooded.value(devices.at(i)) / double(floodTicks);
        std::printf("responder %d: %.3f requests a tick without the answers, %.3f with them\n", i, quietPace,
                    floodedPace);
        // A responder that got no request even in the quiet run counts as 0 and fails the bench.
        worst = qMin(worst, quietPace > 0 ? floodedPace / quietPace : 0.0);
    }
    std::printf("answers=%d ticks=%d worst_pace_ratio=%.2f max_waiting=%d cpu_us_per_answer=%.2f "
                "rss_before_kb=%ld rss_after_kb=%ld\n",
                answers, floodTicks, worst, maxWaiting, answers ? double(answerCpuUs) / answers : 0.0,
                rssBefore, rssAfter);
    return worst >= 0.8 ? 0 : 1;
}
