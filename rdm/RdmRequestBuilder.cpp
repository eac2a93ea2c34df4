// The request slots of the controller: one E1.20 / E1.37 request each, built as an ArtRdm packet
// and filed through the filer; nothing is sent from here.
#include "RdmRequestBuilder.h"

#include "RdmContainer.h"
#include "RdmDevice.h"
#include "RdmDimmerInfo.h"
#include "RdmEndpointInfo.h"
#include "RdmEndpointPids.h"
#include "RdmRequestFiler.h"
#include "RdmRequestQueue.h"
#include "RdmSensor.h"

#include <QDebug>

#include <cstring>

namespace {

using Rdm::GetCommand;
using Rdm::SetCommand;
using RdmEndpointPids::Parameter;
// The message length is a single byte that counts 24 fixed bytes plus the data, so 24 + 231 = 255
// is the most it can express.
const int MaxParameterData = 231;
// Splitter data beyond this does not fit beside the five header bytes of an upgrade block.
const int MaxSplitterData = 226;

// Parameter data, multi-byte numbers big-endian.
class Data
{
public:
    // Keeps the low eight bits only, which lets u16 and u32 pass their value on without masking it
    // first: u8(0x1234) appends 0x34.
    Data& u8(quint32 value)
    {
        m_bytes.append(char(value & 0xFF));
        return *this;
    }
    // High byte first: 0x1234 is appended as 12 34. Anything above 16 bits is dropped by the mask
    // in u8.
    Data& u16(quint32 value) { return u8(value >> 8).u8(value); }
    // Two halves, high one first: 0x01020304 becomes u16(0x0102) and then u16(0x01020304), whose
    // upper half is masked away, giving 01 02 03 04.
    Data& u32(quint32 value) { return u16(value >> 16).u16(value); }
    // Appends the array as it is, with no length prefix and no terminator. A caller that needs
    // padding or a closing zero adds it.
    Data& bytes(const QByteArray& bytes)
    {
        m_bytes.append(bytes);
        return *this;
    }
    // Lets a chain such as Data().u8(1).u16(2) be passed directly as request data. The reference
    // points into the temporary, which lives until the end of the full expression, so it must not
    // be bound to a name and used in a later statement.
    operator const QByteArray&() const { return m_bytes; }

private:
    // Grows in the order of the calls, so the order of a chain is the order of the bytes in the
    // message.
    QByteArray m_bytes;
};

// The number of an endpoint parameter for the device: the standard one without a device.
quint16 endpointPid(const RdmDevice* dev, Parameter parameter)
{
    // The null test comes first, so the device is asked only when there is one. True selects the
    // standard number, false the other set that some devices still use.
    return RdmEndpointPids::pid(parameter, !dev || dev->usesFinalEndpointPids());
}

// Null when there is no device or the device gives no such sub-device. Callers test the result
// before they record anything.
RdmSubDevice* addressed(RdmDevice* dev, ushort subDev)
{
    return dev ? dev->subDevice(subDev) : nullptr;
}

// Goes from device to sub-device to endpoint and stops with null at the first one missing.
RdmEndpointInfo* endpointOf(RdmDevice* dev, ushort subDev, ushort id)
{
    RdmSubDevice* sub = addressed(dev, subDev);
    return sub ? sub->endpoint(id) : nullptr;
}

} // namespace

// A builder made here always has a companion that files the same requests with the origin
// UnsolicitedAnswer. The companion's constructor reads m_filer out of this half-built object, and
// members are initialised in the order of their declaration, so m_filer has to stay declared
// before m_unsolicited.
RdmRequestBuilder::RdmRequestBuilder(RdmRequestFiler& filer, QObject* parent)
    : QObject(parent), m_filer(filer), m_uidOwner(this), m_unsolicited(new RdmRequestBuilder(*this))
{
    // Signal to signal: an error raised in the companion also leaves through this builder, so a
    // listener needs to connect to this one only.
    connect(m_unsolicited, &RdmRequestBuilder::sendRdmErrorMsg, this, &RdmRequestBuilder::sendRdmErrorMsg);
}

// Makes the companion. It shares the filer and differs by its origin, which fileRequest hands to
// the filer with each request. Its m_unsolicited points to itself, which ends the chain: no
// companion of a companion is created. As a QObject child it is deleted together with the builder
// it belongs to.
RdmRequestBuilder::RdmRequestBuilder(RdmRequestBuilder& asked)
    : QObject(&asked), m_filer(asked.m_filer), m_origin(RdmRequestOrigin::UnsolicitedAnswer),
      m_uidOwner(&asked), m_unsolicited(this)
{
}

// Lays out the complete packet but checks nothing: data must already be at most 231 bytes, as the
// length byte would wrap and the copy at the end takes the size as given. RdmPacket leaves out the
// start code, so an index here is one less than the position in an RDM message.
ArtRdm RdmRequestBuilder::buildRequest(RdmDevice* dev, ushort subDev, Rdm::CommandClass commandClass,
                                       quint16 pid, const QByteArray& data) const
{
    ArtRdm packet;
    // Fields not written below must be zero. The transaction number at byte 14 and the checksum
    // are filled in later, and RdmRequest::packedSize relies on a zero tail to store the packet in
    // short form.
    std::memset(&packet, 0, sizeof packet);
    // Eight bytes, so the terminating zero of the string is copied too; it is part of the Art-Net
    // identifier.
    std::memcpy(packet.ID, "Art-Net", 8);
    // The opcode goes low byte first, unlike the RDM fields below: 00 83 is 0x8300, the opcode of
    // ArtRdm.
    packet.OpCode[0] = 0x00;
    packet.OpCode[1] = 0x83;
    // The protocol version is high byte first: 0 and 14 make 14.
    packet.ProtVerHi = 0;
    packet.ProtVerLo = 14;
    packet.RdmVer = 1;
    quint8* message = packet.RdmPacket;
    // Without a device the universe, the destination UID and the port stay zero. fileBroadcast
    // builds on that and writes the destination itself.
    if (dev) {
        // A universe is a 15-bit port address, split over two fields: 0x0123 gives Net 0x01 and
        // Address 0x23.
        packet.Net = quint8((dev->universe() >> 8) & 0x7F);
        packet.Address = quint8(dev->universe() & 0xFF);
        // Destination UID in bytes 2 to 7; the controller's own UID follows in bytes 8 to 13.
        std::memcpy(message + 2, dev->uidBytes(), 6);
        message[15] = dev->portNo();
    }
    message[0] = 0x01;
    // The 24 counts the start code, which is not in the packet, and bytes 0 to 22. A request
    // without data has length 24, one with two data bytes 26. RdmRequest::hasValidLength accepts a
    // packet only if this agrees with byte 22.
    message[1] = quint8(24 + data.size());
    std::memcpy(message + 8, controllerUid().bytes(), 6);
    message[17] = quint8(subDev >> 8);
    message[18] = quint8(subDev & 0xFF);
    message[19] = commandClass;
    message[20] = quint8(pid >> 8);
    message[21] = quint8(pid & 0xFF);
    message[22] = quint8(data.size());
    // Data starts right behind its length byte. With empty data nothing is copied.
    std::memcpy(message + 23, data.constData(), size_t(data.size()));
    return packet;
}

