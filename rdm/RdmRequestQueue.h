#pragma once

#include "ArtNetDeviceData.h"
#include "ArtRdm.h"

#include <vector>

class RdmDevice;
class RdmRequest;

// The paced queue of one RDM port of a node: first in, first out with a front flag, a
// hold-off before the next request may leave, transaction numbers, and the PID filter.
class RdmRequestQueue
{
public:
    // Milliseconds on a monotonic clock: a wall clock set back never stalls a port.
    using Clock = ArtNetDeviceData::Clock;

    RdmRequestQueue(quint16 universe, quint8 port, Clock clock);
    ~RdmRequestQueue();
    RdmRequestQueue(const RdmRequestQueue&) = delete;
    RdmRequestQueue& operator=(const RdmRequestQueue&) = delete;

    quint16 universe() const { return m_universe; }
    quint8 port() const { return m_port; }
    quint8 transactionCounter() const { return m_transactionCounter; }
    int count() const { return m_count; }
    // Of them, the requests that text commands filed.
    int textCommandCount() const { return m_textCommands; }
    // Of them, the requests that answers nobody asked for filed. They leave only when no other
    // request of the port may leave, so that such answers cannot take the port's turns.
    int unsolicitedCount() const { return m_unsolicited; }
    // Whether the same request (the same message to the same device, whatever its transaction
    // number) waits already.
    bool holds(const ArtRdm& packet, const RdmDevice* device) const;
    qint64 nextSend() const { return m_nextSend; }
    // The requests of answers nobody asked for that this port refused, as the debug log tells
    // them: since when they are counted, and how many came after the one it named (-1: none
    // named yet).
    struct Refusals
    {
        qint64 since = 0;
        int more = -1;
    };
    Refusals& unsolicitedRefusals() { return m_refusals; }

    // Files a copy of the packet for the device (may be null), sent to that IPv4 address; front
    // puts it ahead of every waiting request. textCommand counts it among the text commands'.
    void enqueue(const ArtRdm& packet, RdmDevice* device, bool pidFilter, quint32 ipv4Address, bool front,
                 bool textCommand = false, bool unsolicited = false);
    void enqueue(const RdmRequest& request, bool front);
    void holdOff(quint32 milliseconds);
    // The next request that may leave at now (the caller owns it), or null. Requests that the
    // PID filter rejects on the way are dropped, each named in the debug log. Requests of a
    // device whose requests are held stay where they are, and so do filtered ones whose
    // device's supported list is still on its way; the first one behind them leaves instead.
    RdmRequest* takeNextDue(qint64 now);
    // The request this queue handed out has just been sent: a wait it imposes on the port counts
    // from now rather than from when it was taken.
    void requestLeft(const RdmRequest& request);
    // Drops the waiting requests for the device at that address; returns how many.
    int purge(const void* device);
    // The PID filter: whether the device's model lists the parameter (for sub-device 0 the
    // mandatory ones count as listed, and SUPPORTED_PARAMETERS always passes).
    static bool passesFilter(const RdmDevice* device, quint16 pid, quint16 subDevice);

private:
    // Requests wait packed, without a heap object each: a record is a Head followed by the
    // packet's first Head::size bytes (the rest of the packet is zero). Front-filed requests
    // are stacked in m_front with their Head after the bytes, the head of the line last; the
    // others follow in m_back in filing order from m_backRead.
    struct Head
    {
        RdmDevice* device;
        quint32 address;
        quint16 size;
        bool pidFilter;
        bool textCommand;
        bool unsolicited;
    };
    struct Record
    {
        Head head;
        const quint8* bytes;
    };

    static bool passesFilter(const Head& head, quint16 pid, quint16 subDevice);
    // The record that ends at that offset of m_front, or starts at that offset of m_back.
    Record frontRecordAt(size_t end) const;
    Record backRecordAt(size_t start) const;
    Record headRecord() const;
    void dropHeadRecord();
    // The request that a record holds, with its number, leaving at now; the record is then
    // dropped.
    RdmRequest* handOut(const Record& record, quint16 pid, quint16 subDevice, qint64 now);
    // The debug log names every request the PID filter drops, and why.
    void reportDropped(const Record& record, quint16 pid, quint16 subDevice) const;
    // A filtered request that its model's supported list, still on its way at now, is to judge.
    static bool waitsForSupportedList(const Record& record, qint64 now);
    // Puts the request that leaves next at the head: the first whose device is not held at now,
    // the first of them that no unsolicited answer filed when there is one. False when none may leave.
    bool bringForwardNext(qint64 now);
    // The first record that the predicate takes is moved to the head; false when there is none.
    template <typename Take> bool bringForward(Take take);
    // The counts kept outside the records: a record leaves the queue.
    void recordLeaves(const Head& head);
    void releaseStorage();

    quint16 m_universe;
    quint8 m_port;
    quint8 m_transactionCounter = 0;
    int m_count = 0;
    int m_textCommands = 0;
    int m_unsolicited = 0;
    std::vector<quint8> m_front;
    std::vector<quint8> m_back;
    size_t m_backRead = 0;
    Clock m_clock;
    qint64 m_nextSend;
    Refusals m_refusals;
};
