/*
 * Sorts outgoing RDM requests into one queue per node, universe and port, and collects those that
 * are due. A request enters through enqueueRequest or broadcastRequest, is handed out by
 * takeDueRequests, and is reported back through requestLeft once it was sent. The tables in
 * m_requestTables hold the queues; m_portQueues and m_lastPortQueue only point into them, so those
 * pointers must go whenever the tables do. Requests that follow from unsolicited answers pass
 * mayFile first, which limits them per port.
 */
#include "RdmRequestQueues.h"

#include "RdmDevice.h"
#include "RdmNodePortTable.h"
#include "RdmRequest.h"
#include "RdmRequestQueue.h"

#include <QDebug>

RdmRequestQueues::RdmRequestQueues(Clock clock) : m_clock(&ArtNetDeviceData::monotonicMs)
{
    setClock(std::move(clock));
}

RdmRequestQueues::~RdmRequestQueues()
{
    clear();
}

void RdmRequestQueues::setClock(Clock clock)
{
    // An empty clock is replaced here, so the other methods can call m_clock without testing it.
    m_clock = clock ? std::move(clock) : Clock(&ArtNetDeviceData::monotonicMs);
}

bool RdmRequestQueues::enqueueRequest(RdmDevice* device, const ArtRdm& packet, bool front, bool pidFilter,
                                      RdmRequestOrigin origin)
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
        // The length was checked above and is the one reason for broadcastRequest to refuse, so
        // its result is not needed. True comes back even when there is no table yet and nothing
        // was filed.
        RdmRequest request(packet, nullptr, pidFilter);
        broadcastRequest(request, front);
        return true;
    }
    const bool unsolicited = origin == RdmRequestOrigin::UnsolicitedAnswer;
    // An answer nobody asked for, repeated by the thousand, would otherwise file its follow-up
    // requests as often, ahead of every other responder of the port.
    if (unsolicited)
        front = false;
    const quint32 node = device->nodeAddress().toIPv4Address();
    // The three parts fill 56 bits without overlap: node 0x02000001, universe 0x0123 and port 1
    // give 0x02000001012301.
    const quint64 key = portQueueKey(node, device->universe(), device->portNo());
    // The pointer must be tested as well as the key: clear() resets only the pointer, and the key
    // starts at 0.
    if (m_lastPortQueue && key == m_lastPortQueueKey) {
        if (!mayFile(m_lastPortQueue, node, packet, device, origin))
            return false;
        m_lastPortQueue->enqueue(packet, device, pidFilter, node, front, m_filingTextCommands, unsolicited);
        return true;
    }
    // operator[] adds a null entry for a new key, and the reference lets the branch below fill it
    // in. Nothing may insert into m_portQueues in between, since that can move the entry.
    RdmRequestQueue*& queue = m_portQueues[key];
    if (queue) {
        if (!mayFile(queue, node, packet, device, origin))
            return false;
        queue->enqueue(packet, device, pidFilter, node, front, m_filingTextCommands, unsolicited);
    } else {
        // The ports of a node share one table. A new port has nothing waiting, so neither the
        // limit nor the search for duplicates applies and mayFile is skipped.
        RdmNodePortTable*& table = m_requestTables[node];
        if (!table)
            table = new RdmNodePortTable(device->nodeAddress(), m_clock);
        queue = table->enqueue(device->universe(), device->portNo(), packet, device, pidFilter, front,
                               m_filingTextCommands, unsolicited);
    }
    m_lastPortQueueKey = key;
    m_lastPortQueue = queue;
    return true;
}

bool RdmRequestQueues::mayFile(RdmRequestQueue* queue, quint32 node, const ArtRdm& packet,
                               const RdmDevice* device, RdmRequestOrigin origin) const
{
    if (origin != RdmRequestOrigin::UnsolicitedAnswer)
        return true;
    // Such a request waits once, and only so many of them per port: a flood of those answers must
    // not fill the queue.
    const bool full = queue->unsolicitedCount() >= maxWaitingUnsolicited;
    // The limit is tested first, so a full queue is not searched. With 63 waiting, one more that
    // is no duplicate still gets in; with 64 none does.
    if (!full && !queue->holds(packet, device))
        return true;
    reportRefusal(queue, node, packet, device, full);
    return false;
}

