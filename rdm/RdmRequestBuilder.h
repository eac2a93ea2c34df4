/*
 * Turns controller requests into ArtRdm packets and passes them on to an RdmRequestFiler, which
 * decides whether and where they wait. The general entry points take a command class, a PID and
 * raw parameter data; the named requests take typed values, so callers need not know the byte
 * layout of a message. Builders come in pairs, one for requests the controller asks for and one
 * for those that follow from unsolicited answers, linked by m_unsolicited and m_uidOwner. The pair
 * shares one controller UID, which goes into the packets and so has to be set before the first
 * request is built.
 */
#pragma once

#include "ArtRdm.h"
#include "Rdm.h"
#include "RdmPid.h"
#include "RdmRequest.h"
#include "RdmUid.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

// Forward declarations are enough, since this header names these types only in pointers and
// references.
class RdmDevice;
class RdmRequestFiler;
class RdmSubDevice;

// Builds one E1.20 / E1.37 request for each request of the controller, as an ArtRdm packet from
// the controller's UID, and files it through the filer; nothing is sent from here.
class RdmRequestBuilder : public QObject
{
    Q_OBJECT
public:
    // The filer is kept by reference and not owned, so it must outlive this builder.
    explicit RdmRequestBuilder(RdmRequestFiler& filer, QObject* parent = nullptr);

    // The controller UID of this builder and of its builder for unsolicited answers.
    void setControllerUid(const RdmUid& uid) { m_uidOwner->m_controllerUid = uid; }
    // Reads through m_uidOwner, so both builders of a pair return the same object and a change
    // made through either shows in the other at once. The reference stays bound to that object:
    // copy the UID if a later setControllerUid must not alter it.
    const RdmUid& controllerUid() const { return m_uidOwner->m_controllerUid; }

    // The same requests for the decoder of an answer that matches no request sent: each is filed
    // as following from such an answer, so the queues hold it to their rule for those (built
    // with this builder's controller UID; its log lines are this builder's).
    RdmRequestBuilder& forUnsolicitedAnswers() { return *m_unsolicited; }

    // The packet of one request to dev (null: no device, zero UID, universe 0), not yet filed.
    ArtRdm buildRequest(RdmDevice* dev, ushort subDev, Rdm::CommandClass commandClass, quint16 pid,
                        const QByteArray& data) const;
    // Builds the request and files it; false when nothing was filed.
    bool fileRequest(RdmDevice* dev, ushort subDev, Rdm::CommandClass commandClass, quint16 pid,
                     const QByteArray& data, bool toFront, bool pidFilter = true);
    // Files a SET; the addressed sub-device, so the caller can note the value it asked for, or
    // null when nothing was filed.
    RdmSubDevice* fileSet(RdmDevice* dev, ushort subDev, quint16 pid, const QByteArray& data, bool toFront);
    // A request with the given parameter data to every device behind every port queue.
    bool fileBroadcast(Rdm::CommandClass commandClass, quint16 pid, const QByteArray& data);
    // After an acknowledged SET or an ACK_OVERFLOW answer: the GET of the answered parameter,
    // at the front of the queue.
    void requeryParameter(RdmDevice* device, const ArtRdm& response);

