/*
 * Steps through a list of RDM devices to set their DMX start addresses and, if wanted, their unit
 * numbers, while the device in hand identifies itself. Moves go through moveTo, which remembers
 * the device left behind so that its identify can be switched off, and refreshDisplay, which fills
 * the form. Separately, the overrule locks the devices' channels on their node ports and holds
 * them at the slider's level. m_overrule keeps, for each port, the channels covered and those
 * locked from here; only the latter are released when the overrule is unchecked or the window
 * goes.
 */
#include "RdmPatchWidget.h"

#include "NetworkPeer.h"
#include "RdmActionDialogBoxes.h"
#include "RdmControl.h"
#include "RdmDevice.h"
#include "RdmSubDevice.h"
#include "RdmUiResources.h"
#include "ZarbDmxNode.h"
#include "ZarbNode.h"
#include "ui_RdmPatchWidget.h"

#include <QEvent>
#include <QPainter>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionGroupBox>

namespace {
const QString PatchSettingsGroup = QStringLiteral("RdmPatchWidget");
// Marks a device without a start address: it is shown as NA, disables the Patch button and adds no
// channels to the overrule.
constexpr quint16 NoAddress = 0xFFFF;
constexpr quint16 LastPatchChannel = 512;
constexpr quint8 LockCode = 1;
constexpr quint8 ReleaseCode = 2;

// The node takes one code or level per channel, so a single value is spread over a list:
// repeated(3, 1) gives 1, 1, 1.
QList<quint8> repeated(int count, quint8 value)
{
    QList<quint8> values;
    values.reserve(count);
    for (int i = 0; i < count; ++i)
        values.append(value);
    return values;
}
} // namespace

RdmPatchWidget::RdmPatchWidget(QList<RdmDevice*>& devices, RdmControl* rdmControl, QWidget* parent)
    : QWidget(parent), ui(new Ui::RdmPatchWidget), m_devices(devices), m_rdmControl(rdmControl)
{
    // The form's icons are in a resource file of this folder's library.
    registerRdmUiResources();
    ui->setupUi(this);
    // Sends the group box's paint events through eventFilter, which draws the title itself.
    ui->groupBox->installEventFilter(this);
    // Comes before the connections below, so restoring the boxes and the slider does not run their
    // slots, and before collectOverruleChannels, which locks at once if the overrule was saved as
    // checked.
    readSettings();
    collectOverruleChannels();

    connect(ui->patchButton, &QPushButton::clicked, this, &RdmPatchWidget::patchButtonClicked);
    connect(ui->nextButton, &QPushButton::clicked, this, &RdmPatchWidget::nextBuonClicked);
    connect(ui->previousButton, &QPushButton::clicked, this, &RdmPatchWidget::prevButtonClicked);
    connect(ui->closeButton, &QPushButton::clicked, this, &RdmPatchWidget::closeButtonClicked);
    connect(ui->autoIdentifyCheckBox, &QCheckBox::clicked, this, &RdmPatchWidget::doAutoIdentify);
    connect(ui->allCheckBox, &QCheckBox::clicked, this, &RdmPatchWidget::checkAll);
    connect(ui->levelBox, &QGroupBox::toggled, this, &RdmPatchWidget::overRuleToggled);
    connect(ui->levelSlider, &QSlider::valueChanged, this, &RdmPatchWidget::overRuleLevelChanged);
    connect(ui->exPatchedCheckBox, &QCheckBox::clicked, this, &RdmPatchWidget::exclOverRuleClicked);
    connect(ui->fixtureIdCheckBox, &QCheckBox::toggled, this, &RdmPatchWidget::fixtureIdToggled);
    connect(&m_refreshTimer, &QTimer::timeout, this, &RdmPatchWidget::refreshTimedOut);
    // Once a second the address shown is read again, so a change made after patching appears
    // without a move.
    m_refreshTimer.start(1000);

    // Starting before the first device lets nextBuonClicked land on index 0.
    m_index = -1;
    m_current = nullptr;
    m_previous = nullptr;
    if (m_devices.isEmpty())
        closeHost();
    else
        nextBuonClicked();
    ui->dmxStartSpinBox->setFocus();
}

RdmPatchWidget::~RdmPatchWidget()
{
    // Only the channels this window locked are released; other controllers' locks stay.
    releaseOwnLocks();
}

