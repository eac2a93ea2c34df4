/*
 * Keeps one request queue per port of a universe, creates it when the first request for that port
 * is filed, and deletes them all at the end. Filing goes to one port or to all existing ones;
 * counting, taking and purging run over every queue.
 */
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

RdmRequestQueue* RdmUniverseQueues::enqueue(quint8 port, const ArtRdm& packet, RdmDevice* device,
                                            bool pidFilter, quint32 ipv4Address, bool front, bool textCommand,
                                            bool unsolicited)
{
    // A reference to the map's own slot: a new port gets a null entry, which the next lines fill
    // in place.
    RdmRequestQueue*& queue = m_ports[port];
    if (!queue)
        queue = new RdmRequestQueue(m_universe, port, m_clock);
    queue->enqueue(packet, device, pidFilter, ipv4Address, front, textCommand, unsolicited);
    return queue;
}

void RdmUniverseQueues::copyToEveryPort(const RdmRequest& request, bool front, bool textCommand)
{
    ArtRdm packet = request.packet();
    // Universe 0x1234 gives Net 0x12 and Address 0x34.
    packet.Net = quint8((m_universe >> 8) & 0x7F);
    packet.Address = quint8(m_universe & 0xFF);
    for (RdmRequestQueue* queue : qAsConst(m_ports)) {
        packet.RdmPacket[15] = queue->port();
        queue->enqueue(packet, request.device(), false, request.ipv4Address(), front, textCommand);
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
        // At most one request per port and call; entries already in the list stay.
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
