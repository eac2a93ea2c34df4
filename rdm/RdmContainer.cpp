#include "RdmContainer.h"

#include "RdmParamDescription.h"
#include "RdmSensorDefinition.h"
#include "RdmSlotInfo.h"

#include <algorithm>

RdmContainer::RdmContainer(QObject* parent) : QObject(parent)
{
    m_commandClasses = {
        {0x10, tr("Discovery")}, {0x11, tr("Discovery response")},
        {0x20, tr("Get")},       {0x21, tr("Get response")},
        {0x30, tr("Set")},       {0x31, tr("Set response")},
    };

    m_pidNames = {
        {0x0001, tr("Discovery unique branch")},
        {0x0002, tr("Discovery mute")},
        {0x0003, tr("Discovery un mute")},
        {0x0010, tr("Proxied devices")},
        {0x0011, tr("Proxied device count")},
        {0x0015, tr("Communication Status")},
        {0x0016, tr("Test data")},
        {0x0017, tr("Null start code communication status")},
        {0x0020, tr("Queued message")},
        {0x0030, tr("Status message")},
        {0x0031, tr("StatusIdDescription")},
        {0x0032, tr("Clear status id")},
        {0x0033, tr("Sub-Device status reporting threshold")},
        {0x0050, tr("Supported parameters")},
        {0x0051, tr("Parameter description")},
        {0x0052, tr("Metadata parameter version")},
        {0x0053, tr("Metadata JSON")},
        {0x0054, tr("Metadata JSON URL")},
        {0x0060, tr("Device info")},
        {0x0070, tr("Product detail id list")},
        {0x0080, tr("Device model description")},
        {0x0081, tr("Manufacturer label")},
        {0x0082, tr("Device label")},
        {0x0090, tr("Factory defaults")},
        {0x00A0, tr("Language capabilities")},
        {0x00B0, tr("Language")},
        {0x00C0, tr("Software version label")},
        {0x00C1, tr("Boot software version id")},
        {0x00C2, tr("Boot software version label")},
        {0x00D0, tr("Manufacturer URL")},
        {0x00D1, tr("Product URL")},
        {0x00D2, tr("Firmware URL")},
        {0x00D3, tr("Serial number")},
        {0x00D4, tr("Device info offstage")},
        {0x00E0, tr("Dmx personality")},
        {0x00E1, tr("Dmx personality description")},
        {0x00E2, tr("DMX personality ID")},
        {0x00F0, tr("Dmx start address")},
        {0x0120, tr("Slot info")},
        {0x0121, tr("Slot description")},
        {0x0122, tr("Default slot value")},
        {0x0140, tr("Dmx block address")},
        {0x0141, tr("Dmx fail mode")},
        {0x0142, tr("Dmx start up mode")},
        {0x0200, tr("Sensor definition")},
        {0x0201, tr("Sensor value")},
        {0x0202, tr("Record sensors")},
        {0x0210, tr("Custom sensor type")},
        {0x0211, tr("Custom sensor unit")},
        {0x0340, tr("Dimmer info")},
        {0x0341, tr("Minimum level")},
        {0x0342, tr("Maximum level")},
        {0x0343, tr("Curve")},
        {0x0344, tr("Curve description")},
        {0x0345, tr("Output response time")},
        {0x0346, tr("Output response time description")},
        {0x0347, tr("Modulation frequency")},
        {0x0348, tr("Modulation frequency description")},
        {0x0400, tr("Device hours")},
        {0x0401, tr("Lamp hours")},
        {0x0402, tr("Lamp strikes")},
        {0x0403, tr("Lamp state")},
        {0x0404, tr("Lamp on mode")},
        {0x0405, tr("Device power cycles")},
        {0x0440, tr("Device burn in")},
        {0x0500, tr("Display invert")},
        {0x0501, tr("Display level")},
        {0x0600, tr("Pan invert")},
        {0x0601, tr("Tilt invert")},
        {0x0602, tr("Pan tilt swap")},
        {0x0603, tr("Real time clock")},
        {0x0640, tr("Lock pin")},
        {0x0641, tr("Lock state")},
        {0x0642, tr("Lock state description")},
        {0x0650, tr("Shipping lock")},
        {0x0651, tr("List tags")},
        {0x0652, tr("Add tag")},
        {0x0653, tr("Remove tag")},
        {0x0654, tr("Check tag")},
        {0x0655, tr("Clear tags")},
        {0x0656, tr("Device unit number")},
        {0x0700, tr("List interfaces")},
        {0x0701, tr("Interface label")},
        {0x0702, tr("Interface hardware type 1")},
        {0x0703, tr("IPv4 DHCP mode")},
        {0x0704, tr("IPv4 zeroconf mode")},
        {0x0705, tr("IPv4 current address")},
        {0x0706, tr("IPv4 static address")},
        {0x0707, tr("Interface renew DHCP")},
        {0x0708, tr("Interface release DHCP")},
        {0x0709, tr("Interface apply configuration")},
        {0x070A, tr("IPv4 default route")},
        {0x070B, tr("DNS IPv4 name server")},
        {0x070C, tr("DNS host name")},
        {0x070D, tr("DNS domain name")},
        {0x0900, tr("Endpoint list")},
        {0x0901, tr("Endpoint list change")},
        {0x0902, tr("Identify endpoint")},
        {0x0903, tr("Endpoint to universe")},
        {0x0904, tr("Endpoint mode")},
        {0x0905, tr("Endpoint label")},
        {0x0906, tr("Rdm Traffic enable")},
        {0x0907, tr("Discovery state")},
        {0x0908, tr("Background discovery")},
        {0x0909, tr("Endpoint timing")},
        {0x090A, tr("Endpoint timing description")},
        {0x090B, tr("Endpoint devices")},
        {0x090C, tr("Endpoint device list change")},
        {0x090D, tr("Binding control fields")},
        {0x090E, tr("Background queued status policy")},
        {0x090F, tr("Background queued status policy description")},
        {0x1000, tr("Identify device")},
        {0x1001, tr("Reset device")},
        {0x1010, tr("Power state")},
        {0x1020, tr("Perform self test")},
        {0x1021, tr("Self test description")},
        {0x1030, tr("Capture preset")},
        {0x1031, tr("Preset playback")},
        {0x1040, tr("Identify mode")},
        {0x1041, tr("Preset info")},
        {0x1042, tr("Preset status")},
        {0x1043, tr("Preset merge mode")},
        {0x1044, tr("Power on self test")},
        {0x1050, tr("Identify timeout")},
        {0x1051, tr("Power off ready")},
        {0x7FD0, tr("Background queued status policy")},
        {0x7FD1, tr("Background queued status policy description")},
        {0x7FD3, tr("Endpoint list")},
        {0x7FD4, tr("Start code filter description")},
        {0x7FE1, tr("Endpoint to universe")},
        {0x7FE2, tr("Start code filter")},
        {0x7FE3, tr("Endpoint mode")},
        {0x7FE4, tr("Endpoint label")},
        {0x7FE5, tr("Discovery state")},
        {0x7FE6, tr("Endpoint timing")},
        {0x7FE7, tr("Endpoint timing description")},
        {0x7FE8, tr("Binding control fields")},
        {0x7FE9, tr("Identify endpoint")},
        {0x7FEA, tr("Background discovery")},
        {0x7FEB, tr("Endpoint device list change")},
        {0x7FEC, tr("Endpoint devices")},
        {0x7FEE, tr("Endpoint list change")},
    };

    m_statusTypes = {
        {0x00, tr("None")},
        {0x01, tr("Last")},
        {0x02, tr("Advisory")},
        {0x03, tr("Warning")},
        {0x04, tr("Error")},
        {0x12, tr("Advisory Cleared")},
        {0x13, tr("Warning Cleared")},
        {0x14, tr("Error Cleared")},
    };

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

    m_prefixes = {
        {0x00, tr("None")},  {0x01, tr("Deci")},  {0x02, tr("Centi")},  {0x03, tr("Milli")},
        {0x04, tr("Micro")}, {0x06, tr("Pico")},  {0x07, tr("Fempto")}, {0x08, tr("Atto")},
        {0x09, tr("Zepto")}, {0x0A, tr("Yocto")}, {0x11, tr("Deca")},   {0x12, tr("Hecto")},
        {0x13, tr("Kilo")},  {0x14, tr("Mega")},  {0x15, tr("Giga")},   {0x16, tr("Terra")},
        {0x17, tr("Peta")},  {0x18, tr("Exa")},   {0x19, tr("Zetta")},  {0x1A, tr("Yotta")},
    };

    m_lampStates = {
        {0x00, tr("Off")},     {0x01, tr("On")},          {0x02, tr("Strike")},
        {0x03, tr("Standby")}, {0x04, tr("Not present")}, {0x7F, tr("Error")},
    };

    m_lampOnModes = {{0, tr("Off")}, {1, tr("DMX")}, {2, tr("On")}, {3, tr("After Cal/Home")}};
    m_onOff = {{0, tr("Off")}, {1, tr("On")}};
    m_identifyModes = {{0, tr("Quiet")}, {255, tr("Loud")}};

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

    m_paramCommandClasses = {{0, tr("None")}, {1, tr("Get")}, {2, tr("Set")}, {3, tr("Get and Set")}};
    m_displayInvert = {{0, tr("Off")}, {1, tr("On")}, {2, tr("Auto")}};
    m_lockStates = {{0, tr("Unlocked")}, {1, tr("Locked")}, {2, tr("Partially locked")}};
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
    m_endpointModes = {{0, tr("Disabled")}, {1, tr("Input")}, {2, tr("Output")}};

    m_mandatoryPids = {0x0001, 0x0002, 0x0003, 0x0050, 0x0051, 0x0060,
                       0x00C0, 0x00F0, 0x1000, 0x0020, 0x0030};
}

