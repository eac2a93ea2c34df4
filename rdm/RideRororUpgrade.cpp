/*
 * Drives one firmware upgrade as a timer-driven state machine: loadFile() fills the image,
 * startUpgrade() picks the devices, and acknowledgements move the run through start, data,
 * checksum and apply. The shared state is m_ackSet: its keys are the devices still taking part,
 * its values tell whether they answered the current request, and a phase is left once no value is
 * false. In a run to all devices m_ackTimer drops the silent ones so that the others go on; a
 * single-device run has m_upgradeTimer alone. The run then winds down through finish(),
 * finishedTimeOut() and rebootTimeOut(), the one place that clears m_running.
 */
#include "RideRororUpgrade.h"

#include "Preferences.h"
#include "RdmDevice.h"
#include "RideRororFirmwareFile.h"
#include "RideRororUpgradeSender.h"

namespace {
constexpr int BlockSize = 128;
// Progress steps after the data blocks: start, checksum, apply, finished, reset, device info.
constexpr int ProgressSteps = 7;
} // namespace

// A null list is replaced by the object's own empty one, so the methods can dereference m_devices
// without a check. The sender may be null: startUpgrade() then refuses, and nothing else reaches
// it outside a run.
RideRororUpgrade::RideRororUpgrade(QList<RdmDevice*>* devices, RideRororUpgradeSender* sender,
                                   QObject* parent)
    : QObject(parent), m_devices(devices ? devices : &m_noDevices), m_sender(sender)
{
    m_upgradeTimer.setSingleShot(true);
    m_ackTimer.setSingleShot(true);
    m_ackTimer.setInterval(2000);
    m_dataTimer.setSingleShot(true);
    // Never early: consecutive blocks keep at least the data time-out between them.
    m_dataTimer.setTimerType(Qt::PreciseTimer);
    m_finishedTimer.setSingleShot(true);
    m_rebootTimer.setSingleShot(true);
    connect(&m_upgradeTimer, &QTimer::timeout, this, &RideRororUpgrade::upgradeTimeOut);
    connect(&m_ackTimer, &QTimer::timeout, this, &RideRororUpgrade::ackTimeOut);
    connect(&m_dataTimer, &QTimer::timeout, this, &RideRororUpgrade::dataTimeOut);
    connect(&m_finishedTimer, &QTimer::timeout, this, &RideRororUpgrade::finishedTimeOut);
    connect(&m_rebootTimer, &QTimer::timeout, this, &RideRororUpgrade::rebootTimeOut);
}

RideRororUpgrade::~RideRororUpgrade() = default;

void RideRororUpgrade::setTimings(int upgradeMs, int ackMs, int finishedMs, int rebootMs)
{
    m_upgradeMs = upgradeMs;
    m_ackTimer.setInterval(ackMs);
    m_finishedMs = finishedMs;
    m_rebootMs = rebootMs;
}

// ---- set-up ----

void RideRororUpgrade::reset()
{
    m_phase = StartProcedure;
    m_dataTimeOut = 100;
    m_upgradeTimer.setInterval(m_upgradeMs);
    emit progressChanged(0);
    filterDevices();
}

// Works on a copy, since devices leave the real list during the loop. The removal takes out all
// repeats of a pointer at once, and the examined set keeps a repeated device from being logged
// twice. Null entries are removed silently.
void RideRororUpgrade::filterDevices()
{
    const QList<RdmDevice*> listed = *m_devices;
    QSet<RdmDevice*> examined;
    for (RdmDevice* device : listed) {
        if (examined.contains(device))
            continue;
        examined.insert(device);
        if (device && device->isOwnManufacturer()) {
            m_ackSet.insert(device, false);
            continue;
        }
        m_devices->removeAll(device);
        if (device)
            emit logMessage(tr("Removed %1 from selected list").arg(device->uid()));
    }
}

// The index counts in the list as it is now, so it has to be chosen after reset() has filtered the
// list. The index is kept even when it lies outside, but the device is then null and loadFile()
// refuses.
void RideRororUpgrade::select(int index)
{
    m_selectedIndex = index;
    m_selectedDevice = index >= 0 && index < m_devices->size() ? m_devices->at(index) : nullptr;
}

// ---- the firmware file ----

