// The request slots of RdmControl: one E1.20 / E1.37 request each, built as an ArtRdm packet
// and filed in the request queues; nothing is sent from here.
#include "RdmControl.h"

#include "ArtNetDeviceData.h"
#include "ArtNetProtocol.h"
#include "NetworkDevice.h"
#include "NetworkDeviceData.h"
#include "NetworkPeer.h"
#include "Preferences.h"
#include "RdmContainer.h"
#include "RdmDevice.h"
#include "RdmDeviceData.h"
#include "RdmDimmerInfo.h"
#include "RdmEndpointInfo.h"
#include "RdmRequest.h"
#include "RdmSensor.h"

#include <QDateTime>
#include <QDebug>

#include <cstring>

namespace {

// The E1.20 command classes, as they stand in byte 19 of the message.
const quint8 Get = 0x20;
const quint8 Set = 0x30;
// The message length is a single byte and counts 24 bytes besides the data: 24 + 231 = 255, the
// highest value it can hold.
const int MaxParameterData = 231;
// Splitter data beyond this does not fit beside the five header bytes of an upgrade block.
const int MaxSplitterData = 226;

// Parameter data, multi-byte numbers big-endian.
class Data
{
public:
    // Only the low byte is kept, so a larger value is cut without notice: 300 (0x12C) becomes
    // 0x2C. Returning the object itself lets the calls be chained in wire order.
    Data& u8(quint32 value)
    {
        m_bytes.append(char(value & 0xFF));
        return *this;
    }
    // u8 masks each half, so the high byte needs no mask of its own: 0x1234 appends 12, then 34.
    Data& u16(quint32 value) { return u8(value >> 8).u8(value); }
    // Built from two u16 halves, the high one first: 0x00012345 appends 00 01 23 45.
    Data& u32(quint32 value) { return u16(value >> 16).u16(value); }
    Data& bytes(const QByteArray& bytes)
    {
        m_bytes.append(bytes);
        return *this;
    }
    // Lets a chain be passed straight to fileRequest. The reference points into the object, so it
    // holds only as long as the temporary does, which is until the end of the full call; do not
    // keep it in a variable.
    operator const QByteArray&() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// One endpoint parameter under its E1.37-7 number and its draft number.
struct EndpointPid
{
    quint16 final;
    quint16 draft;
};
// The two number ranges do not run in parallel: 0x0900 pairs with 0x7FD3 but 0x0901 with 0x7FEE. A
// draft number therefore cannot be worked out from the final one, and each pair is written down.
const EndpointPid EndpointList{0x0900, 0x7FD3};
const EndpointPid EndpointListChange{0x0901, 0x7FEE};
const EndpointPid IdentifyEndpoint{0x0902, 0x7FE9};
const EndpointPid EndpointToUniverse{0x0903, 0x7FE1};
const EndpointPid EndpointMode{0x0904, 0x7FE3};
const EndpointPid EndpointLabel{0x0905, 0x7FE4};
const EndpointPid RdmTrafficEnable{0x0906, 0x7FE2};
const EndpointPid DiscoveryState{0x0907, 0x7FE5};
const EndpointPid BackgroundDiscovery{0x0908, 0x7FEA};
const EndpointPid EndpointTiming{0x0909, 0x7FE6};
const EndpointPid EndpointTimingDescription{0x090A, 0x7FE7};
const EndpointPid EndpointResponders{0x090B, 0x7FEC};
const EndpointPid EndpointResponderListChange{0x090C, 0x7FEB};
// This parameter has one number only, so it is used directly and does not go through endpointPid.
const quint16 StartCodeFilterDescription = 0x7FD4;

quint16 endpointPid(const RdmDevice* dev, EndpointPid pid)
{
    // Without a device there is nobody to ask which set is in use, so a broadcast carries the
    // final number. For EndpointLabel a device gets 0x0905 or 0x7FE4.
    return !dev || dev->usesFinalEndpointPids() ? pid.final : pid.draft;
}

RdmSubDevice* addressed(RdmDevice* dev, ushort subDev)
{
    // Null stands for no device as well as for a sub-device that is not known, so callers need a
    // single test before they record a pending value. After a broadcast that test fails and
    // nothing is recorded.
    return dev ? dev->subDevice(subDev) : nullptr;
}

RdmEndpointInfo* endpointOf(RdmDevice* dev, ushort subDev, ushort id)
{
    RdmSubDevice* sub = addressed(dev, subDev);
    // Follows the same rule one level down: a missing device, sub-device or endpoint ends in null,
    // and the request then goes out with nothing recorded as pending.
    return sub ? sub->endpoint(id) : nullptr;
}

} // namespace

// Lays out a whole ArtRdm packet around one RDM message. The message begins after the start code,
// so index 0 is the sub-start code. What is not written stays zero from the memset, among it the
// transaction number in byte 14, whose counter the port queue keeps. The data must be at most 231
// bytes: the size is not tested here, so a caller has to do it first.
ArtRdm RdmControl::buildRequest(RdmDevice* dev, ushort subDev, quint8 commandClass, quint16 pid,
                                const QByteArray& data) const
{
    ArtRdm packet;
    std::memset(&packet, 0, sizeof packet);
    // Eight bytes take in the seven letters and the closing zero that the Art-Net header requires.
    std::memcpy(packet.ID, "Art-Net", 8);
    // Art-Net sends the operation code low byte first, so 0x8300 (ArtRdm) is stored as 00 83,
    // while the protocol version below goes high byte first.
    packet.OpCode[0] = 0x00;
    packet.OpCode[1] = 0x83;
    packet.ProtVerHi = 0;
    packet.ProtVerLo = 14;
    packet.RdmVer = 1;
    quint8* message = packet.RdmPacket;
    // Without a device the destination UID, port and Art-Net address stay zero. broadcastRequest
    // addresses each copy to its port, and buildTextCommandRequest writes the UID itself.
    if (dev) {
        // The 15-bit port address is split into a 7-bit Net and a low byte: 0x0123 gives Net 0x01
        // and Address 0x23.
        packet.Net = quint8((dev->universe() >> 8) & 0x7F);
        packet.Address = quint8(dev->universe() & 0xFF);
        std::memcpy(message + 2, dev->uidBytes(), 6);
        message[15] = dev->portNo();
    }
    message[0] = 0x01;
    // The length counts the start code, which is not in the array, and leaves out the checksum:
    // two data bytes give 26, the full 231 give 255. The queues refuse a message in which this
    // byte and the data length in byte 22 disagree.
    message[1] = quint8(24 + data.size());
    std::memcpy(message + 8, m_controllerUid, 6);
    message[17] = quint8(subDev >> 8);
    message[18] = quint8(subDev & 0xFF);
    message[19] = commandClass;
    message[20] = quint8(pid >> 8);
    message[21] = quint8(pid & 0xFF);
    message[22] = quint8(data.size());
    std::memcpy(message + 23, data.constData(), size_t(data.size()));
    return packet;
}

// The common way into the queues for the slots. True means that the request was accepted, not that
// it was sent or answered. Slots record a pending value only on true; otherwise a later
// acknowledgement could commit a value that never left. A null device makes it a broadcast to the
// port queues that exist.
bool RdmControl::fileRequest(RdmDevice* dev, ushort subDev, quint8 commandClass, quint16 pid,
                             const QByteArray& data, bool toFront, bool pidFilter)
{
    // Has to come before buildRequest, which copies the data into a fixed packet and stores its
    // size in one byte.
    if (data.size() > MaxParameterData)
        return false;
    if (!m_rdmDeviceData)
        return false;
    if (!m_rdmDeviceData->enqueueRequest(dev, buildRequest(dev, subDev, commandClass, pid, data), toFront,
                                         pidFilter))
        return false;
    // A refusal stands until the parameter is asked for again.
    if (RdmSubDevice* sub = addressed(dev, subDev))
        sub->clearRefusal(pid);
    // The pool is woken last, when the request is already in its queue and can be found there.
    wakeRequestPool();
    return true;
}

// ---- parameters without data ----

#define RDM_PLAIN_GET(slot, pid)                                                                             \
    void RdmControl::slot(RdmDevice* dev, ushort subDev, bool toFront)                                       \
    {                                                                                                        \
        fileRequest(dev, subDev, Get, pid, {}, toFront);                                                     \
    }

// Each line below becomes a slot that files a GET with no data, for the sub-device it is given. A
// parameter whose GET needs an index or an identifier cannot be added here; it needs a slot of its
// own.
RDM_PLAIN_GET(rdmGetProxiedDevices, 0x0010)
RDM_PLAIN_GET(rdmGetProxiedDeviceCount, 0x0011)
RDM_PLAIN_GET(rdmGetSupportedParameters, 0x0050)
RDM_PLAIN_GET(rdmGetDeviceInfo, 0x0060)
RDM_PLAIN_GET(rdmGetProductDetailIdList, 0x0070)
RDM_PLAIN_GET(rdmGetDevModelDescr, 0x0080)
RDM_PLAIN_GET(rdmGetManLabel, 0x0081)
RDM_PLAIN_GET(rdmGetDevLabel, 0x0082)
RDM_PLAIN_GET(rdmGetFactDef, 0x0090)
RDM_PLAIN_GET(rdmGetSoftVerLabel, 0x00C0)
RDM_PLAIN_GET(rdmGetBootVerId, 0x00C1)
RDM_PLAIN_GET(rdmGetBootVerLabel, 0x00C2)
RDM_PLAIN_GET(rdmGetManufacturerUrl, 0x00D0)
RDM_PLAIN_GET(rdmGetProductUrl, 0x00D1)
RDM_PLAIN_GET(rdmGetFirmwareUrl, 0x00D2)
RDM_PLAIN_GET(rdmGetSerialNumber, 0x00D3)
RDM_PLAIN_GET(rdmGetDmxPers, 0x00E0)
RDM_PLAIN_GET(rdmGetDmxStartAddr, 0x00F0)
RDM_PLAIN_GET(rdmGetSlotInfo, 0x0120)
RDM_PLAIN_GET(rdmGetDefaultSlotValue, 0x0122)
RDM_PLAIN_GET(rdmGetDmxBlockAddr, 0x0140)
RDM_PLAIN_GET(rdmGetDmxFailMode, 0x0141)
RDM_PLAIN_GET(rdmGetDmxStartUpMode, 0x0142)
RDM_PLAIN_GET(rdmGetDimmerInfo, 0x0340)
RDM_PLAIN_GET(rdmGetDimmerMinLevel, 0x0341)
RDM_PLAIN_GET(rdmGetDimmerMaxLevel, 0x0342)
RDM_PLAIN_GET(rdmGetDimmerCurve, 0x0343)
RDM_PLAIN_GET(rdmGetDevHours, 0x0400)
RDM_PLAIN_GET(rdmGetLampHours, 0x0401)
RDM_PLAIN_GET(rdmGetLampStrikes, 0x0402)
RDM_PLAIN_GET(rdmGetLampState, 0x0403)
RDM_PLAIN_GET(rdmGetLampOnMode, 0x0404)
RDM_PLAIN_GET(rdmGetDevPowerCycles, 0x0405)
RDM_PLAIN_GET(rdmGetDisplayInvert, 0x0500)
RDM_PLAIN_GET(rdmGetDisplayLevel, 0x0501)
RDM_PLAIN_GET(rdmGetPanInvert, 0x0600)
RDM_PLAIN_GET(rdmGetTiltInvert, 0x0601)
RDM_PLAIN_GET(rdmGetPanTiltSwap, 0x0602)
RDM_PLAIN_GET(rdmGetRealTimeClock, 0x0603)
RDM_PLAIN_GET(rdmGetLockPin, 0x0640)
RDM_PLAIN_GET(rdmGetLockState, 0x0641)
RDM_PLAIN_GET(rdmGetShippingLock, 0x0650)
RDM_PLAIN_GET(rdmGetDevUnitNumber, 0x0656)
RDM_PLAIN_GET(rdmGetListInterfaces, 0x0700)
RDM_PLAIN_GET(rdmGetIdentifyDevice, 0x1000)
RDM_PLAIN_GET(rdmGetPowerState, 0x1010)
RDM_PLAIN_GET(rdmGetPerformSelfTest, 0x1020)
RDM_PLAIN_GET(rdmGetIdentifyMode, 0x1040)
RDM_PLAIN_GET(rdmGetPresetInfo, 0x1041)
RDM_PLAIN_GET(rdmGetIdentifyTimeout, 0x1050)

#undef RDM_PLAIN_GET

void RdmControl::rdmSetFactDef(RdmDevice* dev, ushort subDev, bool toFront)
{
    // A SET without data is itself the command to restore the defaults. It carries no value, so
    // nothing is recorded as pending.
    fileRequest(dev, subDev, Set, 0x0090, {}, toFront);
}

void RdmControl::rdmSetClearStatusId(RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, Set, 0x0032, {}, toFront);
}