    // Every request takes the target device (null: a broadcast to every port queue), the
    // sub-device and a front flag that puts the request ahead of the waiting ones.
    void rdmGetProxiedDevices(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    // subDev stands before toFront, and a bool converts silently to ushort: rdmGetDeviceInfo(dev,
    // true) asks sub-device 1 at the back of the queue. To ask the root device ahead of the
    // others, write rdmGetDeviceInfo(dev, 0, true).
    void rdmGetProxiedDeviceCount(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    // There is no sub-device parameter because E1.20 addresses QUEUED_MESSAGE to the root device;
    // here the second argument really is toFront.
    void rdmGetQueuedMessage(RdmDevice* dev, bool toFront = false);
    // status has no default and sits where toFront sits in rdmGetQueuedMessage, so a bool passed
    // there becomes status 0 or 1.
    void rdmGetStatusMessages(RdmDevice* dev, uchar status, bool toFront = false);
    // The answer holds the text but not the id it belongs to. The request queue therefore notes
    // the id, the first two data bytes, under the transaction number when it hands the request
    // out.
    void rdmGetStatusIdDescription(RdmDevice* dev, ushort id, bool toFront = false);
    // subDev has no default here, so the caller has to say whose status is cleared.
    void rdmSetClearStatusId(RdmDevice* dev, ushort subDev, bool toFront = false);
    // The answer fills the list by which the queue judges filtered requests. This request passes
    // that filter itself, whatever is known of the device, and the port then pauses for 100 ms so
    // the list can arrive before the next request is judged.
    void rdmGetSupportedParameters(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    // pid is the parameter being described and travels as data. The PID filter looks at the PID of
    // the request itself, not at this one.
    void rdmGetParameterDesciption(ushort pid, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetDeviceInfo(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetProductDetailIdList(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetDevModelDescr(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetManLabel(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetDevLabel(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    // E1.20 limits a device label to 32 characters, a limit that a QString does not have.
    void rdmSetDevLabel(const QString& label, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetFactDef(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    // Takes no value: the SET itself is the command to go back to the factory settings.
    void rdmSetFactDef(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetSoftVerLabel(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetBootVerId(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetBootVerLabel(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetManufacturerUrl(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetProductUrl(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetFirmwareUrl(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetSerialNumber(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetDmxPers(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    // E1.20 counts personalities from 1, so an index into a zero-based list needs 1 added.
    void rdmSetDmxPers(uchar pers, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetDmxPersDescr(uchar pers, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetDmxStartAddr(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    // A ushort holds far more than a start address may be: DMX512 has slots 1 to 512.
    void rdmSetDmxStartAddr(ushort dmx, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetSlotInfo(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    // offset counts from 0 at the device's start address, so it is no DMX address: for a device at
    // address 101, offset 4 is the slot at address 105.
    void rdmGetSlotDescription(ushort offset, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetDefaultSlotValue(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetDmxBlockAddr(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    // Sets the address of the first sub-device, from which the others follow on without gaps: with
    // address 11 and three sub-devices of 2 slots each they start at 11, 13 and 15.
    void rdmSetDmxBlockAddr(ushort dmx, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetDmxFailMode(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    // Four values of one type stand in a row, so the compiler does not notice two that are
    // swapped. E1.37-1 counts delay and hold in tenths of a second, 25 being 2.5 s, and gives the
    // level one byte, so an lvl above 255 has no place in the message although the type allows it.
    void rdmSetDmxFailMode(ushort scene, ushort delay, ushort hold, ushort lvl, RdmDevice* dev,
                           ushort subDev = 0, bool toFront = false);
    void rdmGetDmxStartUpMode(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    // The same four values, order and units as for the fail mode, applied when the device starts
    // up and not when it loses DMX.
    void rdmSetDmxStartUpMode(ushort scene, ushort delay, ushort hold, ushort lvl, RdmDevice* dev,
                              ushort subDev = 0, bool toFront = false);
    void rdmGetSensDef(uchar sens, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetSensVal(uchar sens, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    // sens is the number of a sensor, not a reading: in E1.20 this SET resets the stored values of
    // that sensor, and 255 addresses all sensors of the device.
    void rdmSetSensVal(uchar sens, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    // As with the reset, 255 stands for all sensors.
    void rdmSetRecordSens(uchar sens, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetDimmerInfo(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetDimmerMinLevel(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    // E1.37-1 sets the increasing minimum, the decreasing minimum and on-below-minimum in one
    // message. This request and the next two each change one of the three, and the number given to
    // setMinimumLevel says which, so the other two values have to go along in the same message.
    void rdmSetDimmerMinLevelInc(ushort levelInc, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetDimmerMinLevelDec(ushort levelDec, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetDimmerMinLevelOnBelow(uchar onBelow, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetDimmerMaxLevel(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetDimmerMaxLevel(ushort lvl, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetDimmerCurve(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    // Curves count from 1 in E1.37-1, as do the personalities.
    void rdmSetDimmerCurve(uchar curve, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetDimmerCurveDescr(uchar curve, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetDevHours(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    // The hour, strike and power cycle counters are 32-bit fields in E1.20, hence uint and not
    // ushort.
    void rdmSetDevHours(uint hours, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetLampHours(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetLampHours(uint hours, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetLampStrikes(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetLampStrikes(uint strikes, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetLampState(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetLampState(Rdm::rdm_lamp_state state, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetLampOnMode(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetLampOnMode(Rdm::rdm_lamp_on_mode mode, RdmDevice* dev, ushort subDev = 0,
                          bool toFront = false);
    void rdmGetDevPowerCycles(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetDevPowerCycles(uint cycles, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetDisplayInvert(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    // A number and not a bool as for pan and tilt, since E1.20 has a third setting, automatic,
    // besides off and on.
    void rdmSetDisplayInvert(uchar invert, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetDisplayLevel(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetDisplayLevel(uchar lvl, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetPanInvert(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetPanInvert(bool invert, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetTiltInvert(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetTiltInvert(bool invert, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetPanTiltSwap(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetPanTiltSwap(bool swap, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetRealTimeClock(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    // The message holds year, month, day, hour, minute and second. The time zone and milliseconds
    // that a QDateTime carries have no field in it, so the zone of the value passed decides what
    // the device's clock shows.
    void rdmSetRealTimeClock(const QDateTime& time, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetLockPin(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    // The PIN in force comes first and the new one second. Both are ushort, so a swapped call
    // compiles, and the device compares the wrong one with its stored PIN.
    void rdmSetLockPin(ushort currentLock, ushort newLock, RdmDevice* dev, ushort subDev = 0,
                       bool toFront = false);
    void rdmGetLockState(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    // The PIN comes before the lock state. Swapped arguments still compile, and the PIN is cut to
    // one byte: 1234 becomes 210.
    void rdmSetLockState(ushort pin, uchar lock, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetLockStateDescr(uchar lock, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetShippingLock(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetShippingLock(uchar lock, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetDevUnitNumber(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetDevUnitNumber(uint number, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetListInterfaces(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    // identifier is one of those that rdmGetListInterfaces brings in, not an index into that list.
    void rdmGetInterfaceLabel(uint identifier, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetInterfaceHardwareAddressType1(uint identifier, RdmDevice* dev, ushort subDev = 0,
                                             bool toFront = false);
    void rdmGetIdentifyDevice(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetIdentifyDevice(bool on, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    // The value picks the kind of reset: 1 is a warm one and 255 a cold one in E1.20, so passing
    // true asks for the warm one.
    void rdmSetResetDevice(uchar reset, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetPowerState(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    // Not an on/off switch: in E1.20 normal operation is 255 and 1 is shutdown, so passing true
    // would shut the device down.
    void rdmSetPowerState(uchar state, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetPerformSelfTest(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    // test is the number of a self test; E1.20 keeps 0 for none and 255 for all.
    void rdmSetPerformSelfTest(uchar test, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    // Again four values of one type in a fixed order. The two fades and the wait count tenths of a
    // second, so 30 is 3 s.
    void rdmSetCapturePreset(ushort scene, ushort fadeUp, ushort fadeDown, ushort wait, RdmDevice* dev,
                             ushort subDev = 0, bool toFront = false);
    void rdmGetIdentifyMode(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetIdentifyMode(Rdm::rdm_identify_mode mode, RdmDevice* dev, ushort subDev = 0,
                            bool toFront = false);
    void rdmGetPresetInfo(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetIdentifyTimeout(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetIdentifyTimeout(ushort sec, RdmDevice* dev, ushort subDev = 0, bool toFront = false);

    // Endpoints: the E1.37-7 PID numbers, or the draft numbers for devices that use them.
    void rdmGetEndpointList(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    // Asks for a number that changes with the endpoint list, so a caller can learn whether the
    // list must be read again without fetching it.
    void rdmGetEndpointListChange(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetEndpointIdentify(ushort id, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetEndpointIdentify(ushort id, bool on, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetEndpointToUniverse(ushort id, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    // The endpoint comes first, the universe second. Both are ushort, so a swapped call compiles
    // and patches another endpoint.
    void rdmSetEndpointToUniverse(ushort id, ushort univ, RdmDevice* dev, ushort subDev = 0,
                                  bool toFront = false);
    void rdmGetEndpointMode(ushort id, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetEndpointMode(ushort id, Rdm::rdm_endpoint_mode mode, RdmDevice* dev, ushort subDev = 0,
                            bool toFront = false);
    void rdmGetEndpointLabel(ushort id, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetEndpointLabel(ushort id, const QString& label, RdmDevice* dev, ushort subDev = 0,
                             bool toFront = false);
    void rdmGetEndpointRdmTrafficEnable(ushort id, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetEndpointRdmTrafficEnable(ushort id, bool on, RdmDevice* dev, ushort subDev = 0,
                                        bool toFront = false);
    void rdmGetEndpointDiscoveryState(ushort id, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetEndpointDiscoveryState(ushort id, Rdm::rdm_discovery_state state, RdmDevice* dev,
                                      ushort subDev = 0, bool toFront = false);
    void rdmGetEndpointBackgroundDiscovery(ushort id, RdmDevice* dev, ushort subDev = 0,
                                           bool toFront = false);
    void rdmSetEndpointBackgroundDiscovery(ushort id, bool on, RdmDevice* dev, ushort subDev = 0,
                                           bool toFront = false);
    void rdmGetEndpointTiming(ushort id, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetEndpointTiming(ushort id, uchar setting, RdmDevice* dev, ushort subDev = 0,
                              bool toFront = false);
    void rdmGetEndpointTimingDescr(uchar timing, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetEndpointDevices(ushort id, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    // The counterpart of rdmGetEndpointListChange for the devices behind the one endpoint id.
    void rdmGetEndpointDeviceListChange(ushort id, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    // Unlike the other endpoint requests this one has no defaults for subDev and toFront, so both
    // must be passed.
    void rdmGetEndpointStartCodeFilterDescr(ushort id, RdmDevice* dev, ushort subDev, bool toFront);

    // Manufacturer parameters: the first pdl bytes of data; nothing is sent when data is shorter.
    void rdmGetCustomPid(ushort pid, const QByteArray& data, ushort pdl, RdmDevice* dev, ushort subDev = 0,
                         bool toFront = false);
    // With 6 bytes of data, a pdl of 4 sends the first 4 and a pdl of 8 sends nothing. RDM carries
    // at most 231 bytes of parameter data in a message, well below what a ushort can say.
    void rdmSetCustomPid(ushort pid, const QByteArray& data, ushort pdl, RdmDevice* dev, ushort subDev = 0,
                         bool toFront = false);

    // The maker's RDM splitters (PID filter off).
    void rdmSetRideRororRecallPreset(uchar preset, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    // With the filter off, the queue neither drops these requests when the model's supported list
    // lacks their PID nor makes them wait for that list. A device that asked for time with
    // ACK_TIMER still holds them back.
    void rdmGetRideRororPushedButton(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetRideRororCurrentButton(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetRideRororLedColour(const QByteArray& colours, RdmDevice* dev, ushort subDev = 0,
                                  bool toFront = false);
    void rdmSetRideRororEnableTestMode(bool on, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetRideRororUpgradeApply(uchar type, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetRideRororUpgradeChecksum(uchar type, ushort crc, RdmDevice* dev, ushort subDev = 0,
                                        bool toFront = false);
    // One RDM message takes at most 231 bytes of parameter data, so an image goes out in several
    // requests, and offset tells where in it each piece belongs.
    void rdmSetRideRororUpgradeData(uchar type, uint offset, const QByteArray& data, RdmDevice* dev,
                                    ushort subDev = 0, bool toFront = false);
    void rdmSetRideRororUpgradeStartProcedure(uchar type, uint size, RdmDevice* dev, ushort subDev = 0,
                                              bool toFront = false);

    // Batches: the descriptive GETs of one device and the GETs of one endpoint.
    void rdmGetDefaultInfo(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    // subDevId has no default, unlike in rdmGetDefaultInfo above.
    void rdmGetDefaultEndpointInfo(ushort id, RdmDevice* dev, ushort subDevId, bool toFront = false);

signals:
    // Listening to the asked builder is enough, since the lines of its builder for unsolicited
    // answers come out here too.
    void sendRdmErrorMsg(QString message, uchar level);

private:
    // The builder for unsolicited answers of the asked one.
    explicit RdmRequestBuilder(RdmRequestBuilder& asked);

    // changed: 1 increasing, 2 decreasing, 3 on-below-minimum.
    void setMinimumLevel(int changed, quint16 value, RdmDevice* dev, ushort subDev, bool toFront);
    // commandClass makes this serve both GET and SET. The result tells whether a request was
    // filed, which the public void methods do not pass on.
    bool fileCustomPid(const char* slot, Rdm::CommandClass commandClass, ushort pid, const QByteArray& data,
                       ushort pdl, RdmDevice* dev, ushort subDev, bool toFront);
    // False (with a level-2 line naming the slot) when the data does not fit beside the header.
    bool splitterDataFits(const char* slot, int size);
    // For GETs without parameter data; one that needs a value, such as a sensor number, cannot go
    // through here.
    void plainGet(Rdm::Pid pid, RdmDevice* dev, ushort subDev, bool toFront);

    // Not owned, and as a reference it cannot be changed after construction.
    RdmRequestFiler& m_filer;
    // Goes to the filer with a request for a device, which is how the queues tell the two builders
    // apart. RdmRequestFiler::fileBroadcast takes no origin, so broadcasts are not marked.
    RdmRequestOrigin m_origin = RdmRequestOrigin::Asked;
    // Valid in the builder that m_uidOwner points to. In the builder for unsolicited answers this
    // field is not the one setControllerUid writes, so read the UID through controllerUid().
    RdmUid m_controllerUid;
    // The builder whose controller UID this one builds with (itself for the asked one).
    RdmRequestBuilder* m_uidOwner;
    // The builder for unsolicited answers (a child of the asked one; itself for that one).
    RdmRequestBuilder* m_unsolicited;
};
