/*
 * Keeps the requests waiting for one port as packed byte records and hands them out one at a time
 * once the port is due. The records lie in two buffers: m_front is a stack whose top leaves first,
 * and m_back is read from m_backRead once m_front is empty. takeNextDue brings a record that may
 * leave now to the head, judges it by the PID filter and either drops it or turns it into an
 * RdmRequest. Whatever adds or removes a record must keep m_count, m_textCommands, m_unsolicited
 * and the device's waiting count in step. A Record points into a buffer, so it must not be used
 * once that buffer changes.
 */
#include "RdmRequestQueue.h"

#include "RdmContainer.h"
#include "RdmDevice.h"
#include "RdmPid.h"
#include "RdmRequest.h"

#include <QDebug>
#include <QHostAddress>
#include <QLoggingCategory>

#include <cstddef>
#include <cstring>

namespace {
// The catalogue's answer to SUPPORTED_PARAMETERS must be in before filtered requests for that
// device are judged.
const quint32 SupportedParametersHoldMs = 100;
// Field positions are added to this: in the message, byte 14 is the transaction number, 17 and 18
// the sub-device, 19 the command class, 20 and 21 the PID, and the parameter data starts at 23.
const int Message = int(offsetof(ArtRdm, RdmPacket));
// Storage a queue keeps once it is empty; what a burst needed beyond it is given back.
const size_t KeptCapacity = 4096;

// A big-endian 16-bit field of a packed packet; bytes beyond the packed ones are zero.
quint16 fieldAt(const quint8* bytes, int size, int index)
{
    // Records are stored cut to their packed size, so a field may lie partly or wholly behind the
    // end; without the checks this would read into the next record.
    const quint8 high = index < size ? bytes[index] : 0;
    const quint8 low = index + 1 < size ? bytes[index + 1] : 0;
    // The bytes 0x02 and 0x00 give 0x0200; with the second one missing the result is the same.
    return quint16(high << 8 | low);
}

// data must not point into the vector being extended, since the insert may move its storage.
void append(std::vector<quint8>& to, const void* data, size_t size)
{
    const auto* bytes = static_cast<const quint8*>(data);
    to.insert(to.end(), bytes, bytes + size);
}
} // namespace

// m_nextSend starts at the present time, so the first request may leave at once. It is read from
// m_clock, as clock has been moved from; m_clock must therefore stay declared before m_nextSend.
RdmRequestQueue::RdmRequestQueue(quint16 universe, quint8 port, Clock clock)
    : m_universe(universe), m_port(port), m_clock(std::move(clock)), m_nextSend(m_clock())
{
}

RdmRequestQueue::~RdmRequestQueue()
{
    // The devices of the waiting requests are alive: a device that goes takes its requests along.
    for (size_t end = m_front.size(); end > 0;) {
        // A front record ends with its head, so the walk starts at the end of the buffer and steps
        // back by head and packet.
        const Record record = frontRecordAt(end);
        if (record.head.device)
            record.head.device->addWaitingRequests(-1);
        end -= sizeof(Head) + record.head.size;
    }
    for (size_t start = m_backRead; start < m_back.size();) {
        const Record record = backRecordAt(start);
        if (record.head.device)
            record.head.device->addWaitingRequests(-1);
        start += sizeof(Head) + record.head.size;
    }
}

// Copies the packet but keeps device as a bare pointer, so purge must run before a device is
// destroyed.
void RdmRequestQueue::enqueue(const ArtRdm& packet, RdmDevice* device, bool pidFilter, quint32 ipv4Address,
                              bool front, bool textCommand, bool unsolicited)
{
    Head head{};
    head.device = device;
    head.address = ipv4Address;
    // Just the used part of the packet is stored, not the whole ArtRdm with its room for the
    // longest message.
    head.size = quint16(RdmRequest::packedSize(packet));
    head.pidFilter = pidFilter;
    head.textCommand = textCommand;
    head.unsolicited = unsolicited;
    if (device)
        device->addWaitingRequests(1);
    if (textCommand)
        ++m_textCommands;
    if (unsolicited)
        ++m_unsolicited;
    // The layouts mirror each other because m_front is read from its end and m_back from its
    // start. Filing A and then B at the front and C at the back gives the order B, A, C.
    if (front) {
        append(m_front, &packet, head.size);
        append(m_front, &head, sizeof head);
    } else {
        append(m_back, &head, sizeof head);
        append(m_back, &packet, head.size);
    }
    ++m_count;
}

