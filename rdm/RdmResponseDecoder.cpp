// ArtRdm response decoding of RdmControl: the acceptance checks every response passes, the
// ACK_TIMER and NACK handling, and the common tail after a decoded answer. The decoders of the
// single parameters are in RdmPidDecoders.cpp.
#include "RdmControl.h"

#include "RdmContainer.h"
#include "RdmDevice.h"
#include "RdmDeviceData.h"
#include "RdmRefusal.h"
#include "RdmResponse.h"

#include <QDebug>

#include <cstring>

namespace {

const quint16 PidSupportedParameters = 0x0050;
const quint16 PidDeviceInfo = 0x0060;
const quint16 PidDmxStartAddress = 0x00F0;
const quint16 PidLockState = 0x0641;
// The fifteenth ACK_TIMER answer in a row stops the re-polling.
const quint8 AckTimerLimit = 15;
// ACK_OVERFLOW parts accepted in a row for one PID of one sub-device.
const int OverflowLimit = 16;
// E1.20 numbers sub-devices from 1 to 512.
const quint16 MaxSubDevice = 512;

} // namespace

quint16 RdmControl::rdmChecksum(const ArtRdm& packet)
{
    const int length = packet.RdmPacket[1];
    quint16 sum = 0xCC;
    for (int i = 0; i < length - 1; ++i)
        sum = quint16(sum + packet.RdmPacket[i]);
    return sum;
}

bool RdmControl::checksumOk(const ArtRdm& packet)
{
    const int length = packet.RdmPacket[1];
    // The message length is one byte: the checksum lies inside the record for every length from 2
    // on; a shorter message carries none.
    const quint16 carried =
        length >= 2 ? quint16(packet.RdmPacket[length - 1] << 8 | packet.RdmPacket[length]) : 0;
    const quint16 computed = rdmChecksum(packet);
    if (carried == computed)
        return true;
    emit sendRdmErrorMsg(tr("%1Incorrect checkum 0x%2, expected 0x%3")
                             .arg(rdmLogText(packet.RdmPacket, nullptr))
                             .arg(carried, 4, 16, QLatin1Char(' '))
                             .arg(computed, 4, 16, QLatin1Char(' ')),
                         2);
    return false;
}

QString RdmControl::lengthErrorText(int expected, int received)
{
    return tr("Invalid packet data length %1, expected %2 (max)").arg(received).arg(expected);
}

void RdmControl::reportLengthError(const RdmResponse& response, RdmDevice* device, int expected)
{
    // A wrong PROXIED_DEVICE_COUNT length has a level of its own.
    const uchar level = response.pid() == 0x0011 ? 3 : 2;
    emit sendRdmErrorMsg(QStringLiteral("%1%2").arg(rdmLogText(response.packet().RdmPacket, device),
                                                    lengthErrorText(expected, response.pdl())),
                         level);
}

bool RdmControl::pdlAtLeast(const RdmResponse& response, RdmDevice* device, int minimum)
{
    if (response.pdl() >= minimum)
        return true;
    reportLengthError(response, device, minimum);
    return false;
}

bool RdmControl::pdlExactly(const RdmResponse& response, RdmDevice* device, int length)
{
    if (response.pdl() == length)
        return true;
    reportLengthError(response, device, length);
    return false;
}

bool RdmControl::pdlBetween(const RdmResponse& response, RdmDevice* device, int minimum, int maximum,
                            int shown)
{
    if (response.pdl() >= minimum && response.pdl() <= maximum)
        return true;
    reportLengthError(response, device, response.pdl() < minimum ? minimum : shown);
    return false;
}

void RdmControl::processArtRdm(const ArtRdm& packet, const QHostAddress&, ushort)
{
    const RdmResponse response(packet);
    // Requests, discovery answers and other sub-start codes are no answers to this controller.
    if (response.subStartCode() != 0x01 || (!response.isGet() && !response.isSet()))
        return;
    // A message shorter than its header, or whose data length disagrees with its message length,
    // cannot be decoded; a datagram shorter than its message length arrives zero-filled and
    // fails the checksum.
    if (response.messageLength() < 24 || response.pdl() != response.messageLength() - 24) {
        emit sendRdmErrorMsg(QStringLiteral("%1%2").arg(
                                 rdmLogText(packet.RdmPacket, nullptr),
                                 lengthErrorText(qMax(0, response.messageLength() - 24), response.pdl())),
                             2);
        return;
    }
    if (!checksumOk(packet))
        return;
    if (!m_rdmDeviceData)
        return;
    RdmDevice* device = m_rdmDeviceData->device(RdmResponse::uidText(response.sourceUid()));
    if (!device)
        return;
    RdmSubDevice* sub = device->subDevice(response.subDevice());

    if (std::memcmp(response.destinationUid(), m_controllerUid, sizeof m_controllerUid) != 0 &&
        !acceptForeignDestination(response, device, sub))
        return;

    const quint8 expected = device->expectedTransactionNumber();
    if (response.transactionNumber() != expected) {
        emit sendRdmErrorMsg(tr("%1Unexpected transaction no %2, expected %3")
                                 .arg(rdmLogText(packet.RdmPacket, device))
                                 .arg(response.transactionNumber())
                                 .arg(expected),
                             1);
        device->replyReceived();
        if (response.isSet() && response.responseType() != RdmResponse::Ack)
            return;
    }

    // Counters of a sub-device not held yet (the supported-parameters chain asks for n + 1
    // before it creates it) live on the root.
    RdmSubDevice* counter = sub ? sub : device;
    switch (response.responseType()) {
    case RdmResponse::AckTimer:
        handleAckTimer(response, device, counter);
        return;
    case RdmResponse::NackReason:
        counter->setAckTimerCount(0);
        counter->setOverflowParts(response.pid(), 0);
        handleNack(response, device);
        return;
    case RdmResponse::Ack:
    case RdmResponse::AckOverflow:
        break;
    default:
        // E1.20 knows no other response type: nothing to decode.
        counter->setAckTimerCount(0);
        device->replyReceived();
        return;
    }
    counter->setAckTimerCount(0);

    bool requery = response.isOverflow() && countOverflow(response, device, counter);
    if (!response.isOverflow())
        counter->setOverflowParts(response.pid(), 0);
    if ((!response.isOverflow() || requery) && !decodeAck(response, device, sub) && requery) {
        // The decoder dropped what came so far: the rest of this row is dropped as well.
        counter->setOverflowParts(response.pid(), OverflowLimit + 1);
        requery = false;
    }

    // The common tail.
    device->replyReceived();
    if (requery)
        requeryParameter(device, packet);
    if (response.messageCount() != 0)
        rdmGetQueuedMessage(device, true);
}