// The gate that the requests to a single device pass through. It returns true only if the filer
// took the request, and callers rely on that: they record a value as requested only after true. On
// false no refusal has been cleared and nothing has been filed.
bool RdmRequestBuilder::fileRequest(RdmDevice* dev, ushort subDev, Rdm::CommandClass commandClass,
                                    quint16 pid, const QByteArray& data, bool toFront, bool pidFilter)
{
    // Has to come before buildRequest, which copies the data without a check of its own.
    if (data.size() > MaxParameterData)
        return false;
    // A model that can no longer get a supported list never will: a request the PID filter would
    // drop when it leaves is not filed at all.
    const RdmContainer* catalogue = dev ? dev->catalogue() : nullptr;
    // The order of the tests matters: the catalogue pointer is null without a device, so
    // passesFilter is reached only with a device present. A request with pidFilter false skips
    // this whole check.
    if (pidFilter && catalogue && catalogue->refusesSupportedParams(dev->modelKey()) &&
        !RdmRequestQueue::passesFilter(dev, pid, subDev))
        return false;
    // The flag pidFilter travels with the request, since the filter is applied again when the
    // request leaves its queue. The filer may still say no, and then the earlier refusal stays
    // recorded.
    if (!m_filer.fileRequest(dev, buildRequest(dev, subDev, commandClass, pid, data), toFront, pidFilter,
                             m_origin))
        return false;
    // A refusal stands until the parameter is asked for again.
    if (RdmSubDevice* sub = addressed(dev, subDev))
        sub->clearRefusal(pid);
    // True means filed, not sent and not answered.
    return true;
}

// Files a SET and returns the place where the wanted value can be noted. Null has two meanings,
// not filed or no such sub-device; in both cases there is nothing to note, so callers need not
// tell them apart.
RdmSubDevice* RdmRequestBuilder::fileSet(RdmDevice* dev, ushort subDev, quint16 pid, const QByteArray& data,
                                         bool toFront)
{
    return fileRequest(dev, subDev, SetCommand, pid, data, toFront) ? addressed(dev, subDev) : nullptr;
}

// Uses the filer's own broadcast path, so the size limit, the PID filter and the origin of
// fileRequest play no part here. The data must therefore already fit into 231 bytes. The
// sub-device is 0, the root.
bool RdmRequestBuilder::fileBroadcast(Rdm::CommandClass commandClass, quint16 pid, const QByteArray& data)
{
    ArtRdm packet = buildRequest(nullptr, 0, commandClass, pid, data);
    // Six bytes of FF form the UID that addresses every RDM device. buildRequest left them zero
    // for want of a device, so this must happen before the packet is filed.
    std::memset(packet.RdmPacket + 2, 0xFF, 6);
    return m_filer.fileBroadcast(packet);
}

// Shared body of the slots generated below: a GET with a data length of zero.
void RdmRequestBuilder::plainGet(Rdm::Pid pid, RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, GetCommand, pid, {}, toFront);
}

// ---- parameters without data ----

#define RDM_PLAIN_GET(slot, pid)                                                                             \
    void RdmRequestBuilder::slot(RdmDevice* dev, ushort subDev, bool toFront)                                \
    {                                                                                                        \
        plainGet(pid, dev, subDev, toFront);                                                                 \
    }

// Each line defines one slot taking device, sub-device and toFront. A parameter whose GET needs an
// index, such as a sensor or slot number, cannot be added here, because plainGet sends no data.
// One that is to be repeated on demand must also be listed in requeryParameter.
RDM_PLAIN_GET(rdmGetProxiedDevices, Rdm::PidProxiedDevices)
RDM_PLAIN_GET(rdmGetProxiedDeviceCount, Rdm::PidProxiedDeviceCount)
RDM_PLAIN_GET(rdmGetSupportedParameters, Rdm::PidSupportedParameters)
RDM_PLAIN_GET(rdmGetDeviceInfo, Rdm::PidDeviceInfo)
RDM_PLAIN_GET(rdmGetProductDetailIdList, Rdm::PidProductDetailIdList)
RDM_PLAIN_GET(rdmGetDevModelDescr, Rdm::PidDeviceModelDescription)
RDM_PLAIN_GET(rdmGetManLabel, Rdm::PidManufacturerLabel)
RDM_PLAIN_GET(rdmGetDevLabel, Rdm::PidDeviceLabel)
RDM_PLAIN_GET(rdmGetFactDef, Rdm::PidFactoryDefaults)
RDM_PLAIN_GET(rdmGetSoftVerLabel, Rdm::PidSoftwareVersionLabel)
RDM_PLAIN_GET(rdmGetBootVerId, Rdm::PidBootSoftwareVersionId)
RDM_PLAIN_GET(rdmGetBootVerLabel, Rdm::PidBootSoftwareVersionLabel)
RDM_PLAIN_GET(rdmGetManufacturerUrl, Rdm::PidManufacturerUrl)
RDM_PLAIN_GET(rdmGetProductUrl, Rdm::PidProductUrl)
RDM_PLAIN_GET(rdmGetFirmwareUrl, Rdm::PidFirmwareUrl)
RDM_PLAIN_GET(rdmGetSerialNumber, Rdm::PidSerialNumber)
RDM_PLAIN_GET(rdmGetDmxPers, Rdm::PidDmxPersonality)
RDM_PLAIN_GET(rdmGetDmxStartAddr, Rdm::PidDmxStartAddress)
RDM_PLAIN_GET(rdmGetSlotInfo, Rdm::PidSlotInfo)
RDM_PLAIN_GET(rdmGetDefaultSlotValue, Rdm::PidDefaultSlotValue)
RDM_PLAIN_GET(rdmGetDmxBlockAddr, Rdm::PidDmxBlockAddress)
RDM_PLAIN_GET(rdmGetDmxFailMode, Rdm::PidDmxFailMode)
RDM_PLAIN_GET(rdmGetDmxStartUpMode, Rdm::PidDmxStartupMode)
RDM_PLAIN_GET(rdmGetDimmerInfo, Rdm::PidDimmerInfo)
RDM_PLAIN_GET(rdmGetDimmerMinLevel, Rdm::PidMinimumLevel)
RDM_PLAIN_GET(rdmGetDimmerMaxLevel, Rdm::PidMaximumLevel)
RDM_PLAIN_GET(rdmGetDimmerCurve, Rdm::PidCurve)
RDM_PLAIN_GET(rdmGetDevHours, Rdm::PidDeviceHours)
RDM_PLAIN_GET(rdmGetLampHours, Rdm::PidLampHours)
RDM_PLAIN_GET(rdmGetLampStrikes, Rdm::PidLampStrikes)
RDM_PLAIN_GET(rdmGetLampState, Rdm::PidLampState)
RDM_PLAIN_GET(rdmGetLampOnMode, Rdm::PidLampOnMode)
RDM_PLAIN_GET(rdmGetDevPowerCycles, Rdm::PidDevicePowerCycles)
RDM_PLAIN_GET(rdmGetDisplayInvert, Rdm::PidDisplayInvert)
RDM_PLAIN_GET(rdmGetDisplayLevel, Rdm::PidDisplayLevel)
RDM_PLAIN_GET(rdmGetPanInvert, Rdm::PidPanInvert)
RDM_PLAIN_GET(rdmGetTiltInvert, Rdm::PidTiltInvert)
RDM_PLAIN_GET(rdmGetPanTiltSwap, Rdm::PidPanTiltSwap)
RDM_PLAIN_GET(rdmGetRealTimeClock, Rdm::PidRealTimeClock)
RDM_PLAIN_GET(rdmGetLockPin, Rdm::PidLockPin)
RDM_PLAIN_GET(rdmGetLockState, Rdm::PidLockState)
RDM_PLAIN_GET(rdmGetShippingLock, Rdm::PidShippingLock)
RDM_PLAIN_GET(rdmGetDevUnitNumber, Rdm::PidDeviceUnitNumber)
RDM_PLAIN_GET(rdmGetListInterfaces, Rdm::PidListInterfaces)
RDM_PLAIN_GET(rdmGetIdentifyDevice, Rdm::PidIdentifyDevice)
RDM_PLAIN_GET(rdmGetPowerState, Rdm::PidPowerState)
RDM_PLAIN_GET(rdmGetPerformSelfTest, Rdm::PidPerformSelfTest)
RDM_PLAIN_GET(rdmGetIdentifyMode, Rdm::PidIdentifyMode)
RDM_PLAIN_GET(rdmGetPresetInfo, Rdm::PidPresetInfo)
RDM_PLAIN_GET(rdmGetIdentifyTimeout, Rdm::PidIdentifyTimeout)

