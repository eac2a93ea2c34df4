/*
 * Turns the numbers of RDM messages into translated texts and keeps, under a model key, what
 * devices of that model reported: labels, personalities, curves, lock states, timings, sensors,
 * slots and descriptions. The constructor fills the fixed tables, which the text methods read
 * through lookup. New data of a model needs a place from admitModel before takeEntries books it in
 * a budget shared by the models; supported parameters have a budget of their own and need no such
 * place. A limit is logged and signalled once. Parameter descriptions, sensor definitions and
 * slots are heap objects owned here, and getters hand out bare pointers to them.
 */
#include "RdmContainer.h"

#include "Rdm.h"
#include "RdmParamDescription.h"
#include "RdmPid.h"
#include "RdmSensorDefinition.h"
#include "RdmSlotInfo.h"

#include <QDebug>

#include <algorithm>

namespace {
// Status message ids with bit 15 set are the manufacturer's own; the others are the standard's.
const quint16 ManufacturerStatusId = 0x8000;

// "manufacturer 0x1234, model 0x0100, software 0x00000003" of a model key.
QString modelKeyText(quint64 modelKey)
{
    // The key packs three numbers: bits 48 to 63 the manufacturer, 32 to 47 the model, 0 to 31 the
    // software. 0x1234010000000003 gives 0x1234, 0x0100 and 0x00000003. The casts cut off the
    // higher fields that a shift leaves: without quint16 the model would read 12340100. Two
    // software versions of one model are two keys, with separate data.
    return RdmContainer::tr("manufacturer 0x%1, model 0x%2, software 0x%3")
        .arg(quint16(modelKey >> 48), 4, 16, QLatin1Char('0'))
        .arg(quint16(modelKey >> 32), 4, 16, QLatin1Char('0'))
        .arg(quint32(modelKey), 8, 16, QLatin1Char('0'));
}
} // namespace