bool RdmControl::acceptForeignDestination(const RdmResponse& response, RdmDevice* device, RdmSubDevice* sub)
{
    emit sendRdmErrorMsg(tr("%1Unexpected DUID, not equal to this controller UID")
                             .arg(rdmLogText(response.packet().RdmPacket, device)),
                         1);
    if (response.responseType() == RdmResponse::Ack && response.isSet()) {
        // Another controller's SET, or ours answered elsewhere: not taken as done.
        if (response.pid() == PidDmxStartAddress && sub)
            sub->setPatchMark(2);
        requeryParameter(device, response.packet());
        return false;
    }
    if (response.responseType() == RdmResponse::Ack && response.isGet()) {
        if (response.pid() != PidDeviceInfo)
            return true;
        return m_ignoreDuid;
    }
    return response.responseType() == RdmResponse::NackReason && response.pdl() == 2 && response.u16(0) == 0;
}

void RdmControl::handleAckTimer(const RdmResponse& response, RdmDevice* device, RdmSubDevice* counter)
{
    if (counter->ackTimerCount() < AckTimerLimit)
        counter->setAckTimerCount(quint8(counter->ackTimerCount() + 1));
    device->replyReceived();
    if (counter->ackTimerCount() >= AckTimerLimit) {
        emit sendRdmErrorMsg(
            QStringLiteral("%1%2").arg(
                rdmLogText(response.packet().RdmPacket, device),
                tr("Unexpected large number of ACK_TIMER count: %1").arg(counter->ackTimerCount())),
            2);
        return;
    }
    if (!pdlExactly(response, device, 2))
        return;
    // The estimated response time counts in tenths of a second. Only this responder waits: the
    // others on its port go on.
    if (m_rdmDeviceData)
        m_rdmDeviceData->holdOffDevice(device, quint32(response.u16(0)) * 100);
    rdmGetQueuedMessage(device, true);
}

void RdmControl::handleNack(const RdmResponse& response, RdmDevice* device)
{
    device->replyReceived();
    if (!pdlExactly(response, device, 2))
        return;
    const quint16 reason = response.u16(0);
    RdmContainer* catalogue = device->catalogue();
    const QString reasonText = catalogue ? catalogue->nackReasonText(reason) : QString::number(reason);
    emit sendRdmErrorMsg(
        tr("%1Nack with reason: %2").arg(rdmLogText(response.packet().RdmPacket, device)).arg(reasonText), 1);
    // Shown where the request was made until the next request to the parameter.
    if (RdmSubDevice* sub = device->subDevice(response.subDevice())) {
        RdmRefusal refusal;
        refusal.commandClass = response.isSet() ? RdmRefusal::SetCommand : RdmRefusal::GetCommand;
        refusal.reason = reason;
        refusal.reasonText = reasonText;
        sub->setRefusal(response.pid(), refusal);
    }
    if (response.isSet()) {
        const QString parameter = catalogue
                                      ? catalogue->pidName(response.pid())
                                      : QStringLiteral("0x%1").arg(response.pid(), 4, 16, QLatin1Char('0'));
        const QString who = response.subDevice() == 0
                                ? device->uid()
                                : tr("%1 sub-device %2").arg(device->uid()).arg(response.subDevice());
        emit setRefused(tr("%1 refused to set %2: %3").arg(who, parameter, reasonText));
    }
    if (response.pid() == PidLockState)
        qDebug() << "RdmControl::processArtRdm: LOCK_STATE refused, reason" << reason;
    if (response.pid() == PidSupportedParameters) {
        const quint16 next = quint16(response.subDevice() + 1);
        if (response.subDevice() < MaxSubDevice &&
            (device->pendingSubDeviceCount() > 0 || device->subDevice(next)))
            rdmGetSupportedParameters(device, next, false);
    }
}

bool RdmControl::countOverflow(const RdmResponse& response, RdmDevice* device, RdmSubDevice* counter)
{
    const int parts = counter->overflowParts(response.pid()) + 1;
    counter->setOverflowParts(response.pid(), qMin(parts, OverflowLimit + 1));
    if (parts <= OverflowLimit)
        return true;
    emit sendRdmErrorMsg(QStringLiteral("%1%2").arg(
                             rdmLogText(response.packet().RdmPacket, device),
                             tr("More than %1 ACK_OVERFLOW parts in a row, data dropped").arg(OverflowLimit)),
                         2);
    return false;
}
