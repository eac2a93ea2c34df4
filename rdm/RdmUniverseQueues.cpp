#include "RdmUniverseQueues.h"

#include "RdmRequest.h"

RdmUniverseQueues::RdmUniverseQueues(quint16 universe, Clock clock)
    : m_universe(universe), m_clock(std::move(clock))
{
}

RdmUniverseQueues::~RdmUniverseQueues()
{
    qDeleteAll(m_ports);
}

void RdmUniverseQueues::enqueue(quint8 port, RdmRequest* request, bool front)
{
    RdmRequestQueue*& queue = m_ports[port];
    if (!queue)
        queue = new RdmRequestQueue(port, m_clock);
    queue->enqueue(request, front);
}

void RdmUniverseQueues::copyToEveryPort(const RdmRequest& request, bool front)
{
    for (RdmRequestQueue* queue : qAsConst(m_ports)) {
        auto* copy = new RdmRequest(request.packet(), request.device(), false);
        copy->setAddress(request.ipv4Address());
        ArtRdm& packet = copy->packet();
        packet.RdmPacket[15] = queue->port();
        packet.Net = quint8((m_universe >> 8) & 0x7F);
        packet.Address = quint8(m_universe & 0xFF);
        queue->enqueue(copy, front);
    }
}

int RdmUniverseQueues::requestCount() const
{
    int count = 0;
    for (const RdmRequestQueue* queue : m_ports)
        count += queue->count();
    return count;
}

void RdmUniverseQueues::takeDueRequests(qint64 now, QList<RdmRequest*>& taken)
{
    for (RdmRequestQueue* queue : qAsConst(m_ports)) {
        if (RdmRequest* request = queue->takeNextDue(now))
            taken.append(request);
    }
}

int RdmUniverseQueues::purge(const void* device)
{
    int removed = 0;
    for (RdmRequestQueue* queue : qAsConst(m_ports))
        removed += queue->purge(device);
    return removed;
}
