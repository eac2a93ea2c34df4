// The decoders of RdmControl for single RDM parameters: an accepted ACK (or ACK_OVERFLOW part)
// goes into the device model, the parameter catalogue, follow-up requests or the splitter
// acknowledgement signals. Every decoder checks its data length first; a value whose target
// (sub-device, sensor, record, endpoint, catalogue entry) does not exist is dropped.
#include "RdmControl.h"

#include "RdmContainer.h"
#include "RdmDevice.h"
#include "RdmDeviceData.h"
#include "RdmDimmerInfo.h"
#include "RdmDmxModeInfo.h"
#include "RdmEndpointInfo.h"
#include "RdmNetworkInterface.h"
#include "RdmParamDescription.h"
#include "RdmPresetInfo.h"
#include "RdmResponse.h"
#include "RdmSensor.h"
#include "RdmSensorDefinition.h"
#include "RdmSlotInfo.h"
#include "RdmStatusMessage.h"

#include <QDebug>

namespace {

// At nine bytes a record, 25 records take 225 bytes; a 26th would need 234, more than the 231 data
// bytes an RDM packet can carry.
const int MaxStatusMessages = 25;
const int StatusMessageSize = 9;
// The highest sub-device number E1.20 allows. It bounds the walk in decodeSupportedParameters and
// the count taken from the device info.
const quint16 MaxSubDevices = 512;
// Counts characters of the joined URL, not bytes of one part, and so ends the growth when a
// responder keeps answering with ACK_OVERFLOW.
const int MaxUrlLength = 2048;
// Lies just above the 16 bits of a PID, so the list of one model can hold root and sub-device
// entries side by side: 0x0080 of a sub-device is filed as 0x10080.
const quint32 SubDeviceEntry = 0x10000;

// The range E1.20 sets aside for manufacturers. Data of such a PID can only be accepted once the
// catalogue has a description that gives its length.
bool isManufacturerPid(quint16 pid)
{
    return pid >= 0x8000 && pid <= 0xFFDF;
}

// Zero UIDs and broadcast UIDs (device id 0xFFFFFFFF) name no single responder.
bool isResponderUid(const quint8* uid)
{
    // The OR of the six bytes is zero only when each of them is zero.
    const bool zero = !(uid[0] | uid[1] | uid[2] | uid[3] | uid[4] | uid[5]);
    // The AND is 0xFF only when all four device id bytes are 0xFF. The manufacturer bytes are left
    // out, so a broadcast to one manufacturer is caught as well as the broadcast to all.
    const bool broadcast = (uid[2] & uid[3] & uid[4] & uid[5]) == 0xFF;
    return !zero && !broadcast;
}

// The endpoint parameters, each under its E1.37-7 number and its draft number.
enum class Endpoint
{
    None,
    List,
    ListChange,
    Identify,
    ToUniverse,
    Mode,
    Label,
    TrafficEnable,
    DiscoveryState,
    BackgroundDiscovery,
    Timing,
    TimingDescription,
    Responders,
    ResponderListChange,
    StartCodeFilterDescription
};

// Brings both numberings to one name, so that decodeEndpoint needs a single switch; draft tells it
// which record layout to expect. The flag comes from the number range alone and is therefore also
// true for a PID in that range that ends as None.
Endpoint endpointParameter(quint16 pid, bool& draft)
{
    draft = pid >= 0x7FD0 && pid <= 0x7FEE;
    switch (pid) {
    case 0x0900:
    case 0x7FD3:
        return Endpoint::List;
    case 0x0901:
    case 0x7FEE:
        return Endpoint::ListChange;
    case 0x0902:
    case 0x7FE9:
        return Endpoint::Identify;
    case 0x0903:
    case 0x7FE1:
        return Endpoint::ToUniverse;
    case 0x0904:
    case 0x7FE3:
        return Endpoint::Mode;
    case 0x0905:
    case 0x7FE4:
        return Endpoint::Label;
    case 0x0906:
    case 0x7FE2:
        return Endpoint::TrafficEnable;
    case 0x0907:
    case 0x7FE5:
        return Endpoint::DiscoveryState;
    case 0x0908:
    case 0x7FEA:
        return Endpoint::BackgroundDiscovery;
    case 0x0909:
    case 0x7FE6:
        return Endpoint::Timing;
    case 0x090A:
    case 0x7FE7:
        return Endpoint::TimingDescription;
    case 0x090B:
    case 0x7FEC:
        return Endpoint::Responders;
    case 0x090C:
    case 0x7FEB:
        return Endpoint::ResponderListChange;
    // Known here under its draft number alone.
    case 0x7FD4:
        return Endpoint::StartCodeFilterDescription;
    default:
        return Endpoint::None;
    }
}

} // namespace

// Offers the answer to the special decoders before the general ones. The splitter PIDs lie in the
// manufacturer range, so without the first step their GET answers would end in decodeCustomPid.
// The device must not be null, whereas sub may be. False comes back only for a URL that outgrew
// its limit; a value dropped for its length or a missing target still counts as handled.
bool RdmControl::decodeAck(const RdmResponse& response, RdmDevice* device, RdmSubDevice* sub)
{
    if (decodeSplitterAck(response, device))
        return true;
    if (decodeEndpoint(response, device, sub))
        return true;
    // Endpoint parameters have been dealt with in both directions above, so only the remaining
    // ones are split by SET and GET.
    if (response.isSet()) {
        decodeSet(response, device, sub);
        return true;
    }
    return decodeGet(response, device, sub);
}