// The tables hold finished strings: tr() runs once, here, so a translator installed after
// construction does not change them, while the fallbacks of the text methods are translated at the
// call. What is filled in here is not booked with takeEntries.
RdmContainer::RdmContainer(QObject* parent) : QObject(parent)
{
    m_commandClasses = {
        {Rdm::DiscoveryCommand, tr("Discovery")},
        {Rdm::DiscoveryCommandResponse, tr("Discovery response")},
        {Rdm::GetCommand, tr("Get")},
        {Rdm::GetCommandResponse, tr("Get response")},
        {Rdm::SetCommand, tr("Set")},
        {Rdm::SetCommandResponse, tr("Set response")},
    };

    // Many PidDraft entries repeat the text of their namesake: PidDraftEndpointList and
    // PidEndpointList both read "Endpoint list". The name is for display and cannot be turned back
    // into a PID.
    m_pidNames = {
        {Rdm::PidDiscUniqueBranch, tr("Discovery unique branch")},
        {Rdm::PidDiscMute, tr("Discovery mute")},
        {Rdm::PidDiscUnMute, tr("Discovery un mute")},
        {Rdm::PidProxiedDevices, tr("Proxied devices")},
        {Rdm::PidProxiedDeviceCount, tr("Proxied device count")},
        {Rdm::PidCommsStatus, tr("Communication Status")},
        {Rdm::PidTestData, tr("Test data")},
        {Rdm::PidCommsStatusNsc, tr("Null start code communication status")},
        {Rdm::PidQueuedMessage, tr("Queued message")},
        {Rdm::PidStatusMessages, tr("Status message")},
        {Rdm::PidStatusIdDescription, tr("StatusIdDescription")},
        {Rdm::PidClearStatusId, tr("Clear status id")},
        {Rdm::PidSubDeviceStatusReportThreshold, tr("Sub-Device status reporting threshold")},
        {Rdm::PidSupportedParameters, tr("Supported parameters")},
        {Rdm::PidParameterDescription, tr("Parameter description")},
        {Rdm::PidMetadataParameterVersion, tr("Metadata parameter version")},
        {Rdm::PidMetadataJson, tr("Metadata JSON")},
        {Rdm::PidMetadataJsonUrl, tr("Metadata JSON URL")},
        {Rdm::PidDeviceInfo, tr("Device info")},
        {Rdm::PidProductDetailIdList, tr("Product detail id list")},
        {Rdm::PidDeviceModelDescription, tr("Device model description")},
        {Rdm::PidManufacturerLabel, tr("Manufacturer label")},
        {Rdm::PidDeviceLabel, tr("Device label")},
        {Rdm::PidFactoryDefaults, tr("Factory defaults")},
        {Rdm::PidLanguageCapabilities, tr("Language capabilities")},
        {Rdm::PidLanguage, tr("Language")},
        {Rdm::PidSoftwareVersionLabel, tr("Software version label")},
        {Rdm::PidBootSoftwareVersionId, tr("Boot software version id")},
        {Rdm::PidBootSoftwareVersionLabel, tr("Boot software version label")},
        {Rdm::PidManufacturerUrl, tr("Manufacturer URL")},
        {Rdm::PidProductUrl, tr("Product URL")},
        {Rdm::PidFirmwareUrl, tr("Firmware URL")},
        {Rdm::PidSerialNumber, tr("Serial number")},
        {Rdm::PidDeviceInfoOffstage, tr("Device info offstage")},
        {Rdm::PidDmxPersonality, tr("Dmx personality")},
        {Rdm::PidDmxPersonalityDescription, tr("Dmx personality description")},
        {Rdm::PidDmxPersonalityId, tr("DMX personality ID")},
        {Rdm::PidDmxStartAddress, tr("Dmx start address")},
        {Rdm::PidSlotInfo, tr("Slot info")},
        {Rdm::PidSlotDescription, tr("Slot description")},
        {Rdm::PidDefaultSlotValue, tr("Default slot value")},
        {Rdm::PidDmxBlockAddress, tr("Dmx block address")},
        {Rdm::PidDmxFailMode, tr("Dmx fail mode")},
        {Rdm::PidDmxStartupMode, tr("Dmx start up mode")},
        {Rdm::PidSensorDefinition, tr("Sensor definition")},
        {Rdm::PidSensorValue, tr("Sensor value")},
        {Rdm::PidRecordSensors, tr("Record sensors")},
        {Rdm::PidSensorTypeCustom, tr("Custom sensor type")},
        {Rdm::PidSensorUnitCustom, tr("Custom sensor unit")},
        {Rdm::PidDimmerInfo, tr("Dimmer info")},
        {Rdm::PidMinimumLevel, tr("Minimum level")},
        {Rdm::PidMaximumLevel, tr("Maximum level")},
        {Rdm::PidCurve, tr("Curve")},
        {Rdm::PidCurveDescription, tr("Curve description")},
        {Rdm::PidOutputResponseTime, tr("Output response time")},
        {Rdm::PidOutputResponseTimeDescription, tr("Output response time description")},
        {Rdm::PidModulationFrequency, tr("Modulation frequency")},
        {Rdm::PidModulationFrequencyDescription, tr("Modulation frequency description")},
        {Rdm::PidDeviceHours, tr("Device hours")},
        {Rdm::PidLampHours, tr("Lamp hours")},
        {Rdm::PidLampStrikes, tr("Lamp strikes")},
        {Rdm::PidLampState, tr("Lamp state")},
        {Rdm::PidLampOnMode, tr("Lamp on mode")},
        {Rdm::PidDevicePowerCycles, tr("Device power cycles")},
        {Rdm::PidBurnIn, tr("Device burn in")},
        {Rdm::PidDisplayInvert, tr("Display invert")},
        {Rdm::PidDisplayLevel, tr("Display level")},
        {Rdm::PidPanInvert, tr("Pan invert")},
        {Rdm::PidTiltInvert, tr("Tilt invert")},
        {Rdm::PidPanTiltSwap, tr("Pan tilt swap")},
        {Rdm::PidRealTimeClock, tr("Real time clock")},
        {Rdm::PidLockPin, tr("Lock pin")},
        {Rdm::PidLockState, tr("Lock state")},
        {Rdm::PidLockStateDescription, tr("Lock state description")},
        {Rdm::PidShippingLock, tr("Shipping lock")},
        {Rdm::PidListTags, tr("List tags")},
        {Rdm::PidAddTag, tr("Add tag")},
        {Rdm::PidRemoveTag, tr("Remove tag")},
        {Rdm::PidCheckTag, tr("Check tag")},
        {Rdm::PidClearTags, tr("Clear tags")},
        {Rdm::PidDeviceUnitNumber, tr("Device unit number")},
        {Rdm::PidListInterfaces, tr("List interfaces")},
        {Rdm::PidInterfaceLabel, tr("Interface label")},
        {Rdm::PidInterfaceHardwareAddressType1, tr("Interface hardware type 1")},
        {Rdm::PidIpv4DhcpMode, tr("IPv4 DHCP mode")},
        {Rdm::PidIpv4ZeroconfMode, tr("IPv4 zeroconf mode")},
        {Rdm::PidIpv4CurrentAddress, tr("IPv4 current address")},
        {Rdm::PidIpv4StaticAddress, tr("IPv4 static address")},
        {Rdm::PidInterfaceRenewDhcp, tr("Interface renew DHCP")},
        {Rdm::PidInterfaceReleaseDhcp, tr("Interface release DHCP")},
        {Rdm::PidInterfaceApplyConfiguration, tr("Interface apply configuration")},
        {Rdm::PidIpv4DefaultRoute, tr("IPv4 default route")},
        {Rdm::PidDnsIpv4NameServer, tr("DNS IPv4 name server")},
        {Rdm::PidDnsHostName, tr("DNS host name")},
        {Rdm::PidDnsDomainName, tr("DNS domain name")},
        {Rdm::PidEndpointList, tr("Endpoint list")},
        {Rdm::PidEndpointListChange, tr("Endpoint list change")},
        {Rdm::PidIdentifyEndpoint, tr("Identify endpoint")},
        {Rdm::PidEndpointToUniverse, tr("Endpoint to universe")},
        {Rdm::PidEndpointMode, tr("Endpoint mode")},
        {Rdm::PidEndpointLabel, tr("Endpoint label")},
        {Rdm::PidRdmTrafficEnable, tr("Rdm Traffic enable")},
        {Rdm::PidDiscoveryState, tr("Discovery state")},
        {Rdm::PidBackgroundDiscovery, tr("Background discovery")},
        {Rdm::PidEndpointTiming, tr("Endpoint timing")},
        {Rdm::PidEndpointTimingDescription, tr("Endpoint timing description")},
        {Rdm::PidEndpointResponders, tr("Endpoint devices")},
        {Rdm::PidEndpointResponderListChange, tr("Endpoint device list change")},
        {Rdm::PidBindingControlFields, tr("Binding control fields")},
        {Rdm::PidBackgroundQueuedStatusPolicy, tr("Background queued status policy")},
        {Rdm::PidBackgroundQueuedStatusPolicyDescription, tr("Background queued status policy description")},
        {Rdm::PidIdentifyDevice, tr("Identify device")},
        {Rdm::PidResetDevice, tr("Reset device")},
        {Rdm::PidPowerState, tr("Power state")},
        {Rdm::PidPerformSelfTest, tr("Perform self test")},
        {Rdm::PidSelfTestDescription, tr("Self test description")},
        {Rdm::PidCapturePreset, tr("Capture preset")},
        {Rdm::PidPresetPlayback, tr("Preset playback")},
        {Rdm::PidIdentifyMode, tr("Identify mode")},
        {Rdm::PidPresetInfo, tr("Preset info")},
        {Rdm::PidPresetStatus, tr("Preset status")},
        {Rdm::PidPresetMergeMode, tr("Preset merge mode")},
        {Rdm::PidPowerOnSelfTest, tr("Power on self test")},
        {Rdm::PidIdentifyTimeout, tr("Identify timeout")},
        {Rdm::PidPowerOffReady, tr("Power off ready")},
        {Rdm::PidDraftBackgroundQueuedStatusPolicy, tr("Background queued status policy")},
        {Rdm::PidDraftBackgroundQueuedStatusPolicyDescription,
         tr("Background queued status policy description")},
        {Rdm::PidDraftEndpointList, tr("Endpoint list")},
        {Rdm::PidDraftStartCodeFilterDescription, tr("Start code filter description")},
        {Rdm::PidDraftEndpointToUniverse, tr("Endpoint to universe")},
        {Rdm::PidDraftStartCodeFilter, tr("Start code filter")},
        {Rdm::PidDraftEndpointMode, tr("Endpoint mode")},
        {Rdm::PidDraftEndpointLabel, tr("Endpoint label")},
        {Rdm::PidDraftDiscoveryState, tr("Discovery state")},
        {Rdm::PidDraftEndpointTiming, tr("Endpoint timing")},
        {Rdm::PidDraftEndpointTimingDescription, tr("Endpoint timing description")},
        {Rdm::PidDraftBindingControlFields, tr("Binding control fields")},
        {Rdm::PidDraftIdentifyEndpoint, tr("Identify endpoint")},
        {Rdm::PidDraftBackgroundDiscovery, tr("Background discovery")},
        {Rdm::PidDraftEndpointResponderListChange, tr("Endpoint device list change")},
        {Rdm::PidDraftEndpointResponders, tr("Endpoint devices")},
        {Rdm::PidDraftEndpointListChange, tr("Endpoint list change")},
    };

    m_statusTypes = {
        {Rdm::StatusNone, tr("None")},
        {Rdm::StatusGetLastMessage, tr("Last")},
        {Rdm::StatusAdvisory, tr("Advisory")},
        {Rdm::StatusWarning, tr("Warning")},
        {Rdm::StatusError, tr("Error")},
        {Rdm::StatusAdvisoryCleared, tr("Advisory Cleared")},
        {Rdm::StatusWarningCleared, tr("Warning Cleared")},
        {Rdm::StatusErrorCleared, tr("Error Cleared")},
    };

    // The high byte is the group and the low byte the kind within it, with 0xFF for the others of
    // a group. The lookup is by the exact number and does not fall back to the group: 0x0103 is
    // "Fixture: Moving Mirror", but 0x0104 reads "Unknown category (260)", not "Fixture".
    m_productCategories = {
        {0x0000, tr("Undeclared")},
        {0x0100, tr("Fixture")},
        {0x0101, tr("Fixture: Fixed")},
        {0x0102, tr("Fixture: Moving Yoke")},
        {0x0103, tr("Fixture: Moving Mirror")},
        {0x01FF, tr("Fixture: Other")},
        {0x0200, tr("Fixture Accesory")},
        {0x0201, tr("Fixture Accesory: Color")},
        {0x0202, tr("Fixture Accesory: Yoke")},
        {0x0203, tr("Fixture Accesory: Mirror")},
        {0x0204, tr("Fixture Accesory: Effect")},
        {0x0205, tr("Fixture Accesory: Beam")},
        {0x02FF, tr("Fixture Accesory: Other")},
        {0x0300, tr("Projector")},
        {0x0301, tr("Projector: Fixed")},
        {0x0302, tr("Projector: Moving Yoke")},
        {0x0303, tr("Projector: Moving Mirror")},
        {0x03FF, tr("Projector: Other")},
        {0x0400, tr("Atmospheric")},
        {0x0401, tr("Atmospheric: Effect")},
        {0x0402, tr("Atmospheric: Pyro")},
        {0x04FF, tr("Atmospheric: Other")},
        {0x0500, tr("Dimmer")},
        {0x0501, tr("Dimmer: AC Incandescent")},
        {0x0502, tr("Dimmer: AC Fluorescent")},
        {0x0503, tr("Dimmer: AC Cold Cathode")},
        {0x0504, tr("Dimmer: AC Non Dim")},
        {0x0505, tr("Dimmer: AC Elv")},
        {0x0506, tr("Dimmer: AC Other")},
        {0x0507, tr("Dimmer: Variable DC Level")},
        {0x0508, tr("Dimmer: DC PWM")},
        {0x0509, tr("Dimmer: CS LED")},
        {0x05FF, tr("Dimmer: Other")},
        {0x0600, tr("Power")},
        {0x0601, tr("Power: Controller")},
        {0x0602, tr("Power: Generator")},
        {0x06FF, tr("Power: Other")},
        {0x0700, tr("Scenic")},
        {0x0701, tr("Scenic: Rotators / Kabuki etc.")},
        {0x07FF, tr("Scenic: Other")},
        {0x0800, tr("Data")},
        {0x0801, tr("Data: Splitters/ nodes")},
        {0x0802, tr("Data: Protocol convertor")},
        {0x08FF, tr("Data: Other")},
        {0x0900, tr("Audio-Visual (AV)")},
        {0x0901, tr("AV: Audio")},
        {0x0902, tr("AV: Video")},
        {0x09FF, tr("AV: Other")},
        {0x0A00, tr("Monitor")},
        {0x0A01, tr("Monitor: AC line voltage / corrent / power")},
        {0x0A02, tr("Monitor: DC line voltage / corrent / power")},
        {0x0A03, tr("Monitor: Environmenal")},
        {0x0AFF, tr("Monitor: Other")},
        {0x7000, tr("Control")},
        {0x7001, tr("Control: Controller")},
        {0x7002, tr("Control: Backup device")},
        {0x70FF, tr("Control: Other")},
        {0x7100, tr("Test")},
        {0x7101, tr("Test: Equipment")},
        {0x71FF, tr("Test: Other")},
        {0x7FFF, tr("Miscellaneous")},
    };

    m_sensorTypes = {
        {0x00, tr("Temperature")},
        {0x01, tr("Voltage")},
        {0x02, tr("Current")},
        {0x03, tr("Frequency")},
        {0x04, tr("Resistance")},
        {0x05, tr("Power")},
        {0x06, tr("Mass")},
        {0x07, tr("Length")},
        {0x08, tr("Area")},
        {0x09, tr("Volume")},
        {0x0A, tr("Density")},
        {0x0B, tr("Velocity")},
        {0x0C, tr("Acceleration")},
        {0x0D, tr("Force")},
        {0x0E, tr("Energy")},
        {0x0F, tr("Pressure")},
        {0x10, tr("Time")},
        {0x11, tr("Angle")},
        {0x12, tr("Position X")},
        {0x13, tr("Position Y")},
        {0x14, tr("Position Z")},
        {0x15, tr("Angular velocity")},
        {0x16, tr("Luminous intensity")},
        {0x17, tr("Luminous flux")},
        {0x18, tr("Illuminance")},
        {0x19, tr("Chrominance red")},
        {0x1A, tr("Chrominance green")},
        {0x1B, tr("Chrominance blue")},
        {0x1C, tr("Contact")},
        {0x1D, tr("Memory")},
        {0x1E, tr("Items")},
        {0x1F, tr("Humidity")},
        {0x20, tr("Counter (16 bit)")},
        {0x7F, tr("Other")},
    };

    m_units = {
        {0x00, tr("Contacts")},
        {0x01, tr("Degrees Centigrade")},
        {0x02, tr("Volts DC")},
        {0x03, tr("Volts AC Peak")},
        {0x04, tr("Volts AC RMS")},
        {0x05, tr("Amperes DC")},
        {0x06, tr("Amperes AC Peak")},
        {0x07, tr("Amperes AC RMS")},
        {0x08, tr("Hertz")},
        {0x09, tr("Ohm")},
        {0x0A, tr("Watt")},
        {0x0B, tr("Kilogram")},
        {0x0C, tr("Meters")},
        {0x0D, tr("Square Meters")},
        {0x0E, tr("Cubic Meters")},
        {0x0F, tr("Kilograms per meter cubed")},
        {0x10, tr("Meters per second")},
        {0x11, tr("Meters per second squared")},
        {0x12, tr("Newton")},
        {0x13, tr("Joule")},
        {0x14, tr("Pascal")},
        {0x15, tr("Second")},
        {0x16, tr("Degree")},
        {0x17, tr("Steradian")},
        {0x18, tr("Candela")},
        {0x19, tr("Lumen")},
        {0x1A, tr("Lux")},
        {0x1B, tr("Ire")},
        {0x1C, tr("Byte")},
    };

    // The entries up to 0x0A make the unit smaller, those from 0x11 on make it larger.
    m_prefixes = {
        {0x00, tr("None")},  {0x01, tr("Deci")},  {0x02, tr("Centi")},  {0x03, tr("Milli")},
        {0x04, tr("Micro")}, {0x06, tr("Pico")},  {0x07, tr("Fempto")}, {0x08, tr("Atto")},
        {0x09, tr("Zepto")}, {0x0A, tr("Yocto")}, {0x11, tr("Deca")},   {0x12, tr("Hecto")},
        {0x13, tr("Kilo")},  {0x14, tr("Mega")},  {0x15, tr("Giga")},   {0x16, tr("Terra")},
        {0x17, tr("Peta")},  {0x18, tr("Exa")},   {0x19, tr("Zetta")},  {0x1A, tr("Yotta")},
    };

    m_lampStates = {
        {Rdm::LampOff, tr("Off")},
        {Rdm::LampOn, tr("On")},
        {Rdm::LampStrike, tr("Strike")},
        {Rdm::LampStandby, tr("Standby")},
        {Rdm::LampNotPresent, tr("Not present")},
        {Rdm::LampError, tr("Error")},
    };

    m_lampOnModes = {{Rdm::LampOnModeOff, tr("Off")},
                     {Rdm::LampOnModeDmx, tr("DMX")},
                     {Rdm::LampOnModeOn, tr("On")},
                     {Rdm::LampOnModeAfterCal, tr("After Cal/Home")}};
    m_onOff = {{0, tr("Off")}, {1, tr("On")}};
    m_identifyModes = {{Rdm::IdentifyQuiet, tr("Quiet")}, {Rdm::IdentifyLoud, tr("Loud")}};

    // The markers %L, %d and %x stand for values that come with the status message; they are not
    // places for QString::arg, and statusMessageText returns them unfilled. They carry no numbers,
    // so a translation has to keep them in the same order: in "Phase %d over voltage at %d V." the
    // first is the phase. addStatusIdDescription can add to this table and replace its texts.
    m_statusMessages = {
        {0x0001, tr("%L failed calibration")},
        {0x0002, tr("%L sensor not found")},
        {0x0003, tr("%L sensor always on")},
        {0x0004, tr("%L feedback error")},
        {0x0005, tr("%L index circuit error")},
        {0x0011, tr("Lamp doused")},
        {0x0012, tr("Lamp failed to strike")},
        {0x0013, tr("Lamp access open")},
        {0x0014, tr("Lamp on without command")},
        {0x0021, tr("Sensor %d over temp at %d degrees C")},
        {0x0022, tr("Sensor %d under temp at %d degrees C")},
        {0x0023, tr("Sensor %d out of range")},
        {0x0031, tr("Phase %d over voltage at %d V.")},
        {0x0032, tr("Phase %d under voltage at %d V.")},
        {0x0033, tr("Phase %d over current at %d A.")},
        {0x0034, tr("Phase %d under current at %d A.")},
        {0x0035, tr("Phase %d is at %d degrees")},
        {0x0036, tr("Phase %d Error.")},
        {0x0037, tr("%d Amps")},
        {0x0038, tr("%d Volts")},
        {0x0041, tr("No Dimmer")},
        {0x0042, tr("Tripped Breaker")},
        {0x0043, tr("%d Watts")},
        {0x0044, tr("Dimmer Failure")},
        {0x0045, tr("Panic Mode")},
        {0x0046, tr("Lamp or cable failure")},
        {0x0050, tr("%L ready")},
        {0x0051, tr("%L not ready")},
        {0x0052, tr("%L low fluid")},
        {0x0060, tr("EEPROM error")},
        {0x0061, tr("RAM error")},
        {0x0062, tr("FPGA programming error")},
        {0x0070, tr("Proxy Drop: PID %x at TN %d")},
        {0x0071, tr("DMX ASC %x received OK")},
        {0x0072, tr("DMX ASC %x now droped")},
        {0x0080, tr("DMX NSC never received")},
        {0x0081, tr("DMX NSC received, now dropped")},
        {0x0082, tr("DMX NSC timing or packet error")},
        {0x0083, tr("DMX NSC received OK")},
    };

    m_nackReasons = {
        {0x0000, tr("Unknown PID")},
        {0x0001, tr("Format error")},
        {0x0002, tr("Hardware fault")},
        {0x0003, tr("Proxy Reject")},
        {0x0004, tr("Write protect")},
        {0x0005, tr("Unsupported command class")},
        {0x0006, tr("Data out of range")},
        {0x0007, tr("Buffer full")},
        {0x0008, tr("Packet size unsupported")},
        {0x0009, tr("Sub-device is out of range or unknown")},
        {0x000A, tr("Proxy buffer full")},
        {0x000B, tr("Action not supported")},
        {0x000C, tr("Endpoint number invalid")},
        {0x000D, tr("Invalid endpoint mode")},
        {0x000E, tr("Unknown UID")},
        {0x0011, tr("Endpoint number invalid")},
    };

    m_dataTypes = {
        {0x00, tr("Not defined")},   {0x01, tr("Bit field")},      {0x02, tr("Ascii")},
        {0x03, tr("Unsigned byte")}, {0x04, tr("Signed byte")},    {0x05, tr("Unsigned word")},
        {0x06, tr("Signed word")},   {0x07, tr("Unsigned DWord")}, {0x08, tr("Signed DWord")},
    };

    m_paramCommandClasses = {{Rdm::ParamCommandNone, tr("None")},
                             {Rdm::ParamCommandGet, tr("Get")},
                             {Rdm::ParamCommandSet, tr("Set")},
                             {Rdm::ParamCommandGetSet, tr("Get and Set")}};
    m_displayInvert = {{0, tr("Off")}, {1, tr("On")}, {2, tr("Auto")}};
    // General texts, the same for all models. What a model reports for its own states is kept
    // apart, in m_lockStateDescriptions.
    m_lockStates = {{0, tr("Unlocked")}, {1, tr("Locked")}, {2, tr("Partially locked")}};
    // Keyed by value, not by position: the numbers from 3 to 254 have no text, and 3 reads
    // "Unknown power state (3)".
    m_powerStates = {
        {0, tr("Full power off (no response)")},
        {1, tr("Shutdown (reset for normal)")},
        {2, tr("Standby")},
        {255, tr("Normal operating mode")},
    };
    m_slotTypes = {
        {0x00, tr("Primary")}, {0x01, tr("Fine")},  {0x02, tr("Timing")},       {0x03, tr("Speed")},
        {0x04, tr("Control")}, {0x05, tr("Index")}, {0x07, tr("Index rotate")},
    };
    m_endpointModes = {{Rdm::EndpointDisabled, tr("Disabled")},
                       {Rdm::EndpointInput, tr("Input")},
                       {Rdm::EndpointOutput, tr("Output")}};

    // These count as supported whatever a model lists: supportedParamsInRange adds them on
    // request, also for a model that has no list, and isMandatoryPid tests for them. A PID added
    // here therefore reaches every model at once.
    m_mandatoryPids = {Rdm::PidDiscUniqueBranch,     Rdm::PidDiscMute,
                       Rdm::PidDiscUnMute,           Rdm::PidSupportedParameters,
                       Rdm::PidParameterDescription, Rdm::PidDeviceInfo,
                       Rdm::PidSoftwareVersionLabel, Rdm::PidDmxStartAddress,
                       Rdm::PidIdentifyDevice,       Rdm::PidQueuedMessage,
                       Rdm::PidStatusMessages};
}