// ---- queued and status messages (always the root device) ----

void RdmControl::rdmGetQueuedMessage(RdmDevice* dev, bool toFront)
{
    // The status type tells the responder which status messages to return when it has no queued
    // message. Advisory is the lowest severity, so the more severe ones are included.
    fileRequest(dev, 0, Get, 0x0020, Data().u8(Rdm::StatusAdvisory), toFront);
}

void RdmControl::rdmGetStatusMessages(RdmDevice* dev, uchar status, bool toFront)
{
    // The type is remembered so that requeryParameter can ask the same question again. It is
    // stored only after filing, so a refused request does not replace the type of an earlier one.
    if (fileRequest(dev, 0, Get, 0x0030, Data().u8(status), toFront) && dev)
        dev->setRequestedStatusType(status);
}

void RdmControl::rdmGetStatusIdDescription(RdmDevice* dev, ushort id, bool toFront)
{
    // The id is noted because requeryParameter needs it to repeat the question. toFront is passed
    // on too, since a request filed at the front overtakes those filed before it.
    if (fileRequest(dev, 0, Get, 0x0031, Data().u16(id), toFront) && dev)
        dev->queueStatusIdRequest(id, toFront);
}

// ---- parameters with data ----

void RdmControl::rdmGetParameterDesciption(ushort pid, RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, Get, 0x0051, Data().u16(pid), toFront);
}