#undef RDM_PLAIN_GET

void RdmRequestBuilder::rdmSetFactDef(RdmDevice* dev, ushort subDev, bool toFront)
{
    // The SET itself is the command, so it has no data, and no requested value is noted.
    fileRequest(dev, subDev, SetCommand, Rdm::PidFactoryDefaults, {}, toFront);
}

void RdmRequestBuilder::rdmSetClearStatusId(RdmDevice* dev, ushort subDev, bool toFront)
{
    // Like the factory defaults, a SET whose meaning lies in the PID alone.
    fileRequest(dev, subDev, SetCommand, Rdm::PidClearStatusId, {}, toFront);
}

// ---- queued and status messages (always the root device) ----

void RdmRequestBuilder::rdmGetQueuedMessage(RdmDevice* dev, bool toFront)
{
    // The data byte names the least severe status type wanted. Advisory is the lowest of the
    // ordinary severities, so warnings and errors are included.
    fileRequest(dev, 0, GetCommand, Rdm::PidQueuedMessage, Data().u8(Rdm::StatusAdvisory), toFront);
}

// The status type is remembered on the device because a response does not tell which type was
// asked for; requeryParameter reads it back to repeat the request.
void RdmRequestBuilder::rdmGetStatusMessages(RdmDevice* dev, uchar status, bool toFront)
{
    // The device is tested after filing since fileRequest itself accepts a null device and leaves
    // the decision to the filer.
    if (fileRequest(dev, 0, GetCommand, Rdm::PidStatusMessages, Data().u8(status), toFront) && dev)
        dev->setRequestedStatusType(status);
}

// Keeps a list of the ids asked for, which requeryParameter takes from when a description must be
// requested again.
void RdmRequestBuilder::rdmGetStatusIdDescription(RdmDevice* dev, ushort id, bool toFront)
{
    // toFront is passed to the id list as well, so that the list can follow the order of the
    // requests. An id is added only for a request that was filed; otherwise the list would hold
    // ids nobody asked for.
    if (fileRequest(dev, 0, GetCommand, Rdm::PidStatusIdDescription, Data().u16(id), toFront) && dev)
        dev->queueStatusIdRequest(id, toFront);
}

// ---- parameters with data ----

void RdmRequestBuilder::rdmGetParameterDesciption(ushort pid, RdmDevice* dev, ushort subDev, bool toFront)
{
    // The argument pid is the parameter to be described and travels as data. The request's own PID
    // is PARAMETER_DESCRIPTION.
    fileRequest(dev, subDev, GetCommand, Rdm::PidParameterDescription, Data().u16(pid), toFront);
}

void RdmRequestBuilder::rdmSetDevLabel(const QString& label, RdmDevice* dev, ushort subDev, bool toFront)
{
    // 31 characters and the zero byte appended below fill at most 32 bytes. A label of 40
    // characters loses its last nine.
    const QString cut = label.left(31);
    // The shortened text is noted, not the argument, so that the value taken over later matches
    // the length that was sent. "Abc" goes out as 41 62 63 00.
    if (RdmSubDevice* sub =
            fileSet(dev, subDev, Rdm::PidDeviceLabel, Data().bytes(cut.toLatin1()).u8(0), toFront))
        sub->setRequestedLabel(cut);
}

void RdmRequestBuilder::rdmSetDmxPers(uchar pers, RdmDevice* dev, ushort subDev, bool toFront)
{
    // The number is stored as requested and not as current: until the device acknowledges it, the
    // old personality is still the one in force.
    if (RdmSubDevice* sub = fileSet(dev, subDev, Rdm::PidDmxPersonality, Data().u8(pers), toFront))
        sub->setRequestedPersonality(pers);
}

void RdmRequestBuilder::rdmGetDmxPersDescr(uchar pers, RdmDevice* dev, ushort subDev, bool toFront)
{
    // Personalities count from 1, as the loop in rdmGetDefaultInfo shows.
    fileRequest(dev, subDev, GetCommand, Rdm::PidDmxPersonalityDescription, Data().u8(pers), toFront);
}

void RdmRequestBuilder::rdmSetDmxStartAddr(ushort dmx, RdmDevice* dev, ushort subDev, bool toFront)
{
    // Two bytes, high one first: address 512 is sent as 02 00. The value goes out as given.
    if (RdmSubDevice* sub = fileSet(dev, subDev, Rdm::PidDmxStartAddress, Data().u16(dmx), toFront))
        sub->setRequestedStartAddress(dmx);
}

void RdmRequestBuilder::rdmGetSlotDescription(ushort offset, RdmDevice* dev, ushort subDev, bool toFront)
{
    // The offset counts slots within the device's footprint; it is not an address in the universe.
    fileRequest(dev, subDev, GetCommand, Rdm::PidSlotDescription, Data().u16(offset), toFront);
}

void RdmRequestBuilder::rdmSetDmxBlockAddr(ushort dmx, RdmDevice* dev, ushort subDev, bool toFront)
{
    // Unlike the start address, no requested value is noted, so the new address is not known here
    // from this call alone.
    fileRequest(dev, subDev, SetCommand, Rdm::PidDmxBlockAddress, Data().u16(dmx), toFront);
}

void RdmRequestBuilder::rdmSetDmxFailMode(ushort scene, ushort delay, ushort hold, ushort lvl, RdmDevice* dev,
                                          ushort subDev, bool toFront)
{
    // Seven bytes. The level arrives as a ushort but only its low byte is sent. Scene 1, delay 10,
    // hold 20 and level 255 give 00 01 00 0A 00 14 FF.
    fileRequest(dev, subDev, SetCommand, Rdm::PidDmxFailMode, Data().u16(scene).u16(delay).u16(hold).u8(lvl),
                toFront);
}

void RdmRequestBuilder::rdmSetDmxStartUpMode(ushort scene, ushort delay, ushort hold, ushort lvl,
                                             RdmDevice* dev, ushort subDev, bool toFront)
{
    // Same layout as the fail mode: three 16-bit numbers, then one level byte.
    fileRequest(dev, subDev, SetCommand, Rdm::PidDmxStartupMode,
                Data().u16(scene).u16(delay).u16(hold).u8(lvl), toFront);
}

void RdmRequestBuilder::rdmGetSensDef(uchar sens, RdmDevice* dev, ushort subDev, bool toFront)
{
    // Asks by number only, with no look at known sensors, since this answer is what describes a
    // sensor in the first place.
    fileRequest(dev, subDev, GetCommand, Rdm::PidSensorDefinition, Data().u8(sens), toFront);
}

// Files only for a sensor already known on the addressed sub-device, because the flag below needs
// an object to live on. A null device, an unknown sub-device or an unknown sensor ends the call
// silently.
void RdmRequestBuilder::rdmGetSensVal(uchar sens, RdmDevice* dev, ushort subDev, bool toFront)
{
    RdmSubDevice* sub = addressed(dev, subDev);
    RdmSensor* sensor = sub ? sub->sensor(sens) : nullptr;
    if (!sensor)
        return;
    // Cleared before the request is filed, so that a later true stands for a value newer than this
    // call. It stays cleared even if fileRequest then declines.
    sensor->setUpdated(false);
    fileRequest(dev, subDev, GetCommand, Rdm::PidSensorValue, Data().u8(sens), toFront);
}

