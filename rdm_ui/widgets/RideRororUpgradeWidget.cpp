/*
 * Puts a form around a RideRororUpgrade object, which holds the firmware image and runs the
 * upgrade. Button clicks and selections are passed down to it; its signals come back as log lines,
 * progress, version text and locked or unlocked controls. Acknowledgements from RdmControl go
 * straight to that object, bypassing the form. Given a firmware file at construction, the widget
 * loads it and starts by itself, then closes its parent window when the run ends or the file fails
 * to load.
 */
#include "RideRororUpgradeWidget.h"

#include "Preferences.h"
#include "RdmControl.h"
#include "RdmDevice.h"
#include "RideRororRdmControlSender.h"
#include "RideRororUpgrade.h"
#include "ui_RideRororUpgradeWidget.h"

#include <QEvent>
#include <QFileDialog>
#include <QScrollBar>
#include <QTimer>

namespace {
// The constructor reads the reset choice under this group and key, and resetCheckBoxClicked writes
// it. Changing either string loses track of choices already stored.
const QString UpgradeSettingsGroup = QStringLiteral("RdmRideRoror");
const QString resetKey = QStringLiteral("ResetAfterUpgrade");
} // namespace

// Without an rdmControl there is no sender and no acknowledgement is connected. m_upgrade is built
// from m_sender's pointer, so m_sender must be declared ahead of it in the class.
RideRororUpgradeWidget::RideRororUpgradeWidget(QList<RdmDevice*>* devices, RdmControl* rdmControl,
                                               QString firmwareFile, QWidget* parent)
    : QWidget(parent), ui(new Ui::RideRororUpgradeWidget),
      m_sender(rdmControl ? new RideRororRdmControlSender(rdmControl) : nullptr),
      m_upgrade(new RideRororUpgrade(devices, m_sender.get()))
{
    ui->setupUi(this);
    // The firmware file's version text, never read as markup.
    ui->verInfo->setTextFormat(Qt::PlainText);
    // Passed on as this widget's own signal, which is connected to showMessage further down, so
    // these texts reach both outside listeners and the log. logMessage texts go to the log alone.
    connect(m_upgrade.get(), &RideRororUpgrade::sendMessage, this, &RideRororUpgradeWidget::sendMessage);
    connect(m_upgrade.get(), &RideRororUpgrade::logMessage, this, &RideRororUpgradeWidget::showMessage);
    connect(m_upgrade.get(), &RideRororUpgrade::progressChanged, ui->progressBar, &QProgressBar::setValue);
    connect(m_upgrade.get(), &RideRororUpgrade::progressRangeChanged, ui->progressBar,
            [this](int maximum) { ui->progressBar->setRange(0, maximum); });
    connect(m_upgrade.get(), &RideRororUpgrade::imageChanged, this, &RideRororUpgradeWidget::showImage);
    connect(m_upgrade.get(), &RideRororUpgrade::runningChanged, this, &RideRororUpgradeWidget::showRunning);
    connect(m_upgrade.get(), &RideRororUpgrade::ended, this, &RideRororUpgradeWidget::upgradeEnded);
    // Comes after the connections, so that whatever it signals reaches the form.
    m_upgrade->reset();
    ui->uidComboBox->setEnabled(!ui->allCheckBox->isChecked());
    ui->upgradeButton->setEnabled(false);

    // Items are added in list order, so an index in the box is also the device's index in the
    // list, as uidSelectionChanged relies on.
    for (const RdmDevice* device : qAsConst(*m_upgrade->devices()))
        ui->uidComboBox->addItem(device->uid());
    ui->uidComboBox->setCurrentIndex(0);
    ui->progressBar->setValue(0);
    ui->resetCheckBox->setChecked(Preferences::instance()->getPref(UpgradeSettingsGroup, resetKey).toBool());
    // The upgrade reads the box when its reset step comes, however the box was set.
    m_upgrade->setResetAfterUpgrade(ui->resetCheckBox->isChecked());
    connect(ui->resetCheckBox, &QCheckBox::toggled, m_upgrade.get(), &RideRororUpgrade::setResetAfterUpgrade);
    ui->uidComboBox->setCurrentIndex(0);
    // Called directly because the box's index signal is connected only further down; without this
    // the upgrade would not be told of the first selection.
    uidSelectionChanged(0);

    if (rdmControl) {
        connect(rdmControl, &RdmControl::rideRororUpgradeStartProcedureAck, m_upgrade.get(),
                &RideRororUpgrade::upgradeStartProcedureAck);
        connect(rdmControl, &RdmControl::rideRororUpgradeDataAck, m_upgrade.get(),
                &RideRororUpgrade::upgradeDataAck);
        connect(rdmControl, &RdmControl::rideRororUpgradeChecksumAck, m_upgrade.get(),
                &RideRororUpgrade::upgradeChecksumAck);
        connect(rdmControl, &RdmControl::rideRororUpgradeApply, m_upgrade.get(),
                &RideRororUpgrade::upgradeApplyAck);
    }
    connect(ui->uidComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &RideRororUpgradeWidget::uidSelectionChanged);
    connect(ui->fileButton, &QPushButton::clicked, this, &RideRororUpgradeWidget::fileSelectClicked);
    connect(ui->upgradeButton, &QPushButton::clicked, this, &RideRororUpgradeWidget::startUpgrade);
    connect(ui->allCheckBox, &QCheckBox::clicked, this, &RideRororUpgradeWidget::allCheckBoxClicked);
    // clicked fires for the operator's action only, unlike toggled, so restoring the stored choice
    // above does not write it back.
    connect(ui->resetCheckBox, &QCheckBox::clicked, this, &RideRororUpgradeWidget::resetCheckBoxClicked);
    connect(this, &RideRororUpgradeWidget::sendMessage, this, &RideRororUpgradeWidget::showMessage);
    connect(ui->logEdit->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &RideRororUpgradeWidget::followLog);

    if (!firmwareFile.isEmpty()) {
        m_upgrade->setAutomatic(true);
        m_automaticFile = firmwareFile;
        ui->fileEdit->setText(firmwareFile);
        // Loaded once the event loop runs: the caller connects its log to sendMessage after
        // construction, and a failure closes the host, which must be open by then.
        QTimer::singleShot(0, this, &RideRororUpgradeWidget::startAutomatic);
    }
}

