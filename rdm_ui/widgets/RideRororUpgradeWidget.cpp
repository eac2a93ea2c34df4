#include "RideRororUpgradeWidget.h"

#include "Preferences.h"
#include "RdmControl.h"
#include "RdmDevice.h"
#include "RideRororFirmwareFile.h"
#include "ui_RideRororUpgradeWidget.h"

#include <QEvent>
#include <QFileDialog>
#include <QScrollBar>

namespace {
const QString settingsGroup = QStringLiteral("RdmRideRoror");
const QString resetKey = QStringLiteral("ResetAfterUpgrade");
constexpr int BlockSize = 128;
// Progress steps after the data blocks: start, checksum, apply, finished, reset, device info.
constexpr int ProgressSteps = 7;
} // namespace

RideRororUpgradeWidget::RideRororUpgradeWidget(QList<RdmDevice*>* devices, RdmControl* rdmControl,
                                               QString firmwareFile, QWidget* parent)
    : QWidget(parent), ui(new Ui::RideRororUpgradeWidget), m_devices(devices ? devices : &m_noDevices),
      m_rdmControl(rdmControl)
{
    ui->setupUi(this);
    // The firmware file's version text, never read as markup.
    ui->verInfo->setTextFormat(Qt::PlainText);
    m_upgradeTimer.setSingleShot(true);
    m_ackTimer.setSingleShot(true);
    m_ackTimer.setInterval(2000);
    m_dataTimer.setSingleShot(true);
    // Never early: consecutive blocks keep at least the data time-out between them.
    m_dataTimer.setTimerType(Qt::PreciseTimer);
    m_finishedTimer.setSingleShot(true);
    m_rebootTimer.setSingleShot(true);
    reset();
    ui->upgradeButton->setEnabled(false);

    for (const RdmDevice* device : qAsConst(*m_devices))
        ui->uidComboBox->addItem(device->uid());
    ui->uidComboBox->setCurrentIndex(0);
    ui->progressBar->setValue(0);
    ui->resetCheckBox->setChecked(Preferences::instance()->getPref(settingsGroup, resetKey).toBool());
    ui->uidComboBox->setCurrentIndex(0);
    uidSelectionChanged(0);

    if (m_rdmControl) {
        connect(m_rdmControl, &RdmControl::rideRororUpgradeStartProcedureAck, this,
                &RideRororUpgradeWidget::upgradeStartProcedureAck);
        connect(m_rdmControl, &RdmControl::rideRororUpgradeDataAck, this,
                &RideRororUpgradeWidget::upgradeDataAck);
        connect(m_rdmControl, &RdmControl::rideRororUpgradeChecksumAck, this,
                &RideRororUpgradeWidget::upgradeChecksumAck);
        connect(m_rdmControl, &RdmControl::rideRororUpgradeApply, this,
                &RideRororUpgradeWidget::upgradeApplyAck);
    }
    connect(ui->uidComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &RideRororUpgradeWidget::uidSelectionChanged);
    connect(ui->fileButton, &QPushButton::clicked, this, &RideRororUpgradeWidget::fileSelectClicked);
    connect(ui->upgradeButton, &QPushButton::clicked, this, &RideRororUpgradeWidget::startUpgrade);
    connect(ui->allCheckBox, &QCheckBox::clicked, this, &RideRororUpgradeWidget::allCheckBoxClicked);
    connect(ui->resetCheckBox, &QCheckBox::clicked, this, &RideRororUpgradeWidget::resetCheckBoxClicked);
    connect(this, &RideRororUpgradeWidget::sendMessage, this, &RideRororUpgradeWidget::showMessage);
    connect(ui->logEdit->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &RideRororUpgradeWidget::followLog);
    connect(&m_upgradeTimer, &QTimer::timeout, this, &RideRororUpgradeWidget::upgradeTimeOut);
    connect(&m_ackTimer, &QTimer::timeout, this, &RideRororUpgradeWidget::ackTimeOut);
    connect(&m_dataTimer, &QTimer::timeout, this, &RideRororUpgradeWidget::dataTimeOut);
    connect(&m_finishedTimer, &QTimer::timeout, this, &RideRororUpgradeWidget::finishedTimeOut);
    connect(&m_rebootTimer, &QTimer::timeout, this, &RideRororUpgradeWidget::rebootTimeOut);

    if (!firmwareFile.isEmpty()) {
        m_automatic = true;
        m_automaticFile = firmwareFile;
        ui->fileEdit->setText(firmwareFile);
        // Loaded once the event loop runs: the caller connects its log to sendMessage after
        // construction, and a failure closes the host, which must be open by then.
        QTimer::singleShot(0, this, &RideRororUpgradeWidget::startAutomatic);
    }
}

