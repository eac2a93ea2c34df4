// The controller itself: settings, the request-pool, keep-alive and snapshot timers, RDM traffic
// on and off, the drain of the request queues, identify-all-off, the tables of devices, the
// endpoint models and the text of the RDM log.
#include "RdmControl.h"

#include "MailInProgress.h"
#include "NetworkDeviceData.h"
#include "NetworkPeer.h"
#include "Preferences.h"
#include "RdmContainer.h"
#include "RdmDevice.h"
#include "RdmDeviceData.h"
#include "RdmRequest.h"

#include <QAbstractItemModel>
#include <QDebug>
#include <QMetaMethod>
#include <QScopedValueRollback>
#include <QSet>
#include <QTimer>

#include <cstring>

namespace {

const quint8 Set = 0x30;
const quint16 PidClearStatusId = 0x0032;
const quint16 PidIdentifyDevice = 0x1000;
const int MaxUidsInTable = 200;
// A zero interval would make a busy loop of the handlers.
const int MinPoolIntervalMs = 10;
const int MinIntervalSeconds = 1;

} // namespace

RdmControl::RdmControl(NetworkDeviceData* networkDeviceData, RdmDeviceData* rdmDeviceData, QObject* parent,
                       WallClock clock)
    : QObject(parent), m_networkDeviceData(networkDeviceData), m_rdmDeviceData(rdmDeviceData),
      m_clock(clock ? std::move(clock) : WallClock(&QDateTime::currentDateTime))
{
    m_catalogue = m_rdmDeviceData ? m_rdmDeviceData->catalogue() : nullptr;
    if (!m_catalogue) {
        m_ownCatalogue = std::make_unique<RdmContainer>();
        m_catalogue = m_ownCatalogue.get();
    }

    m_poolTimer = new QTimer(this);
    // Each port waits at least the interval between two requests: a coarse timer may fire early.
    m_poolTimer->setTimerType(Qt::PreciseTimer);
    m_keepAliveTimer = new QTimer(this);
    m_snapshotTimer = new QTimer(this);

    m_enabled = rdmPref("RdmGeneralPref", "enableRdmStartup").toBool();
    m_savedEnabled = m_enabled;
    m_nextMailDate = m_clock().date();
    m_nextDoubleClearDate = m_nextMailDate;
    m_doubleClearDue = false;
    m_doubleClearListMode = false;
    m_ignoreDuid = rdmPref("RdmGeneralPref", "ignoreDuid").toBool();

    connect(m_poolTimer, &QTimer::timeout, this, &RdmControl::handleRdmPoolTimeOut);
    connect(m_keepAliveTimer, &QTimer::timeout, this, &RdmControl::handleRdmKeepAliveTimeOut);
    connect(m_snapshotTimer, &QTimer::timeout, this, &RdmControl::handleRdmSnapShotTimeOut);
    if (m_rdmDeviceData)
        connect(m_rdmDeviceData, &RdmDeviceData::rdmDeviceDataCleared, this,
                &RdmControl::clearEndpointModels);

    applyIntervals();
}

RdmControl::~RdmControl() = default;

void RdmControl::setControllerUid(const uchar* uid)
{
    std::memcpy(m_controllerUid, uid, sizeof m_controllerUid);
}

QVariant RdmControl::rdmPref(const char* group, const char* key) const
{
    return Preferences::instance()->getPref(QStringLiteral("Rdm"), QLatin1String(group), QLatin1String(key));
}

QTime RdmControl::prefTime(const char* hourKey, const char* minuteKey, const char* secondKey) const
{
    const QTime time(rdmPref("RdmLogPref", hourKey).toInt(), rdmPref("RdmLogPref", minuteKey).toInt(),
                     rdmPref("RdmLogPref", secondKey).toInt());
    // A stored time out of range never fires rather than firing at midnight.
    return time.isValid() ? time : QTime(23, 59, 59, 999);
}

// ---- settings and timers ----

void RdmControl::handleSettingsChanged()
{
    applyIntervals();
    m_ignoreDuid = rdmPref("RdmGeneralPref", "ignoreDuid").toBool();
}

void RdmControl::applyIntervals()
{
    m_poolTimer->setInterval(qMax(MinPoolIntervalMs, rdmPref("RdmTimingPref", "outletTrafficTime").toInt()));
    m_keepAliveTimer->setInterval(
        qMax(MinIntervalSeconds, rdmPref("RdmTimingPref", "keepAliveInterval").toInt()) * 1000);
    m_snapshotTimer->setInterval(
        qMax(MinIntervalSeconds, rdmPref("RdmLogPref", "snapshotLogInterval").toInt()) * 1000);
    applyTimerRule();
}

