// Decoding of the RDM answers: the acceptance checks every answer passes, the ACK_TIMER and NACK
// handling, the common tail after a decoded answer, and a table of the decoders of the single
// parameters. An accepted ACK (or ACK_OVERFLOW part) goes into the device model, the parameter
// catalogue, follow-up requests or the splitter acknowledgement signals. Every decoder checks its
// data length first; a value whose target (sub-device, sensor, record, endpoint, catalogue entry)
// does not exist is dropped.
#include "RdmResponseDecoder.h"

#include "RdmContainer.h"
#include "RdmDevice.h"
#include "RdmDeviceData.h"
#include "RdmDimmerInfo.h"
#include "RdmDmxModeInfo.h"
#include "RdmEndpointInfo.h"
#include "RdmEndpointPids.h"
#include "RdmNetworkInterface.h"
#include "RdmParamDescription.h"
#include "RdmPid.h"
#include "RdmPresetInfo.h"
#include "RdmRefusal.h"
#include "RdmRequestBuilder.h"
#include "RdmResponse.h"
#include "RdmSensor.h"
#include "RdmSensorDefinition.h"
#include "RdmSlotInfo.h"
#include "RdmStatusMessage.h"
#include "RdmUid.h"

#include <QDateTime>
#include <QDebug>
#include <QScopedValueRollback>

#include <limits>

namespace {

using EndpointParameter = RdmEndpointPids::Parameter;
// The fifteenth ACK_TIMER answer in a row stops the re-polling.
const quint8 AckTimerLimit = 15;
// ACK_OVERFLOW parts accepted in a row for one PID of one sub-device.
const int OverflowLimit = 16;
// E1.20 numbers sub-devices from 1 to 512.
const quint16 MaxSubDevices = 512;
// The message length is one byte and covers 24 bytes besides the data, so an answer that passed
// dropCorrupt holds at most 255 - 24 = 231 data bytes. 25 records of 9 bytes take 225 of them; a
// 26th would need 234.
const int MaxStatusMessages = 25;
// One record is the sub-device (2 bytes), the status type (1), the status id (2) and two signed
// values (2 each). decodeStatusMessages steps through the data by this size.
const int StatusMessageSize = 9;
// Bounds what decodeUrl joins from ACK_OVERFLOW parts. With full parts of 231 characters the ninth
// brings the text to 2079 and trips this limit, well before OverflowLimit would end the row.
const int MaxUrlLength = 2048;
// DMX_BLOCK_ADDRESS: the sub-devices are not addressed as one block.
const quint16 NoBlockAddress = 0xFFFF;
// E1.20 keeps these PIDs for the manufacturers' own parameters.
const quint16 FirstManufacturerPid = 0x8000;
// The upper bound belongs to the range: 0xFFDF is a manufacturer PID, 0xFFE0 is not.
const quint16 LastManufacturerPid = 0xFFDF;

// Three places must agree on this range: decodeSupportedParameters asks for a description of such
// a PID, decodeParameterDescription accepts descriptions of no other PID, and decodeAck sends GET
// answers without a table row to decodeCustomPid when their PID lies in it.
bool isManufacturerPid(quint16 pid)
{
    return pid >= FirstManufacturerPid && pid <= LastManufacturerPid;
}

} // namespace

// The catalogue given here serves the log texts; the decoders use the catalogue of the device that
// answered. deviceData may be null: decode then still counts corrupt answers but decodes nothing.
// The request builder is held by reference and has to outlive the decoder.
RdmResponseDecoder::RdmResponseDecoder(RdmDeviceData* deviceData, RdmContainer* catalogue,
                                       RdmRequestBuilder& requests, QObject* parent)
    : QObject(parent), m_deviceData(deviceData), m_catalogue(catalogue), m_requests(requests)
{
    // One shot at a time: startCountTimer arms it when something is counted, and countTimeOut arms
    // it again while counts remain. With nothing to report no timer runs.
    m_countTimer.setSingleShot(true);
    connect(&m_countTimer, &QTimer::timeout, this, &RdmResponseDecoder::countTimeOut);
}

// For a host none of whose answers got a log line of its own, so the count covers all of them.
// moreCorruptText is its counterpart for a host whose first answer was logged; that one is given
// the count less one.
QString RdmResponseDecoder::corruptCountText(const QString& timeText, const QString& host, int count)
{
    return timeText + QStringLiteral("<br/>") +
           tr("%n corrupt ArtRdm answers per second from %1, a host that carries no known RDM device",
              nullptr, count)
               .arg(host);
}

QString RdmResponseDecoder::moreCorruptText(const QString& timeText, const QString& host, int count)
{
    return timeText + QStringLiteral("<br/>") +
           tr("%n more corrupt ArtRdm answers from %1 within a second, a host that carries known RDM devices",
              nullptr, count)
               .arg(host);
}

// A translated text has a single %n for its plural form, so the number of hosts is worded by a
// second tr call and inserted as %1. For 40 answers from 12 hosts the inner text carries the 12
// and the outer one the 40.
QString RdmResponseDecoder::corruptHostsText(const QString& timeText, int count, int hosts)
{
    return timeText + QStringLiteral("<br/>") +
           tr("%n corrupt ArtRdm answers per second from %1", nullptr, count)
               .arg(tr("%n hosts", nullptr, hosts));
}

// The count passed in leaves out the first answer of the period, which decode logged in full: of 5
// answers this line speaks of 4 more.
QString RdmResponseDecoder::moreUnexpectedText(const QString& timeText, const QString& uid, int count)
{
    return timeText + QStringLiteral("<br/>") +
           tr("%n more answers with unexpected transaction numbers from %1 within a second", nullptr, count)
               .arg(uid);
}

QString RdmResponseDecoder::unexpectedDevicesText(const QString& timeText, int count, int devices)
{
    return timeText + QStringLiteral("<br/>") +
           tr("%n answers with unexpected transaction numbers per second from %1", nullptr, count)
               .arg(tr("%n devices", nullptr, devices));
}

// As with the unexpected transaction numbers, the first answer already has its own line from
// acceptForeignDestination, so reportCounts passes the number of the others.
QString RdmResponseDecoder::moreForeignText(const QString& timeText, const QString& uid, int count)
{
    return timeText + QStringLiteral("<br/>") +
           tr("%n more answers meant for another controller from %1 within a second", nullptr, count)
               .arg(uid);
}

QString RdmResponseDecoder::foreignDevicesText(const QString& timeText, int count, int devices)
{
    return timeText + QStringLiteral("<br/>") +
           tr("%n answers meant for another controller per second from %1", nullptr, count)
               .arg(tr("%n devices", nullptr, devices));
}

// The counters, their timer and the check for an awaited answer all take their time from here.
// Times from two different clocks must not be mixed in them, or a period or a request's time-out
// would end at the wrong moment. Without device data the monotonic clock stands in.
qint64 RdmResponseDecoder::now() const
{
    return m_deviceData ? m_deviceData->now() : ArtNetDeviceData::monotonicMs();
}

// Returns true when the answer must not be decoded. A good answer leaves at the first check
// without touching the counters. A bad one is counted for its sending host, and it gets a line of
// its own only when it is the host's first in the period and the host carries known devices.
bool RdmResponseDecoder::dropCorrupt(const ArtRdm& packet, const QHostAddress& sender)
{
    const RdmResponse response(packet);
    // The 24 bytes are the start code, the header up to the data length, and nothing of the
    // checksum. A DEVICE_INFO answer with 19 data bytes must state a message length of 43. With a
    // larger data length the decoders would read checksum bytes or what lies behind them as data.
    const bool badLength = response.messageLength() < 24 || response.pdl() != response.messageLength() - 24;
    const int length = packet.RdmPacket[1];
    // The message length counts the start code, but the record begins after it, so the positions
    // shift by one: a message of length 24 has its last header byte at index 22 and its checksum
    // at 23 and 24, high byte first.
    const quint16 carried =
        length >= 2 ? quint16(packet.RdmPacket[length - 1] << 8 | packet.RdmPacket[length]) : 0;
    if (!badLength && carried == rdmChecksum(packet))
        return false;
    // Any host can send corrupt answers, also in the name of a node that carries devices, and in
    // the names of any number of hosts: a line each would bury the log and hold the window's
    // thread. They are counted per host, and past a few hosts a second all in one.
    const qint64 time = now();
    // Periods that have run out are reported before this answer is counted, so the answer goes
    // into the current period and not into a line about an earlier one.
    reportCounts(time);
    RdmAnswerCounts::Count* first = m_corruptCounts.count(sender.toString(), time);
    startCountTimer();
    if (!first)
        return true;
    // reportCounts relies on this flag. When it is set, one answer already has a line and the
    // count is given less one; when it is clear, the whole count is reported. It has to match what
    // is logged below.
    first->firstLogged = m_deviceData && m_deviceData->carriesDevice(sender);
    if (!first->firstLogged)
        return true;
    // The first from a node that carries devices says what is wrong with them.
    if (badLength) {
        // No device has been looked up yet, so the text is built without one and shows the UID as
        // undefined. The qMax keeps the expected length from going negative: a message length of
        // 10 gives 0, not -14.
        emit sendRdmErrorMsg(QStringLiteral("%1%2").arg(
                                 logText(packet.RdmPacket, nullptr),
                                 lengthErrorText(qMax(0, response.messageLength() - 24), response.pdl())),
                             2);
        return true;
    }
    // The lengths were right, so the checksum was the reason to get here. checksumOk computes it
    // again and writes the log line; it returns false, which makes this method return true.
    return !checksumOk(packet);
}

// Counts one answer of a device and tells whether it is the first of the device's period. The
// caller must then log it, because the flag set here makes reportCounts leave that one answer out.
// On false the caller sets m_quiet, and the answer shows up in the number alone.
bool RdmResponseDecoder::countAnswer(RdmAnswerCounts& counts, const RdmDevice* device)
{
    const qint64 time = now();
    reportCounts(time);
    RdmAnswerCounts::Count* first = counts.count(device->uid(), time);
    startCountTimer();
    if (first)
        first->firstLogged = true;
    return first;
}

// Log lines written while one answer is decoded go through here. decode sets m_quiet for the
// length of its own call and restores it on return, so a decoder reports what it finds without
// knowing whether this answer is one of those that are merely counted.
void RdmResponseDecoder::report(const QString& message, uchar level)
{
    if (!m_quiet)
        emit sendRdmErrorMsg(message, level);
}

// A running timer is left alone. Restarting it for each counted answer would push the time-out
// ahead of a steady stream, and the counts would not be reported by the timer while the stream
// lasts.
void RdmResponseDecoder::startCountTimer()
{
    if (!m_countTimer.isActive())
        m_countTimer.start(RdmAnswerCounts::PeriodMs);
}

// Writes one line per finished count, or none when the single answer counted was logged already.
// It is called both before an answer is counted and from the timer, so a finished period is
// reported by whichever comes first.
void RdmResponseDecoder::reportCounts(qint64 time)
{
    const QList<RdmAnswerCounts::Count> corrupt = m_corruptCounts.takeOver(time);
    const QList<RdmAnswerCounts::Count> unexpected = m_unexpectedCounts.takeOver(time);
    const QList<RdmAnswerCounts::Count> foreign = m_foreignCounts.takeOver(time);
    // This runs for each counted answer, and most often a period is still open: leaving here
    // spares formatting the date and time for nothing.
    if (corrupt.isEmpty() && unexpected.isEmpty() && foreign.isEmpty())
        return;
    const QString timeText = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy - hh:mm:ss"));
    for (const RdmAnswerCounts::Count& count : corrupt) {
        // An entry without a sender sums up the hosts that were not counted one by one; its
        // senders field says how many they were. It has to be tested first, as there is no host
        // name to put into the other two texts.
        if (count.sender.isEmpty())
            emit sendRdmErrorMsg(corruptHostsText(timeText, count.answers, count.senders), 2);
        else if (!count.firstLogged)
            emit sendRdmErrorMsg(corruptCountText(timeText, count.sender, count.answers), 2);
        else if (count.answers > 1)
            emit sendRdmErrorMsg(moreCorruptText(timeText, count.sender, count.answers - 1), 2);
    }
    // There is no branch for a first answer that was not logged, as in the loop above: countAnswer
    // marks the first answer of a device as logged whenever it creates a count here or for the
    // foreign answers.
    for (const RdmAnswerCounts::Count& count : unexpected) {
        if (count.sender.isEmpty())
            emit sendRdmErrorMsg(unexpectedDevicesText(timeText, count.answers, count.senders), 1);
        else if (count.answers > 1)
            emit sendRdmErrorMsg(moreUnexpectedText(timeText, count.sender, count.answers - 1), 1);
    }
    for (const RdmAnswerCounts::Count& count : foreign) {
        if (count.sender.isEmpty())
            emit sendRdmErrorMsg(foreignDevicesText(timeText, count.answers, count.senders), 1);
        else if (count.answers > 1)
            emit sendRdmErrorMsg(moreForeignText(timeText, count.sender, count.answers - 1), 1);
    }
}

