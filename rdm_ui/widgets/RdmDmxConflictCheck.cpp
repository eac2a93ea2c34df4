/*
 * Finds RDM devices whose DMX channels overlap within a universe and hands them to the patch
 * window. A check first enters the channels of each device and its sub-devices into a map per
 * universe, then walks each map in channel order, where a channel listed twice is a conflict. The
 * devices found are kept as guarded pointers until the next check or until the registry is
 * cleared. The registry and the control come from the constructor or, failing that, from the pair
 * set by install.
 */
#include "RdmDmxConflictCheck.h"

#include "RdmControl.h"
#include "RdmDevice.h"
#include "RdmDeviceData.h"
#include "RdmPatchWidget.h"
#include "RdmSubDevice.h"
#include "ui_RdmDmxConflictCheck.h"

#include <QEvent>

namespace {
// A QPointer turns null when the registry is destroyed, so later calls see no registry instead of
// a dangling pointer.
QPointer<RdmDeviceData>& installedRegistry()
{
    static QPointer<RdmDeviceData> registry;
    return registry;
}

QPointer<RdmControl>& installedControl()
{
    static QPointer<RdmControl> control;
    return control;
}

constexpr int LastChannel = 512;
} // namespace

RdmDmxConflictCheck::RdmDmxConflictCheck(QWidget* parent) : RdmDmxConflictCheck(nullptr, nullptr, parent) {}

RdmDmxConflictCheck::RdmDmxConflictCheck(RdmDeviceData* registry, RdmControl* rdmControl, QWidget* parent)
    : QWidget(parent), ui(new Ui::RdmDmxConflictCheck), m_registry(registry), m_rdmControl(rdmControl)
{
    ui->setupUi(this);
    // Names the device being checked, never read as markup.
    ui->statusLabel->setTextFormat(Qt::PlainText);
    setWindowTitle(tr("RDM - DMX Conflict checker"));
    // Fixes the label at the width its text needs at this moment, so the layout can neither
    // stretch nor squeeze it.
    ui->label->setFixedWidth(ui->label->sizeHint().width());
    // The parameter hides the method of the same name, so this-> is needed to reach the fallback
    // to the installed registry.
    const RdmDeviceData* devices = this->registry();
    ui->progressBar->setMaximum(devices ? devices->deviceList().size() : 0);
    ui->progressBar->setValue(0);
    watchRegistry();
    connect(ui->checkButton, &QPushButton::clicked, this, &RdmDmxConflictCheck::startConflictCheck);
    connect(ui->resolveButton, &QPushButton::clicked, this, &RdmDmxConflictCheck::resolveDuplicates);
}

RdmDmxConflictCheck::~RdmDmxConflictCheck() = default;

void RdmDmxConflictCheck::install(RdmDeviceData* registry, RdmControl* rdmControl)
{
    installedRegistry() = registry;
    installedControl() = rdmControl;
}

RdmDeviceData* RdmDmxConflictCheck::registry() const
{
    // Decided on each call, so a registry installed after this window was built is still picked
    // up.
    return m_registry ? m_registry : installedRegistry().data();
}

RdmControl* RdmDmxConflictCheck::rdmControl() const
{
    return m_rdmControl ? m_rdmControl : installedControl().data();
}

void RdmDmxConflictCheck::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        setWindowTitle(tr("RDM - DMX Conflict checker"));
    }
    QWidget::changeEvent(event);
}

QList<RdmDevice*> RdmDmxConflictCheck::conflictingDevices() const
{
    QList<RdmDevice*> devices;
    for (const QPointer<RdmDevice>& device : m_conflicts) {
        // Devices deleted since the check have become null and are left out.
        if (device)
            devices.append(device.data());
    }
    return devices;
}

void RdmDmxConflictCheck::log(const QString& line)
{
    ui->logEdit->append(line);
}

void RdmDmxConflictCheck::registryCleared()
{
    // The devices are gone: nothing is left to resolve.
    m_conflicts.clear();
    ui->resolveButton->setEnabled(false);
}

void RdmDmxConflictCheck::watchRegistry()
{
    RdmDeviceData* devices = registry();
    // Keeps the signal from being connected twice, as this runs in the constructor and again
    // before each check.
    if (!devices || m_watchedRegistry == devices)
        return;
    if (m_watchedRegistry)
        disconnect(m_watchedRegistry, &RdmDeviceData::rdmDeviceDataCleared, this,
                   &RdmDmxConflictCheck::registryCleared);
    m_watchedRegistry = devices;
    connect(devices, &RdmDeviceData::rdmDeviceDataCleared, this, &RdmDmxConflictCheck::registryCleared);
}