void RdmRequestBuilder::rdmSetSensVal(uchar sens, RdmDevice* dev, ushort subDev, bool toFront)
{
    // Carries the sensor number and no value: in E1.20 this SET resets the sensor. The sensor is
    // not looked up, so the number 0xFF, which stands for all sensors, passes as well.
    fileRequest(dev, subDev, SetCommand, Rdm::PidSensorValue, Data().u8(sens), toFront);
}

void RdmRequestBuilder::rdmSetRecordSens(uchar sens, RdmDevice* dev, ushort subDev, bool toFront)
{
    // As with the reset, only the number is sent, and 0xFF addresses all sensors.
    fileRequest(dev, subDev, SetCommand, Rdm::PidRecordSensors, Data().u8(sens), toFront);
}

// MINIMUM_LEVEL carries all three values: the two not being changed come from the last answer,
// and all three are recorded as requested so that the acknowledgement commits what was sent.
void RdmRequestBuilder::setMinimumLevel(int changed, quint16 value, RdmDevice* dev, ushort subDev,
                                        bool toFront)
{
    // Without dimmer data the two unchanged values are unknown, and sending zeros in their place
    // would overwrite the device's settings. So nothing is filed.
    RdmSubDevice* sub = addressed(dev, subDev);
    RdmDimmerInfo* dimmer = sub ? sub->dimmerInfo() : nullptr;
    if (!dimmer)
        return;
    // Start from the stored values and replace exactly one of them below.
    quint16 increasing = dimmer->minLevelIncreasing();
    quint16 decreasing = dimmer->minLevelDecreasing();
    quint8 onBelow = dimmer->onBelowMin();
    // 1 selects the increasing level, 2 the decreasing one, and any other number the on-below
    // flag, which is cut to a byte.
    if (changed == 1)
        increasing = value;
    else if (changed == 2)
        decreasing = value;
    else
        onBelow = quint8(value);
    // Five bytes. With stored values 100, 200 and 0, a call with changed = 2 and value = 300 sends
    // 00 64 01 2C 00.
    if (!fileRequest(dev, subDev, SetCommand, Rdm::PidMinimumLevel,
                     Data().u16(increasing).u16(decreasing).u8(onBelow), toFront))
        return;
    // Reached only once the request is filed; noting the values earlier would leave wishes that no
    // acknowledgement will ever confirm.
    dimmer->setRequestedMinLevelIncreasing(increasing);
    dimmer->setRequestedMinLevelDecreasing(decreasing);
    dimmer->setRequestedOnBelowMin(onBelow);
    // Set last, when all three requested values are in place, as they belong to one request.
    dimmer->setMinLevelPending(true);
}

void RdmRequestBuilder::rdmSetDimmerMinLevelInc(ushort levelInc, RdmDevice* dev, ushort subDev, bool toFront)
{
    // The selector 1 must match the branches in setMinimumLevel.
    setMinimumLevel(1, levelInc, dev, subDev, toFront);
}

void RdmRequestBuilder::rdmSetDimmerMinLevelDec(ushort levelDec, RdmDevice* dev, ushort subDev, bool toFront)
{
    // Selector 2, the decreasing level.
    setMinimumLevel(2, levelDec, dev, subDev, toFront);
}

void RdmRequestBuilder::rdmSetDimmerMinLevelOnBelow(uchar onBelow, RdmDevice* dev, ushort subDev,
                                                    bool toFront)
{
    // Any selector other than 1 and 2 reaches the on-below flag; 3 is used here.
    setMinimumLevel(3, onBelow, dev, subDev, toFront);
}

void RdmRequestBuilder::rdmSetDimmerMaxLevel(ushort lvl, RdmDevice* dev, ushort subDev, bool toFront)
{
    // A known sub-device without dimmer data ends the call. With no sub-device at all the request
    // is still offered to the filer, only without noting anything.
    RdmSubDevice* sub = addressed(dev, subDev);
    if (sub && !sub->dimmerInfo())
        return;
    // The last test keeps the next line from using a null sub-device, and the check above has
    // already made sure of its dimmer data.
    if (fileRequest(dev, subDev, SetCommand, Rdm::PidMaximumLevel, Data().u16(lvl), toFront) && sub)
        sub->dimmerInfo()->setRequestedMaxLevel(lvl);
}

void RdmRequestBuilder::rdmSetDimmerCurve(uchar curve, RdmDevice* dev, ushort subDev, bool toFront)
{
    // Same rule as for the maximum level: dimmer data is required only where there is a sub-device
    // to hold it.
    RdmSubDevice* sub = addressed(dev, subDev);
    if (sub && !sub->dimmerInfo())
        return;
    if (fileRequest(dev, subDev, SetCommand, Rdm::PidCurve, Data().u8(curve), toFront) && sub)
        sub->dimmerInfo()->setRequestedCurveId(curve);
}

void RdmRequestBuilder::rdmGetDimmerCurveDescr(uchar curve, RdmDevice* dev, ushort subDev, bool toFront)
{
    // The curve number is the index; the device describes one curve per request.
    fileRequest(dev, subDev, GetCommand, Rdm::PidCurveDescription, Data().u8(curve), toFront);
}

void RdmRequestBuilder::rdmSetDevHours(uint hours, RdmDevice* dev, ushort subDev, bool toFront)
{
    // Four bytes, high one first: 1000 hours are sent as 00 00 03 E8. The two lamp counters below
    // use the same form.
    if (RdmSubDevice* sub = fileSet(dev, subDev, Rdm::PidDeviceHours, Data().u32(hours), toFront))
        sub->setRequestedDevHours(hours);
}

void RdmRequestBuilder::rdmSetLampHours(uint hours, RdmDevice* dev, ushort subDev, bool toFront)
{
    // A separate requested value from the device hours, so both can be awaiting their
    // acknowledgement at once.
    if (RdmSubDevice* sub = fileSet(dev, subDev, Rdm::PidLampHours, Data().u32(hours), toFront))
        sub->setRequestedLampHours(hours);
}

void RdmRequestBuilder::rdmSetLampStrikes(uint strikes, RdmDevice* dev, ushort subDev, bool toFront)
{
    // Counts are sent whole, not as a difference: the device is told the new total.
    if (RdmSubDevice* sub = fileSet(dev, subDev, Rdm::PidLampStrikes, Data().u32(strikes), toFront))
        sub->setRequestedLampStrikes(strikes);
}

void RdmRequestBuilder::rdmSetLampState(Rdm::rdm_lamp_state state, RdmDevice* dev, ushort subDev,
                                        bool toFront)
{
    // The enumeration value itself is the byte on the wire, so its numbers must stay those of
    // E1.20.
    if (RdmSubDevice* sub = fileSet(dev, subDev, Rdm::PidLampState, Data().u8(quint32(state)), toFront))
        sub->setRequestedLampState(quint32(state));
}

void RdmRequestBuilder::rdmSetLampOnMode(Rdm::rdm_lamp_on_mode mode, RdmDevice* dev, ushort subDev,
                                         bool toFront)
{
    // Also sent as the bare enumeration value, and noted as the same number.
    if (RdmSubDevice* sub = fileSet(dev, subDev, Rdm::PidLampOnMode, Data().u8(quint32(mode)), toFront))
        sub->setRequestedLampOnMode(quint32(mode));
}

void RdmRequestBuilder::rdmSetDevPowerCycles(uint cycles, RdmDevice* dev, ushort subDev, bool toFront)
{
    // Like the hours, a new 32-bit total that is noted only when the request was filed.
    if (RdmSubDevice* sub = fileSet(dev, subDev, Rdm::PidDevicePowerCycles, Data().u32(cycles), toFront))
        sub->setRequestedPowerCycles(cycles);
}