// Sorts a GET answer by PID. What belongs to one responder goes into sub, while what its whole
// model shares goes into the catalogue under the model key. Offsets count from the start of the
// parameter data, and the length test in front of each read is what makes those offsets valid.
bool RdmControl::decodeGet(const RdmResponse& r, RdmDevice* device, RdmSubDevice* sub)
{
    RdmContainer* catalogue = device->catalogue();
    const quint16 n = r.subDevice();
    // The length test stands on the left, so a wrong length is noticed even when the sub-device is
    // missing.
    const auto atLeast = [&](int minimum) { return pdlAtLeast(r, device, minimum) && sub; };
    const auto exactly = [&](int length) { return pdlExactly(r, device, length) && sub; };
    // Below limit; the length error names shown. Texts of 32 characters are the common case.
    const auto below = [&](int limit, int shown, int minimum = 0) {
        // The limit itself is excluded: below(33, 32) admits 0 to 32 bytes, and below(36, 35, 3)
        // admits 3 to 35.
        return pdlBetween(r, device, minimum, limit - 1, shown) && sub;
    };
    // Brings a yes/no byte to exactly 0 or 1, so an answer of 0xFF is stored as 1.
    const auto flag = [&](int offset) { return quint8(r.u8(offset) != 0 ? 1 : 0); };

    switch (r.pid()) {
    case 0x0010: // PROXIED_DEVICES
    case 0x0070: // PRODUCT_DETAIL_ID_LIST
        break;
    case 0x0011: // PROXIED_DEVICE_COUNT: checked, not kept
        pdlExactly(r, device, 3);
        break;
    case 0x0030:
        decodeStatusMessages(r, device);
        break;
    case 0x0031:
        decodeStatusIdDescription(r, device);
        break;
    case 0x0050:
        decodeSupportedParameters(r, device);
        break;
    case 0x0051:
        decodeParameterDescription(r, device);
        break;
    case 0x0060:
        decodeDeviceInfo(r, device, sub);
        break;
    case 0x0080:
        if (below(33, 32))
            sub->setModelDescr(r.text(0));
        break;
    case 0x0081:
        if (below(33, 32))
            sub->setManufacturer(r.text(0));
        break;
    case 0x0082:
        if (below(33, 32))
            sub->setLabel(r.text(0));
        break;
    case 0x0090:
        if (atLeast(1))
            sub->setFactoryDefaults(flag(0));
        break;
    case 0x00C0:
        if (below(33, 32))
            sub->setSwLabel(r.text(0));
        break;
    case 0x00C1:
        if (atLeast(4))
            sub->setBootVerId(r.u32(0));
        break;
    case 0x00C2:
        if (below(33, 32))
            sub->setBootVerLabel(r.text(0));
        break;
    case 0x00D0:
    case 0x00D1:
    case 0x00D2:
        return decodeUrl(r, device, sub);
    case 0x00D3:
        if (below(232, 32))
            sub->setSerialNumber(r.text(0));
        break;
    case 0x00E0:
        if (atLeast(2)) {
            sub->setDmxPersonality(r.u8(0));
            sub->setDmxPersTot(r.u8(1));
        }
        break;
    case 0x00E1:
        // Every sub-device keeps its own: a rack's channels may each have other modes.
        if (below(36, 35, 3) && catalogue)
            catalogue->addPersonality(sub->modelKey(), n, r.u8(0), r.u16(1), r.text(3));
        break;
    case 0x00F0:
        if (atLeast(2))
            sub->setDmxStartAddress(r.u16(0));
        break;
    case 0x0120:
        decodeSlotInfo(r, device, sub);
        break;
    case 0x0121:
        // Two bytes of slot number, then up to 32 of text. The slot is looked up under the
        // personality held now, so decodeSlotInfo must have filed it under that personality
        // before; otherwise the text is dropped.
        if (below(35, 34, 2) && catalogue) {
            if (RdmSlotInfo* slot = catalogue->slotInfo(sub->modelKey(), n, sub->dmxPersonality(), r.u16(0)))
                slot->setDescription(r.text(2));
        }
        break;
    case 0x0122:
        if (sub && catalogue) {
            // Records of three bytes: slot number, then value. An incomplete record at the end is
            // skipped: with 7 bytes the loop reads offsets 0 and 3 and leaves the last byte alone.
            for (int offset = 0; offset + 3 <= r.pdl(); offset += 3) {
                if (RdmSlotInfo* slot =
                        catalogue->slotInfo(sub->modelKey(), n, sub->dmxPersonality(), r.u16(offset)))
                    slot->setDefaultValue(r.u8(offset + 2));
            }
        }
        break;
    case 0x0140:
        // Needs no sub-device, because the block address covers the device as a whole.
        if (pdlAtLeast(r, device, 4)) {
            // An address of 0xFFFF says that the sub-devices do not form one block, so there is no
            // start address to spread over them.
            if (r.u16(2) == 0xFFFF)
                emit sendRdmErrorMsg(
                    QStringLiteral("%1%2").arg(
                        rdmLogText(r.packet().RdmPacket, device),
                        tr("sub-devices are not currently linearly addressed as a contiguous block")),
                    2);
            else
                device->applyDmxBlockAddress(r.u16(0), r.u16(2));
        }
        break;
    case 0x0141:
    case 0x0142:
        // Both parameters share one layout: scene, delay and hold of two bytes each, then one byte
        // of level, seven in all.
        if (atLeast(7)) {
            const bool fail = r.pid() == 0x0141;
            RdmDmxModeInfo* mode = fail ? sub->dmxFailModeInfo() : sub->dmxStartupModeInfo();
            // Only the first answer creates an object; later ones overwrite the one the sub-device
            // already holds.
            if (!mode)
                mode = new RdmDmxModeInfo;
            mode->setScene(r.u16(0));
            mode->setDelay(r.u16(2));
            mode->setHold(r.u16(4));
            mode->setLevel(r.u8(6));
            if (fail)
                sub->setDmxFailModeInfo(mode);
            else
                sub->setDmxStartupModeInfo(mode);
        }
        break;
    case 0x0200:
        // Thirteen fixed bytes, then up to 32 of text. The answer only fills in a definition that
        // is already in the catalogue; a sensor number without one is dropped.
        if (below(46, 45, 13) && catalogue) {
            if (RdmSensorDefinition* definition = catalogue->sensorDefinition(sub->modelKey(), n, r.u8(0))) {
                definition->setType(r.u8(1));
                definition->setUnit(r.u8(2));
                definition->setPrefix(r.u8(3));
                definition->setRangeMin(r.i16(4));
                definition->setRangeMax(r.i16(6));
                definition->setNormalMin(r.i16(8));
                definition->setNormalMax(r.i16(10));
                definition->setRecordedValueSupport(r.u8(12));
                definition->setDescription(r.text(13));
                // arg() fills the markers by number and not by place: uid and sensor number are %6
                // and %7, though they are printed first.
                qDebug().noquote() << QStringLiteral("%6 sensor %7: %1 - %2 / %3 - %4 : %5")
                                          .arg(definition->rangeMin())
                                          .arg(definition->rangeMax())
                                          .arg(definition->normalMin())
                                          .arg(definition->normalMax())
                                          .arg(definition->description(), device->uid())
                                          .arg(r.u8(0));
            }
        }
        break;
    case 0x0201:
        // One byte of sensor number and four signed values of two bytes each make exactly nine.
        if (exactly(9)) {
            if (RdmSensor* sensor = sub->sensor(r.u8(0))) {
                sensor->update(r.i16(1), r.i16(3), r.i16(5), r.i16(7));
                qDebug().noquote() << QStringLiteral("%1 sensor %2 / %3 : %4 : %5")
                                          .arg(device->uid())
                                          .arg(r.u8(0))
                                          .arg(r.i16(1))
                                          .arg(r.i16(3))
                                          .arg(r.i16(5));
            }
        }
        break;
    case 0x0340:
    case 0x0341:
    case 0x0342:
    case 0x0343:
        decodeDimmerGet(r, device, sub);
        break;
    case 0x0344:
        if (below(34, 33, 1) && catalogue)
            catalogue->addDimmerCurveDescription(sub->modelKey(), sub->dmxPersonality(), r.u8(0), r.text(1));
        break;
    case 0x0400:
        if (atLeast(4))
            sub->setDevHours(r.u32(0));
        break;
    case 0x0401:
        if (atLeast(4))
            sub->setLampHours(r.u32(0));
        break;
    case 0x0402:
        if (atLeast(4))
            sub->setLampStrikes(r.u32(0));
        break;
    case 0x0405:
        if (atLeast(4))
            sub->setPowerCycles(r.u32(0));
        break;
    case 0x0403:
        if (atLeast(1))
            sub->setLampState(r.u8(0));
        break;
    case 0x0404:
        if (atLeast(1))
            sub->setLampOnMode(r.u8(0));
        break;
    case 0x0500:
        // Stored as sent, unlike the flags further down, because E1.20 defines a third setting
        // (automatic) besides off and on.
        if (atLeast(1))
            sub->setDisplayInvert(r.u8(0));
        break;
    case 0x0501:
        if (atLeast(1))
            sub->setDisplayLevel(r.u8(0));
        break;
    case 0x0600:
        if (atLeast(1))
            sub->setPanInvert(flag(0));
        break;
    case 0x0601:
        if (atLeast(1))
            sub->setTiltInvert(flag(0));
        break;
    case 0x0602:
        if (atLeast(1))
            sub->setPanTiltSwap(flag(0));
        break;
    case 0x0640:
        if (atLeast(2))
            sub->setLockPin(r.u16(0));
        break;
    case 0x0641:
        if (exactly(2)) {
            sub->setLockState(r.u8(0));
            // The descriptions are requested only when the catalogue reports the count as news, so
            // that further devices of the same model do not ask for them again.
            if (catalogue && catalogue->setLockStateCount(sub->modelKey(), r.u8(1))) {
                // States are numbered from 1. The counter is an int because a uchar could never
                // pass a count of 255 and the loop would not end.
                for (int state = 1; state <= r.u8(1); ++state)
                    rdmGetLockStateDescr(uchar(state), device, n, true);
            }
        }
        break;
    case 0x0642:
        if (below(34, 33, 1) && catalogue)
            catalogue->addLockStateDescription(sub->modelKey(), r.u8(0), r.text(1));
        break;
    case 0x0650:
        if (atLeast(1))
            sub->setShippingLock(r.u8(0));
        break;
    case 0x0656:
        if (atLeast(4))
            sub->setFixtureId(r.u32(0));
        break;
    case 0x0700:
        if (sub) {
            // Six bytes a record: four of interface id, two of hardware type. Incomplete bytes at
            // the end are skipped.
            for (int offset = 0; offset + 6 <= r.pdl(); offset += 6) {
                const quint32 id = r.u32(offset);
                RdmNetworkInterface* record = sub->networkInterface(id);
                // A known interface keeps its label and addresses when the list is read again;
                // only the hardware type is replaced.
                if (record)
                    record->setHardwareType(r.u16(offset + 4));
                else
                    record = new RdmNetworkInterface(id, r.u16(offset + 4));
                sub->addNetworkInterface(id, record);
            }
        }
        break;
    case 0x0701:
        if (below(37, 36, 4)) {
            // The label needs a record that the interface list has created; a label for an unknown
            // id is dropped.
            if (RdmNetworkInterface* record = sub->networkInterface(r.u32(0))) {
                record->setLabel(r.text(4));
                sub->addNetworkInterface(r.u32(0), record);
            }
        }
        break;
    case 0x0702: // INTERFACE_HARDWARE_ADDRESS_TYPE1: checked, not kept
        pdlBetween(r, device, 0, 10, 10);
        break;
    case 0x1000:
        if (atLeast(1))
            sub->setIdentify(flag(0));
        break;
    case 0x1010:
        if (atLeast(1))
            sub->setPowerState(r.u8(0));
        break;
    case 0x1020:
        if (atLeast(1))
            sub->setSelfTest(flag(0));
        break;
    case 0x1040:
        if (atLeast(1))
            sub->setIdentifyMode(r.u8(0));
        break;
    case 0x1041:
        // Six yes/no bytes and thirteen words of two bytes: 6 + 26 = 32. The words begin at offset
        // 6 and the last one is at 30.
        if (exactly(32)) {
            // A preset info already held is updated in place, so a new object is made for the
            // first answer only.
            RdmPresetInfo* preset = sub->presetInfo() ? sub->presetInfo() : new RdmPresetInfo;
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
            sub->setPresetInfo(preset);
        }
        break;
    case 0x1050:
        if (atLeast(2))
            sub->setIdentifyTimeout(r.u16(0));
        break;
    // A PID outside the manufacturer range that has no case above is ignored without a message and
    // still counts as handled.
    default:
        if (isManufacturerPid(r.pid()))
            decodeCustomPid(r, device, sub);
        break;
    }
    return true;
}