void RdmControl::rdmSetDevLabel(const QString& label, RdmDevice* dev, ushort subDev, bool toFront)
{
    // 31 characters and the closing zero fill the 32 bytes that a label may have. The pending
    // label is the cut one, so the device object does not later show more text than was sent.
    const QString cut = label.left(31);
    if (fileRequest(dev, subDev, Set, 0x0082, Data().bytes(cut.toLatin1()).u8(0), toFront))
        if (RdmSubDevice* sub = addressed(dev, subDev))
            sub->setRequestedLabel(cut);
}

void RdmControl::rdmSetDmxPers(uchar pers, RdmDevice* dev, ushort subDev, bool toFront)
{
    // In E1.20 the acknowledgement of a SET carries no data, so the value has to be kept here
    // until it arrives. The other slots that call a setRequested method work the same way.
    if (fileRequest(dev, subDev, Set, 0x00E0, Data().u8(pers), toFront))
        if (RdmSubDevice* sub = addressed(dev, subDev))
            sub->setRequestedPersonality(pers);
}

void RdmControl::rdmGetDmxPersDescr(uchar pers, RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, Get, 0x00E1, Data().u8(pers), toFront);
}

void RdmControl::rdmSetDmxStartAddr(ushort dmx, RdmDevice* dev, ushort subDev, bool toFront)
{
    if (fileRequest(dev, subDev, Set, 0x00F0, Data().u16(dmx), toFront))
        if (RdmSubDevice* sub = addressed(dev, subDev))
            sub->setRequestedStartAddress(dmx);
}

void RdmControl::rdmGetSlotDescription(ushort offset, RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, Get, 0x0121, Data().u16(offset), toFront);
}

void RdmControl::rdmSetDmxBlockAddr(ushort dmx, RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, Set, 0x0140, Data().u16(dmx), toFront);
}

void RdmControl::rdmSetDmxFailMode(ushort scene, ushort delay, ushort hold, ushort lvl, RdmDevice* dev,
                                   ushort subDev, bool toFront)
{
    // Seven bytes: three numbers of two bytes and the level in one. The level arrives as a ushort
    // but only its low byte is sent, so 0x01FF goes out as FF.
    fileRequest(dev, subDev, Set, 0x0141, Data().u16(scene).u16(delay).u16(hold).u8(lvl), toFront);
}

void RdmControl::rdmSetDmxStartUpMode(ushort scene, ushort delay, ushort hold, ushort lvl, RdmDevice* dev,
                                      ushort subDev, bool toFront)
{
    // The same seven bytes as in rdmSetDmxFailMode, under the number for the start-up behaviour.
    fileRequest(dev, subDev, Set, 0x0142, Data().u16(scene).u16(delay).u16(hold).u8(lvl), toFront);
}

void RdmControl::rdmGetSensDef(uchar sens, RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, Get, 0x0200, Data().u8(sens), toFront);
}

void RdmControl::rdmGetSensVal(uchar sens, RdmDevice* dev, ushort subDev, bool toFront)
{
    RdmSubDevice* sub = addressed(dev, subDev);
    RdmSensor* sensor = sub ? sub->sensor(sens) : nullptr;
    // A sensor that is not known is not asked for. A null device therefore ends here and does not
    // become a broadcast, as it would in rdmSetSensVal.
    if (!sensor)
        return;
    sensor->setUpdated(false);
    fileRequest(dev, subDev, Get, 0x0201, Data().u8(sens), toFront);
}

void RdmControl::rdmSetSensVal(uchar sens, RdmDevice* dev, ushort subDev, bool toFront)
{
    // Only the sensor number is sent, no value: in E1.20 this SET resets what the sensor has
    // recorded.
    fileRequest(dev, subDev, Set, 0x0201, Data().u8(sens), toFront);
}

void RdmControl::rdmSetRecordSens(uchar sens, RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, Set, 0x0202, Data().u8(sens), toFront);
}

// MINIMUM_LEVEL carries all three values: the two not being changed come from the last answer,
// and all three are recorded as requested so that the acknowledgement commits what was sent.
void RdmControl::setMinimumLevel(int changed, quint16 value, RdmDevice* dev, ushort subDev, bool toFront)
{
    RdmSubDevice* sub = addressed(dev, subDev);
    RdmDimmerInfo* dimmer = sub ? sub->dimmerInfo() : nullptr;
    if (!dimmer)
        return;
    // The message has no way to leave a value out, so all three start from what the device last
    // reported. With 100, 200 and 0 stored, changing the increasing level to 150 sends 00 96 00 C8
    // 00.
    quint16 increasing = dimmer->minLevelIncreasing();
    quint16 decreasing = dimmer->minLevelDecreasing();
    quint8 onBelow = dimmer->onBelowMin();
    // The callers pass 1 for the increasing level, 2 for the decreasing one and 3 for the flag.
    // The flag takes the last branch and keeps only the low byte of the value.
    if (changed == 1)
        increasing = value;
    else if (changed == 2)
        decreasing = value;
    else
        onBelow = quint8(value);
    // Nothing may be marked as pending when the request was refused, or an acknowledgement of
    // another one could commit these values.
    if (!fileRequest(dev, subDev, Set, 0x0341, Data().u16(increasing).u16(decreasing).u8(onBelow), toFront))
        return;
    dimmer->setRequestedMinLevelIncreasing(increasing);
    dimmer->setRequestedMinLevelDecreasing(decreasing);
    dimmer->setRequestedOnBelowMin(onBelow);
    dimmer->setMinLevelPending(true);
}

void RdmControl::rdmSetDimmerMinLevelInc(ushort levelInc, RdmDevice* dev, ushort subDev, bool toFront)
{
    setMinimumLevel(1, levelInc, dev, subDev, toFront);
}

void RdmControl::rdmSetDimmerMinLevelDec(ushort levelDec, RdmDevice* dev, ushort subDev, bool toFront)
{
    setMinimumLevel(2, levelDec, dev, subDev, toFront);
}

void RdmControl::rdmSetDimmerMinLevelOnBelow(uchar onBelow, RdmDevice* dev, ushort subDev, bool toFront)
{
    setMinimumLevel(3, onBelow, dev, subDev, toFront);
}

void RdmControl::rdmSetDimmerMaxLevel(ushort lvl, RdmDevice* dev, ushort subDev, bool toFront)
{
    RdmSubDevice* sub = addressed(dev, subDev);
    // A known sub-device without dimmer data is refused, because the pending level would have no
    // place to go. With no sub-device at all, as in a broadcast, the request still goes out, and
    // the test of sub after filing keeps the null pointer from being used.
    if (sub && !sub->dimmerInfo())
        return;
    if (fileRequest(dev, subDev, Set, 0x0342, Data().u16(lvl), toFront) && sub)
        sub->dimmerInfo()->setRequestedMaxLevel(lvl);
}

void RdmControl::rdmSetDimmerCurve(uchar curve, RdmDevice* dev, ushort subDev, bool toFront)
{
    RdmSubDevice* sub = addressed(dev, subDev);
    // The same rule as in rdmSetDimmerMaxLevel: a known sub-device needs dimmer data, a broadcast
    // does not.
    if (sub && !sub->dimmerInfo())
        return;
    if (fileRequest(dev, subDev, Set, 0x0343, Data().u8(curve), toFront) && sub)
        sub->dimmerInfo()->setRequestedCurveId(curve);
}