void RdmPatchWidget::openPatchWindow(QList<RdmDevice*>& devices, RdmControl* rdmControl)
{
    RdmActionDialogBoxes::openPatchWindow(devices, rdmControl);
}

// ---- settings ----

void RdmPatchWidget::readSettings()
{
    QSettings settings;
    settings.beginGroup(PatchSettingsGroup);
    // The second arguments apply until something has been saved: identify, fixture numbers and
    // both increments on, "all" and the overrule off, level 25.
    ui->autoIdentifyCheckBox->setChecked(settings.value(QStringLiteral("autoIdentify"), true).toBool());
    ui->autoIncrCheckBox->setChecked(settings.value(QStringLiteral("autoIncrement"), true).toBool());
    ui->allCheckBox->setChecked(settings.value(QStringLiteral("all"), false).toBool());
    ui->levelBox->setChecked(settings.value(QStringLiteral("OverRule"), false).toBool());
    ui->levelSlider->setValue(settings.value(QStringLiteral("OverRuleLevel"), 25).toInt());
    ui->exPatchedCheckBox->setChecked(settings.value(QStringLiteral("exclOverRule"), false).toBool());
    ui->fixtureIdCheckBox->setChecked(settings.value(QStringLiteral("fixtureId"), true).toBool());
    ui->fixtureIdSpinBox->setValue(settings.value(QStringLiteral("fixtureIdNo"), 1).toInt());
    ui->fixtureIdIncrCheckBox->setChecked(settings.value(QStringLiteral("fixtureIdInc"), true).toBool());
    ui->fixtureIdIncrSpinBox->setValue(settings.value(QStringLiteral("fixtureIdIncNo"), 1).toInt());
    settings.endGroup();
}

// Uses the same group and keys as readSettings; a key renamed in one has to be renamed in the
// other, or its value falls back to the default.
void RdmPatchWidget::saveSettings()
{
    QSettings settings;
    settings.beginGroup(PatchSettingsGroup);
    settings.setValue(QStringLiteral("autoIdentify"), ui->autoIdentifyCheckBox->isChecked());
    settings.setValue(QStringLiteral("autoIncrement"), ui->autoIncrCheckBox->isChecked());
    settings.setValue(QStringLiteral("all"), ui->allCheckBox->isChecked());
    settings.setValue(QStringLiteral("OverRule"), ui->levelBox->isChecked());
    settings.setValue(QStringLiteral("OverRuleLevel"), ui->levelSlider->value());
    settings.setValue(QStringLiteral("exclOverRule"), ui->exPatchedCheckBox->isChecked());
    settings.setValue(QStringLiteral("fixtureId"), ui->fixtureIdCheckBox->isChecked());
    settings.setValue(QStringLiteral("fixtureIdNo"), ui->fixtureIdSpinBox->value());
    settings.setValue(QStringLiteral("fixtureIdInc"), ui->fixtureIdIncrCheckBox->isChecked());
    settings.setValue(QStringLiteral("fixtureIdIncNo"), ui->fixtureIdIncrSpinBox->value());
    settings.endGroup();
}

void RdmPatchWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QWidget::changeEvent(event);
}

// ---- moving and showing ----

void RdmPatchWidget::moveTo(int index)
{
    m_index = index;
    // Next on the last device keeps the index, so previous and current become the same device;
    // doAutoIdentify allows for that. An index outside the list leaves no current device, and
    // refreshDisplay then only sets the focus.
    m_previous = m_current;
    m_current = index >= 0 && index < m_devices.size() ? m_devices.at(index) : nullptr;
    refreshDisplay();
}

void RdmPatchWidget::nextBuonClicked()
{
    // Stops at the last device: with three devices, index 1 goes to 2 and 2 stays 2.
    moveTo(qMin(m_index + 1, m_devices.size() - 1));
}

void RdmPatchWidget::prevButtonClicked()
{
    moveTo(qMax(m_index - 1, 0));
}

void RdmPatchWidget::closeButtonClicked()
{
    closeHost();
}

void RdmPatchWidget::closeHost()
{
    // The close waits for the event loop because the constructor can ask for it while the host is
    // still being set up. With the host as context, the call is dropped if the host goes first.
    if (QWidget* host = parentWidget())
        QTimer::singleShot(0, host, &QWidget::close);
}