// Defaulted here, where the held classes are complete types, which smart pointers need in order to
// delete them.
RideRororUpgradeWidget::~RideRororUpgradeWidget() = default;

void RideRororUpgradeWidget::setTimings(int upgradeMs, int ackMs, int finishedMs, int rebootMs)
{
    m_upgrade->setTimings(upgradeMs, ackMs, finishedMs, rebootMs);
}

// This and the queries below read from m_upgrade; the widget keeps no copy of the run's state that
// could fall out of step.
int RideRororUpgradeWidget::phase() const
{
    return m_upgrade->phase();
}

bool RideRororUpgradeWidget::isRunning() const
{
    return m_upgrade->isRunning();
}

quint16 RideRororUpgradeWidget::dataTimeOutMs() const
{
    return m_upgrade->dataTimeOutMs();
}

int RideRororUpgradeWidget::blockCount() const
{
    return m_upgrade->blockCount();
}

int RideRororUpgradeWidget::blockCounter() const
{
    return m_upgrade->blockCounter();
}

int RideRororUpgradeWidget::imageSize() const
{
    return m_upgrade->imageSize();
}

RdmDevice* RideRororUpgradeWidget::selectedDevice() const
{
    return m_upgrade->selectedDevice();
}

bool RideRororUpgradeWidget::isUpgraded(RdmDevice* device) const
{
    return m_upgrade->isUpgraded(device);
}

void RideRororUpgradeWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QWidget::changeEvent(event);
}