// Passes neither textCommand nor unsolicited, so these take the defaults of the declaration.
void RdmRequestQueue::enqueue(const RdmRequest& request, bool front)
{
    enqueue(request.packet(), request.device(), request.pidFilter(), request.ipv4Address(), front);
}

// Replaces the hold in force, even by a shorter one: holdOff(10) right after holdOff(100) leaves
// 10 ms.
void RdmRequestQueue::holdOff(quint32 milliseconds)
{
    m_nextSend = m_clock() + milliseconds;
}

// end must be the end of a record. The head is copied out with memcpy because records follow each
// other without padding, so it may lie at an address not aligned for a Head.
RdmRequestQueue::Record RdmRequestQueue::frontRecordAt(size_t end) const
{
    Record record;
    std::memcpy(&record.head, m_front.data() + end - sizeof(Head), sizeof(Head));
    record.bytes = m_front.data() + end - sizeof(Head) - record.head.size;
    return record;
}

RdmRequestQueue::Record RdmRequestQueue::backRecordAt(size_t start) const
{
    Record record;
    std::memcpy(&record.head, m_back.data() + start, sizeof(Head));
    record.bytes = m_back.data() + start + sizeof(Head);
    return record;
}

// Needs at least one waiting record; with both buffers empty it would read behind the end of
// m_back.
RdmRequestQueue::Record RdmRequestQueue::headRecord() const
{
    return m_front.empty() ? backRecordAt(m_backRead) : frontRecordAt(m_front.size());
}

// Adjusts the counts that depend on the kind of request; m_count and the bytes are left to the
// caller.
void RdmRequestQueue::recordLeaves(const Head& head)
{
    if (head.device)
        head.device->addWaitingRequests(-1);
    if (head.textCommand)
        --m_textCommands;
    if (head.unsolicited)
        --m_unsolicited;
}

// Looks for a waiting request to the same device with the same message. The Art-Net header, node
// address and filter flag are not compared, so requests differing in these alone count as the
// same.
bool RdmRequestQueue::holds(const ArtRdm& packet, const RdmDevice* device) const
{
    const auto* bytes = reinterpret_cast<const quint8*>(&packet);
    const int end = Message + packet.RdmPacket[1];
    const auto same = [&](const Record& record) {
        if (record.head.device != device || record.head.size < end)
            return false;
        // Everything of the message but its transaction number, which the queue writes.
        const int transaction = Message + 14;
        return std::memcmp(record.bytes + Message, bytes + Message, size_t(transaction - Message)) == 0 &&
               std::memcmp(record.bytes + transaction + 1, bytes + transaction + 1,
                           size_t(end - transaction - 1)) == 0;
    };
    for (size_t top = m_front.size(); top > 0;) {
        const Record record = frontRecordAt(top);
        if (same(record))
            return true;
        top -= sizeof(Head) + record.head.size;
    }
    for (size_t start = m_backRead; start < m_back.size();) {
        const Record record = backRecordAt(start);
        if (same(record))
            return true;
        start += sizeof(Head) + record.head.size;
    }
    return false;
}

