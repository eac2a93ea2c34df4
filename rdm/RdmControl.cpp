// The controller itself: settings, the request-pool, keep-alive and snapshot timers, RDM traffic
// on and off, the drain of the request queues, identify-all-off, the tables of devices, the
// endpoint models and the text of the RDM log; the request slots, the decoding and the text
// commands are handed on to the request builder, the response decoder and the text handler.
#include "RdmControl.h"

#include "ArtNetDeviceData.h"
#include "MailInProgress.h"
#include "NetworkDevice.h"
#include "NetworkDeviceData.h"
#include "NetworkPeer.h"
#include "Preferences.h"
#include "RdmContainer.h"
#include "RdmDevice.h"
#include "RdmDeviceData.h"
#include "RdmPid.h"
#include "RdmRequest.h"
#include "RdmRequestBuilder.h"
#include "RdmResponseDecoder.h"
#include "RdmTextCommandHandler.h"
#include "RdmUid.h"

#include <QAbstractItemModel>
#include <QDebug>
#include <QMetaMethod>
#include <QScopedValueRollback>
#include <QSet>
#include <QTimer>

namespace {

// Upper bound on the UIDs read from one packet in processArtTodData: a packet that claims 250
// entries has its first 200 read, so the loop never indexes Tod beyond that.
const int MaxUidsInTable = 200;
// A zero interval would make a busy loop of the handlers.
const int MinPoolIntervalMs = 10;
// Floor for the two timers set in seconds. It is applied before the conversion to milliseconds, so
// a stored 0 becomes 1 second and then 1000 ms.
const int MinIntervalSeconds = 1;

} // namespace

// Builds the parts, joins their signals to this object and starts the timers if the preference
// asks for traffic at startup. The methods here test both data pointers before they use them, so
// either may be null. A caller may pass its own clock to steer the daily schedules; an empty one
// falls back to the current time.
RdmControl::RdmControl(NetworkDeviceData* networkDeviceData, RdmDeviceData* rdmDeviceData, QObject* parent,
                       WallClock clock)
    : QObject(parent), m_networkDeviceData(networkDeviceData), m_rdmDeviceData(rdmDeviceData),
      m_clock(clock ? std::move(clock) : WallClock(&QDateTime::currentDateTime))
{
    // The catalogue is normally borrowed from the device data. From the fallback below onwards
    // m_catalogue is not null, so later code uses it without a test.
    m_catalogue = m_rdmDeviceData ? m_rdmDeviceData->catalogue() : nullptr;
    if (!m_catalogue) {
        // m_ownCatalogue is filled only in this fallback and owns what it holds; m_catalogue stays
        // a plain pointer in both cases and must not be deleted.
        m_ownCatalogue = std::make_unique<RdmContainer>();
        m_catalogue = m_ownCatalogue.get();
    }

    // The catalogue's bounds are logged where the RDM traffic is, once each.
    connect(m_catalogue, &RdmContainer::limitReached, this,
            [this](const QString& message) { emit sendRdmErrorMsg(message, 2); });

    // The builder comes first because the decoder and the text handler are both given a reference
    // to it. The text handler also gets this object itself.
    m_requests = new RdmRequestBuilder(*this, this);
    m_decoder = new RdmResponseDecoder(m_rdmDeviceData, m_catalogue, *m_requests, this);
    m_textCommands = new RdmTextCommandHandler(m_rdmDeviceData, *m_requests, *this, this);
    // Messages of the parts are passed on as this object's own signal, so a log needs one
    // connection to the controller and does not have to know the parts.
    connect(m_requests, &RdmRequestBuilder::sendRdmErrorMsg, this, &RdmControl::sendRdmErrorMsg);
    connect(m_decoder, &RdmResponseDecoder::sendRdmErrorMsg, this, &RdmControl::sendRdmErrorMsg);
    connect(m_decoder, &RdmResponseDecoder::setRefused, this, &RdmControl::setRefused);
    // Called for its side effect: the model of this device and subdevice is created if there is
    // none yet, and the returned pointer is dropped.
    connect(m_decoder, &RdmResponseDecoder::endpointRespondersDecoded, this,
            [this](RdmDevice* device, RdmSubDevice* sub) { getRdmEndpointTreeModel(device, sub); });
    // The acknowledgements from here down are passed on under the same names, so whoever runs an
    // upgrade or a test listens to the controller and not to the decoder behind it.
    connect(m_decoder, &RdmResponseDecoder::rideRororUpgradeStartProcedureAck, this,
            &RdmControl::rideRororUpgradeStartProcedureAck);
    connect(m_decoder, &RdmResponseDecoder::rideRororUpgradeDataAck, this,
            &RdmControl::rideRororUpgradeDataAck);
    connect(m_decoder, &RdmResponseDecoder::rideRororUpgradeChecksumAck, this,
            &RdmControl::rideRororUpgradeChecksumAck);
    connect(m_decoder, &RdmResponseDecoder::rideRororUpgradeApply, this, &RdmControl::rideRororUpgradeApply);
    connect(m_decoder, &RdmResponseDecoder::rideRororTestModeEnableAck, this,
            &RdmControl::rideRororTestModeEnableAck);
    connect(m_decoder, &RdmResponseDecoder::rideRororTestRcallPresetAck, this,
            &RdmControl::rideRororTestRcallPresetAck);
    connect(m_decoder, &RdmResponseDecoder::rideRororLedColourAck, this, &RdmControl::rideRororLedColourAck);
    connect(m_decoder, &RdmResponseDecoder::rideRororCurrentButtonAck, this,
            &RdmControl::rideRororCurrentButtonAck);
    connect(m_decoder, &RdmResponseDecoder::rideRororPushedButtonAck, this,
            &RdmControl::rideRororPushedButtonAck);
    connect(m_textCommands, &RdmTextCommandHandler::sendUdpMessage, this, &RdmControl::sendUdpMessage);
    connect(m_textCommands, &RdmTextCommandHandler::sendRdmErrorMsg, this, &RdmControl::sendRdmErrorMsg);
    // Text commands that change the controller's state arrive as signals and end in the same slots
    // that other callers use, so the rules for saving and for the timers hold for them too.
    connect(m_textCommands, &RdmTextCommandHandler::rdmTrafficRequested, this, &RdmControl::enableRdmTraffic);
    connect(m_textCommands, &RdmTextCommandHandler::discoveryRequested, this, &RdmControl::forceDiscovery);
    connect(m_textCommands, &RdmTextCommandHandler::refreshRequested, this,
            &RdmControl::requestDefaultInfoAll);
    // armDoubleClear is overloaded; the two lambdas select the form without and the form with a
    // list of UIDs.
    connect(m_textCommands, &RdmTextCommandHandler::doubleClearRequested, this, [this] { armDoubleClear(); });
    connect(m_textCommands, &RdmTextCommandHandler::doubleClearListRequested, this,
            [this](const QStringList& uidTexts) { armDoubleClear(uidTexts); });

    // The pool timer is stopped at the start of each drain and started again at its end, so it
    // measures the pause between drains and not a fixed beat.
    m_poolTimer = new QTimer(this);
    // Each port waits at least the interval between two requests: a coarse timer may fire early.
    m_poolTimer->setTimerType(Qt::PreciseTimer);
    m_keepAliveTimer = new QTimer(this);
    m_snapshotTimer = new QTimer(this);

    // Read before applyIntervals at the end of the constructor, because the timer rule applied
    // there decides from m_enabled whether anything starts.
    m_enabled = rdmPref("RdmGeneralPref", "enableRdmStartup").toBool();
    m_savedEnabled = m_enabled;
    // Both daily jobs are first planned for today. A program started at 14:00 with a mail time of
    // 09:00 therefore finds the mail due at its first keep-alive tick that gets as far as the
    // mail.
    m_nextMailDate = m_clock().date();
    m_nextDoubleClearDate = m_nextMailDate;
    m_doubleClearDue = false;
    m_doubleClearListMode = false;
    m_decoder->setIgnoreDuid(rdmPref("RdmGeneralPref", "ignoreDuid").toBool());

    // Each handler is joined to its timer before the intervals are applied, since that last step
    // may already start the timers.
    connect(m_poolTimer, &QTimer::timeout, this, &RdmControl::handleRdmPoolTimeOut);
    connect(m_keepAliveTimer, &QTimer::timeout, this, &RdmControl::handleRdmKeepAliveTimeOut);
    connect(m_snapshotTimer, &QTimer::timeout, this, &RdmControl::handleRdmSnapShotTimeOut);
    if (m_rdmDeviceData)
        connect(m_rdmDeviceData, &RdmDeviceData::rdmDeviceDataCleared, this,
                &RdmControl::clearEndpointModels);

    // Must stay behind the creation of the three timers and the reading of m_enabled; it uses
    // both.
    applyIntervals();
}

