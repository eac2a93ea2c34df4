#pragma once

#include "ArtNetDeviceData.h"
#include "ArtRdm.h"
#include "OperatorEdits.h"
#include "RdmDeviceLogs.h"
#include "RdmPolledSensor.h"
#include "RdmRequestQueues.h"
#include "RdmScheduleFile.h"
#include "RdmStatusMail.h"
#include "RdmUid.h"
#include "XmlFiles.h"

#include <QDateTime>
#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

class NetworkDeviceData;
class RdmContainer;
class RdmControl;
class RdmDevice;
class RdmRequest;

// Registry of the discovered RDM devices by UID; its request queues, schedule file, device logs
// and status mail are the parts it is the face of.
class RdmDeviceData : public QObject
{
    Q_OBJECT
public:
    explicit RdmDeviceData(QObject* parent = nullptr);
    ~RdmDeviceData() override;

    void clear();

signals:
    void rdmDeviceDataCleared();

    // ---- The schedule file ----
public:
    XmlFiles::LoadResult LoadRdmScheduleData(const QString& directory)
    {
        return m_scheduleFile.load(directory);
    }
    bool saveRdmScheduleData(const QString& directory) { return m_scheduleFile.save(directory); }
    // What the operator made of the schedule's content since the project was opened (notes,
    // sensor settings, removed devices); discovery and the devices' answers note nothing.
    OperatorEdits& operatorEdits() { return m_operatorEdits; }
    // What loading the schedule needs: the device tree its devices' nodes
    // are found in, the controller asked for their device information (none:
    // nothing is asked) and the catalogue of their model texts (none: the
    // application's).
    void setNetworkDeviceData(NetworkDeviceData* networkDeviceData)
    {
        m_scheduleFile.setNetworkDeviceData(networkDeviceData);
    }
    void setRdmControl(RdmControl* control) { m_scheduleFile.setRdmControl(control); }
    void setCatalogue(RdmContainer* catalogue) { m_scheduleFile.setCatalogue(catalogue); }
    RdmContainer* catalogue() const { return m_scheduleFile.catalogue(); }
    // The devices of the opened schedule whose node address names no node or more than one:
    // "<uid> (<ip>)" each. They are kept under no node, saved with the schedule as they were
    // read, and filed again from their saved element when a device of that UID is found.
    QStringList unplacedDevices() const { return m_scheduleFile.unplacedDevices(); }

    // ---- Devices by UID and in display order, and the sensor poll list ----
public:
    // Files a new device under its UID, appends it to the device list and
    // announces it; the registry owns it from then on. A second object under
    // a filed UID is refused (false) and stays the caller's.
    bool addDevice(const RdmUid& uid, RdmDevice* device);
    RdmDevice* device(const RdmUid& uid) const { return m_devicesByUid.value(uid, nullptr); }
    // For callers that hold the UID as text (either case): text that is no UID files and finds
    // nothing.
    bool addDevice(const QString& uidText, RdmDevice* device);
    RdmDevice* device(const QString& uidText) const;
    // Null for an index outside the device list.
    RdmDevice* deviceAt(int index) const { return m_deviceList.value(index, nullptr); }
    const QList<RdmDevice*>& deviceList() const { return m_deviceList; }
    // Takes the device out of the registry and its poll entries; it is deleted
    // once control returns to the event loop.
    void removeDevice(RdmDevice* device);
    // Whether a registered device sits behind the node at that address.
    bool carriesDevice(const QHostAddress& node) const;
    // true: online devices; false: devices that have not answered yet.
    int countDevicesInState(bool online) const;
    void rebuildSensorPollList();
    const QList<RdmPolledSensor>& polledSensors() const { return m_polledSensors; }

signals:
    void rdmDeviceAdded(RdmDevice* device);
    // Around the devices of an opened schedule: listeners may take the many additions between
    // the two as one change.
    void rdmDevicesLoading();
    void rdmDevicesLoaded();

private:
    void deleteDevices();
    void forgetDevice(QObject* object);

