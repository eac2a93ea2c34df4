#pragma once

#include "ArtNetProtocol.h"
#include "NetworkPeer.h"
#include "RdmContainer.h"
#include "RdmControl.h"
#include "RdmDevice.h"
#include "RdmDeviceData.h"
#include "RdmDimmerInfo.h"
#include "RdmEndpointInfo.h"
#include "RdmRequest.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <cstring>

#include <functional>
#include <memory>

// The poll reply of a node with one DMX output port, bind index 1, MAC 02:4b:56:00:00:10.
inline ArtPollReply oneOutputPollReply()
{
    ArtPollReply reply;
    // Clearing comes first because the record is a plain local with indeterminate contents. Run
    // after the header is filled in, it would wipe the header again. Fields not set below, such as
    // the other port types, therefore stay zero.
    std::memset(&reply, 0, sizeof reply);
    ArtNet::initRecord(reply, ArtNet::OpPollReply);
    reply.NumPortsLo = 1;
    // In Art-Net, bit 7 of a port type marks a port that can output data from the network. The low
    // bits stay 0, which stands for DMX512.
    reply.PortTypes[0] = 0x80;
    reply.BindIndex = 1;
    // The first octet 0x02 has the locally administered bit set, so the address does not come from
    // a manufacturer's assigned range.
    const quint8 mac[6] = {0x02, 0x4B, 0x56, 0x00, 0x00, 0x10};
    std::memcpy(reply.MAC, mac, 6);
    return reply;
}

// A controller, a registry on a test clock and one device behind node 127.0.0.2, universe 0x0123,
// port 2, with a dimmer record, one sensor, endpoint 1 and a known model; and the table of every
// request slot with the PID, command class and PDL it files.
struct RdmSlotFixture
{
    static constexpr quint8 ControllerUid[6] = {0x7F, 0xF7, 0xFE, 0x00, 0x00, 0x01};
    // The same UID is written out again as text where the device is created, so the two must be
    // changed together. It shares the manufacturer part 7F F7 with the controller and differs in
    // the device part, 00 00 00 01 against FE 00 00 01.
    static constexpr quint8 DeviceUid[6] = {0x7F, 0xF7, 0x00, 0x00, 0x00, 0x01};

    // The current time as the registry sees it. It moves only when drain() or a test writes to it,
    // so pacing gives the same result on every run.
    qint64 now = 1000000;
    RdmContainer catalogue;
    // Members are built in the order they are declared and destroyed in reverse. The registry has
    // to stay above the controller, which is given its address and so must neither be built before
    // it nor outlive it.
    RdmDeviceData registry;
    // The null first argument is where the network rig passes its device tree. Here there is none,
    // so the constructor registers the device by hand instead of having it discovered.
    RdmControl control{nullptr, &registry};
    NetworkPeer node{nullptr, QHostAddress("127.0.0.2")};
    // Null until the constructor body has run. It is the pointer to pass as the second argument of
    // a slot's call.
    RdmDevice* dev = nullptr;

    // The defaults describe one fixed model. Other values give the device another model and
    // software version, and the catalogue entries follow because they are filed under the key the
    // device reports afterwards.
    explicit RdmSlotFixture(quint16 model = 0x0010, quint32 software = 6)
    {
        // The lambda reads the member on each call, so a later change to the time takes effect at
        // once. It holds the fixture's address, so the fixture must stay where it was built for as
        // long as the registry may ask for the time.
        registry.setClock([this] { return now; });
        // The tests take the requests out themselves: the controller's timers stay stopped.
        control.enableRdmTraffic(false);
        control.setControllerUid(ControllerUid);
        // Universe 0x0123 is an Art-Net port address with a different digit in each part: net 1,
        // sub-net 2, universe 3. A mix-up between the parts therefore shows in a packet. The text
        // and the byte form of the UID have to name the same device.
        dev = new RdmDevice(&node, 2, 0x0123, QStringLiteral("7f:f7:00:00:00:01"), DeviceUid, nullptr,
                            &catalogue);
        registry.addDevice(dev->uid(), dev);
        dev->setModelId(model);
        dev->setSoftwareVersionId(software);
        // Refreshed only after both the model and the software version are set, and before the
        // loop below, which files the supported parameters under this key.
        dev->updateModelKey();
        dev->setDimmerInfo(new RdmDimmerInfo);
        // One sensor makes 0 the only valid index, and that is the index the sensor rows of the
        // table use. In the same way, the endpoint added next has number 1 because the endpoint
        // rows address endpoint 1.
        dev->setSensorCount(1);
        dev->addEndpoint(1, new RdmEndpointInfo(1, dev, dev));
        // The model supports every parameter here, so the PID filter lets each request leave.
        for (const Slot& slot : requestSlots()) {
            // A PID with both a GET and a SET row is added more than once, for example 0x0082 for
            // reading and for writing the device label.
            catalogue.addSupportedParam(dev->modelKey(), slot.pid);
            // Each PID is also filed with bit 16 set, so 0x0060 goes in a second time as 0x10060.
            // A PID has 16 bits, so the two forms cannot collide.
            catalogue.addSupportedParam(dev->modelKey(), 0x10000u | slot.pid);
        }
    }