void RideRororUpgrade::clearImageValues()
{
    m_blockCount = 0;
    m_blockCounter = 0;
    m_imageType = 0;
    m_imageLength = 0;
    m_imageCrc = 0;
}

void RideRororUpgrade::clearImage()
{
    m_blockCount = 0;
    m_blockCounter = 0;
    m_blockOutstanding = false;
    m_fileModelId = 0;
    m_fileSoftwareVersion = 0;
    m_imageType = 0;
    m_imageLength = 0;
    m_imageCrc = 0;
    m_image.clear();
    emit imageChanged();
}

void RideRororUpgrade::loadFailed(const QString& message)
{
    // A production test logs what the upgrade reports: in automatic mode a failed load is reported.
    if (m_automatic)
        emit sendMessage(message);
    else
        emit logMessage(message);
}

// Checks go from cheap to costly: selected device, header, model id, then the image itself. The
// members are filled after the last check, so a refused file leaves the image empty and
// startUpgrade() has nothing to send.
bool RideRororUpgrade::loadFile(const QString& fileName)
{
    // No stale image: whatever was loaded before is gone, and only a good file can be sent.
    clearImage();
    if (!m_selectedDevice) {
        emit sendMessage(tr("No device to upgrade"));
        return false;
    }
    RideRororFirmwareFile file;
    if (!file.readHeader(fileName)) {
        loadFailed(file.error());
        return false;
    }
    if (file.modelId() != m_selectedDevice->modelId()) {
        loadFailed(
            tr("Incorrect modelId expected %1 vs %2").arg(m_selectedDevice->modelId()).arg(file.modelId()));
        return false;
    }
    // An equal version is worth a log line but no refusal: the same firmware can be sent again.
    if (file.softwareVersion() == m_selectedDevice->softwareVersionId())
        emit logMessage(tr("Equal software version %1").arg(file.softwareVersion()));
    if (!file.readImage()) {
        loadFailed(file.error());
        return false;
    }
    m_fileModelId = file.modelId();
    m_fileSoftwareVersion = file.softwareVersion();
    m_imageType = file.imageType();
    m_imageLength = file.imageLength();
    m_imageCrc = file.crc();
    m_image = file.image();
    // Rounds up, so a partly filled last block counts: 300 bytes give (300 + 127) / 128 = 3
    // blocks, and the progress maximum becomes 3 + 7 = 10. The sum is made in 64 bits because a
    // 32-bit length near its limit would wrap.
    m_blockCount = int((qint64(m_imageLength) + BlockSize - 1) / BlockSize);
    m_progressMaximum = m_blockCount + ProgressSteps;
    emit imageChanged();
    emit progressRangeChanged(m_progressMaximum);
    emit progressChanged(0);
    return true;
}

// ---- the run ----

QList<RdmDevice*> RideRororUpgrade::listedDevices() const
{
    QList<RdmDevice*> devices;
    QSet<RdmDevice*> seen;
    for (RdmDevice* device : qAsConst(*m_devices)) {
        if (device && !seen.contains(device)) {
            seen.insert(device);
            devices.append(device);
        }
    }
    return devices;
}

// Walks the list instead of the hash, whose order is arbitrary, so requests go out in list order.
// The result is a copy: m_ackSet may shrink while a caller loops over it.
QList<RdmDevice*> RideRororUpgrade::targets() const
{
    QList<RdmDevice*> devices;
    for (RdmDevice* device : listedDevices()) {
        if (m_ackSet.contains(device))
            devices.append(device);
    }
    return devices;
}

// The devices the run was started for, including those that dropped out on the way. The closing
// steps use this and not targets(), so that a dropped device is still reported and asked for its
// information.
QList<RdmDevice*> RideRororUpgrade::runDevices() const
{
    if (m_allMode)
        return listedDevices();
    return m_runDevice ? QList<RdmDevice*>{m_runDevice} : QList<RdmDevice*>{};
}

// True for an empty set as well. A run whose last device has just been removed therefore moves on
// to the next start method, which finds the set empty and finishes.
bool RideRororUpgrade::allAcknowledged() const
{
    for (auto it = m_ackSet.cbegin(); it != m_ackSet.cend(); ++it) {
        if (!it.value())
            return false;
    }
    return true;
}

