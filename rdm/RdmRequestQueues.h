#pragma once

#include "ArtNetDeviceData.h"
#include "ArtRdm.h"
#include "RdmRequest.h"

#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QList>

class RdmDevice;
class RdmNodePortTable;
class RdmRequest;
class RdmRequestQueue;

// The outgoing RDM request queues: one table per node address, a queue per universe and port.
class RdmRequestQueues
{
public:
    // Milliseconds on a monotonic clock; tests inject their own.
    using Clock = ArtNetDeviceData::Clock;

    explicit RdmRequestQueues(Clock clock = &ArtNetDeviceData::monotonicMs);
    ~RdmRequestQueues();
    RdmRequestQueues(const RdmRequestQueues&) = delete;
    RdmRequestQueues& operator=(const RdmRequestQueues&) = delete;

    // No clock: the monotonic one.
    void setClock(Clock clock);

    // Files a copy of the packet in the queue of the device's node, universe and port (tables
    // created on first use); without a device, a copy in every existing port queue. A message
    // whose length is not 24 + PDL or whose PDL exceeds 231 is refused (false). A request that
    // follows from an answer nobody asked for goes to the back of its queue, and is refused when
    // the same request waits already or the queue holds its most of them; it leaves only when no
    // other request of the port may.
    bool enqueueRequest(RdmDevice* device, const ArtRdm& packet, bool front, bool pidFilter,
                        RdmRequestOrigin origin = RdmRequestOrigin::Asked);
    // Files copies of a request that the caller keeps: one per port queue of every node, each
    // addressed to its node with that port's Net, Address and port id.
    bool broadcastRequest(RdmRequest& request, bool front);
    // Nothing leaves that port's queue for the given time; nothing happens for a port without a queue.
    void holdOffQueue(const QHostAddress& node, quint16 universe, quint8 port, quint32 milliseconds);
    int pendingRequestCount() const;
    int portQueueCount() const;
    // At most one due request per port queue; the caller owns them.
    QList<RdmRequest*> takeDueRequests();
    // A request taken from a port queue has just been sent: a wait it imposes on its port (the
    // hold after SUPPORTED_PARAMETERS) counts from now, however late in the tick it left.
    void requestLeft(const RdmRequest& request);
    // Destroys every table with its queues and waiting requests.
    void clear();
    // A request for the device still waits in its port queue (a count kept by the queues).
    bool hasWaitingRequest(const RdmDevice* device) const;
    // The longest a responder's ACK_TIMER holds its requests back: the estimate can reach
    // 0xFFFF tenths of a second (109 minutes); after the cap it is asked again.
    static constexpr quint32 maxAckTimerHoldMs = 60000;
    // Only that device's requests wait for the time (capped); the others on its port go on.
    void holdOffDevice(RdmDevice* device, quint32 milliseconds);
    // The most requests of text commands that may wait in one port queue.
    static constexpr int maxWaitingTextCommands = 1000;
    // While set, filed requests count as the text commands'.
    void setFilingTextCommands(bool on) { m_filingTextCommands = on; }
    // Room for one more text-command request in the device's port queue; without a device, in
    // every port queue (where a broadcast copy goes).
    bool hasRoomForTextCommand(const RdmDevice* device) const;
    // The most requests that answers nobody asked for may have waiting in one port queue.
    static constexpr int maxWaitingUnsolicited = 64;
    // Of the requests such answers file that a port refuses, the first is named in the debug log
    // and the others of the same time are counted in one more line.
    static constexpr qint64 refusalReportMs = 1000;
    // The time on the queues' clock.
    qint64 now() const { return m_clock(); }
    // Destroys the waiting requests for a device (compared by address: it may be mid-destruction).
    void purgeRequests(const void* device);

private:
    static quint64 portQueueKey(quint32 ipv4Address, quint16 universe, quint8 port)
    {
        return quint64(ipv4Address) << 24 | quint64(universe) << 8 | port;
    }
    RdmRequestQueue* findPortQueue(quint32 ipv4Address, quint16 universe, quint8 port) const;
    // Whether a request of that origin may be filed in the queue (always but for the requests of
    // answers nobody asked for).
    bool mayFile(RdmRequestQueue* queue, quint32 node, const ArtRdm& packet, const RdmDevice* device,
                 RdmRequestOrigin origin) const;
    void reportRefusal(RdmRequestQueue* queue, quint32 node, const ArtRdm& packet, const RdmDevice* device,
                       bool full) const;

    QHash<quint32, RdmNodePortTable*> m_requestTables; // by IPv4 address
    // Every port queue of the tables by node, universe and port, found in one look-up; the one
    // filed into last is remembered, as requests come in runs for one device.
    QHash<quint64, RdmRequestQueue*> m_portQueues;
    quint64 m_lastPortQueueKey = 0;
    RdmRequestQueue* m_lastPortQueue = nullptr;
    Clock m_clock;
    bool m_filingTextCommands = false;
};