RideRororUpgradeWidget::~RideRororUpgradeWidget() = default;

void RideRororUpgradeWidget::setTimings(int upgradeMs, int ackMs, int finishedMs, int rebootMs)
{
    m_upgradeMs = upgradeMs;
    m_ackTimer.setInterval(ackMs);
    m_finishedMs = finishedMs;
    m_rebootMs = rebootMs;
}

void RideRororUpgradeWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QWidget::changeEvent(event);
}

bool RideRororUpgradeWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (m_closeWhenShown && watched == parentWidget() && event->type() == QEvent::Show) {
        m_closeWhenShown = false;
        QTimer::singleShot(0, parentWidget(), &QWidget::close);
    }
    return QWidget::eventFilter(watched, event);
}

// ---- set-up ----

void RideRororUpgradeWidget::reset()
{
    m_phase = StartProcedure;
    m_dataTimeOut = 100;
    m_upgradeTimer.setInterval(m_upgradeMs);
    ui->progressBar->setValue(0);
    filterDevices();
    ui->uidComboBox->setEnabled(!ui->allCheckBox->isChecked());
}

void RideRororUpgradeWidget::filterDevices()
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
            showMessage(tr("Removed %1 from selected list").arg(device->uid()));
    }
}

void RideRororUpgradeWidget::uidSelectionChanged(int index)
{
    m_selectedIndex = index;
    ui->uidComboBox->setCurrentIndex(index);
    m_selectedDevice = index >= 0 && index < m_devices->size() ? m_devices->at(index) : nullptr;
}

void RideRororUpgradeWidget::allCheckBoxClicked()
{
    ui->uidComboBox->setEnabled(!ui->allCheckBox->isChecked());
}

void RideRororUpgradeWidget::resetCheckBoxClicked()
{
    Preferences::instance()->setPref(settingsGroup, resetKey, ui->resetCheckBox->isChecked());
}

void RideRororUpgradeWidget::showMessage(QString message)
{
    ui->logEdit->append(message);
}

void RideRororUpgradeWidget::followLog(int minimum, int maximum)
{
    Q_UNUSED(minimum)
    // The newest line stays in view while a run goes on (the range grows once a line is laid out).
    ui->logEdit->verticalScrollBar()->setValue(maximum);
}

// ---- the firmware file ----

void RideRororUpgradeWidget::fileSelectClicked()
{
    m_blockCount = 0;
    m_blockCounter = 0;
    m_imageType = 0;
    m_imageLength = 0;
    m_imageCrc = 0;
    const QString fileName = QFileDialog::getOpenFileName(this, tr("Select firmware image"), QString(),
                                                          tr("Firmware Files (*.bin)"));
    loadFile(fileName);
}

void RideRororUpgradeWidget::clearImage()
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
    ui->verInfo->clear();
    ui->upgradeButton->setEnabled(false);
}

void RideRororUpgradeWidget::loadFailed(const QString& message)
{
    // A production test logs what the widget reports: in automatic mode a failed load is reported.
    if (m_automatic)
        emit sendMessage(message);
    else
        showMessage(message);
}