// An acknowledgement counts in its own phase only, once per request and device, and only from a
// device that still takes part.
bool RideRororUpgrade::acceptAck(Phase phase, RdmDevice* device)
{
    if (!m_running || m_phase != phase)
        return false;
    auto it = m_ackSet.find(device);
    if (it == m_ackSet.end() || it.value())
        return false;
    it.value() = true;
    return true;
}

// Must run before the requests of the phase go out: it clears the old answers and sets the phase
// acceptAck() compares with, so an earlier call would lose a quick answer. The progress is sent
// before m_phase changes and so counts the phase being left: with 3 blocks the checksum phase
// reports 3 + 1 = 4.
void RideRororUpgrade::beginPhase(Phase phase, int upgradeMs)
{
    m_upgradeTimer.start(upgradeMs);
    emit progressChanged(m_blockCounter + m_phase);
    for (auto it = m_ackSet.begin(); it != m_ackSet.end(); ++it)
        it.value() = false;
    m_phase = phase;
}

bool RideRororUpgrade::startUpgrade(bool allDevices)
{
    // These refusals emit nothing, unlike the one below for an empty device set, which also emits
    // ended().
    if (m_running || m_image.isEmpty() || !m_sender)
        return false;
    m_phase = StartProcedure;
    m_blockCounter = 0;
    m_blockOutstanding = false;
    m_dataTimeOut = 100;
    m_completed.clear();
    m_allMode = allDevices;
    // The device is fixed here, so a later select() does not redirect a run under way.
    m_runDevice = m_allMode ? nullptr : m_selectedDevice;

    // One model's firmware never reaches another model, nor a device whose model is not known yet.
    m_ackSet.clear();
    for (RdmDevice* device : runDevices()) {
        if (device->modelId() != m_fileModelId) {
            emit logMessage(
                tr("Incorrect modelId expected %1 vs %2").arg(device->modelId()).arg(m_fileModelId));
            continue;
        }
        m_ackSet.insert(device, false);
    }
    if (m_ackSet.isEmpty()) {
        emit sendMessage(tr("No device to upgrade"));
        emit ended();
        return false;
    }

    m_running = true;
    emit runningChanged(true);
    emit progressChanged(0);
    emit sendMessage(tr("Send start upgrade procedure"));
    beginPhase(StartProcedure, m_upgradeMs);
    for (RdmDevice* device : targets())
        m_sender->sendStartProcedure(m_imageType, m_imageLength, device);
    // A single-device run starts no ACK timer; its silence is ended by the upgrade time-out of the
    // phase.
    if (m_allMode)
        m_ackTimer.start();
    return true;
}

void RideRororUpgrade::upgradeStartProcedureAck(ushort timeOut, RdmDevice* device)
{
    if (!acceptAck(StartProcedure, device))
        return;
    // Consecutive requests to one outlet keep its pacing: never faster than the traffic time.
    const uint trafficTime = Preferences::instance()
                                 ->getPref(QStringLiteral("Rdm"), QStringLiteral("RdmTimingPref"),
                                           QStringLiteral("outletTrafficTime"))
                                 .toUInt();
    // The pause between blocks is at least the traffic time plus 20 ms, capped to fit 16 bits. A
    // preference of 30 gives 50 ms; one that is not set or not a number reads as 0 and gives 20
    // ms.
    const quint16 rdmInterval = quint16(qMin<uint>(trafficTime + 20, 0xFFFF));
    emit logMessage(tr("Start Procedure Ack received timeOut %1").arg(timeOut));
    // A single device sets the pause outright, even below the initial 100 ms: an interval of 50
    // and an answer of 60 give 60.
    if (!m_allMode) {
        if (rdmInterval > timeOut) {
            emit logMessage(
                tr("Data time out set to RDM interval to avoid async packets %1 ms").arg(rdmInterval));
            m_dataTimeOut = rdmInterval;
        } else {
            m_dataTimeOut = timeOut;
        }
    } else {
        // With several devices the pause can only grow, starting from 100 ms, so the slowest one
        // decides: answers of 80, 250 and 120 with an interval of 50 end at 250.
        const quint16 wanted = qMax<quint16>(rdmInterval, timeOut);
        if (wanted > m_dataTimeOut) {
            emit logMessage(tr("Data time out set to RDM interval to avoid async packets %1 ms").arg(wanted));
            m_dataTimeOut = wanted;
        }
        if (!allAcknowledged())
            return;
        m_ackTimer.stop();
    }
    startDataPhase();
}