void RdmPatchWidget::checkAll()
{
    refreshDisplay();
}

void RdmPatchWidget::refreshTimedOut()
{
    showActualAddress();
}

void RdmPatchWidget::refreshDisplay()
{
    if (m_current) {
        // A refresh therefore sends identify again, also after "all" is clicked or after a patch
        // without auto-increment.
        doAutoIdentify();
        const bool all = ui->allCheckBox->isChecked();
        ui->groupBox->setTitle(all ? tr("RDM device : All") : tr("RDM device : %1").arg(m_current->uid()));
        const QString label = m_current->label();
        setWindowTitle(tr("RDM patch - %1").arg(label.isEmpty() ? m_current->uid() : label));
        showActualAddress();
        ui->dmxIncrSpinBox->setEnabled(!all);
        ui->autoIncrCheckBox->setEnabled(!all);
        // The footprint is proposed as the step, so that the next device starts right behind this
        // one.
        ui->dmxIncrSpinBox->setValue(m_current->dmxFootprint());
        if (all) {
            ui->nextButton->setEnabled(false);
            ui->previousButton->setEnabled(false);
        } else {
            ui->nextButton->setEnabled(m_index + 1 < m_devices.size());
            ui->previousButton->setEnabled(m_index > 0);
        }
        ui->patchButton->setEnabled(m_current->dmxStartAddress() != NoAddress);
    }
    ui->dmxStartSpinBox->setFocus();
}

bool RdmPatchWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (!ui || watched != ui->groupBox || event->type() != QEvent::Paint)
        return QWidget::eventFilter(watched, event);
    // The style sizes the title's box from the ink of its text, which for a UID ending in a digit
    // is narrower than the text as drawn: its last digit was cut. The style draws the frame; the
    // title is drawn here in a box as wide as the whole text.
    QGroupBox* box = ui->groupBox;
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.textAlignment = box->alignment();
    // Only the frame is requested, so the style does not draw the title as well.
    option.subControls = QStyle::SC_GroupBoxFrame;
    option.features = box->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
    QPainter painter(box);
    QStyle* style = box->style();
    style->drawComplexControl(QStyle::CC_GroupBox, &option, &painter, box);
    if (!option.text.isEmpty()) {
        // Added after the frame is drawn, just to have the style work out where the title belongs.
        option.subControls |= QStyle::SC_GroupBoxLabel;
        QRect label = style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
        // The box only ever grows: a style width of 70 for a text 66 wide becomes 74, while a
        // style width of 80 stays.
        label.setWidth(qMax(label.width(), box->fontMetrics().horizontalAdvance(option.text) + 8));
        painter.setPen(QPen(box->palette().windowText(), 1));
        style->drawItemText(&painter, label, Qt::TextShowMnemonic | Qt::AlignLeft | int(option.textAlignment),
                            box->palette(), box->isEnabled(), option.text, QPalette::WindowText);
    }
    // Reporting the event as handled keeps the box from painting itself over this.
    return true;
}

void RdmPatchWidget::showActualAddress()
{
    if (!m_current)
        return;
    const quint16 start = m_current->dmxStartAddress();
    ui->actDmxStart->setText(start == NoAddress ? QStringLiteral("NA") : QString::number(start));
}

void RdmPatchWidget::identify(RdmDevice* device, bool on)
{
    // Null is accepted, so doAutoIdentify can pass the previous device on the first move, when
    // there is none.
    if (device && m_rdmControl)
        m_rdmControl->rdmSetIdentifyDevice(on, device, 0, false);
}

void RdmPatchWidget::doAutoIdentify()
{
    const bool on = ui->autoIdentifyCheckBox->isChecked();
    // With "all" checked the devices follow the check box together, so unchecking auto identify
    // switches identify off for the whole list.
    if (ui->allCheckBox->isChecked()) {
        for (RdmDevice* device : qAsConst(m_devices))
            identify(device, on);
        return;
    }
    identify(m_current, on);
    // The device in hand stays identified when it is also the one before it (the last device).
    if (m_previous != m_current)
        identify(m_previous, false);
}

