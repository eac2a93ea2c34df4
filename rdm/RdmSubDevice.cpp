/*
 * Keeps the last known state of one RDM sub-device and signals listeners when it is written to.
 * Plain value setters go through store or storeRead; the latter also notes the PID in m_readPids,
 * which lets hasValue tell an answered value from a default. Refusals are held per PID beside the
 * values and have a signal of their own. Sensor definitions are looked up by the model key, so
 * updateModelKey has to run after the model id and software version are set and before
 * rebindSensorDefinitions. Sensors, interfaces, endpoints and records are owned here and deleted
 * when replaced or on destruction.
 */
#include "RdmSubDevice.h"

#include "ArtNetProtocol.h"
#include "RdmContainer.h"
#include "RdmDimmerInfo.h"
#include "RdmDmxModeInfo.h"
#include "RdmEndpointInfo.h"
#include "RdmNetworkInterface.h"
#include "RdmPid.h"
#include "RdmPresetInfo.h"
#include "RdmSensor.h"
#include "RdmSensorDefinition.h"

// The low 48 bits of the key stay as passed until updateModelKey runs. The catalogue is watched,
// not owned: m_catalogue is a QPointer, and Qt drops the connection when either side is destroyed.
RdmSubDevice::RdmSubDevice(quint64 modelKey, QObject* parent, RdmContainer* catalogue)
    : QObject(parent), m_modelKey(modelKey), m_catalogue(catalogue)
{
    // Signal arguments of classes the header only declares.
    static const bool registered = (qRegisterMetaType<RdmEndpointInfo*>(), true);
    Q_UNUSED(registered)
    if (catalogue)
        connect(catalogue, &RdmContainer::sensorDefinitionsReplaced, this,
                &RdmSubDevice::handleSensorDefinitionsReplaced);
}

RdmSubDevice::~RdmSubDevice()
{
    // Qt containers do not delete the objects their pointers name, so this must be done by hand.
    // The records in unique_ptr members free themselves after this body.
    qDeleteAll(m_sensors);
    qDeleteAll(m_networkInterfaces);
    qDeleteAll(m_customPidValues);
    // Endpoints may be children as well; deleting them first keeps the
    // map free of deleted objects while the base destructor runs.
    const QList<RdmEndpointInfo*> endpoints = m_endpoints.values();
    // Emptied through a copy of the pointers, so code that runs while an endpoint is destroyed
    // finds an empty map.
    m_endpoints.clear();
    qDeleteAll(endpoints);
}

// Looks at the number alone, and another maker may use the same one; setDmxPersonality therefore
// checks the manufacturer id as well.
bool RdmSubDevice::isListedModelId(quint16 modelId)
{
    return modelId == 0x2B || modelId == 0x2C || modelId == 0x3F || modelId == 0x40;
}

RdmContainer* RdmSubDevice::catalogue() const
{
    return m_catalogue;
}

// T is deduced from both arguments, so a setter's parameter must have exactly the type of its
// field.
template <typename T> void RdmSubDevice::store(T& field, const T& value)
{
    field = value;
    emit rdmDeviceUpdated(this);
}

template <typename T> void RdmSubDevice::storeRead(quint16 pid, T& field, const T& value)
{
    // Marked before store emits, so a directly connected slot that asks hasValue already gets
    // true.
    m_readPids.insert(pid);
    store(field, value);
}

bool RdmSubDevice::hasValue(quint16 pid) const
{
    switch (pid) {
    case Rdm::PidDmxFailMode:
        return bool(m_dmxFailModeInfo);
    case Rdm::PidDmxStartupMode:
        return bool(m_dmxStartupModeInfo);
    case Rdm::PidMinimumLevel:
    case Rdm::PidMaximumLevel:
    case Rdm::PidCurve:
        // Both conditions count: a curve marked with markValueRead gives false while there is no
        // dimmer record, and a record alone gives false until the curve's PID is marked.
        return m_dimmerInfo && m_readPids.contains(pid);
    default:
        return m_readPids.contains(pid);
    }
}

// The pointer leads into m_refusals, so use it at once and do not keep it across setRefusal or
// clearRefusal.
const RdmRefusal* RdmSubDevice::refusal(quint16 pid) const
{
    const auto found = m_refusals.constFind(pid);
    return found == m_refusals.constEnd() ? nullptr : &found.value();
}