// Frees the three kinds of heap objects the tables hold. The signal sent from here still reaches
// its receivers, because the QObject base, which drops the connections, is destroyed after this
// body has run.
RdmContainer::~RdmContainer()
{
    // Sensors outlive the catalogue inside the application object; they are
    // unbound before their definitions go.
    for (const auto& model : qAsConst(m_sensorDefinitions)) {
        for (const QList<RdmSensorDefinition*>& definitions : model) {
            // The empty second list says that nothing takes the place of the old definitions. The
            // signal has to come before qDeleteAll, and a receiver has to let go of the pointers
            // before the emit returns: over a queued connection it would get them when they are
            // already deleted.
            emit sensorDefinitionsReplaced(definitions, {});
            qDeleteAll(definitions);
        }
    }
    for (const auto& model : qAsConst(m_supParamDescrs))
        qDeleteAll(model);
    // Slots are nested by model, sub-device, personality and offset; the innermost map holds the
    // pointers to delete.
    for (const auto& model : qAsConst(m_slotInfo))
        for (const auto& subDevice : model)
            for (const auto& personality : subDevice)
                qDeleteAll(personality);
}

// Finds the text of a value or builds the fallback from it. A fallback with %1 gets the number in
// decimal: unitText(0x1D) finds no entry and gives "Unkown unit (29)".
QString RdmContainer::lookup(const TextTable& table, int value, const QString& fallback)
{
    const auto it = table.constFind(value);
    if (it != table.constEnd())
        return it.value();
    // QString::arg prints a warning when the string has no place for its argument, hence the test:
    // "Unknown" and an empty fallback go back as they are.
    return fallback.contains(QLatin1String("%1")) ? fallback.arg(value) : fallback;
}

