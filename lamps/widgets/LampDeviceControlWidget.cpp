/*
 * Puts one fader strip per channel kind on category tabs and connects the strips to the channel
 * control model m_control, which does the talking to the nodes. addLampDevice creates the strips,
 * keyed in m_sliders by name index, and registers each patched slot with both the strip and the
 * model under that key. Operator actions arrive as strip signals, are turned by stripOf into the
 * model's strip number and passed on; levels come back through stripLevels to showStripLevels. The
 * mapper and the categories must be set before fixtures are added, and startLockCheck comes after
 * the last fixture.
 */
#include "LampDeviceControlWidget.h"

#include "ui_LampDeviceControlWidget.h"

#include "ChannelItem.h"
#include "ChannelItemSlider.h"
#include "LampDevice.h"
#include "LampPatchChannel.h"
#include "LampType.h"
#include "NodePatchMapper.h"

#include <QDebug>
#include <QMessageBox>
#include <QStringList>

#include <map>
#include <set>

// Both waits are handed to the model in the constructor, so a change affects panels made later,
// not one that already exists.
int LampDeviceControlWidget::lockCheckWaitMs = 5000;
int LampDeviceControlWidget::requestWaitMs = 3000;

namespace {
// True means that the locks are forced. Any result other than Yes counts as a refusal.
bool defaultForceQuestion(QWidget* parent)
{
    QMessageBox box(QMessageBox::Question, QString(),
                    LampDeviceControlWidget::tr("Some channels are locked by another OrviNet Monitor"),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setInformativeText(LampDeviceControlWidget::tr("Do you want use force locking?"));
    // Pressing Enter accepts forcing.
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}
} // namespace

LampDeviceControlWidget::LampDeviceControlWidget(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::LampDeviceControlWidget>()),
      m_forceQuestion(&defaultForceQuestion)
{
    // Qt needs this explicit registration when the resources are linked in from a static library.
    // It comes before setupUi, so that icons named in the form can be found.
    Q_INIT_RESOURCE(lamp_icons);
    Q_INIT_RESOURCE(resources);
    m_ui->setupUi(this);
    m_ui->idleLabel->hide();
    m_control.setWaits(lockCheckWaitMs, requestWaitMs);
    // The question goes through askForce and not directly to m_forceQuestion, so a question set
    // later with setForceQuestion is the one that gets asked.
    m_control.setForceQuestion([this] { return askForce(); });
    connect(&m_control, &LampChannelControl::lockCheckDone, this, &LampDeviceControlWidget::lockCheckDone);
    // The timeout ends the busy cursor and nothing else; the tabs stay disabled as startLockCheck
    // left them unless lockCheckDone reports them usable.
    connect(&m_control, &LampChannelControl::lockCheckTimedOut, this, [this] { setBusy(false); });
    connect(&m_control, &LampChannelControl::lockStarting, this, &LampDeviceControlWidget::updateIdleNote);
    connect(&m_control, &LampChannelControl::stripLevels, this, &LampDeviceControlWidget::showStripLevels);
    // Close acts on the widget that holds the panel, not on the panel itself.
    if (parent)
        connect(m_ui->closeButton, &QPushButton::clicked, parent, &QWidget::close);
    connect(m_ui->lockButton, &QPushButton::clicked, this, &LampDeviceControlWidget::lockAll);
    connect(m_ui->releaseButton, &QPushButton::clicked, this, &LampDeviceControlWidget::releaseAll);
}

LampDeviceControlWidget::~LampDeviceControlWidget()
{
    // The model (a member) ends its running batch before the strips go.
    setBusy(false);
}

void LampDeviceControlWidget::setNodePatchMapper(NodePatchMapper* mapper)
{
    // Drops the links from the old mapper to this panel, so its removals no longer reach the
    // strips. m_mapper is a QPointer and reads as null if the old mapper has already been deleted.
    // A null mapper is accepted and just detaches the panel.
    if (m_mapper)
        disconnect(m_mapper, nullptr, this, nullptr);
    m_mapper = mapper;
    m_control.setNodePatchMapper(mapper);
    // A fixture may leave while the panel is open: its channels go from every strip first.
    if (mapper)
        connect(mapper, &NodePatchMapper::lampPatchChannelAboutToBeRemoved, this,
                &LampDeviceControlWidget::channelAboutToBeRemoved);
}

// Expects the category in lower case, as addStrips passes it. Any other name, the empty one
// included, gives null, and the caller then keeps the strip hidden.
QHBoxLayout* LampDeviceControlWidget::tabLayout(const QString& category) const
{
    if (category == QLatin1String("intensity"))
        return m_ui->intensityStripsLayout;
    if (category == QLatin1String("position"))
        return m_ui->positionStripsLayout;
    if (category == QLatin1String("colour"))
        return m_ui->colourStripsLayout;
    if (category == QLatin1String("beam"))
        return m_ui->beamStripsLayout;
    if (category == QLatin1String("control"))
        return m_ui->controlStripsLayout;
    return nullptr;
}

void LampDeviceControlWidget::addLampDevice(const LampDevice* device)
{
    if (!device)
        return;
    // Looks at the added fixture itself, not at its parts; updateIdleNote later names the id to
    // the operator.
    if (!device->isPatched())
        m_unpatchedIds << device->id();
    addStrips(device);
}

void LampDeviceControlWidget::addStrips(const LampDevice* device)
{
    // Parts come first, so their strips are created, and placed on the tabs, before those of the
    // fixture that holds them.
    for (const auto& sub : device->subDevices())
        addStrips(sub.second.get());
    if (!device->patchChannels() || !device->type())
        return;
    // One item per master channel number, in that order.
    std::map<int, const ChannelItem*> items;
    // The map sorts by master channel: items with numbers 3, 1 and 2 are visited as 1, 2, 3.
    // emplace keeps the first item of a number and ignores later ones with the same number.
    for (const auto& entry : device->type()->channelItems())
        items.emplace(entry.second->masterChannel(), entry.second.get());
    for (const auto& entry : items) {
        const ChannelItem* item = entry.second;
        const int strip = item->nameIndex();
        // Fixtures whose items share a name index share one strip, so one fader can move several
        // fixtures. operator[] inserts a null entry for a new index, and the reference lets the
        // new widget be stored in it. The reference holds only until the next insertion into
        // m_sliders, so nothing below may insert there while slider is in use.
        ChannelItemSlider*& slider = m_sliders[strip];
        if (!slider) {
            slider = new ChannelItemSlider(this);
            connect(slider, &ChannelItemSlider::lockSlider, this, &LampDeviceControlWidget::lockSlider);
            connect(slider, &ChannelItemSlider::releaseSlider, this, &LampDeviceControlWidget::releaseSlider);
            connect(slider, &ChannelItemSlider::valueChanged, this, &LampDeviceControlWidget::valueChanged);
            slider->setTitle(item->semantic());
            m_control.addStrip(strip, item->semantic());
            // A reverse lookup from index to name. Without a category table, or with an index it
            // does not hold, the name is empty and the strip stays hidden. This is decided once,
            // when the strip is created, so the table has to be set before the first fixture.
            const QString category =
                m_categories ? m_categories->key(item->categoryIndex()).toLower() : QString();
            if (QHBoxLayout* layout = tabLayout(category))
                layout->addWidget(slider);
            else
                slider->hide(); // of another category: kept, not shown
        }
        const auto channels = device->patchChannels()->find(item);
        // An item without patched slots still has its strip, but adds nothing to drive.
        if (channels == device->patchChannels()->end())
            continue;
        for (const auto& channel : channels->second) {
            slider->addChannel(channel.get());
            m_control.addChannel(strip, channel.get());
        }
    }
}

LampChannelControl::Strip LampDeviceControlWidget::stripOf(ChannelItemSlider* slider) const
{
    // An empty result means all strips to the model, which is how lockAll, releaseAll and the
    // overloads without argument work.
    if (!slider)
        return std::nullopt;
    // Searches by value. A widget that is not in m_sliders would give 0, which may be the index of
    // a real strip, so callers pass this panel's own strips only.
    return m_sliders.key(slider);
}

void LampDeviceControlWidget::channelAboutToBeRemoved(LampPatchChannel* channel)
{
    // The model lets go of the channel through its own link to the mapper.
    for (ChannelItemSlider* slider : qAsConst(m_sliders))
        slider->removeChannel(channel);
}

void LampDeviceControlWidget::nodeDestroyed(QObject* node)
{
    m_control.nodeDestroyed(node);
}

void LampDeviceControlWidget::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

bool LampDeviceControlWidget::askForce()
{
    return m_forceQuestion && m_forceQuestion(this);
}

void LampDeviceControlWidget::startLockCheck()
{
    // The stretch after the last strip keeps the strips together at the left. A strip added after
    // this call would land behind the stretch.
    for (QHBoxLayout* layout : {m_ui->intensityStripsLayout, m_ui->positionStripsLayout,
                                m_ui->colourStripsLayout, m_ui->beamStripsLayout, m_ui->controlStripsLayout})
        layout->addStretch();
    // Busy cursor and disabled tabs are set before the model starts; otherwise an answer arriving
    // during the call would have its result in lockCheckDone overwritten.
    setBusy(true);
    m_ui->tabWidget->setEnabled(false);
    updateIdleNote();
    m_control.startLockCheck();
}

// Runs at the start of the check and again at each lockStarting signal, since the universes
// carried by nodes can differ by then.
void LampDeviceControlWidget::updateIdleNote()
{
    // Idle, Lock and Release would send nothing.
    const bool reachesNode = m_control.reachesNode();
    m_ui->lockButton->setEnabled(reachesNode);
    m_ui->releaseButton->setEnabled(reachesNode);
    const std::set<quint32> idle = m_control.idleUniverses();
    if (idle.empty() && m_unpatchedIds.isEmpty()) {
        m_ui->idleLabel->hide();
        m_ui->idleLabel->clear();
        return;
    }
    QStringList reasons;
    for (int id : qAsConst(m_unpatchedIds))
        reasons << tr("fixture %1 has no patch").arg(id);
    for (quint32 universe : idle)
        reasons << tr("no OrviNet node carries universe %1").arg(universe);
    QStringList advice;
    if (!m_unpatchedIds.isEmpty())
        advice << tr("A fixture is driven here once it is patched in the Patch window.");
    if (!idle.empty())
        advice << (idle.size() == 1 ? tr("This panel drives fixtures through OrviNet nodes only; a DMX "
                                         "generator's control panel drives that universe.")
                                    : tr("This panel drives fixtures through OrviNet nodes only; a DMX "
                                         "generator's control panel drives those universes."));
    // With unpatched fixture 7 and idle universe 3 the first line reads "Idle: fixture 7 has no
    // patch; no OrviNet node carries universe 3." Each kind of reason then adds one line of
    // advice.
    m_ui->idleLabel->setText(tr("Idle: %1.").arg(reasons.join(QStringLiteral("; "))) + QLatin1Char('\n') +
                             advice.join(QLatin1Char('\n')));
    m_ui->idleLabel->show();
}

void LampDeviceControlWidget::sendLockRequests()
{
    sendLockRequests(nullptr);
}

void LampDeviceControlWidget::sendLockRequests(ChannelItemSlider* slider)
{
    m_control.sendLockRequests(stripOf(slider));
}

void LampDeviceControlWidget::dmxGetChannelLocksHandeled(ZarbDmxNode* node, uchar port, bool ok)
{
    m_control.dmxGetChannelLocksHandeled(node, port, ok);
}

void LampDeviceControlWidget::lockCheckDone(bool usable)
{
    // If the check found the channels not usable, the tabs stay disabled although the busy cursor
    // goes.
    m_ui->tabWidget->setEnabled(usable);
    setBusy(false);
}

int LampDeviceControlWidget::checkLock()
{
    return checkLock(nullptr);
}

int LampDeviceControlWidget::checkLock(ChannelItemSlider* slider)
{
    return m_control.checkLock(stripOf(slider));
}

void LampDeviceControlWidget::lockAll()
{
    lockSlider(nullptr);
}

void LampDeviceControlWidget::releaseAll()
{
    releaseSlider(nullptr);
}

void LampDeviceControlWidget::lockSlider(ChannelItemSlider* slider)
{
    m_control.lockStrip(stripOf(slider));
}

void LampDeviceControlWidget::dmxSetChannelLocksHandeled(ZarbDmxNode* node, uchar port, bool ok,
                                                         QList<quint16> channels)
{
    m_control.dmxSetChannelLocksHandeled(node, port, ok, channels);
}

void LampDeviceControlWidget::getSliderValue(ChannelItemSlider* slider)
{
    m_control.readLevels(stripOf(slider));
}

void LampDeviceControlWidget::dmxGetChannelLevelsHandled(ZarbDmxNode* node, uchar port, bool ok)
{
    m_control.dmxGetChannelLevelsHandled(node, port, ok);
}

void LampDeviceControlWidget::setSliderValue(ChannelItemSlider* slider)
{
    m_control.reportLevels(stripOf(slider));
}

void LampDeviceControlWidget::showStripLevels(int strip, int value)
{
    // A strip number without widget gives null and is ignored. sliderLocked both confirms the lock
    // and shows the value, so arriving levels are what unlocks the fader for the operator.
    if (ChannelItemSlider* slider = m_sliders.value(strip))
        slider->sliderLocked(value);
}

void LampDeviceControlWidget::valueChanged(ChannelItemSlider* slider, int value)
{
    // Null would mean all strips in stripOf, and a value belongs to one strip. The test also
    // guarantees that the optional dereferenced here is set.
    if (slider)
        m_control.sendValue(*stripOf(slider), value);
}

void LampDeviceControlWidget::releaseSlider(ChannelItemSlider* slider)
{
    // Every strip shows unlocked before any request leaves.
    if (!slider) {
        for (ChannelItemSlider* strip : qAsConst(m_sliders))
            strip->sliderReleased();
    }
    m_control.releaseStrip(stripOf(slider));
}

void LampDeviceControlWidget::lockingCheckTimeOut()
{
    m_control.lockingCheckTimeOut();
}

void LampDeviceControlWidget::lockingSetTimeOut()
{
    m_control.lockingSetTimeOut();
}

void LampDeviceControlWidget::levelsGetTimeOut()
{
    m_control.levelsGetTimeOut();
}