void RdmControl::rdmGetDimmerCurveDescr(uchar curve, RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, Get, 0x0344, Data().u8(curve), toFront);
}

void RdmControl::rdmSetDevHours(uint hours, RdmDevice* dev, ushort subDev, bool toFront)
{
    // Four bytes, high byte first, as for the lamp hours, lamp strikes and power cycles below;
    // recordTextCommandSet expects exactly this size for them.
    if (fileRequest(dev, subDev, Set, 0x0400, Data().u32(hours), toFront))
        if (RdmSubDevice* sub = addressed(dev, subDev))
            sub->setRequestedDevHours(hours);
}

void RdmControl::rdmSetLampHours(uint hours, RdmDevice* dev, ushort subDev, bool toFront)
{
    if (fileRequest(dev, subDev, Set, 0x0401, Data().u32(hours), toFront))
        if (RdmSubDevice* sub = addressed(dev, subDev))
            sub->setRequestedLampHours(hours);
}

void RdmControl::rdmSetLampStrikes(uint strikes, RdmDevice* dev, ushort subDev, bool toFront)
{
    if (fileRequest(dev, subDev, Set, 0x0402, Data().u32(strikes), toFront))
        if (RdmSubDevice* sub = addressed(dev, subDev))
            sub->setRequestedLampStrikes(strikes);
}

void RdmControl::rdmSetLampState(Rdm::rdm_lamp_state state, RdmDevice* dev, ushort subDev, bool toFront)
{
    // The pending state is stored as the plain number that was sent, so it takes the same form
    // here as when a text command supplies it.
    if (fileRequest(dev, subDev, Set, 0x0403, Data().u8(quint32(state)), toFront))
        if (RdmSubDevice* sub = addressed(dev, subDev))
            sub->setRequestedLampState(quint32(state));
}

void RdmControl::rdmSetLampOnMode(Rdm::rdm_lamp_on_mode mode, RdmDevice* dev, ushort subDev, bool toFront)
{
    if (fileRequest(dev, subDev, Set, 0x0404, Data().u8(quint32(mode)), toFront))
        if (RdmSubDevice* sub = addressed(dev, subDev))
            sub->setRequestedLampOnMode(quint32(mode));
}

void RdmControl::rdmSetDevPowerCycles(uint cycles, RdmDevice* dev, ushort subDev, bool toFront)
{
    if (fileRequest(dev, subDev, Set, 0x0405, Data().u32(cycles), toFront))
        if (RdmSubDevice* sub = addressed(dev, subDev))
            sub->setRequestedPowerCycles(cycles);
}

void RdmControl::rdmSetDisplayInvert(uchar invert, RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, Set, 0x0500, Data().u8(invert), toFront);
}

void RdmControl::rdmSetDisplayLevel(uchar lvl, RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, Set, 0x0501, Data().u8(lvl), toFront);
}

void RdmControl::rdmSetPanInvert(bool invert, RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, Set, 0x0600, Data().u8(invert ? 1 : 0), toFront);
}

void RdmControl::rdmSetTiltInvert(bool invert, RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, Set, 0x0601, Data().u8(invert ? 1 : 0), toFront);
}

void RdmControl::rdmSetPanTiltSwap(bool swap, RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, Set, 0x0602, Data().u8(swap ? 1 : 0), toFront);
}

void RdmControl::rdmSetRealTimeClock(const QDateTime& time, RdmDevice* dev, ushort, bool toFront)
{
    const QDate date = time.date();
    const QTime clock = time.time();
    // The clock belongs to the root device, so the sub-device argument is ignored and 0 is used.
    // Month and day count from 1 in QDate as in the parameter and need no shift. The time goes out
    // as the QDateTime holds it, without a change of time zone.
    fileRequest(dev, 0, Set, 0x0603,
                Data()
                    .u16(quint32(date.year()))
                    .u8(quint32(date.month()))
                    .u8(quint32(date.day()))
                    .u8(quint32(clock.hour()))
                    .u8(quint32(clock.minute()))
                    .u8(quint32(clock.second())),
                toFront);
}

void RdmControl::rdmSetLockPin(ushort currentLock, ushort newLock, RdmDevice* dev, ushort subDev,
                               bool toFront)
{
    // On the wire the new PIN comes first, the reverse of the argument order. With 1234 as the
    // current PIN and 42 as the new one, the data is 00 2A 04 D2.
    fileRequest(dev, subDev, Set, 0x0640, Data().u16(newLock).u16(currentLock), toFront);
}

void RdmControl::rdmSetLockState(ushort pin, uchar lock, RdmDevice* dev, ushort subDev, bool toFront)
{
    // The PIN only authorises the change, so the lock state alone is recorded as pending.
    if (fileRequest(dev, subDev, Set, 0x0641, Data().u16(pin).u8(lock), toFront))
        if (RdmSubDevice* sub = addressed(dev, subDev))
            sub->setRequestedLockState(lock);
}

void RdmControl::rdmGetLockStateDescr(uchar lock, RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, Get, 0x0642, Data().u8(lock), toFront);
}

void RdmControl::rdmSetShippingLock(uchar lock, RdmDevice* dev, ushort subDev, bool toFront)
{
    if (fileRequest(dev, subDev, Set, 0x0650, Data().u8(lock), toFront))
        if (RdmSubDevice* sub = addressed(dev, subDev))
            sub->setRequestedShippingLock(lock);
}

void RdmControl::rdmSetDevUnitNumber(uint number, RdmDevice* dev, ushort subDev, bool toFront)
{
    const RdmContainer* catalogue = dev ? dev->catalogue() : nullptr;
    // A missing catalogue counts as no support, so the number is then kept here and no request is
    // filed. Without a device the test is skipped and the request goes out as a broadcast.
    if (dev && !(catalogue && catalogue->isParamSupported(dev->modelKey(), 0x0656))) {
        // A device that cannot store it keeps the number here only.
        if (RdmSubDevice* sub = addressed(dev, subDev))
            sub->setFixtureId(number);
        return;
    }
    // For a device that can store it, the number stays pending until the acknowledgement, unlike
    // in the branch above, where it takes effect at once.
    if (fileRequest(dev, subDev, Set, 0x0656, Data().u32(number), toFront))
        if (RdmSubDevice* sub = addressed(dev, subDev))
            sub->setRequestedUnitNumber(number);
}

void RdmControl::rdmGetInterfaceLabel(uint identifier, RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, Get, 0x0701, Data().u32(identifier), toFront);
}

void RdmControl::rdmGetInterfaceHardwareAddressType1(uint identifier, RdmDevice* dev, ushort subDev,
                                                     bool toFront)
{
    fileRequest(dev, subDev, Get, 0x0702, Data().u32(identifier), toFront);
}

void RdmControl::rdmSetIdentifyDevice(bool on, RdmDevice* dev, ushort subDev, bool toFront)
{
    if (fileRequest(dev, subDev, Set, 0x1000, Data().u8(on ? 1 : 0), toFront))
        if (RdmSubDevice* sub = addressed(dev, subDev))
            sub->setRequestedIdentify(on ? 1 : 0);
}