QString RdmContainer::commandClassText(int value) const
{
    return lookup(m_commandClasses, value, tr("Unknown"));
}

// An unlisted PID gives "Unknown" without its number, so a caller that has to tell such PIDs apart
// must show the number itself. Descriptions kept for a model are not looked at here; those are
// reached through paramDescription.
QString RdmContainer::pidName(int pid) const
{
    return lookup(m_pidNames, pid, tr("Unknown"));
}

QString RdmContainer::dataTypeText(int value) const
{
    return lookup(m_dataTypes, value, tr("Unknown data tyep (%1)"));
}

QString RdmContainer::paramCommandClassText(int value) const
{
    return lookup(m_paramCommandClasses, value, tr("Unknown paramter command class (%1)"));
}

QString RdmContainer::lampStateText(int value) const
{
    return lookup(m_lampStates, value, tr("Unknown state (%1)"));
}

QString RdmContainer::lampOnModeText(int value) const
{
    return lookup(m_lampOnModes, value, tr("Unknown mode (%1)"));
}

QString RdmContainer::onOffText(int value) const
{
    return lookup(m_onOff, value, tr("Unknown state (%1)"));
}

QString RdmContainer::identifyModeText(int value) const
{
    return lookup(m_identifyModes, value, tr("Unknown mode (%1)"));
}