// Brings the model up to date after an acknowledged SET. The answer does not repeat the value, so
// there are two ways: ask the responder again, or commit the value remembered as requested when
// the SET was sent. The first switch holds the cases that need no sub-device here, the second
// those that commit into one.
void RdmControl::decodeSet(const RdmResponse& r, RdmDevice* device, RdmSubDevice* sub)
{
    RdmContainer* catalogue = device->catalogue();
    const quint16 n = r.subDevice();
    // A SET answer carries no data; a wrong length is logged and the value committed all the same.
    const auto empty = [&] {
        if (r.pdl() != 0)
            reportLengthError(r, device, 0);
    };
    switch (r.pid()) {
    // Only the length is checked; no value of the model changes with these two.
    case 0x0032:
    case 0x0140:
        pdlExactly(r, device, 0);
        return;
    // From here to 0x0602 the value is read back from the responder instead of being committed
    // from a remembered request.
    case 0x0090:
        rdmGetFactDef(device, n, false);
        return;
    case 0x0500:
        rdmGetDisplayInvert(device, n, false);
        return;
    case 0x0501:
        rdmGetDisplayLevel(device, n, false);
        return;
    case 0x0600:
        rdmGetPanInvert(device, n, false);
        return;
    case 0x0601:
        rdmGetTiltInvert(device, n, false);
        return;
    case 0x0602:
        rdmGetPanTiltSwap(device, n, false);
        return;
    // This SET answers with a full sensor value, the same nine bytes as a GET, so the GET decoder
    // can take it.
    case 0x0201:
        decodeGet(r, device, sub);
        return;
    case 0x0341:
    case 0x0342:
    case 0x0343:
        decodeDimmerSet(r, device, sub);
        return;
    // These two only have their length checked here, then go on to the second switch, where the
    // value is committed.
    case 0x00F0:
    case 0x1050:
        empty();
        break;
    default:
        break;
    }
    if (!sub)
        return;
    switch (r.pid()) {
    case 0x0082:
        sub->setLabel(sub->requestedLabel());
        break;
    case 0x00E0: {
        const quint8 personality = sub->requestedPersonality();
        sub->setDmxPersonality(personality);
        if (catalogue) {
            // The device info is not read again after a change of personality, so the footprint
            // has to come from the catalogue; without this line the old personality's footprint
            // would remain.
            sub->setDmxFootprint(catalogue->personalityFootprint(sub->modelKey(), n, personality));
            // Slot tables are kept per personality, so they are requested only if nobody has read
            // this one yet.
            if (!catalogue->slotInfoMap(sub->modelKey(), n, personality))
                rdmGetSlotInfo(device, n, true);
        }
        break;
    }
    case 0x00F0:
        sub->setDmxStartAddress(sub->requestedStartAddress());
        sub->setPatchMark(1);
        break;
    case 0x0400:
        sub->setDevHours(sub->requestedDevHours());
        break;
    case 0x0401:
        sub->setLampHours(sub->requestedLampHours());
        break;
    case 0x0402:
        sub->setLampStrikes(sub->requestedLampStrikes());
        break;
    case 0x0403:
        sub->setLampState(sub->requestedLampState());
        break;
    case 0x0404:
        sub->setLampOnMode(sub->requestedLampOnMode());
        break;
    case 0x0405:
        sub->setPowerCycles(sub->requestedPowerCycles());
        break;
    case 0x0641:
        sub->setLockState(sub->requestedLockState());
        break;
    case 0x0650:
        sub->setShippingLock(sub->requestedShippingLock());
        break;
    case 0x0656:
        sub->setFixtureId(sub->requestedUnitNumber());
        break;
    case 0x1000:
        sub->setIdentify(sub->requestedIdentify());
        break;
    case 0x1010:
        sub->setPowerState(sub->requestedPowerState());
        break;
    case 0x1040:
        sub->setIdentifyMode(sub->requestedIdentifyMode());
        break;
    case 0x1050:
        sub->setIdentifyTimeout(sub->requestedIdentifyTimeout());
        break;
    default:
        break;
    }
}