void RdmControl::rdmSetResetDevice(uchar reset, RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, Set, 0x1001, Data().u8(reset), toFront);
}

void RdmControl::rdmSetPowerState(uchar state, RdmDevice* dev, ushort subDev, bool toFront)
{
    if (fileRequest(dev, subDev, Set, 0x1010, Data().u8(state), toFront))
        if (RdmSubDevice* sub = addressed(dev, subDev))
            sub->setRequestedPowerState(state);
}

void RdmControl::rdmSetPerformSelfTest(uchar test, RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, Set, 0x1020, Data().u8(test), toFront);
}

void RdmControl::rdmSetCapturePreset(ushort scene, ushort fadeUp, ushort fadeDown, ushort wait,
                                     RdmDevice* dev, ushort subDev, bool toFront)
{
    // Four numbers of two bytes, eight in all. The three times go out in the unit the caller used,
    // which E1.20 takes as tenths of a second.
    fileRequest(dev, subDev, Set, 0x1030, Data().u16(scene).u16(fadeUp).u16(fadeDown).u16(wait), toFront);
}

void RdmControl::rdmSetIdentifyMode(Rdm::rdm_identify_mode mode, RdmDevice* dev, ushort subDev, bool toFront)
{
    if (fileRequest(dev, subDev, Set, 0x1040, Data().u8(quint32(mode)), toFront))
        if (RdmSubDevice* sub = addressed(dev, subDev))
            sub->setRequestedIdentifyMode(quint32(mode));
}

void RdmControl::rdmSetIdentifyTimeout(ushort sec, RdmDevice* dev, ushort subDev, bool toFront)
{
    if (fileRequest(dev, subDev, Set, 0x1050, Data().u16(sec), toFront))
        if (RdmSubDevice* sub = addressed(dev, subDev))
            sub->setRequestedIdentifyTimeout(sec);
}

// ---- endpoints ----

void RdmControl::rdmGetEndpointList(RdmDevice* dev, ushort subDev, bool toFront)
{
    // The number is chosen when the request is filed, from what the device is known to use at that
    // moment. Answers can come back under either number, which is why requeryParameter lists both
    // 0x0900 and 0x7FD3.
    fileRequest(dev, subDev, Get, endpointPid(dev, EndpointList), {}, toFront);
}

void RdmControl::rdmGetEndpointListChange(RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, Get, endpointPid(dev, EndpointListChange), {}, toFront);
}

void RdmControl::rdmGetEndpointIdentify(ushort id, RdmDevice* dev, ushort subDev, bool toFront)
{
    // A request about one endpoint opens its data with the endpoint number in two bytes.
    // endpointIdBytes relies on this when a text command is read back.
    fileRequest(dev, subDev, Get, endpointPid(dev, IdentifyEndpoint), Data().u16(id), toFront);
}

void RdmControl::rdmSetEndpointIdentify(ushort id, bool on, RdmDevice* dev, ushort subDev, bool toFront)
{
    // The value follows the endpoint number, so endpoint 3 switched on is 00 03 01. It is kept as
    // pending on the endpoint, not on the sub-device. When the endpoint is not known the request
    // still goes out, and nothing is recorded.
    if (fileRequest(dev, subDev, Set, endpointPid(dev, IdentifyEndpoint), Data().u16(id).u8(on ? 1 : 0),
                    toFront))
        if (RdmEndpointInfo* endpoint = endpointOf(dev, subDev, id))
            endpoint->setRequestedIdentify(on ? 1 : 0);
}

void RdmControl::rdmGetEndpointToUniverse(ushort id, RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, Get, endpointPid(dev, EndpointToUniverse), Data().u16(id), toFront);
}

void RdmControl::rdmSetEndpointToUniverse(ushort id, ushort univ, RdmDevice* dev, ushort subDev, bool toFront)
{
    if (fileRequest(dev, subDev, Set, endpointPid(dev, EndpointToUniverse), Data().u16(id).u16(univ),
                    toFront))
        if (RdmEndpointInfo* endpoint = endpointOf(dev, subDev, id))
            endpoint->setRequestedUniverse(univ);
}

void RdmControl::rdmGetEndpointMode(ushort id, RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, Get, endpointPid(dev, EndpointMode), Data().u16(id), toFront);
}

void RdmControl::rdmSetEndpointMode(ushort id, Rdm::rdm_endpoint_mode mode, RdmDevice* dev, ushort subDev,
                                    bool toFront)
{
    if (fileRequest(dev, subDev, Set, endpointPid(dev, EndpointMode), Data().u16(id).u8(quint32(mode)),
                    toFront))
        if (RdmEndpointInfo* endpoint = endpointOf(dev, subDev, id))
            endpoint->setRequestedMode(mode);
}

void RdmControl::rdmGetEndpointLabel(ushort id, RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, Get, endpointPid(dev, EndpointLabel), Data().u16(id), toFront);
}

void RdmControl::rdmSetEndpointLabel(ushort id, const QString& label, RdmDevice* dev, ushort subDev,
                                     bool toFront)
{
    // Unlike the device label, this field has a fixed length of 32 bytes and needs no closing zero
    // when it is full.
    const QString cut = label.left(32);
    QByteArray field = cut.toLatin1();
    // Latin-1 has one byte for each character unit, so the field has at most 32 bytes here and the
    // padding is never negative. A label of four letters gets 28 zeros, and with the endpoint
    // number the data is 34 bytes.
    field.append(QByteArray(32 - field.size(), '\0'));
    if (fileRequest(dev, subDev, Set, endpointPid(dev, EndpointLabel), Data().u16(id).bytes(field), toFront))
        if (RdmEndpointInfo* endpoint = endpointOf(dev, subDev, id))
            endpoint->setRequestedLabel(cut);
}

void RdmControl::rdmGetEndpointRdmTrafficEnable(ushort id, RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, Get, endpointPid(dev, RdmTrafficEnable), Data().u16(id), toFront);
}

void RdmControl::rdmSetEndpointRdmTrafficEnable(ushort id, bool on, RdmDevice* dev, ushort subDev,
                                                bool toFront)
{
    if (fileRequest(dev, subDev, Set, endpointPid(dev, RdmTrafficEnable), Data().u16(id).u8(on ? 1 : 0),
                    toFront))
        if (RdmEndpointInfo* endpoint = endpointOf(dev, subDev, id))
            endpoint->setRequestedTrafficEnable(on ? 1 : 0);
}

void RdmControl::rdmGetEndpointDiscoveryState(ushort id, RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, Get, endpointPid(dev, DiscoveryState), Data().u16(id), toFront);
}

void RdmControl::rdmSetEndpointDiscoveryState(ushort id, Rdm::rdm_discovery_state state, RdmDevice* dev,
                                              ushort subDev, bool toFront)
{
    if (fileRequest(dev, subDev, Set, endpointPid(dev, DiscoveryState), Data().u16(id).u8(quint32(state)),
                    toFront))
        if (RdmEndpointInfo* endpoint = endpointOf(dev, subDev, id))
            endpoint->setRequestedDiscoveryState(state);
}

