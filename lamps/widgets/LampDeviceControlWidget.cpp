#include "LampDeviceControlWidget.h"

#include "ui_LampDeviceControlWidget.h"

#include "ChannelItem.h"
#include "ChannelItemSlider.h"
#include "DmxPort.h"
#include "LampDevice.h"
#include "LampPatchChannel.h"
#include "LampType.h"
#include "NodePatchMapper.h"
#include "ZarbDmxNode.h"

#include <QDebug>
#include <QMessageBox>
#include <QStringList>

#include <map>
#include <set>

int LampDeviceControlWidget::lockCheckWaitMs = 5000;
int LampDeviceControlWidget::requestWaitMs = 3000;

namespace {
QString titleOf(const ChannelItemSlider* slider)
{
    return slider ? slider->title() : QStringLiteral("all");
}

bool defaultForceQuestion(QWidget* parent)
{
    QMessageBox box(QMessageBox::Question, QString(),
                    LampDeviceControlWidget::tr("Some channels are locked by another OrviNet Monitor"),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setInformativeText(LampDeviceControlWidget::tr("Do you want use force locking?"));
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}
} // namespace

LampDeviceControlWidget::LampDeviceControlWidget(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::LampDeviceControlWidget>()),
      m_interfaceIpv4([] { return quint32(0); }), m_forceQuestion(&defaultForceQuestion)
{
    Q_INIT_RESOURCE(lamp_icons);
    Q_INIT_RESOURCE(resources);
    m_ui->setupUi(this);
    m_lockTimer.setSingleShot(true);
    m_ui->idleLabel->hide();
    if (parent)
        connect(m_ui->closeButton, &QPushButton::clicked, parent, &QWidget::close);
    connect(m_ui->lockButton, &QPushButton::clicked, this, &LampDeviceControlWidget::lockAll);
    connect(m_ui->releaseButton, &QPushButton::clicked, this, &LampDeviceControlWidget::releaseAll);
}

LampDeviceControlWidget::~LampDeviceControlWidget()
{
    endBatch();
    setBusy(false);
}

void LampDeviceControlWidget::setNodePatchMapper(NodePatchMapper* mapper)
{
    if (m_mapper)
        disconnect(m_mapper, nullptr, this, nullptr);
    m_mapper = mapper;
    // A fixture may leave while the panel is open: its channels go from every strip first.
    if (mapper)
        connect(mapper, &NodePatchMapper::lampPatchChannelAboutToBeRemoved, this,
                &LampDeviceControlWidget::channelAboutToBeRemoved);
}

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
    for (const auto& sub : device->subDevices())
        addLampDevice(sub.second.get());
    if (!device->patchChannels() || !device->type())
        return;
    // One item per master channel number, in that order.
    std::map<int, const ChannelItem*> items;
    for (const auto& entry : device->type()->channelItems())
        items.emplace(entry.second->masterChannel(), entry.second.get());
    for (const auto& entry : items) {
        const ChannelItem* item = entry.second;
        ChannelItemSlider*& slider = m_sliders[item->nameIndex()];
        if (!slider) {
            slider = new ChannelItemSlider(this);
            connect(slider, &ChannelItemSlider::lockSlider, this, &LampDeviceControlWidget::lockSlider);
            connect(slider, &ChannelItemSlider::releaseSlider, this, &LampDeviceControlWidget::releaseSlider);
            connect(slider, &ChannelItemSlider::valueChanged, this, &LampDeviceControlWidget::valueChanged);
            slider->setTitle(item->semantic());
            const QString category =
                m_categories ? m_categories->key(item->categoryIndex()).toLower() : QString();
            if (QHBoxLayout* layout = tabLayout(category))
                layout->addWidget(slider);
            else
                slider->hide(); // of another category: kept, not shown
        }
        const auto channels = device->patchChannels()->find(item);
        if (channels == device->patchChannels()->end())
            continue;
        for (const auto& channel : channels->second)
            slider->addChannel(channel.get());
    }
}

QList<ChannelItemSlider*> LampDeviceControlWidget::stripsOf(ChannelItemSlider* slider) const
{
    if (slider)
        return {slider};
    return m_sliders.values();
}

QMultiHash<NodePort, LampPatchChannel*> LampDeviceControlWidget::portChannels(ChannelItemSlider* slider) const
{
    QMultiHash<NodePort, LampPatchChannel*> map;
    if (!m_mapper)
        return map;
    for (ChannelItemSlider* strip : stripsOf(slider)) {
        for (LampPatchChannel* channel : strip->channels()) {
            for (const NodePort& port : m_mapper->nodePorts(channel)) {
                if (!map.contains(port, channel))
                    map.insert(port, channel);
            }
        }
    }
    return map;
}