// Defaulted here, where RdmContainer.h is included, because destroying the owned catalogue needs
// the complete type. The timers are children of this object and go with it.
RdmControl::~RdmControl() = default;

// The pointer must lead to a complete UID, which in RDM is six bytes; no length is passed along to
// check against.
void RdmControl::setControllerUid(const uchar* uid)
{
    m_requests->setControllerUid(RdmUid(uid));
}

const uchar* RdmControl::controllerUid() const
{
    return m_requests->controllerUid().bytes();
}

// The decoder keeps this flag. It is pushed there from the preferences at construction and again
// at every settings change, so no second copy can get out of step.
bool RdmControl::ignoreDuid() const
{
    return m_decoder->ignoreDuid();
}

// The one way to the preferences filed under "Rdm" with a group and a key. Callers convert the
// QVariant themselves: an invalid one turns into false or 0, and applyIntervals raises such a 0 to
// its floor.
QVariant RdmControl::rdmPref(const char* group, const char* key) const
{
    return Preferences::instance()->getPref(QStringLiteral("Rdm"), QLatin1String(group), QLatin1String(key));
}

// Puts a time of day together from three separate numbers in the log group. An hour of 25 makes
// the QTime invalid, and the result is then the last millisecond of the day, which dailyDue can
// never find in the past.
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
    // Also restarts the timers that run, so a settings change begins their waits anew with the new
    // intervals.
    applyIntervals();
    m_decoder->setIgnoreDuid(rdmPref("RdmGeneralPref", "ignoreDuid").toBool());
}

// Reads the three intervals afresh and bounds each from below. It ends with the timer rule,
// because the switches for keep-alive and snapshots may have changed along with the intervals.
void RdmControl::applyIntervals()
{
    // This setting is in milliseconds already: a stored 5 becomes 10, a stored 40 stays 40.
    m_poolTimer->setInterval(qMax(MinPoolIntervalMs, rdmPref("RdmTimingPref", "outletTrafficTime").toInt()));
    // Stored in seconds, so the floor is taken first and the factor last: 30 gives 30000 ms, and 0
    // gives 1000 ms.
    m_keepAliveTimer->setInterval(
        qMax(MinIntervalSeconds, rdmPref("RdmTimingPref", "keepAliveInterval").toInt()) * 1000);
    m_snapshotTimer->setInterval(
        qMax(MinIntervalSeconds, rdmPref("RdmLogPref", "snapshotLogInterval").toInt()) * 1000);
    applyTimerRule();
}

// The rule for which timers run, applied after every change of the traffic switch, the saving
// state or the settings. Calling it again is allowed, but start() on a running timer begins its
// interval again.
void RdmControl::applyTimerRule()
{
    if (!m_enabled || m_saving) {
        stopTimers();
        return;
    }
    // Started without a look at the queues: if they are empty, the first tick finds nothing
    // pending and lets the timer rest.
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

// Called whenever a request has been filed. A timer that runs is left alone, because start() would
// begin its interval again and a steady stream of new requests could put off the drain without
// end.
void RdmControl::wakeRequestPool()
{
    if (m_enabled && !m_saving && !m_poolTimer->isActive())
        m_poolTimer->start();
}

// Stops the clockwork only. Requests already queued are not touched here and wait until the pool
// timer runs again.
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
    // Asking for the state that already holds does nothing; otherwise a repeated "on" would empty
    // the request tables and ask every node again.
    if (on == enabled)
        return;
    enabled = on;
    // Cleared at both switches, off as well as on. It has to happen before the default requests
    // are filed, which a later clear would take away again.
    if (m_rdmDeviceData)
        m_rdmDeviceData->clearRequestTables();
    // Switched on during a save, this still files its requests. They stay queued, because
    // wakeRequestPool does not start the timer while m_saving is set.
    if (on)
        requestDefaultInfoAll();
    // During a save this only stops the timers once more; the choice remembered in m_savedEnabled
    // is put into force by savingData(false).
    applyTimerRule();
}

// Brackets a save of the data: true pauses the traffic, false restores the state from before, or
// the one chosen in the meantime through enableRdmTraffic.
void RdmControl::savingData(bool saving)
{
    // A second "true" must not get past here: it would copy the m_enabled that the pause has
    // already set to false, and traffic would stay off after the save. Calls are not counted, so
    // the first "false" ends the pause.
    if (saving == m_saving)
        return;
    if (saving) {
        m_savedEnabled = m_enabled;
        m_saving = true;
        m_enabled = false;
        stopTimers();
        return;
    }
    // Both flags have to be back in place before the timer rule runs, since it tests both.
    m_saving = false;
    m_enabled = m_savedEnabled;
    applyTimerRule();
}

// ---- request pool ----