// Joins a URL that may arrive in several ACK_OVERFLOW parts. Parts collect in a buffer of the
// sub-device, and the URL proper is replaced only when the final part is in, so a reader never
// sees half of one. Returns false only when the joined text is too long.
bool RdmControl::decodeUrl(const RdmResponse& r, RdmDevice* device, RdmSubDevice* sub)
{
    if (r.pdl() > 231) {
        reportLengthError(r, device, 239);
        return true;
    }
    if (!sub)
        return true;
    const quint16 pid = r.pid();
    // Each of the three URLs has its own buffer, so parts of different URLs may arrive interleaved
    // without mixing.
    const QString pieces = pid == 0x00D0   ? sub->manUrlPieces()
                           : pid == 0x00D1 ? sub->prodUrlPieces()
                                           : sub->firmUrlPieces();
    const auto keep = [&](const QString& text) {
        if (pid == 0x00D0)
            sub->setManUrlPieces(text);
        else if (pid == 0x00D1)
            sub->setProdUrlPieces(text);
        else
            sub->setFirmUrlPieces(text);
    };
    // At most one byte counts as no URL: the buffer is emptied and the URL held so far stays.
    if (r.pdl() <= 1) {
        keep(QString());
        return true;
    }
    const QString url = pieces + r.text(0);
    // Checked before the text is kept, so the buffer never exceeds the limit. With parts of 231
    // characters, eight give 1848 and pass, while the ninth would give 2079 and drops everything
    // collected.
    if (url.size() > MaxUrlLength) {
        keep(QString());
        emit sendRdmErrorMsg(
            QStringLiteral("%1%2").arg(rdmLogText(r.packet().RdmPacket, device),
                                       tr("URL longer than %1 characters, dropped").arg(MaxUrlLength)),
            2);
        return false;
    }
    // More parts follow, so the text goes back into the buffer and the URL itself is left alone.
    if (r.isOverflow()) {
        keep(url);
        return true;
    }
    // Emptied before the URL is stored; otherwise the next reading would be appended to this one.
    keep(QString());
    if (pid == 0x00D0)
        sub->setManUrl(url);
    else if (pid == 0x00D1)
        sub->setProdUrl(url);
    else
        sub->setFirmUrl(url);
    return true;
}

// Files each nine-byte record with the device and requests the text of status ids the model does
// not know yet. An empty answer has no records and does nothing.
void RdmControl::decodeStatusMessages(const RdmResponse& r, RdmDevice* device)
{
    // Whole records only: 20 bytes count as 2 and the last two bytes are not read.
    const int count = r.pdl() / StatusMessageSize;
    if (count > MaxStatusMessages) {
        reportLengthError(r, device, MaxStatusMessages * StatusMessageSize);
        return;
    }
    RdmContainer* catalogue = device->catalogue();
    for (int i = 0; i < count; ++i) {
        const int offset = i * StatusMessageSize;
        const quint16 id = r.u16(offset + 3);
        // Layout of a record: sub-device at 0, type at 2, status id at 3, two signed values at 5
        // and 7. The transaction number goes along with each message.
        device->addStatusMessage(new RdmStatusMessage(r.u16(offset), r.u8(offset + 2), id, r.i16(offset + 5),
                                                      r.i16(offset + 7), r.transactionNumber()));
        // Texts are shared by the model, so one device's answer spares the others the request.
        if (catalogue && !catalogue->hasStatusIdDescription(device->modelKey(), id))
            rdmGetStatusIdDescription(device, id, true);
    }
}