// Reports what is over and arms the timer for the earliest end among the three kinds of counts.
// When none is left the timer stays off until the next counted answer starts it.
void RdmResponseDecoder::countTimeOut()
{
    const qint64 time = now();
    reportCounts(time);
    // On an injected clock the time is over when the clock says so, not when the timer fires.
    qint64 next = std::numeric_limits<qint64>::max();
    // The largest 64-bit value stands for no open count. Each list that is not empty lowers it to
    // its own end, so afterwards it holds either the earliest end or still the starting value.
    if (!m_corruptCounts.isEmpty())
        next = m_corruptCounts.end();
    if (!m_unexpectedCounts.isEmpty())
        next = qMin(next, m_unexpectedCounts.end());
    if (!m_foreignCounts.isEmpty())
        next = qMin(next, m_foreignCounts.end());
    // The wait is kept between 1 ms and one period. An end that has already passed would give zero
    // or a negative wait, and a clock far behind the timer a very long one; with the upper bound
    // the clock is looked at again at least once a period.
    if (next != std::numeric_limits<qint64>::max())
        m_countTimer.start(int(qBound<qint64>(1, next - time, RdmAnswerCounts::PeriodMs)));
}

// Adds the decoder's own catalogue and the present date and time. The overload below takes both as
// arguments, so its result depends on nothing but what it is given.
QString RdmResponseDecoder::logText(const quint8* message, const RdmDevice* device) const
{
    return logText(m_catalogue, message, device,
                   QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy - hh:mm:ss")));
}

// Builds the opening lines that the log messages share, each ended by a line break tag so that the
// message itself can follow directly. Without a device the UID reads as undefined, and without a
// catalogue the names stay empty while the numbers remain.
QString RdmResponseDecoder::logText(const RdmContainer* catalogue, const quint8* message,
                                    const RdmDevice* device, const QString& timeText)
{
    // Read straight from fixed places in the record, with no look at the lengths: this text is
    // also made for messages that failed their checks, where these bytes may hold anything.
    const quint16 pid = quint16(message[20] << 8 | message[21]);
    const quint8 commandClass = message[19];
    return timeText + QStringLiteral("<br/>") +
           QStringLiteral("UID: %1<br/>").arg(device ? device->uid() : tr("Undefined")) +
           QStringLiteral("PID: 0x%1  ->  %2<br/>")
               .arg(pid, 4, 16, QLatin1Char('0'))
               .arg(catalogue ? catalogue->pidName(pid) : QString()) +
           QStringLiteral("CMD: 0x%1  ->  %2<br/>")
               .arg(commandClass, 2, 16, QLatin1Char('0'))
               .arg(catalogue ? catalogue->commandClassText(commandClass) : QString());
}

// Sums the message as its own length byte delimits it, so the length must be inside the record;
// being one byte, it is 255 at most. dropCorrupt uses the result silently, checksumOk to name the
// expected value in the log.
quint16 RdmResponseDecoder::rdmChecksum(const ArtRdm& packet)
{
    const int length = packet.RdmPacket[1];
    // The start code 0xCC belongs to the sum but is not stored in the record, so the sum starts
    // with it.
    quint16 sum = 0xCC;
    // The start code is one of the bytes the length counts, which leaves length - 1 in the record:
    // for a length of 24 the loop adds indices 0 to 22 and stops before the checksum. For a length
    // of 0 or 1 it does not run and the sum stays 0xCC.
    for (int i = 0; i < length - 1; ++i)
        sum = quint16(sum + packet.RdmPacket[i]);
    // The sum is cut to 16 bits after each addition, which is the modulo 65536 sum that RDM puts
    // at the end of a message.
    return sum;
}

// Compares and, on a mismatch, writes the log line at once, whatever m_quiet says. The caller
// therefore has to decide first whether this answer deserves a line. A message too short for a
// checksum counts as carrying 0, which cannot equal the 0xCC computed for it.
bool RdmResponseDecoder::checksumOk(const ArtRdm& packet)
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
                             .arg(logText(packet.RdmPacket, nullptr))
                             .arg(carried, 4, 16, QLatin1Char(' '))
                             .arg(computed, 4, 16, QLatin1Char(' ')),
                         2);
    return false;
}

// The arguments come in the opposite order to the numbers in the text: the received length fills
// %1 and the expected one %2. A caller that swaps them gets a message that reads well and is
// wrong.
QString RdmResponseDecoder::lengthErrorText(int expected, int received)
{
    return tr("Invalid packet data length %1, expected %2 (max)").arg(received).arg(expected);
}

// Goes through report, so it stays silent for answers that are merely counted. It does not stop
// anything: the callers decide whether to drop the data or, as for SET answers, to go on.
void RdmResponseDecoder::reportLengthError(const RdmResponse& response, RdmDevice* device, int expected)
{
    // A wrong PROXIED_DEVICE_COUNT length has a level of its own.
    const uchar level = response.pid() == Rdm::PidProxiedDeviceCount ? 3 : 2;
    report(QStringLiteral("%1%2").arg(logText(response.packet().RdmPacket, device),
                                      lengthErrorText(expected, response.pdl())),
           level);
}

// For parameters read from fixed positions. Bytes beyond the minimum are accepted and ignored. The
// message still words the minimum as a maximum, since the text is shared with the other length
// checks.
bool RdmResponseDecoder::pdlAtLeast(const RdmResponse& response, RdmDevice* device, int minimum)
{
    if (response.pdl() >= minimum)
        return true;
    reportLengthError(response, device, minimum);
    return false;
}

bool RdmResponseDecoder::pdlExactly(const RdmResponse& response, RdmDevice* device, int length)
{
    if (response.pdl() == length)
        return true;
    reportLengthError(response, device, length);
    return false;
}

// Both bounds are allowed values. Too short an answer is reported with the minimum, too long a one
// with shown, which may differ from maximum: an endpoint label may take 34 bytes with its endpoint
// number, while the message names the 32 characters of the text.
bool RdmResponseDecoder::pdlBetween(const RdmResponse& response, RdmDevice* device, int minimum, int maximum,
                                    int shown)
{
    if (response.pdl() >= minimum && response.pdl() <= maximum)
        return true;
    reportLengthError(response, device, response.pdl() < minimum ? minimum : shown);
    return false;
}

// Takes one received record through the whole chain: the filters, the sender and addressee checks,
// the transaction number, the response type, the decoder of the parameter and the common tail. The
// order matters, because each step relies on the one before: no header field beyond the sub-start
// code and command class is trusted until the lengths and checksum are checked, and the log rate
// is settled before a decoder can report.
void RdmResponseDecoder::decode(const ArtRdm& packet, const QHostAddress& sender)
{
    const RdmResponse response(packet);
    // Requests, discovery answers and other sub-start codes are no answers to this controller.
    if (response.subStartCode() != 0x01 || (!response.isGet() && !response.isSet()))
        return;
    // A message shorter than its header, or whose data length disagrees with its message length,
    // cannot be decoded; a datagram shorter than its message length arrives zero-filled and
    // fails the checksum.
    if (dropCorrupt(packet, sender))
        return;
    // Checked after dropCorrupt, so that corrupt answers are counted and reported even when there
    // is no device registry to decode into.
    if (!m_deviceData)
        return;
    // The registry still keys devices by the text form.
    RdmDevice* device = m_deviceData->device(RdmUid(response.sourceUid()));
    if (!device)
        return;
    // Only the node that carries the device answers for it. The same UID from any other host (one
    // that is no node, another node) would overwrite what the device told, start requests on its
    // behalf and, in numbers, keep the window's thread from everything else.
    if (!sender.isEqual(device->nodeAddress(), QHostAddress::TolerantConversion))
        return;
    // Null when the device holds no sub-device of this number. That is no reason to stop: an
    // answer about supported parameters creates the sub-device, and the other decoders test for
    // it.
    RdmSubDevice* sub = device->subDevice(response.subDevice());

    // An answer meant for another controller answers none of this controller's requests: it
    // leaves the request's own answer to come, and what follows from it is filed as for an
    // answer nobody asked for. Only a DEVICE_INFO answer that the "ignoreDuid" preference takes
    // as this controller's counts as one. Such answers come as often as the other controller asks
    // (or anyone sends them in the node's name): only the first of a device's second is logged,
    // with all its decoding logs, the others are counted.
    const QScopedValueRollback<bool> quiet(m_quiet);
    // An answer counts as foreign by its destination UID alone. The transaction number cannot
    // tell, since another controller numbers its requests in the same range of 0 to 255.
    const bool foreign = RdmUid(response.destinationUid()) != m_requests.controllerUid();
    if (foreign) {
        // Set before acceptForeignDestination, whose first act is to report. The follow-up
        // requests of a foreign answer go to the builder for unsolicited answers, so they are held
        // to its rule and not to that of this controller's own requests.
        m_quiet = !countAnswer(m_foreignCounts, device);
        if (!acceptForeignDestination(response, device, sub, m_requests.forUnsolicitedAnswers()))
            return;
    }
    const bool ours = !foreign || (m_ignoreDuid && response.pid() == Rdm::PidDeviceInfo);
    // The first answer with the number of a request that left for the device and has had no
    // answer yet is that request's, also when it comes after the device's next request has left,
    // until the request times out. Any other answer matches no request sent: it may still say
    // what the device holds, but the requests that follow from it must not crowd out the port's
    // other responders, as anyone can send in the node's name, as often as he likes.
    const quint8 number = response.transactionNumber();
    // The result is kept because markAnswered follows: asked again after it, the same number would
    // count as answered. A device that repeats an answer thus has the first copy treated as the
    // awaited one and the second as unsolicited.
    const bool asked = ours && device->awaitsAnswer(number, now());
    if (asked)
        device->markAnswered(number);
    RdmRequestBuilder& requests = asked ? m_requests : m_requests.forUnsolicitedAnswers();

    const quint8 expected = device->expectedTransactionNumber();
    // Answers that match no request sent come in any number, with a new number each: only the
    // first of a device's second is logged, with all its decoding logs, the others are counted.
    if (response.transactionNumber() != expected) {
        // A foreign answer has its log rate settled by its own counter above, and counting it here
        // as well would report it twice. For the others the short circuit matters: a late answer
        // to a real request is neither counted nor silenced, and its decoding logs appear in full.
        if (!foreign)
            m_quiet = !asked && !countAnswer(m_unexpectedCounts, device);
        if (!m_quiet)
            emit sendRdmErrorMsg(tr("%1Unexpected transaction no %2, expected %3")
                                     .arg(logText(packet.RdmPacket, device))
                                     .arg(response.transactionNumber())
                                     .arg(expected),
                                 1);
        // The reply is noted here as well because the return below skips the common tail. A SET
        // answered with anything but a plain ACK under an unexpected number ends here: its refusal
        // is not shown and its delay is not waited for. GET answers and acknowledged SETs go on to
        // the switch.
        device->replyReceived();
        if (response.isSet() && response.responseType() != RdmResponse::Ack)
            return;
    }

    // Counters of a sub-device not held yet (the supported-parameters chain asks for n + 1
    // before it creates it) live on the root.
    RdmSubDevice* counter = sub ? sub : device;
    // ACK_TIMER is the one case that leaves the timer count standing; the other response types set
    // it to zero. That is what makes AckTimerLimit a limit for answers in a row. In the same way a
    // NACK or a plain ACK ends the row of overflow parts of its PID.
    switch (response.responseType()) {
    case RdmResponse::AckTimer:
        handleAckTimer(response, device, counter, requests);
        return;
    case RdmResponse::NackReason:
        counter->setAckTimerCount(0);
        counter->setOverflowParts(response.pid(), 0);
        handleNack(response, device, requests);
        return;
    case RdmResponse::Ack:
    case RdmResponse::AckOverflow:
        break;
    default:
        // E1.20 knows no other response type: nothing to decode.
        counter->setAckTimerCount(0);
        // The answer still counts as a reply of the device, although its content is not used.
        device->replyReceived();
        return;
    }
    counter->setAckTimerCount(0);

    // True when this is a part of a longer answer and the row is still within its limit; it then
    // stands for both decoding this part and asking for the next. It is false for a plain ACK,
    // which is decoded but needs no further request.
    bool requery = response.isOverflow() && countOverflow(response, device, counter);
    if (!response.isOverflow())
        counter->setOverflowParts(response.pid(), 0);
    // A plain ACK is decoded in any case, an overflow part only within the limit. The body runs
    // only when an overflow part was decoded and its decoder reported that it dropped the data.
    // The count is then set to 17, so that countOverflow turns down whatever part of this row may
    // still arrive.
    if ((!response.isOverflow() || requery) && !decodeAck(response, device, sub, requests) && requery) {
        // The decoder dropped what came so far: the rest of this row is dropped as well.
        counter->setOverflowParts(response.pid(), OverflowLimit + 1);
        requery = false;
    }

    // The common tail.
    device->replyReceived();
    // The received packet is passed along because it names the sub-device and PID to read again.
    // Repeating the GET is how RDM fetches the next part of an overflowing answer.
    if (requery)
        requests.requeryParameter(device, packet);
    // The message count tells how many messages the responder has waiting. Each answer to the
    // request filed here carries a new count, so the queue is read until the device reports zero.
    if (response.messageCount() != 0)
        requests.rdmGetQueuedMessage(device, true);
}