// Watches the parent for its Show event after closeHost found it hidden. The flag is cleared
// first, so a later show does not close it again. Closing is queued because the filter runs before
// the host has handled the event, which is still passed on to it.
bool RideRororUpgradeWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (m_closeWhenShown && watched == parentWidget() && event->type() == QEvent::Show) {
        m_closeWhenShown = false;
        QTimer::singleShot(0, parentWidget(), &QWidget::close);
    }
    return QWidget::eventFilter(watched, event);
}

void RideRororUpgradeWidget::uidSelectionChanged(int index)
{
    m_upgrade->select(index);
    // Has no effect when the box made the change, since setting the current index again emits no
    // signal; it matters for direct calls.
    ui->uidComboBox->setCurrentIndex(index);
}

void RideRororUpgradeWidget::allCheckBoxClicked()
{
    ui->uidComboBox->setEnabled(!ui->allCheckBox->isChecked());
}

void RideRororUpgradeWidget::resetCheckBoxClicked()
{
    Preferences::instance()->setPref(UpgradeSettingsGroup, resetKey, ui->resetCheckBox->isChecked());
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

void RideRororUpgradeWidget::fileSelectClicked()
{
    // The old image's values are dropped before the dialog opens, so cancelling does not keep
    // them. A cancelled dialog returns an empty name, which goes through loadFile and empties the
    // file field.
    m_upgrade->clearImageValues();
    const QString fileName = QFileDialog::getOpenFileName(this, tr("Select firmware image"), QString(),
                                                          tr("Firmware Files (*.bin)"));
    loadFile(fileName);
}

bool RideRororUpgradeWidget::loadFile(const QString& fileName)
{
    ui->fileEdit->setText(fileName);
    return m_upgrade->loadFile(fileName);
}

// An image size above 0 is the sign that a file is loaded; the Upgrade button is enabled nowhere
// else.
void RideRororUpgradeWidget::showImage()
{
    const bool loaded = m_upgrade->imageSize() > 0;
    if (loaded)
        ui->verInfo->setText(tr("Ver. %1").arg(m_upgrade->softwareVersion()));
    else
        ui->verInfo->clear();
    ui->upgradeButton->setEnabled(loaded);
}

void RideRororUpgradeWidget::startAutomatic()
{
    if (loadFile(m_automaticFile))
        startUpgrade();
    else
        closeHost();
}

void RideRororUpgradeWidget::startUpgrade()
{
    m_upgrade->startUpgrade(ui->allCheckBox->isChecked());
}

// Unlocking leaves the Upgrade button alone, and the device box comes back only if "all" is not
// ticked. The reset box is never locked, as its changes still reach the upgrade during a run.
void RideRororUpgradeWidget::setControlsLocked(bool locked)
{
    ui->fileButton->setEnabled(!locked);
    ui->allCheckBox->setEnabled(!locked);
    ui->uidComboBox->setEnabled(!locked && !ui->allCheckBox->isChecked());
    if (locked)
        ui->upgradeButton->setEnabled(false);
}

void RideRororUpgradeWidget::showRunning(bool running)
{
    setControlsLocked(running);
    // Over: Upgrade waits for the next file.
    if (!running)
        ui->upgradeButton->setEnabled(false);
}

// After a run started by hand the window stays open, so the log can be read and another file
// chosen.
void RideRororUpgradeWidget::upgradeEnded()
{
    if (m_upgrade->isAutomatic())
        closeHost();
}

// Closes the parent window, whether or not it is on screen yet; without a parent it does nothing.
void RideRororUpgradeWidget::closeHost()
{
    QWidget* host = parentWidget();
    if (!host)
        return;
    if (host->isVisible()) {
        // Queued so that the signal handler that led here finishes before the window closes. With
        // the host as context, the call is dropped if the host is destroyed first.
        QTimer::singleShot(0, host, &QWidget::close);
        return;
    }
    // Not shown yet: closed as soon as its exec shows it.
    m_closeWhenShown = true;
    // Lets eventFilter see the host's Show event and do the closing then.
    host->installEventFilter(this);
}