    // Every request filed so far, in the order the queues hand them out.
    QList<ArtRdm> drain()
    {
        // Stays empty, with the time unchanged, when nothing is pending.
        QList<ArtRdm> packets;
        // Pending requests need not be due yet, so one pass may not take them all. The round limit
        // ends the loop if a request never comes due; the list is then short and the test can fail
        // on it instead of hanging.
        for (int round = 0; round < 100000 && registry.pendingRequestCount() > 0; ++round) {
            for (RdmRequest* request : registry.takeDueRequests()) {
                // The list holds packets by value, so they remain valid after the request is
                // deleted on the next line.
                packets.append(request->packet());
                // Requests taken from the registry belong to the taker, so each is freed here,
                // once.
                delete request;
            }
            // Steps the clock so that requests held back by pacing come due in a later round. The
            // step also follows the last round and is not undone: a drain of three rounds that
            // starts at 1000000 leaves the time at 1000300.
            now += 100;
        }
        return packets;
    }

    // One row of the table. The rows are brace-initialised by position, so the order of these
    // fields must match the order of the values in requestSlots().
    struct Slot
    {
        // Tells rows apart where the numbers cannot: three rows share PID 0x0341 with command
        // class 0x30, and differ only in the call they make.
        const char* name;
        // Receives the controller and the device as arguments instead of capturing a fixture,
        // which lets the table be static and serve any fixture.
        std::function<void(RdmControl&, RdmDevice*)> call;
        quint16 pid;
        // 0x20 for GET_COMMAND and 0x30 for SET_COMMAND, the E1.20 values; the table holds no
        // other class.
        quint8 commandClass;
        // Expected parameter data length in bytes for exactly the arguments in the row's call, so
        // changing an argument can change it. A GET may carry data too: the slot description
        // request sends a two-byte slot number. A SET may carry none, as with factory defaults.
        int pdl;
    };