void RdmSubDevice::setRefusal(quint16 pid, const RdmRefusal& refusal)
{
    const auto held = m_refusals.constFind(pid);
    // A refusal of the other command class goes: whoever showed it hears so.
    const bool replaced = held != m_refusals.constEnd() && held->commandClass != refusal.commandClass;
    // Copied before the insert, which overwrites the entry that held points to.
    const quint8 previous = replaced ? held->commandClass : refusal.commandClass;
    m_refusals.insert(pid, refusal);
    if (replaced)
        emit refusalChanged(this, pid, previous);
    // If a GET refusal is held and a SET refusal comes in, listeners get two signals, first with
    // the GET class, then with the SET class. Both follow the insert, so refusal() already returns
    // the new one. A second GET refusal gives one signal.
    emit refusalChanged(this, pid, refusal.commandClass);
}

void RdmSubDevice::clearRefusal(quint16 pid)
{
    const auto held = m_refusals.constFind(pid);
    if (held == m_refusals.constEnd())
        return;
    // Read before the erase, which invalidates the iterator.
    const quint8 commandClass = held->commandClass;
    m_refusals.erase(held);
    emit refusalChanged(this, pid, commandClass);
}

void RdmSubDevice::setModelDescr(const QString& text)
{
    storeRead(Rdm::PidDeviceModelDescription, m_modelDescr, text);
}

QString RdmSubDevice::modelDescr() const
{
    return m_modelDescr;
}

void RdmSubDevice::setManufacturer(const QString& text)
{
    // Only the displayed text; manufacturerId() comes from the top 16 bits of the model key and is
    // not affected.
    storeRead(Rdm::PidManufacturerLabel, m_manufacturer, text);
}

QString RdmSubDevice::manufacturer() const
{
    return m_manufacturer;
}

void RdmSubDevice::setManUrl(const QString& text)
{
    storeRead(Rdm::PidManufacturerUrl, m_manUrl, text);
}

QString RdmSubDevice::manUrl() const
{
    return m_manUrl;
}

void RdmSubDevice::setProdUrl(const QString& text)
{
    storeRead(Rdm::PidProductUrl, m_prodUrl, text);
}

QString RdmSubDevice::prodUrl() const
{
    return m_prodUrl;
}

void RdmSubDevice::setFirmUrl(const QString& text)
{
    storeRead(Rdm::PidFirmwareUrl, m_firmUrl, text);
}

QString RdmSubDevice::firmUrl() const
{
    return m_firmUrl;
}

void RdmSubDevice::setSwLabel(const QString& text)
{
    storeRead(Rdm::PidSoftwareVersionLabel, m_swLabel, text);
}

QString RdmSubDevice::swLabel() const
{
    return m_swLabel;
}

void RdmSubDevice::setBootVerId(quint32 id)
{
    store(m_bootVerId, id);
}

void RdmSubDevice::setBootVerLabel(const QString& text)
{
    storeRead(Rdm::PidBootSoftwareVersionLabel, m_bootVerLabel, text);
}

QString RdmSubDevice::bootVerLabel() const
{
    return m_bootVerLabel;
}

void RdmSubDevice::setSerialNumber(const QString& text)
{
    storeRead(Rdm::PidSerialNumber, m_serialNumber, text);
}

QString RdmSubDevice::serialNumber() const
{
    return m_serialNumber;
}

void RdmSubDevice::setShippingLock(quint32 lock)
{
    storeRead(Rdm::PidShippingLock, m_shippingLock, lock);
}

void RdmSubDevice::setIdentify(quint8 on)
{
    storeRead(Rdm::PidIdentifyDevice, m_identify, on);
}

void RdmSubDevice::setModelId(quint16 id)
{
    // Stored without marking a PID as read, and the model key keeps its old model part until
    // updateModelKey is called.
    store(m_modelId, id);
}

void RdmSubDevice::setSoftwareVersionId(quint32 id)
{
    store(m_softwareVersionId, id);
}

void RdmSubDevice::setRdmProtocolVersion(quint16 version)
{
    store(m_rdmProtocolVersion, version);
}

void RdmSubDevice::setProductCategory(quint16 category)
{
    store(m_productCategory, category);
}

void RdmSubDevice::setDmxFootprint(quint16 footprint)
{
    store(m_dmxFootprint, footprint);
}

// m_dmxPersonality starts as 0xFF, so the first report sends no request for the endpoints. The
// signal goes out before the store: a directly connected slot still reads the old personality.
void RdmSubDevice::setDmxPersonality(quint8 personality)
{
    // A new personality of the maker's splitters changes their endpoints.
    if (manufacturerId() == ArtNet::EstaManufacturerId && m_dmxPersonality != 0xFF && hasListedModelId())
        emit rdmUpdateEndDevices(this);
    storeRead(Rdm::PidDmxPersonality, m_dmxPersonality, personality);
}