void RdmRequestBuilder::rdmSetDisplayInvert(uchar invert, RdmDevice* dev, ushort subDev, bool toFront)
{
    // Passed on as a number and not reduced to 0 or 1 as pan and tilt are, because this parameter
    // has a third setting, automatic.
    fileRequest(dev, subDev, SetCommand, Rdm::PidDisplayInvert, Data().u8(invert), toFront);
}

void RdmRequestBuilder::rdmSetDisplayLevel(uchar lvl, RdmDevice* dev, ushort subDev, bool toFront)
{
    // One byte, sent over its full range of 0 to 255.
    fileRequest(dev, subDev, SetCommand, Rdm::PidDisplayLevel, Data().u8(lvl), toFront);
}

void RdmRequestBuilder::rdmSetPanInvert(bool invert, RdmDevice* dev, ushort subDev, bool toFront)
{
    // Written out as 1 or 0, since the message carries a byte and not a C++ bool.
    fileRequest(dev, subDev, SetCommand, Rdm::PidPanInvert, Data().u8(invert ? 1 : 0), toFront);
}

void RdmRequestBuilder::rdmSetTiltInvert(bool invert, RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, SetCommand, Rdm::PidTiltInvert, Data().u8(invert ? 1 : 0), toFront);
}

void RdmRequestBuilder::rdmSetPanTiltSwap(bool swap, RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, SetCommand, Rdm::PidPanTiltSwap, Data().u8(swap ? 1 : 0), toFront);
}

// The sub-device argument has no name because it is ignored: the clock is set on the root device,
// number 0. The argument remains so that the slot has the same shape as its neighbours.
void RdmRequestBuilder::rdmSetRealTimeClock(const QDateTime& time, RdmDevice* dev, ushort, bool toFront)
{
    // Date and time are taken as the QDateTime presents them, without conversion to another time
    // zone.
    const QDate date = time.date();
    const QTime clock = time.time();
    // Seven bytes: a 16-bit year, then month, day, hour, minute and second. The year 2000 is sent
    // as 07 D0.
    fileRequest(dev, 0, SetCommand, Rdm::PidRealTimeClock,
                Data()
                    .u16(quint32(date.year()))
                    .u8(quint32(date.month()))
                    .u8(quint32(date.day()))
                    .u8(quint32(clock.hour()))
                    .u8(quint32(clock.minute()))
                    .u8(quint32(clock.second())),
                toFront);
}

// Mind the order: the arguments name the current PIN first, while the message carries the new one
// first. Swapping them would ask the device to change to the old PIN.
void RdmRequestBuilder::rdmSetLockPin(ushort currentLock, ushort newLock, RdmDevice* dev, ushort subDev,
                                      bool toFront)
{
    // With current PIN 1234 and new PIN 42 the data is 00 2A 04 D2. Neither number is stored here.
    fileRequest(dev, subDev, SetCommand, Rdm::PidLockPin, Data().u16(newLock).u16(currentLock), toFront);
}

void RdmRequestBuilder::rdmSetLockState(ushort pin, uchar lock, RdmDevice* dev, ushort subDev, bool toFront)
{
    // The PIN authorises the change and comes first in the data; only the lock state is noted as
    // requested.
    if (RdmSubDevice* sub = fileSet(dev, subDev, Rdm::PidLockState, Data().u16(pin).u8(lock), toFront))
        sub->setRequestedLockState(lock);
}

void RdmRequestBuilder::rdmGetLockStateDescr(uchar lock, RdmDevice* dev, ushort subDev, bool toFront)
{
    // The lock state number is the index, as the curve number is for curve descriptions.
    fileRequest(dev, subDev, GetCommand, Rdm::PidLockStateDescription, Data().u8(lock), toFront);
}

void RdmRequestBuilder::rdmSetShippingLock(uchar lock, RdmDevice* dev, ushort subDev, bool toFront)
{
    // Needs no PIN, unlike the lock state above.
    if (RdmSubDevice* sub = fileSet(dev, subDev, Rdm::PidShippingLock, Data().u8(lock), toFront))
        sub->setRequestedShippingLock(lock);
}

// Has two ways to keep the number: on a device that supports the parameter it is sent and awaits
// the acknowledgement, on others it is stored in the sub-device at once.
void RdmRequestBuilder::rdmSetDevUnitNumber(uint number, RdmDevice* dev, ushort subDev, bool toFront)
{
    const RdmContainer* catalogue = dev ? dev->catalogue() : nullptr;
    // A device without a catalogue counts as not supporting the parameter, as nothing says that it
    // does. With no device at all the request goes on to the filer.
    if (dev && !(catalogue && catalogue->isParamSupported(dev->modelKey(), Rdm::PidDeviceUnitNumber))) {
        // A device that cannot store it keeps the number here only.
        if (RdmSubDevice* sub = addressed(dev, subDev))
            sub->setFixtureId(number);
        // Must return here: no request is filed for a device known not to take it.
        return;
    }
    // Here the number is only requested; the fixture id changes in the other branch.
    if (RdmSubDevice* sub = fileSet(dev, subDev, Rdm::PidDeviceUnitNumber, Data().u32(number), toFront))
        sub->setRequestedUnitNumber(number);
}

void RdmRequestBuilder::rdmGetInterfaceLabel(uint identifier, RdmDevice* dev, ushort subDev, bool toFront)
{
    // The identifier is a 32-bit number that names one network interface of the device, as
    // reported in its interface list.
    fileRequest(dev, subDev, GetCommand, Rdm::PidInterfaceLabel, Data().u32(identifier), toFront);
}

void RdmRequestBuilder::rdmGetInterfaceHardwareAddressType1(uint identifier, RdmDevice* dev, ushort subDev,
                                                            bool toFront)
{
    // Takes the same 32-bit identifier as the interface label.
    fileRequest(dev, subDev, GetCommand, Rdm::PidInterfaceHardwareAddressType1, Data().u32(identifier),
                toFront);
}

void RdmRequestBuilder::rdmSetIdentifyDevice(bool on, RdmDevice* dev, ushort subDev, bool toFront)
{
    // The byte sent and the value noted are formed by the same rule, so they cannot differ.
    if (RdmSubDevice* sub = fileSet(dev, subDev, Rdm::PidIdentifyDevice, Data().u8(on ? 1 : 0), toFront))
        sub->setRequestedIdentify(on ? 1 : 0);
}

void RdmRequestBuilder::rdmSetResetDevice(uchar reset, RdmDevice* dev, ushort subDev, bool toFront)
{
    // The byte selects the kind of reset. There is no state to keep afterwards, so no requested
    // value is noted.
    fileRequest(dev, subDev, SetCommand, Rdm::PidResetDevice, Data().u8(reset), toFront);
}

void RdmRequestBuilder::rdmSetPowerState(uchar state, RdmDevice* dev, ushort subDev, bool toFront)
{
    // The state is sent as given and noted as requested until the device confirms it.
    if (RdmSubDevice* sub = fileSet(dev, subDev, Rdm::PidPowerState, Data().u8(state), toFront))
        sub->setRequestedPowerState(state);
}

void RdmRequestBuilder::rdmSetPerformSelfTest(uchar test, RdmDevice* dev, ushort subDev, bool toFront)
{
    // The byte is the number of the test to run, not an on or off flag.
    fileRequest(dev, subDev, SetCommand, Rdm::PidPerformSelfTest, Data().u8(test), toFront);
}