void RdmControl::decodeStatusIdDescription(const RdmResponse& r, RdmDevice* device)
{
    // Tested before the transaction is looked up, so an answer of the wrong length does not use up
    // the remembered id.
    if (!pdlBetween(r, device, 0, 32, 32))
        return;
    // The answer carries only the text: the id is the one its request asked for.
    const quint16 id = device->takeStatusIdOfTransaction(r.transactionNumber());
    // Zero stands for no matching request. Without an id the text could not be filed under
    // anything.
    if (id == 0) {
        emit sendRdmErrorMsg(tr("%1Status id description that no request asked for")
                                 .arg(rdmLogText(r.packet().RdmPacket, device)),
                             1);
        return;
    }
    RdmContainer* catalogue = device->catalogue();
    // The first text stays; a second answer for the same id changes nothing.
    if (catalogue && !catalogue->hasStatusIdDescription(device->modelKey(), id))
        catalogue->addStatusIdDescription(device->modelKey(), id, r.text(0));
}

// Takes the list of supported PIDs and drives the walk over the sub-devices: each answer creates
// its sub-device and requests the next. The PIDs go into the catalogue of the model, and
// descriptions are requested for manufacturer PIDs it has not seen. An answer without any PID
// still carries the walk on.
void RdmControl::decodeSupportedParameters(const RdmResponse& r, RdmDevice* device)
{
    const quint16 n = r.subDevice();
    // Leaves out 0xFFFF too, the number E1.20 uses to address all sub-devices at once.
    if (n > MaxSubDevices)
        return;
    if (n != 0) {
        // The sub-devices are found one after another: create this one, ask for the next one
        // while any remain (or are held from a project), then read this one. The walk goes to the
        // tail of the port's queue: a responder with hundreds of sub-devices would otherwise keep
        // every other responder on its port waiting until its last sub-device was read.
        if (!device->subDevice(n))
            device->createSubDevice(n);
        // Cannot wrap round, since n is at most 512 here. The test below also stops at that
        // number, so the last request possible is for 512.
        const quint16 next = quint16(n + 1);
        if (n < MaxSubDevices && (device->pendingSubDeviceCount() > 0 || device->subDevice(next)))
            rdmGetSupportedParameters(device, next, false);
        // Every sub-device answers DEVICE_INFO, whether or not its supported list names it
        // (E1.20 leaves the required PIDs out): no PID filter.
        fileRequest(device, n, 0x20, 0x0060, {}, false, false);
    }
    if (RdmContainer* catalogue = device->catalogue()) {
        const quint64 key = device->modelKey();
        // Stands before the loop, so that an empty list reaches the catalogue as well.
        // decodeDeviceInfo asks the catalogue whether the model has a list before requesting one.
        catalogue->ensureSupportedParams(key);
        // Two bytes a PID; a single byte left at the end is skipped.
        for (int offset = 0; offset + 2 <= r.pdl(); offset += 2) {
            const quint16 pid = r.u16(offset);
            // Root and sub-devices share the model's list, and the extra bit keeps their entries
            // apart.
            catalogue->addSupportedParam(key, n != 0 ? (SubDeviceEntry | pid) : pid);
            if (isManufacturerPid(pid) && !catalogue->paramDescription(key, pid)) {
                // The empty entry must exist before the answer arrives, because
                // decodeParameterDescription refuses a PID without one. It also keeps other
                // devices of the model from requesting the same description again.
                catalogue->addParamDescription(key, pid);
                // Requested from the root even when a sub-device listed the PID, as descriptions
                // are kept for the device's model.
                rdmGetParameterDesciption(pid, device, 0, false);
            }
        }
    }
    rdmGetDefaultInfo(device, n, n == 0);
}