// Tells whether an answer addressed to another controller may still be decoded. What another
// controller reads is equally true for this one, so plain GET answers pass. Overflow parts,
// ACK_TIMER answers and SET answers do not, as they belong to an exchange this controller is not
// part of.
bool RdmResponseDecoder::acceptForeignDestination(const RdmResponse& response, RdmDevice* device,
                                                  RdmSubDevice* sub, RdmRequestBuilder& requests)
{
    report(tr("%1Unexpected DUID, not equal to this controller UID").arg(logText(response.packet().RdmPacket, device)),
           1);
    // The value that was set is not in the answer, and the requested value held here is not the
    // one the other controller sent. Committing it would record something the device may not hold,
    // so the parameter is read back from the device instead.
    if (response.responseType() == RdmResponse::Ack && response.isSet()) {
        // Another controller's SET, or ours answered elsewhere: not taken as done.
        if (response.pid() == Rdm::PidDmxStartAddress && sub)
            sub->setPatchMark(2);
        requests.requeryParameter(device, response.packet());
        return false;
    }
    if (response.responseType() == RdmResponse::Ack && response.isGet()) {
        if (response.pid() != Rdm::PidDeviceInfo)
            return true;
        // DEVICE_INFO sets off the long chain of requests in decodeDeviceInfo, so another
        // controller's answer to it is taken only when the preference allows it.
        return m_ignoreDuid;
    }
    // Reason 0 is the unknown PID of E1.20: the device does not know the parameter, whoever asks.
    // Other reasons depend on the other controller's request and are not recorded. The length is
    // tested first, since u16 would give 0 for missing data as well.
    return response.responseType() == RdmResponse::NackReason && response.pdl() == 2 && response.u16(0) == 0;
}

// The device needs more time. The method holds the device off for the time it named and then files
// a request for its queued message, which is how the real answer is fetched. A wrong data length
// gives no time to wait for, and no poll is filed.
void RdmResponseDecoder::handleAckTimer(const RdmResponse& response, RdmDevice* device, RdmSubDevice* counter,
                                        RdmRequestBuilder& requests)
{
    // The count stops at the limit and does not wrap, so a device that keeps answering ACK_TIMER
    // stays at 15 and is not polled again. The first 14 answers lead to a poll; from the fifteenth
    // on there is only the log line, until another kind of answer resets the count.
    if (counter->ackTimerCount() < AckTimerLimit)
        counter->setAckTimerCount(quint8(counter->ackTimerCount() + 1));
    device->replyReceived();
    if (counter->ackTimerCount() >= AckTimerLimit) {
        report(QStringLiteral("%1%2").arg(
                   logText(response.packet().RdmPacket, device),
                   tr("Unexpected large number of ACK_TIMER count: %1").arg(counter->ackTimerCount())),
               2);
        return;
    }
    if (!pdlExactly(response, device, 2))
        return;
    // The estimated response time counts in tenths of a second. Only this responder waits: the
    // others on its port go on.
    if (m_deviceData)
        m_deviceData->holdOffDevice(device, quint32(response.u16(0)) * 100);
    // Filed after the hold-off is set, so the wait is already in force for this request. A value
    // of 30 holds the device for 3000 ms, and the largest, 65535, gives 6553500 ms, which fits
    // into 32 bits.
    requests.rdmGetQueuedMessage(device, true);
}

// Logs the refusal, keeps it for display on the sub-device and passes a refused SET on as a
// signal. A refused request for supported parameters must in addition carry the sub-device walk
// on, since no answer will do it.
void RdmResponseDecoder::handleNack(const RdmResponse& response, RdmDevice* device,
                                    RdmRequestBuilder& requests)
{
    device->replyReceived();
    if (!pdlExactly(response, device, 2))
        return;
    // The length check before this matters: a NACK without data would otherwise read as reason 0,
    // an unknown PID.
    const quint16 reason = response.u16(0);
    RdmContainer* catalogue = device->catalogue();
    const QString reasonText = catalogue ? catalogue->nackReasonText(reason) : QString::number(reason);
    report(tr("%1Nack with reason: %2").arg(logText(response.packet().RdmPacket, device)).arg(reasonText), 1);
    // Shown where the request was made until the next request to the parameter.
    if (RdmSubDevice* sub = device->subDevice(response.subDevice())) {
        RdmRefusal refusal;
        // The answer carries a response class, while the refusal is recorded under the class of
        // the request it answers.
        refusal.commandClass = response.isSet() ? Rdm::SetCommand : Rdm::GetCommand;
        refusal.reason = reason;
        refusal.reasonText = reasonText;
        sub->setRefusal(response.pid(), refusal);
    }
    // A refused GET ends with the log line and the record above; the signal is for SETs. Its text
    // names the sub-device only when the number is not 0, the root device.
    if (response.isSet()) {
        const QString parameter = catalogue
                                      ? catalogue->pidName(response.pid())
                                      : QStringLiteral("0x%1").arg(response.pid(), 4, 16, QLatin1Char('0'));
        const QString who = response.subDevice() == 0
                                ? device->uid()
                                : tr("%1 sub-device %2").arg(device->uid()).arg(response.subDevice());
        emit setRefused(tr("%1 refused to set %2: %3").arg(who, parameter, reasonText));
    }
    if (response.pid() == Rdm::PidLockState)
        qDebug() << "RdmResponseDecoder::processArtRdm: LOCK_STATE refused, reason" << reason;
    // decodeSupportedParameters asks for sub-device n + 1 when n has answered. If sub-device 3 of
    // 5 refuses, that step would be missing and 4 and 5 would stay unread, so it is made here. The
    // refusing sub-device itself is not created.
    if (response.pid() == Rdm::PidSupportedParameters) {
        const quint16 next = quint16(response.subDevice() + 1);
        // The test against 512 comes first, so that the number is not carried past the last
        // sub-device. A response for 0xFFFF, where next wraps around to 0, is stopped by it as
        // well.
        if (response.subDevice() < MaxSubDevices &&
            (device->pendingSubDeviceCount() > 0 || device->subDevice(next)))
            requests.rdmGetSupportedParameters(device, next, false);
    }
}

// Counts the parts per PID on the given counter and returns whether this one may still be decoded.
// Parts 1 to 16 pass, the seventeenth is logged and dropped. It bounds the loop of an answer that
// never ends, as each accepted part makes decode ask for another.
bool RdmResponseDecoder::countOverflow(const RdmResponse& response, RdmDevice* device, RdmSubDevice* counter)
{
    const int parts = counter->overflowParts(response.pid()) + 1;
    // Stored as 17 at most, which is enough to stay over the limit. A device that goes on sending
    // parts does not make the number grow, and the row stays closed until an answer that is not an
    // overflow part resets it.
    counter->setOverflowParts(response.pid(), qMin(parts, OverflowLimit + 1));
    if (parts <= OverflowLimit)
        return true;
    report(QStringLiteral("%1%2").arg(
               logText(response.packet().RdmPacket, device),
               tr("More than %1 ACK_OVERFLOW parts in a row, data dropped").arg(OverflowLimit)),
           2);
    return false;
}

// ---- the decoders of single parameters ----

struct RdmResponseDecoder::Answer
{
    // Lives on the stack for one decodeAck or decodeSplitterAck call. The table's lambdas capture
    // nothing, as the tables are static and shared by all decoders, so whatever they need of the
    // decoder and the answer reaches them through this struct.
    RdmResponseDecoder& d;
    const RdmResponse& r;
    RdmDevice* device;
    // Null when the sub-device is not held. A lambda may use it without a test after atLeast,
    // exactly or below returned true; the others have to test it themselves.
    RdmSubDevice* sub;
    // The catalogue of the answering device, which may be null. The length helpers do not cover
    // it, so each use needs its own test.
    RdmContainer* catalogue;
    quint16 n;
    // Files what follows from the answer: asked for, or held to the rule for unsolicited answers.
    RdmRequestBuilder& requests;
    // False when the decoder dropped the data: no further ACK_OVERFLOW part is asked for.
    bool kept;

    // The length is tested before the sub-device, so a wrong length is logged even when there is
    // nowhere to store the value. A missing sub-device makes the helpers return false without a
    // message.
    bool atLeast(int minimum) const { return d.pdlAtLeast(r, device, minimum) && sub; }
    bool exactly(int length) const { return d.pdlExactly(r, device, length) && sub; }
    // Below limit; the length error names shown. Texts of 32 characters are the common case.
    bool below(int limit, int shown, int minimum = 0) const
    {
        // The limit itself is excluded: below(33, 32) takes texts of 0 to 32 bytes. A minimum
        // covers fixed fields ahead of the text, as in below(36, 35, 3), which wants the three
        // bytes before a personality's name.
        return d.pdlBetween(r, device, minimum, limit - 1, shown) && sub;
    }
    // Reduces any value but 0 to 1, so that a device answering 0xFF for true is stored like one
    // answering 1.
    quint8 flag(int offset) const { return quint8(r.u8(offset) != 0 ? 1 : 0); }
    // A SET answer carries no data; a wrong length is logged and the value committed all the same.
    void noData() const
    {
        if (r.pdl() != 0)
            d.reportLengthError(r, device, 0);
    }
};

struct RdmResponseDecoder::Row
{
    // One row per parameter. A null decoder means that answers of that class are accepted and
    // nothing is done with them, without a log line.
    Rdm::Pid pid;
    Decode get;
    Decode set;
};

struct RdmResponseDecoder::SplitterRow
{
    // A row holds for one command class; the same PID with the other class does not match and goes
    // on to the general decoders. The decoder is called without a null test, so each row must have
    // one.
    Rdm::Pid pid;
    bool set;
    Decode decode;
};