void RdmRequestQueues::reportRefusal(RdmRequestQueue* queue, quint32 node, const ArtRdm& packet,
                                     const RdmDevice* device, bool full) const
{
    // A flood of such answers must not flood the debug log as well: the first refusal is named,
    // the others of the next second are counted.
    RdmRequestQueue::Refusals& refusals = queue->unsolicitedRefusals();
    const qint64 now = m_clock();
    // A first refusal at 5000 ms is named and sets more to 0. Two more at 5200 and 5900 only raise
    // it to 2. One at 6000 is no longer inside the second: it reports the 2, is named itself and
    // starts a new count. A count is thus told only when a later refusal comes.
    if (refusals.more >= 0 && now - refusals.since < refusalReportMs) {
        ++refusals.more;
        return;
    }
    const QString port = QStringLiteral("port %1 of universe 0x%2 of %3")
                             .arg(queue->port())
                             .arg(queue->universe(), 4, 16, QLatin1Char('0'))
                             .arg(QHostAddress(node).toString());
    if (refusals.more > 0)
        qDebug().noquote() << QStringLiteral(
                                  "RdmDeviceData::enqueueRequest: %1 more requests that follow from "
                                  "answers matching no request sent were not filed on %2")
                                  .arg(refusals.more)
                                  .arg(port);
    refusals.since = now;
    refusals.more = 0;
    const quint8* message = packet.RdmPacket;
    qDebug().noquote()
        << QStringLiteral("RdmDeviceData::enqueueRequest: %1 0x%2 for %3 sub-device %4 not filed on %5: it "
                          "follows from an answer that matches no request sent, and %6; further such "
                          "refusals there are counted for a second")
               .arg(message[19] == 0x30 ? QStringLiteral("SET") : QStringLiteral("GET"))
               .arg(quint16(message[20] << 8 | message[21]), 4, 16, QLatin1Char('0'))
               .arg(device->uid())
               .arg(quint16(message[17] << 8 | message[18]))
               .arg(port)
               .arg(full ? QStringLiteral("%1 such requests wait there already").arg(maxWaitingUnsolicited)
                         : QStringLiteral("the same request waits there already"));
}

RdmRequestQueue* RdmRequestQueues::findPortQueue(quint32 ipv4Address, quint16 universe, quint8 port) const
{
    // value() is used instead of operator[] so that asking for an unknown port does not add an
    // entry.
    return m_portQueues.value(portQueueKey(ipv4Address, universe, port), nullptr);
}

bool RdmRequestQueues::broadcastRequest(RdmRequest& request, bool front)
{
    if (!RdmRequest::hasValidLength(request.packet()))
        return false;
    for (RdmNodePortTable* table : qAsConst(m_requestTables))
        table->broadcast(request, front, m_filingTextCommands);
    return true;
}

void RdmRequestQueues::holdOffQueue(const QHostAddress& node, quint16 universe, quint8 port,
                                    quint32 milliseconds)
{
    if (RdmRequestQueue* queue = findPortQueue(node.toIPv4Address(), universe, port))
        queue->holdOff(milliseconds);
}

int RdmRequestQueues::pendingRequestCount() const
{
    int count = 0;
    for (const RdmNodePortTable* table : m_requestTables)
        count += table->requestCount();
    return count;
}

int RdmRequestQueues::portQueueCount() const
{
    int count = 0;
    for (const RdmNodePortTable* table : m_requestTables)
        count += table->portQueueCount();
    return count;
}

QList<RdmRequest*> RdmRequestQueues::takeDueRequests()
{
    // The clock is read once, so all ports are judged against the same moment.
    const qint64 now = m_clock();
    QList<RdmRequest*> taken;
    for (RdmNodePortTable* table : qAsConst(m_requestTables))
        table->takeDueRequests(now, taken);
    return taken;
}

void RdmRequestQueues::requestLeft(const RdmRequest& request)
{
    // Looked up again: a listener to the send may have cleared the tables in between.
    if (!request.hasQueue())
        return;
    if (RdmRequestQueue* queue =
            findPortQueue(request.ipv4Address(), request.queueUniverse(), request.queuePort()))
        queue->requestLeft(request);
}

void RdmRequestQueues::clear()
{
    // The pointers into the queues are dropped before the tables that hold them are deleted, so
    // none is left dangling.
    m_lastPortQueue = nullptr;
    m_portQueues.clear();
    qDeleteAll(m_requestTables);
    m_requestTables.clear();
}

bool RdmRequestQueues::hasWaitingRequest(const RdmDevice* device) const
{
    return device && device->waitingRequestCount() > 0;
}

void RdmRequestQueues::holdOffDevice(RdmDevice* device, quint32 milliseconds)
{
    if (!device)
        return;
    if (milliseconds > maxAckTimerHoldMs) {
        qDebug().noquote() << QStringLiteral(
                                  "RDM %1 asks for %2 ms (ACK_TIMER); its requests wait for the cap of "
                                  "%3 ms, then it is asked again")
                                  .arg(device->uid())
                                  .arg(milliseconds)
                                  .arg(maxAckTimerHoldMs);
        milliseconds = maxAckTimerHoldMs;
    }
    // The deadline is kept on the device, not on the port queue, and is a time on the same clock
    // that takeDueRequests reads.
    device->holdRequestsUntil(m_clock() + milliseconds);
}

bool RdmRequestQueues::hasRoomForTextCommand(const RdmDevice* device) const
{
    const auto room = [](const RdmRequestQueue* queue) {
        // A port without a queue has room, since filing creates the queue.
        return !queue || queue->textCommandCount() < maxWaitingTextCommands;
    };
    if (device)
        return room(
            findPortQueue(device->nodeAddress().toIPv4Address(), device->universe(), device->portNo()));
    // A broadcast puts a copy in each queue, so a single full one is enough to refuse it.
    for (const RdmRequestQueue* queue : m_portQueues) {
        if (!room(queue))
            return false;
    }
    return true;
}

void RdmRequestQueues::purgeRequests(const void* device)
{
    // The device may be half destroyed and cannot be asked for its node, so each table is searched
    // for its address.
    for (RdmNodePortTable* table : qAsConst(m_requestTables))
        table->purge(device);
}