void RdmRequestQueue::dropHeadRecord()
{
    // Must come first, as the head is read from the bytes removed below.
    recordLeaves(headRecord().head);
    if (!m_front.empty()) {
        m_front.resize(m_front.size() - sizeof(Head) - frontRecordAt(m_front.size()).head.size);
    } else {
        m_backRead += sizeof(Head) + backRecordAt(m_backRead).head.size;
        // Read bytes stay until the buffer is used up or they are worth removing: with 4096 read
        // of 8000, the other 3904 move to the start; with 4096 read of 12000 nothing moves yet,
        // since 8192 is less than 12000.
        if (m_backRead == m_back.size()) {
            m_back.clear();
            m_backRead = 0;
        } else if (m_backRead >= KeptCapacity && 2 * m_backRead >= m_back.size()) {
            // What has left goes once it is half the buffer: each byte moves at most once on average.
            m_back.erase(m_back.begin(), m_back.begin() + std::ptrdiff_t(m_backRead));
            m_backRead = 0;
        }
    }
    if (--m_count == 0)
        releaseStorage();
}

// For an empty queue: it clears both buffers whatever they hold.
void RdmRequestQueue::releaseStorage()
{
    // clear() keeps a vector's capacity, so a swap with a new one gives the memory back.
    if (m_front.capacity() > KeptCapacity)
        std::vector<quint8>().swap(m_front);
    if (m_back.capacity() > KeptCapacity)
        std::vector<quint8>().swap(m_back);
    m_front.clear();
    m_back.clear();
    m_backRead = 0;
}

// Returns null when nothing waits, the port is on hold or each waiting request is held back.
// Requests dropped by the filter do not use up the turn: the loop goes on until one can be handed
// out.
RdmRequest* RdmRequestQueue::takeNextDue(qint64 now)
{
    while (m_count > 0 && now >= m_nextSend) {
        if (!bringForwardNext(now))
            return nullptr;
        const Record record = headRecord();
        const quint16 pid = fieldAt(record.bytes, record.head.size, Message + 20);
        const quint16 subDevice = fieldAt(record.bytes, record.head.size, Message + 17);
        // Set before the hand-out, so it holds back the next request and not this one, which
        // always passes the filter.
        if (pid == Rdm::PidSupportedParameters)
            holdOff(SupportedParametersHoldMs);
        if (!passesFilter(record.head, pid, subDevice)) {
            // Must precede the drop, which invalidates the bytes the record points to.
            reportDropped(record, pid, subDevice);
            dropHeadRecord();
            continue;
        }
        return handOut(record, pid, subDevice, now);
    }
    return nullptr;
}

void RdmRequestQueue::reportDropped(const Record& record, quint16 pid, quint16 subDevice) const
{
    // Thousands may go in one tick: the line is made only for a debug log that takes it.
    if (!QLoggingCategory::defaultCategory()->isDebugEnabled())
        return;
    RdmDevice* device = record.head.device;
    const RdmContainer* catalogue = device ? device->catalogue() : nullptr;
    // Tells the two reasons for a drop apart: a list that lacks the parameter, or no list at all.
    const bool listed = catalogue && catalogue->hasSupportedParams(device->modelKey());
    qDebug().noquote() << QStringLiteral("RdmDeviceData::takeDueRequests: %1 0x%2 for %3 sub-device %4 "
                                         "dropped on port %5 of universe 0x%6 of %7: %8")
                              .arg(record.head.size > Message + 19 &&
                                           record.bytes[Message + 19] == Rdm::SetCommand
                                       ? QStringLiteral("SET")
                                       : QStringLiteral("GET"))
                              .arg(pid, 4, 16, QLatin1Char('0'))
                              .arg(device ? device->uid() : QStringLiteral("no device"))
                              .arg(subDevice)
                              .arg(m_port)
                              .arg(m_universe, 4, 16, QLatin1Char('0'))
                              .arg(QHostAddress(record.head.address).toString())
                              .arg(listed ? QStringLiteral("its model's supported parameters do not list it")
                                          : QStringLiteral("its model gave no supported parameters, and "
                                                           "the parameter is not a required one"));
}