// Offers the answer to the splitter signals, then the endpoint decoders, then the table, and last
// to the manufacturer's own parameters; the first that claims it ends the search. Returns false
// only when a decoder dropped the data, which tells decode to ask for no further overflow parts.
bool RdmResponseDecoder::decodeAck(const RdmResponse& response, RdmDevice* device, RdmSubDevice* sub,
                                   RdmRequestBuilder& requests)
{
    if (decodeSplitterAck(response, device, requests))
        return true;
    if (decodeEndpoint(response, device, sub, requests))
        return true;
    // Starts as kept, and the URL rows are the ones that write this field. An answer nobody
    // decodes therefore counts as kept, and its overflow parts are asked for up to the limit.
    Answer answer{*this, response, device, sub, device->catalogue(), response.subDevice(), requests, true};
    if (const Row* row = findRow(response.pid())) {
        if (const Decode decode = response.isSet() ? row->set : row->get)
            decode(answer);
    } else if (!response.isSet() && isManufacturerPid(response.pid())) {
        // Only GET answers come here: a SET answer of a custom parameter has no data to store. A
        // PID that is neither in the table nor in the manufacturer range is passed over silently.
        decodeCustomPid(response, device, sub);
    }
    return answer.kept;
}

// The table is built on the first call and used from then on, so its entries must not depend on a
// particular decoder or answer. A new parameter of a common shape can use one of the named
// decoders below; others get their own lambda in the row.
const RdmResponseDecoder::Row* RdmResponseDecoder::findRow(quint16 pid)
{
    using A = Answer;
    // Shared by parameters of one shape.
    const Decode dmxMode = [](A& a) {
        // Scene, delay and hold time take two bytes each and the level one, which makes 7. The
        // fail and startup modes have the same layout, and the PID decides which record is filled.
        if (!a.atLeast(7))
            return;
        const bool fail = a.r.pid() == Rdm::PidDmxFailMode;
        RdmDmxModeInfo* mode = fail ? a.sub->dmxFailModeInfo() : a.sub->dmxStartupModeInfo();
        // A record is created at the first answer and refilled later. The setter is called in both
        // cases, so it must cope with being handed the pointer it already holds.
        if (!mode)
            mode = new RdmDmxModeInfo;
        mode->setScene(a.r.u16(0));
        mode->setDelay(a.r.u16(2));
        mode->setHold(a.r.u16(4));
        mode->setLevel(a.r.u8(6));
        if (fail)
            a.sub->setDmxFailModeInfo(mode);
        else
            a.sub->setDmxStartupModeInfo(mode);
    };
    // A SET acknowledged: what the device now holds is read again, ahead of other requests, so
    // that the record (and every form showing it) follows the device, not what was asked for.
    const Decode reread = [](A& a) { a.requests.requeryParameter(a.device, a.r.packet()); };
    // The SET answer of SENSOR_VALUE carries the values after the reset, as the GET answer does.
    const Decode sensorValue = [](A& a) {
        // One byte names the sensor; four signed 16-bit values follow: present, lowest, highest
        // and recorded. A sensor the sub-device does not hold is ignored, and no sensor is created
        // here.
        if (!a.exactly(9))
            return;
        if (RdmSensor* sensor = a.sub->sensor(a.r.u8(0))) {
            sensor->update(a.r.i16(1), a.r.i16(3), a.r.i16(5), a.r.i16(7));
            qDebug().noquote() << QStringLiteral("%1 sensor %2 / %3 : %4 : %5")
                                      .arg(a.device->uid())
                                      .arg(a.r.u8(0))
                                      .arg(a.r.i16(1))
                                      .arg(a.r.i16(3))
                                      .arg(a.r.i16(5));
        }
    };
    // The one place where kept is written: decodeUrl returns false when the joined text grew too
    // long, and the rest of the overflow row is then not fetched.
    const Decode url = [](A& a) { a.kept = a.d.decodeUrl(a.r, a.device, a.sub); };
    const Decode dimmerGet = [](A& a) { a.d.decodeDimmerGet(a.r, a.device, a.sub, a.requests); };
    const Decode dimmerSet = [](A& a) { a.d.decodeDimmerSet(a.r, a.device, a.sub); };
    // The check is made for its log line alone; there is nothing to store, so its result is not
    // used.
    const Decode noDataAllowed = [](A& a) { a.d.pdlExactly(a.r, a.device, 0); };

    // findRow returns the first match, so a second row for the same PID would not be reached. The
    // first decoder of a row is for GET answers, the second for SET answers.
    static const Row rows[] = {
        // Answered, not kept.
        {Rdm::PidProxiedDevices, nullptr, nullptr},
        {Rdm::PidProxiedDeviceCount, [](A& a) { a.d.pdlExactly(a.r, a.device, 3); }, nullptr},
        {Rdm::PidProductDetailIdList, nullptr, nullptr},

        {Rdm::PidStatusMessages, [](A& a) { a.d.decodeStatusMessages(a.r, a.device, a.requests); }, nullptr},
        {Rdm::PidStatusIdDescription, [](A& a) { a.d.decodeStatusIdDescription(a.r, a.device); }, nullptr},
        {Rdm::PidClearStatusId, nullptr, noDataAllowed},
        {Rdm::PidSupportedParameters, [](A& a) { a.d.decodeSupportedParameters(a.r, a.device, a.requests); },
         nullptr},
        {Rdm::PidParameterDescription, [](A& a) { a.d.decodeParameterDescription(a.r, a.device); }, nullptr},
        {Rdm::PidDeviceInfo, [](A& a) { a.d.decodeDeviceInfo(a.r, a.device, a.sub, a.requests); }, nullptr},
        {Rdm::PidDeviceModelDescription,
         [](A& a) {
             if (a.below(33, 32))
                 a.sub->setModelDescr(a.r.text(0));
         },
         nullptr},
        {Rdm::PidManufacturerLabel,
         [](A& a) {
             if (a.below(33, 32))
                 a.sub->setManufacturer(a.r.text(0));
         },
         nullptr},
        {Rdm::PidDeviceLabel,
         [](A& a) {
             if (a.below(33, 32))
                 a.sub->setLabel(a.r.text(0));
         },
         [](A& a) {
             // The acknowledgement of a SET carries no data, so the value to store is the one that
             // was requested. The other SET decoders that copy a requested value into the record
             // work in the same way.
             if (a.sub)
                 a.sub->setLabel(a.sub->requestedLabel());
         }},
        {Rdm::PidFactoryDefaults,
         [](A& a) {
             if (a.atLeast(1))
                 a.sub->setFactoryDefaults(a.flag(0));
         },
         [](A& a) { a.requests.rdmGetFactDef(a.device, a.n, false); }},
        {Rdm::PidSoftwareVersionLabel,
         [](A& a) {
             if (a.below(33, 32))
                 a.sub->setSwLabel(a.r.text(0));
         },
         nullptr},
        {Rdm::PidBootSoftwareVersionId,
         [](A& a) {
             if (a.atLeast(4))
                 a.sub->setBootVerId(a.r.u32(0));
         },
         nullptr},
        {Rdm::PidBootSoftwareVersionLabel,
         [](A& a) {
             if (a.below(33, 32))
                 a.sub->setBootVerLabel(a.r.text(0));
         },
         nullptr},
        {Rdm::PidManufacturerUrl, url, nullptr},
        {Rdm::PidProductUrl, url, nullptr},
        {Rdm::PidFirmwareUrl, url, nullptr},
        {Rdm::PidSerialNumber,
         [](A& a) {
             if (a.below(232, 32))
                 a.sub->setSerialNumber(a.r.text(0));
         },
         nullptr},
        {Rdm::PidDmxPersonality,
         [](A& a) {
             // The first byte is the personality in use, the second how many there are. The total
             // is stored too, as askPersonalityDescriptions takes its loop count from it.
             if (a.atLeast(2)) {
                 a.sub->setDmxPersonality(a.r.u8(0));
                 a.sub->setDmxPersTot(a.r.u8(1));
             }
         },
         [](A& a) {
             if (!a.sub)
                 return;
             // A new personality changes the footprint and the meaning of the slots, but the
             // acknowledgement tells neither. The footprint comes from the catalogue. The slots
             // are asked for only when the catalogue has none for this personality and has room
             // for the model, so switching back and forth does not read them again.
             const quint8 personality = a.sub->requestedPersonality();
             a.sub->setDmxPersonality(personality);
             if (a.catalogue) {
                 a.sub->setDmxFootprint(
                     a.catalogue->personalityFootprint(a.sub->modelKey(), a.n, personality));
                 if (!a.catalogue->slotInfoMap(a.sub->modelKey(), a.n, personality) &&
                     a.catalogue->hasRoomFor(a.sub->modelKey()))
                     a.requests.rdmGetSlotInfo(a.device, a.n, true);
             }
         }},
        // Every sub-device keeps its own: a rack's channels may each have other modes.
        {Rdm::PidDmxPersonalityDescription,
         [](A& a) {
             // One byte for the personality, two for its footprint and up to 32 characters of name
             // make 3 to 35 bytes. The footprint stored here is what the SET decoder of
             // DMX_PERSONALITY looks up later.
             if (a.below(36, 35, 3) && a.catalogue)
                 a.catalogue->addPersonality(a.sub->modelKey(), a.n, a.r.u8(0), a.r.u16(1), a.r.text(3));
         },
         nullptr},
        {Rdm::PidDmxStartAddress,
         [](A& a) {
             if (a.atLeast(2))
                 a.sub->setDmxStartAddress(a.r.u16(0));
         },
         [](A& a) {
             // A wrong length is logged, but the address is committed all the same: the device has
             // acknowledged the SET, and its answer has no field that could contradict the
             // requested value.
             a.noData();
             if (!a.sub)
                 return;
             a.sub->setDmxStartAddress(a.sub->requestedStartAddress());
             // The mark is read before it is set, so that an acknowledgement that leaves it as it
             // was notes no further edit.
             const int before = a.sub->patchMark();
             a.sub->setPatchMark(1);
             // Only the operator patches a device's start address, and its mark lives in the
             // project's schedule alone: content of theirs that no device reports again.
             if (a.sub->patchMark() != before && a.d.m_deviceData && a.device)
                 a.d.m_deviceData->operatorEdits().note(tr("RDM device %1 patched at DMX address %2")
                                                            .arg(a.device->uid())
                                                            .arg(a.sub->dmxStartAddress()));
         }},
        {Rdm::PidSlotInfo, [](A& a) { a.d.decodeSlotInfo(a.r, a.device, a.sub, a.requests); }, nullptr},
        {Rdm::PidSlotDescription,
         [](A& a) {
             // The answer names the slot but not the personality it belongs to, so the text is
             // filed under the one the sub-device has now. The slot record must exist already;
             // decodeSlotInfo creates it and asks for this text only then.
             if (!a.below(35, 34, 2) || !a.catalogue)
                 return;
             if (RdmSlotInfo* slot =
                     a.catalogue->slotInfo(a.sub->modelKey(), a.n, a.sub->dmxPersonality(), a.r.u16(0)))
                 slot->setDescription(a.r.text(2));
         },
         nullptr},
        {Rdm::PidDefaultSlotValue,
         [](A& a) {
             if (!a.sub || !a.catalogue)
                 return;
             // Each entry is a slot number in two bytes and its value in one. The condition asks
             // for a whole entry, so 8 bytes yield two entries and the last two bytes are ignored.
             for (int offset = 0; offset + 3 <= a.r.pdl(); offset += 3) {
                 if (RdmSlotInfo* slot = a.catalogue->slotInfo(a.sub->modelKey(), a.n,
                                                               a.sub->dmxPersonality(), a.r.u16(offset)))
                     slot->setDefaultValue(a.r.u8(offset + 2));
             }
         },
         nullptr},
        {Rdm::PidDmxBlockAddress,
         [](A& a) {
             // The check is called on the decoder and not through atLeast, because this answer
             // concerns the device as a whole and does not need the sub-device it was addressed
             // to.
             if (!a.d.pdlAtLeast(a.r, a.device, 4))
                 return;
             if (a.r.u16(2) == NoBlockAddress)
                 emit a.d.sendRdmErrorMsg(
                     QStringLiteral("%1%2").arg(
                         a.d.logText(a.r.packet().RdmPacket, a.device),
                         tr("sub-devices are not currently linearly addressed as a contiguous block")),
                     2);
             else
                 a.device->applyDmxBlockAddress(a.r.u16(0), a.r.u16(2));
         },
         noDataAllowed},
        {Rdm::PidDmxFailMode, dmxMode, reread},
        {Rdm::PidDmxStartupMode, dmxMode, reread},
        {Rdm::PidSensorDefinition,
         [](A& a) {
             // 13 bytes of fixed fields and up to 32 characters of text give the 45 of the upper
             // bound. The range values are signed, as a sensor may measure below zero.
             if (!a.below(46, 45, 13) || !a.catalogue)
                 return;
             RdmSensorDefinition* definition =
                 a.catalogue->sensorDefinition(a.sub->modelKey(), a.n, a.r.u8(0));
             // No record is created here. decodeDeviceInfo reports the sensor count to the
             // catalogue before it asks for the definitions, and an answer for a sensor outside
             // what the catalogue keeps is dropped.
             if (!definition)
                 return;
             definition->setType(a.r.u8(1));
             definition->setUnit(a.r.u8(2));
             definition->setPrefix(a.r.u8(3));
             definition->setRangeMin(a.r.i16(4));
             definition->setRangeMax(a.r.i16(6));
             definition->setNormalMin(a.r.i16(8));
             definition->setNormalMax(a.r.i16(10));
             definition->setRecordedValueSupport(a.r.u8(12));
             definition->setDescription(a.r.text(13));
             // QString::arg fills the lowest number still open: the four limits take %1 to %4, the
             // call with two strings fills %5 and %6 together, and the sensor number is left for
             // %7.
             qDebug().noquote() << QStringLiteral("%6 sensor %7: %1 - %2 / %3 - %4 : %5")
                                       .arg(definition->rangeMin())
                                       .arg(definition->rangeMax())
                                       .arg(definition->normalMin())
                                       .arg(definition->normalMax())
                                       .arg(definition->description(), a.device->uid())
                                       .arg(a.r.u8(0));
         },
         nullptr},
        {Rdm::PidSensorValue, sensorValue, sensorValue},
        {Rdm::PidDimmerInfo, dimmerGet, nullptr},
        {Rdm::PidMinimumLevel, dimmerGet, dimmerSet},
        {Rdm::PidMaximumLevel, dimmerGet, dimmerSet},
        {Rdm::PidCurve, dimmerGet, dimmerSet},
        {Rdm::PidCurveDescription,
         [](A& a) {
             // One byte for the curve and up to 32 characters. Like the slot texts, the answer
             // does not name the personality, so the sub-device's present one is used as the key.
             if (a.below(34, 33, 1) && a.catalogue)
                 a.catalogue->addDimmerCurveDescription(a.sub->modelKey(), a.sub->dmxPersonality(), a.r.u8(0),
                                                        a.r.text(1));
         },
         nullptr},
        {Rdm::PidDeviceHours,
         [](A& a) {
             if (a.atLeast(4))
                 a.sub->setDevHours(a.r.u32(0));
         },
         [](A& a) {
             if (a.sub)
                 a.sub->setDevHours(a.sub->requestedDevHours());
         }},
        {Rdm::PidLampHours,
         [](A& a) {
             if (a.atLeast(4))
                 a.sub->setLampHours(a.r.u32(0));
         },
         [](A& a) {
             if (a.sub)
                 a.sub->setLampHours(a.sub->requestedLampHours());
         }},
        {Rdm::PidLampStrikes,
         [](A& a) {
             if (a.atLeast(4))
                 a.sub->setLampStrikes(a.r.u32(0));
         },
         [](A& a) {
             if (a.sub)
                 a.sub->setLampStrikes(a.sub->requestedLampStrikes());
         }},
        {Rdm::PidLampState,
         [](A& a) {
             if (a.atLeast(1))
                 a.sub->setLampState(a.r.u8(0));
         },
         [](A& a) {
             if (a.sub)
                 a.sub->setLampState(a.sub->requestedLampState());
         }},
        {Rdm::PidLampOnMode,
         [](A& a) {
             if (a.atLeast(1))
                 a.sub->setLampOnMode(a.r.u8(0));
         },
         [](A& a) {
             if (a.sub)
                 a.sub->setLampOnMode(a.sub->requestedLampOnMode());
         }},
        {Rdm::PidDevicePowerCycles,
         [](A& a) {
             if (a.atLeast(4))
                 a.sub->setPowerCycles(a.r.u32(0));
         },
         [](A& a) {
             if (a.sub)
                 a.sub->setPowerCycles(a.sub->requestedPowerCycles());
         }},
        // The SET of these is read back: the device may round or refuse a value silently.
        {Rdm::PidDisplayInvert,
         [](A& a) {
             if (a.atLeast(1))
                 a.sub->setDisplayInvert(a.r.u8(0));
         },
         [](A& a) { a.requests.rdmGetDisplayInvert(a.device, a.n, false); }},
        {Rdm::PidDisplayLevel,
         [](A& a) {
             if (a.atLeast(1))
                 a.sub->setDisplayLevel(a.r.u8(0));
         },
         [](A& a) { a.requests.rdmGetDisplayLevel(a.device, a.n, false); }},
        {Rdm::PidPanInvert,
         [](A& a) {
             if (a.atLeast(1))
                 a.sub->setPanInvert(a.flag(0));
         },
         [](A& a) { a.requests.rdmGetPanInvert(a.device, a.n, false); }},
        {Rdm::PidTiltInvert,
         [](A& a) {
             if (a.atLeast(1))
                 a.sub->setTiltInvert(a.flag(0));
         },
         [](A& a) { a.requests.rdmGetTiltInvert(a.device, a.n, false); }},
        {Rdm::PidPanTiltSwap,
         [](A& a) {
             if (a.atLeast(1))
                 a.sub->setPanTiltSwap(a.flag(0));
         },
         [](A& a) { a.requests.rdmGetPanTiltSwap(a.device, a.n, false); }},
        {Rdm::PidLockPin,
         [](A& a) {
             if (a.atLeast(2))
                 a.sub->setLockPin(a.r.u16(0));
         },
         nullptr},
        {Rdm::PidLockState,
         [](A& a) {
             if (!a.exactly(2))
                 return;
             a.sub->setLockState(a.r.u8(0));
             // The descriptions are requested when setLockStateCount returns true, not with each
             // answer. The states are numbered from 1, and the int counter gets past 255, where an
             // 8-bit one would wrap around and the loop would not end.
             if (a.catalogue && a.catalogue->setLockStateCount(a.sub->modelKey(), a.r.u8(1))) {
                 for (int state = 1; state <= a.r.u8(1); ++state)
                     a.requests.rdmGetLockStateDescr(uchar(state), a.device, a.n, true);
             }
         },
         [](A& a) {
             if (a.sub)
                 a.sub->setLockState(a.sub->requestedLockState());
         }},
        {Rdm::PidLockStateDescription,
         [](A& a) {
             if (a.below(34, 33, 1) && a.catalogue)
                 a.catalogue->addLockStateDescription(a.sub->modelKey(), a.r.u8(0), a.r.text(1));
         },
         nullptr},
        {Rdm::PidShippingLock,
         [](A& a) {
             if (a.atLeast(1))
                 a.sub->setShippingLock(a.r.u8(0));
         },
         [](A& a) {
             if (a.sub)
                 a.sub->setShippingLock(a.sub->requestedShippingLock());
         }},
        {Rdm::PidDeviceUnitNumber,
         [](A& a) {
             if (a.atLeast(4))
                 a.sub->setFixtureId(a.r.u32(0));
         },
         [](A& a) {
             if (a.sub)
                 a.sub->setFixtureId(a.sub->requestedUnitNumber());
         }},
        {Rdm::PidListInterfaces,
         [](A& a) {
             if (!a.sub)
                 return;
             // An entry is the interface id in four bytes and its hardware type in two. A known
             // interface keeps its record, and with it the label read before; only its type is
             // renewed. Interfaces missing from the list are not removed here.
             for (int offset = 0; offset + 6 <= a.r.pdl(); offset += 6) {
                 const quint32 id = a.r.u32(offset);
                 RdmNetworkInterface* record = a.sub->networkInterface(id);
                 if (record)
                     record->setHardwareType(a.r.u16(offset + 4));
                 else
                     record = new RdmNetworkInterface(id, a.r.u16(offset + 4));
                 a.sub->addNetworkInterface(id, record);
             }
         },
         nullptr},
        {Rdm::PidInterfaceLabel,
         [](A& a) {
             if (!a.below(37, 36, 4))
                 return;
             // Four bytes of id precede the text. A label for an interface that no list has named
             // yet is dropped, as there is no hardware type to create a record with.
             if (RdmNetworkInterface* record = a.sub->networkInterface(a.r.u32(0))) {
                 record->setLabel(a.r.text(4));
                 a.sub->addNetworkInterface(a.r.u32(0), record);
             }
         },
         nullptr},
        // Checked, not kept.
        {Rdm::PidInterfaceHardwareAddressType1, [](A& a) { a.d.pdlBetween(a.r, a.device, 0, 10, 10); },
         nullptr},
        {Rdm::PidIdentifyDevice,
         [](A& a) {
             if (a.atLeast(1))
                 a.sub->setIdentify(a.flag(0));
         },
         [](A& a) {
             if (a.sub)
                 a.sub->setIdentify(a.sub->requestedIdentify());
         }},
        {Rdm::PidPowerState,
         [](A& a) {
             if (a.atLeast(1))
                 a.sub->setPowerState(a.r.u8(0));
         },
         [](A& a) {
             if (a.sub)
                 a.sub->setPowerState(a.sub->requestedPowerState());
         }},
        {Rdm::PidPerformSelfTest,
         [](A& a) {
             if (a.atLeast(1))
                 a.sub->setSelfTest(a.flag(0));
         },
         nullptr},
        {Rdm::PidIdentifyMode,
         [](A& a) {
             if (a.atLeast(1))
                 a.sub->setIdentifyMode(a.r.u8(0));
         },
         [](A& a) {
             if (a.sub)
                 a.sub->setIdentifyMode(a.sub->requestedIdentifyMode());
         }},
        {Rdm::PidPresetInfo,
         [](A& a) {
             // Six flag bytes and thirteen 16-bit values make 6 + 26 = 32 bytes. All of them are
             // read from fixed positions, so no other length is accepted.
             if (!a.exactly(32))
                 return;
             const RdmResponse& r = a.r;
             RdmPresetInfo* preset = a.sub->presetInfo() ? a.sub->presetInfo() : new RdmPresetInfo;
             preset->setLevelFieldSupported(r.u8(0) != 0);
             preset->setPresetSequenceSupported(r.u8(1) != 0);
             preset->setSplitTimesSupported(r.u8(2) != 0);
             preset->setFailInfiniteDelaySupported(r.u8(3) != 0);
             preset->setFailInfiniteHoldSupported(r.u8(4) != 0);
             preset->setStartupInfiniteHoldSupported(r.u8(5) != 0);
             preset->setMaxSceneNumber(r.u16(6));
             preset->setMinFadeTime(r.u16(8));
             preset->setMaxFadeTime(r.u16(10));
             preset->setMinWaitTime(r.u16(12));
             preset->setMaxWaitTime(r.u16(14));
             preset->setMinFailDelayTime(r.u16(16));
             preset->setMaxFailDelayTime(r.u16(18));
             preset->setMinFailHoldTime(r.u16(20));
             preset->setMaxFailHoldTime(r.u16(22));
             preset->setMinStartupDelayTime(r.u16(24));
             preset->setMaxStartupDelayTime(r.u16(26));
             preset->setMinStartupHoldTime(r.u16(28));
             preset->setMaxStartupHoldTime(r.u16(30));
             a.sub->setPresetInfo(preset);
         },
         nullptr},
        {Rdm::PidIdentifyTimeout,
         [](A& a) {
             if (a.atLeast(2))
                 a.sub->setIdentifyTimeout(a.r.u16(0));
         },
         [](A& a) {
             a.noData();
             if (a.sub)
                 a.sub->setIdentifyTimeout(a.sub->requestedIdentifyTimeout());
         }},
    };
    for (const Row& row : rows) {
        if (row.pid == pid)
            return &row;
    }
    // No row means one of two things to decodeAck: a manufacturer's own parameter, tried next when
    // this is a GET answer, or one to be ignored.
    return nullptr;
}