    // Builds a new list on each call. The lambdas that need the label or the bytes capture them by
    // value, so the rows stay usable after this function has returned.
    static QList<Slot> requestSlots()
    {
        using C = RdmControl;
        using D = RdmDevice;
        const QString label = QStringLiteral("Label");
        // The custom PID rows pass a length beside these bytes, and that length sets the PDL: the
        // GET asks for 3 of the 4 bytes and expects 3, while the SET asks for 4 and expects 4.
        const QByteArray four("\x01\x02\x03\x04", 4);
        // A new row needs the PID, class and length the call really files. If its call addresses a
        // sensor, an endpoint or another record, the constructor must set that record up as well.
        return {
            {"rdmGetProxiedDevices", [](C& c, D* d) { c.rdmGetProxiedDevices(d); }, 0x0010, 0x20, 0},
            {"rdmGetProxiedDeviceCount", [](C& c, D* d) { c.rdmGetProxiedDeviceCount(d); }, 0x0011, 0x20, 0},
            {"rdmGetQueuedMessage", [](C& c, D* d) { c.rdmGetQueuedMessage(d); }, 0x0020, 0x20, 1},
            {"rdmGetStatusMessages", [](C& c, D* d) { c.rdmGetStatusMessages(d, 4); }, 0x0030, 0x20, 1},
            {"rdmGetStatusIdDescription", [](C& c, D* d) { c.rdmGetStatusIdDescription(d, 1); }, 0x0031, 0x20,
             2},
            {"rdmSetClearStatusId", [](C& c, D* d) { c.rdmSetClearStatusId(d, 0); }, 0x0032, 0x30, 0},
            {"rdmGetSupportedParameters", [](C& c, D* d) { c.rdmGetSupportedParameters(d); }, 0x0050, 0x20,
             0},
            {"rdmGetParameterDesciption", [](C& c, D* d) { c.rdmGetParameterDesciption(0x8000, d); }, 0x0051,
             0x20, 2},
            {"rdmGetDeviceInfo", [](C& c, D* d) { c.rdmGetDeviceInfo(d); }, 0x0060, 0x20, 0},
            {"rdmGetProductDetailIdList", [](C& c, D* d) { c.rdmGetProductDetailIdList(d); }, 0x0070, 0x20,
             0},
            {"rdmGetDevModelDescr", [](C& c, D* d) { c.rdmGetDevModelDescr(d); }, 0x0080, 0x20, 0},
            {"rdmGetManLabel", [](C& c, D* d) { c.rdmGetManLabel(d); }, 0x0081, 0x20, 0},
            {"rdmGetDevLabel", [](C& c, D* d) { c.rdmGetDevLabel(d); }, 0x0082, 0x20, 0},
            {"rdmSetDevLabel", [label](C& c, D* d) { c.rdmSetDevLabel(label, d); }, 0x0082, 0x30, 6},
            {"rdmGetFactDef", [](C& c, D* d) { c.rdmGetFactDef(d); }, 0x0090, 0x20, 0},
            {"rdmSetFactDef", [](C& c, D* d) { c.rdmSetFactDef(d); }, 0x0090, 0x30, 0},
            {"rdmGetSoftVerLabel", [](C& c, D* d) { c.rdmGetSoftVerLabel(d); }, 0x00C0, 0x20, 0},
            {"rdmGetBootVerId", [](C& c, D* d) { c.rdmGetBootVerId(d); }, 0x00C1, 0x20, 0},
            {"rdmGetBootVerLabel", [](C& c, D* d) { c.rdmGetBootVerLabel(d); }, 0x00C2, 0x20, 0},
            {"rdmGetManufacturerUrl", [](C& c, D* d) { c.rdmGetManufacturerUrl(d); }, 0x00D0, 0x20, 0},
            {"rdmGetProductUrl", [](C& c, D* d) { c.rdmGetProductUrl(d); }, 0x00D1, 0x20, 0},
            {"rdmGetFirmwareUrl", [](C& c, D* d) { c.rdmGetFirmwareUrl(d); }, 0x00D2, 0x20, 0},
            {"rdmGetSerialNumber", [](C& c, D* d) { c.rdmGetSerialNumber(d); }, 0x00D3, 0x20, 0},
            {"rdmGetDmxPers", [](C& c, D* d) { c.rdmGetDmxPers(d); }, 0x00E0, 0x20, 0},
            {"rdmSetDmxPers", [](C& c, D* d) { c.rdmSetDmxPers(2, d); }, 0x00E0, 0x30, 1},
            {"rdmGetDmxPersDescr", [](C& c, D* d) { c.rdmGetDmxPersDescr(1, d); }, 0x00E1, 0x20, 1},
            {"rdmGetDmxStartAddr", [](C& c, D* d) { c.rdmGetDmxStartAddr(d); }, 0x00F0, 0x20, 0},
            {"rdmSetDmxStartAddr", [](C& c, D* d) { c.rdmSetDmxStartAddr(1, d); }, 0x00F0, 0x30, 2},
            {"rdmGetSlotInfo", [](C& c, D* d) { c.rdmGetSlotInfo(d); }, 0x0120, 0x20, 0},
            {"rdmGetSlotDescription", [](C& c, D* d) { c.rdmGetSlotDescription(3, d); }, 0x0121, 0x20, 2},
            {"rdmGetDefaultSlotValue", [](C& c, D* d) { c.rdmGetDefaultSlotValue(d); }, 0x0122, 0x20, 0},
            {"rdmGetDmxBlockAddr", [](C& c, D* d) { c.rdmGetDmxBlockAddr(d); }, 0x0140, 0x20, 0},
            {"rdmSetDmxBlockAddr", [](C& c, D* d) { c.rdmSetDmxBlockAddr(10, d); }, 0x0140, 0x30, 2},
            {"rdmGetDmxFailMode", [](C& c, D* d) { c.rdmGetDmxFailMode(d); }, 0x0141, 0x20, 0},
            {"rdmSetDmxFailMode", [](C& c, D* d) { c.rdmSetDmxFailMode(1, 2, 3, 4, d); }, 0x0141, 0x30, 7},
            {"rdmGetDmxStartUpMode", [](C& c, D* d) { c.rdmGetDmxStartUpMode(d); }, 0x0142, 0x20, 0},
            {"rdmSetDmxStartUpMode", [](C& c, D* d) { c.rdmSetDmxStartUpMode(1, 2, 3, 4, d); }, 0x0142, 0x30,
             7},
            {"rdmGetSensDef", [](C& c, D* d) { c.rdmGetSensDef(0, d); }, 0x0200, 0x20, 1},
            {"rdmGetSensVal", [](C& c, D* d) { c.rdmGetSensVal(0, d); }, 0x0201, 0x20, 1},
            {"rdmSetSensVal", [](C& c, D* d) { c.rdmSetSensVal(0, d); }, 0x0201, 0x30, 1},
            {"rdmSetRecordSens", [](C& c, D* d) { c.rdmSetRecordSens(0, d); }, 0x0202, 0x30, 1},
            {"rdmGetDimmerInfo", [](C& c, D* d) { c.rdmGetDimmerInfo(d); }, 0x0340, 0x20, 0},
            {"rdmGetDimmerMinLevel", [](C& c, D* d) { c.rdmGetDimmerMinLevel(d); }, 0x0341, 0x20, 0},
            {"rdmSetDimmerMinLevelInc", [](C& c, D* d) { c.rdmSetDimmerMinLevelInc(5, d); }, 0x0341, 0x30, 5},
            {"rdmSetDimmerMinLevelDec", [](C& c, D* d) { c.rdmSetDimmerMinLevelDec(5, d); }, 0x0341, 0x30, 5},
            {"rdmSetDimmerMinLevelOnBelow", [](C& c, D* d) { c.rdmSetDimmerMinLevelOnBelow(1, d); }, 0x0341,
             0x30, 5},
            {"rdmGetDimmerMaxLevel", [](C& c, D* d) { c.rdmGetDimmerMaxLevel(d); }, 0x0342, 0x20, 0},
            {"rdmSetDimmerMaxLevel", [](C& c, D* d) { c.rdmSetDimmerMaxLevel(900, d); }, 0x0342, 0x30, 2},
            {"rdmGetDimmerCurve", [](C& c, D* d) { c.rdmGetDimmerCurve(d); }, 0x0343, 0x20, 0},
            {"rdmSetDimmerCurve", [](C& c, D* d) { c.rdmSetDimmerCurve(2, d); }, 0x0343, 0x30, 1},
            {"rdmGetDimmerCurveDescr", [](C& c, D* d) { c.rdmGetDimmerCurveDescr(2, d); }, 0x0344, 0x20, 1},
            {"rdmGetDevHours", [](C& c, D* d) { c.rdmGetDevHours(d); }, 0x0400, 0x20, 0},
            {"rdmSetDevHours", [](C& c, D* d) { c.rdmSetDevHours(7, d); }, 0x0400, 0x30, 4},
            {"rdmGetLampHours", [](C& c, D* d) { c.rdmGetLampHours(d); }, 0x0401, 0x20, 0},
            {"rdmSetLampHours", [](C& c, D* d) { c.rdmSetLampHours(7, d); }, 0x0401, 0x30, 4},
            {"rdmGetLampStrikes", [](C& c, D* d) { c.rdmGetLampStrikes(d); }, 0x0402, 0x20, 0},
            {"rdmSetLampStrikes", [](C& c, D* d) { c.rdmSetLampStrikes(7, d); }, 0x0402, 0x30, 4},
            {"rdmGetLampState", [](C& c, D* d) { c.rdmGetLampState(d); }, 0x0403, 0x20, 0},
            {"rdmSetLampState", [](C& c, D* d) { c.rdmSetLampState(Rdm::LampOn, d); }, 0x0403, 0x30, 1},
            {"rdmGetLampOnMode", [](C& c, D* d) { c.rdmGetLampOnMode(d); }, 0x0404, 0x20, 0},
            {"rdmSetLampOnMode", [](C& c, D* d) { c.rdmSetLampOnMode(Rdm::LampOnModeDmx, d); }, 0x0404, 0x30,
             1},
            {"rdmGetDevPowerCycles", [](C& c, D* d) { c.rdmGetDevPowerCycles(d); }, 0x0405, 0x20, 0},
            {"rdmSetDevPowerCycles", [](C& c, D* d) { c.rdmSetDevPowerCycles(7, d); }, 0x0405, 0x30, 4},
            {"rdmGetDisplayInvert", [](C& c, D* d) { c.rdmGetDisplayInvert(d); }, 0x0500, 0x20, 0},
            {"rdmSetDisplayInvert", [](C& c, D* d) { c.rdmSetDisplayInvert(2, d); }, 0x0500, 0x30, 1},
            {"rdmGetDisplayLevel", [](C& c, D* d) { c.rdmGetDisplayLevel(d); }, 0x0501, 0x20, 0},
            {"rdmSetDisplayLevel", [](C& c, D* d) { c.rdmSetDisplayLevel(200, d); }, 0x0501, 0x30, 1},
            {"rdmGetPanInvert", [](C& c, D* d) { c.rdmGetPanInvert(d); }, 0x0600, 0x20, 0},
            {"rdmSetPanInvert", [](C& c, D* d) { c.rdmSetPanInvert(true, d); }, 0x0600, 0x30, 1},
            {"rdmGetTiltInvert", [](C& c, D* d) { c.rdmGetTiltInvert(d); }, 0x0601, 0x20, 0},
            {"rdmSetTiltInvert", [](C& c, D* d) { c.rdmSetTiltInvert(true, d); }, 0x0601, 0x30, 1},
            {"rdmGetPanTiltSwap", [](C& c, D* d) { c.rdmGetPanTiltSwap(d); }, 0x0602, 0x20, 0},
            {"rdmSetPanTiltSwap", [](C& c, D* d) { c.rdmSetPanTiltSwap(true, d); }, 0x0602, 0x30, 1},
            {"rdmGetRealTimeClock", [](C& c, D* d) { c.rdmGetRealTimeClock(d); }, 0x0603, 0x20, 0},
            {"rdmSetRealTimeClock",
             [](C& c, D* d) { c.rdmSetRealTimeClock(QDateTime(QDate(2026, 12, 12), QTime(17, 5, 9)), d); },
             0x0603, 0x30, 7},
            {"rdmGetLockPin", [](C& c, D* d) { c.rdmGetLockPin(d); }, 0x0640, 0x20, 0},
            {"rdmSetLockPin", [](C& c, D* d) { c.rdmSetLockPin(1234, 4321, d); }, 0x0640, 0x30, 4},
            {"rdmGetLockState", [](C& c, D* d) { c.rdmGetLockState(d); }, 0x0641, 0x20, 0},
            {"rdmSetLockState", [](C& c, D* d) { c.rdmSetLockState(1234, 1, d); }, 0x0641, 0x30, 3},
            {"rdmGetLockStateDescr", [](C& c, D* d) { c.rdmGetLockStateDescr(1, d); }, 0x0642, 0x20, 1},
            {"rdmGetShippingLock", [](C& c, D* d) { c.rdmGetShippingLock(d); }, 0x0650, 0x20, 0},
            {"rdmSetShippingLock", [](C& c, D* d) { c.rdmSetShippingLock(1, d); }, 0x0650, 0x30, 1},
            {"rdmGetDevUnitNumber", [](C& c, D* d) { c.rdmGetDevUnitNumber(d); }, 0x0656, 0x20, 0},
            {"rdmSetDevUnitNumber", [](C& c, D* d) { c.rdmSetDevUnitNumber(77, d); }, 0x0656, 0x30, 4},
            {"rdmGetListInterfaces", [](C& c, D* d) { c.rdmGetListInterfaces(d); }, 0x0700, 0x20, 0},
            {"rdmGetInterfaceLabel", [](C& c, D* d) { c.rdmGetInterfaceLabel(1, d); }, 0x0701, 0x20, 4},
            {"rdmGetInterfaceHardwareAddressType1",
             [](C& c, D* d) { c.rdmGetInterfaceHardwareAddressType1(1, d); }, 0x0702, 0x20, 4},
            {"rdmGetIdentifyDevice", [](C& c, D* d) { c.rdmGetIdentifyDevice(d); }, 0x1000, 0x20, 0},
            {"rdmSetIdentifyDevice", [](C& c, D* d) { c.rdmSetIdentifyDevice(true, d); }, 0x1000, 0x30, 1},
            {"rdmSetResetDevice", [](C& c, D* d) { c.rdmSetResetDevice(1, d); }, 0x1001, 0x30, 1},
            {"rdmGetPowerState", [](C& c, D* d) { c.rdmGetPowerState(d); }, 0x1010, 0x20, 0},
            {"rdmSetPowerState", [](C& c, D* d) { c.rdmSetPowerState(2, d); }, 0x1010, 0x30, 1},
            {"rdmGetPerformSelfTest", [](C& c, D* d) { c.rdmGetPerformSelfTest(d); }, 0x1020, 0x20, 0},
            {"rdmSetPerformSelfTest", [](C& c, D* d) { c.rdmSetPerformSelfTest(1, d); }, 0x1020, 0x30, 1},
            {"rdmSetCapturePreset", [](C& c, D* d) { c.rdmSetCapturePreset(1, 2, 3, 4, d); }, 0x1030, 0x30,
             8},
            {"rdmGetIdentifyMode", [](C& c, D* d) { c.rdmGetIdentifyMode(d); }, 0x1040, 0x20, 0},
            {"rdmSetIdentifyMode", [](C& c, D* d) { c.rdmSetIdentifyMode(Rdm::IdentifyLoud, d); }, 0x1040,
             0x30, 1},
            {"rdmGetPresetInfo", [](C& c, D* d) { c.rdmGetPresetInfo(d); }, 0x1041, 0x20, 0},
            {"rdmGetIdentifyTimeout", [](C& c, D* d) { c.rdmGetIdentifyTimeout(d); }, 0x1050, 0x20, 0},
            {"rdmSetIdentifyTimeout", [](C& c, D* d) { c.rdmSetIdentifyTimeout(60, d); }, 0x1050, 0x30, 2},
            {"rdmGetEndpointList", [](C& c, D* d) { c.rdmGetEndpointList(d); }, 0x0900, 0x20, 0},
            {"rdmGetEndpointListChange", [](C& c, D* d) { c.rdmGetEndpointListChange(d); }, 0x0901, 0x20, 0},
            {"rdmGetEndpointIdentify", [](C& c, D* d) { c.rdmGetEndpointIdentify(1, d); }, 0x0902, 0x20, 2},
            {"rdmSetEndpointIdentify", [](C& c, D* d) { c.rdmSetEndpointIdentify(1, true, d); }, 0x0902, 0x30,
             3},
            {"rdmGetEndpointToUniverse", [](C& c, D* d) { c.rdmGetEndpointToUniverse(1, d); }, 0x0903, 0x20,
             2},
            {"rdmSetEndpointToUniverse", [](C& c, D* d) { c.rdmSetEndpointToUniverse(1, 9, d); }, 0x0903,
             0x30, 4},
            {"rdmGetEndpointMode", [](C& c, D* d) { c.rdmGetEndpointMode(1, d); }, 0x0904, 0x20, 2},
            {"rdmSetEndpointMode", [](C& c, D* d) { c.rdmSetEndpointMode(1, Rdm::EndpointOutput, d); },
             0x0904, 0x30, 3},
            {"rdmGetEndpointLabel", [](C& c, D* d) { c.rdmGetEndpointLabel(1, d); }, 0x0905, 0x20, 2},
            {"rdmSetEndpointLabel", [label](C& c, D* d) { c.rdmSetEndpointLabel(1, label, d); }, 0x0905, 0x30,
             34},
            {"rdmGetEndpointRdmTrafficEnable", [](C& c, D* d) { c.rdmGetEndpointRdmTrafficEnable(1, d); },
             0x0906, 0x20, 2},
            {"rdmSetEndpointRdmTrafficEnable",
             [](C& c, D* d) { c.rdmSetEndpointRdmTrafficEnable(1, true, d); }, 0x0906, 0x30, 3},
            {"rdmGetEndpointDiscoveryState", [](C& c, D* d) { c.rdmGetEndpointDiscoveryState(1, d); }, 0x0907,
             0x20, 2},
            {"rdmSetEndpointDiscoveryState",
             [](C& c, D* d) { c.rdmSetEndpointDiscoveryState(1, Rdm::DiscoveryFull, d); }, 0x0907, 0x30, 3},
            {"rdmGetEndpointBackgroundDiscovery",
             [](C& c, D* d) { c.rdmGetEndpointBackgroundDiscovery(1, d); }, 0x0908, 0x20, 2},
            {"rdmSetEndpointBackgroundDiscovery",
             [](C& c, D* d) { c.rdmSetEndpointBackgroundDiscovery(1, true, d); }, 0x0908, 0x30, 3},
            {"rdmGetEndpointTiming", [](C& c, D* d) { c.rdmGetEndpointTiming(1, d); }, 0x0909, 0x20, 2},
            {"rdmSetEndpointTiming", [](C& c, D* d) { c.rdmSetEndpointTiming(1, 2, d); }, 0x0909, 0x30, 3},
            {"rdmGetEndpointTimingDescr", [](C& c, D* d) { c.rdmGetEndpointTimingDescr(2, d); }, 0x090A, 0x20,
             1},
            {"rdmGetEndpointDevices", [](C& c, D* d) { c.rdmGetEndpointDevices(1, d); }, 0x090B, 0x20, 2},
            {"rdmGetEndpointDeviceListChange", [](C& c, D* d) { c.rdmGetEndpointDeviceListChange(1, d); },
             0x090C, 0x20, 2},
            {"rdmGetEndpointStartCodeFilterDescr",
             [](C& c, D* d) { c.rdmGetEndpointStartCodeFilterDescr(1, d, 0, false); }, 0x7FD4, 0x20, 2},
            {"rdmGetCustomPid", [four](C& c, D* d) { c.rdmGetCustomPid(0x8001, four, 3, d); }, 0x8001, 0x20,
             3},
            {"rdmSetCustomPid", [four](C& c, D* d) { c.rdmSetCustomPid(0x8001, four, 4, d); }, 0x8001, 0x30,
             4},
            {"rdmSetRideRororRecallPreset", [](C& c, D* d) { c.rdmSetRideRororRecallPreset(1, d); }, 0xDFF6,
             0x30, 1},
            {"rdmGetRideRororPushedButton", [](C& c, D* d) { c.rdmGetRideRororPushedButton(d); }, 0xDFF7,
             0x20, 0},
            {"rdmGetRideRororCurrentButton", [](C& c, D* d) { c.rdmGetRideRororCurrentButton(d); }, 0xDFF8,
             0x20, 0},
            {"rdmSetRideRororLedColour", [four](C& c, D* d) { c.rdmSetRideRororLedColour(four, d); }, 0xDFF9,
             0x30, 4},
            {"rdmSetRideRororEnableTestMode", [](C& c, D* d) { c.rdmSetRideRororEnableTestMode(true, d); },
             0xDFFA, 0x30, 1},
            {"rdmSetRideRororUpgradeApply", [](C& c, D* d) { c.rdmSetRideRororUpgradeApply(1, d); }, 0xDFFB,
             0x30, 1},
            {"rdmSetRideRororUpgradeChecksum",
             [](C& c, D* d) { c.rdmSetRideRororUpgradeChecksum(1, 0xBEEF, d); }, 0xDFFC, 0x30, 3},
            {"rdmSetRideRororUpgradeData",
             [four](C& c, D* d) { c.rdmSetRideRororUpgradeData(1, 128, four, d); }, 0xDFFD, 0x30, 9},
            {"rdmSetRideRororUpgradeStartProcedure",
             [](C& c, D* d) { c.rdmSetRideRororUpgradeStartProcedure(1, 4096, d); }, 0xDFFE, 0x30, 5},
        };
    }
};