void RdmRequestBuilder::rdmSetCapturePreset(ushort scene, ushort fadeUp, ushort fadeDown, ushort wait,
                                            RdmDevice* dev, ushort subDev, bool toFront)
{
    // Eight bytes, four 16-bit numbers: scene, fade up, fade down, wait. The limits for them are
    // what RdmPresetInfo holds, but they are not consulted here.
    fileRequest(dev, subDev, SetCommand, Rdm::PidCapturePreset,
                Data().u16(scene).u16(fadeUp).u16(fadeDown).u16(wait), toFront);
}

void RdmRequestBuilder::rdmSetIdentifyMode(Rdm::rdm_identify_mode mode, RdmDevice* dev, ushort subDev,
                                           bool toFront)
{
    // The enumeration value goes out unchanged as one byte.
    if (RdmSubDevice* sub = fileSet(dev, subDev, Rdm::PidIdentifyMode, Data().u8(quint32(mode)), toFront))
        sub->setRequestedIdentifyMode(quint32(mode));
}

void RdmRequestBuilder::rdmSetIdentifyTimeout(ushort sec, RdmDevice* dev, ushort subDev, bool toFront)
{
    // Seconds in two bytes: 300 is sent as 01 2C.
    if (RdmSubDevice* sub = fileSet(dev, subDev, Rdm::PidIdentifyTimeout, Data().u16(sec), toFront))
        sub->setRequestedIdentifyTimeout(sec);
}

// ---- endpoints ----

void RdmRequestBuilder::rdmGetEndpointList(RdmDevice* dev, ushort subDev, bool toFront)
{
    // The PID depends on the device, which is why the endpoint slots are written out instead of
    // using the macro with its fixed numbers.
    fileRequest(dev, subDev, GetCommand, endpointPid(dev, Parameter::List), {}, toFront);
}

void RdmRequestBuilder::rdmGetEndpointListChange(RdmDevice* dev, ushort subDev, bool toFront)
{
    // Asks for the change counter of the list and not for the list itself.
    fileRequest(dev, subDev, GetCommand, endpointPid(dev, Parameter::ListChange), {}, toFront);
}

void RdmRequestBuilder::rdmGetEndpointIdentify(ushort id, RdmDevice* dev, ushort subDev, bool toFront)
{
    // An endpoint is addressed by data: its 16-bit id leads, while the sub-device field keeps its
    // usual meaning.
    fileRequest(dev, subDev, GetCommand, endpointPid(dev, Parameter::Identify), Data().u16(id), toFront);
}

void RdmRequestBuilder::rdmSetEndpointIdentify(ushort id, bool on, RdmDevice* dev, ushort subDev,
                                               bool toFront)
{
    // The requested value belongs to the endpoint, not the sub-device. For an endpoint not known
    // here the request is still filed and only the note is left out. The other endpoint setters
    // follow the same two steps.
    if (fileRequest(dev, subDev, SetCommand, endpointPid(dev, Parameter::Identify),
                    Data().u16(id).u8(on ? 1 : 0), toFront))
        if (RdmEndpointInfo* endpoint = endpointOf(dev, subDev, id))
            endpoint->setRequestedIdentify(on ? 1 : 0);
}

void RdmRequestBuilder::rdmGetEndpointToUniverse(ushort id, RdmDevice* dev, ushort subDev, bool toFront)
{
    // The id is sent even for an endpoint not yet known here; no lookup takes place for a GET.
    fileRequest(dev, subDev, GetCommand, endpointPid(dev, Parameter::ToUniverse), Data().u16(id), toFront);
}

void RdmRequestBuilder::rdmSetEndpointToUniverse(ushort id, ushort univ, RdmDevice* dev, ushort subDev,
                                                 bool toFront)
{
    // Id first, then universe: endpoint 2 on universe 10 gives 00 02 00 0A.
    if (fileRequest(dev, subDev, SetCommand, endpointPid(dev, Parameter::ToUniverse),
                    Data().u16(id).u16(univ), toFront))
        if (RdmEndpointInfo* endpoint = endpointOf(dev, subDev, id))
            endpoint->setRequestedUniverse(univ);
}

void RdmRequestBuilder::rdmGetEndpointMode(ushort id, RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, GetCommand, endpointPid(dev, Parameter::Mode), Data().u16(id), toFront);
}

void RdmRequestBuilder::rdmSetEndpointMode(ushort id, Rdm::rdm_endpoint_mode mode, RdmDevice* dev,
                                           ushort subDev, bool toFront)
{
    // Three bytes, the id and the mode. The note keeps the enumeration type, while the message
    // carries its number.
    if (fileRequest(dev, subDev, SetCommand, endpointPid(dev, Parameter::Mode),
                    Data().u16(id).u8(quint32(mode)), toFront))
        if (RdmEndpointInfo* endpoint = endpointOf(dev, subDev, id))
            endpoint->setRequestedMode(mode);
}

void RdmRequestBuilder::rdmGetEndpointLabel(ushort id, RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, GetCommand, endpointPid(dev, Parameter::Label), Data().u16(id), toFront);
}

void RdmRequestBuilder::rdmSetEndpointLabel(ushort id, const QString& label, RdmDevice* dev, ushort subDev,
                                            bool toFront)
{
    // All 32 characters may be used, one more than in a device label, because this field has a
    // fixed size and gets no closing zero.
    const QString cut = label.left(32);
    QByteArray field = cut.toLatin1();
    // Pads to exactly 32 bytes, so the request always carries 34 with the id. "Stage" becomes 5
    // letters and 27 zeros. The count cannot go below zero, as the text was cut to 32 characters
    // and Latin-1 uses one byte for each.
    field.append(QByteArray(32 - field.size(), '\0'));
    // The text without its padding is what is noted.
    if (fileRequest(dev, subDev, SetCommand, endpointPid(dev, Parameter::Label), Data().u16(id).bytes(field),
                    toFront))
        if (RdmEndpointInfo* endpoint = endpointOf(dev, subDev, id))
            endpoint->setRequestedLabel(cut);
}

void RdmRequestBuilder::rdmGetEndpointRdmTrafficEnable(ushort id, RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, GetCommand, endpointPid(dev, Parameter::TrafficEnable), Data().u16(id), toFront);
}

void RdmRequestBuilder::rdmSetEndpointRdmTrafficEnable(ushort id, bool on, RdmDevice* dev, ushort subDev,
                                                       bool toFront)
{
    // Id and a byte of 1 or 0; the note uses the same 1 or 0.
    if (fileRequest(dev, subDev, SetCommand, endpointPid(dev, Parameter::TrafficEnable),
                    Data().u16(id).u8(on ? 1 : 0), toFront))
        if (RdmEndpointInfo* endpoint = endpointOf(dev, subDev, id))
            endpoint->setRequestedTrafficEnable(on ? 1 : 0);
}

void RdmRequestBuilder::rdmGetEndpointDiscoveryState(ushort id, RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, GetCommand, endpointPid(dev, Parameter::DiscoveryState), Data().u16(id),
                toFront);
}

void RdmRequestBuilder::rdmSetEndpointDiscoveryState(ushort id, Rdm::rdm_discovery_state state,
                                                     RdmDevice* dev, ushort subDev, bool toFront)
{
    // Takes an enumeration where background discovery takes a bool: the discovery state has more
    // than two values.
    if (fileRequest(dev, subDev, SetCommand, endpointPid(dev, Parameter::DiscoveryState),
                    Data().u16(id).u8(quint32(state)), toFront))
        if (RdmEndpointInfo* endpoint = endpointOf(dev, subDev, id))
            endpoint->setRequestedDiscoveryState(state);
}

void RdmRequestBuilder::rdmGetEndpointBackgroundDiscovery(ushort id, RdmDevice* dev, ushort subDev,
                                                          bool toFront)
{
    fileRequest(dev, subDev, GetCommand, endpointPid(dev, Parameter::BackgroundDiscovery), Data().u16(id),
                toFront);
}