// The search compares the command class as well as the PID, because a row here is an event and not
// a value: the acknowledgement of a SET must not be signalled for a GET of the same PID.
const RdmResponseDecoder::SplitterRow* RdmResponseDecoder::findSplitterRow(quint16 pid, bool set)
{
    using A = Answer;
    static const SplitterRow rows[] = {
        {Rdm::PidRideRororRecallPreset, true, [](A& a) { emit a.d.rideRororTestRcallPresetAck(a.device); }},
        {Rdm::PidRideRororPushedButton, false,
         [](A& a) {
             // Checked directly on the decoder, as the splitter signals carry the device and need
             // no sub-device. On a wrong length no signal is sent and the length is logged.
             if (a.d.pdlExactly(a.r, a.device, 2))
                 emit a.d.rideRororPushedButtonAck(a.r.u16(0), a.device);
         }},
        {Rdm::PidRideRororCurrentButton, false,
         [](A& a) {
             if (a.d.pdlExactly(a.r, a.device, 2))
                 emit a.d.rideRororCurrentButtonAck(a.r.u16(0), a.device);
         }},
        {Rdm::PidRideRororLedColour, true, [](A& a) { emit a.d.rideRororLedColourAck(a.device); }},
        {Rdm::PidRideRororEnableTestMode, true, [](A& a) { emit a.d.rideRororTestModeEnableAck(a.device); }},
        {Rdm::PidRideRororUpgradeApply, true, [](A& a) { emit a.d.rideRororUpgradeApply(a.device); }},
        {Rdm::PidRideRororUpgradeChecksum, true,
         [](A& a) {
             if (a.d.pdlExactly(a.r, a.device, 1))
                 emit a.d.rideRororUpgradeChecksumAck(a.r.u8(0), a.device);
         }},
        {Rdm::PidRideRororUpgradeData, true, [](A& a) { emit a.d.rideRororUpgradeDataAck(a.device); }},
        {Rdm::PidRideRororUpgradeStartProcedure, true,
         [](A& a) {
             if (a.d.pdlExactly(a.r, a.device, 2))
                 emit a.d.rideRororUpgradeStartProcedureAck(a.r.u16(0), a.device);
         }},
    };
    for (const SplitterRow& row : rows) {
        if (row.pid == pid && row.set == set)
            return &row;
    }
    return nullptr;
}

