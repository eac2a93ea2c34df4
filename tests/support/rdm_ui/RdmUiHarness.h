#pragma once

// The RDM user interface tests' harness: the real catalogue, registry and controller with traffic
// off (RdmSlotFixture), fixture devices whose supported parameters are filed in the catalogue, a
// drain that decodes every request the queues hand out and tells whether it was filed at the head
// or the tail of its queue, and a fatal model tester for every model.

#include "RdmSlotFixture.h"

#include "NetworkPeer.h"
#include "RdmContainer.h"
#include "RdmControl.h"
#include "RdmDevice.h"
#include "RdmDeviceData.h"
#include "RdmRequest.h"

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

// One request as the queues handed it out.
struct DrainedRequest
{
    quint16 subDevice = 0;
    quint8 commandClass = 0;
    quint16 pid = 0;
    quint8 pdl = 0;
    QByteArray data;
    QString destination; // the UID as "7ff700000001"
    // Filed ahead of the marker (at the head of the queue) or after it (at the tail).
    bool head = false;

    bool is(quint8 cc, quint16 p) const { return commandClass == cc && pid == p; }
};

class RdmUiHarness : public RdmSlotFixture
{
public:
    static constexpr quint8 Get = 0x20;
    static constexpr quint8 Set = 0x30;
    // The marker: a GET that no test files itself (PROXIED_DEVICE_COUNT).
    static constexpr quint16 MarkerPid = 0x0011;

    explicit RdmUiHarness(quint16 model = 0x0010, quint32 software = 6) : RdmSlotFixture(model, software)
    {
        catalogue.addSupportedParam(dev->modelKey(), MarkerPid);
    }

    // Without the slot fixture's own device: the registry holds only what the test files.
    void dropFixtureDevice()
    {
        registry.removeDevice(dev);
        dev = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A device on the fixture's node, universe and port (so that every request shares one queue),
    // with its model and the supported parameters filed for its model key (root and sub-devices).
    RdmDevice* addDevice(quint8 number, quint16 model, const QList<quint16>& pids, quint32 software = 6)
    {
        const quint8 uid[6] = {0x7F, 0xF7, 0x00, 0x00, 0x01, number};
        const QString text = QString::asprintf("7f:f7:00:00:01:%02x", number);
        auto* device = new RdmDevice(&node, 2, 0x0123, text, uid, nullptr, &catalogue);
        device->setModelId(model);
        device->setSoftwareVersionId(software);
        device->updateModelKey();
        fileSupported(device->modelKey(), pids);
        registry.addDevice(text, device);
        return device;
    }

    void fileSupported(quint64 modelKey, const QList<quint16>& pids)
    {
        catalogue.ensureSupportedParams(modelKey);
        for (quint16 pid : pids) {
            catalogue.addSupportedParam(modelKey, pid);
            catalogue.addSupportedParam(modelKey, 0x10000u | pid);
        }
        catalogue.addSupportedParam(modelKey, MarkerPid);
    }

    // Files the marker for the device: requests filed afterwards at the front come out before it,
    // those filed at the tail after it.
    void mark(RdmDevice* device) { control.rdmGetProxiedDeviceCount(device, 0, false); }

    // Every request waiting, decoded, in the order the queue hands them out (the clock stepped past
    // every hold-off). The marker itself is left out.
    QList<DrainedRequest> drainRequests()
    {
        QList<DrainedRequest> result;
        bool beforeMarker = true;
        const QList<ArtRdm> packets = drain();
        bool hasMarker = false;
        for (const ArtRdm& packet : packets) {
            RdmRequest request(packet, nullptr, false);
            if (request.commandClass() == Get && request.pid() == MarkerPid)
                hasMarker = true;
        }
        for (const ArtRdm& packet : packets) {
            RdmRequest request(packet, nullptr, false);
            if (request.commandClass() == Get && request.pid() == MarkerPid) {
                beforeMarker = false;
                continue;
            }
            DrainedRequest entry;
            entry.subDevice = request.subDevice();
            entry.commandClass = request.commandClass();
            entry.pid = request.pid();
            entry.pdl = request.parameterDataLength();
            entry.data = QByteArray(reinterpret_cast<const char*>(packet.RdmPacket) + 23, entry.pdl);
            entry.destination = QByteArray(reinterpret_cast<const char*>(packet.RdmPacket) + 2, 6).toHex();
            entry.head = hasMarker && beforeMarker;
            result.append(entry);
        }
        return result;
    }

    // A fatal tester that lives as long as the harness.
    void watch(QAbstractItemModel* model)
    {
        m_testers.push_back(std::make_unique<QAbstractItemModelTester>(
            model, QAbstractItemModelTester::FailureReportingMode::Fatal));
    }

private:
    std::vector<std::unique_ptr<QAbstractItemModelTester>> m_testers;
};