QString RdmContainer::powerStateText(int value) const
{
    return lookup(m_powerStates, value, tr("Unknown power state (%1)"));
}

QString RdmContainer::displayInvertText(int value) const
{
    return lookup(m_displayInvert, value, tr("Unknown invert value (%1)"));
}

QString RdmContainer::lockStateText(int value) const
{
    // The fallback is empty here, so a caller can test for an unknown state, such as 3, with
    // isEmpty().
    return lookup(m_lockStates, value, QString());
}

QString RdmContainer::endpointModeText(int value) const
{
    return lookup(m_endpointModes, value, tr("Unknown endpoint mode %1"));
}

QString RdmContainer::statusTypeText(int value) const
{
    return lookup(m_statusTypes, value, tr("Unknown status type (%1)"));
}

QString RdmContainer::nackReasonText(int value) const
{
    return lookup(m_nackReasons, value, tr("Unknown nack (%1)"));
}

QString RdmContainer::productCategoryText(int value) const
{
    return lookup(m_productCategories, value, tr("Unknown category (%1)"));
}

QString RdmContainer::sensorTypeText(int value) const
{
    return lookup(m_sensorTypes, value, tr("Unknown type (%1)"));
}

QString RdmContainer::unitText(int value) const
{
    return lookup(m_units, value, tr("Unkown unit (%1)"));
}

QString RdmContainer::prefixText(int value) const
{
    return lookup(m_prefixes, value, tr("Unknown prefix (%1)"));
}

// Bit 15 of the id picks the table: 0x8001 is looked up under the model, 0x0011 in the table
// shared by the models, where it gives "Lamp doused" unless another text has replaced it. An
// unknown id gives an empty string.
QString RdmContainer::statusMessageText(quint64 modelKey, quint16 id) const
{
    if (id & ManufacturerStatusId)
        return m_statusMsgIds.value(modelKey).value(id);
    return m_statusMessages.value(id);
}

// Gives a model one of the MaxModels places, or finds that it already has one. The place is taken
// even when the caller then stores nothing, and nothing here gives it back. Arguments are
// therefore to be checked before this call, as the adding methods do with personality 0 or a
// sub-device above MaxSubDevice.
bool RdmContainer::admitModel(quint64 modelKey)
{
    if (m_keptModels.contains(modelKey))
        return true;
    if (m_keptModels.size() < MaxModels) {
        m_keptModels.insert(modelKey);
        return true;
    }
    // The message names the first model refused; later ones are turned away in silence.
    logLimitOnce(m_modelLimitLogged,
                 tr("RDM catalogue holds %1 models: %2 and any further new model keep only "
                    "their supported parameters")
                     .arg(MaxModels)
                     .arg(modelKeyText(modelKey)));
    return false;
}

// Books entries in the budget shared by the models, all or nothing: with room for 3, a request for
// 5 books none and fails. The total is not worked out from the tables, so a caller must store
// exactly what it booked, and must make this its last test before storing.
bool RdmContainer::takeEntries(int count)
{
    // Callers pass the difference between the wanted and the held size, which is zero or negative
    // when enough is held. That succeeds and books nothing; it does not give entries back either,
    // which is the work of releaseEntries.
    if (count <= 0)
        return true;
    if (m_entries + count <= MaxEntries) {
        m_entries += count;
        return true;
    }
    logEntryLimit();
    return false;
}

// The flag belongs to one limit and comes in by reference, so each limit speaks once while further
// refused data stays quiet.
void RdmContainer::logLimitOnce(bool& logged, const QString& message)
{
    if (logged)
        return;
    // Set before the signal goes out: a receiver that calls back into the container and meets the
    // same limit does not start the message again.
    logged = true;
    qWarning().noquote() << message;
    emit limitReached(message);
}

void RdmContainer::logEntryLimit()
{
    logLimitOnce(
        m_entryLimitLogged,
        tr("RDM catalogue holds %1 entries: no further labels, personalities, sensor definitions, slots "
           "or descriptions are kept; supported parameters still are")
            .arg(MaxEntries));
}

// Tells whether at least one more entry of the model could be kept, which lets a caller leave out
// requests whose answers would be dropped. It books no entry, but it does take a place for a new
// model through admitModel, and a refusal is logged. A true result is no promise for several
// entries: takeEntries may still refuse a larger number.
bool RdmContainer::hasRoomFor(quint64 modelKey)
{
    if (!admitModel(modelKey))
        return false;
    if (m_entries < MaxEntries)
        return true;
    logEntryLimit();
    return false;
}

// True exactly when admitModel would refuse the model, but without side effects: no place is taken
// and nothing is logged.
bool RdmContainer::refusesModel(quint64 modelKey) const
{
    return m_keptModels.size() >= MaxModels && !m_keptModels.contains(modelKey);
}

// The logging form of refusesSupportedParams, with the answer turned round. It changes no table,
// so it can be asked before a request is sent.
bool RdmContainer::hasRoomForSupportedParams(quint64 modelKey)
{
    if (!refusesSupportedParams(modelKey))
        return true;
    logSupportedLimit(modelKey);
    return false;
}

// A model that has a list, even an empty one, is not refused here when the budget is full.
// addSupportedParam checks the budget again for the single entry, so false does not promise that
// one more parameter will be kept.
bool RdmContainer::refusesSupportedParams(quint64 modelKey) const
{
    return m_supportedEntries >= MaxSupportedEntries && !m_supParams.contains(modelKey);
}

void RdmContainer::logSupportedLimit(quint64 modelKey)
{
    logLimitOnce(m_supportedLimitLogged,
                 tr("RDM catalogue holds %1 supported parameters: devices of %2 and any "
                    "further new model get only the required requests")
                     .arg(MaxSupportedEntries)
                     .arg(modelKeyText(modelKey)));
}

bool RdmContainer::isMandatoryPid(quint16 pid) const
{
    return m_mandatoryPids.contains(pid);
}

QString RdmContainer::manufacturerName(quint64 modelKey) const
{
    // The default stands for a model with no label kept. A label stored as an empty text comes
    // back empty, not as "Unknown".
    return m_manufacturers.value(modelKey, tr("Unknown"));
}

QString RdmContainer::modelName(quint64 modelKey) const
{
    return m_models.value(modelKey, tr("Unknown"));
}

QString RdmContainer::softwareVersionLabel(quint64 modelKey) const
{
    return m_softwareVerLabels.value(modelKey, tr("Unknown version"));
}

// A text for display. No names at all for the model read as "Unsupported"; when other
// personalities have names and this one has none, it is "Unknown mode". To test whether a name is
// known, use personalityName, which gives an empty string instead.
QString RdmContainer::personalityDescription(quint64 modelKey, quint8 personality) const
{
    const auto names = m_persNames.constFind(modelKey);
    if (names == m_persNames.constEnd() || names->isEmpty())
        return QStringLiteral("Unsupported");
    return names->value(personality, tr("Unknown mode"));
}

// Gives 0 for a footprint that is not known as well as for one stored as 0; the two cannot be told
// apart here.
quint16 RdmContainer::personalityFootprint(quint64 modelKey, quint8 personality) const
{
    return m_persFootprints.value(modelKey).value(personality, 0);
}