// Turns acknowledgements of this manufacturer's own splitters into signals. Returning false hands
// the answer to the general decoders, so a custom parameter without a row here can still be stored
// by decodeCustomPid.
bool RdmResponseDecoder::decodeSplitterAck(const RdmResponse& r, RdmDevice* device,
                                           RdmRequestBuilder& requests)
{
    // Manufacturer PIDs mean different things on devices of different makers, so the table must
    // not be searched for a device of another one.
    if (!device->isOwnManufacturer())
        return false;
    const SplitterRow* row = findSplitterRow(r.pid(), r.isSet());
    if (!row)
        return false;
    Answer answer{*this,         r,        device, device->subDevice(r.subDevice()), device->catalogue(),
                  r.subDevice(), requests, true};
    row->decode(answer);
    // The answer is claimed even when its length was wrong and no signal was sent; it must not be
    // tried again as a custom parameter.
    return true;
}

// Joins a URL from the parts of an overflowing answer. Each part is appended to the pieces held on
// the sub-device for that URL, and the final plain ACK moves the whole text into the URL itself.
// False is returned only when the text grew over MaxUrlLength.
bool RdmResponseDecoder::decodeUrl(const RdmResponse& r, RdmDevice* device, RdmSubDevice* sub)
{
    if (r.pdl() > 231) {
        reportLengthError(r, device, 239);
        return true;
    }
    if (!sub)
        return true;
    const quint16 pid = r.pid();
    // The three URLs gather their pieces separately, so the parts of one may arrive between those
    // of another without being mixed. The PID selects the store here, in keep and for the final
    // value.
    const QString pieces = pid == Rdm::PidManufacturerUrl ? sub->manUrlPieces()
                           : pid == Rdm::PidProductUrl    ? sub->prodUrlPieces()
                                                          : sub->firmUrlPieces();
    const auto keep = [&](const QString& text) {
        if (pid == Rdm::PidManufacturerUrl)
            sub->setManUrlPieces(text);
        else if (pid == Rdm::PidProductUrl)
            sub->setProdUrlPieces(text);
        else
            sub->setFirmUrlPieces(text);
    };
    if (r.pdl() <= 1) {
        keep(QString());
        return true;
    }
    const QString url = pieces + r.text(0);
    // The pieces are cleared before leaving, so that a later reading starts from an empty text and
    // does not hit the limit again at once. The URL held so far stays as it is.
    if (url.size() > MaxUrlLength) {
        keep(QString());
        report(QStringLiteral("%1%2").arg(logText(r.packet().RdmPacket, device),
                                          tr("URL longer than %1 characters, dropped").arg(MaxUrlLength)),
               2);
        return false;
    }
    // More is to come, so the text is only put aside; decode asks for the next part because true
    // is returned. The URL shown does not change until the last part is in.
    if (r.isOverflow()) {
        keep(url);
        return true;
    }
    // Cleared before the URL is set: the next reading of the same URL would otherwise append to
    // the old text and double it.
    keep(QString());
    if (pid == Rdm::PidManufacturerUrl)
        sub->setManUrl(url);
    else if (pid == Rdm::PidProductUrl)
        sub->setProdUrl(url);
    else
        sub->setFirmUrl(url);
    return true;
}

void RdmResponseDecoder::decodeStatusMessages(const RdmResponse& r, RdmDevice* device,
                                              RdmRequestBuilder& requests)
{
    // Whole records are counted; bytes left over at the end are ignored without a message. An
    // answer without data gives zero records and does nothing.
    const int count = r.pdl() / StatusMessageSize;
    if (count > MaxStatusMessages) {
        reportLengthError(r, device, MaxStatusMessages * StatusMessageSize);
        return;
    }
    RdmContainer* catalogue = device->catalogue();
    for (int i = 0; i < count; ++i) {
        const int offset = i * StatusMessageSize;
        const quint16 id = r.u16(offset + 3);
        // The new record is handed to the device, and this method keeps no pointer to it. The
        // transaction number goes along with each record of the answer.
        device->addStatusMessage(new RdmStatusMessage(r.u16(offset), r.u8(offset + 2), id, r.i16(offset + 5),
                                                      r.i16(offset + 7), r.transactionNumber()));
        // The text of a status id is the same for all devices of a model, so it is requested only
        // while the catalogue lacks it and has room for the model.
        if (catalogue && !catalogue->hasStatusIdDescription(device->modelKey(), id) &&
            catalogue->hasRoomFor(device->modelKey()))
            requests.rdmGetStatusIdDescription(device, id, true);
    }
}

void RdmResponseDecoder::decodeStatusIdDescription(const RdmResponse& r, RdmDevice* device)
{
    if (!pdlBetween(r, device, 0, 32, 32))
        return;
    // The answer carries only the text: the id is the one its request asked for.
    const quint16 id = device->takeStatusIdOfTransaction(r.transactionNumber());
    // Id 0 stands for no matching request. Without its request the text cannot be assigned to an
    // id, so it is logged and dropped.
    if (id == 0) {
        report(tr("%1Status id description that no request asked for")
                   .arg(logText(r.packet().RdmPacket, device)),
               1);
        return;
    }
    RdmContainer* catalogue = device->catalogue();
    if (catalogue && !catalogue->hasStatusIdDescription(device->modelKey(), id))
        catalogue->addStatusIdDescription(device->modelKey(), id, r.text(0));
}

// Files the list of PIDs a device or sub-device supports and drives the search for sub-devices:
// each answer from sub-device n creates it and asks n + 1. For the root, number 0, the walk is
// started by decodeDeviceInfo and not here.
void RdmResponseDecoder::decodeSupportedParameters(const RdmResponse& r, RdmDevice* device,
                                                   RdmRequestBuilder& requests)
{
    const quint16 n = r.subDevice();
    // Numbers above 512 name no single sub-device, and creating one for such an answer would add a
    // record no device has.
    if (n > MaxSubDevices)
        return;
    if (n != 0) {
        // The sub-devices are found one after another: create this one, ask for the next one
        // while any remain (or are held from a project), then read this one. The walk goes to the
        // tail of the port's queue: a responder with hundreds of sub-devices would otherwise keep
        // every other responder on its port waiting until its last sub-device was read.
        if (!device->subDevice(n))
            device->createSubDevice(n);
        // The next number is worked out after this sub-device exists, as its creation can change
        // how many are pending. With 3 sub-devices the answers of 1 and 2 ask for 2 and 3; the
        // walk ends when none is pending and no further one is held.
        const quint16 next = quint16(n + 1);
        if (n < MaxSubDevices && (device->pendingSubDeviceCount() > 0 || device->subDevice(next)))
            requests.rdmGetSupportedParameters(device, next, false);
        // Every sub-device answers DEVICE_INFO, whether or not its supported list names it
        // (E1.20 leaves the required PIDs out): no PID filter.
        requests.fileRequest(device, n, Rdm::GetCommand, Rdm::PidDeviceInfo, {}, false, false);
    }
    if (RdmContainer* catalogue = device->catalogue()) {
        const quint64 key = device->modelKey();
        // Called before the loop, so that a model whose list is empty has an entry too.
        catalogue->ensureSupportedParams(key);
        for (int offset = 0; offset + 2 <= r.pdl(); offset += 2) {
            const quint16 pid = r.u16(offset);
            // Entries from sub-devices carry the SubDeviceEntry mark within the same list, which
            // keeps a PID that only a sub-device supports apart from one the root supports.
            catalogue->addSupportedParam(key, n != 0 ? (RdmContainer::SubDeviceEntry | pid) : pid);
            // Asked for only when the catalogue keeps the record the answer fills.
            if (isManufacturerPid(pid) && catalogue->addParamDescription(key, pid))
                requests.rdmGetParameterDesciption(pid, device, 0, false);
        }
    }
    // Filed after the list has gone into the catalogue, because the request filter looks there to
    // decide which optional requests may leave.
    requests.rdmGetDefaultInfo(device, n, n == 0);
}

// Fills the record that decodeSupportedParameters created when it found the PID in the list. It
// creates none itself, so a description nobody asked for is logged and dropped.
void RdmResponseDecoder::decodeParameterDescription(const RdmResponse& r, RdmDevice* device)
{
    // 20 bytes of fixed fields and up to 32 characters of text. The PID described is in the data;
    // the PID in the header is that of the description request.
    if (!pdlBetween(r, device, 20, 52, 52))
        return;
    const quint16 pid = r.u16(0);
    if (!isManufacturerPid(pid))
        return;
    RdmContainer* catalogue = device->catalogue();
    RdmParamDescription* description =
        catalogue ? catalogue->paramDescription(device->modelKey(), pid) : nullptr;
    if (!description) {
        report(tr("%1Received Parameter description of unknown PID: %2")
                   .arg(logText(r.packet().RdmPacket, device))
                   .arg(pid),
               1);
        return;
    }
    description->setPdlSize(r.u8(2));
    description->setDataType(r.u8(3));
    description->setCmdClass(r.u8(4));
    description->setType(r.u8(5));
    description->setUnit(r.u8(6));
    description->setPrefix(r.u8(7));
    // The type was stored a few lines above and is read back from the record. For type 1 the
    // limits in the answer are not used; the range is fixed at 0 to 1 with a default of 0.
    if (description->dataType() == 1) {
        description->setMin(0);
        description->setMax(1);
        description->setDefaultValue(0);
    } else {
        description->setMin(r.i32(8));
        description->setMax(r.i32(12));
        description->setDefaultValue(r.i32(16));
    }
    // With exactly 20 bytes there is no text, and a description held from before is left alone
    // instead of being emptied.
    if (r.pdl() > 20)
        description->setDescr(r.text(20));
    description->debugDump();
    // Comes last, so that whoever is told finds the record complete.
    catalogue->announceParamDescription(device->modelKey(), pid);
}