bool RideRororUpgradeWidget::loadFile(const QString& fileName)
{
    ui->fileEdit->setText(fileName);
    // No stale image: whatever was loaded before is gone, and only a good file enables Upgrade.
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
    if (file.softwareVersion() == m_selectedDevice->softwareVersionId())
        showMessage(tr("Equal software version %1").arg(file.softwareVersion()));
    if (!file.readImage()) {
        loadFailed(file.error());
        return false;
    }
    ui->verInfo->setText(tr("Ver. %1").arg(file.softwareVersion()));
    m_fileModelId = file.modelId();
    m_fileSoftwareVersion = file.softwareVersion();
    m_imageType = file.imageType();
    m_imageLength = file.imageLength();
    m_imageCrc = file.crc();
    m_image = file.image();
    m_blockCount = int((qint64(m_imageLength) + BlockSize - 1) / BlockSize);
    ui->upgradeButton->setEnabled(true);
    ui->progressBar->setRange(0, m_blockCount + ProgressSteps);
    ui->progressBar->setValue(0);
    return true;
}

void RideRororUpgradeWidget::startAutomatic()
{
    if (loadFile(m_automaticFile))
        startUpgrade();
    else
        closeHost();
}

// ---- the run ----

QList<RdmDevice*> RideRororUpgradeWidget::listedDevices() const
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

QList<RdmDevice*> RideRororUpgradeWidget::targets() const
{
    QList<RdmDevice*> devices;
    for (RdmDevice* device : listedDevices()) {
        if (m_ackSet.contains(device))
            devices.append(device);
    }
    return devices;
}

QList<RdmDevice*> RideRororUpgradeWidget::runDevices() const
{
    if (m_allMode)
        return listedDevices();
    return m_runDevice ? QList<RdmDevice*>{m_runDevice} : QList<RdmDevice*>{};
}

bool RideRororUpgradeWidget::allAcknowledged() const
{
    for (auto it = m_ackSet.cbegin(); it != m_ackSet.cend(); ++it) {
        if (!it.value())
            return false;
    }
    return true;
}

// An acknowledgement counts in its own phase only, once per request and device, and only from a
// device that still takes part.
bool RideRororUpgradeWidget::acceptAck(Phase phase, RdmDevice* device)
{
    if (!m_running || m_phase != phase)
        return false;
    auto it = m_ackSet.find(device);
    if (it == m_ackSet.end() || it.value())
        return false;
    it.value() = true;
    return true;
}

void RideRororUpgradeWidget::beginPhase(Phase phase, int upgradeMs)
{
    m_upgradeTimer.start(upgradeMs);
    ui->progressBar->setValue(m_blockCounter + m_phase);
    for (auto it = m_ackSet.begin(); it != m_ackSet.end(); ++it)
        it.value() = false;
    m_phase = phase;
}

void RideRororUpgradeWidget::setControlsLocked(bool locked)
{
    ui->fileButton->setEnabled(!locked);
    ui->allCheckBox->setEnabled(!locked);
    ui->uidComboBox->setEnabled(!locked && !ui->allCheckBox->isChecked());
    if (locked)
        ui->upgradeButton->setEnabled(false);
}

void RideRororUpgradeWidget::startUpgrade()
{
    if (m_running || m_image.isEmpty() || !m_rdmControl)
        return;
    m_phase = StartProcedure;
    m_blockCounter = 0;
    m_blockOutstanding = false;
    m_dataTimeOut = 100;
    m_completed.clear();
    m_allMode = ui->allCheckBox->isChecked();
    m_runDevice = m_allMode ? nullptr : m_selectedDevice;

    // One model's firmware never reaches another model, nor a device whose model is not known yet.
    m_ackSet.clear();
    for (RdmDevice* device : runDevices()) {
        if (device->modelId() != m_fileModelId) {
            showMessage(tr("Incorrect modelId expected %1 vs %2").arg(device->modelId()).arg(m_fileModelId));
            continue;
        }
        m_ackSet.insert(device, false);
    }
    if (m_ackSet.isEmpty()) {
        emit sendMessage(tr("No device to upgrade"));
        if (m_automatic)
            closeHost();
        return;
    }

    m_running = true;
    setControlsLocked(true);
    ui->progressBar->setValue(0);
    emit sendMessage(tr("Send start upgrade procedure"));
    beginPhase(StartProcedure, m_upgradeMs);
    for (RdmDevice* device : targets())
        m_rdmControl->rdmSetRideRororUpgradeStartProcedure(m_imageType, m_imageLength, device, 0, true);
    if (m_allMode)
        m_ackTimer.start();
}

