#include "RdmRequestQueue.h"

#include "RdmContainer.h"
#include "RdmDevice.h"
#include "RdmRequest.h"

namespace {
const quint16 PidSupportedParameters = 0x0050;
const quint16 PidStatusIdDescription = 0x0031;
// The catalogue's answer to SUPPORTED_PARAMETERS must be in before filtered requests for that
// device are judged.
const quint32 SupportedParametersHoldMs = 100;
const quint32 SubDeviceEntry = 0x10000;
} // namespace

RdmRequestQueue::RdmRequestQueue(quint8 port, Clock clock)
    : m_port(port), m_clock(std::move(clock)), m_nextSend(m_clock())
{
}

RdmRequestQueue::~RdmRequestQueue()
{
    qDeleteAll(m_requests);
}

void RdmRequestQueue::enqueue(RdmRequest* request, bool front)
{
    if (front)
        m_requests.prepend(request);
    else
        m_requests.append(request);
}

void RdmRequestQueue::holdOff(quint32 milliseconds)
{
    m_nextSend = m_clock() + milliseconds;
}

RdmRequest* RdmRequestQueue::takeNextDue(qint64 now)
{
    while (!m_requests.isEmpty() && now >= m_nextSend) {
        RdmRequest* request = m_requests.takeFirst();
        if (request->pid() == PidSupportedParameters)
            holdOff(SupportedParametersHoldMs);
        if (!passesFilter(*request)) {
            delete request;
            continue;
        }
        request->setTransactionNumber(m_transactionCounter);
        if (RdmDevice* device = request->device()) {
            device->setExpectedTransactionNumber(m_transactionCounter);
            if (request->pid() == PidStatusIdDescription && request->parameterDataLength() >= 2)
                device->setStatusIdOfTransaction(
                    m_transactionCounter,
                    quint16(request->packet().RdmPacket[23] << 8 | request->packet().RdmPacket[24]));
        }
        ++m_transactionCounter;
        return request;
    }
    return nullptr;
}

bool RdmRequestQueue::passesFilter(const RdmRequest& request)
{
    if (!request.pidFilter())
        return true;
    const quint16 pid = request.pid();
    const quint16 subDevice = request.subDevice();
    const RdmDevice* device = request.device();
    const RdmContainer* catalogue = device ? device->catalogue() : nullptr;
    if (subDevice == 0 && catalogue && catalogue->isMandatoryPid(pid))
        return true;
    if (pid == PidSupportedParameters)
        return true;
    if (!catalogue)
        return false;
    return catalogue->isParamSupported(device->modelKey(), pid | (subDevice != 0 ? SubDeviceEntry : 0));
}

bool RdmRequestQueue::holds(const RdmDevice* device) const
{
    for (const RdmRequest* request : m_requests) {
        if (request->device() == device)
            return true;
    }
    return false;
}

int RdmRequestQueue::purge(const void* device)
{
    int removed = 0;
    for (auto it = m_requests.begin(); it != m_requests.end();) {
        if (static_cast<const void*>((*it)->device()) == device) {
            delete *it;
            it = m_requests.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}