// The centre of reading a device: it stores the basic data and files the requests for everything
// else, for the root as well as for each sub-device. On a wrong length nothing is stored and none
// of these requests is filed.
void RdmResponseDecoder::decodeDeviceInfo(const RdmResponse& r, RdmDevice* device, RdmSubDevice* sub,
                                          RdmRequestBuilder& requests)
{
    if (!pdlExactly(r, device, 19) || !sub)
        return;
    const quint16 n = r.subDevice();
    sub->setRdmProtocolVersion(r.u16(0));
    sub->setModelId(r.u16(2));
    sub->setProductCategory(r.u16(4));
    sub->setSoftwareVersionId(r.u32(6));
    sub->setDmxFootprint(r.u16(10));
    sub->setDmxPersonality(r.u8(12));
    sub->setDmxPersTot(r.u8(13));
    sub->setDmxStartAddress(r.u16(14));
    sub->setSensorCount(r.u8(18));
    // The key is derived anew after the fields above are set and before it is read below. The
    // catalogue lookups that follow would otherwise use the key of the model as it was known
    // before this answer.
    sub->updateModelKey();

    RdmContainer* catalogue = device->catalogue();
    const quint64 key = sub->modelKey();
    const quint8 sensors = r.u8(18);
    // True when the catalogue wants the definitions read. The count is passed on before the loop,
    // so the records the loop looks up can exist by then.
    const bool newDefinitions = catalogue && catalogue->setSensorCount(key, n, sensors);
    // The values are asked for with each DEVICE_INFO, the definitions only when the catalogue
    // needs them. Each definition request is filed ahead of the value request of the same sensor,
    // and each sensor held is linked to its definition again, as the model key may have changed.
    for (int i = 0; i < sensors; ++i) {
        if (newDefinitions)
            requests.rdmGetSensDef(uchar(i), device, n, false);
        if (RdmSensor* sensor = sub->sensor(quint8(i)))
            sensor->setDefinition(catalogue ? catalogue->sensorDefinition(key, n, quint16(i)) : nullptr);
        requests.rdmGetSensVal(uchar(i), device, n, false);
    }

    // The dimmer's limits are asked for before its levels and curve, because decodeDimmerGet drops
    // those three while no dimmer record exists. Changing this order could lose the first reading.
    requests.rdmGetDimmerInfo(device, n, false);
    requests.rdmGetDimmerMinLevel(device, n, false);
    requests.rdmGetDimmerMaxLevel(device, n, false);
    requests.rdmGetDimmerCurve(device, n, false);
    requests.rdmGetLockState(device, n, false);
    requests.rdmGetDmxFailMode(device, n, false);
    requests.rdmGetDmxStartUpMode(device, n, false);
    requests.rdmGetPresetInfo(device, n, false);
    requests.rdmGetLockPin(device, n, false);
    requests.rdmGetEndpointList(device, n, false);
    requests.rdmGetDevUnitNumber(device, n, false);
    // What the catalogue holds of a model is asked for once; nothing for a model it does not keep.
    if (!catalogue || (!catalogue->slotInfoMap(key, n, sub->dmxPersonality()) && catalogue->hasRoomFor(key)))
        requests.rdmGetSlotInfo(device, n, false);
    // A sub-device's default information was asked for with its SUPPORTED_PARAMETERS answer,
    // before this count was known; the device's own follows its SUPPORTED_PARAMETERS, asked for
    // below when the catalogue does not know the model yet.
    if (n != 0 || (catalogue && catalogue->hasSupportedParams(key)))
        askPersonalityDescriptions(device, sub, n, requests);
    // A sub-device is finished here. What follows concerns the root alone: the number of
    // sub-devices, the walk through them and the values read from the device itself.
    if (n != 0)
        return;

    quint16 subDevices = r.u16(16);
    // E1.20 allows 512 at most. A device claiming 600 is logged and treated as having 512, which
    // also keeps the walk in line with the limit in decodeSupportedParameters.
    if (subDevices > MaxSubDevices) {
        report(QStringLiteral("%1%2").arg(
                   logText(r.packet().RdmPacket, device),
                   tr("Sub-device count %1 above %2, taken as %2").arg(subDevices).arg(MaxSubDevices)),
               2);
        subDevices = MaxSubDevices;
    }
    // The same total again keeps what is held and what is still to be found.
    if (subDevices != device->subDeviceCount())
        device->setSubDeviceCount(subDevices);
    // The sub-device walk queues behind what the other responders on the port wait for.
    if (device->subDeviceCount() > 0)
        requests.rdmGetSupportedParameters(device, 1, false);
    // Asked for also when the catalogue keeps no descriptions of the model: without the list the
    // request filter lets none of the device's optional requests leave.
    if (!catalogue || (!catalogue->hasSupportedParams(key) && catalogue->hasRoomForSupportedParams(key)))
        requests.rdmGetSupportedParameters(device, 0, true);
    // Filed without looking at what the device supports; the request filter holds back optional
    // ones that its list does not name. These are values of the single device, not of the model,
    // so the catalogue cannot spare them.
    requests.rdmGetDevLabel(device, 0, false);
    requests.rdmGetDevHours(device, 0, false);
    requests.rdmGetLampHours(device, 0, false);
    requests.rdmGetLampStrikes(device, 0, false);
    requests.rdmGetLampState(device, 0, false);
    requests.rdmGetLampOnMode(device, 0, false);
    requests.rdmGetIdentifyDevice(device, 0, false);
    requests.rdmGetIdentifyMode(device, 0, false);
    requests.rdmGetIdentifyTimeout(device, 0, false);
    requests.rdmGetDevPowerCycles(device, 0, false);
    requests.rdmGetPowerState(device, 0, false);
    requests.rdmGetDisplayInvert(device, 0, false);
    requests.rdmGetDisplayLevel(device, 0, false);
    requests.rdmGetPanInvert(device, 0, false);
    requests.rdmGetTiltInvert(device, 0, false);
    requests.rdmGetFactDef(device, 0, false);
    requests.rdmGetShippingLock(device, 0, false);
    requests.rdmGetStatusMessages(device, Rdm::StatusGetLastMessage, false);
}

// Requests the names of the personalities the catalogue does not have yet. The total must be
// known, so nothing happens while it is 0, and nothing is noted as asked then either: a later call
// with the real count still goes through.
void RdmResponseDecoder::askPersonalityDescriptions(RdmDevice* device, RdmSubDevice* sub, quint16 n,
                                                    RdmRequestBuilder& requests)
{
    RdmContainer* catalogue = device->catalogue();
    const quint8 count = sub->dmxPersTot();
    // Asked once per count, whichever of DEVICE_INFO and the default information comes first.
    if (!catalogue || count == 0 || sub->personalityDescriptionsAsked() == count ||
        !catalogue->hasRoomFor(sub->modelKey()))
        return;
    // Stores the count and not a plain flag, so that a device reporting a different total is asked
    // again, while repeated answers with the same total file nothing.
    sub->setPersonalityDescriptionsAsked(count);
    // The counter is an int on purpose of the comparison: with 255 personalities an 8-bit counter
    // would wrap to 0 and the loop would not end.
    for (int personality = 1; personality <= count; ++personality) {
        if (catalogue->personalityName(sub->modelKey(), n, quint8(personality)).isEmpty())
            requests.rdmGetDmxPersDescr(uchar(personality), device, n, false);
    }
}

// Creates the slot records of the personality in use and asks for the text of each slot the
// catalogue accepted. An answer may be one part of several; each part adds its own slots.
void RdmResponseDecoder::decodeSlotInfo(const RdmResponse& r, RdmDevice* device, RdmSubDevice* sub,
                                        RdmRequestBuilder& requests)
{
    RdmContainer* catalogue = device->catalogue();
    if (!sub || !catalogue)
        return;
    const quint16 n = r.subDevice();
    // A slot takes 5 bytes: its number in two, its type in one and its label id or primary slot in
    // two. An incomplete entry at the end is ignored.
    for (int offset = 0; offset + 5 <= r.pdl(); offset += 5) {
        const quint16 slot = r.u16(offset);
        // The new record is handed over with the call and not touched afterwards. The result tells
        // whether a description is worth asking for; the PID's later answer looks the record up
        // again by model, sub-device, personality and slot.
        if (catalogue->addSlotInfo(sub->modelKey(), n, sub->dmxPersonality(), slot,
                                   new RdmSlotInfo(r.u8(offset + 2), r.u16(offset + 3))))
            requests.rdmGetSlotDescription(slot, device, n, false);
    }
    // The default values go into the slot records: none kept, none asked for.
    if (!r.isOverflow() && catalogue->slotInfoMap(sub->modelKey(), n, sub->dmxPersonality()))
        requests.rdmGetDefaultSlotValue(device, n, false);
}

// Decodes the four dimmer parameters into one shared record. DIMMER_INFO creates it with the
// limits; the minimum level, maximum level and curve only fill in what exists and are dropped when
// they come before it.
void RdmResponseDecoder::decodeDimmerGet(const RdmResponse& r, RdmDevice* device, RdmSubDevice* sub,
                                         RdmRequestBuilder& requests)
{
    if (r.pid() == Rdm::PidDimmerInfo) {
        if (!pdlBetween(r, device, 8, 11, 11) || !sub)
            return;
        RdmDimmerInfo* dimmer = sub->dimmerInfo() ? sub->dimmerInfo() : new RdmDimmerInfo;
        dimmer->setMinLvlLowLim(r.u16(0));
        dimmer->setMinLvlUpLim(r.u16(2));
        dimmer->setMaxLvlLowLim(r.u16(4));
        dimmer->setMaxLvlUpLim(r.u16(6));
        // The first 8 bytes hold the four limits and are enough. The resolution and the split
        // support are read when the full 11 bytes are there. Byte 8 is not read: the number of
        // curves is taken from the CURVE answer.
        if (r.pdl() >= 11) {
            dimmer->setLevelResolution(r.u8(9));
            dimmer->setMinLvlSplitSup(r.u8(10));
        }
        sub->setDimmerInfo(dimmer);
        return;
    }
    // The minimum level has two 16-bit levels and one byte for the behaviour below it, 5 in all.
    // The maximum level is one 16-bit value, and the curve a byte for its number and one for how
    // many there are, 2 each.
    const int length = r.pid() == Rdm::PidMinimumLevel ? 5 : 2;
    if (!pdlExactly(r, device, length) || !sub || !sub->dimmerInfo())
        return;
    RdmDimmerInfo* dimmer = sub->dimmerInfo();
    if (r.pid() == Rdm::PidMinimumLevel) {
        dimmer->setMinLevelIncreasing(r.u16(0));
        dimmer->setMinLevelDecreasing(r.u16(2));
        dimmer->setOnBelowMin(r.u8(4));
    } else if (r.pid() == Rdm::PidMaximumLevel) {
        dimmer->setMaxLevel(r.u16(0));
    } else {
        dimmer->setCurveId(r.u8(0));
        RdmContainer* catalogue = device->catalogue();
        // The descriptions are asked for when the catalogue says the count calls for it, and are
        // numbered from 1. For a count of 4 the curves 1 to 4 are requested.
        if (catalogue && catalogue->setDimmerCurveCount(sub->modelKey(), sub->dmxPersonality(), r.u8(1))) {
            for (int curve = 1; curve <= r.u8(1); ++curve)
                requests.rdmGetDimmerCurveDescr(uchar(curve), device, r.subDevice(), true);
        }
    }
    // Reached only when the length was right and a record exists, so the mark stands for a value
    // really taken from the device.
    sub->markValueRead(r.pid());
    sub->setDimmerInfo(dimmer);
}