void RideRororUpgradeWidget::upgradeStartProcedureAck(ushort timeOut, RdmDevice* device)
{
    if (!acceptAck(StartProcedure, device))
        return;
    // Consecutive requests to one outlet keep its pacing: never faster than the traffic time.
    const uint trafficTime = Preferences::instance()
                                 ->getPref(QStringLiteral("Rdm"), QStringLiteral("RdmTimingPref"),
                                           QStringLiteral("outletTrafficTime"))
                                 .toUInt();
    const quint16 rdmInterval = quint16(qMin<uint>(trafficTime + 20, 0xFFFF));
    showMessage(tr("Start Procedure Ack received timeOut %1").arg(timeOut));
    if (!m_allMode) {
        if (rdmInterval > timeOut) {
            showMessage(
                tr("Data time out set to RDM interval to avoid async packets %1 ms").arg(rdmInterval));
            m_dataTimeOut = rdmInterval;
        } else {
            m_dataTimeOut = timeOut;
        }
    } else {
        const quint16 wanted = qMax<quint16>(rdmInterval, timeOut);
        if (wanted > m_dataTimeOut) {
            showMessage(tr("Data time out set to RDM interval to avoid async packets %1 ms").arg(wanted));
            m_dataTimeOut = wanted;
        }
        if (!allAcknowledged())
            return;
        m_ackTimer.stop();
    }
    startDataPhase();
}

void RideRororUpgradeWidget::startDataPhase()
{
    if (m_ackSet.isEmpty()) {
        finish();
        return;
    }
    beginPhase(Data, m_upgradeMs + m_dataTimeOut);
    showMessage(tr("Start data timer %1 ms").arg(m_dataTimeOut));
    m_dataTimer.start(m_dataTimeOut);
}

void RideRororUpgradeWidget::dataTimeOut()
{
    if (!m_running || m_phase != Data || m_blockOutstanding || m_blockCounter >= m_blockCount)
        return;
    const int offset = m_blockCounter * BlockSize;
    const int size = m_blockCounter + 1 == m_blockCount ? int(m_imageLength) - offset : BlockSize;
    showMessage(tr("Send data block: %1, %2 bytes").arg(m_blockCounter + 1).arg(size));
    const QByteArray block = m_image.mid(offset, size);
    m_blockOutstanding = true;
    for (RdmDevice* device : targets())
        m_rdmControl->rdmSetRideRororUpgradeData(m_imageType, uint(offset), block, device, 0, true);
    if (m_allMode)
        m_ackTimer.start();
}

void RideRororUpgradeWidget::upgradeDataAck(RdmDevice* device)
{
    if (!m_blockOutstanding || !acceptAck(Data, device) || !allAcknowledged())
        return;
    m_ackTimer.stop();
    blockDone();
}

void RideRororUpgradeWidget::blockDone()
{
    m_blockOutstanding = false;
    ++m_blockCounter;
    showMessage(tr("Upgrade Data Ack received %1/%2").arg(m_blockCounter).arg(m_blockCount));
    if (m_blockCounter < m_blockCount)
        startDataPhase();
    else
        startChecksum();
}

void RideRororUpgradeWidget::startChecksum()
{
    if (m_ackSet.isEmpty()) {
        finish();
        return;
    }
    beginPhase(Checksum, m_upgradeMs);
    emit sendMessage(tr("Send upgrade CRC"));
    for (RdmDevice* device : targets())
        m_rdmControl->rdmSetRideRororUpgradeChecksum(m_imageType, m_imageCrc, device, 0, true);
    if (m_allMode)
        m_ackTimer.start();
}