// Runs once per block, not once per run: it clears the answers and restarts the upgrade time-out,
// lengthened by the pause that comes before the block is sent.
void RideRororUpgrade::startDataPhase()
{
    if (m_ackSet.isEmpty()) {
        finish();
        return;
    }
    beginPhase(Data, m_upgradeMs + m_dataTimeOut);
    emit logMessage(tr("Start data timer %1 ms").arg(m_dataTimeOut));
    m_dataTimer.start(m_dataTimeOut);
}

void RideRororUpgrade::dataTimeOut()
{
    if (!m_running || m_phase != Data || m_blockOutstanding || m_blockCounter >= m_blockCount)
        return;
    // The last block takes what is left: with 300 bytes, blocks 0 and 1 carry 128 bytes each and
    // block 2 starts at offset 256 with 44.
    const int offset = m_blockCounter * BlockSize;
    const int size = m_blockCounter + 1 == m_blockCount ? int(m_imageLength) - offset : BlockSize;
    emit logMessage(tr("Send data block: %1, %n bytes", nullptr, size).arg(m_blockCounter + 1));
    const QByteArray block = m_image.mid(offset, size);
    // Set before sending, so that an answer arriving at once is counted.
    m_blockOutstanding = true;
    for (RdmDevice* device : targets())
        m_sender->sendData(m_imageType, quint32(offset), block, device);
    if (m_allMode)
        m_ackTimer.start();
}

void RideRororUpgrade::upgradeDataAck(RdmDevice* device)
{
    // The order of the tests matters: without a block on its way, a late or repeated answer must
    // not reach acceptAck(), which would mark the device as done for the next block before that is
    // sent.
    if (!m_blockOutstanding || !acceptAck(Data, device) || !allAcknowledged())
        return;
    m_ackTimer.stop();
    blockDone();
}

// Reached when the last device still taking part has answered, or from ackTimeOut() once the
// silent ones are gone. The counter moves on first, so it equals the number of blocks completed.
void RideRororUpgrade::blockDone()
{
    m_blockOutstanding = false;
    ++m_blockCounter;
    emit logMessage(tr("Upgrade Data Ack received %1/%2").arg(m_blockCounter).arg(m_blockCount));
    if (m_blockCounter < m_blockCount)
        startDataPhase();
    else
        startChecksum();
}

void RideRororUpgrade::startChecksum()
{
    if (m_ackSet.isEmpty()) {
        finish();
        return;
    }
    beginPhase(Checksum, m_upgradeMs);
    emit sendMessage(tr("Send upgrade CRC"));
    for (RdmDevice* device : targets())
        m_sender->sendChecksum(m_imageType, m_imageCrc, device);
    if (m_allMode)
        m_ackTimer.start();
}

void RideRororUpgrade::upgradeChecksumAck(uchar state, RdmDevice* device)
{
    if (!acceptAck(Checksum, device))
        return;
    if (!m_allMode) {
        emit sendMessage(tr("CRC Ack received state: %1").arg(state));
        if (state != 0) {
            // Nothing is applied after a failed check; the upgrade time-out ends the run.
            emit sendMessage(tr("checksum not OK %1").arg(state));
            m_ackSet.remove(device);
            return;
        }
        startApply();
        return;
    }
    emit sendMessage(tr("CRC Ack received state: %1 of %2").arg(state).arg(device->uid()));
    if (state != 0) {
        emit sendMessage(tr("checksum not OK %1 of %2").arg(state).arg(device->uid()));
        m_ackSet.remove(device);
    }
    // A removed device no longer counts here. If it was the last one the others were waiting for,
    // its failure is what moves the run on; if none is left, startApply() finishes the run.
    if (!allAcknowledged())
        return;
    m_ackTimer.stop();
    startApply();
}