// Commits the requested values after an acknowledged SET, for the three dimmer parameters that can
// be set. A wrong length is logged and does not prevent it. Without a dimmer record there are no
// requested values, and nothing is done.
void RdmResponseDecoder::decodeDimmerSet(const RdmResponse& r, RdmDevice* device, RdmSubDevice* sub)
{
    if (r.pdl() != 0)
        reportLengthError(r, device, 0);
    RdmDimmerInfo* dimmer = sub ? sub->dimmerInfo() : nullptr;
    if (!dimmer)
        return;
    if (r.pid() == Rdm::PidMinimumLevel) {
        // The SET carried all three values: the acknowledgement commits what was sent.
        if (!dimmer->minLevelPending())
            return;
        dimmer->setMinLevelIncreasing(dimmer->requestedMinLevelIncreasing());
        dimmer->setMinLevelDecreasing(dimmer->requestedMinLevelDecreasing());
        dimmer->setOnBelowMin(dimmer->requestedOnBelowMin());
        // Cleared after the commit, so that a repeated acknowledgement does not write the same
        // values over something read from the device in the meantime.
        dimmer->setMinLevelPending(false);
    } else if (r.pid() == Rdm::PidMaximumLevel) {
        dimmer->setMaxLevel(dimmer->requestedMaxLevel());
    } else {
        dimmer->setCurveId(dimmer->requestedCurveId());
    }
    sub->markValueRead(r.pid());
    sub->setDimmerInfo(dimmer);
}

// Handles the parameters of the splitter and gateway endpoints. Two sets of PIDs exist, and draft
// tells which one the answer uses, as some layouts differ. Returns false only when the PID is no
// endpoint parameter; otherwise the answer is claimed, even if it was dropped for its length.
bool RdmResponseDecoder::decodeEndpoint(const RdmResponse& r, RdmDevice* device, RdmSubDevice* sub,
                                        RdmRequestBuilder& requests)
{
    bool draft = false;
    const EndpointParameter parameter = RdmEndpointPids::parameterOf(r.pid(), &draft);
    if (parameter == EndpointParameter::None)
        return false;
    const quint16 n = r.subDevice();
    RdmContainer* catalogue = device->catalogue();
    const bool set = r.isSet();
    // The endpoint named by data bytes 0-1; nothing happens without it.
    const auto endpoint = [&](int getLength) -> RdmEndpointInfo* {
        // A SET answer names the endpoint and nothing more, hence 2 bytes for it; a GET answer has
        // the length its parameter calls for. Null means a wrong length, which is logged, or a
        // sub-device or endpoint that is not held, which is not.
        if (!pdlExactly(r, device, set ? 2 : getLength) || !sub)
            return nullptr;
        return sub->endpoint(r.u16(0));
    };
    switch (parameter) {
    case EndpointParameter::List:
        if (set || !sub)
            break;
        // An empty list is the change number alone.
        if (r.pdl() != 4 && !pdlBetween(r, device, 6, 230, 230))
            break;
        // The change number rises when the device alters its list, so an equal number means the
        // endpoints held are still right. They are then kept with all their values, and no
        // requests are filed.
        if (r.u32(0) != sub->endpointListChangeNumber()) {
            // An entry is the endpoint number in two bytes, followed by one byte for its type
            // except in the draft layout. After the 4 bytes of change number, 10 bytes hold two
            // entries in the one layout and three in the draft one.
            const int entry = draft ? 2 : 3;
            for (int offset = 4; offset + entry <= r.pdl(); offset += entry) {
                const quint16 id = r.u16(offset);
                auto* info = new RdmEndpointInfo(id, device, sub);
                if (!draft)
                    info->setPhysical(r.u8(offset + 2) != 0);
                sub->addEndpoint(id, info);
                requests.rdmGetDefaultEndpointInfo(id, device, n, false);
            }
            // Stored after the entries. ListChange compares against it, and asks for the list
            // again only when the device reports another number.
            sub->setEndpointListChangeNumber(r.u32(0));
        }
        break;
    case EndpointParameter::ListChange:
        if (!set && pdlAtLeast(r, device, 4) && sub && r.u32(0) != sub->endpointListChangeNumber())
            requests.rdmGetEndpointList(device, n, false);
        break;
    case EndpointParameter::Identify:
        if (RdmEndpointInfo* info = endpoint(3))
            info->setIdentify(set ? info->requestedIdentify() != 0 : r.u8(2) != 0);
        break;
    case EndpointParameter::ToUniverse:
        // Two bytes of endpoint and two of universe; the draft layout adds a byte that tells a
        // physical endpoint from a virtual one. That byte exists in GET answers alone, so it is
        // not read after a SET.
        if (RdmEndpointInfo* info = endpoint(draft ? 5 : 4)) {
            info->setUniverse(set ? info->requestedUniverse() : r.u16(2));
            if (!set && draft)
                info->setPhysical(r.u8(4) != 0);
        }
        break;
    case EndpointParameter::Mode:
        if (RdmEndpointInfo* info = endpoint(3))
            info->setMode(set ? info->requestedMode() : r.u8(2));
        break;
    case EndpointParameter::Label:
        if (set) {
            if (RdmEndpointInfo* info = endpoint(2))
                info->setLabel(info->requestedLabel());
        } else if (pdlBetween(r, device, 2, 34, 32) && sub) {
            // The endpoint number is part of the length here: 2 bytes alone are an empty label,
            // and 34 are a label of 32 characters.
            if (RdmEndpointInfo* info = sub->endpoint(r.u16(0)))
                info->setLabel(r.text(2));
        }
        break;
    case EndpointParameter::TrafficEnable:
        if (RdmEndpointInfo* info = endpoint(3))
            info->setFilterEnabled(set ? info->requestedTrafficEnable() != 0 : r.u8(2) != 0);
        break;
    case EndpointParameter::DiscoveryState:
        // Two bytes of endpoint, two for the number of devices found and one for the state. A SET
        // answer repeats neither, so it commits the requested state and leaves the number as it
        // was.
        if (RdmEndpointInfo* info = endpoint(5)) {
            if (set) {
                info->setDiscoveryState(info->requestedDiscoveryState());
            } else {
                info->setDevCount(r.u16(2));
                info->setDiscoveryState(r.u8(4));
            }
        }
        break;
    case EndpointParameter::BackgroundDiscovery:
        if (RdmEndpointInfo* info = endpoint(3))
            info->setBackgroundDisc(set ? info->requestedBackgroundDisc() != 0 : r.u8(2) != 0);
        break;
    case EndpointParameter::Timing:
        if (RdmEndpointInfo* info = endpoint(4)) {
            // The acknowledgement says nothing about how many timings there are, so only the
            // active one is taken over, and the descriptions below are not considered.
            if (set) {
                info->setActiveTiming(info->requestedTiming());
                break;
            }
            info->setActiveTiming(r.u8(2));
            info->setTimingCount(r.u8(3));
            const QMap<quint8, QString>* texts =
                catalogue ? catalogue->endpointTimingDescriptions(sub->modelKey(), n) : nullptr;
            // The descriptions are held per model and sub-device, not per endpoint. The first
            // endpoint that answers causes them to be read, and the others find them present once
            // an answer has arrived.
            if (catalogue && (!texts || texts->isEmpty()) && catalogue->hasRoomFor(sub->modelKey())) {
                for (int timing = 1; timing <= r.u8(3); ++timing)
                    requests.rdmGetEndpointTimingDescr(uchar(timing), device, n, true);
            }
        }
        break;
    case EndpointParameter::TimingDescription:
        if (!set && pdlBetween(r, device, 1, 33, 32) && sub && catalogue)
            catalogue->addEndpointTimingDescription(sub->modelKey(), n, r.u8(0), r.text(1));
        break;
    case EndpointParameter::Responders:
        if (!set)
            decodeEndpointResponders(r, device, sub, draft, requests);
        break;
    case EndpointParameter::ResponderListChange:
        if (set)
            break;
        // Two bytes of endpoint and four of change number. This answer only tells that something
        // changed: the number is not stored here, so it keeps differing until
        // decodeEndpointResponders has received the new list.
        if (RdmEndpointInfo* info = endpoint(6)) {
            if (r.u32(2) != info->listChangeNumber())
                requests.rdmGetEndpointDevices(info->getId(), device, n, false);
        }
        break;
    case EndpointParameter::StartCodeFilterDescription:
        if (set)
            break;
        // The two bytes of endpoint number come before a bit field of fixed size, which is stored
        // as raw bytes.
        if (RdmEndpointInfo* info = endpoint(2 + RdmEndpointInfo::StartCodeFilterBytes))
            info->setStartCodeFilterDescr(r.bytes(2));
        break;
    case EndpointParameter::None:
        break;
    }
    return true;
}

// Takes over the list of responders behind one endpoint. New ones are entered in the registry and
// asked for DEVICE_INFO, which starts their own reading; known ones are only listed under the
// endpoint.
void RdmResponseDecoder::decodeEndpointResponders(const RdmResponse& r, RdmDevice* device, RdmSubDevice* sub,
                                                  bool draft, RdmRequestBuilder& requests)
{
    // The header is the endpoint (2 bytes) and the change number (4); the draft layout adds a list
    // age of 4 bytes. The maximum is 32 UIDs of 6 bytes behind it: 6 + 192 = 198, or 10 + 192 =
    // 202.
    const int first = draft ? 10 : 6;
    const int maximum = draft ? 202 : 198;
    if (!pdlBetween(r, device, first, maximum, maximum) || !sub)
        return;
    // The endpoint table of this sub-device shows the responders found behind it.
    emit endpointRespondersDecoded(device, sub);
    RdmEndpointInfo* info = sub->endpoint(r.u16(0));
    if (!info)
        return;
    // A new change number starts a new list, so the old one is emptied first. The further parts of
    // an overflowing answer carry the number just stored and add to the list instead of emptying
    // it again.
    if (r.u32(2) != info->listChangeNumber()) {
        info->clearDevices();
        info->setListChangeNumber(r.u32(2));
    }
    if (draft)
        info->setListAgeTime(r.u32(6));
    for (int offset = first; offset + 6 <= r.pdl(); offset += 6) {
        // A copy of the six bytes. It must live until the end of the loop pass, because bytes
        // points into it and is still used to construct the new device.
        const QByteArray uidBytes = r.bytes(offset).left(6);
        const auto* bytes = reinterpret_cast<const quint8*>(uidBytes.constData());
        const RdmUid uid(bytes);
        // Zero UIDs and broadcast UIDs name no single responder.
        if (uid.isNull() || uid.isBroadcast())
            continue;
        const QString text = uid.text();
        // A UID that is already registered keeps its device and everything known about it; no
        // second device is created and no DEVICE_INFO is requested.
        if (m_deviceData && !m_deviceData->device(uid)) {
            // A responder behind the gateway: reached through the same node, port and universe.
            auto* responder = new RdmDevice(device->gatewayNode(), device->portNo(), device->universe(), text,
                                            bytes, nullptr, device->catalogue());
            // The registry may refuse the device. If it accepts, the device is the registry's from
            // then on; if not, nobody else holds it and it must be deleted here.
            if (m_deviceData->addDevice(uid, responder))
                requests.rdmGetDeviceInfo(responder, 0, false);
            else
                delete responder;
        }
        // Also done when the registry refused the responder: the endpoint's list shows what the
        // device reported, whether or not it can be addressed.
        info->addDevice(text);
    }
    if (r.isOverflow())
        requests.rdmGetEndpointDevices(info->getId(), device, r.subDevice(), true);
}

// Stores the raw data of a manufacturer's own parameter. The bytes are not interpreted here; the
// description says how long they may be, so without one the answer is logged and dropped.
void RdmResponseDecoder::decodeCustomPid(const RdmResponse& r, RdmDevice* device, RdmSubDevice* sub)
{
    RdmContainer* catalogue = device->catalogue();
    const RdmParamDescription* description =
        catalogue ? catalogue->paramDescription(device->modelKey(), r.pid()) : nullptr;
    if (!description) {
        report(tr("%1Unknown custom PID").arg(logText(r.packet().RdmPacket, device)), 2);
        return;
    }
    // Shorter data than the description allows is accepted; only more than its maximum is refused.
    // With a maximum of 4, answers of 0 to 4 bytes are stored and one of 5 is logged.
    if (r.pdl() > description->maxPdl()) {
        reportLengthError(r, device, description->maxPdl());
        return;
    }
    if (sub)
        sub->setCustomPidValue(r.pid(), r.bytes(0));
}