void RdmControl::applyTimerRule()
{
    if (!m_enabled || m_saving) {
        stopTimers();
        return;
    }
    m_poolTimer->start();
    if (rdmPref("RdmTimingPref", "keepAlive").toBool())
        m_keepAliveTimer->start();
    else
        m_keepAliveTimer->stop();
    if (rdmPref("RdmLogPref", "snapshotLog").toBool())
        m_snapshotTimer->start();
    else
        m_snapshotTimer->stop();
}

void RdmControl::wakeRequestPool()
{
    if (m_enabled && !m_saving && !m_poolTimer->isActive())
        m_poolTimer->start();
}

void RdmControl::stopTimers()
{
    m_poolTimer->stop();
    m_keepAliveTimer->stop();
    m_snapshotTimer->stop();
}

void RdmControl::enableRdmTraffic(bool on)
{
    // During a save the choice takes effect when the save is done.
    bool& enabled = m_saving ? m_savedEnabled : m_enabled;
    if (on == enabled)
        return;
    enabled = on;
    if (m_rdmDeviceData)
        m_rdmDeviceData->clearRequestTables();
    if (on)
        requestDefaultInfoAll();
    applyTimerRule();
}

void RdmControl::savingData(bool saving)
{
    if (saving == m_saving)
        return;
    if (saving) {
        m_savedEnabled = m_enabled;
        m_saving = true;
        m_enabled = false;
        stopTimers();
        return;
    }
    m_saving = false;
    m_enabled = m_savedEnabled;
    applyTimerRule();
}

// ---- request pool ----

void RdmControl::handleRdmPoolTimeOut()
{
    m_poolTimer->stop();
    // The queues decide on their own monotonic clock which requests are due.
    const QList<RdmRequest*> taken =
        m_rdmDeviceData ? m_rdmDeviceData->takeDueRequests() : QList<RdmRequest*>();
    emit rdmPoolCount(m_rdmDeviceData ? m_rdmDeviceData->portQueueCount() : 0);
    emit rdmMsgProcessCount(taken.size());
    const int pending = m_rdmDeviceData ? m_rdmDeviceData->pendingRequestCount() : 0;
    emit rdmMsgCount(pending);

    // The trace is built only for a listener (the RDM log dock may not exist), and its time
    // once per tick.
    const bool traced = isSignalConnected(QMetaMethod::fromSignal(&RdmControl::sendRdmErrorMsg));
    const QString timeText =
        traced && !taken.isEmpty()
            ? QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy - hh:mm:ss"))
            : QString();
    for (RdmRequest* request : taken) {
        ArtRdm& packet = request->packet();
        RdmRequest::writeChecksum(packet);
        RdmDevice* device = request->device();
        // To the node of the queue it waited in, though its device may have moved on since.
        emit sendArtRdm(packet, request->address());
        // A wait it imposes on its port counts from here, not from the start of the tick.
        if (m_rdmDeviceData)
            m_rdmDeviceData->requestLeft(*request);
        if (traced)
            emit sendRdmErrorMsg(tr("%1").arg(rdmLogText(packet.RdmPacket, device, timeText)), 0);
        delete request;
    }
    // The interval runs from the end of the drain; a listener may have switched traffic off.
    // With every queue empty the timer rests (an idle program wakes for nothing) until the
    // next request is filed, which then waits one full interval, as it would have here.
    if (m_enabled && !m_saving && pending > 0)
        m_poolTimer->start();
}