void RdmPatchWidget::patchButtonClicked()
{
    const ushort start = ushort(ui->dmxStartSpinBox->value());
    // With "all" checked the devices get the same start address, and no unit number is sent.
    if (ui->allCheckBox->isChecked()) {
        for (RdmDevice* device : qAsConst(m_devices)) {
            if (device && m_rdmControl)
                m_rdmControl->rdmSetDmxStartAddr(start, device, 0, false);
        }
    } else if (m_current && m_rdmControl) {
        m_rdmControl->rdmSetDmxStartAddr(start, m_current, 0, false);
        if (ui->fixtureIdCheckBox->isChecked())
            m_rdmControl->rdmSetDevUnitNumber(uint(ui->fixtureIdSpinBox->value()), m_current, 0, false);
    }
    // Advanced after sending, so the device just patched has the old number: 5 with a step of 1
    // leaves 6 for the next.
    if (ui->fixtureIdIncrCheckBox->isChecked())
        ui->fixtureIdSpinBox->setValue(ui->fixtureIdSpinBox->value() + ui->fixtureIdIncrSpinBox->value());
    if (ui->autoIncrCheckBox->isChecked()) {
        // Has to come before the move, which replaces the step with the next device's footprint.
        // Start 1 and step 12 propose 13.
        ui->dmxStartSpinBox->setValue(ui->dmxIncrSpinBox->value() + ui->dmxStartSpinBox->value());
        nextBuonClicked();
    } else {
        refreshDisplay();
    }
}

void RdmPatchWidget::fixtureIdToggled(bool on)
{
    ui->fixtureIdSpinBox->setEnabled(on);
    ui->fixtureIdIncrSpinBox->setEnabled(on);
}

// ---- overrule ----

ZarbDmxNode* RdmPatchWidget::dmxNodeOf(const RdmDevice* device)
{
    // A missing link anywhere between device, gateway and node gives null, and the callers then
    // leave the device out of the overrule.
    if (!device)
        return nullptr;
    const NetworkPeer* peer = device->gatewayNode();
    const ZarbNode* node = peer ? peer->node() : nullptr;
    return node ? node->dmxNode() : nullptr;
}

// Finds or creates the entry of a node's outlet and returns only the channels that were not in it
// yet, so devices that overlap share one record of a channel. The pointer handed back through
// entry points into m_overrule and holds only until the list is next changed.
QList<quint16> RdmPatchWidget::addOverruleChannels(ZarbDmxNode* node, quint8 outlet, quint16 start,
                                                   quint16 count, PortChannels** entry)
{
    PortChannels* found = nullptr;
    for (PortChannels& candidate : m_overrule) {
        if (candidate.node == node && candidate.outlet == outlet) {
            found = &candidate;
            break;
        }
    }
    if (!found) {
        m_overrule.append(PortChannels{node, outlet, {}, {}});
        found = &m_overrule.last();
    }
    *entry = found;
    QList<quint16> added;
    // DMX channels count from 1, so neither value names one. The entry exists all the same and can
    // be filled by a later update.
    if (start == NoAddress || start == 0)
        return added;
    // The sum is made in int, so a high start cannot wrap round in 16 bits. Start 510 with count 6
    // adds 510, 511 and 512 and stops there.
    for (int channel = start; channel < int(start) + int(count) && channel <= LastPatchChannel; ++channel) {
        if (!found->channels.contains(quint16(channel))) {
            found->channels.append(quint16(channel));
            added.append(quint16(channel));
        }
    }
    return added;
}

QList<quint16> RdmPatchWidget::overruleChannels(const ZarbDmxNode* node, quint8 outlet) const
{
    for (const PortChannels& entry : m_overrule) {
        if (entry.node == node && entry.outlet == outlet)
            return entry.channels;
    }
    return {};
}

void RdmPatchWidget::collectOverruleChannels()
{
    for (RdmDevice* device : qAsConst(m_devices)) {
        ZarbDmxNode* node = dmxNodeOf(device);
        if (!node)
            continue;
        PortChannels* entry = nullptr;
        addOverruleChannels(node, device->outlet(), device->dmxStartAddress(), device->dmxFootprint(),
                            &entry);
        // A device may be listed twice; the unique connection keeps its updates from arriving
        // twice.
        connect(device, &RdmSubDevice::rdmDeviceUpdated, this, &RdmPatchWidget::rdmDeviceUpdated,
                Qt::UniqueConnection);
    }
    // Has to precede the test below, because overruleActive counts only an enabled box.
    ui->levelBox->setEnabled(true);
    // Overrule only when asked: opening with the box unchecked sends nothing.
    if (overruleActive())
        lockAll();
}