void RideRororUpgradeWidget::upgradeChecksumAck(uchar state, RdmDevice* device)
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
    if (!allAcknowledged())
        return;
    m_ackTimer.stop();
    startApply();
}

void RideRororUpgradeWidget::startApply()
{
    if (m_ackSet.isEmpty()) {
        finish();
        return;
    }
    beginPhase(Apply, m_upgradeMs);
    showMessage(tr("Send upgrade apply"));
    for (RdmDevice* device : targets())
        m_rdmControl->rdmSetRideRororUpgradeApply(m_imageType, device, 0, true);
    if (m_allMode)
        m_ackTimer.start();
}

void RideRororUpgradeWidget::upgradeApplyAck(RdmDevice* device)
{
    if (!acceptAck(Apply, device))
        return;
    m_completed.insert(device);
    if (!allAcknowledged())
        return;
    m_ackTimer.stop();
    emit sendMessage(tr("Upgrade Apply Ack received"));
    finish();
}

void RideRororUpgradeWidget::finish()
{
    if (!m_running || m_phase >= Finished)
        return;
    m_upgradeTimer.stop();
    m_ackTimer.stop();
    m_dataTimer.stop();
    m_blockOutstanding = false;
    m_phase = Finished;
    if (!m_completed.isEmpty())
        showMessage(tr("Upgrade Finished"));
    m_finishedTimer.start(m_finishedMs);
}

void RideRororUpgradeWidget::finishedTimeOut()
{
    if (!m_running || m_phase != Finished)
        return;
    m_phase = Reset;
    showMessage(tr("Rebooting"));
    // Only a device that completed every step is reset; the others are reported for the
    // production log, whatever kept them from completing.
    for (RdmDevice* device : runDevices()) {
        if (m_completed.contains(device)) {
            if (ui->resetCheckBox->isChecked()) {
                m_rdmControl->rdmSetFactDef(device, 0, true);
                showMessage(tr("Factory reset send to %1").arg(device->uid()));
            }
        } else {
            emit sendMessage(tr("%1 NOT correctly upgraded").arg(device->uid()));
        }
    }
    m_upgradeTimer.stop();
    m_rebootTimer.start(m_rebootMs);
}

void RideRororUpgradeWidget::rebootTimeOut()
{
    if (!m_running || m_phase != Reset)
        return;
    m_phase = DeviceInfo;
    showMessage(tr("Retrieving device info"));
    for (RdmDevice* device : runDevices())
        m_rdmControl->rdmGetDeviceInfo(device, 0, false);
    ui->progressBar->setValue(ui->progressBar->maximum());
    m_upgradeTimer.stop();
    m_running = false;
    setControlsLocked(false);
    ui->upgradeButton->setEnabled(false);
    if (m_automatic)
        closeHost();
}

void RideRororUpgradeWidget::upgradeTimeOut()
{
    if (!m_running || m_phase >= Finished)
        return;
    emit sendMessage(tr("ERROR: Upgrade timed out"));
    finish();
}

void RideRororUpgradeWidget::ackTimeOut()
{
    if (!m_running || !m_allMode || m_phase >= Finished)
        return;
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
        showMessage(tr("%1 did not ACK and is removed from upgrage").arg(device->uid()));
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
    case Data:
        if (m_blockOutstanding)
            blockDone();
        break;
    case Checksum:
        startApply();
        break;
    case Apply:
        emit sendMessage(tr("Upgrade Apply Ack received"));
        finish();
        break;
    default:
        break;
    }
}

void RideRororUpgradeWidget::closeHost()
{
    QWidget* host = parentWidget();
    if (!host)
        return;
    if (host->isVisible()) {
        QTimer::singleShot(0, host, &QWidget::close);
        return;
    }
    // Not shown yet: closed as soon as its exec shows it.
    m_closeWhenShown = true;
    host->installEventFilter(this);
}