void LampDeviceControlWidget::endBatch()
{
    for (const NodePort& port : qAsConst(m_nodePortsInUse)) {
        disconnect(port.node, &ZarbDmxNode::getChannelLocksHandled, this,
                   &LampDeviceControlWidget::dmxGetChannelLocksHandeled);
        disconnect(port.node, &ZarbDmxNode::setChannelLocksHandled, this,
                   &LampDeviceControlWidget::dmxSetChannelLocksHandeled);
        disconnect(port.node, &ZarbDmxNode::getChannelLevelsHandled, this,
                   &LampDeviceControlWidget::dmxGetChannelLevelsHandled);
    }
    m_nodePortsInUse.clear();
    m_pendingPorts.clear();
    m_batch = Batch::None;
    m_lockTimer.stop();
    m_lockTimer.disconnect(this);
}

void LampDeviceControlWidget::beginBatch(Batch batch, ChannelItemSlider* slider, const QSet<NodePort>& ports)
{
    // A late answer of an old batch must never complete this one.
    endBatch();
    m_batch = batch;
    m_pendingSlider = slider;
    m_pendingAll = slider == nullptr;
    m_nodePortsInUse = ports;
    m_pendingPorts = ports;
    for (const NodePort& port : ports)
        watchNode(port.node);
}

void LampDeviceControlWidget::watchNode(ZarbDmxNode* node)
{
    if (m_watchedNodes.contains(node))
        return;
    m_watchedNodes.insert(node);
    connect(node, &QObject::destroyed, this, &LampDeviceControlWidget::nodeDestroyed);
}

void LampDeviceControlWidget::nodeDestroyed(QObject* node)
{
    // Only the address is left: the node's ports leave the batch.
    m_watchedNodes.remove(node);
    const auto ofNode = [node](const NodePort& port) { return static_cast<QObject*>(port.node) == node; };
    for (auto it = m_nodePortsInUse.begin(); it != m_nodePortsInUse.end();)
        it = ofNode(*it) ? m_nodePortsInUse.erase(it) : std::next(it);
    for (auto it = m_pendingPorts.begin(); it != m_pendingPorts.end();)
        it = ofNode(*it) ? m_pendingPorts.erase(it) : std::next(it);
}

void LampDeviceControlWidget::channelAboutToBeRemoved(LampPatchChannel* channel)
{
    for (ChannelItemSlider* slider : qAsConst(m_sliders))
        slider->removeChannel(channel);
    // The running batch forgets the ports that no remaining channel needs.
    if (m_batch == Batch::None)
        return;
    ChannelItemSlider* slider = m_pendingAll ? nullptr : m_pendingSlider.data();
    if (!m_pendingAll && !slider) {
        endBatch();
        return;
    }
    QSet<NodePort> needed;
    if (m_mapper) {
        for (ChannelItemSlider* strip : stripsOf(slider)) {
            for (LampPatchChannel* remaining : strip->channels()) {
                if (remaining != channel)
                    needed.unite(m_mapper->nodePorts(remaining));
            }
        }
    }
    m_pendingPorts.intersect(needed);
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
    for (QHBoxLayout* layout : {m_ui->intensityStripsLayout, m_ui->positionStripsLayout,
                                m_ui->colourStripsLayout, m_ui->beamStripsLayout, m_ui->controlStripsLayout})
        layout->addStretch();
    setBusy(true);
    m_ui->tabWidget->setEnabled(false);
    updateIdleNote();
    sendLockRequests();
    connect(&m_lockTimer, &QTimer::timeout, this, &LampDeviceControlWidget::lockingCheckTimeOut);
    m_lockTimer.start(lockCheckWaitMs);
}

void LampDeviceControlWidget::updateIdleNote()
{
    std::set<quint32> idle;
    for (ChannelItemSlider* strip : qAsConst(m_sliders)) {
        for (LampPatchChannel* channel : strip->channels()) {
            if (!m_mapper || m_mapper->nodePorts(channel).isEmpty())
                idle.insert(quint32(channel->universeKey() & 0xFFFFFFFFu));
        }
    }
    if (idle.empty()) {
        m_ui->idleLabel->hide();
        m_ui->idleLabel->clear();
        return;
    }
    QStringList reasons;
    for (quint32 universe : idle)
        reasons << tr("no OrviNet node carries universe %1").arg(universe);
    const QString advice =
        idle.size() == 1 ? tr("This panel drives fixtures through OrviNet nodes only; a DMX generator's "
                              "control panel drives that universe.")
                         : tr("This panel drives fixtures through OrviNet nodes only; a DMX generator's "
                              "control panel drives those universes.");
    m_ui->idleLabel->setText(tr("Idle: %1.").arg(reasons.join(QStringLiteral("; "))) + QLatin1Char('\n') +
                             advice);
    m_ui->idleLabel->show();
}