    QHash<RdmUid, RdmDevice*> m_devicesByUid;
    QList<RdmDevice*> m_deviceList;
    // Each filed device's online state as last announced (by address: a device may be
    // mid-destruction when it is forgotten) and how many devices are in each state, so that the
    // counts the device tree asks for after every update cost no walk over the list.
    QHash<const void*, int> m_onlineStateOf;
    QHash<int, int> m_devicesInState;
    QList<RdmPolledSensor> m_polledSensors;
    // ---- end of devices ----

    // ---- Outgoing request queues per node address, universe and port ----
public:
    using Clock = RdmRequestQueues::Clock;
    void setClock(Clock clock) { m_requestQueues.setClock(std::move(clock)); }
    bool enqueueRequest(RdmDevice* device, const ArtRdm& packet, bool front, bool pidFilter,
                        RdmRequestOrigin origin = RdmRequestOrigin::Asked)
    {
        return m_requestQueues.enqueueRequest(device, packet, front, pidFilter, origin);
    }
    bool broadcastRequest(RdmRequest& request, bool front)
    {
        return m_requestQueues.broadcastRequest(request, front);
    }
    void holdOffQueue(const QHostAddress& node, quint16 universe, quint8 port, quint32 milliseconds)
    {
        m_requestQueues.holdOffQueue(node, universe, port, milliseconds);
    }
    int pendingRequestCount() const { return m_requestQueues.pendingRequestCount(); }
    int portQueueCount() const { return m_requestQueues.portQueueCount(); }
    // The QDateTime overload is for callers that pass the time of their tick; the monotonic
    // clock decides.
    QList<RdmRequest*> takeDueRequests() { return m_requestQueues.takeDueRequests(); }
    QList<RdmRequest*> takeDueRequests(const QDateTime&) { return m_requestQueues.takeDueRequests(); }
    void requestLeft(const RdmRequest& request) { m_requestQueues.requestLeft(request); }
    void clearRequestTables() { m_requestQueues.clear(); }
    bool hasWaitingRequest(const RdmDevice* device) const
    {
        return m_requestQueues.hasWaitingRequest(device);
    }
    static constexpr quint32 maxAckTimerHoldMs = RdmRequestQueues::maxAckTimerHoldMs;
    void holdOffDevice(RdmDevice* device, quint32 milliseconds)
    {
        m_requestQueues.holdOffDevice(device, milliseconds);
    }
    static constexpr int maxWaitingTextCommands = RdmRequestQueues::maxWaitingTextCommands;
    // While set, filed requests count as the text commands' (RdmControl sets it around one
    // command).
    void setFilingTextCommands(bool on) { m_requestQueues.setFilingTextCommands(on); }
    static constexpr int maxWaitingUnsolicited = RdmRequestQueues::maxWaitingUnsolicited;
    // The time on the queues' clock (monotonic milliseconds, or the one a test injects).
    qint64 now() const { return m_requestQueues.now(); }
    bool hasRoomForTextCommand(const RdmDevice* device) const
    {
        return m_requestQueues.hasRoomForTextCommand(device);
    }

    // ---- Device log files, the project-log section and the status report mail ----
public:
    bool logRdmDevice(RdmDevice* device, QString* failure = nullptr)
    {
        return m_deviceLogs.logRdmDevice(device, failure);
    }
    QDomElement writeLogDev(QDomDocument& document, RdmDevice* device) const
    {
        return RdmDeviceLogs::writeLogDev(document, device);
    }
    static QString logFileName(const RdmDevice* device) { return RdmDeviceLogs::logFileName(device); }
    QDomElement writeRdmData(QDomDocument& document) { return m_deviceLogs.writeRdmData(document); }
    QString statusReportHtml() const { return m_statusMail.statusReportHtml(); }
    bool sendDailyOnlineMail(QString* failure = nullptr) { return m_statusMail.sendDailyOnlineMail(failure); }

private:
    // Declared after the device list, which the logs and the mail read.
    RdmRequestQueues m_requestQueues;
    RdmScheduleFile m_scheduleFile;
    OperatorEdits m_operatorEdits;
    RdmDeviceLogs m_deviceLogs;
    RdmStatusMail m_statusMail;
    // ---- end of device logs and mail ----
};