void RideRororUpgrade::startApply()
{
    if (m_ackSet.isEmpty()) {
        finish();
        return;
    }
    beginPhase(Apply, m_upgradeMs);
    emit logMessage(tr("Send upgrade apply"));
    for (RdmDevice* device : targets())
        m_sender->sendApply(m_imageType, device);
    if (m_allMode)
        m_ackTimer.start();
}

void RideRororUpgrade::upgradeApplyAck(RdmDevice* device)
{
    if (!acceptAck(Apply, device))
        return;
    // Recorded before waiting for the others: a device that confirmed its apply stays upgraded
    // even if another one never answers.
    m_completed.insert(device);
    if (!allAcknowledged())
        return;
    m_ackTimer.stop();
    emit sendMessage(tr("Upgrade Apply Ack received"));
    finish();
}

void RideRororUpgrade::finish()
{
    // The phase test makes a second call harmless, so the closing timer is not started again and
    // the steps after it run once.
    if (!m_running || m_phase >= Finished)
        return;
    m_upgradeTimer.stop();
    m_ackTimer.stop();
    m_dataTimer.stop();
    m_blockOutstanding = false;
    m_phase = Finished;
    if (!m_completed.isEmpty())
        emit logMessage(tr("Upgrade Finished"));
    m_finishedTimer.start(m_finishedMs);
}

void RideRororUpgrade::finishedTimeOut()
{
    if (!m_running || m_phase != Finished)
        return;
    m_phase = Reset;
    emit logMessage(tr("Rebooting"));
    // Only a device that completed every step is reset; the others are reported for the
    // production log, whatever kept them from completing.
    for (RdmDevice* device : runDevices()) {
        if (m_completed.contains(device)) {
            if (m_resetAfterUpgrade) {
                m_sender->sendFactoryDefaults(device);
                emit logMessage(tr("Factory reset send to %1").arg(device->uid()));
            }
        } else {
            emit sendMessage(tr("%1 NOT correctly upgraded").arg(device->uid()));
        }
    }
    m_upgradeTimer.stop();
    m_rebootTimer.start(m_rebootMs);
}

void RideRororUpgrade::rebootTimeOut()
{
    if (!m_running || m_phase != Reset)
        return;
    m_phase = DeviceInfo;
    emit logMessage(tr("Retrieving device info"));
    for (RdmDevice* device : runDevices())
        m_sender->requestDeviceInfo(device);
    emit progressChanged(m_progressMaximum);
    m_upgradeTimer.stop();
    // Cleared before the signals, so a slot connected to them sees an idle object and may start
    // the next run.
    m_running = false;
    emit runningChanged(false);
    emit ended();
}

// Ends the run whatever phase it hangs in. Devices whose apply was confirmed stay in m_completed;
// finishedTimeOut() reports the rest.
void RideRororUpgrade::upgradeTimeOut()
{
    if (!m_running || m_phase >= Finished)
        return;
    emit sendMessage(tr("ERROR: Upgrade timed out"));
    finish();
}

void RideRororUpgrade::ackTimeOut()
{
    if (!m_running || !m_allMode || m_phase >= Finished)
        return;
    // The silent devices are gathered first and removed afterwards, because the lookup and the
    // removal work on the same set.
    const QList<RdmDevice*> silent = [this] {
        QList<RdmDevice*> devices;
        for (RdmDevice* device : targets()) {
            if (!m_ackSet.value(device))
                devices.append(device);
        }
        return devices;
    }();
    for (RdmDevice* device : silent) {
        m_ackSet.remove(device);
        emit logMessage(tr("%1 did not ACK and is removed from upgrage").arg(device->uid()));
        // The production log names every splitter whose apply was never confirmed.
        if (m_phase == Apply)
            emit sendMessage(tr("Upgrade Apply Ack timed out for %1").arg(device->uid()));
    }
    if (m_ackSet.isEmpty()) {
        finish();
        return;
    }
    // The devices left have acknowledged: they go on as if the silent ones had never been there.
    switch (m_phase) {
    case StartProcedure:
        startDataPhase();
        break;
    // The outstanding test keeps a timer that fires between two blocks from counting a block that
    // was never sent.
    case Data:
        if (m_blockOutstanding)
            blockDone();
        break;
    case Checksum:
        startApply();
        break;
    case Apply:
        finish();
        break;
    default:
        break;
    }
}