void RdmControl::handleRdmPoolTimeOut()
{
    // Stopped for the length of the drain, so a slow listener or one that runs an event loop
    // cannot bring the next tick in on top of this one.
    m_poolTimer->stop();
    // The queues decide on their own monotonic clock which requests are due.
    const QList<RdmRequest*> taken =
        m_rdmDeviceData ? m_rdmDeviceData->takeDueRequests() : QList<RdmRequest*>();
    // The three counters are sent at every tick, with zeros when there is nothing, so a display of
    // them falls back to zero before the timer goes to rest.
    emit rdmPoolCount(m_rdmDeviceData ? m_rdmDeviceData->portQueueCount() : 0);
    emit rdmMsgProcessCount(taken.size());
    // Read before anything is sent. A request filed by a listener during the loop is not in this
    // number, but fileRequest then wakes the stopped timer itself, so it is not left behind when
    // the number is 0.
    const int pending = m_rdmDeviceData ? m_rdmDeviceData->pendingRequestCount() : 0;
    emit rdmMsgCount(pending);

    // The trace is built only for a listener (the RDM log dock may not exist), and its time
    // once per tick.
    const bool traced = isSignalConnected(QMetaMethod::fromSignal(&RdmControl::sendRdmErrorMsg));
    // Left empty when nobody listens or nothing was taken, which saves the formatting on idle
    // ticks.
    const QString timeText =
        traced && !taken.isEmpty()
            ? QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy - hh:mm:ss"))
            : QString();
    for (RdmRequest* request : taken) {
        // A reference into the request, so it is valid only until the delete at the end of this
        // pass.
        ArtRdm& packet = request->packet();
        // Computed at the last moment, over the packet in the form in which it leaves.
        RdmRequest::writeChecksum(packet);
        // Only handed on to the log text and not dereferenced here; fileBroadcast builds its
        // requests with a null device.
        RdmDevice* device = request->device();
        // To the node of the queue it waited in, though its device may have moved on since.
        emit sendArtRdm(packet, request->address());
        // A wait it imposes on its port counts from here, not from the start of the tick.
        if (m_rdmDeviceData)
            m_rdmDeviceData->requestLeft(*request);
        // Ordinary traffic goes to the log with 0 as its second argument, while the failures
        // reported in this class carry 2.
        if (traced)
            emit sendRdmErrorMsg(tr("%1").arg(rdmLogText(packet.RdmPacket, device, timeText)), 0);
        // takeDueRequests hands over ownership, so each request ends here, after its last use. A
        // receiver of sendArtRdm must not keep a reference to the packet.
        delete request;
    }
    // The interval runs from the end of the drain; a listener may have switched traffic off.
    // With every queue empty the timer rests (an idle program wakes for nothing) until the
    // next request is filed, which then waits one full interval, as it would have here.
    if (m_enabled && !m_saving && pending > 0)
        m_poolTimer->start();
}