void RdmSubDevice::setDmxPersTot(quint8 count)
{
    store(m_dmxPersTot, count);
}

void RdmSubDevice::setDmxStartAddress(quint16 address)
{
    storeRead(Rdm::PidDmxStartAddress, m_dmxStartAddress, address);
}

// Keeps the top 16 bits and rebuilds the rest. Manufacturer 0x1234, model 0x002B and software
// version 0x01020304 give 0x1234002B01020304.
void RdmSubDevice::updateModelKey()
{
    // Assigned, not ORed in: after a firmware update the device belongs to
    // its new model's catalogue entries.
    const quint64 key =
        (m_modelKey & 0xFFFF000000000000ULL) | (quint64(m_modelId) << 32) | m_softwareVersionId;
    store(m_modelKey, key);
}

void RdmSubDevice::setLabel(const QString& label)
{
    storeRead(Rdm::PidDeviceLabel, m_label, label);
}

void RdmSubDevice::setComment(const QString& comment)
{
    store(m_comment, comment);
}

void RdmSubDevice::setDevHours(quint32 hours)
{
    storeRead(Rdm::PidDeviceHours, m_devHours, hours);
}

void RdmSubDevice::setLampHours(quint32 hours)
{
    storeRead(Rdm::PidLampHours, m_lampHours, hours);
}

void RdmSubDevice::setLampStrikes(quint32 strikes)
{
    storeRead(Rdm::PidLampStrikes, m_lampStrikes, strikes);
}

void RdmSubDevice::setLampState(quint32 state)
{
    // The field starts at 4, a valid state, so only hasValue shows whether the device reported it.
    storeRead(Rdm::PidLampState, m_lampState, state);
}

void RdmSubDevice::setLampOnMode(quint32 mode)
{
    storeRead(Rdm::PidLampOnMode, m_lampOnMode, mode);
}

void RdmSubDevice::setPowerCycles(quint32 cycles)
{
    storeRead(Rdm::PidDevicePowerCycles, m_powerCycles, cycles);
}

void RdmSubDevice::setDisplayInvert(quint8 invert)
{
    storeRead(Rdm::PidDisplayInvert, m_displayInvert, invert);
}

void RdmSubDevice::setDisplayLevel(quint8 level)
{
    storeRead(Rdm::PidDisplayLevel, m_displayLevel, level);
}

void RdmSubDevice::setFactoryDefaults(quint8 defaults)
{
    storeRead(Rdm::PidFactoryDefaults, m_factoryDefaults, defaults);
}

void RdmSubDevice::setPanInvert(quint8 invert)
{
    storeRead(Rdm::PidPanInvert, m_panInvert, invert);
}

void RdmSubDevice::setTiltInvert(quint8 invert)
{
    storeRead(Rdm::PidTiltInvert, m_tiltInvert, invert);
}

void RdmSubDevice::setPanTiltSwap(quint8 swap)
{
    storeRead(Rdm::PidPanTiltSwap, m_panTiltSwap, swap);
}

void RdmSubDevice::setLockPin(quint16 pin)
{
    store(m_lockPin, pin);
}

void RdmSubDevice::setLockState(quint8 state)
{
    storeRead(Rdm::PidLockState, m_lockState, state);
}

void RdmSubDevice::setIdentifyTimeout(quint16 seconds)
{
    storeRead(Rdm::PidIdentifyTimeout, m_identifyTimeout, seconds);
}

void RdmSubDevice::setIdentifyMode(quint32 mode)
{
    storeRead(Rdm::PidIdentifyMode, m_identifyMode, mode);
}

void RdmSubDevice::setPowerState(quint32 state)
{
    storeRead(Rdm::PidPowerState, m_powerState, state);
}

void RdmSubDevice::setSelfTest(quint8 state)
{
    store(m_selfTest, state);
}

void RdmSubDevice::setFixtureId(quint32 unitNumber)
{
    storeRead(Rdm::PidDeviceUnitNumber, m_unitNumber, unitNumber);
}

void RdmSubDevice::setEndpointListChangeNumber(quint32 number)
{
    store(m_endpointListChangeNumber, number);
}

void RdmSubDevice::setPatchMark(int mark)
{
    // The start address is looked at only now, so it has to be set before the mark.
    store(m_patchMark, m_dmxStartAddress == 0xFFFF ? 0 : mark);
}