RdmContainer::~RdmContainer()
{
    // Sensors outlive the catalogue inside the application object; they are
    // unbound before their definitions go.
    for (const auto& model : qAsConst(m_sensorDefinitions)) {
        for (const QList<RdmSensorDefinition*>& definitions : model) {
            emit sensorDefinitionsReplaced(definitions, {});
            qDeleteAll(definitions);
        }
    }
    for (const auto& model : qAsConst(m_supParamDescrs))
        qDeleteAll(model);
    for (const auto& model : qAsConst(m_slotInfo))
        for (const auto& subDevice : model)
            for (const auto& personality : subDevice)
                qDeleteAll(personality);
}

QString RdmContainer::lookup(const TextTable& table, int value, const QString& fallback)
{
    const auto it = table.constFind(value);
    if (it != table.constEnd())
        return it.value();
    return fallback.contains(QLatin1String("%1")) ? fallback.arg(value) : fallback;
}

QString RdmContainer::commandClassText(int value) const
{
    return lookup(m_commandClasses, value, tr("Unknown"));
}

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

QString RdmContainer::statusMessageText(quint64 modelKey, quint16 id) const
{
    if (id & 0x8000)
        return m_statusMsgIds.value(modelKey).value(id);
    return m_statusMessages.value(id);
}