// Sub-device 0 is the root device and has tables of its own. A sub-device does not fall back to
// the name of the root, so a personality described just for the root gives an empty string for
// sub-device 1.
QString RdmContainer::personalityName(quint64 modelKey, quint16 subDevice, quint8 personality) const
{
    if (subDevice == 0)
        return m_persNames.value(modelKey).value(personality);
    return m_subPersNames.value(modelKey).value(subDevice).value(personality);
}

quint16 RdmContainer::personalityFootprint(quint64 modelKey, quint16 subDevice, quint8 personality) const
{
    if (subDevice == 0)
        return personalityFootprint(modelKey, personality);
    return m_subPersFootprints.value(modelKey).value(subDevice).value(personality, 0);
}

QString RdmContainer::personalityNumberText(quint8 personality) const
{
    return tr("Personality %1").arg(personality);
}

// With the name "Basic" and a kept footprint of 12 the text is "Basic (12)". Without a name the
// number stands alone: personality 3 with no kept footprint and a knownFootprint of 16 gives
// "Personality 3 (16)", and with both at 0 just "Personality 3".
QString RdmContainer::personalityText(quint64 modelKey, quint16 subDevice, quint8 personality,
                                      quint16 knownFootprint) const
{
    const QString name = personalityName(modelKey, subDevice, personality);
    const quint16 footprint = personalityFootprint(modelKey, subDevice, personality);
    // arg() works on the literal alone and the name is joined afterwards, so a "%1" inside a name
    // that came from a device is not taken for a place to fill.
    if (!name.isEmpty())
        return name + QStringLiteral(" (%1)").arg(footprint);
    // Not described (the device refused or has not answered yet): no name stands in for it.
    const QString number = personalityNumberText(personality);
    // The kept footprint goes first; the one the caller knows is used when nothing, or 0, is kept.
    const quint16 shown = footprint ? footprint : knownFootprint;
    return shown ? number + QStringLiteral(" (%1)").arg(shown) : number;
}

QString RdmContainer::dimmerCurveDescription(quint64 modelKey, quint8 personality, quint8 curve) const
{
    return m_dimmerCurves.value(modelKey).value(personality).value(curve);
}

// Blank entries made by setDimmerCurveCount are counted too, so this is not the number of texts
// that have arrived.
quint8 RdmContainer::dimmerCurveDescriptionCount(quint64 modelKey, quint8 personality) const
{
    return quint8(m_dimmerCurves.value(modelKey).value(personality).size());
}

QString RdmContainer::lockStateDescription(quint64 modelKey, quint8 lockState) const
{
    return m_lockStateDescriptions.value(modelKey).value(lockState);
}

// State 0 is counted as well: after setLockStateCount with 2 for a new model the result is 3.
// Blank states count like those with a text.
quint8 RdmContainer::lockStateDescriptionCount(quint64 modelKey) const
{
    return quint8(m_lockStateDescriptions.value(modelKey).size());
}

QString RdmContainer::endpointTimingDescription(quint64 modelKey, quint16 subDevice, quint8 timing) const
{
    const QMap<quint8, QString>* timings = endpointTimingDescriptions(modelKey, subDevice);
    // No timings for this model and sub-device read as "Unsupported"; if there are others but not
    // this one, it is "Unknown timing".
    if (!timings || timings->isEmpty())
        return tr("Unsupported");
    return timings->value(timing, tr("Unknown timing"));
}

// Searches with constFind in order to point at the map inside the table; value() would give a
// temporary copy with no lasting address. Null means that nothing is kept for the model or the
// sub-device. The pointer is for use at once, since adding a timing can move or change the map.
const QMap<quint8, QString>* RdmContainer::endpointTimingDescriptions(quint64 modelKey,
                                                                      quint16 subDevice) const
{
    const auto model = m_endpointTiming.constFind(modelKey);
    if (model == m_endpointTiming.constEnd())
        return nullptr;
    const auto timings = model->constFind(subDevice);
    return timings == model->constEnd() ? nullptr : &timings.value();
}

// The description stays owned by the container; null means that none was added for the PID. The
// chained value() calls pass through empty defaults when a level is missing and create no entries
// in the tables.
RdmParamDescription* RdmContainer::paramDescription(quint64 modelKey, quint16 pid) const
{
    return m_supParamDescrs.value(modelKey).value(pid, nullptr);
}

// The sensor number is the index in the list, and a number past its end gives null. The object
// lives until setSensorCount changes the count of this sub-device or the container is destroyed;
// sensorDefinitionsReplaced announces both before the deletion.
RdmSensorDefinition* RdmContainer::sensorDefinition(quint64 modelKey, quint16 subDevice, quint16 sensor) const
{
    return m_sensorDefinitions.value(modelKey).value(subDevice).value(sensor, nullptr);
}

// Null when one of the three levels has nothing for its key. The map belongs to the table, so the
// pointer should not be held across a call of addSlotInfo.
const QMap<quint16, RdmSlotInfo*>* RdmContainer::slotInfoMap(quint64 modelKey, quint16 subDevice,
                                                             quint8 personality) const
{
    const auto model = m_slotInfo.constFind(modelKey);
    if (model == m_slotInfo.constEnd())
        return nullptr;
    const auto sub = model->constFind(subDevice);
    if (sub == model->constEnd())
        return nullptr;
    const auto slotMap = sub->constFind(personality);
    return slotMap == sub->constEnd() ? nullptr : &slotMap.value();
}

// Null for an offset that is not described. The slot is owned here and is deleted when addSlotInfo
// puts another one at the same offset.
RdmSlotInfo* RdmContainer::slotInfo(quint64 modelKey, quint16 subDevice, quint8 personality,
                                    quint16 offset) const
{
    const QMap<quint16, RdmSlotInfo*>* slotMap = slotInfoMap(modelKey, subDevice, personality);
    return slotMap ? slotMap->value(offset, nullptr) : nullptr;
}

// True for an empty list too, as ensureSupportedParams stores one. It says that the model has a
// list, not that it supports something.
bool RdmContainer::hasSupportedParams(quint64 modelKey) const
{
    return m_supParams.contains(modelKey);
}

// Compares the whole entry, sub-device bit included: a PID kept just with the bit is not found
// without it. The set is read instead of the list to spare a search through all the entries.
bool RdmContainer::isParamSupported(quint64 modelKey, quint32 entry) const
{
    const auto model = m_supParamSets.constFind(modelKey);
    return model != m_supParamSets.constEnd() && model->contains(entry);
}

// Gives the PIDs from first to last, both included, in rising order and each once. Sub-device 0
// gets the entries with and without the sub-device bit, another sub-device just those with it. An
// unknown model gives an empty list unless the mandatory PIDs are asked for.
QList<quint16> RdmContainer::supportedParamsInRange(quint64 modelKey, quint16 subDevice, quint16 first,
                                                    quint16 last, bool includeMandatory) const
{
    QList<quint16> result;
    QSet<quint16> taken;
    const auto add = [&](quint16 pid) {
        // A PID can turn up twice: plain and with the sub-device bit, or in the list of the model
        // and again among the mandatory ones. With the bit masked off the two are equal, and the
        // second is dropped.
        if (pid >= first && pid <= last && !taken.contains(pid)) {
            taken.insert(pid);
            result.append(pid);
        }
    };
    for (quint32 entry : m_supParams.value(modelKey)) {
        if (subDevice == 0 || (entry & SubDeviceEntry))
            add(quint16(entry & ~SubDeviceEntry));
    }
    if (includeMandatory) {
        for (quint16 pid : m_mandatoryPids)
            add(pid);
    }
    // Needed because the entries of the model come in the order they were added and the mandatory
    // ones follow behind them.
    std::sort(result.begin(), result.end());
    return result;
}

