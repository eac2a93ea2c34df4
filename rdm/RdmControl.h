#pragma once

#include "ArtPollReply.h"
#include "ArtRdm.h"
#include "ArtTodData.h"
#include "Rdm.h"
#include "RdmRequestFiler.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <functional>
#include <memory>

class NetworkDeviceData;
class QTimer;
class RdmContainer;
class RdmDevice;
class RdmDeviceData;
class QAbstractItemModel;
class RdmRequestBuilder;
class RdmResponseDecoder;
class RdmSubDevice;
class RdmTextCommandHandler;

// The RDM controller: paces the RDM requests carried in ArtRdm packets, runs the keep-alive and
// snapshot timers, and hands building, decoding and the text commands on to its parts.
class RdmControl : public QObject, private RdmRequestFiler
{
    Q_OBJECT
public:
    // The wall clock of the daily mail and the timed double clear; tests inject their own.
    using WallClock = std::function<QDateTime()>;

    // Makes the endpoint table of one sub-device, parented to the controller. The user interface
    // installs the one the program shows; without one no table is made.
    using EndpointModelFactory = std::function<QAbstractItemModel*(RdmDevice*, RdmSubDevice*, QObject*)>;
    // Appends the RDM devices and the device network to the project log; true when written.
    using ProjectLogWriter = std::function<bool()>;

    // Reads the RDM settings and starts the timers by the timer rule. The catalogue of model
    // texts is the registry's; without one the controller keeps one of its own. The owner of
    // the project connects its saves to savingData().
    RdmControl(NetworkDeviceData* networkDeviceData, RdmDeviceData* rdmDeviceData, QObject* parent = nullptr,
               WallClock clock = WallClock());
    ~RdmControl() override;

    void setControllerUid(const uchar* uid);
    const uchar* controllerUid() const;
    RdmDeviceData* getRdmDeviceData() const { return m_rdmDeviceData; }
    RdmContainer* catalogue() const { return m_catalogue; }
    void setEndpointModelFactory(EndpointModelFactory factory)
    {
        m_endpointModelFactory = std::move(factory);
    }
    // Called by a snapshot whose "snapshotLogProj" setting is on.
    void setProjectLogWriter(ProjectLogWriter writer) { m_projectLogWriter = std::move(writer); }

    // ---- Controller: settings, timers, traffic, snapshot, keep-alive ----
    bool isRdmTrafficEnabled() const { return m_enabled; }
    bool ignoreDuid() const;
    const QTimer* poolTimer() const { return m_poolTimer; }
    const QTimer* keepAliveTimer() const { return m_keepAliveTimer; }
    const QTimer* snapshotTimer() const { return m_snapshotTimer; }
    QDate nextMailDate() const { return m_nextMailDate; }
    QDate nextDoubleClearDate() const { return m_nextDoubleClearDate; }

    // The double clear of the next snapshot: a second status-id clear to every port, or, with
    // a list of UID texts (any case), one directed to each listed registered device.
    void armDoubleClear();
    void armDoubleClear(const QStringList& uidTexts);
    bool isDoubleClearDue() const { return m_doubleClearDue; }
    bool isDoubleClearListMode() const { return m_doubleClearListMode; }
    QStringList doubleClearList() const { return m_doubleClearList; }

    // The endpoint table of one sub-device, made on first use; dropped when the device or the
    // sub-device goes and when the registry is cleared.
    QAbstractItemModel* getRdmEndpointTreeModel(RdmDevice* device, RdmSubDevice* subDevice);
    QAbstractItemModel* getRdmEndpointTreeModel(RdmDevice* device, ushort subDevice);
    int endpointModelCount() const { return m_endpointModels.size(); }