// Judging too early would drop a request that the list might allow. One that passes already, such
// as a required parameter of the root device, does not wait, nor does one without the filter.
bool RdmRequestQueue::waitsForSupportedList(const Record& record, qint64 now)
{
    RdmDevice* device = record.head.device;
    if (!record.head.pidFilter || !device)
        return false;
    const quint16 pid = fieldAt(record.bytes, record.head.size, Message + 20);
    const quint16 subDevice = fieldAt(record.bytes, record.head.size, Message + 17);
    return device->awaitsSupportedList(subDevice, now) && !passesFilter(device, pid, subDevice);
}

// The request is made with new and not kept here, so the caller owns it.
RdmRequest* RdmRequestQueue::handOut(const Record& record, quint16 pid, quint16 subDevice, qint64 now)
{
    // Has to be built before dropHeadRecord, while record.bytes still points to the packet.
    auto* request = new RdmRequest(record.bytes, record.head.size, record.head.device, record.head.pidFilter,
                                   record.head.address);
    dropHeadRecord();
    request->setQueue(m_universe, m_port);
    request->setTransactionNumber(m_transactionCounter);
    if (RdmDevice* device = request->device()) {
        // The device gets the same number as the packet, together with what was asked, so that an
        // answer can be matched to it.
        device->setExpectedTransactionNumber(m_transactionCounter, now, pid, subDevice);
        if (pid == Rdm::PidStatusIdDescription && request->parameterDataLength() >= 2)
            device->setStatusIdOfTransaction(
                m_transactionCounter,
                quint16(request->packet().RdmPacket[23] << 8 | request->packet().RdmPacket[24]));
    }
    // Moves on for requests handed out, not for dropped ones, so the filter leaves no gaps in the
    // numbers.
    ++m_transactionCounter;
    return request;
}

bool RdmRequestQueue::bringForwardNext(qint64 now)
{
    // A device's requests wait while it asked for time (ACK_TIMER), and the filtered ones that
    // its model's supported list would judge while that list is on its way: a node slower than
    // the port's hold after SUPPORTED_PARAMETERS must not cost the device its read.
    const auto unheld = [now](const Record& record) {
        return (!record.head.device || record.head.device->requestsHeldUntil() <= now) &&
               !waitsForSupportedList(record, now);
    };
    // Answers nobody asked for get the turns the port's other requests leave free.
    if (m_unsolicited > 0 && m_unsolicited < m_count &&
        bringForward([&](const Record& record) { return !record.head.unsolicited && unheld(record); }))
        return true;
    // Reached when no unsolicited request waits, when nothing else does, or when the others are
    // all held back; then the first unheld record of either kind goes.
    return bringForward(unheld);
}

// Brings the first record that take accepts, in leaving order, to the head and leaves the order of
// the rest as it was. If device A is held and the queue is A1, A2, B1, the result is B1, A1, A2.
// False when none is accepted, with nothing changed.
template <typename Take> bool RdmRequestQueue::bringForward(Take take)
{
    if (take(headRecord()))
        return true;
    // Rare and short-lived (one responder waiting out its ACK_TIMER): a walk and one move.
    std::vector<quint8> moved;
    // moved doubles as the stop sign: once a record is cut out, the offsets of both walks no
    // longer hold.
    for (size_t end = m_front.size(); end > 0 && moved.empty();) {
        const Record record = frontRecordAt(end);
        const size_t start = end - sizeof(Head) - record.head.size;
        if (take(record)) {
            moved.assign(m_front.begin() + std::ptrdiff_t(start), m_front.begin() + std::ptrdiff_t(end));
            m_front.erase(m_front.begin() + std::ptrdiff_t(start), m_front.begin() + std::ptrdiff_t(end));
        }
        end = start;
    }
    for (size_t start = m_backRead; start < m_back.size() && moved.empty();) {
        const Record record = backRecordAt(start);
        const size_t end = start + sizeof(Head) + record.head.size;
        if (take(record)) {
            // From the back's layout (head, bytes) to the front's (bytes, head).
            moved.assign(m_back.begin() + std::ptrdiff_t(start + sizeof(Head)),
                         m_back.begin() + std::ptrdiff_t(end));
            append(moved, &record.head, sizeof(Head));
            m_back.erase(m_back.begin() + std::ptrdiff_t(start), m_back.begin() + std::ptrdiff_t(end));
        }
        start = end;
    }
    if (moved.empty())
        return false;
    // The record only changes place, so the counts stay as they are.
    append(m_front, moved.data(), moved.size());
    // The moved record may have been the last unread one of m_back; the read part is then dropped
    // so m_backRead starts from 0 again.
    if (m_backRead == m_back.size()) {
        m_back.clear();
        m_backRead = 0;
    }
    return true;
}