void RdmSubDevice::setSensorCount(quint8 count)
{
    // Going from 5 to 3 deletes all five and creates three new ones, so pointers obtained from
    // sensor() are invalid afterwards. Going from 3 to 5 keeps the first three and appends two.
    if (count < m_sensors.size()) {
        const QList<RdmSensor*> sensors = m_sensors;
        m_sensors.clear();
        qDeleteAll(sensors);
    }
    while (m_sensors.size() < count)
        m_sensors.append(new RdmSensor);
    emit rdmDeviceUpdated(this);
}

// The position in m_sensors serves as the sensor number. Bound sensors are skipped, so repeated
// calls only fill gaps; a lookup that yields null is tried again next time. No signal is emitted.
void RdmSubDevice::rebindSensorDefinitions(quint16 number)
{
    RdmContainer* definitions = catalogue();
    if (!definitions)
        return;
    for (int index = 0; index < m_sensors.size(); ++index) {
        RdmSensor* sensor = m_sensors.at(index);
        if (!sensor->definition())
            sensor->setDefinition(definitions->sensorDefinition(m_modelKey, number, quint16(index)));
    }
}

// Old and new definitions are matched by position. With previous A, B, C and replacement X, Y, a
// sensor bound to B gets Y, and one bound to C becomes unbound, so a later rebindSensorDefinitions
// can bind it again.
void RdmSubDevice::handleSensorDefinitionsReplaced(const QList<RdmSensorDefinition*>& previous,
                                                   const QList<RdmSensorDefinition*>& replacement)
{
    for (RdmSensor* sensor : qAsConst(m_sensors)) {
        const int index = previous.indexOf(sensor->definition());
        if (sensor->definition() && index >= 0)
            sensor->setDefinition(replacement.value(index, nullptr));
    }
}

void RdmSubDevice::setDimmerInfo(RdmDimmerInfo* info)
{
    // Resetting a unique_ptr to the pointer it already holds would delete the record and keep a
    // dangling pointer. Null removes the record.
    if (info != m_dimmerInfo.get())
        m_dimmerInfo.reset(info);
    emit rdmDeviceUpdated(this);
}

// Passing null also makes hasValue false for the fail mode, since the record itself is the
// evidence that it was read.
void RdmSubDevice::setDmxFailModeInfo(RdmDmxModeInfo* info)
{
    if (info != m_dmxFailModeInfo.get())
        m_dmxFailModeInfo.reset(info);
    emit rdmDeviceUpdated(this);
}

void RdmSubDevice::setDmxStartupModeInfo(RdmDmxModeInfo* info)
{
    if (info != m_dmxStartupModeInfo.get())
        m_dmxStartupModeInfo.reset(info);
    emit rdmDeviceUpdated(this);
}

void RdmSubDevice::setPresetInfo(RdmPresetInfo* info)
{
    if (info != m_presetInfo.get())
        m_presetInfo.reset(info);
    emit rdmDeviceUpdated(this);
}

void RdmSubDevice::addNetworkInterface(quint32 id, RdmNetworkInterface* networkInterface)
{
    RdmNetworkInterface* previous = m_networkInterfaces.value(id, nullptr);
    // Adding the same object again must not delete it; only a different one replaces the earlier
    // entry.
    if (previous != networkInterface) {
        delete previous;
        m_networkInterfaces.insert(id, networkInterface);
    }
    emit rdmDeviceUpdated(this);
}

void RdmSubDevice::addEndpoint(quint16 id, RdmEndpointInfo* endpoint)
{
    if (!endpoint)
        return;
    // Taken out before the delete, so the map does not hold a deleted endpoint in between.
    RdmEndpointInfo* previous = m_endpoints.take(id);
    if (previous != endpoint)
        delete previous;
    m_endpoints.insert(id, endpoint);
    // Sent after the insert, so a slot can find the endpoint in the map; it is sent also when the
    // same object is added again.
    emit endpointAdded(endpoint);
}

void RdmSubDevice::setCustomPidValue(quint16 pid, const QByteArray& data)
{
    // Exactly the answer's bytes: a shorter answer must not keep the tail of
    // a longer one.
    QByteArray*& value = m_customPidValues[pid];
    // operator[] has just created a null entry for a new PID. Later answers reuse the same array
    // object, so a pointer from customPidValue stays valid while its contents change.
    if (!value)
        value = new QByteArray(data);
    else
        *value = data;
    emit rdmDeviceUpdated(this);
}