void RdmRequestBuilder::rdmSetEndpointBackgroundDiscovery(ushort id, bool on, RdmDevice* dev, ushort subDev,
                                                          bool toFront)
{
    // Separate from the discovery state: each has its own PID and its own requested value.
    if (fileRequest(dev, subDev, SetCommand, endpointPid(dev, Parameter::BackgroundDiscovery),
                    Data().u16(id).u8(on ? 1 : 0), toFront))
        if (RdmEndpointInfo* endpoint = endpointOf(dev, subDev, id))
            endpoint->setRequestedBackgroundDisc(on ? 1 : 0);
}

void RdmRequestBuilder::rdmGetEndpointTiming(ushort id, RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, GetCommand, endpointPid(dev, Parameter::Timing), Data().u16(id), toFront);
}

void RdmRequestBuilder::rdmSetEndpointTiming(ushort id, uchar setting, RdmDevice* dev, ushort subDev,
                                             bool toFront)
{
    // The setting is the number of a timing, whose text rdmGetEndpointTimingDescr asks for.
    if (fileRequest(dev, subDev, SetCommand, endpointPid(dev, Parameter::Timing), Data().u16(id).u8(setting),
                    toFront))
        if (RdmEndpointInfo* endpoint = endpointOf(dev, subDev, id))
            endpoint->setRequestedTiming(setting);
}

void RdmRequestBuilder::rdmGetEndpointTimingDescr(uchar timing, RdmDevice* dev, ushort subDev, bool toFront)
{
    // The index is the one-byte timing number and not an endpoint id, so one answer serves every
    // endpoint that uses this timing.
    fileRequest(dev, subDev, GetCommand, endpointPid(dev, Parameter::TimingDescription), Data().u8(timing),
                toFront);
}

void RdmRequestBuilder::rdmGetEndpointDevices(ushort id, RdmDevice* dev, ushort subDev, bool toFront)
{
    // Asks for the list of responders behind one endpoint; their change counter is a separate
    // request below.
    fileRequest(dev, subDev, GetCommand, endpointPid(dev, Parameter::Responders), Data().u16(id), toFront);
}

void RdmRequestBuilder::rdmGetEndpointDeviceListChange(ushort id, RdmDevice* dev, ushort subDev, bool toFront)
{
    // A short answer that tells whether the longer responder list has changed and needs reading
    // again.
    fileRequest(dev, subDev, GetCommand, endpointPid(dev, Parameter::ResponderListChange), Data().u16(id),
                toFront);
}

void RdmRequestBuilder::rdmGetEndpointStartCodeFilterDescr(ushort id, RdmDevice* dev, ushort subDev,
                                                           bool toFront)
{
    // rdmGetDefaultEndpointInfo asks for this only on devices without the final endpoint numbers.
    fileRequest(dev, subDev, GetCommand, endpointPid(dev, Parameter::StartCodeFilterDescription),
                Data().u16(id), toFront);
}

// ---- manufacturer parameters ----

bool RdmRequestBuilder::fileCustomPid(const char* slot, Rdm::CommandClass commandClass, ushort pid,
                                      const QByteArray& data, ushort pdl, RdmDevice* dev, ushort subDev,
                                      bool toFront)
{
    // pdl decides how much is sent, so data must hold at least that many bytes. A shorter array
    // ends the call without a message, even if pdl is too large as well.
    if (data.size() < pdl)
        return false;
    // fileRequest would decline this too, but silently; testing here lets the user be told.
    if (pdl > MaxParameterData) {
        // slot is the name of the public method, so the message points to the call that failed.
        emit sendRdmErrorMsg(QStringLiteral("%1: parameter data of %2 bytes does not fit in one request")
                                 .arg(QLatin1String(slot))
                                 .arg(pdl),
                             2);
        return false;
    }
    // Surplus bytes are cut off: with pdl 4 and six bytes of data, the first four are sent. A pdl
    // of 0 sends none.
    return fileRequest(dev, subDev, commandClass, pid, data.left(pdl), toFront);
}

void RdmRequestBuilder::rdmGetCustomPid(ushort pid, const QByteArray& data, ushort pdl, RdmDevice* dev,
                                        ushort subDev, bool toFront)
{
    // Passes its own name for the error message; the boolean result has no receiver in a slot and
    // is dropped.
    fileCustomPid("rdmGetCustomPid", GetCommand, pid, data, pdl, dev, subDev, toFront);
}

void RdmRequestBuilder::rdmSetCustomPid(ushort pid, const QByteArray& data, ushort pdl, RdmDevice* dev,
                                        ushort subDev, bool toFront)
{
    fileCustomPid("rdmSetCustomPid", SetCommand, pid, data, pdl, dev, subDev, toFront);
}

// ---- the maker's splitters ----

bool RdmRequestBuilder::splitterDataFits(const char* slot, int size)
{
    // The limit is 231 less the five header bytes of an upgrade block, so 226 passes and 227 does
    // not. Colours are held to the same limit although they have no header.
    if (size <= MaxSplitterData)
        return true;
    // Tells the user and returns false, upon which the caller files nothing.
    emit sendRdmErrorMsg(
        QStringLiteral("%1: %2 data bytes do not fit in one request").arg(QLatin1String(slot)).arg(size), 2);
    return false;
}

void RdmRequestBuilder::rdmSetRideRororRecallPreset(uchar preset, RdmDevice* dev, ushort subDev, bool toFront)
{
    // The final false switches the PID filter off, as in all requests to the splitters, so they
    // are filed even if the device's supported list does not name these parameters.
    fileRequest(dev, subDev, SetCommand, Rdm::PidRideRororRecallPreset, Data().u8(preset), toFront, false);
}

void RdmRequestBuilder::rdmGetRideRororPushedButton(RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, GetCommand, Rdm::PidRideRororPushedButton, {}, toFront, false);
}

void RdmRequestBuilder::rdmGetRideRororCurrentButton(RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, GetCommand, Rdm::PidRideRororCurrentButton, {}, toFront, false);
}

void RdmRequestBuilder::rdmSetRideRororLedColour(const QByteArray& colours, RdmDevice* dev, ushort subDev,
                                                 bool toFront)
{
    // The colour bytes are sent as they come; the method adds no count and no header.
    if (splitterDataFits("rdmSetRideRororLedColour", colours.size()))
        fileRequest(dev, subDev, SetCommand, Rdm::PidRideRororLedColour, colours, toFront, false);
}

void RdmRequestBuilder::rdmSetRideRororEnableTestMode(bool on, RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, SetCommand, Rdm::PidRideRororEnableTestMode, Data().u8(on ? 1 : 0), toFront,
                false);
}

void RdmRequestBuilder::rdmSetRideRororUpgradeApply(uchar type, RdmDevice* dev, ushort subDev, bool toFront)
{
    fileRequest(dev, subDev, SetCommand, Rdm::PidRideRororUpgradeApply, Data().u8(type), toFront, false);
}

void RdmRequestBuilder::rdmSetRideRororUpgradeChecksum(uchar type, ushort crc, RdmDevice* dev, ushort subDev,
                                                       bool toFront)
{
    // Three bytes: the type, then the checksum with its high byte first. The checksum is the
    // caller's; it is not computed here.
    fileRequest(dev, subDev, SetCommand, Rdm::PidRideRororUpgradeChecksum, Data().u8(type).u16(crc), toFront,
                false);
}