// For single lines outside the drain: it takes the time itself, whereas the drain gives all lines
// of one tick the same text.
QString RdmControl::rdmLogText(const quint8* message, const RdmDevice* device) const
{
    return rdmLogText(message, device,
                      QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy - hh:mm:ss")));
}

QString RdmControl::rdmLogText(const quint8* message, const RdmDevice* device, const QString& timeText) const
{
    return RdmResponseDecoder::logText(m_catalogue, message, device, timeText);
}

// ---- keep-alive and the daily mail ----

bool RdmControl::dailyDue(const QDateTime& now, const QDate& planned, const QTime& at)
{
    // Due on the planned day or later, and only once the time of day has passed. With a plan for
    // today at 09:00, the stroke of nine is not yet due but a millisecond later is. If today is
    // missed altogether, tomorrow at 08:00 is still not due and the job waits for nine again.
    return now.date() >= planned && at < now.time();
}

// Polls the devices that have missed replies and then, at most once a day, sends the mail about
// what is online. Both share one timer, so the mail can be late by up to one keep-alive interval.
void RdmControl::handleRdmKeepAliveTimeOut()
{
    // The daily mail waits for its server in a nested event loop, where this timer fires again.
    if (m_inKeepAlive || !m_rdmDeviceData)
        return;
    // Resets the flag on every way out, including the early returns further down; a flag left set
    // would silence keep-alive for good.
    const QScopedValueRollback<bool> running(m_inKeepAlive, true);

    // Read once for the whole round, so all devices of one tick are polled in the same manner.
    const bool queued = rdmPref("RdmGeneralPref", "keepAliveModeQueued").toBool();
    const QList<RdmDevice*> devices = m_rdmDeviceData->deviceList();
    for (RdmDevice* device : devices) {
        // A device whose requests still wait has not been asked yet: it has missed nothing, and
        // another poll would only lengthen its port's queue.
        if (m_rdmDeviceData->hasWaitingRequest(device))
            continue;
        // A device that has answered everything so far needs no poll, which keeps this round short
        // when the installation is healthy.
        if (device->missedReply() == 0)
            continue;
        // Both forms go to the back of the queue, so they do not overtake requests a user has just
        // made.
        if (queued)
            rdmGetQueuedMessage(device, false);
        else
            rdmGetStatusMessages(device, Rdm::StatusAdvisory, false);
    }

    // The polling above goes on whether or not the mail is wanted; from here on the method deals
    // with the mail alone.
    if (!rdmPref("RdmLogPref", "dailyOnlineEmail").toBool())
        return;
    // Taken once, so the test and the next planned date rest on the same moment even when the tick
    // falls on midnight.
    const QDateTime now = m_clock();
    if (!dailyDue(now, m_nextMailDate,
                  prefTime("dailyOnlineEmailHour", "dailyOnlineEmailMinute", "dailyOnlineEmailSecond")))
        return;
    // Another mail waits for its server: this one goes at a later tick.
    if (MailInProgress::active())
        return;
    // Moved first: the mail runs the event loop.
    m_nextMailDate = now.date().addDays(1);
    // The plan has already moved to tomorrow, so a mail that fails is reported and not tried again
    // today.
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
    // Holds off a snapshot that fires while this one waits in a message box; the flag drops by
    // itself when the method ends.
    const QScopedValueRollback<bool> running(m_inSnapshot, true);

    // The sequence number goes up before anything is logged, so a log that reads it during this
    // snapshot sees the new number. A value that is missing or not numeric counts as 0, which
    // makes the first snapshot number 1.
    Preferences* preferences = Preferences::instance();
    const QString logGroup = QStringLiteral("RdmLogPref");
    const QString sequenceKey = QStringLiteral("logSequenceNo");
    preferences->setPref(logGroup, sequenceKey, preferences->getPref(logGroup, sequenceKey).toUInt() + 1);

    // The daily schedule only raises the flag; the work is done further down in the same run, on
    // the path shared with a clear armed by a text command.
    if (rdmPref("RdmLogPref", "doubleClearCheck").toBool()) {
        const QDateTime now = m_clock();
        if (dailyDue(now, m_nextDoubleClearDate,
                     prefTime("doubleClearHour", "doubleClearMinute", "doubleClearSecond"))) {
            // The flag is raised here but never lowered when the time is not due, so a clear armed
            // earlier survives. The list mode is left alone: if a list was armed, the scheduled
            // clear keeps to that list.
            m_doubleClearDue = true;
            m_nextDoubleClearDate = now.date().addDays(1);
        }
    }

    // The writer is a callback set from elsewhere; without one this step is skipped even when the
    // preference is on.
    if (rdmPref("RdmLogPref", "snapshotLogProj").toBool())
        if (m_projectLogWriter)
            m_projectLogWriter();

    // The first clear, filed at every snapshot. It is only queued here and leaves at a later pool
    // tick, after this method has finished its logging.
    broadcastToAll(Rdm::PidClearStatusId, {});

    const bool logDevices = rdmPref("RdmLogPref", "snapshotLogDev").toBool();
    // A set in lower case, so the spelling of a UID in the command does not matter and each device
    // needs one lookup instead of a walk through the list.
    QSet<QString> listed;
    for (const QString& uid : qAsConst(m_doubleClearList))
        listed.insert(uid.toLower());
    const QList<RdmDevice*> devices = m_rdmDeviceData->deviceList();
    QSet<QString> logFailures;
    // The order inside the loop counts: a device is logged first and its status messages are
    // cleared afterwards, so a log that includes them still finds them. They are cleared even if
    // the log could not be written.
    for (RdmDevice* device : devices) {
        QString failure;
        // Failures are gathered as a set: fifty devices failing with the same text give one entry
        // and one message.
        if (logDevices && !m_rdmDeviceData->logRdmDevice(device, &failure))
            logFailures.insert(failure);
        device->clearStatusMessages();
        // The second clear in list mode, addressed to the root (subdevice 0) of each listed device
        // in place of a broadcast. A listed UID without a registered device has no effect.
        if (m_doubleClearDue && m_doubleClearListMode && listed.contains(device->uid().toLower()))
            rdmSetClearStatusId(device, 0, false);
    }

    // Called with an empty set too, because that is how an earlier failure is forgotten once it is
    // gone.
    reportDeviceLogFailures(logFailures);

    // The second clear for everyone. Together with the broadcast filed above, each device is told
    // twice, hence the double clear.
    if (m_doubleClearDue && !m_doubleClearListMode)
        broadcastToAll(Rdm::PidClearStatusId, {});

    // Read requests for the polled sensors are filed last, behind the clears; their values arrive
    // through the decoder after this snapshot is over.
    if (rdmPref("RdmLogPref", "snapshotReadSensor").toBool()) {
        const QList<RdmPolledSensor> sensors = m_rdmDeviceData->polledSensors();
        for (const RdmPolledSensor& entry : sensors) {
            // An entry may have no device any more and is then passed over.
            if (entry.device)
                rdmGetSensVal(entry.sensor, entry.device, entry.subDevice, false);
        }
    }

    // An armed double clear holds for one snapshot. Without this reset every later snapshot would
    // repeat it.
    m_doubleClearDue = false;
    m_doubleClearListMode = false;
    m_doubleClearList.clear();
}

// Only arms the clear; it is carried out at the next snapshot, and so waits as long as the
// snapshot timer is off. A list armed before is dropped, so the last call wins.
void RdmControl::armDoubleClear()
{
    m_doubleClearDue = true;
    m_doubleClearListMode = false;
    m_doubleClearList.clear();
}

// The list replaces an earlier one and is not added to it. An empty list is still list mode: no
// device then gets the second clear.
void RdmControl::armDoubleClear(const QStringList& uidTexts)
{
    m_doubleClearDue = true;
    m_doubleClearListMode = true;
    m_doubleClearList = uidTexts;
}

// A broadcast gets no reply in RDM, so this path is built for set commands only and there is
// nothing to wait for or match later.
void RdmControl::broadcastToAll(quint16 pid, const QByteArray& data)
{
    m_requests->fileBroadcast(Rdm::SetCommand, pid, data);
}

// Every request for one device enters the queues here. The result is false without device data or
// when the queues refuse the packet, and the pool is woken only after something was really added.
bool RdmControl::fileRequest(RdmDevice* device, const ArtRdm& packet, bool toFront, bool pidFilter,
                             RdmRequestOrigin origin)
{
    if (!m_rdmDeviceData || !m_rdmDeviceData->enqueueRequest(device, packet, toFront, pidFilter, origin))
        return false;
    wakeRequestPool();
    return true;
}

// The counterpart of fileRequest for a message to everyone: it has no device, and the device data
// decides which queues it goes to.
bool RdmControl::fileBroadcast(const ArtRdm& packet)
{
    if (!m_rdmDeviceData)
        return false;
    RdmRequest request(packet, nullptr, false);
    if (!m_rdmDeviceData->broadcastRequest(request, true))
        return false;
    wakeRequestPool();
    return true;
}

// One data byte of 0 means off. The length is given explicitly because a QByteArray made from a C
// string would end at that zero and be empty.
void RdmControl::identifyAllOff()
{
    broadcastToAll(Rdm::PidIdentifyDevice, QByteArray(1, '\0'));
}

// Discovery is not carried out here; the signal leaves it to whoever is connected.
void RdmControl::forceDiscovery()
{
    emit requestForceDiscovery();
}

// ---- tables of devices ----

void RdmControl::processArtTodData(const ArtTodData& packet, const QHostAddress& sender, ushort)
{
    // A table is of use only when its sender is a known node, since each new device is tied to its
    // peer. With no matching peer the whole packet is dropped and only a debug line remains.
    NetworkPeer* peer = m_networkDeviceData ? m_networkDeviceData->findPeer(sender) : nullptr;
    if (!peer) {
        qDebug().noquote() << QStringLiteral("Peer is not unique: ") + sender.toString();
        return;
    }
    // An empty table changes nothing: devices registered earlier are not removed by it.
    if (!m_rdmDeviceData || packet.UidCount == 0)
        return;
    // Net is the high byte and Address the low one: Net 1 with Address 0x23 gives 0x0123, universe
    // 291.
    const quint16 universe = quint16(packet.Net << 8 | packet.Address);
    const int count = qMin(int(packet.UidCount), MaxUidsInTable);
    for (int i = 0; i < count; ++i) {
        const RdmUid uid(packet.Tod[i]);
        // No responder has the null UID, and a device id of all ones addresses every device of
        // a manufacturer: neither is a device to register.
        if (uid.isNull() || uid.isBroadcast())
            continue;
        // A device already registered is moved to the node, port and universe that now report it.
        // It is not created twice, even if a table repeats a UID, and it is not asked for its
        // information again.
        if (RdmDevice* known = m_rdmDeviceData->device(uid)) {
            known->setNode(peer, packet.Port, universe);
            continue;
        }
        // Created without a parent. On success the device belongs to the device data; if that
        // refuses it, it is still ours and has to be deleted here.
        auto* device =
            new RdmDevice(peer, packet.Port, universe, uid.text(), uid.bytes(), nullptr, m_catalogue);
        if (!m_rdmDeviceData->addDevice(uid, device)) {
            delete device;
            continue;
        }
        // Only a newly registered device is asked at once, for its root, at the back of the queue.
        rdmGetDeviceInfo(device, 0, false);
    }
}

// ---- endpoint models ----

QAbstractItemModel* RdmControl::getRdmEndpointTreeModel(RdmDevice* device, RdmSubDevice* subDevice)
{
    // Returns the one model kept for this pair of device and subdevice and makes it at the first
    // request. Callers must not delete it: it goes with either of the two objects, or when the
    // device data is cleared.
    if (!device || !subDevice)
        return nullptr;
    const QPair<RdmDevice*, RdmSubDevice*> key(device, subDevice);
    // Tested before the lookup below, since operator[] would otherwise leave a null entry in the
    // table.
    if (!m_endpointModelFactory)
        return nullptr;
    // A reference to the stored pointer, so the assignment below fills the table directly. The
    // factory must not cause changes to m_endpointModels while it runs. If it returns null, the
    // entry stays null and the next call tries again.
    QAbstractItemModel*& model = m_endpointModels[key];
    if (!model) {
        model = m_endpointModelFactory(device, subDevice, this);
        // A model must not outlive what it shows, nor be handed out for a new object at the
        // same address.
        connect(device, &QObject::destroyed, this, &RdmControl::forgetEndpointModels, Qt::UniqueConnection);
        // When the subdevice is the device itself, the connection above is enough. The unique
        // connection matters because one device takes part in several pairs; it works since the
        // receiver is a member function and not a lambda.
        if (subDevice != device)
            connect(subDevice, &QObject::destroyed, this, &RdmControl::forgetEndpointModels,
                    Qt::UniqueConnection);
    }
    return model;
}

// Resolves the number first. A number that yields no subdevice ends in the null test of the other
// overload, so the answer is null and not an error.
QAbstractItemModel* RdmControl::getRdmEndpointTreeModel(RdmDevice* device, ushort subDevice)
{
    return device ? getRdmEndpointTreeModel(device, device->subDevice(subDevice)) : nullptr;
}

// Runs from the destroyed signal, when only the QObject part of the object is left, so the pointer
// serves as an address to compare and must not be cast back or used.
void RdmControl::forgetEndpointModels(QObject* deviceOrSubDevice)
{
    const void* gone = deviceOrSubDevice;
    // The whole table is walked, because a device is the first half of the keys of all its
    // subdevices: one with a root and three subdevices may lose four models here.
    for (auto it = m_endpointModels.begin(); it != m_endpointModels.end();) {
        if (static_cast<const void*>(it.key().first) == gone ||
            static_cast<const void*>(it.key().second) == gone) {
            delete it.value();
            // erase returns the next entry, which is why the step forward is made only in the
            // other branch.
            it = m_endpointModels.erase(it);
        } else {
            ++it;
        }
    }
}

void RdmControl::clearEndpointModels()
{
    // The table is emptied before the models are deleted, so code that reacts to a deletion and
    // asks for a model finds no pointer to one that is already gone.
    const QList<QAbstractItemModel*> models = m_endpointModels.values();
    m_endpointModels.clear();
    qDeleteAll(models);
}

// ---- tables of devices of every node ----

void RdmControl::requestDefaultInfoAll()
{
    // First part: every node is asked for its tables of devices. The answers come back through
    // processArtTodData, which registers the devices that are still unknown.
    if (m_networkDeviceData) {
        for (const QString& mac : m_networkDeviceData->deviceMacs()) {
            const NetworkDevice* device = m_networkDeviceData->findDevice(mac);
            if (!device)
                continue;
            for (const NetworkPeer* peer : device->peers()) {
                for (const ArtNetDeviceData* data : peer->artNetEntries()) {
                    // One request per poll reply, since a node with many ports describes them in
                    // several replies. The net part is limited to its seven bits and sent apart
                    // from the universes, which carry only the low byte.
                    for (const ArtPollReply& reply : data->replies())
                        emit requestArtTod(outputUniverses(reply), uchar(reply.NetSwitch & 0x7F),
                                           peer->address());
                }
            }
        }
    }
    if (!m_rdmDeviceData)
        return;
    // Second part, only if the preference asks for it: the devices known already. New ones need no
    // mention here, as they are asked when their table arrives.
    if (Preferences::instance()
            ->getPref(QStringLiteral("Rdm"), QStringLiteral("RdmGeneralPref"), QStringLiteral("defaultInfo"))
            .toBool()) {
        const QList<RdmDevice*> devices = m_rdmDeviceData->deviceList();
        for (RdmDevice* device : devices)
            rdmGetDeviceInfo(device, 0, false);
    }
}

QList<quint8> RdmControl::outputUniverses(const ArtPollReply& reply)
{
    QList<quint8> universes;
    // The count is sent as two bytes, while the arrays of a reply hold four ports. A reply with a
    // high byte of 1 and a low byte of 0 claims 256 ports and is read as 4.
    const int ports = qMin(4, (reply.NumPortsHi << 8) | reply.NumPortsLo);
    for (int port = 0; port < ports; ++port) {
        // The top bit of a port type marks an output, and inputs are left out. SubSwitch 2 and
        // SwOut 5 give 0x25; with a net of 1 this is universe 0x0125, put together in the same way
        // as in processArtTodData.
        if (reply.PortTypes[port] & 0x80)
            universes.append(quint8(((reply.SubSwitch & 0x0F) << 4) | (reply.SwOut[port] & 0x0F)));
    }
    return universes;
}

// ---- handed on to the parts ----

void RdmControl::processArtRdm(const ArtRdm& packet, const QHostAddress& sender, ushort)
{
    // The port of the sender plays no part; the decoder works from the packet and the address
    // alone.
    m_decoder->decode(packet, sender);
}

bool RdmControl::checksumOk(const ArtRdm& packet)
{
    return m_decoder->checksumOk(packet);
}

quint16 RdmControl::rdmChecksum(const ArtRdm& packet)
{
    return RdmResponseDecoder::rdmChecksum(packet);
}

QString RdmControl::lengthErrorText(int expected, int received)
{
    return RdmResponseDecoder::lengthErrorText(expected, received);
}

void RdmControl::processUdpRdmMsg(const QStringList& fields, const QHostAddress& sender)
{
    m_textCommands->processUdpRdmMsg(fields, sender);
}

void RdmControl::handleDoubleClearCommand(const QStringList& fields, const QHostAddress& sender)
{
    m_textCommands->handleDoubleClearCommand(fields, sender);
}

void RdmControl::handleGetSetCommand(const QStringList& fields, const QHostAddress& sender)
{
    m_textCommands->handleGetSetCommand(fields, sender);
}

// The unnamed quint8 is accepted for the callers' sake and not passed on.
void RdmControl::buildTextCommandRequest(const QString& data, quint8, const quint8* uid, RdmDevice* device,
                                         ushort subDev, quint8 commandClass, ushort pid)
{
    m_textCommands->buildTextCommandRequest(data, uid, device, subDev, commandClass, pid);
}

void RdmControl::requeryParameter(RdmDevice* device, const ArtRdm& response)
{
    m_requests->requeryParameter(device, response);
}

void RdmControl::reportDeviceLogFailures(const QSet<QString>& failures)
{
    // Reports only what the previous snapshot did not report. A failure present in snapshots 1 and
    // 2, absent in 3 and back in 4 gives a message at 1 and at 4.
    for (const QString& failure : failures) {
        if (!m_deviceLogFailures.contains(failure))
            emit sendRdmErrorMsg(failure, 2);
    }
    // Replaced and not merged, even by an empty set; otherwise a failure that comes back after a
    // good snapshot would stay silent.
    m_deviceLogFailures = failures;
}

// ---- request slots ----

void RdmControl::rdmGetProxiedDevices(RdmDevice* dev, ushort subDev, bool toFront)
{
    // From here on the slots only pass their arguments to the builder in the same order. They
    // return nothing, so a caller does not learn here whether a request was queued; toFront asks
    // for a place ahead of the waiting ones.
    m_requests->rdmGetProxiedDevices(dev, subDev, toFront);
}

void RdmControl::rdmGetProxiedDeviceCount(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetProxiedDeviceCount(dev, subDev, toFront);
}

// Takes no subdevice, unlike most of its neighbours. The keep-alive round uses it when the queued
// mode is chosen, and rdmGetStatusMessages otherwise.
void RdmControl::rdmGetQueuedMessage(RdmDevice* dev, bool toFront)
{
    m_requests->rdmGetQueuedMessage(dev, toFront);
}

void RdmControl::rdmGetStatusMessages(RdmDevice* dev, uchar status, bool toFront)
{
    m_requests->rdmGetStatusMessages(dev, status, toFront);
}

void RdmControl::rdmGetStatusIdDescription(RdmDevice* dev, ushort id, bool toFront)
{
    m_requests->rdmGetStatusIdDescription(dev, id, toFront);
}

// Addresses one device; the snapshot uses it for the devices on the double-clear list and a
// broadcast for everything else.
void RdmControl::rdmSetClearStatusId(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetClearStatusId(dev, subDev, toFront);
}

void RdmControl::rdmGetSupportedParameters(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetSupportedParameters(dev, subDev, toFront);
}

void RdmControl::rdmGetParameterDesciption(ushort pid, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetParameterDesciption(pid, dev, subDev, toFront);
}

void RdmControl::rdmGetDeviceInfo(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetDeviceInfo(dev, subDev, toFront);
}

void RdmControl::rdmGetProductDetailIdList(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetProductDetailIdList(dev, subDev, toFront);
}

void RdmControl::rdmGetDevModelDescr(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetDevModelDescr(dev, subDev, toFront);
}

void RdmControl::rdmGetManLabel(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetManLabel(dev, subDev, toFront);
}

void RdmControl::rdmGetDevLabel(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetDevLabel(dev, subDev, toFront);
}

// The text goes on as it is: this method neither shortens nor encodes it, so that has to happen
// before or after.
void RdmControl::rdmSetDevLabel(const QString& label, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetDevLabel(label, dev, subDev, toFront);
}

void RdmControl::rdmGetFactDef(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetFactDef(dev, subDev, toFront);
}

void RdmControl::rdmSetFactDef(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetFactDef(dev, subDev, toFront);
}

void RdmControl::rdmGetSoftVerLabel(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetSoftVerLabel(dev, subDev, toFront);
}

void RdmControl::rdmGetBootVerId(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetBootVerId(dev, subDev, toFront);
}

void RdmControl::rdmGetBootVerLabel(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetBootVerLabel(dev, subDev, toFront);
}

void RdmControl::rdmGetManufacturerUrl(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetManufacturerUrl(dev, subDev, toFront);
}

void RdmControl::rdmGetProductUrl(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetProductUrl(dev, subDev, toFront);
}

void RdmControl::rdmGetFirmwareUrl(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetFirmwareUrl(dev, subDev, toFront);
}

void RdmControl::rdmGetSerialNumber(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetSerialNumber(dev, subDev, toFront);
}

void RdmControl::rdmGetDmxPers(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetDmxPers(dev, subDev, toFront);
}

void RdmControl::rdmSetDmxPers(uchar pers, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetDmxPers(pers, dev, subDev, toFront);
}

void RdmControl::rdmGetDmxPersDescr(uchar pers, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetDmxPersDescr(pers, dev, subDev, toFront);
}

void RdmControl::rdmGetDmxStartAddr(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetDmxStartAddr(dev, subDev, toFront);
}

// The address is not checked here. DMX addresses run from 1 to 512.
void RdmControl::rdmSetDmxStartAddr(ushort dmx, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetDmxStartAddr(dmx, dev, subDev, toFront);
}

void RdmControl::rdmGetSlotInfo(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetSlotInfo(dev, subDev, toFront);
}

void RdmControl::rdmGetSlotDescription(ushort offset, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetSlotDescription(offset, dev, subDev, toFront);
}

void RdmControl::rdmGetDefaultSlotValue(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetDefaultSlotValue(dev, subDev, toFront);
}

void RdmControl::rdmGetDmxBlockAddr(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetDmxBlockAddr(dev, subDev, toFront);
}

void RdmControl::rdmSetDmxBlockAddr(ushort dmx, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetDmxBlockAddr(dmx, dev, subDev, toFront);
}

void RdmControl::rdmGetDmxFailMode(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetDmxFailMode(dev, subDev, toFront);
}

// Scene, delay, hold and level are four neighbours of the same type, so the compiler does not
// notice a mix-up; the start-up mode below has the same order.
void RdmControl::rdmSetDmxFailMode(ushort scene, ushort delay, ushort hold, ushort lvl, RdmDevice* dev,
                                   ushort subDev, bool toFront)
{
    m_requests->rdmSetDmxFailMode(scene, delay, hold, lvl, dev, subDev, toFront);
}

void RdmControl::rdmGetDmxStartUpMode(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetDmxStartUpMode(dev, subDev, toFront);
}

void RdmControl::rdmSetDmxStartUpMode(ushort scene, ushort delay, ushort hold, ushort lvl, RdmDevice* dev,
                                      ushort subDev, bool toFront)
{
    m_requests->rdmSetDmxStartUpMode(scene, delay, hold, lvl, dev, subDev, toFront);
}

void RdmControl::rdmGetSensDef(uchar sens, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetSensDef(sens, dev, subDev, toFront);
}

void RdmControl::rdmGetSensVal(uchar sens, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetSensVal(sens, dev, subDev, toFront);
}

void RdmControl::rdmSetSensVal(uchar sens, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetSensVal(sens, dev, subDev, toFront);
}

void RdmControl::rdmSetRecordSens(uchar sens, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetRecordSens(sens, dev, subDev, toFront);
}

void RdmControl::rdmGetDimmerInfo(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetDimmerInfo(dev, subDev, toFront);
}

void RdmControl::rdmGetDimmerMinLevel(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetDimmerMinLevel(dev, subDev, toFront);
}

// RDM carries the increasing level, the decreasing level and the on-below choice in one parameter.
// This slot and the next two each name only the field that is to change.
void RdmControl::rdmSetDimmerMinLevelInc(ushort levelInc, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetDimmerMinLevelInc(levelInc, dev, subDev, toFront);
}

void RdmControl::rdmSetDimmerMinLevelDec(ushort levelDec, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetDimmerMinLevelDec(levelDec, dev, subDev, toFront);
}

void RdmControl::rdmSetDimmerMinLevelOnBelow(uchar onBelow, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetDimmerMinLevelOnBelow(onBelow, dev, subDev, toFront);
}

void RdmControl::rdmGetDimmerMaxLevel(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetDimmerMaxLevel(dev, subDev, toFront);
}

void RdmControl::rdmSetDimmerMaxLevel(ushort lvl, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetDimmerMaxLevel(lvl, dev, subDev, toFront);
}

void RdmControl::rdmGetDimmerCurve(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetDimmerCurve(dev, subDev, toFront);
}

void RdmControl::rdmSetDimmerCurve(uchar curve, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetDimmerCurve(curve, dev, subDev, toFront);
}

void RdmControl::rdmGetDimmerCurveDescr(uchar curve, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetDimmerCurveDescr(curve, dev, subDev, toFront);
}

void RdmControl::rdmGetDevHours(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetDevHours(dev, subDev, toFront);
}

void RdmControl::rdmSetDevHours(uint hours, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetDevHours(hours, dev, subDev, toFront);
}

void RdmControl::rdmGetLampHours(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetLampHours(dev, subDev, toFront);
}

void RdmControl::rdmSetLampHours(uint hours, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetLampHours(hours, dev, subDev, toFront);
}

void RdmControl::rdmGetLampStrikes(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetLampStrikes(dev, subDev, toFront);
}

void RdmControl::rdmSetLampStrikes(uint strikes, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetLampStrikes(strikes, dev, subDev, toFront);
}

void RdmControl::rdmGetLampState(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetLampState(dev, subDev, toFront);
}

void RdmControl::rdmSetLampState(Rdm::rdm_lamp_state state, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetLampState(state, dev, subDev, toFront);
}

void RdmControl::rdmGetLampOnMode(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetLampOnMode(dev, subDev, toFront);
}

void RdmControl::rdmSetLampOnMode(Rdm::rdm_lamp_on_mode mode, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetLampOnMode(mode, dev, subDev, toFront);
}

void RdmControl::rdmGetDevPowerCycles(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetDevPowerCycles(dev, subDev, toFront);
}

void RdmControl::rdmSetDevPowerCycles(uint cycles, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetDevPowerCycles(cycles, dev, subDev, toFront);
}

void RdmControl::rdmGetDisplayInvert(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetDisplayInvert(dev, subDev, toFront);
}

void RdmControl::rdmSetDisplayInvert(uchar invert, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetDisplayInvert(invert, dev, subDev, toFront);
}

void RdmControl::rdmGetDisplayLevel(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetDisplayLevel(dev, subDev, toFront);
}

void RdmControl::rdmSetDisplayLevel(uchar lvl, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetDisplayLevel(lvl, dev, subDev, toFront);
}

void RdmControl::rdmGetPanInvert(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetPanInvert(dev, subDev, toFront);
}

void RdmControl::rdmSetPanInvert(bool invert, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetPanInvert(invert, dev, subDev, toFront);
}

void RdmControl::rdmGetTiltInvert(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetTiltInvert(dev, subDev, toFront);
}

void RdmControl::rdmSetTiltInvert(bool invert, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetTiltInvert(invert, dev, subDev, toFront);
}

void RdmControl::rdmGetPanTiltSwap(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetPanTiltSwap(dev, subDev, toFront);
}

void RdmControl::rdmSetPanTiltSwap(bool swap, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetPanTiltSwap(swap, dev, subDev, toFront);
}

void RdmControl::rdmGetRealTimeClock(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetRealTimeClock(dev, subDev, toFront);
}

// The time is passed on as given, with no change of time zone here.
void RdmControl::rdmSetRealTimeClock(const QDateTime& time, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetRealTimeClock(time, dev, subDev, toFront);
}

void RdmControl::rdmGetLockPin(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetLockPin(dev, subDev, toFront);
}

// The PIN in force comes first and the new one second. Both have the same type, so swapped
// arguments compile.
void RdmControl::rdmSetLockPin(ushort currentLock, ushort newLock, RdmDevice* dev, ushort subDev,
                               bool toFront)
{
    m_requests->rdmSetLockPin(currentLock, newLock, dev, subDev, toFront);
}

void RdmControl::rdmGetLockState(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetLockState(dev, subDev, toFront);
}

void RdmControl::rdmSetLockState(ushort pin, uchar lock, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetLockState(pin, lock, dev, subDev, toFront);
}

void RdmControl::rdmGetLockStateDescr(uchar lock, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetLockStateDescr(lock, dev, subDev, toFront);
}

void RdmControl::rdmGetShippingLock(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetShippingLock(dev, subDev, toFront);
}

void RdmControl::rdmSetShippingLock(uchar lock, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetShippingLock(lock, dev, subDev, toFront);
}

void RdmControl::rdmGetDevUnitNumber(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetDevUnitNumber(dev, subDev, toFront);
}

void RdmControl::rdmSetDevUnitNumber(uint number, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetDevUnitNumber(number, dev, subDev, toFront);
}

void RdmControl::rdmGetListInterfaces(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetListInterfaces(dev, subDev, toFront);
}

void RdmControl::rdmGetInterfaceLabel(uint identifier, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetInterfaceLabel(identifier, dev, subDev, toFront);
}

void RdmControl::rdmGetInterfaceHardwareAddressType1(uint identifier, RdmDevice* dev, ushort subDev,
                                                     bool toFront)
{
    m_requests->rdmGetInterfaceHardwareAddressType1(identifier, dev, subDev, toFront);
}

void RdmControl::rdmGetIdentifyDevice(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetIdentifyDevice(dev, subDev, toFront);
}

void RdmControl::rdmSetIdentifyDevice(bool on, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetIdentifyDevice(on, dev, subDev, toFront);
}

void RdmControl::rdmSetResetDevice(uchar reset, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetResetDevice(reset, dev, subDev, toFront);
}

void RdmControl::rdmGetPowerState(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetPowerState(dev, subDev, toFront);
}

void RdmControl::rdmSetPowerState(uchar state, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetPowerState(state, dev, subDev, toFront);
}

void RdmControl::rdmGetPerformSelfTest(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetPerformSelfTest(dev, subDev, toFront);
}

void RdmControl::rdmSetPerformSelfTest(uchar test, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetPerformSelfTest(test, dev, subDev, toFront);
}

// The order is scene, fade up, fade down, wait; again the types give no protection against a swap.
void RdmControl::rdmSetCapturePreset(ushort scene, ushort fadeUp, ushort fadeDown, ushort wait,
                                     RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetCapturePreset(scene, fadeUp, fadeDown, wait, dev, subDev, toFront);
}

void RdmControl::rdmGetIdentifyMode(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetIdentifyMode(dev, subDev, toFront);
}

void RdmControl::rdmSetIdentifyMode(Rdm::rdm_identify_mode mode, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetIdentifyMode(mode, dev, subDev, toFront);
}

void RdmControl::rdmGetPresetInfo(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetPresetInfo(dev, subDev, toFront);
}

void RdmControl::rdmGetIdentifyTimeout(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetIdentifyTimeout(dev, subDev, toFront);
}

void RdmControl::rdmSetIdentifyTimeout(ushort sec, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetIdentifyTimeout(sec, dev, subDev, toFront);
}

void RdmControl::rdmGetEndpointList(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetEndpointList(dev, subDev, toFront);
}

void RdmControl::rdmGetEndpointListChange(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetEndpointListChange(dev, subDev, toFront);
}

// The endpoint slots take two numbers: id is the endpoint and stands before the device, subDev is
// the subdevice and stands after it.
void RdmControl::rdmGetEndpointIdentify(ushort id, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetEndpointIdentify(id, dev, subDev, toFront);
}

void RdmControl::rdmSetEndpointIdentify(ushort id, bool on, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetEndpointIdentify(id, on, dev, subDev, toFront);
}

void RdmControl::rdmGetEndpointToUniverse(ushort id, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetEndpointToUniverse(id, dev, subDev, toFront);
}

// The endpoint comes first, then the universe it is to be patched to; both are ushort.
void RdmControl::rdmSetEndpointToUniverse(ushort id, ushort univ, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetEndpointToUniverse(id, univ, dev, subDev, toFront);
}

void RdmControl::rdmGetEndpointMode(ushort id, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetEndpointMode(id, dev, subDev, toFront);
}

void RdmControl::rdmSetEndpointMode(ushort id, Rdm::rdm_endpoint_mode mode, RdmDevice* dev, ushort subDev,
                                    bool toFront)
{
    m_requests->rdmSetEndpointMode(id, mode, dev, subDev, toFront);
}

void RdmControl::rdmGetEndpointLabel(ushort id, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetEndpointLabel(id, dev, subDev, toFront);
}

void RdmControl::rdmSetEndpointLabel(ushort id, const QString& label, RdmDevice* dev, ushort subDev,
                                     bool toFront)
{
    m_requests->rdmSetEndpointLabel(id, label, dev, subDev, toFront);
}

void RdmControl::rdmGetEndpointRdmTrafficEnable(ushort id, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetEndpointRdmTrafficEnable(id, dev, subDev, toFront);
}

void RdmControl::rdmSetEndpointRdmTrafficEnable(ushort id, bool on, RdmDevice* dev, ushort subDev,
                                                bool toFront)
{
    m_requests->rdmSetEndpointRdmTrafficEnable(id, on, dev, subDev, toFront);
}

void RdmControl::rdmGetEndpointDiscoveryState(ushort id, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetEndpointDiscoveryState(id, dev, subDev, toFront);
}

void RdmControl::rdmSetEndpointDiscoveryState(ushort id, Rdm::rdm_discovery_state state, RdmDevice* dev,
                                              ushort subDev, bool toFront)
{
    m_requests->rdmSetEndpointDiscoveryState(id, state, dev, subDev, toFront);
}

void RdmControl::rdmGetEndpointBackgroundDiscovery(ushort id, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetEndpointBackgroundDiscovery(id, dev, subDev, toFront);
}

void RdmControl::rdmSetEndpointBackgroundDiscovery(ushort id, bool on, RdmDevice* dev, ushort subDev,
                                                   bool toFront)
{
    m_requests->rdmSetEndpointBackgroundDiscovery(id, on, dev, subDev, toFront);
}

void RdmControl::rdmGetEndpointTiming(ushort id, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetEndpointTiming(id, dev, subDev, toFront);
}

void RdmControl::rdmSetEndpointTiming(ushort id, uchar setting, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetEndpointTiming(id, setting, dev, subDev, toFront);
}

void RdmControl::rdmGetEndpointTimingDescr(uchar timing, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetEndpointTimingDescr(timing, dev, subDev, toFront);
}

void RdmControl::rdmGetEndpointDevices(ushort id, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetEndpointDevices(id, dev, subDev, toFront);
}

void RdmControl::rdmGetEndpointDeviceListChange(ushort id, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetEndpointDeviceListChange(id, dev, subDev, toFront);
}

void RdmControl::rdmGetEndpointStartCodeFilterDescr(ushort id, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetEndpointStartCodeFilterDescr(id, dev, subDev, toFront);
}

// For parameters without a slot of their own. pdl travels beside the data and is not derived from
// its size here, so the caller has to supply both.
void RdmControl::rdmGetCustomPid(ushort pid, const QByteArray& data, ushort pdl, RdmDevice* dev,
                                 ushort subDev, bool toFront)
{
    m_requests->rdmGetCustomPid(pid, data, pdl, dev, subDev, toFront);
}

void RdmControl::rdmSetCustomPid(ushort pid, const QByteArray& data, ushort pdl, RdmDevice* dev,
                                 ushort subDev, bool toFront)
{
    m_requests->rdmSetCustomPid(pid, data, pdl, dev, subDev, toFront);
}

void RdmControl::rdmSetRideRororRecallPreset(uchar preset, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetRideRororRecallPreset(preset, dev, subDev, toFront);
}

void RdmControl::rdmGetRideRororPushedButton(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetRideRororPushedButton(dev, subDev, toFront);
}

void RdmControl::rdmGetRideRororCurrentButton(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetRideRororCurrentButton(dev, subDev, toFront);
}

void RdmControl::rdmSetRideRororLedColour(const QByteArray& colours, RdmDevice* dev, ushort subDev,
                                          bool toFront)
{
    m_requests->rdmSetRideRororLedColour(colours, dev, subDev, toFront);
}

void RdmControl::rdmSetRideRororEnableTestMode(bool on, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetRideRororEnableTestMode(on, dev, subDev, toFront);
}

// The upgrade slots file one message each and neither wait nor keep an order. Whoever drives an
// upgrade goes on from the acknowledgements that the constructor connects from the decoder.
void RdmControl::rdmSetRideRororUpgradeApply(uchar type, RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmSetRideRororUpgradeApply(type, dev, subDev, toFront);
}

void RdmControl::rdmSetRideRororUpgradeChecksum(uchar type, ushort crc, RdmDevice* dev, ushort subDev,
                                                bool toFront)
{
    m_requests->rdmSetRideRororUpgradeChecksum(type, crc, dev, subDev, toFront);
}

// One block of the upgrade; offset tells where it belongs, so the caller keeps count of the
// position between blocks.
void RdmControl::rdmSetRideRororUpgradeData(uchar type, uint offset, const QByteArray& data, RdmDevice* dev,
                                            ushort subDev, bool toFront)
{
    m_requests->rdmSetRideRororUpgradeData(type, offset, data, dev, subDev, toFront);
}

void RdmControl::rdmSetRideRororUpgradeStartProcedure(uchar type, uint size, RdmDevice* dev, ushort subDev,
                                                      bool toFront)
{
    m_requests->rdmSetRideRororUpgradeStartProcedure(type, size, dev, subDev, toFront);
}

// Not the same as requestDefaultInfoAll, which covers every node and asks known devices through
// rdmGetDeviceInfo; this one concerns a single device and subdevice.
void RdmControl::rdmGetDefaultInfo(RdmDevice* dev, ushort subDev, bool toFront)
{
    m_requests->rdmGetDefaultInfo(dev, subDev, toFront);
}

void RdmControl::rdmGetDefaultEndpointInfo(ushort id, RdmDevice* dev, ushort subDevId, bool toFront)
{
    m_requests->rdmGetDefaultEndpointInfo(id, dev, subDevId, toFront);
}
