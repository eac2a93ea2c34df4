#pragma once

#include "ArtNetDeviceData.h"
#include "ArtRdm.h"
#include "RdmPolledSensor.h"
#include "XmlFiles.h"

#include <QDateTime>
#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class NetworkDeviceData;
class RdmContainer;
class RdmControl;
class RdmDevice;
class RdmNodePortTable;
class RdmRequest;
class RdmRequestQueue;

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
    // What loading the schedule needs: the device tree its devices' nodes
    // are found in, the controller asked for their device information (none:
    // nothing is asked) and the catalogue of their model texts (none: the
    // application's).
    void setNetworkDeviceData(NetworkDeviceData* networkDeviceData);
    void setRdmControl(RdmControl* control);
    void setCatalogue(RdmContainer* catalogue);
    RdmContainer* catalogue() const { return m_catalogue; }
    // The devices of the opened schedule whose node address names no node or more than one:
    // "<uid> (<ip>)" each. They are kept under no node, saved with the schedule as they were
    // read, and filed again from their saved element when a device of that UID is found.
    QStringList unplacedDevices() const;

signals:
    void rdmDeviceDataCleared();

private:
    // The saved element of a device kept under no node; adding a device of its UID takes it.
    void keepUnplaced(const QString& uid, const QDomElement& element);
    QDomDocument m_unplacedDocument;
    QHash<QString, QDomElement> m_unplacedByUid;
    QStringList m_unplacedOrder;

    NetworkDeviceData* m_networkDeviceData = nullptr;
    QPointer<RdmControl> m_rdmControl;
    RdmContainer* m_catalogue = nullptr;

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
    // Around the devices of an opened schedule: listeners may take the many additions between
    // the two as one change.
    void rdmDevicesLoading();
    void rdmDevicesLoaded();

private:
    void deleteDevices();
    void forgetDevice(QObject* object);

    QHash<QString, RdmDevice*> m_devicesByUid;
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
    // Milliseconds on a monotonic clock; tests inject their own.
    using Clock = ArtNetDeviceData::Clock;
    void setClock(Clock clock);

    // Files a copy of the packet in the queue of the device's node, universe and port (tables
    // created on first use); without a device, a copy in every existing port queue. A message
    // whose length is not 24 + PDL or whose PDL exceeds 231 is refused (false).
    bool enqueueRequest(RdmDevice* device, const ArtRdm& packet, bool front, bool pidFilter);
    // Files copies of a request that the caller keeps: one per port queue of every node, each
    // addressed to its node with that port's Net, Address and port id.
    bool broadcastRequest(RdmRequest& request, bool front);
    // Nothing leaves that port's queue for the given time; nothing happens for a port without a queue.
    void holdOffQueue(const QHostAddress& node, quint16 universe, quint8 port, quint32 milliseconds);
    int pendingRequestCount() const;
    int portQueueCount() const;
    // At most one due request per port queue; the caller owns them. The QDateTime overload is
    // for callers that pass the time of their tick; the monotonic clock decides.
    QList<RdmRequest*> takeDueRequests();
    QList<RdmRequest*> takeDueRequests(const QDateTime& now);
    // A request taken from a port queue has just been sent: a wait it imposes on its port (the
    // hold after SUPPORTED_PARAMETERS) counts from now, however late in the tick it left.
    void requestLeft(const RdmRequest& request);
    // Destroys every table with its queues and waiting requests.
    void clearRequestTables();
    // A request for the device still waits in its port queue (a count kept by the queues).
    bool hasWaitingRequest(const RdmDevice* device) const;
    // The longest a responder's ACK_TIMER holds its requests back: the estimate can reach
    // 0xFFFF tenths of a second (109 minutes); after the cap it is asked again.
    static constexpr quint32 maxAckTimerHoldMs = 60000;
    // Only that device's requests wait for the time (capped); the others on its port go on.
    void holdOffDevice(RdmDevice* device, quint32 milliseconds);
    // The most requests of text commands that may wait in one port queue.
    static constexpr int maxWaitingTextCommands = 1000;
    // While set, filed requests count as the text commands' (RdmControl sets it around one
    // command).
    void setFilingTextCommands(bool on) { m_filingTextCommands = on; }
    // Room for one more text-command request in the device's port queue; without a device, in
    // every port queue (where a broadcast copy goes).
    bool hasRoomForTextCommand(const RdmDevice* device) const;

private:
    // Destroys the waiting requests for a device (compared by address: it may be mid-destruction).
    void purgeRequests(const void* device);

    static quint64 portQueueKey(quint32 ipv4Address, quint16 universe, quint8 port)
    {
        return quint64(ipv4Address) << 24 | quint64(universe) << 8 | port;
    }
    RdmRequestQueue* findPortQueue(quint32 ipv4Address, quint16 universe, quint8 port) const;

    QHash<quint32, RdmNodePortTable*> m_requestTables; // by IPv4 address
    // Every port queue of the tables by node, universe and port, found in one look-up; the one
    // filed into last is remembered, as requests come in runs for one device.
    QHash<quint64, RdmRequestQueue*> m_portQueues;
    quint64 m_lastPortQueueKey = 0;
    RdmRequestQueue* m_lastPortQueue = nullptr;
    Clock m_clock = &ArtNetDeviceData::monotonicMs;
    bool m_filingTextCommands = false;
    // ---- end of request queues ----

    // ---- Device log files, the project-log section and the status report mail ----
public:
    // Appends the device's present state as one "LogDev" to its own log file in the RDM log
    // directory (created when missing). Shows nothing: false, with the reason in failure, when
    // nothing was written. A log that is not a whole device log is renamed aside first.
    bool logRdmDevice(RdmDevice* device, QString* failure = nullptr);
    // One "LogDev" with the attributes "uid" to "state" and the sub-device, sensor and status
    // message children.
    QDomElement writeLogDev(QDomDocument& document, RdmDevice* device) const;
    // "7f-f7-00-00-00-01.xml" for the device's UID.
    static QString logFileName(const RdmDevice* device);
    // The online status report as HTML.
    QString statusReportHtml() const;
    // Mails the status report now (each step waits up to 30 s in a nested event loop). False,
    // with the failure text, when the mail was not delivered.
    bool sendDailyOnlineMail(QString* failure = nullptr);
    // ---- end of device logs and mail ----
};
