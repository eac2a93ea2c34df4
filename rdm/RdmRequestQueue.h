#pragma once

#include "ArtNetDeviceData.h"

#include <QList>

class RdmDevice;
class RdmRequest;

// The paced queue of one RDM port of a node: first in, first out with a front flag, a
// hold-off before the next request may leave, transaction numbers, and the PID filter.
class RdmRequestQueue
{
public:
    // Milliseconds on a monotonic clock: a wall clock set back never stalls a port.
    using Clock = ArtNetDeviceData::Clock;

    RdmRequestQueue(quint8 port, Clock clock);
    ~RdmRequestQueue();
    RdmRequestQueue(const RdmRequestQueue&) = delete;
    RdmRequestQueue& operator=(const RdmRequestQueue&) = delete;

    quint8 port() const { return m_port; }
    quint8 transactionCounter() const { return m_transactionCounter; }
    int count() const { return m_requests.size(); }
    qint64 nextSend() const { return m_nextSend; }

    // Takes ownership; front puts the request ahead of every waiting one.
    void enqueue(RdmRequest* request, bool front);
    void holdOff(quint32 milliseconds);
    // The next request that may leave at now (the caller owns it), or null. Requests that the
    // PID filter rejects on the way are destroyed.
    RdmRequest* takeNextDue(qint64 now);
    // A request for the device waits here.
    bool holds(const RdmDevice* device) const;
    // Destroys the waiting requests for the device at that address; returns how many.
    int purge(const void* device);

private:
    static bool passesFilter(const RdmRequest& request);

    quint8 m_port;
    quint8 m_transactionCounter = 0;
    QList<RdmRequest*> m_requests;
    Clock m_clock;
    qint64 m_nextSend;
};