QString RdmControl::rdmLogText(const quint8* message, const RdmDevice* device) const
{
    return rdmLogText(message, device,
                      QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy - hh:mm:ss")));
}

QString RdmControl::rdmLogText(const quint8* message, const RdmDevice* device, const QString& timeText) const
{
    const quint16 pid = quint16(message[20] << 8 | message[21]);
    const quint8 commandClass = message[19];
    return timeText + QStringLiteral("<br/>") +
           QStringLiteral("UID: %1<br/>").arg(device ? device->uid() : tr("Undefined")) +
           QStringLiteral("PID: 0x%1  ->  %2<br/>")
               .arg(pid, 4, 16, QLatin1Char('0'))
               .arg(m_catalogue ? m_catalogue->pidName(pid) : QString()) +
           QStringLiteral("CMD: 0x%1  ->  %2<br/>")
               .arg(commandClass, 2, 16, QLatin1Char('0'))
               .arg(m_catalogue ? m_catalogue->commandClassText(commandClass) : QString());
}

// ---- keep-alive and the daily mail ----

bool RdmControl::dailyDue(const QDateTime& now, const QDate& planned, const QTime& at)
{
    return now.date() >= planned && at < now.time();
}

void RdmControl::handleRdmKeepAliveTimeOut()
{
    // The daily mail waits for its server in a nested event loop, where this timer fires again.
    if (m_inKeepAlive || !m_rdmDeviceData)
        return;
    const QScopedValueRollback<bool> running(m_inKeepAlive, true);

    const bool queued = rdmPref("RdmGeneralPref", "keepAliveModeQueued").toBool();
    const QList<RdmDevice*> devices = m_rdmDeviceData->deviceList();
    for (RdmDevice* device : devices) {
        // A device whose requests still wait has not been asked yet: it has missed nothing, and
        // another poll would only lengthen its port's queue.
        if (m_rdmDeviceData->hasWaitingRequest(device))
            continue;
        if (device->missedReply() == 0)
            continue;
        if (queued)
            rdmGetQueuedMessage(device, false);
        else
            rdmGetStatusMessages(device, Rdm::StatusAdvisory, false);
    }

    if (!rdmPref("RdmLogPref", "dailyOnlineEmail").toBool())
        return;
    const QDateTime now = m_clock();
    if (!dailyDue(now, m_nextMailDate,
                  prefTime("dailyOnlineEmailHour", "dailyOnlineEmailMinute", "dailyOnlineEmailSecond")))
        return;
    // Another mail waits for its server: this one goes at a later tick.
    if (MailInProgress::active())
        return;
    // Moved first: the mail runs the event loop.
    m_nextMailDate = now.date().addDays(1);
    QString failure;
    if (!m_rdmDeviceData->sendDailyOnlineMail(&failure))
        emit sendRdmErrorMsg(failure, 2);
}

// ---- snapshot ----

void RdmControl::handleRdmSnapShotTimeOut()
{
    // Writing the logs or the project log may show a message box.
    if (m_inSnapshot || !m_rdmDeviceData)
        return;
    const QScopedValueRollback<bool> running(m_inSnapshot, true);

    Preferences* preferences = Preferences::instance();
    const QString logGroup = QStringLiteral("RdmLogPref");
    const QString sequenceKey = QStringLiteral("logSequenceNo");
    preferences->setPref(logGroup, sequenceKey, preferences->getPref(logGroup, sequenceKey).toUInt() + 1);

    if (rdmPref("RdmLogPref", "doubleClearCheck").toBool()) {
        const QDateTime now = m_clock();
        if (dailyDue(now, m_nextDoubleClearDate,
                     prefTime("doubleClearHour", "doubleClearMinute", "doubleClearSecond"))) {
            m_doubleClearDue = true;
            m_nextDoubleClearDate = now.date().addDays(1);
        }
    }

    if (rdmPref("RdmLogPref", "snapshotLogProj").toBool())
        if (m_projectLogWriter)
            m_projectLogWriter();

    broadcastToAll(PidClearStatusId, {});

    const bool logDevices = rdmPref("RdmLogPref", "snapshotLogDev").toBool();
    QSet<QString> listed;
    for (const QString& uid : qAsConst(m_doubleClearList))
        listed.insert(uid.toLower());
    const QList<RdmDevice*> devices = m_rdmDeviceData->deviceList();
    QSet<QString> logFailures;
    for (RdmDevice* device : devices) {
        QString failure;
        if (logDevices && !m_rdmDeviceData->logRdmDevice(device, &failure))
            logFailures.insert(failure);
        device->clearStatusMessages();
        if (m_doubleClearDue && m_doubleClearListMode && listed.contains(device->uid().toLower()))
            rdmSetClearStatusId(device, 0, false);
    }

    reportDeviceLogFailures(logFailures);

    if (m_doubleClearDue && !m_doubleClearListMode)
        broadcastToAll(PidClearStatusId, {});

    if (rdmPref("RdmLogPref", "snapshotReadSensor").toBool()) {
        const QList<RdmPolledSensor> sensors = m_rdmDeviceData->polledSensors();
        for (const RdmPolledSensor& entry : sensors) {
            if (entry.device)
                rdmGetSensVal(entry.sensor, entry.device, entry.subDevice, false);
        }
    }

    m_doubleClearDue = false;
    m_doubleClearListMode = false;
    m_doubleClearList.clear();
}

void RdmControl::armDoubleClear()
{
    m_doubleClearDue = true;
    m_doubleClearListMode = false;
    m_doubleClearList.clear();
}

void RdmControl::armDoubleClear(const QStringList& uidTexts)
{
    m_doubleClearDue = true;
    m_doubleClearListMode = true;
    m_doubleClearList = uidTexts;
}

void RdmControl::broadcastToAll(quint16 pid, const QByteArray& data)
{
    if (!m_rdmDeviceData)
        return;
    ArtRdm packet = buildRequest(nullptr, 0, Set, pid, data);
    std::memset(packet.RdmPacket + 2, 0xFF, 6);
    RdmRequest request(packet, nullptr, false);
    if (m_rdmDeviceData->broadcastRequest(request, true))
        wakeRequestPool();
}

void RdmControl::identifyAllOff()
{
    broadcastToAll(PidIdentifyDevice, QByteArray(1, '\0'));
}

void RdmControl::forceDiscovery()
{
    emit requestForceDiscovery();
}

// ---- tables of devices ----

void RdmControl::processArtTodData(const ArtTodData& packet, const QHostAddress& sender, ushort)
{
    NetworkPeer* peer = m_networkDeviceData ? m_networkDeviceData->findPeer(sender) : nullptr;
    if (!peer) {
        qDebug().noquote() << QStringLiteral("Peer is not unique: ") + sender.toString();
        return;
    }
    if (!m_rdmDeviceData || packet.UidCount == 0)
        return;
    const quint16 universe = quint16(packet.Net << 8 | packet.Address);
    const int count = qMin(int(packet.UidCount), MaxUidsInTable);
    for (int i = 0; i < count; ++i) {
        const quint8* uid = packet.Tod[i];
        // No responder has the null UID, and a device id of all ones addresses every device of
        // a manufacturer: neither is a device to register.
        static const quint8 none[6] = {0, 0, 0, 0, 0, 0};
        static const quint8 allDevices[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        if (std::memcmp(uid, none, 6) == 0 || std::memcmp(uid + 2, allDevices, 4) == 0)
            continue;
        const QString uidText = QStringLiteral("%1:%2:%3:%4:%5:%6")
                                    .arg(uid[0], 2, 16, QLatin1Char('0'))
                                    .arg(uid[1], 2, 16, QLatin1Char('0'))
                                    .arg(uid[2], 2, 16, QLatin1Char('0'))
                                    .arg(uid[3], 2, 16, QLatin1Char('0'))
                                    .arg(uid[4], 2, 16, QLatin1Char('0'))
                                    .arg(uid[5], 2, 16, QLatin1Char('0'));
        if (RdmDevice* known = m_rdmDeviceData->device(uidText)) {
            known->setNode(peer, packet.Port, universe);
            continue;
        }
        auto* device = new RdmDevice(peer, packet.Port, universe, uidText, uid, nullptr, m_catalogue);
        if (!m_rdmDeviceData->addDevice(uidText, device)) {
            delete device;
            continue;
        }
        rdmGetDeviceInfo(device, 0, false);
    }
}

// ---- endpoint models ----

QAbstractItemModel* RdmControl::getRdmEndpointTreeModel(RdmDevice* device, RdmSubDevice* subDevice)
{
    if (!device || !subDevice)
        return nullptr;
    const QPair<RdmDevice*, RdmSubDevice*> key(device, subDevice);
    if (!m_endpointModelFactory)
        return nullptr;
    QAbstractItemModel*& model = m_endpointModels[key];
    if (!model) {
        model = m_endpointModelFactory(device, subDevice, this);
        // A model must not outlive what it shows, nor be handed out for a new object at the
        // same address.
        connect(device, &QObject::destroyed, this, &RdmControl::forgetEndpointModels, Qt::UniqueConnection);
        if (subDevice != device)
            connect(subDevice, &QObject::destroyed, this, &RdmControl::forgetEndpointModels,
                    Qt::UniqueConnection);
    }
    return model;
}

QAbstractItemModel* RdmControl::getRdmEndpointTreeModel(RdmDevice* device, ushort subDevice)
{
    return device ? getRdmEndpointTreeModel(device, device->subDevice(subDevice)) : nullptr;
}

void RdmControl::forgetEndpointModels(QObject* deviceOrSubDevice)
{
    const void* gone = deviceOrSubDevice;
    for (auto it = m_endpointModels.begin(); it != m_endpointModels.end();) {
        if (static_cast<const void*>(it.key().first) == gone ||
            static_cast<const void*>(it.key().second) == gone) {
            delete it.value();
            it = m_endpointModels.erase(it);
        } else {
            ++it;
        }
    }
}

void RdmControl::clearEndpointModels()
{
    const QList<QAbstractItemModel*> models = m_endpointModels.values();
    m_endpointModels.clear();
    qDeleteAll(models);
}