bool RdmPatchWidget::overruleActive() const
{
    return ui->levelBox->isEnabled() && ui->levelBox->isChecked();
}

// A node port takes part only when the outlet is one of the node's ports.
bool RdmPatchWidget::portIndex(const PortChannels& entry, quint8* index) const
{
    // Outlets count from 1 and ports from 0, so outlet 1 is port 0; outlet 0 and those beyond the
    // port count are turned away.
    if (!entry.node || entry.outlet < 1 || entry.outlet > entry.node->portCount())
        return false;
    *index = quint8(entry.outlet - 1);
    return true;
}

void RdmPatchWidget::lockChannels(PortChannels& entry, const QList<quint16>& channels)
{
    quint8 port = 0;
    if (channels.isEmpty() || !portIndex(entry, &port))
        return;
    // Force: checking the overrule is the operator's explicit take-over of these channels.
    entry.node->setChannelLocks(port, repeated(channels.size(), LockCode), channels, 1);
    // Noted without duplicates, so that locking again does not lengthen the list that
    // releaseOwnLocks sends.
    for (quint16 channel : channels) {
        if (!entry.locked.contains(channel))
            entry.locked.append(channel);
    }
}

void RdmPatchWidget::levelChannels(PortChannels& entry, const QList<quint16>& channels)
{
    quint8 port = 0;
    if (channels.isEmpty() || !portIndex(entry, &port))
        return;
    entry.node->setChannelLevels(port, repeated(channels.size(), quint8(ui->levelSlider->value())), channels);
}

void RdmPatchWidget::lockAll()
{
    // Lock first, then level, so that the level goes to channels already held.
    for (PortChannels& entry : m_overrule) {
        lockChannels(entry, entry.channels);
        levelChannels(entry, entry.channels);
    }
}

void RdmPatchWidget::releaseOwnLocks()
{
    for (PortChannels& entry : m_overrule) {
        quint8 port = 0;
        // The last argument is 0 here, so unlike the lock the release is not forced.
        if (!entry.locked.isEmpty() && portIndex(entry, &port))
            entry.node->setChannelLocks(port, repeated(entry.locked.size(), ReleaseCode), entry.locked, 0);
        // Emptied in any case, so the destructor sends nothing more after the operator has already
        // unchecked the overrule.
        entry.locked.clear();
    }
}

void RdmPatchWidget::overRuleToggled(bool on)
{
    if (!ui->levelBox->isEnabled())
        return;
    if (on)
        lockAll();
    else
        releaseOwnLocks();
}

void RdmPatchWidget::overRuleLevelChanged(int level)
{
    // levelChannels reads the slider itself, which already holds the new value when valueChanged
    // is emitted.
    Q_UNUSED(level)
    if (!overruleActive())
        return;
    for (PortChannels& entry : m_overrule)
        levelChannels(entry, entry.channels);
}

void RdmPatchWidget::exclOverRuleClicked()
{
    if (overruleActive())
        lockAll();
}

void RdmPatchWidget::rdmDeviceUpdated(RdmSubDevice* subDevice)
{
    // With this box checked, channels patched later do not join the overrule.
    if (!subDevice || ui->exPatchedCheckBox->isChecked())
        return;
    // A sub-device has its device as parent; for a device itself the cast of the parent fails and
    // the object is used directly. Node and outlet come from the device, address and footprint
    // from the part that was updated.
    auto* device = qobject_cast<RdmDevice*>(subDevice->parent());
    if (!device)
        device = qobject_cast<RdmDevice*>(subDevice);
    ZarbDmxNode* node = dmxNodeOf(device);
    if (!node)
        return;
    PortChannels* entry = nullptr;
    // Channels taken in earlier stay in the entry. A footprint of 12 moved from 1 to 11 finds 11
    // and 12 already there and adds 13 to 22.
    const QList<quint16> added = addOverruleChannels(node, device->outlet(), subDevice->dmxStartAddress(),
                                                     subDevice->dmxFootprint(), &entry);
    // Only what this update added is locked and levelled; an update that adds nothing sends nothing.
    if (!overruleActive() || added.isEmpty())
        return;
    lockChannels(*entry, added);
    levelChannels(*entry, added);
}