    // The HTML text of one RDM message (the ArtRdm record from byte 24 on) for the RDM log:
    // time, UID (or "Undefined" without a device), PID and command class with their names.
    QString rdmLogText(const quint8* message, const RdmDevice* device = nullptr) const;

public slots:
    void enableRdmTraffic(bool on);
    void identifyAllOff();
    void forceDiscovery();
    void handleSettingsChanged();
    void processArtRdm(const ArtRdm& packet, const QHostAddress& sender, ushort senderPort);
    void processArtTodData(const ArtTodData& packet, const QHostAddress& sender, ushort senderPort);
    void processUdpRdmMsg(const QStringList& fields, const QHostAddress& sender);

public slots:
    // A project save starts (true) or ends (false): traffic pauses for its length and what was
    // queued waits.
    void savingData(bool saving);

signals:
    void sendArtRdm(ArtRdm packet, QHostAddress address);
    void sendRdmErrorMsg(QString message, uchar level);
    // A device refused a SET: the text names the device, the parameter and the reason, for the
    // operator's status line (the refusal itself is kept in the sub-device).
    void setRefused(const QString& message);
    void requestArtTod(QList<quint8> universes, uchar net, QHostAddress address);
    void requestForceDiscovery();
    void rdmPoolCount(int portQueues);
    void rdmMsgProcessCount(int taken);
    void rdmMsgCount(int waiting);
    void sendUdpMessage(QByteArray message, QHostAddress address);

private slots:
    void handleRdmPoolTimeOut();
    void handleRdmKeepAliveTimeOut();
    void handleRdmSnapShotTimeOut();
    void forgetEndpointModels(QObject* deviceOrSubDevice);
    void clearEndpointModels();

private:
    // Re-reads the three intervals (clamped) and applies the timer rule.
    void applyIntervals();
    // Enabled and not saving: the pool runs (until its queues are empty), keep-alive and
    // snapshot as their settings say.
    void applyTimerRule();
    void stopTimers();
    // A request was filed: the pool drain runs again if traffic may flow.
    void wakeRequestPool();
    // Today is on or after the planned date and the time of day has passed.
    static bool dailyDue(const QDateTime& now, const QDate& planned, const QTime& at);
    QVariant rdmPref(const char* group, const char* key) const;
    QTime prefTime(const char* hourKey, const char* minuteKey, const char* secondKey) const;
    // SET CLEAR_STATUS_ID or IDENTIFY_DEVICE off to every device behind every port queue.
    void broadcastToAll(quint16 pid, const QByteArray& data);
    QString rdmLogText(const quint8* message, const RdmDevice* device, const QString& timeText) const;
    // The filer of the parts: the registry's request queues, then the pool wakes.
    bool fileRequest(RdmDevice* device, const ArtRdm& packet, bool toFront, bool pidFilter,
                     RdmRequestOrigin origin) override;
    bool fileBroadcast(const ArtRdm& packet) override;

    NetworkDeviceData* m_networkDeviceData;
    RdmDeviceData* m_rdmDeviceData;
    RdmContainer* m_catalogue = nullptr;
    WallClock m_clock;
    QTimer* m_poolTimer = nullptr;
    QTimer* m_keepAliveTimer = nullptr;
    QTimer* m_snapshotTimer = nullptr;
    QDate m_nextMailDate;
    QDate m_nextDoubleClearDate;
    bool m_doubleClearDue = false;
    bool m_doubleClearListMode = false;
    QStringList m_doubleClearList;
    bool m_enabled = true;
    bool m_savedEnabled = true;
    bool m_saving = false;
    bool m_inKeepAlive = false;
    bool m_inSnapshot = false;
    QHash<QPair<RdmDevice*, RdmSubDevice*>, QAbstractItemModel*> m_endpointModels;
    EndpointModelFactory m_endpointModelFactory;
    ProjectLogWriter m_projectLogWriter;
    std::unique_ptr<RdmContainer> m_ownCatalogue;
    RdmRequestBuilder* m_requests = nullptr;
    RdmResponseDecoder* m_decoder = nullptr;
    RdmTextCommandHandler* m_textCommands = nullptr;
    // ---- end of controller ----

