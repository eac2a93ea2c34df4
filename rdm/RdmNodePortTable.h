#pragma once

#include "RdmUniverseQueues.h"

#include <QHash>
#include <QHostAddress>
#include <QList>

// The request queues of one node (by IP address), by universe.
class RdmNodePortTable
{
public:
    using Clock = RdmRequestQueue::Clock;

    RdmNodePortTable(const QHostAddress& nodeAddress, Clock clock);
    ~RdmNodePortTable();
    RdmNodePortTable(const RdmNodePortTable&) = delete;
    RdmNodePortTable& operator=(const RdmNodePortTable&) = delete;

    const QHostAddress& nodeAddress() const { return m_nodeAddress; }
    // Files a copy of the packet, addressed to this node, in the queue of that universe and port
    // (created on first use); returns that queue.
    RdmRequestQueue* enqueue(quint16 universe, quint8 port, const ArtRdm& packet, RdmDevice* device,
                             bool pidFilter, bool front, bool textCommand = false, bool unsolicited = false);
    // The template is addressed to this node and copied to every port queue of every universe.
    void broadcast(RdmRequest& request, bool front, bool textCommand = false);
    int requestCount() const;
    int portQueueCount() const;
    void takeDueRequests(qint64 now, QList<RdmRequest*>& taken);
    RdmUniverseQueues* universeQueues(quint16 universe) const { return m_universes.value(universe, nullptr); }
    int purge(const void* device);

private:
    QHostAddress m_nodeAddress;
    quint32 m_nodeIpv4;
    Clock m_clock;
    QHash<quint16, RdmUniverseQueues*> m_universes;
};