void RdmControl::rdmGetEndpointBackgroundDiscovery(ushort id, RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, Get, endpointPid(dev, BackgroundDiscovery), Data().u16(id), toFront);
}

void RdmControl::rdmSetEndpointBackgroundDiscovery(ushort id, bool on, RdmDevice* dev, ushort subDev,
                                                   bool toFront)
{
    if (fileRequest(dev, subDev, Set, endpointPid(dev, BackgroundDiscovery), Data().u16(id).u8(on ? 1 : 0),
                    toFront))
        if (RdmEndpointInfo* endpoint = endpointOf(dev, subDev, id))
            endpoint->setRequestedBackgroundDisc(on ? 1 : 0);
}

void RdmControl::rdmGetEndpointTiming(ushort id, RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, Get, endpointPid(dev, EndpointTiming), Data().u16(id), toFront);
}

void RdmControl::rdmSetEndpointTiming(ushort id, uchar setting, RdmDevice* dev, ushort subDev, bool toFront)
{
    if (fileRequest(dev, subDev, Set, endpointPid(dev, EndpointTiming), Data().u16(id).u8(setting), toFront))
        if (RdmEndpointInfo* endpoint = endpointOf(dev, subDev, id))
            endpoint->setRequestedTiming(setting);
}

void RdmControl::rdmGetEndpointTimingDescr(uchar timing, RdmDevice* dev, ushort subDev, bool toFront)
{
    // The description belongs to a timing setting and not to an endpoint, so the data is the
    // setting in one byte and carries no endpoint number.
    fileRequest(dev, subDev, Get, endpointPid(dev, EndpointTimingDescription), Data().u8(timing), toFront);
}

void RdmControl::rdmGetEndpointDevices(ushort id, RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, Get, endpointPid(dev, EndpointResponders), Data().u16(id), toFront);
}

void RdmControl::rdmGetEndpointDeviceListChange(ushort id, RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, Get, endpointPid(dev, EndpointResponderListChange), Data().u16(id), toFront);
}

void RdmControl::rdmGetEndpointStartCodeFilterDescr(ushort id, RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, Get, StartCodeFilterDescription, Data().u16(id), toFront);
}

// ---- manufacturer parameters ----

bool RdmControl::fileCustomPid(const char* slot, quint8 commandClass, ushort pid, const QByteArray& data,
                               ushort pdl, RdmDevice* dev, ushort subDev, bool toFront)
{
    // pdl decides how much is sent. With pdl 4, six bytes are cut to the first four, while three
    // bytes are refused, as the missing one is not made up.
    if (data.size() < pdl)
        return false;
    // fileRequest would refuse this size as well, but without a word; testing here lets the user
    // be told which slot it was.
    if (pdl > MaxParameterData) {
        emit sendRdmErrorMsg(QStringLiteral("%1: parameter data of %2 bytes does not fit in one request")
                                 .arg(QLatin1String(slot))
                                 .arg(pdl),
                             2);
        return false;
    }
    return fileRequest(dev, subDev, commandClass, pid, data.left(pdl), toFront);
}

void RdmControl::rdmGetCustomPid(ushort pid, const QByteArray& data, ushort pdl, RdmDevice* dev,
                                 ushort subDev, bool toFront)
{
    fileCustomPid("rdmGetCustomPid", Get, pid, data, pdl, dev, subDev, toFront);
}

void RdmControl::rdmSetCustomPid(ushort pid, const QByteArray& data, ushort pdl, RdmDevice* dev,
                                 ushort subDev, bool toFront)
{
    fileCustomPid("rdmSetCustomPid", Set, pid, data, pdl, dev, subDev, toFront);
}

// ---- the maker's splitters ----

bool RdmControl::splitterDataFits(const char* slot, int size)
{
    // The limit leaves room for the type byte and the four offset bytes of an upgrade block: 5 +
    // 226 = 231. False means that the error has been reported already, so the caller just skips
    // the request.
    if (size <= MaxSplitterData)
        return true;
    emit sendRdmErrorMsg(
        QStringLiteral("%1: %2 data bytes do not fit in one request").arg(QLatin1String(slot)).arg(size), 2);
    return false;
}

void RdmControl::rdmSetRideRororRecallPreset(uchar preset, RdmDevice* dev, ushort subDev, bool toFront)
{
    // The last argument switches the PID filter off for this group, so the queue does not drop
    // these requests when the device's model does not list their numbers.
    fileRequest(dev, subDev, Set, 0xDFF6, Data().u8(preset), toFront, false);
}

void RdmControl::rdmGetRideRororPushedButton(RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, Get, 0xDFF7, {}, toFront, false);
}

void RdmControl::rdmGetRideRororCurrentButton(RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, Get, 0xDFF8, {}, toFront, false);
}

void RdmControl::rdmSetRideRororLedColour(const QByteArray& colours, RdmDevice* dev, ushort subDev,
                                          bool toFront)
{
    if (splitterDataFits("rdmSetRideRororLedColour", colours.size()))
        fileRequest(dev, subDev, Set, 0xDFF9, colours, toFront, false);
}

void RdmControl::rdmSetRideRororEnableTestMode(bool on, RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, Set, 0xDFFA, Data().u8(on ? 1 : 0), toFront, false);
}

void RdmControl::rdmSetRideRororUpgradeApply(uchar type, RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, Set, 0xDFFB, Data().u8(type), toFront, false);
}

void RdmControl::rdmSetRideRororUpgradeChecksum(uchar type, ushort crc, RdmDevice* dev, ushort subDev,
                                                bool toFront)
{
    // The type comes first, then the checksum high byte first: type 1 with 0xBEEF is 01 BE EF.
    fileRequest(dev, subDev, Set, 0xDFFC, Data().u8(type).u16(crc), toFront, false);
}

void RdmControl::rdmSetRideRororUpgradeData(uchar type, uint offset, const QByteArray& data, RdmDevice* dev,
                                            ushort subDev, bool toFront)
{
    if (data.size() > MaxSplitterData)
        qDebug() << "rdmSetRideRororUpgradeData::unexpected data length:" << data.size();
    // Each block names its own offset in four bytes, so it tells where its data belongs: offset
    // 452, the third block of 226 bytes, is sent as 00 00 01 C4. An oversized block is dropped
    // whole and not split.
    if (splitterDataFits("rdmSetRideRororUpgradeData", data.size()))
        fileRequest(dev, subDev, Set, 0xDFFD, Data().u8(type).u32(offset).bytes(data), toFront, false);
}

void RdmControl::rdmSetRideRororUpgradeStartProcedure(uchar type, uint size, RdmDevice* dev, ushort subDev,
                                                      bool toFront)
{
    fileRequest(dev, subDev, Set, 0xDFFE, Data().u8(type).u32(size), toFront, false);
}

// ---- batches ----