void LampDeviceControlWidget::sendLockRequests()
{
    sendLockRequests(nullptr);
}

void LampDeviceControlWidget::sendLockRequests(ChannelItemSlider* slider)
{
    const QMultiHash<NodePort, LampPatchChannel*> map = portChannels(slider);
    const QList<NodePort> keys = map.uniqueKeys();
    beginBatch(Batch::LockCheck, slider, QSet<NodePort>(keys.begin(), keys.end()));
    for (const NodePort& port : keys) {
        connect(port.node, &ZarbDmxNode::getChannelLocksHandled, this,
                &LampDeviceControlWidget::dmxGetChannelLocksHandeled, Qt::UniqueConnection);
        port.node->requestChannelLocks(port.port);
    }
}

void LampDeviceControlWidget::dmxGetChannelLocksHandeled(ZarbDmxNode* node, uchar port, bool ok)
{
    if (!ok || m_batch != Batch::LockCheck || !m_pendingPorts.remove(NodePort{node, quint8(port)}))
        return;
    if (!m_pendingPorts.isEmpty())
        return;
    endBatch();
    if (checkLock() > 0) {
        m_forceLock = askForce();
        m_ui->tabWidget->setEnabled(m_forceLock);
    } else {
        m_forceLock = false;
        m_ui->tabWidget->setEnabled(true);
    }
    setBusy(false);
}

int LampDeviceControlWidget::checkLock()
{
    return checkLock(nullptr);
}

int LampDeviceControlWidget::checkLock(ChannelItemSlider* slider)
{
    int foreign = 0;
    const quint32 own = m_interfaceIpv4 ? m_interfaceIpv4() : 0;
    for (ChannelItemSlider* strip : stripsOf(slider)) {
        for (LampPatchChannel* channel : strip->channels()) {
            const QSet<NodePort> ports = m_mapper ? m_mapper->nodePorts(channel) : QSet<NodePort>();
            for (const NodePort& nodePort : ports) {
                const DmxPort* port = nodePort.node->port(nodePort.port);
                const quint32 owner = port ? port->lockOwner(channel->dmxAddress()) : 0;
                qDebug() << "channel " << channel->dmxAddress() - 1 << " lock " << owner;
                if (owner != 0 && owner != own)
                    ++foreign;
            }
        }
    }
    return foreign;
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
    qDebug().noquote() << "start trying to lock slider: " + titleOf(slider);
    updateIdleNote();
    const QMultiHash<NodePort, LampPatchChannel*> map = portChannels(slider);
    const QList<NodePort> keys = map.uniqueKeys();
    beginBatch(Batch::Lock, slider, QSet<NodePort>(keys.begin(), keys.end()));
    connect(&m_lockTimer, &QTimer::timeout, this, &LampDeviceControlWidget::lockingSetTimeOut);
    m_lockTimer.start(requestWaitMs);
    for (const NodePort& port : keys) {
        QList<quint8> codes;
        QList<quint16> numbers;
        for (LampPatchChannel* channel : map.values(port)) {
            codes << 1;
            numbers << channel->dmxAddress();
        }
        connect(port.node, &ZarbDmxNode::setChannelLocksHandled, this,
                &LampDeviceControlWidget::dmxSetChannelLocksHandeled, Qt::UniqueConnection);
        port.node->setChannelLocks(port.port, codes, numbers, m_forceLock ? 1 : 0);
    }
}

void LampDeviceControlWidget::dmxSetChannelLocksHandeled(ZarbDmxNode* node, uchar port, bool ok,
                                                         QList<quint16>)
{
    // A refusal keeps the port pending until the time-out.
    if (!ok || m_batch != Batch::Lock || !m_pendingPorts.remove(NodePort{node, quint8(port)}))
        return;
    if (!m_pendingPorts.isEmpty())
        return;
    ChannelItemSlider* slider = m_pendingAll ? nullptr : m_pendingSlider.data();
    const bool gone = !m_pendingAll && !slider;
    endBatch();
    if (gone)
        return;
    if (checkLock(slider) > 0) {
        m_forceLock = askForce();
        if (m_forceLock)
            lockSlider(slider);
        return;
    }
    getSliderValue(slider);
}