// Splits the ids by bit 15 just as addStatusIdDescription and statusMessageText do; the three have
// to agree, or a stored text would not be found. The built-in ids, such as 0x0011, are known for
// every model from the start.
bool RdmContainer::hasStatusIdDescription(quint64 modelKey, quint16 id) const
{
    if (id & ManufacturerStatusId)
        return m_statusMsgIds.value(modelKey).contains(id);
    return m_statusMessages.contains(id);
}

// Keeps the first text of a model and ignores later ones. The order of the tests matters: contains
// comes first so that a repeated label costs nothing, and takeEntries last because an entry booked
// for a refused model would stay booked with nothing stored for it.
void RdmContainer::addModelText(QHash<quint64, QString>& table, quint64 modelKey, const QString& text)
{
    if (!table.contains(modelKey) && admitModel(modelKey) && takeEntries(1))
        table.insert(modelKey, text);
}

void RdmContainer::addManufacturer(quint64 modelKey, const QString& text)
{
    addModelText(m_manufacturers, modelKey, text);
}

void RdmContainer::addModel(quint64 modelKey, const QString& text)
{
    addModelText(m_models, modelKey, text);
}

void RdmContainer::addSoftwareVersionLabel(quint64 modelKey, const QString& text)
{
    addModelText(m_softwareVerLabels, modelKey, text);
}

// Name and footprint of a root personality are stored apart, the first value of each being kept.
// Each costs one entry, so a fully described personality costs two.
void RdmContainer::addPersonality(quint64 modelKey, quint8 personality, quint16 footprint,
                                  const QString& name)
{
    // Personalities are numbered from 1.
    if (personality == 0 || !admitModel(modelKey))
        return;
    // A footprint may be known before the name (an empty name): the name
    // then stays unknown until a text arrives.
    if (!name.isEmpty() && !m_persNames.value(modelKey).contains(personality) && takeEntries(1))
        m_persNames[modelKey].insert(personality, name);
    // Does not depend on the name: a first call with an empty name stores the footprint, and a
    // second one with the name adds the name and leaves the footprint alone.
    if (!m_persFootprints.value(modelKey).contains(personality) && takeEntries(1))
        m_persFootprints[modelKey].insert(personality, footprint);
}

// The form for sub-devices. Sub-device 0 is passed on to the root tables, where personalityName
// and personalityFootprint look for it; the tables here hold the other sub-devices.
void RdmContainer::addPersonality(quint64 modelKey, quint16 subDevice, quint8 personality, quint16 footprint,
                                  const QString& name)
{
    if (subDevice == 0) {
        addPersonality(modelKey, personality, footprint, name);
        return;
    }
    // The numbers are checked ahead of admitModel, so that a wrong one does not use up a place for
    // a model.
    if (personality == 0 || subDevice > MaxSubDevice || !admitModel(modelKey))
        return;
    // Generic because it serves a table of names and one of footprints. It searches with
    // constFind, since operator[] would leave empty inner tables behind for a model that was
    // merely asked about.
    const auto known = [](const auto& table, quint64 key, quint16 sub, quint8 pers) {
        const auto model = table.constFind(key);
        return model != table.constEnd() && model->value(sub).contains(pers);
    };
    if (!name.isEmpty() && !known(m_subPersNames, modelKey, subDevice, personality) && takeEntries(1))
        m_subPersNames[modelKey][subDevice].insert(personality, name);
    if (!known(m_subPersFootprints, modelKey, subDevice, personality) && takeEntries(1))
        m_subPersFootprints[modelKey][subDevice].insert(personality, footprint);
}

// Unlike a personality name, a later text replaces the earlier one. The blanks made by
// setDimmerCurveCount are already booked and count as known, so filling one costs no further
// entry.
void RdmContainer::addDimmerCurveDescription(quint64 modelKey, quint8 personality, quint8 curve,
                                             const QString& text)
{
    if (!admitModel(modelKey))
        return;
    const auto model = m_dimmerCurves.constFind(modelKey);
    const bool known = model != m_dimmerCurves.constEnd() && model->value(personality).contains(curve);
    if (known || takeEntries(1))
        m_dimmerCurves[modelKey][personality].insert(curve, text);
}

// Timings have no count set ahead: a new one books its entry when the text arrives, and a known
// one is overwritten without a new entry.
void RdmContainer::addEndpointTimingDescription(quint64 modelKey, quint16 subDevice, quint8 timing,
                                                const QString& text)
{
    if (subDevice > MaxSubDevice || !admitModel(modelKey))
        return;
    const auto model = m_endpointTiming.constFind(modelKey);
    const bool known = model != m_endpointTiming.constEnd() && model->value(subDevice).contains(timing);
    if (known || takeEntries(1))
        m_endpointTiming[modelKey][subDevice].insert(timing, text);
}

// The index in the list is the state number. The list is made on first use with the text of state
// 0, because the count given to setLockStateCount leaves that state out. Null when the model gets
// no place or no entry is left. The pointer leads into the table, so it is to be used before a
// list for another model is added.
QStringList* RdmContainer::lockStateList(quint64 modelKey)
{
    auto it = m_lockStateDescriptions.find(modelKey);
    if (it == m_lockStateDescriptions.end()) {
        if (!admitModel(modelKey) || !takeEntries(1))
            return nullptr;
        it = m_lockStateDescriptions.insert(modelKey, QStringList{tr("Unlocked")});
    }
    return &it.value();
}

// Makes room for the states 1 to count and tells whether that changed something, so that their
// texts are worth asking for. For a new model with count 2, the list starts as "Unlocked", 2 + 1 -
// 1 = 2 entries are booked and two blanks appended, and the result is true. The same count again
// gives false and leaves the texts alone.
bool RdmContainer::setLockStateCount(quint64 modelKey, quint8 count)
{
    QStringList* states = lockStateList(modelKey);
    if (!states || states->size() == count + 1 || !takeEntries(count + 1 - states->size()))
        return false;
    // Starts at 1, so state 0 keeps its text. The other states already held are blanked, as a
    // changed count puts their old texts in doubt. The int counter can pass 255, where a quint8
    // would wrap to 0 and the loop would not end.
    for (int state = 1; state <= count; ++state) {
        if (state < states->size())
            (*states)[state].clear();
        else
            states->append(QString());
    }
    return true;
}

void RdmContainer::addLockStateDescription(quint64 modelKey, quint8 lockState, const QString& text)
{
    // Grown one entry at a time, as the file reader does, the texts already there stay: a reset
    // count here would blank every state read before this one.
    QStringList* states = lockStateList(modelKey);
    // Books just the states missing up to this one: with 2 held, state 4 needs 4 + 1 - 2 = 3
    // entries, and the loop below appends states 2 and 3 as blanks with state 4. For a state
    // already in the list the number is zero or less, and its text is replaced without a new
    // entry.
    if (!states || !takeEntries(lockState + 1 - states->size()))
        return;
    while (states->size() < lockState + 1)
        states->append(QString());
    (*states)[lockState] = text;
}