void RdmControl::rdmGetDefaultInfo(RdmDevice* dev, ushort subDev, bool toFront)
{
    // The requests are filed one by one. With toFront set each goes ahead of the one before, so
    // the batch leaves in reverse order; otherwise it leaves as listed here.
    for (const quint16 pid : {0x0080, 0x00C0, 0x00C1, 0x00C2, 0x0081, 0x00D3})
        fileRequest(dev, subDev, Get, pid, {}, toFront);
    rdmGetSlotInfo(dev, subDev, toFront);
    if (const RdmSubDevice* sub = addressed(dev, subDev)) {
        // Personalities are numbered from 1, so a total of 0 asks for nothing. The counter is an
        // int because a uchar would wrap to 0 after 255 and the loop would not end for that total.
        for (int pers = 1; pers <= sub->dmxPersTot(); ++pers)
            rdmGetDmxPersDescr(uchar(pers), dev, subDev, toFront);
    }
}

void RdmControl::rdmGetDefaultEndpointInfo(ushort id, RdmDevice* dev, ushort subDevId, bool toFront)
{
    rdmGetEndpointIdentify(id, dev, subDevId, toFront);
    rdmGetEndpointToUniverse(id, dev, subDevId, toFront);
    rdmGetEndpointMode(id, dev, subDevId, toFront);
    rdmGetEndpointLabel(id, dev, subDevId, toFront);
    rdmGetEndpointRdmTrafficEnable(id, dev, subDevId, toFront);
    // This parameter exists here under a draft number only, so it is asked only of a known device
    // that uses the draft numbers. The other requests go out without a device too, and then under
    // the final numbers.
    if (dev && !dev->usesFinalEndpointPids())
        rdmGetEndpointStartCodeFilterDescr(id, dev, subDevId, toFront);
    rdmGetEndpointDiscoveryState(id, dev, subDevId, toFront);
    rdmGetEndpointDeviceListChange(id, dev, subDevId, toFront);
    rdmGetEndpointBackgroundDiscovery(id, dev, subDevId, toFront);
    rdmGetEndpointTiming(id, dev, subDevId, toFront);
}

void RdmControl::requestDefaultInfoAll()
{
    // Asks each node first for the tables of devices on its output universes. This does not depend
    // on the RDM device data or on the preference, which govern only the second part.
    if (m_networkDeviceData) {
        for (const QString& mac : m_networkDeviceData->deviceMacs()) {
            const NetworkDevice* device = m_networkDeviceData->findDevice(mac);
            if (!device)
                continue;
            for (const NetworkPeer* peer : device->peers()) {
                for (const ArtNetDeviceData* data : peer->artNetEntries()) {
                    // One request per reply, since the universes of a reply share one Net.
                    // NetSwitch carries that Net in its low seven bits, and the universe list
                    // holds only the low byte of each address.
                    for (const ArtPollReply& reply : data->replies())
                        emit requestArtTod(outputUniverses(reply), uchar(reply.NetSwitch & 0x7F),
                                           peer->address());
                }
            }
        }
    }
    if (!m_rdmDeviceData)
        return;
    // The preference governs only the DEVICE_INFO requests to devices known already; the tables
    // were asked for in either case.
    if (Preferences::instance()
            ->getPref(QStringLiteral("Rdm"), QStringLiteral("RdmGeneralPref"), QStringLiteral("defaultInfo"))
            .toBool()) {
        // The loop runs over a list of its own, so a change to the stored device list meanwhile
        // does not disturb it. The requests go to the back and let those already waiting pass
        // first.
        const QList<RdmDevice*> devices = m_rdmDeviceData->deviceList();
        for (RdmDevice* device : devices)
            rdmGetDeviceInfo(device, 0, false);
    }
}

QList<quint8> RdmControl::outputUniverses(const ArtPollReply& reply)
{
    QList<quint8> universes;
    // A reply describes at most four ports, and its port arrays have no more entries, so a larger
    // count must not be followed.
    const int ports = qMin(4, (reply.NumPortsHi << 8) | reply.NumPortsLo);
    for (int port = 0; port < ports; ++port) {
        // Bit 7 of the port type marks a port that can output from the network. The address takes
        // its high nibble from the sub-net and its low one from the port: SubSwitch 2 and SwOut 5
        // give 0x25.
        if (reply.PortTypes[port] & 0x80)
            universes.append(quint8(((reply.SubSwitch & 0x0F) << 4) | (reply.SwOut[port] & 0x0F)));
    }
    return universes;
}

// ---- re-request and text commands ----

void RdmControl::requeryParameter(RdmDevice* device, const ArtRdm& response)
{
    // The sub-device and the parameter are read back from the answer, at the places where
    // buildRequest writes them. The repeated request goes to the front of its queue, ahead of
    // those already waiting.
    const quint8* message = response.RdmPacket;
    const ushort subDev = ushort(message[17] << 8 | message[18]);
    const quint16 pid = quint16(message[20] << 8 | message[21]);
    switch (pid) {
    case 0x0030:
        // The GET needs a status type, so the one that rdmGetStatusMessages left on the device is
        // used; without a device it is 0.
        rdmGetStatusMessages(device, uchar(device ? device->requestedStatusType() : 0), true);
        return;
    case 0x0031:
        // The id comes from the list that rdmGetStatusIdDescription keeps, and that call enters it
        // again for the new request. Without a device there is no such list, so nothing is filed.
        if (device)
            rdmGetStatusIdDescription(device, device->takeStatusIdRequest(), true);
        return;
    // These are read by a GET without data, so the number and sub-device from the answer are
    // enough to repeat it. Parameters that need an index, such as 0x00E1 or 0x0200, are left to
    // the default. Add a number here only if its GET has no data.
    case 0x0010:
    case 0x0050:
    case 0x0060:
    case 0x0070:
    case 0x0090:
    case 0x00D0:
    case 0x00D1:
    case 0x00D2:
    case 0x00E0:
    case 0x00F0:
    case 0x0120:
    case 0x0122:
    case 0x0140:
    case 0x0141:
    case 0x0142:
    case 0x0341:
    case 0x0342:
    case 0x0343:
    case 0x0400:
    case 0x0401:
    case 0x0402:
    case 0x0403:
    case 0x0404:
    case 0x0405:
    case 0x0500:
    case 0x0501:
    case 0x0600:
    case 0x0601:
    case 0x0602:
    case 0x0603:
    case 0x0640:
    case 0x0641:
    case 0x0650:
    case 0x0656:
    case 0x0900:
    case 0x7FD3:
    case 0x1000:
    case 0x1010:
    case 0x1020:
    case 0x1040:
    case 0x1041:
        // The number is used as it came in the answer, so an endpoint list is asked for again
        // under the same final or draft number.
        fileRequest(device, subDev, Get, pid, {}, true);
        return;
    // Nothing is filed for a parameter that is not listed above.
    default:
        return;
    }
}

namespace {
// The endpoint parameters address one endpoint by the two bytes that open their data; their GET
// carries that number.
int endpointIdBytes(ushort pid)
{
    // Covers both number ranges: 0x0905 and 0x7FE4 give 2, while 0x0082 gives 0. The result is
    // used as a length to cut the data with, and as the test for an endpoint parameter.
    return (pid >= 0x0900 && pid <= 0x090C) || (pid >= 0x7FD0 && pid <= 0x7FEE) ? 2 : 0;
}
} // namespace