void RdmRequestBuilder::rdmSetRideRororUpgradeData(uchar type, uint offset, const QByteArray& data,
                                                   RdmDevice* dev, ushort subDev, bool toFront)
{
    // Adds a line to the debug log; the error signal for the same case comes from splitterDataFits
    // below.
    if (data.size() > MaxSplitterData)
        qDebug() << "rdmSetRideRororUpgradeData::unexpected data length:" << data.size();
    // One byte of type, four of offset, then the block: 226 data bytes make 231, exactly the
    // limit. The caller divides a longer image into blocks and supplies the offset of each.
    if (splitterDataFits("rdmSetRideRororUpgradeData", data.size()))
        fileRequest(dev, subDev, SetCommand, Rdm::PidRideRororUpgradeData,
                    Data().u8(type).u32(offset).bytes(data), toFront, false);
}

void RdmRequestBuilder::rdmSetRideRororUpgradeStartProcedure(uchar type, uint size, RdmDevice* dev,
                                                             ushort subDev, bool toFront)
{
    // Type and a 32-bit size, five bytes; no data of the image is included.
    fileRequest(dev, subDev, SetCommand, Rdm::PidRideRororUpgradeStartProcedure, Data().u8(type).u32(size),
                toFront, false);
}

// ---- batches ----

void RdmRequestBuilder::rdmGetDefaultInfo(RdmDevice* dev, ushort subDev, bool toFront)
{
    // Six GETs without data, sent for any model, since these answers are short texts and numbers
    // and not catalogue lists.
    for (const quint16 pid :
         {Rdm::PidDeviceModelDescription, Rdm::PidSoftwareVersionLabel, Rdm::PidBootSoftwareVersionId,
          Rdm::PidBootSoftwareVersionLabel, Rdm::PidManufacturerLabel, Rdm::PidSerialNumber})
        fileRequest(dev, subDev, GetCommand, pid, {}, toFront);
    // Slots and personality names fill the catalogue: a model it can no longer take in is not
    // asked for them, although its supported list lets them pass.
    const RdmContainer* catalogue = dev ? dev->catalogue() : nullptr;
    // The return sits after the general requests on purpose: a refused model still gets those six.
    // Without a catalogue the batch goes on.
    if (catalogue && catalogue->refusesModel(dev->modelKey()))
        return;
    rdmGetSlotInfo(dev, subDev, toFront);
    // The count of personalities is known only from an earlier answer. While it is zero the loop
    // does nothing and no names are asked for.
    if (RdmSubDevice* sub = addressed(dev, subDev)) {
        // The counter is an int because a uchar would wrap from 255 to 0 and never pass a total of
        // 255. A total of 3 asks for 1, 2 and 3.
        for (int pers = 1; pers <= sub->dmxPersTot(); ++pers)
            rdmGetDmxPersDescr(uchar(pers), dev, subDev, toFront);
        // Notes how many names were asked for, so that a total which grows later can be noticed.
        // Zero is not noted, as nothing was asked.
        if (sub->dmxPersTot() > 0)
            sub->setPersonalityDescriptionsAsked(sub->dmxPersTot());
    }
}

// Files nine GETs for one endpoint, or ten on a device with the earlier endpoint numbers. Each is
// filed on its own, so one that is declined does not hold back the rest.
void RdmRequestBuilder::rdmGetDefaultEndpointInfo(ushort id, RdmDevice* dev, ushort subDevId, bool toFront)
{
    rdmGetEndpointIdentify(id, dev, subDevId, toFront);
    rdmGetEndpointToUniverse(id, dev, subDevId, toFront);
    rdmGetEndpointMode(id, dev, subDevId, toFront);
    rdmGetEndpointLabel(id, dev, subDevId, toFront);
    rdmGetEndpointRdmTrafficEnable(id, dev, subDevId, toFront);
    // Without a device the final numbers are assumed, as in endpointPid, and the filter
    // description is left out.
    if (dev && !dev->usesFinalEndpointPids())
        rdmGetEndpointStartCodeFilterDescr(id, dev, subDevId, toFront);
    rdmGetEndpointDiscoveryState(id, dev, subDevId, toFront);
    // Only the change counter is read here; the responder list itself is not part of the batch.
    rdmGetEndpointDeviceListChange(id, dev, subDevId, toFront);
    rdmGetEndpointBackgroundDiscovery(id, dev, subDevId, toFront);
    rdmGetEndpointTiming(id, dev, subDevId, toFront);
}

// ---- re-request ----

void RdmRequestBuilder::requeryParameter(RdmDevice* device, const ArtRdm& response)
{
    // Works from the response packet alone plus what the device remembers. The fields are read at
    // the positions where buildRequest writes them, high byte first: bytes 17 and 18 hold the
    // sub-device, 20 and 21 the PID.
    const quint8* message = response.RdmPacket;
    const ushort subDev = ushort(message[17] << 8 | message[18]);
    const quint16 pid = quint16(message[20] << 8 | message[21]);
    // The command class is not looked at, so a response to a SET also leads to a GET, which reads
    // back what the device now holds.
    switch (pid) {
    case Rdm::PidStatusMessages:
        // The type comes from the last rdmGetStatusMessages that was filed, or is 0 without a
        // device. Repeats go to the front of the queue, as in the other cases.
        rdmGetStatusMessages(device, uchar(device ? device->requestedStatusType() : 0), true);
        return;
    case Rdm::PidStatusIdDescription:
        // Taking the id removes it from the device's list, and rdmGetStatusIdDescription adds it
        // again when the request is filed, so the id is not listed twice. Without a device there
        // is no list to take from.
        if (device)
            rdmGetStatusIdDescription(device, device->takeStatusIdRequest(), true);
        return;
    // The parameters from here on share one property: their GET has no data, so PID and sub-device
    // are enough to repeat it.
    case Rdm::PidProxiedDevices:
    case Rdm::PidSupportedParameters:
    case Rdm::PidDeviceInfo:
    case Rdm::PidProductDetailIdList:
    case Rdm::PidFactoryDefaults:
    case Rdm::PidManufacturerUrl:
    case Rdm::PidProductUrl:
    case Rdm::PidFirmwareUrl:
    case Rdm::PidDmxPersonality:
    case Rdm::PidDmxStartAddress:
    case Rdm::PidSlotInfo:
    case Rdm::PidDefaultSlotValue:
    case Rdm::PidDmxBlockAddress:
    case Rdm::PidDmxFailMode:
    case Rdm::PidDmxStartupMode:
    case Rdm::PidMinimumLevel:
    case Rdm::PidMaximumLevel:
    case Rdm::PidCurve:
    case Rdm::PidDeviceHours:
    case Rdm::PidLampHours:
    case Rdm::PidLampStrikes:
    case Rdm::PidLampState:
    case Rdm::PidLampOnMode:
    case Rdm::PidDevicePowerCycles:
    case Rdm::PidDisplayInvert:
    case Rdm::PidDisplayLevel:
    case Rdm::PidPanInvert:
    case Rdm::PidTiltInvert:
    case Rdm::PidPanTiltSwap:
    case Rdm::PidRealTimeClock:
    case Rdm::PidLockPin:
    case Rdm::PidLockState:
    case Rdm::PidShippingLock:
    case Rdm::PidDeviceUnitNumber:
    // Both numbers of the endpoint list are named, because the PID is taken from the response and
    // not chosen by endpointPid.
    case Rdm::PidEndpointList:
    case Rdm::PidDraftEndpointList:
    case Rdm::PidIdentifyDevice:
    case Rdm::PidPowerState:
    case Rdm::PidPerformSelfTest:
    case Rdm::PidIdentifyMode:
    case Rdm::PidPresetInfo:
        // Uses the PID just as it was received, so a device is asked with the same number it
        // answered with.
        fileRequest(device, subDev, GetCommand, pid, {}, true);
        return;
    // Other parameters are not repeated. Among them are those whose GET needs an index, such as a
    // sensor or slot number; an empty request could not say which one is meant.
    default:
        return;
    }
}