    // ---- Request slots, handed on to the request builder: one RDM request each ----
    // Every slot takes the target device (null: a broadcast to every port queue), the
    // sub-device and a front flag that puts the request ahead of the waiting ones.
public slots:
    void rdmGetProxiedDevices(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetProxiedDeviceCount(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetQueuedMessage(RdmDevice* dev, bool toFront = false);
    void rdmGetStatusMessages(RdmDevice* dev, uchar status, bool toFront = false);
    void rdmGetStatusIdDescription(RdmDevice* dev, ushort id, bool toFront = false);
    void rdmSetClearStatusId(RdmDevice* dev, ushort subDev, bool toFront = false);
    void rdmGetSupportedParameters(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetParameterDesciption(ushort pid, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetDeviceInfo(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetProductDetailIdList(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetDevModelDescr(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetManLabel(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetDevLabel(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetDevLabel(const QString& label, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetFactDef(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetFactDef(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetSoftVerLabel(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetBootVerId(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetBootVerLabel(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetManufacturerUrl(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetProductUrl(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetFirmwareUrl(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetSerialNumber(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetDmxPers(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetDmxPers(uchar pers, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetDmxPersDescr(uchar pers, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetDmxStartAddr(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetDmxStartAddr(ushort dmx, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetSlotInfo(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetSlotDescription(ushort offset, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetDefaultSlotValue(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetDmxBlockAddr(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetDmxBlockAddr(ushort dmx, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetDmxFailMode(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetDmxFailMode(ushort scene, ushort delay, ushort hold, ushort lvl, RdmDevice* dev,
                           ushort subDev = 0, bool toFront = false);
    void rdmGetDmxStartUpMode(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetDmxStartUpMode(ushort scene, ushort delay, ushort hold, ushort lvl, RdmDevice* dev,
                              ushort subDev = 0, bool toFront = false);
    void rdmGetSensDef(uchar sens, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetSensVal(uchar sens, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetSensVal(uchar sens, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetRecordSens(uchar sens, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetDimmerInfo(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetDimmerMinLevel(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetDimmerMinLevelInc(ushort levelInc, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetDimmerMinLevelDec(ushort levelDec, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetDimmerMinLevelOnBelow(uchar onBelow, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetDimmerMaxLevel(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetDimmerMaxLevel(ushort lvl, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetDimmerCurve(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetDimmerCurve(uchar curve, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetDimmerCurveDescr(uchar curve, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetDevHours(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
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
    void rdmSetRealTimeClock(const QDateTime& time, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetLockPin(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetLockPin(ushort currentLock, ushort newLock, RdmDevice* dev, ushort subDev = 0,
                       bool toFront = false);
    void rdmGetLockState(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetLockState(ushort pin, uchar lock, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetLockStateDescr(uchar lock, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetShippingLock(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetShippingLock(uchar lock, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetDevUnitNumber(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetDevUnitNumber(uint number, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetListInterfaces(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetInterfaceLabel(uint identifier, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetInterfaceHardwareAddressType1(uint identifier, RdmDevice* dev, ushort subDev = 0,
                                             bool toFront = false);
    void rdmGetIdentifyDevice(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetIdentifyDevice(bool on, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetResetDevice(uchar reset, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetPowerState(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetPowerState(uchar state, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetPerformSelfTest(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetPerformSelfTest(uchar test, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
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
    void rdmGetEndpointListChange(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetEndpointIdentify(ushort id, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetEndpointIdentify(ushort id, bool on, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetEndpointToUniverse(ushort id, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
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
    void rdmGetEndpointDeviceListChange(ushort id, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetEndpointStartCodeFilterDescr(ushort id, RdmDevice* dev, ushort subDev, bool toFront);

    // Manufacturer parameters: the first pdl bytes of data; nothing is sent when data is shorter.
    void rdmGetCustomPid(ushort pid, const QByteArray& data, ushort pdl, RdmDevice* dev, ushort subDev = 0,
                         bool toFront = false);
    void rdmSetCustomPid(ushort pid, const QByteArray& data, ushort pdl, RdmDevice* dev, ushort subDev = 0,
                         bool toFront = false);

    // The maker's RDM splitters (PID filter off).
    void rdmSetRideRororRecallPreset(uchar preset, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetRideRororPushedButton(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetRideRororCurrentButton(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetRideRororLedColour(const QByteArray& colours, RdmDevice* dev, ushort subDev = 0,
                                  bool toFront = false);
    void rdmSetRideRororEnableTestMode(bool on, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetRideRororUpgradeApply(uchar type, RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmSetRideRororUpgradeChecksum(uchar type, ushort crc, RdmDevice* dev, ushort subDev = 0,
                                        bool toFront = false);
    void rdmSetRideRororUpgradeData(uchar type, uint offset, const QByteArray& data, RdmDevice* dev,
                                    ushort subDev = 0, bool toFront = false);
    void rdmSetRideRororUpgradeStartProcedure(uchar type, uint size, RdmDevice* dev, ushort subDev = 0,
                                              bool toFront = false);

    // Batches: the descriptive GETs of one device, the GETs of one endpoint, and the tables of
    // devices plus DEVICE_INFO of every known device.
    void rdmGetDefaultInfo(RdmDevice* dev, ushort subDev = 0, bool toFront = false);
    void rdmGetDefaultEndpointInfo(ushort id, RdmDevice* dev, ushort subDevId, bool toFront = false);
    void requestDefaultInfoAll();

public:
    // After an acknowledged SET or an ACK_OVERFLOW answer: the GET of the answered parameter,
    // at the front of the queue.
    void requeryParameter(RdmDevice* device, const ArtRdm& response);
    // A request of the "RDM" text commands: data as pairs of hexadecimal digits; with a device
    // it goes to the front of its queue, without one to every port queue for the given UID. The
    // command's transaction number is not the request's: that is the one its port queue hands
    // out when it leaves, and only then does the device await an answer with it.
    void buildTextCommandRequest(const QString& data, quint8 transactionNumber, const quint8* uid,
                                 RdmDevice* device, ushort subDev, quint8 commandClass, ushort pid);

private:
    // The universe bytes of the reply's ports that output DMX from the network.
    static QList<quint8> outputUniverses(const ArtPollReply& reply);
    // ---- end of request slots ----

    // ---- ArtRdm response decoding, handed on to the response decoder ----
public:
    // True when the checksum the message carries equals the computed one; logs otherwise.
    bool checksumOk(const ArtRdm& packet);
    // 0xCC plus every message byte before the checksum, modulo 0x10000.
    static quint16 rdmChecksum(const ArtRdm& packet);
    static QString lengthErrorText(int expected, int received);

signals:
    void rideRororUpgradeStartProcedureAck(quint16 timeOut, RdmDevice* device);
    void rideRororUpgradeDataAck(RdmDevice* device);
    void rideRororUpgradeChecksumAck(uchar state, RdmDevice* device);
    void rideRororUpgradeApply(RdmDevice* device);
    void rideRororTestModeEnableAck(RdmDevice* device);
    void rideRororTestRcallPresetAck(RdmDevice* device);
    void rideRororLedColourAck(RdmDevice* device);
    void rideRororCurrentButtonAck(quint16 state, RdmDevice* device);
    void rideRororPushedButtonAck(quint16 state, RdmDevice* device);

    // ---- end of response decoding ----

    // ---- "RDM" text commands over UDP (handed on to the text handler), and the reports of device
    // logs ----
public:
    // "SNAPSHOT|DOUBLECLEAR", optionally with a comma-separated UID list.
    void handleDoubleClearCommand(const QStringList& fields, const QHostAddress& sender);
    // "GET" or "SET", PID, UID, sub-device, transaction number, data.
    void handleGetSetCommand(const QStringList& fields, const QHostAddress& sender);
    // The failures of one snapshot's device logs: each becomes one level-2 log entry, and is not
    // reported again while the following snapshots keep failing so.
    void reportDeviceLogFailures(const QSet<QString>& failures);

private:
    QSet<QString> m_deviceLogFailures;
    // ---- end of text commands ----
};