// Counts the hold from the moment the request really left, and qMax keeps it from getting shorter:
// taken at 0 ms and sent at 30 ms, the port waits until 130 ms instead of 100.
void RdmRequestQueue::requestLeft(const RdmRequest& request)
{
    if (request.pid() == Rdm::PidSupportedParameters)
        m_nextSend = qMax(m_nextSend, m_clock() + SupportedParametersHoldMs);
}

bool RdmRequestQueue::passesFilter(const Head& head, quint16 pid, quint16 subDevice)
{
    return !head.pidFilter || passesFilter(head.device, pid, subDevice);
}

// Without a device or catalogue nothing but SUPPORTED_PARAMETERS passes, so a filtered request to
// no device is dropped.
bool RdmRequestQueue::passesFilter(const RdmDevice* device, quint16 pid, quint16 subDevice)
{
    const RdmContainer* catalogue = device ? device->catalogue() : nullptr;
    // Holds for the root device alone; on a sub-device even a required parameter must be in the
    // list.
    if (subDevice == 0 && catalogue && catalogue->isMandatoryPid(pid))
        return true;
    if (pid == Rdm::PidSupportedParameters)
        return true;
    if (!catalogue)
        return false;
    // One flag covers every sub-device, so 3 and 7 are judged by the same entry, apart from that
    // of the root device.
    return catalogue->isParamSupported(device->modelKey(),
                                       pid | (subDevice != 0 ? RdmContainer::SubDeviceEntry : 0));
}

// Takes a void pointer and compares addresses without touching the device, so it can run while the
// device is being destroyed. Returns the number of requests removed.
int RdmRequestQueue::purge(const void* device)
{
    const auto kept = [device](const Record& record) {
        return static_cast<const void*>(record.head.device) != device;
    };
    // The device is going: only the queue's own count follows.
    const auto dropCount = [this](const Record& record) {
        if (record.head.textCommand)
            --m_textCommands;
        if (record.head.unsolicited)
            --m_unsolicited;
        return 1;
    };
    int removed = 0;
    // The front stack is read from its top; the records that stay are laid out again bottom first.
    std::vector<std::pair<size_t, size_t>> frontKept;
    for (size_t end = m_front.size(); end > 0;) {
        const Record record = frontRecordAt(end);
        const size_t start = end - sizeof(Head) - record.head.size;
        if (kept(record))
            frontKept.emplace_back(start, end);
        else
            removed += dropCount(record);
        end = start;
    }
    std::vector<quint8> back;
    for (size_t start = m_backRead; start < m_back.size();) {
        const Record record = backRecordAt(start);
        const size_t end = start + sizeof(Head) + record.head.size;
        if (kept(record))
            append(back, m_back.data() + start, end - start);
        else
            removed += dropCount(record);
        start = end;
    }
    // Nothing matched, so the buffers stay as they are and the copy of the back is discarded.
    if (removed == 0)
        return 0;
    std::vector<quint8> front;
    // frontKept lists the top first, so it is written in reverse: of A, B, C with C on top,
    // removing B leaves C, A in the list and A, C in the buffer, and C still leaves first.
    for (auto it = frontKept.rbegin(); it != frontKept.rend(); ++it)
        append(front, m_front.data() + it->first, it->second - it->first);
    m_front.swap(front);
    m_back.swap(back);
    // The new back holds unread records only, so reading starts at its first byte.
    m_backRead = 0;
    m_count -= removed;
    if (m_count == 0)
        releaseStorage();
    return removed;
}