void LampDeviceControlWidget::getSliderValue(ChannelItemSlider* slider)
{
    qDebug().noquote() << "start trying to lock slider: " + titleOf(slider);
    const QMultiHash<NodePort, LampPatchChannel*> map = portChannels(slider);
    const QList<NodePort> keys = map.uniqueKeys();
    beginBatch(Batch::Levels, slider, QSet<NodePort>(keys.begin(), keys.end()));
    connect(&m_lockTimer, &QTimer::timeout, this, &LampDeviceControlWidget::levelsGetTimeOut);
    m_lockTimer.start(requestWaitMs);
    for (const NodePort& port : keys) {
        connect(port.node, &ZarbDmxNode::getChannelLevelsHandled, this,
                &LampDeviceControlWidget::dmxGetChannelLevelsHandled, Qt::UniqueConnection);
        port.node->requestChannelLevels(port.port);
    }
}

void LampDeviceControlWidget::dmxGetChannelLevelsHandled(ZarbDmxNode* node, uchar port, bool ok)
{
    if (!ok || m_batch != Batch::Levels || !m_pendingPorts.remove(NodePort{node, quint8(port)}))
        return;
    if (!m_pendingPorts.isEmpty())
        return;
    ChannelItemSlider* slider = m_pendingAll ? nullptr : m_pendingSlider.data();
    const bool gone = !m_pendingAll && !slider;
    endBatch();
    if (!gone)
        setSliderValue(slider);
}

void LampDeviceControlWidget::setSliderValue(ChannelItemSlider* slider)
{
    for (ChannelItemSlider* strip : stripsOf(slider)) {
        const QList<LampPatchChannel*> channels = strip->channels();
        if (channels.isEmpty())
            continue;
        const ChannelItem* item = channels.first()->channelItem();
        quint32 value = 0;
        for (LampPatchChannel* channel : channels) {
            if (channel->channelItem() != item || !m_mapper)
                continue;
            const QSet<NodePort> ports = m_mapper->nodePorts(channel);
            if (ports.isEmpty())
                continue;
            const NodePort first = *ports.begin();
            const quint8 level = first.node->channelLevel(first.port, quint16(channel->dmxAddress() - 1));
            qDebug() << "channel " << channel->dmxAddress() << " val: " << level
                     << " byte: " << channel->byteIndex();
            const quint32 shift = 8 * (channel->byteIndex() % 4);
            value = (value & ~(quint32(0xFF) << shift)) | (quint32(level) << shift);
        }
        strip->sliderLocked(int(value & 0xFFFFFF));
    }
}

void LampDeviceControlWidget::valueChanged(ChannelItemSlider* slider, int value)
{
    if (!slider)
        return;
    qDebug().noquote() << "start trying to send values for slider: " + slider->title();
    const QMultiHash<NodePort, LampPatchChannel*> map = portChannels(slider);
    for (const NodePort& port : map.uniqueKeys()) {
        QList<quint8> levels;
        QList<quint16> numbers;
        for (LampPatchChannel* channel : map.values(port)) {
            const quint8 level = quint8(quint32(value) >> ((8 * channel->byteIndex()) % 32));
            qDebug() << "channel " << channel->dmxAddress() << " at level " << level;
            levels << level;
            numbers << channel->dmxAddress();
        }
        if (!numbers.isEmpty())
            port.node->setChannelLevels(port.port, levels, numbers);
    }
}

void LampDeviceControlWidget::releaseSlider(ChannelItemSlider* slider)
{
    qDebug().noquote() << "start trying to release slider: " + titleOf(slider);
    if (!slider) {
        for (ChannelItemSlider* strip : qAsConst(m_sliders))
            strip->sliderReleased();
    }
    const QMultiHash<NodePort, LampPatchChannel*> map = portChannels(slider);
    for (const NodePort& port : map.uniqueKeys()) {
        QList<quint8> codes;
        QList<quint16> numbers;
        for (LampPatchChannel* channel : map.values(port)) {
            codes << 2;
            numbers << channel->dmxAddress();
        }
        port.node->setChannelLocks(port.port, codes, numbers, m_forceLock ? 1 : 0);
    }
}

void LampDeviceControlWidget::lockingCheckTimeOut()
{
    endBatch();
    setBusy(false);
}

void LampDeviceControlWidget::lockingSetTimeOut()
{
    endBatch();
}

void LampDeviceControlWidget::levelsGetTimeOut()
{
    endBatch();
}