// Does for a SET typed as raw bytes what the slots do for theirs. True means that the value is
// pending or that nothing has to be recorded. False means that the value could not be taken over,
// and the caller then reads the parameter back from the device.
bool RdmControl::recordTextCommandSet(RdmDevice* device, ushort subDev, ushort pid, const QByteArray& data)
{
    // The acknowledgement of these parameters commits the value the SET carried, so the value must
    // be the pending one; parameters the acknowledgement does not commit need nothing.
    RdmSubDevice* sub = addressed(device, subDev);
    // These readers do not test the length, so each case must check the size before it calls one.
    const auto u8 = [&data](int at) { return quint8(data.at(at)); };
    const auto u16 = [&data](int at) { return quint16(quint8(data.at(at)) << 8 | quint8(data.at(at + 1))); };
    // Joins two halves, the high one first: 00 01 23 45 read at 0 gives 0x00012345, the reverse of
    // Data::u32.
    const auto u32 = [&data, &u16](int at) { return quint32(u16(at)) << 16 | u16(at + 2); };
    const int size = data.size();
    switch (pid) {
    case 0x0082: {
        // 32 bytes is the longest label. A shorter one is taken as it is, and an empty one records
        // an empty label.
        if (!sub || size > 32)
            return false;
        // The label ends at its first zero byte, if it has one.
        const int end = data.indexOf('\0');
        sub->setRequestedLabel(QString::fromLatin1(end < 0 ? data : data.left(end)));
        return true;
    }
    case 0x00E0:
        // The size must match exactly. With any other length it is unclear what the device will
        // make of the data, so the value is read back instead of guessed.
        if (!sub || size != 1)
            return false;
        sub->setRequestedPersonality(u8(0));
        return true;
    case 0x00F0:
        if (!sub || size != 2)
            return false;
        sub->setRequestedStartAddress(u16(0));
        return true;
    case 0x0400:
    case 0x0401:
    case 0x0402:
    case 0x0405:
    // These five parameters share one layout, a single number of four bytes, so the size is tested
    // and the value read once for all.
    case 0x0656: {
        if (!sub || size != 4)
            return false;
        const quint32 value = u32(0);
        if (pid == 0x0400)
            sub->setRequestedDevHours(value);
        else if (pid == 0x0401)
            sub->setRequestedLampHours(value);
        else if (pid == 0x0402)
            sub->setRequestedLampStrikes(value);
        else if (pid == 0x0405)
            sub->setRequestedPowerCycles(value);
        else
            sub->setRequestedUnitNumber(value);
        return true;
    }
    case 0x0403:
    case 0x0404:
    case 0x0650:
    case 0x1000:
    case 0x1010:
    // The same arrangement for the parameters whose whole value is one byte.
    case 0x1040: {
        if (!sub || size != 1)
            return false;
        const quint8 value = u8(0);
        if (pid == 0x0403)
            sub->setRequestedLampState(value);
        else if (pid == 0x0404)
            sub->setRequestedLampOnMode(value);
        else if (pid == 0x0650)
            sub->setRequestedShippingLock(value);
        else if (pid == 0x1000)
            sub->setRequestedIdentify(value);
        else if (pid == 0x1010)
            sub->setRequestedPowerState(value);
        else
            sub->setRequestedIdentifyMode(value);
        return true;
    }
    case 0x0641:
        if (!sub || size != 3)
            return false;
        // Bytes 0 and 1 are the PIN, byte 2 is the state, in the order rdmSetLockState writes
        // them.
        sub->setRequestedLockState(u8(2));
        return true;
    case 0x1050:
        if (!sub || size != 2)
            return false;
        sub->setRequestedIdentifyTimeout(u16(0));
        return true;
    case 0x0341:
        // The five bytes are laid out as setMinimumLevel sends them: the increasing level at 0,
        // the decreasing one at 2, the flag at 4. The pending mark has to be set here as well, as
        // it is there.
        if (!sub || !sub->dimmerInfo() || size != 5)
            return false;
        sub->dimmerInfo()->setRequestedMinLevelIncreasing(u16(0));
        sub->dimmerInfo()->setRequestedMinLevelDecreasing(u16(2));
        sub->dimmerInfo()->setRequestedOnBelowMin(u8(4));
        sub->dimmerInfo()->setMinLevelPending(true);
        return true;
    case 0x0342:
        if (!sub || !sub->dimmerInfo() || size != 2)
            return false;
        sub->dimmerInfo()->setRequestedMaxLevel(u16(0));
        return true;
    case 0x0343:
        if (!sub || !sub->dimmerInfo() || size != 1)
            return false;
        sub->dimmerInfo()->setRequestedCurveId(u8(0));
        return true;
    default:
        // The endpoint parameters commit what is pending for the endpoint: a text command is
        // read back instead; every other parameter commits nothing of its own.
        return endpointIdBytes(pid) == 0;
    }
}

// Turns a typed command into a request, with the data given as hex digits. With a device it goes
// to that device's queue, otherwise to the given UID through every port queue. Both are filed at
// the front and without the PID filter, so a number that the model does not list is still sent.
void RdmControl::buildTextCommandRequest(const QString& data, quint8 transactionNumber, const quint8* uid,
                                         RdmDevice* device, ushort subDev, quint8 commandClass, ushort pid)
{
    QByteArray bytes;
    // Each two digits make one byte, and a single digit left at the end is ignored: 0A1 gives just
    // 0A. A pair that is not hex becomes 0, which is what toUInt returns on failure.
    for (int i = 0; i + 1 < data.size(); i += 2) {
        const QString pair = data.mid(i, 2);
        qDebug() << "RdmControl::buildTextCommandRequest: data byte" << pair;
        bytes.append(char(pair.toUInt(nullptr, 16)));
    }
    qDebug() << "RdmControl::buildTextCommandRequest:"
             << QString::number(commandClass, 16) + ":" + QString::number(pid, 16);
    // This path does not go through fileRequest, so the limit that buildRequest depends on is
    // tested here.
    if (bytes.size() > MaxParameterData) {
        emit sendRdmErrorMsg(
            QStringLiteral("buildTextCommandRequest: parameter data of %1 bytes does not fit in one request")
                .arg(bytes.size()),
            2);
        return;
    }
    ArtRdm packet = buildRequest(device, subDev, commandClass, pid, bytes);
    if (device) {
        // The device is told the number before the request is filed, so it is in place before the
        // request can leave.
        device->setExpectedTransactionNumber(transactionNumber);
        if (m_rdmDeviceData->enqueueRequest(device, packet, true, false)) {
            // The SET stands at the front and this GET goes to the back, so the device is read
            // after the change. For an endpoint parameter the GET repeats the endpoint number: a
            // SET of 0x0905 with 00 03 41 is followed by a GET with 00 03. For the others it has
            // no data.
            if (commandClass == Set && !recordTextCommandSet(device, subDev, pid, bytes))
                fileRequest(device, subDev, Get, pid, bytes.left(endpointIdBytes(pid)), false);
            wakeRequestPool();
        }
        return;
    }
    // buildRequest left the destination zero for want of a device, so the UID is put in here. It
    // is read only in this branch and must then have six bytes.
    std::memcpy(packet.RdmPacket + 2, uid, 6);
    // A local object is enough, since broadcastRequest files copies and the caller keeps the
    // original.
    RdmRequest request(packet, nullptr, false);
    if (m_rdmDeviceData->broadcastRequest(request, true))
        wakeRequestPool();
}
