#pragma once

#include "RdmRequestQueue.h"

#include <QHash>
#include <QList>

// The request queues of one universe (Art-Net port-address) of one node, by port number.
class RdmUniverseQueues
{
public:
    using Clock = RdmRequestQueue::Clock;

    RdmUniverseQueues(quint16 universe, Clock clock);
    ~RdmUniverseQueues();
    RdmUniverseQueues(const RdmUniverseQueues&) = delete;
    RdmUniverseQueues& operator=(const RdmUniverseQueues&) = delete;

    quint16 universe() const { return m_universe; }
    // Files a copy of the packet in the port's queue, created on first use; returns that queue.
    RdmRequestQueue* enqueue(quint8 port, const ArtRdm& packet, RdmDevice* device, bool pidFilter,
                             quint32 ipv4Address, bool front, bool textCommand = false,
                             bool unsolicited = false);
    // One copy of the template's packet per existing port queue, with that port's id and this
    // universe's Net and Address bytes, addressed like the template, PID filter off.
    void copyToEveryPort(const RdmRequest& request, bool front, bool textCommand = false);
    int requestCount() const;
    int portQueueCount() const { return m_ports.size(); }
    void takeDueRequests(qint64 now, QList<RdmRequest*>& taken);
    RdmRequestQueue* portQueue(quint8 port) const { return m_ports.value(port, nullptr); }
    int purge(const void* device);

private:
    quint16 m_universe;
    Clock m_clock;
    QHash<quint8, RdmRequestQueue*> m_ports;
};