bool RdmContainer::isMandatoryPid(quint16 pid) const
{
    return m_mandatoryPids.contains(pid);
}

QString RdmContainer::manufacturerName(quint64 modelKey) const
{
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

QString RdmContainer::personalityDescription(quint64 modelKey, quint8 personality) const
{
    const auto names = m_persNames.constFind(modelKey);
    if (names == m_persNames.constEnd() || names->isEmpty())
        return QStringLiteral("Unsupported");
    return names->value(personality, tr("Unknown mode"));
}

quint16 RdmContainer::personalityFootprint(quint64 modelKey, quint8 personality) const
{
    return m_persFootprints.value(modelKey).value(personality, 0);
}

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

QString RdmContainer::personalityText(quint64 modelKey, quint16 subDevice, quint8 personality,
                                      quint16 knownFootprint) const
{
    const QString name = personalityName(modelKey, subDevice, personality);
    const quint16 footprint = personalityFootprint(modelKey, subDevice, personality);
    if (!name.isEmpty())
        return name + QStringLiteral(" (%1)").arg(footprint);
    // Not described (the device refused or has not answered yet): no name stands in for it.
    const QString number = personalityNumberText(personality);
    const quint16 shown = footprint ? footprint : knownFootprint;
    return shown ? number + QStringLiteral(" (%1)").arg(shown) : number;
}

QString RdmContainer::dimmerCurveDescription(quint64 modelKey, quint8 personality, quint8 curve) const
{
    return m_dimmerCurves.value(modelKey).value(personality).value(curve);
}

quint8 RdmContainer::dimmerCurveDescriptionCount(quint64 modelKey, quint8 personality) const
{
    return quint8(m_dimmerCurves.value(modelKey).value(personality).size());
}

QString RdmContainer::lockStateDescription(quint64 modelKey, quint8 lockState) const
{
    return m_lockStateDescriptions.value(modelKey).value(lockState);
}

quint8 RdmContainer::lockStateDescriptionCount(quint64 modelKey) const
{
    return quint8(m_lockStateDescriptions.value(modelKey).size());
}

QString RdmContainer::endpointTimingDescription(quint64 modelKey, quint16 subDevice, quint8 timing) const
{
    const QMap<quint8, QString>* timings = endpointTimingDescriptions(modelKey, subDevice);
    if (!timings || timings->isEmpty())
        return tr("Unsupported");
    return timings->value(timing, tr("Unknown timing"));
}

const QMap<quint8, QString>* RdmContainer::endpointTimingDescriptions(quint64 modelKey,
                                                                      quint16 subDevice) const
{
    const auto model = m_endpointTiming.constFind(modelKey);
    if (model == m_endpointTiming.constEnd())
        return nullptr;
    const auto timings = model->constFind(subDevice);
    return timings == model->constEnd() ? nullptr : &timings.value();
}

RdmParamDescription* RdmContainer::paramDescription(quint64 modelKey, quint16 pid) const
{
    return m_supParamDescrs.value(modelKey).value(pid, nullptr);
}

RdmSensorDefinition* RdmContainer::sensorDefinition(quint64 modelKey, quint16 subDevice, quint16 sensor) const
{
    return m_sensorDefinitions.value(modelKey).value(subDevice).value(sensor, nullptr);
}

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

RdmSlotInfo* RdmContainer::slotInfo(quint64 modelKey, quint16 subDevice, quint8 personality,
                                    quint16 offset) const
{
    const QMap<quint16, RdmSlotInfo*>* slotMap = slotInfoMap(modelKey, subDevice, personality);
    return slotMap ? slotMap->value(offset, nullptr) : nullptr;
}

bool RdmContainer::hasSupportedParams(quint64 modelKey) const
{
    return m_supParams.contains(modelKey);
}

bool RdmContainer::isParamSupported(quint64 modelKey, quint32 entry) const
{
    const auto model = m_supParamSets.constFind(modelKey);
    return model != m_supParamSets.constEnd() && model->contains(entry);
}

QList<quint16> RdmContainer::supportedParamsInRange(quint64 modelKey, quint16 subDevice, quint16 first,
                                                    quint16 last, bool includeMandatory) const
{
    QList<quint16> result;
    QSet<quint16> taken;
    const auto add = [&](quint16 pid) {
        if (pid >= first && pid <= last && !taken.contains(pid)) {
            taken.insert(pid);
            result.append(pid);
        }
    };
    for (quint32 entry : m_supParams.value(modelKey)) {
        if (subDevice == 0 || (entry & 0x10000))
            add(quint16(entry & 0xFFFF));
    }
    if (includeMandatory) {
        for (quint16 pid : m_mandatoryPids)
            add(pid);
    }
    std::sort(result.begin(), result.end());
    return result;
}

bool RdmContainer::hasStatusIdDescription(quint64 modelKey, quint16 id) const
{
    if (id & 0x8000)
        return m_statusMsgIds.value(modelKey).contains(id);
    return m_statusMessages.contains(id);
}

void RdmContainer::addManufacturer(quint64 modelKey, const QString& text)
{
    if (!m_manufacturers.contains(modelKey))
        m_manufacturers.insert(modelKey, text);
}

void RdmContainer::addModel(quint64 modelKey, const QString& text)
{
    if (!m_models.contains(modelKey))
        m_models.insert(modelKey, text);
}

void RdmContainer::addSoftwareVersionLabel(quint64 modelKey, const QString& text)
{
    if (!m_softwareVerLabels.contains(modelKey))
        m_softwareVerLabels.insert(modelKey, text);
}

void RdmContainer::addPersonality(quint64 modelKey, quint8 personality, quint16 footprint,
                                  const QString& name)
{
    // A footprint may be known before the name (an empty name): the name
    // then stays unknown until a text arrives.
    if (!name.isEmpty()) {
        QHash<quint8, QString>& names = m_persNames[modelKey];
        if (!names.contains(personality))
            names.insert(personality, name);
    }
    QHash<quint8, quint16>& footprints = m_persFootprints[modelKey];
    if (!footprints.contains(personality))
        footprints.insert(personality, footprint);
}

void RdmContainer::addPersonality(quint64 modelKey, quint16 subDevice, quint8 personality, quint16 footprint,
                                  const QString& name)
{
    if (subDevice == 0) {
        addPersonality(modelKey, personality, footprint, name);
        return;
    }
    if (!name.isEmpty()) {
        QHash<quint8, QString>& names = m_subPersNames[modelKey][subDevice];
        if (!names.contains(personality))
            names.insert(personality, name);
    }
    QHash<quint8, quint16>& footprints = m_subPersFootprints[modelKey][subDevice];
    if (!footprints.contains(personality))
        footprints.insert(personality, footprint);
}

void RdmContainer::addDimmerCurveDescription(quint64 modelKey, quint8 personality, quint8 curve,
                                             const QString& text)
{
    m_dimmerCurves[modelKey][personality].insert(curve, text);
}

void RdmContainer::addEndpointTimingDescription(quint64 modelKey, quint16 subDevice, quint8 timing,
                                                const QString& text)
{
    m_endpointTiming[modelKey][subDevice].insert(timing, text);
}

QStringList& RdmContainer::lockStateList(quint64 modelKey)
{
    auto it = m_lockStateDescriptions.find(modelKey);
    if (it == m_lockStateDescriptions.end())
        it = m_lockStateDescriptions.insert(modelKey, QStringList{tr("Unlocked")});
    return it.value();
}

bool RdmContainer::setLockStateCount(quint64 modelKey, quint8 count)
{
    QStringList& states = lockStateList(modelKey);
    if (states.size() == count + 1)
        return false;
    for (int state = 1; state <= count; ++state) {
        if (state < states.size())
            states[state].clear();
        else
            states.append(QString());
    }
    return true;
}

void RdmContainer::addLockStateDescription(quint64 modelKey, quint8 lockState, const QString& text)
{
    // Grown one entry at a time, as the file reader does, the texts already there stay: a reset
    // count here would blank every state read before this one.
    QStringList& states = lockStateList(modelKey);
    while (states.size() < lockState + 1)
        states.append(QString());
    states[lockState] = text;
}

bool RdmContainer::setDimmerCurveCount(quint64 modelKey, quint8 personality, quint8 count)
{
    const auto model = m_dimmerCurves.constFind(modelKey);
    if (model != m_dimmerCurves.constEnd()) {
        const auto curves = model->constFind(personality);
        if (curves != model->constEnd() && curves->size() == count)
            return false;
    }
    QHash<quint8, QString>& curves = m_dimmerCurves[modelKey][personality];
    for (int curve = 1; curve <= count; ++curve) {
        if (!curves.contains(quint8(curve)))
            curves.insert(quint8(curve), QString());
    }
    return true;
}

void RdmContainer::ensureSupportedParams(quint64 modelKey)
{
    if (!m_supParams.contains(modelKey))
        m_supParams.insert(modelKey, {});
}

void RdmContainer::addSupportedParam(quint64 modelKey, quint32 entry)
{
    QSet<quint32>& known = m_supParamSets[modelKey];
    if (known.contains(entry))
        return;
    known.insert(entry);
    m_supParams[modelKey].append(entry);
}

void RdmContainer::addParamDescription(quint64 modelKey, quint16 pid)
{
    QHash<quint16, RdmParamDescription*>& descriptions = m_supParamDescrs[modelKey];
    if (!descriptions.value(pid, nullptr))
        descriptions.insert(pid, new RdmParamDescription(pid));
}

bool RdmContainer::setSensorCount(quint64 modelKey, quint16 subDevice, quint16 count)
{
    QList<RdmSensorDefinition*>& definitions = m_sensorDefinitions[modelKey][subDevice];
    if (definitions.size() == count)
        return false;
    const QList<RdmSensorDefinition*> previous = definitions;
    QList<RdmSensorDefinition*> replacement;
    replacement.reserve(count);
    for (quint16 sensor = 0; sensor < count; ++sensor)
        replacement.append(new RdmSensorDefinition(modelKey, sensor));
    definitions = replacement;
    emit sensorDefinitionsReplaced(previous, replacement);
    qDeleteAll(previous);
    return count != 0;
}

void RdmContainer::addSlotInfo(quint64 modelKey, quint16 subDevice, quint8 personality, quint16 offset,
                               RdmSlotInfo* slot)
{
    QMap<quint16, RdmSlotInfo*>& slotMap = m_slotInfo[modelKey][subDevice][personality];
    RdmSlotInfo* previous = slotMap.value(offset, nullptr);
    if (previous == slot)
        return;
    delete previous;
    slotMap.insert(offset, slot);
}

void RdmContainer::addStatusIdDescription(quint64 modelKey, quint16 id, const QString& text)
{
    if (id & 0x8000)
        m_statusMsgIds[modelKey].insert(id, text);
    else
        m_statusMessages.insert(id, text);
    emit rdmMessageDescriptionAdded(modelKey);
}
