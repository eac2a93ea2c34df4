// The registry's outgoing request tables: one per node address, by universe and port.
#include "RdmDeviceData.h"

#include "RdmDevice.h"
#include "RdmNodePortTable.h"
#include "RdmRequest.h"

#include <QDebug>

void RdmDeviceData::setClock(Clock clock)
{
    m_clock = clock ? std::move(clock) : Clock(&ArtNetDeviceData::monotonicMs);
}

bool RdmDeviceData::enqueueRequest(RdmDevice* device, const ArtRdm& packet, bool front, bool pidFilter)
{
    if (!RdmRequest::hasValidLength(packet)) {
        qDebug() << "RdmDeviceData::enqueueRequest: refused message length" << packet.RdmPacket[1] << "PDL"
                 << packet.RdmPacket[22];
        return false;
    }
    if (device && device->nodeAddress().isNull()) {
        // Without a node the request has nowhere to go; sent to a null address it would be
        // broadcast to every node.
        qDebug() << "RdmDeviceData::enqueueRequest: no node address for" << device->uid();
        return false;
    }
    if (!device) {
        RdmRequest request(packet, nullptr, pidFilter);
        broadcastRequest(request, front);
        return true;
    }
    RdmNodePortTable*& table = m_requestTables[device->nodeAddress().toIPv4Address()];
    if (!table)
        table = new RdmNodePortTable(device->nodeAddress(), m_clock);
    table->enqueue(device->universe(), device->portNo(), new RdmRequest(packet, device, pidFilter), front);
    return true;
}

bool RdmDeviceData::broadcastRequest(RdmRequest& request, bool front)
{
    if (!RdmRequest::hasValidLength(request.packet()))
        return false;
    for (RdmNodePortTable* table : qAsConst(m_requestTables))
        table->broadcast(request, front);
    return true;
}

void RdmDeviceData::holdOffQueue(const QHostAddress& node, quint16 universe, quint8 port,
                                 quint32 milliseconds)
{
    const RdmNodePortTable* table = m_requestTables.value(node.toIPv4Address(), nullptr);
    const RdmUniverseQueues* queues = table ? table->universeQueues(universe) : nullptr;
    if (RdmRequestQueue* queue = queues ? queues->portQueue(port) : nullptr)
        queue->holdOff(milliseconds);
}

int RdmDeviceData::pendingRequestCount() const
{
    int count = 0;
    for (const RdmNodePortTable* table : m_requestTables)
        count += table->requestCount();
    return count;
}

int RdmDeviceData::portQueueCount() const
{
    int count = 0;
    for (const RdmNodePortTable* table : m_requestTables)
        count += table->portQueueCount();
    return count;
}

QList<RdmRequest*> RdmDeviceData::takeDueRequests()
{
    const qint64 now = m_clock();
    QList<RdmRequest*> taken;
    for (RdmNodePortTable* table : qAsConst(m_requestTables))
        table->takeDueRequests(now, taken);
    return taken;
}

QList<RdmRequest*> RdmDeviceData::takeDueRequests(const QDateTime&)
{
    return takeDueRequests();
}

void RdmDeviceData::clearRequestTables()
{
    qDeleteAll(m_requestTables);
    m_requestTables.clear();
}

bool RdmDeviceData::hasWaitingRequest(const RdmDevice* device) const
{
    if (!device)
        return false;
    const RdmNodePortTable* table = m_requestTables.value(device->nodeAddress().toIPv4Address(), nullptr);
    const RdmUniverseQueues* queues = table ? table->universeQueues(device->universe()) : nullptr;
    const RdmRequestQueue* queue = queues ? queues->portQueue(device->portNo()) : nullptr;
    return queue && queue->holds(device);
}

void RdmDeviceData::purgeRequests(const void* device)
{
    for (RdmNodePortTable* table : qAsConst(m_requestTables))
        table->purge(device);
}
