/*
 * Keeps the requests for one node apart by universe. The first enqueue for a universe creates its
 * queue set, which this table owns until it is destroyed; the other methods walk over the sets
 * that exist and add up or collect their results.
 */
#include "RdmNodePortTable.h"

#include "RdmRequest.h"

// The IPv4 form is worked out once here; toIPv4Address gives 0 for an address that has none.
RdmNodePortTable::RdmNodePortTable(const QHostAddress& nodeAddress, Clock clock)
    : m_nodeAddress(nodeAddress), m_nodeIpv4(nodeAddress.toIPv4Address()), m_clock(std::move(clock))
{
}

RdmNodePortTable::~RdmNodePortTable()
{
    qDeleteAll(m_universes);
}

RdmRequestQueue* RdmNodePortTable::enqueue(quint16 universe, quint8 port, const ArtRdm& packet,
                                           RdmDevice* device, bool pidFilter, bool front, bool textCommand,
                                           bool unsolicited)
{
    // operator[] inserts a null pointer for a new universe, and the reference lets the new set
    // land in that same slot.
    RdmUniverseQueues*& queues = m_universes[universe];
    if (!queues)
        queues = new RdmUniverseQueues(universe, m_clock);
    return queues->enqueue(port, packet, device, pidFilter, m_nodeIpv4, front, textCommand, unsolicited);
}

void RdmNodePortTable::broadcast(RdmRequest& request, bool front, bool textCommand)
{
    // This changes the caller's request, and must come before the copying so that the copies carry
    // the address.
    request.setAddress(m_nodeIpv4);
    for (RdmUniverseQueues* queues : qAsConst(m_universes))
        queues->copyToEveryPort(request, front, textCommand);
}

int RdmNodePortTable::requestCount() const
{
    int count = 0;
    for (const RdmUniverseQueues* queues : m_universes)
        count += queues->requestCount();
    return count;
}

int RdmNodePortTable::portQueueCount() const
{
    int count = 0;
    for (const RdmUniverseQueues* queues : m_universes)
        count += queues->portQueueCount();
    return count;
}

void RdmNodePortTable::takeDueRequests(qint64 now, QList<RdmRequest*>& taken)
{
    for (RdmUniverseQueues* queues : qAsConst(m_universes))
        queues->takeDueRequests(now, taken);
}

int RdmNodePortTable::purge(const void* device)
{
    int removed = 0;
    for (RdmUniverseQueues* queues : qAsConst(m_universes))
        removed += queues->purge(device);
    return removed;
}