// Makes room for the curves 1 to count of a personality; true tells the caller that their texts
// are worth asking for. Texts already held stay: with curves 1 and 2 known and a count of 4, two
// entries are booked and 3 and 4 become blanks. The same count again gives false.
bool RdmContainer::setDimmerCurveCount(quint64 modelKey, quint8 personality, quint8 count)
{
    const auto model = m_dimmerCurves.constFind(modelKey);
    const QHash<quint8, QString> known =
        model != m_dimmerCurves.constEnd() ? model->value(personality) : QHash<quint8, QString>();
    // The contains test tells a personality with no curves from one not seen yet, as both have a
    // size of 0. A first count of 0 stores an empty table and gives true; a second one gives
    // false.
    if (model != m_dimmerCurves.constEnd() && model->contains(personality) && known.size() == count)
        return false;
    int missing = 0;
    // The counter is an int because count can be 255: a quint8 would wrap to 0 and stay below it
    // for ever. The cast for the key is exact, since curve does not pass count inside the loop.
    for (int curve = 1; curve <= count; ++curve)
        missing += known.contains(quint8(curve)) ? 0 : 1;
    // Nothing is asked for what could not be kept.
    if (!admitModel(modelKey) || !takeEntries(missing))
        return false;
    // operator[] creates the tables where they are missing, so it has to wait until the model has
    // its place and the entries are booked.
    QHash<quint8, QString>& curves = m_dimmerCurves[modelKey][personality];
    for (int curve = 1; curve <= count; ++curve) {
        if (!curves.contains(quint8(curve)))
            curves.insert(quint8(curve), QString());
    }
    return true;
}

// Stores an empty list, so that hasSupportedParams is true for a model before, or without, a first
// parameter. An existing list is left as it is, and no entry is counted.
void RdmContainer::ensureSupportedParams(quint64 modelKey)
{
    // Kept for every model while its own bound has room, also for a model whose descriptions are
    // not kept.
    if (hasRoomForSupportedParams(modelKey) && !m_supParams.contains(modelKey))
        m_supParams.insert(modelKey, {});
}

void RdmContainer::addSupportedParam(quint64 modelKey, quint32 entry)
{
    // A PID, with the sub-device bit at most.
    if (entry > (SubDeviceEntry | 0xFFFF))
        return;
    // Repeated entries go out before the budget is looked at: a device that sends its list again
    // to a full container does not set off the limit message.
    const auto model = m_supParamSets.constFind(modelKey);
    if (model != m_supParamSets.constEnd() && model->contains(entry))
        return;
    // Holds for a model that already has a list as well, so a list can end part of the way through
    // when the budget runs out.
    if (m_supportedEntries >= MaxSupportedEntries) {
        logSupportedLimit(modelKey);
        return;
    }
    // Count, set and list change together. The set answers isParamSupported, while the list keeps
    // the order of arrival and is what hasSupportedParams and supportedParamsInRange read; a
    // change to one without the other would make their answers differ.
    ++m_supportedEntries;
    m_supParamSets[modelKey].insert(entry);
    m_supParams[modelKey].append(entry);
}

// Makes a description that holds no more than its PID here and can be reached through
// paramDescription. True means that a new one was made. False covers a PID outside the
// manufacturer range, one that already has a description, and a refusal for lack of room.
bool RdmContainer::addParamDescription(quint64 modelKey, quint16 pid)
{
    if (pid < Rdm::ManufacturerPidFirst || pid > Rdm::ManufacturerPidLast || paramDescription(modelKey, pid))
        return false;
    if (!admitModel(modelKey) || !takeEntries(1))
        return false;
    m_supParamDescrs[modelKey].insert(pid, new RdmParamDescription(pid));
    return true;
}

bool RdmContainer::setSensorCount(quint64 modelKey, quint16 subDevice, quint16 count)
{
    // Cut down first, so that the comparison with the held size, the booking and the list use the
    // same number. Without this a larger count would look like a change on each call.
    count = quint16(qMin<int>(count, MaxSensors));
    if (subDevice > MaxSubDevice)
        return false;
    const auto model = m_sensorDefinitions.constFind(modelKey);
    // -1 marks a sub-device whose count is not known yet, so that a first count of 0 differs from
    // it and is recorded as an empty list. The qMax calls below turn the -1 into 0 for the sums.
    const int held = model != m_sensorDefinitions.constEnd() && model->contains(subDevice)
                         ? model->value(subDevice).size()
                         : -1;
    // Books the growth alone: from 2 sensors to 5 takes 3 entries, and from 5 to 2 the number is
    // -3, which passes and books nothing.
    if (held == count || !admitModel(modelKey) || !takeEntries(count - qMax(held, 0)))
        return false;
    // Hands back what a smaller count frees: from 5 to 2 it is 5 - 2 = 3. When the list grows from
    // 2 to 5 it is 2 - 2 = 0.
    releaseEntries(qMax(held, 0) - qMin<int>(count, qMax(held, 0)));
    QList<RdmSensorDefinition*>& definitions = m_sensorDefinitions[modelKey][subDevice];
    const QList<RdmSensorDefinition*> previous = definitions;
    QList<RdmSensorDefinition*> replacement;
    replacement.reserve(count);
    // The whole list is made anew, also when it only grows, so what was filled into the old
    // definitions does not carry over.
    for (quint16 sensor = 0; sensor < count; ++sensor)
        replacement.append(new RdmSensorDefinition(modelKey, sensor));
    definitions = replacement;
    // The new list is already in the table, so a receiver that calls sensorDefinition gets a new
    // object. The old ones are still alive at this point and are deleted right after, so receivers
    // have to move over during the call, not later through a queued connection.
    emit sensorDefinitionsReplaced(previous, replacement);
    qDeleteAll(previous);
    // A count of 0 is recorded but gives false, as there is no sensor to ask about.
    return count != 0;
}

// Takes over the slot in every case: it is stored, or deleted when refused. After false the caller
// must not use the pointer again.
bool RdmContainer::addSlotInfo(quint64 modelKey, quint16 subDevice, quint8 personality, quint16 offset,
                               RdmSlotInfo* slot)
{
    const QMap<quint16, RdmSlotInfo*>* held = slotInfoMap(modelKey, subDevice, personality);
    RdmSlotInfo* previous = held ? held->value(offset, nullptr) : nullptr;
    // The same slot given again stays where it is; going on would delete it and then store the
    // dead pointer. A null for an empty place ends here too, with false.
    if (previous == slot)
        return slot != nullptr;
    // The limits apply to a new offset alone. Replacing a held slot leaves the number of entries
    // as it was, so it works in a full container too.
    if (!previous &&
        (subDevice > MaxSubDevice || offset >= MaxSlots || !admitModel(modelKey) || !takeEntries(1))) {
        delete slot;
        return false;
    }
    delete previous;
    m_slotInfo[modelKey][subDevice][personality].insert(offset, slot);
    return true;
}

// A text for a known id replaces the old one and costs no entry; a new id has to find room first,
// and if there is none, nothing is stored and no signal is sent.
void RdmContainer::addStatusIdDescription(quint64 modelKey, quint16 id, const QString& text)
{
    if (id & ManufacturerStatusId) {
        const auto model = m_statusMsgIds.constFind(modelKey);
        const bool known = model != m_statusMsgIds.constEnd() && model->contains(id);
        if (!known && (!admitModel(modelKey) || !takeEntries(1)))
            return;
        m_statusMsgIds[modelKey].insert(id, text);
    } else {
        // This table is shared, so a text for a known id, a built-in one included, is replaced for
        // all models. It needs no place for the model, just an entry when the id is new.
        if (!m_statusMessages.contains(id) && !takeEntries(1))
            return;
        m_statusMessages.insert(id, text);
    }
    // Also sent when a text was merely replaced. For an id without bit 15 the key names the model
    // that brought the text, though the text now holds for the other models as well.
    emit rdmMessageDescriptionAdded(modelKey);
}
