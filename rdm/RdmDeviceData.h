#pragma once

#include "RdmPolledSensor.h"
#include "XmlFiles.h"

#include <QDomElement>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class QDomDocument;
class RdmDevice;

// Registry of the discovered RDM devices and their outgoing request queues.
class RdmDeviceData : public QObject
{
    Q_OBJECT
public:
    explicit RdmDeviceData(QObject* parent = nullptr);
    ~RdmDeviceData() override;

    void clear();
    XmlFiles::LoadResult LoadRdmScheduleData(const QString& directory);
    bool saveRdmScheduleData(const QString& directory);
    QDomElement writeRdmData(QDomDocument& document);

signals:
    void rdmDeviceDataCleared();

    // ---- Devices by UID text and in display order, and the sensor poll list ----
public:
    // Files a new device under its UID text, appends it to the device list and
    // announces it; the registry owns it from then on. A second object under
    // a filed UID is refused (false) and stays the caller's.
    bool addDevice(const QString& uidText, RdmDevice* device);
    RdmDevice* device(const QString& uidText) const { return m_devicesByUid.value(uidText, nullptr); }
    // Null for an index outside the device list.
    RdmDevice* deviceAt(int index) const { return m_deviceList.value(index, nullptr); }
    const QList<RdmDevice*>& deviceList() const { return m_deviceList; }
    // Takes the device out of the registry and its poll entries; it is deleted
    // once control returns to the event loop.
    void removeDevice(RdmDevice* device);
    // true: online devices; false: devices that have not answered yet.
    int countDevicesInState(bool online) const;
    void rebuildSensorPollList();
    const QList<RdmPolledSensor>& polledSensors() const { return m_polledSensors; }

signals:
    void rdmDeviceAdded(RdmDevice* device);

private:
    void deleteDevices();
    void forgetDevice(QObject* object);

    QHash<QString, RdmDevice*> m_devicesByUid;
    QList<RdmDevice*> m_deviceList;
    QList<RdmPolledSensor> m_polledSensors;
    // ---- end of devices ----
};
