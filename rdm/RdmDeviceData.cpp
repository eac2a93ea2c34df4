/*
 * Keeps the registry of RDM devices and keeps its tables in step: the UID hash, the display list,
 * the per-state counts and the sensor poll list. A device enters through addDevice, which also
 * watches its state changes and its destruction. It leaves through forgetDevice, reached either
 * from removeDevice or from the destroyed signal of a device deleted elsewhere. Emptying the whole
 * registry goes through deleteDevices, which clears the tables before it deletes the objects.
 */
#include "RdmDeviceData.h"

#include "RdmDevice.h"
#include "RdmSensor.h"
#include "XmlFiles.h"

#include <QDebug>
#include <QDomDocument>

#include <algorithm>

RdmDeviceData::RdmDeviceData(QObject* parent)
    : QObject(parent), m_scheduleFile(*this), m_deviceLogs(m_deviceList), m_statusMail(m_deviceList)
{
    // The header only declares the class, so moc cannot register the type
    // of rdmDeviceAdded's argument.
    qRegisterMetaType<RdmDevice*>();
}

RdmDeviceData::~RdmDeviceData()
{
    // The queues go first, so the purge that each device deletion triggers through forgetDevice
    // has nothing left to search.
    clearRequestTables();
    deleteDevices();
}

void RdmDeviceData::clear()
{
    clearRequestTables();
    deleteDevices();
    m_scheduleFile.clearUnplaced();
    emit rdmDeviceDataCleared();
}

// False covers both text that is no UID and a refusal by the RdmUid overload; in either case the
// caller still owns the device.
bool RdmDeviceData::addDevice(const QString& uidText, RdmDevice* device)
{
    bool isUid = false;
    const RdmUid uid = RdmUid::fromText(uidText, &isUid);
    return isUid && addDevice(uid, device);
}

RdmDevice* RdmDeviceData::device(const QString& uidText) const
{
    bool isUid = false;
    const RdmUid uid = RdmUid::fromText(uidText, &isUid);
    return isUid ? device(uid) : nullptr;
}

bool RdmDeviceData::addDevice(const RdmUid& uid, RdmDevice* device)
{
    if (!device)
        return false;
    // Filing the same object again under its UID succeeds without a second announcement or count;
    // a different object under that UID is refused.
    RdmDevice* filed = m_devicesByUid.value(uid, nullptr);
    if (filed)
        return filed == device;
    m_devicesByUid.insert(uid, device);
    m_deviceList.append(device);
    connect(device, &QObject::destroyed, this, &RdmDeviceData::forgetDevice);
    // Counted before the saved element is read below, so a state change made while reading moves
    // an existing count.
    m_onlineStateOf.insert(device, device->onlineState());
    ++m_devicesInState[device->onlineState()];
    connect(device, &RdmDevice::onlineStateChanged, this, [this, device](int, int current) {
        // A removed device waiting for its deletion is counted no more.
        const auto filed = m_onlineStateOf.find(device);
        if (filed == m_onlineStateOf.end())
            return;
        // The state to leave comes from the table, not from the signal, so every decrement matches
        // an earlier increment. Counts of 5 not answered and 3 online become 4 and 4 when one
        // device comes online.
        --m_devicesInState[filed.value()];
        ++m_devicesInState[current];
        filed.value() = current;
    });
    // A device the opened project kept under no node has answered: what the project stored of
    // it (labels, comments, sensor settings) is its own again.
    const QDomElement saved = m_scheduleFile.takeUnplaced(uid);
    if (!saved.isNull())
        device->readXml(saved);
    qDebug().noquote() << QStringLiteral("RDM device added -> ") + uid.text();
    // Emitted last, so listeners find the device filed, counted and with its saved data read.
    emit rdmDeviceAdded(device);
    return true;
}

void RdmDeviceData::removeDevice(RdmDevice* device)
{
    if (!device || !m_deviceList.contains(device))
        return;
    // The tables drop the device at once while the object lives on until the event loop.
    // Disconnecting afterwards keeps its destruction from running forgetDevice a second time.
    forgetDevice(device);
    disconnect(device, &QObject::destroyed, this, &RdmDeviceData::forgetDevice);
    disconnect(device, &RdmDevice::onlineStateChanged, this, nullptr);
    device->deleteLater();
}

void RdmDeviceData::forgetDevice(QObject* object)
{
    // Called from destroyed() as well, when the object is no RdmDevice any
    // more: only addresses are compared (QObject is the first and only base).
    const void* gone = object;
    // No request outlives its device.
    m_requestQueues.purgeRequests(gone);
    const auto isGone = [gone](const RdmDevice* device) { return static_cast<const void*>(device) == gone; };
    m_deviceList.erase(std::remove_if(m_deviceList.begin(), m_deviceList.end(), isGone), m_deviceList.end());
    const auto filed = m_onlineStateOf.find(gone);
    if (filed != m_onlineStateOf.end()) {
        --m_devicesInState[filed.value()];
        m_onlineStateOf.erase(filed);
    }
    // Searched by value, because an object in destruction can no longer be asked for its UID.
    for (auto it = m_devicesByUid.begin(); it != m_devicesByUid.end();) {
        if (isGone(it.value()))
            it = m_devicesByUid.erase(it);
        else
            ++it;
    }
    // A guard of an object being destroyed reads null already.
    m_polledSensors.erase(std::remove_if(m_polledSensors.begin(), m_polledSensors.end(),
                                         [&](const RdmPolledSensor& entry) {
                                             return entry.device.isNull() || isGone(entry.device.data());
                                         }),
                          m_polledSensors.end());
}

void RdmDeviceData::deleteDevices()
{
    m_polledSensors.clear();
    m_deviceList.clear();
    m_onlineStateOf.clear();
    m_devicesInState.clear();
    // The pointers are copied out and the hash emptied before the deletion: each destroyed signal
    // calls forgetDevice, which would otherwise change the table during the walk.
    const QList<RdmDevice*> devices = m_devicesByUid.values();
    m_devicesByUid.clear();
    qDeleteAll(devices);
}

bool RdmDeviceData::carriesDevice(const QHostAddress& node) const
{
    for (const RdmDevice* device : m_deviceList) {
        if (device->nodeAddress().isEqual(node, QHostAddress::TolerantConversion))
            return true;
    }
    return false;
}

int RdmDeviceData::countDevicesInState(bool online) const
{
    // Offline devices are in neither count: with 4 online, 2 not answered and 3 offline, true
    // gives 4 and false gives 2.
    return m_devicesInState.value(online ? RdmDevice::Online : RdmDevice::NotYetAnswered);
}

void RdmDeviceData::rebuildSensorPollList()
{
    m_polledSensors.clear();
    for (RdmDevice* device : qAsConst(m_deviceList)) {
        // Number 0 is the device itself, so sub-devices 1 and 3 give the walk 0, 1, 3.
        QList<quint16> numbers{0};
        numbers += device->subDeviceNumbers();
        for (quint16 number : qAsConst(numbers)) {
            const RdmSubDevice* subDevice = device->subDevice(number);
            for (quint8 index = 0; index < subDevice->sensorCount(); ++index) {
                if (subDevice->sensor(index)->poll())
                    m_polledSensors.append({device, number, index});
            }
        }
    }
}