void RdmDmxConflictCheck::startConflictCheck()
{
    watchRegistry();
    RdmDeviceData* devices = registry();
    const QList<RdmDevice*> listed = devices ? devices->deviceList() : QList<RdmDevice*>();
    m_occupancy.clear();
    ui->resolveButton->setEnabled(false);
    ui->checkButton->setEnabled(false);
    m_conflicts.clear();
    ui->logEdit->clear();
    ui->progressBar->setValue(0);
    // One step per device for now; enterDevice adds one more for each universe it meets, to cover
    // the analysis that follows.
    ui->progressBar->setMaximum(listed.size());
    log(tr("Start check"));

    for (RdmDevice* device : listed) {
        if (!device)
            continue;
        const quint16 universe = device->universe();
        const QString uid = device->uid();
        for (const quint16 number : device->subDeviceNumbers())
            enterDevice(device, universe, uid, number);
        // Number 0 is the root device, entered after its sub-devices.
        enterDevice(device, universe, uid, 0);
        ui->statusLabel->setText(tr("Checking %1").arg(uid));
        ui->progressBar->setValue(ui->progressBar->value() + 1);
    }
    for (auto it = m_occupancy.cbegin(); it != m_occupancy.cend(); ++it) {
        analyse(it.key(), it.value());
        ui->progressBar->setValue(ui->progressBar->value() + 1);
    }
    if (!m_conflicts.isEmpty())
        log(tr("Found %n conflicting UIDs", nullptr, m_conflicts.size()));
    ui->statusLabel->clear();
    log(tr("Finished"));
    ui->resolveButton->setEnabled(!m_conflicts.isEmpty());
    ui->checkButton->setEnabled(true);
}

void RdmDmxConflictCheck::enterDevice(RdmDevice* device, quint16 universe, const QString& uid,
                                      quint16 subDeviceNumber)
{
    const RdmSubDevice* sub = device->subDevice(subDeviceNumber);
    if (!sub)
        return;
    const int start = sub->dmxStartAddress();
    const int footprint = sub->dmxFootprint();
    // Such a sub-device occupies no valid channel and cannot conflict. It also keeps channel 0 out
    // of the map, which analyse relies on.
    if (start == 0 || start > LastChannel || footprint == 0)
        return;
    // The last channel used is start + footprint - 1. Start 500 with footprint 13 ends at 512 and
    // fits; footprint 14 ends at 513 and is logged.
    if (start + footprint > LastChannel + 1)
        log(tr("%1, sub device %2 exceeds the border of 512                          channels")
                .arg(uid)
                .arg(subDeviceNumber));
    if (!m_occupancy.contains(universe)) {
        m_occupancy.insert(universe, {});
        ui->progressBar->setMaximum(ui->progressBar->maximum() + 1);
    }
    QMultiMap<quint16, QString>& channels = m_occupancy[universe];
    // Channels past 512 take part too: two devices running over the border conflict there.
    for (int channel = start; channel < start + footprint; ++channel)
        channels.insert(quint16(channel), uid);
}

void RdmDmxConflictCheck::analyse(quint16 universe, const QMultiMap<quint16, QString>& channels)
{
    // No entry has channel 0, so the first one cannot match this starting value.
    quint16 previousChannel = 0;
    QString previousUid;
    RdmDeviceData* devices = registry();
    for (auto it = channels.cbegin(); it != channels.cend(); ++it) {
        // The map is sorted by channel, so entries of one channel are neighbours and comparing
        // with the previous one is enough. Three devices on channel 10 give two log lines, yet all
        // three are collected.
        if (it.key() == previousChannel) {
            log(tr("%1 conflicts with %2 : Univ %3 - Ch %4")
                    .arg(previousUid, it.value())
                    .arg(universe)
                    .arg(it.key()));
            if (devices) {
                addConflict(devices->device(previousUid));
                addConflict(devices->device(it.value()));
            }
        }
        previousChannel = it.key();
        previousUid = it.value();
    }
}

void RdmDmxConflictCheck::addConflict(RdmDevice* device)
{
    if (!device)
        return;
    // Two devices sharing ten channels are reported ten times, so each is stored once here. This
    // keeps the count of conflicting UIDs right.
    for (const QPointer<RdmDevice>& known : qAsConst(m_conflicts)) {
        if (known == device)
            return;
    }
    m_conflicts.append(device);
}

void RdmDmxConflictCheck::resolveDuplicates()
{
    QList<RdmDevice*> devices = conflictingDevices();
    RdmPatchWidget::openPatchWindow(devices, rdmControl());
}