// Fills the entry that decodeSupportedParameters made for the PID. Twenty fixed bytes come first,
// then up to 32 of text.
void RdmControl::decodeParameterDescription(const RdmResponse& r, RdmDevice* device)
{
    if (!pdlBetween(r, device, 20, 52, 52))
        return;
    const quint16 pid = r.u16(0);
    if (!isManufacturerPid(pid))
        return;
    RdmContainer* catalogue = device->catalogue();
    // Without a catalogue this ends in the same message as an unknown PID.
    RdmParamDescription* description =
        catalogue ? catalogue->paramDescription(device->modelKey(), pid) : nullptr;
    if (!description) {
        emit sendRdmErrorMsg(tr("%1Received Parameter description of unknown PID: %2")
                                 .arg(rdmLogText(r.packet().RdmPacket, device))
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
    // A bit field always gets the limits 0 and 1 and the default 0; whatever the answer carries
    // for them is not used.
    if (description->dataType() == 1) {
        description->setMin(0);
        description->setMax(1);
        description->setDefaultValue(0);
    } else {
        description->setMin(r.i32(8));
        description->setMax(r.i32(12));
        description->setDefaultValue(r.i32(16));
    }
    // Without a text the description held before stays, for example one loaded from a parameter
    // file.
    if (r.pdl() > 20)
        description->setDescr(r.text(20));
    description->debugDump();
}

// Stores the device info and from it decides what else to read. The fixed order is: the fields,
// then the model key built on them, then the catalogue look-ups under that key, then the requests.
// For the root it also starts the sub-device walk and reads the settings of the device as a whole.
void RdmControl::decodeDeviceInfo(const RdmResponse& r, RdmDevice* device, RdmSubDevice* sub)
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
    // Has to follow the fields above and precede the next use of the key; otherwise sensors and
    // slots would be looked up under the key from before this answer.
    sub->updateModelKey();

    RdmContainer* catalogue = device->catalogue();
    const quint64 key = sub->modelKey();
    const quint8 sensors = r.u8(18);
    // True only when the count is news for this model and sub-device, so sensor definitions are
    // requested once and not for every device of the model. The values are requested each time.
    const bool newDefinitions = catalogue && catalogue->setSensorCount(key, n, sensors);
    for (int i = 0; i < sensors; ++i) {
        if (newDefinitions)
            rdmGetSensDef(uchar(i), device, n, false);
        // Links the sensor to the shared definition, which may still be empty here and is filled
        // in when its answer arrives.
        if (RdmSensor* sensor = sub->sensor(quint8(i)))
            sensor->setDefinition(catalogue ? catalogue->sensorDefinition(key, n, quint16(i)) : nullptr);
        rdmGetSensVal(uchar(i), device, n, false);
    }

    // Goes ahead of the levels and the curve, because decodeDimmerGet drops those while no dimmer
    // info is held.
    rdmGetDimmerInfo(device, n, false);
    rdmGetDimmerMinLevel(device, n, false);
    rdmGetDimmerMaxLevel(device, n, false);
    rdmGetDimmerCurve(device, n, false);
    rdmGetLockState(device, n, false);
    rdmGetDmxFailMode(device, n, false);
    rdmGetDmxStartUpMode(device, n, false);
    rdmGetPresetInfo(device, n, false);
    rdmGetLockPin(device, n, false);
    rdmGetEndpointList(device, n, false);
    rdmGetDevUnitNumber(device, n, false);
    // Slots are read once per model, sub-device and personality; without a catalogue that cannot
    // be told, so they are requested.
    if (!catalogue || !catalogue->slotInfoMap(key, n, sub->dmxPersonality()))
        rdmGetSlotInfo(device, n, false);
    // Sub-devices are done here. What follows concerns the root, and starting the walk again from
    // every sub-device would never end.
    if (n != 0)
        return;

    quint16 subDevices = r.u16(16);
    if (subDevices > MaxSubDevices) {
        emit sendRdmErrorMsg(
            QStringLiteral("%1%2").arg(
                rdmLogText(r.packet().RdmPacket, device),
                tr("Sub-device count %1 above %2, taken as %2").arg(subDevices).arg(MaxSubDevices)),
            2);
        // A count of 600, say, is reported and then treated as 512, so that the walk stays within
        // valid numbers.
        subDevices = MaxSubDevices;
    }
    // The same total again keeps what is held and what is still to be found.
    if (subDevices != device->subDeviceCount())
        device->setSubDeviceCount(subDevices);
    // The sub-device walk queues behind what the other responders on the port wait for.
    if (device->subDeviceCount() > 0)
        rdmGetSupportedParameters(device, 1, false);
    // The list is shared by the model, so only the first device of a kind has to send it.
    if (!catalogue || !catalogue->hasSupportedParams(key))
        rdmGetSupportedParameters(device, 0, true);
    rdmGetDevLabel(device, 0, false);
    rdmGetDevHours(device, 0, false);
    rdmGetLampHours(device, 0, false);
    rdmGetLampStrikes(device, 0, false);
    rdmGetLampState(device, 0, false);
    rdmGetLampOnMode(device, 0, false);
    rdmGetIdentifyDevice(device, 0, false);
    rdmGetIdentifyMode(device, 0, false);
    rdmGetIdentifyTimeout(device, 0, false);
    rdmGetDevPowerCycles(device, 0, false);
    rdmGetPowerState(device, 0, false);
    rdmGetDisplayInvert(device, 0, false);
    rdmGetDisplayLevel(device, 0, false);
    rdmGetPanInvert(device, 0, false);
    rdmGetTiltInvert(device, 0, false);
    rdmGetFactDef(device, 0, false);
    rdmGetShippingLock(device, 0, false);
    rdmGetStatusMessages(device, Rdm::StatusGetLastMessage, false);
}

// Files the slots of the active personality and requests the text of each. One record is five
// bytes: slot number at 0, type at 2, a word at 3. A long table comes in several parts, and each
// part is decoded on its own.
void RdmControl::decodeSlotInfo(const RdmResponse& r, RdmDevice* device, RdmSubDevice* sub)
{
    RdmContainer* catalogue = device->catalogue();
    if (!sub || !catalogue)
        return;
    const quint16 n = r.subDevice();
    for (int offset = 0; offset + 5 <= r.pdl(); offset += 5) {
        const quint16 slot = r.u16(offset);
        catalogue->addSlotInfo(sub->modelKey(), n, sub->dmxPersonality(), slot,
                               new RdmSlotInfo(r.u8(offset + 2), r.u16(offset + 3)));
        rdmGetSlotDescription(slot, device, n, false);
    }
    // Waits for the last part: default values are accepted only for slots already filed, so an
    // earlier request could be answered while some are still missing.
    if (!r.isOverflow())
        rdmGetDefaultSlotValue(device, n, false);
}

// The answer to 0x0340 creates the dimmer info; the level and curve answers only fill it in, so
// they are dropped as long as it is missing.
void RdmControl::decodeDimmerGet(const RdmResponse& r, RdmDevice* device, RdmSubDevice* sub)
{
    if (r.pid() == 0x0340) {
        if (!pdlBetween(r, device, 8, 11, 11) || !sub)
            return;
        RdmDimmerInfo* dimmer = sub->dimmerInfo() ? sub->dimmerInfo() : new RdmDimmerInfo;
        dimmer->setMinLvlLowLim(r.u16(0));
        dimmer->setMinLvlUpLim(r.u16(2));
        dimmer->setMaxLvlLowLim(r.u16(4));
        dimmer->setMaxLvlUpLim(r.u16(6));
        // Resolution and split support are taken only from a full answer of 11 bytes. With 8 to 10
        // bytes they keep their former values. Byte 8 is not read.
        if (r.pdl() >= 11) {
            dimmer->setLevelResolution(r.u8(9));
            dimmer->setMinLvlSplitSup(r.u8(10));
        }
        sub->setDimmerInfo(dimmer);
        return;
    }
    // Minimum level: two words and a byte, five in all. Maximum level: one word. Curve: its number
    // and the count of curves, also two bytes.
    const int length = r.pid() == 0x0341 ? 5 : 2;
    if (!pdlExactly(r, device, length) || !sub || !sub->dimmerInfo())
        return;
    RdmDimmerInfo* dimmer = sub->dimmerInfo();
    if (r.pid() == 0x0341) {
        dimmer->setMinLevelIncreasing(r.u16(0));
        dimmer->setMinLevelDecreasing(r.u16(2));
        dimmer->setOnBelowMin(r.u8(4));
    } else if (r.pid() == 0x0342) {
        dimmer->setMaxLevel(r.u16(0));
    } else {
        dimmer->setCurveId(r.u8(0));
        RdmContainer* catalogue = device->catalogue();
        // As with the lock states, the texts are requested only when the count is news, and the
        // numbering begins at 1.
        if (catalogue && catalogue->setDimmerCurveCount(sub->modelKey(), sub->dmxPersonality(), r.u8(1))) {
            for (int curve = 1; curve <= r.u8(1); ++curve)
                rdmGetDimmerCurveDescr(uchar(curve), device, r.subDevice(), true);
        }
    }
    // Only reached when a value was really stored, so a dropped answer does not count as read.
    sub->markValueRead(r.pid());
    sub->setDimmerInfo(dimmer);
}

void RdmControl::decodeDimmerSet(const RdmResponse& r, RdmDevice* device, RdmSubDevice* sub)
{
    // The length is reported but does not stop the commit: the acknowledgement itself shows that
    // the value was taken.
    if (r.pdl() != 0)
        reportLengthError(r, device, 0);
    RdmDimmerInfo* dimmer = sub ? sub->dimmerInfo() : nullptr;
    if (!dimmer)
        return;
    if (r.pid() == 0x0341) {
        // The SET carried all three values: the acknowledgement commits what was sent.
        if (!dimmer->minLevelPending())
            return;
        dimmer->setMinLevelIncreasing(dimmer->requestedMinLevelIncreasing());
        dimmer->setMinLevelDecreasing(dimmer->requestedMinLevelDecreasing());
        dimmer->setOnBelowMin(dimmer->requestedOnBelowMin());
        // Cleared so that the next acknowledgement needs a new SET.
        dimmer->setMinLevelPending(false);
    } else if (r.pid() == 0x0342) {
        dimmer->setMaxLevel(dimmer->requestedMaxLevel());
    } else {
        dimmer->setCurveId(dimmer->requestedCurveId());
    }
    sub->markValueRead(r.pid());
    sub->setDimmerInfo(dimmer);
}

// Handles the endpoint parameters in both directions and returns false only for a PID that is
// none, which sends the answer on to the general decoders. A SET answer names the endpoint alone,
// so the value comes from what was requested; a GET answer carries it from byte 2 on.
bool RdmControl::decodeEndpoint(const RdmResponse& r, RdmDevice* device, RdmSubDevice* sub)
{
    bool draft = false;
    const Endpoint parameter = endpointParameter(r.pid(), draft);
    if (parameter == Endpoint::None)
        return false;
    const quint16 n = r.subDevice();
    RdmContainer* catalogue = device->catalogue();
    const bool set = r.isSet();
    // The endpoint named by data bytes 0-1; nothing happens without it.
    const auto endpoint = [&](int getLength) -> RdmEndpointInfo* {
        // getLength applies to GET answers; a SET answer must be exactly the two bytes of the
        // endpoint number.
        if (!pdlExactly(r, device, set ? 2 : getLength) || !sub)
            return nullptr;
        return sub->endpoint(r.u16(0));
    };
    switch (parameter) {
    case Endpoint::List:
        if (set || !sub)
            break;
        // An empty list is the change number alone.
        if (r.pdl() != 4 && !pdlBetween(r, device, 6, 230, 230))
            break;
        // The same change number as last time means the list is already known, so neither
        // endpoints nor requests are made again.
        if (r.u32(0) != sub->endpointListChangeNumber()) {
            // Draft entries are the bare two-byte number; the later layout adds a byte that tells
            // physical from virtual. With 10 bytes that gives three draft entries or two of the
            // others.
            const int entry = draft ? 2 : 3;
            for (int offset = 4; offset + entry <= r.pdl(); offset += entry) {
                const quint16 id = r.u16(offset);
                auto* info = new RdmEndpointInfo(id, device, sub);
                if (!draft)
                    info->setPhysical(r.u8(offset + 2) != 0);
                sub->addEndpoint(id, info);
                rdmGetDefaultEndpointInfo(id, device, n, false);
            }
            // Set after the entries are filed, as the comparison above needs the old number.
            sub->setEndpointListChangeNumber(r.u32(0));
        }
        break;
    case Endpoint::ListChange:
        // Only the number is sent here; the list itself is requested when it differs from the one
        // held.
        if (!set && pdlAtLeast(r, device, 4) && sub && r.u32(0) != sub->endpointListChangeNumber())
            rdmGetEndpointList(device, n, false);
        break;
    case Endpoint::Identify:
        if (RdmEndpointInfo* info = endpoint(3))
            info->setIdentify(set ? info->requestedIdentify() != 0 : r.u8(2) != 0);
        break;
    case Endpoint::ToUniverse:
        // The draft answer has a fifth byte with the physical flag, which its endpoint list does
        // not carry.
        if (RdmEndpointInfo* info = endpoint(draft ? 5 : 4)) {
            info->setUniverse(set ? info->requestedUniverse() : r.u16(2));
            if (!set && draft)
                info->setPhysical(r.u8(4) != 0);
        }
        break;
    case Endpoint::Mode:
        if (RdmEndpointInfo* info = endpoint(3))
            info->setMode(set ? info->requestedMode() : r.u8(2));
        break;
    case Endpoint::Label:
        if (set) {
            if (RdmEndpointInfo* info = endpoint(2))
                info->setLabel(info->requestedLabel());
        } else if (pdlBetween(r, device, 2, 34, 32) && sub) {
            // The label varies in length, so the endpoint is looked up here and not through the
            // helper, which wants an exact length.
            if (RdmEndpointInfo* info = sub->endpoint(r.u16(0)))
                info->setLabel(r.text(2));
        }
        break;
    case Endpoint::TrafficEnable:
        if (RdmEndpointInfo* info = endpoint(3))
            info->setFilterEnabled(set ? info->requestedTrafficEnable() != 0 : r.u8(2) != 0);
        break;
    case Endpoint::DiscoveryState:
        if (RdmEndpointInfo* info = endpoint(5)) {
            if (set) {
                info->setDiscoveryState(info->requestedDiscoveryState());
            } else {
                info->setDevCount(r.u16(2));
                info->setDiscoveryState(r.u8(4));
            }
        }
        break;
    case Endpoint::BackgroundDiscovery:
        if (RdmEndpointInfo* info = endpoint(3))
            info->setBackgroundDisc(set ? info->requestedBackgroundDisc() != 0 : r.u8(2) != 0);
        break;
    case Endpoint::Timing:
        if (RdmEndpointInfo* info = endpoint(4)) {
            if (set) {
                info->setActiveTiming(info->requestedTiming());
                break;
            }
            info->setActiveTiming(r.u8(2));
            info->setTimingCount(r.u8(3));
            const QMap<quint8, QString>* texts =
                catalogue ? catalogue->endpointTimingDescriptions(sub->modelKey(), n) : nullptr;
            // Timing texts belong to the model, so they are requested only while the catalogue has
            // none for it.
            if (catalogue && (!texts || texts->isEmpty())) {
                for (int timing = 1; timing <= r.u8(3); ++timing)
                    rdmGetEndpointTimingDescr(uchar(timing), device, n, true);
            }
        }
        break;
    case Endpoint::TimingDescription:
        if (!set && pdlBetween(r, device, 1, 33, 32) && sub && catalogue)
            catalogue->addEndpointTimingDescription(sub->modelKey(), n, r.u8(0), r.text(1));
        break;
    case Endpoint::Responders:
        if (!set)
            decodeEndpointResponders(r, device, sub, draft);
        break;
    case Endpoint::ResponderListChange:
        if (set)
            break;
        if (RdmEndpointInfo* info = endpoint(6)) {
            // A different number means that responders came or went behind this endpoint, so its
            // list is read again.
            if (r.u32(2) != info->listChangeNumber())
                rdmGetEndpointDevices(info->getId(), device, n, false);
        }
        break;
    case Endpoint::StartCodeFilterDescription:
        if (set)
            break;
        if (RdmEndpointInfo* info = endpoint(2 + RdmEndpointInfo::StartCodeFilterBytes))
            info->setStartCodeFilterDescr(r.bytes(2));
        break;
    case Endpoint::None:
        break;
    }
    return true;
}

// Reads the UIDs found behind an endpoint and makes a device of each one not known yet. A list
// longer than one packet arrives in parts, each of which starts with the endpoint and change
// numbers again.
void RdmControl::decodeEndpointResponders(const RdmResponse& r, RdmDevice* device, RdmSubDevice* sub,
                                          bool draft)
{
    // The draft header has four more bytes, the age of the list. Either way 32 UIDs of six bytes
    // fit: 10 + 192 = 202 and 6 + 192 = 198.
    const int first = draft ? 10 : 6;
    const int maximum = draft ? 202 : 198;
    if (!pdlBetween(r, device, first, maximum, maximum) || !sub)
        return;
    // The endpoint table of this sub-device shows the responders found behind it.
    getRdmEndpointTreeModel(device, sub);
    RdmEndpointInfo* info = sub->endpoint(r.u16(0));
    if (!info)
        return;
    // Clears the list only when the number changes. Later parts of the same list carry the same
    // number and so add to what the first part brought.
    if (r.u32(2) != info->listChangeNumber()) {
        info->clearDevices();
        info->setListChangeNumber(r.u32(2));
    }
    if (draft)
        info->setListAgeTime(r.u32(6));
    for (int offset = first; offset + 6 <= r.pdl(); offset += 6) {
        const QByteArray uid = r.bytes(offset).left(6);
        // Points into uid, so it must not be used after this pass of the loop.
        const auto* bytes = reinterpret_cast<const quint8*>(uid.constData());
        if (!isResponderUid(bytes))
            continue;
        const QString text = RdmResponse::uidText(bytes);
        if (m_rdmDeviceData && !m_rdmDeviceData->device(text)) {
            // A responder behind the gateway: reached through the same node, port and universe.
            auto* responder = new RdmDevice(device->gatewayNode(), device->portNo(), device->universe(), text,
                                            bytes, nullptr, device->catalogue());
            // The device belongs to the table only if it was accepted; on refusal it is still ours
            // and has to be deleted.
            if (m_rdmDeviceData->addDevice(text, responder))
                rdmGetDeviceInfo(responder, 0, false);
            else
                delete responder;
        }
        // Outside the test above, so that a responder known before is listed under this endpoint
        // too.
        info->addDevice(text);
    }
    // The next part is obtained by sending the same GET again.
    if (r.isOverflow())
        rdmGetEndpointDevices(info->getId(), device, r.subDevice(), true);
}

// Turns answers of devices of our own manufacturer into signals and stores nothing. Each PID is
// taken in one direction only; the other returns false and goes to the general decoders. True also
// comes back when the length was wrong and no signal was sent, so that no other decoder takes the
// answer.
bool RdmControl::decodeSplitterAck(const RdmResponse& r, RdmDevice* device)
{
    if (!device->isOwnManufacturer())
        return false;
    const bool set = r.isSet();
    switch (r.pid()) {
    case 0xDFF6:
        if (!set)
            return false;
        emit rideRororTestRcallPresetAck(device);
        return true;
    case 0xDFF7:
    case 0xDFF8:
        if (set)
            return false;
        if (pdlExactly(r, device, 2)) {
            if (r.pid() == 0xDFF7)
                emit rideRororPushedButtonAck(r.u16(0), device);
            else
                emit rideRororCurrentButtonAck(r.u16(0), device);
        }
        return true;
    case 0xDFF9:
        if (!set)
            return false;
        emit rideRororLedColourAck(device);
        return true;
    case 0xDFFA:
        if (!set)
            return false;
        emit rideRororTestModeEnableAck(device);
        return true;
    case 0xDFFB:
        if (!set)
            return false;
        emit rideRororUpgradeApply(device);
        return true;
    case 0xDFFC:
        if (!set)
            return false;
        if (pdlExactly(r, device, 1))
            emit rideRororUpgradeChecksumAck(r.u8(0), device);
        return true;
    case 0xDFFD:
        if (!set)
            return false;
        emit rideRororUpgradeDataAck(device);
        return true;
    case 0xDFFE:
        if (!set)
            return false;
        if (pdlExactly(r, device, 2))
            emit rideRororUpgradeStartProcedureAck(r.u16(0), device);
        return true;
    default:
        return false;
    }
}

// Keeps the raw bytes of a manufacturer parameter; they are not interpreted here.
void RdmControl::decodeCustomPid(const RdmResponse& r, RdmDevice* device, RdmSubDevice* sub)
{
    RdmContainer* catalogue = device->catalogue();
    // Looked up under the root's model key, where decodeSupportedParameters files the entries for
    // sub-devices as well.
    const RdmParamDescription* description =
        catalogue ? catalogue->paramDescription(device->modelKey(), r.pid()) : nullptr;
    if (!description) {
        emit sendRdmErrorMsg(tr("%1Unknown custom PID").arg(rdmLogText(r.packet().RdmPacket, device)), 2);
        return;
    }
    // The largest of the four lengths is the bound, and shorter data is accepted. An entry whose
    // description has not arrived has lengths of zero, so any data is refused until then.
    if (r.pdl() > description->maxPdl()) {
        reportLengthError(r, device, description->maxPdl());
        return;
    }
    if (sub)
        sub->setCustomPidValue(r.pid(), r.bytes(0));
}
