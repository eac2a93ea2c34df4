/*
 * Works through strips in batches of requests to DMX nodes, whose answers come back as signals. A
 * batch is a kind, a strip, a set of pending ports and one shared timer, and beginning one ends
 * the one before. After lockStrip, the last confirmation leads to a check for foreign locks and
 * then to readLevels, whose last answer leads to reportLevels and the stripLevels signal.
 * sendValue and releaseStrip stand outside the batches and send at once. The force decision is
 * kept in m_forceLock, which both lock and release requests carry.
 */
#include "LampChannelControl.h"

#include "DmxPort.h"
#include "LampPatchChannel.h"
#include "NodePatchMapper.h"
#include "ZarbDmxNode.h"

#include <QDebug>

LampChannelControl::LampChannelControl(QObject* parent)
    : QObject(parent), m_interfaceIpv4([] { return quint32(0); })
{
    // One shot is enough, since each batch that waits starts the timer anew.
    m_lockTimer.setSingleShot(true);
}

LampChannelControl::~LampChannelControl()
{
    endBatch();
}

void LampChannelControl::setNodePatchMapper(NodePatchMapper* mapper)
{
    // The former mapper must not go on removing channels from the strips once another one is in
    // use.
    if (m_mapper)
        disconnect(m_mapper, nullptr, this, nullptr);
    m_mapper = mapper;
    // A fixture may leave while the panel is open: its channels go from every strip first.
    if (mapper)
        connect(mapper, &NodePatchMapper::lampPatchChannelAboutToBeRemoved, this,
                &LampChannelControl::channelAboutToBeRemoved);
}

void LampChannelControl::setWaits(int lockCheckMs, int requestMs)
{
    m_lockCheckWaitMs = lockCheckMs;
    m_requestWaitMs = requestMs;
}

void LampChannelControl::addStrip(int strip, const QString& title)
{
    if (m_strips.contains(strip))
        return;
    // The bare look-up inserts an empty list, so the strip appears in strips() before it has any
    // channel.
    m_strips[strip];
    m_titles.insert(strip, title);
}

void LampChannelControl::addChannel(int strip, LampPatchChannel* channel)
{
    // This look-up also makes a missing strip, even when channel is null, but without a title;
    // call addStrip first if the log is to name it.
    QList<LampPatchChannel*>& channels = m_strips[strip];
    if (channel && !channels.contains(channel))
        channels.append(channel);
}

QString LampChannelControl::titleOf(Strip strip) const
{
    return strip ? m_titles.value(*strip) : QStringLiteral("all");
}

QList<int> LampChannelControl::stripsOf(Strip strip) const
{
    if (strip)
        return {*strip};
    return m_strips.keys();
}

std::set<quint32> LampChannelControl::idleUniverses() const
{
    std::set<quint32> idle;
    for (const QList<LampPatchChannel*>& channels : m_strips) {
        for (LampPatchChannel* channel : channels) {
            // Without a mapper no channel has a port, so the universe of every channel counts as
            // idle.
            if (!m_mapper || m_mapper->nodePorts(channel).isEmpty())
                idle.insert(quint32(channel->universeKey() & 0xFFFFFFFFu));
        }
    }
    return idle;
}

QMultiHash<NodePort, LampPatchChannel*> LampChannelControl::portChannels(Strip strip) const
{
    QMultiHash<NodePort, LampPatchChannel*> map;
    if (!m_mapper)
        return map;
    // A channel carried by two ports is entered under both, so each port gets its request. A
    // channel that sits in two strips is still entered once per port, which keeps it from being
    // named twice in one request.
    for (const int key : stripsOf(strip)) {
        for (LampPatchChannel* channel : m_strips.value(key)) {
            for (const NodePort& port : m_mapper->nodePorts(channel)) {
                if (!map.contains(port, channel))
                    map.insert(port, channel);
            }
        }
    }
    return map;
}

void LampChannelControl::endBatch()
{
    // The loop runs over the ports in use, not the pending ones: a port that has answered has left
    // the pending set, but its node is still connected. Each node here is dereferenced, which is
    // why nodeDestroyed has to take dead nodes out of this set.
    for (const NodePort& port : qAsConst(m_nodePortsInUse)) {
        disconnect(port.node, &ZarbDmxNode::getChannelLocksHandled, this,
                   &LampChannelControl::dmxGetChannelLocksHandeled);
        disconnect(port.node, &ZarbDmxNode::setChannelLocksHandled, this,
                   &LampChannelControl::dmxSetChannelLocksHandeled);
        disconnect(port.node, &ZarbDmxNode::getChannelLevelsHandled, this,
                   &LampChannelControl::dmxGetChannelLevelsHandled);
    }
    m_nodePortsInUse.clear();
    m_pendingPorts.clear();
    m_batch = Batch::None;
    m_lockTimer.stop();
    // The batches share the timer but connect different time-out slots, so a connection left
    // behind would run the slot of an earlier batch too. It also means that a batch must connect
    // its slot after beginBatch, which comes through here.
    m_lockTimer.disconnect(this);
}

void LampChannelControl::beginBatch(Batch batch, Strip strip, const QSet<NodePort>& ports)
{
    // A late answer of an old batch must never complete this one.
    endBatch();
    m_batch = batch;
    m_pendingStrip = strip;
    m_nodePortsInUse = ports;
    m_pendingPorts = ports;
    for (const NodePort& port : ports)
        watchNode(port.node);
}

void LampChannelControl::watchNode(ZarbDmxNode* node)
{
    // The watch outlasts the batch, so a node used again is not connected a second time.
    if (m_watchedNodes.contains(node))
        return;
    m_watchedNodes.insert(node);
    connect(node, &QObject::destroyed, this, &LampChannelControl::nodeDestroyed);
}

void LampChannelControl::nodeDestroyed(QObject* node)
{
    // Only the address is left: the node's ports leave the batch.
    m_watchedNodes.remove(node);
    const auto ofNode = [node](const NodePort& port) { return static_cast<QObject*>(port.node) == node; };
    for (auto it = m_nodePortsInUse.begin(); it != m_nodePortsInUse.end();)
        it = ofNode(*it) ? m_nodePortsInUse.erase(it) : std::next(it);
    for (auto it = m_pendingPorts.begin(); it != m_pendingPorts.end();)
        it = ofNode(*it) ? m_pendingPorts.erase(it) : std::next(it);
}

void LampChannelControl::channelAboutToBeRemoved(LampPatchChannel* channel)
{
    for (QList<LampPatchChannel*>& channels : m_strips)
        channels.removeAll(channel);
    // The running batch forgets the ports that no remaining channel needs.
    if (m_batch == Batch::None)
        return;
    // Ports are dropped from the pending set alone; they stay in m_nodePortsInUse so that endBatch
    // still disconnects their nodes. A port shared with a remaining channel of the strip is still
    // waited for.
    QSet<NodePort> needed;
    if (m_mapper) {
        for (const int key : stripsOf(m_pendingStrip)) {
            for (LampPatchChannel* remaining : m_strips.value(key)) {
                if (remaining != channel)
                    needed.unite(m_mapper->nodePorts(remaining));
            }
        }
    }
    m_pendingPorts.intersect(needed);
}

bool LampChannelControl::askForce()
{
    return m_forceQuestion && m_forceQuestion();
}

void LampChannelControl::startLockCheck()
{
    // Requests go first because beginBatch stops the timer and cuts its connections; a time-out
    // connected earlier would be lost.
    sendLockRequests(std::nullopt);
    connect(&m_lockTimer, &QTimer::timeout, this, &LampChannelControl::lockingCheckTimeOut);
    m_lockTimer.start(m_lockCheckWaitMs);
}

void LampChannelControl::sendLockRequests(Strip strip)
{
    const QMultiHash<NodePort, LampPatchChannel*> map = portChannels(strip);
    const QList<NodePort> keys = map.uniqueKeys();
    beginBatch(Batch::LockCheck, strip, QSet<NodePort>(keys.begin(), keys.end()));
    for (const NodePort& port : keys) {
        // Several ports can belong to one node. Without the unique connection, a node with two
        // ports would call the slot twice for each answer.
        connect(port.node, &ZarbDmxNode::getChannelLocksHandled, this,
                &LampChannelControl::dmxGetChannelLocksHandeled, Qt::UniqueConnection);
        port.node->requestChannelLocks(port.port);
    }
}

void LampChannelControl::dmxGetChannelLocksHandeled(ZarbDmxNode* node, uchar port, bool ok)
{
    // A failed answer leaves its port pending, so the batch then ends by time-out. The removal
    // fails for a port that is not awaited, which keeps a repeated answer from completing the
    // batch.
    if (!ok || m_batch != Batch::LockCheck || !m_pendingPorts.remove(NodePort{node, quint8(port)}))
        return;
    if (!m_pendingPorts.isEmpty())
        return;
    // The batch ends before the question is asked and the signal goes out: the timer can no longer
    // fire while the operator decides, and a batch started by a receiver is not torn down here.
    endBatch();
    if (checkLock(std::nullopt) > 0) {
        m_forceLock = askForce();
        emit lockCheckDone(m_forceLock);
    } else {
        m_forceLock = false;
        emit lockCheckDone(true);
    }
}

int LampChannelControl::checkLock(Strip strip) const
{
    int foreign = 0;
    // Owner 0 stands for an unlocked channel. While the own address is also 0, as it is by
    // default, every lock that is held counts as foreign.
    const quint32 own = m_interfaceIpv4 ? m_interfaceIpv4() : 0;
    for (const int key : stripsOf(strip)) {
        for (LampPatchChannel* channel : m_strips.value(key)) {
            const QSet<NodePort> ports = m_mapper ? m_mapper->nodePorts(channel) : QSet<NodePort>();
            // The count is per port: one channel held by another controller on two ports adds 2.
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

void LampChannelControl::lockStrip(Strip strip)
{
    qDebug().noquote() << "start trying to lock slider: " + titleOf(strip);
    emit lockStarting();
    const QMultiHash<NodePort, LampPatchChannel*> map = portChannels(strip);
    const QList<NodePort> keys = map.uniqueKeys();
    beginBatch(Batch::Lock, strip, QSet<NodePort>(keys.begin(), keys.end()));
    connect(&m_lockTimer, &QTimer::timeout, this, &LampChannelControl::lockingSetTimeOut);
    m_lockTimer.start(m_requestWaitMs);
    for (const NodePort& port : keys) {
        QList<quint8> codes;
        QList<quint16> numbers;
        // Both lists grow in step, so entry i of codes belongs to entry i of numbers, whatever
        // order the hash returns the channels in.
        for (LampPatchChannel* channel : map.values(port)) {
            codes << 1;
            numbers << channel->dmxAddress();
        }
        connect(port.node, &ZarbDmxNode::setChannelLocksHandled, this,
                &LampChannelControl::dmxSetChannelLocksHandeled, Qt::UniqueConnection);
        port.node->setChannelLocks(port.port, codes, numbers, m_forceLock ? 1 : 0);
    }
}

void LampChannelControl::dmxSetChannelLocksHandeled(ZarbDmxNode* node, uchar port, bool ok, QList<quint16>)
{
    // A refusal keeps the port pending until the time-out.
    if (!ok || m_batch != Batch::Lock || !m_pendingPorts.remove(NodePort{node, quint8(port)}))
        return;
    if (!m_pendingPorts.isEmpty())
        return;
    const Strip strip = m_pendingStrip;
    endBatch();
    // The answers alone do not settle who holds the channels, so the owners are looked up again.
    // If the operator agrees to force, the same strip is locked once more with the force flag set;
    // if not, the sequence stops here and no levels are read.
    if (checkLock(strip) > 0) {
        m_forceLock = askForce();
        if (m_forceLock)
            lockStrip(strip);
        return;
    }
    readLevels(strip);
}

void LampChannelControl::readLevels(Strip strip)
{
    qDebug().noquote() << "start trying to lock slider: " + titleOf(strip);
    const QMultiHash<NodePort, LampPatchChannel*> map = portChannels(strip);
    const QList<NodePort> keys = map.uniqueKeys();
    beginBatch(Batch::Levels, strip, QSet<NodePort>(keys.begin(), keys.end()));
    connect(&m_lockTimer, &QTimer::timeout, this, &LampChannelControl::levelsGetTimeOut);
    m_lockTimer.start(m_requestWaitMs);
    for (const NodePort& port : keys) {
        connect(port.node, &ZarbDmxNode::getChannelLevelsHandled, this,
                &LampChannelControl::dmxGetChannelLevelsHandled, Qt::UniqueConnection);
        port.node->requestChannelLevels(port.port);
    }
}

void LampChannelControl::dmxGetChannelLevelsHandled(ZarbDmxNode* node, uchar port, bool ok)
{
    if (!ok || m_batch != Batch::Levels || !m_pendingPorts.remove(NodePort{node, quint8(port)}))
        return;
    if (!m_pendingPorts.isEmpty())
        return;
    const Strip strip = m_pendingStrip;
    endBatch();
    reportLevels(strip);
}

void LampChannelControl::reportLevels(Strip strip)
{
    for (const int key : stripsOf(strip)) {
        const QList<LampPatchChannel*> channels = m_strips.value(key);
        if (channels.isEmpty())
            continue;
        // Byte k of the value is the level of the channel with byte index k (mod 4) of the strip's
        // first item; a later channel of the same byte index overwrites an earlier one.
        const auto* item = channels.first()->channelItem();
        // Bytes are put together by index: level 0x34 at index 0 and 0x12 at index 1 give 0x1234,
        // which is 4660. A channel without a port leaves its byte at 0.
        quint32 value = 0;
        for (LampPatchChannel* channel : channels) {
            if (channel->channelItem() != item || !m_mapper)
                continue;
            const QSet<NodePort> ports = m_mapper->nodePorts(channel);
            if (ports.isEmpty())
                continue;
            // One port is enough for reading, though a channel may have several; the set has no
            // order, so which one it is does not matter here.
            const NodePort first = *ports.begin();
            const quint8 level = first.node->channelLevel(first.port, quint16(channel->dmxAddress() - 1));
            qDebug() << "channel " << channel->dmxAddress() << " val: " << level
                     << " byte: " << channel->byteIndex();
            const quint32 shift = 8 * (channel->byteIndex() % 4);
            value = (value & ~(quint32(0xFF) << shift)) | (quint32(level) << shift);
        }
        // Only the bytes 0 to 2 are reported, which also keeps the value from turning negative as
        // an int.
        emit stripLevels(key, int(value & 0xFFFFFF));
    }
}

void LampChannelControl::sendValue(int strip, int value)
{
    qDebug().noquote() << "start trying to send values for slider: " + titleOf(strip);
    const QMultiHash<NodePort, LampPatchChannel*> map = portChannels(strip);
    // uniqueKeys gives each port once, whereas keys would repeat it for every channel and send the
    // same levels again. For the value 0x1234, the channel with byte index 0 gets 0x34 and the one
    // with byte index 1 gets 0x12, the reverse of reportLevels.
    for (const NodePort& port : map.uniqueKeys()) {
        QList<quint8> levels;
        QList<quint16> numbers;
        for (LampPatchChannel* channel : map.values(port)) {
            // The level of a channel is byte k of the value, k its byte index.
            const quint8 level = quint8(quint32(value) >> ((8 * channel->byteIndex()) % 32));
            qDebug() << "channel " << channel->dmxAddress() << " at level " << level;
            levels << level;
            numbers << channel->dmxAddress();
        }
        if (!numbers.isEmpty())
            port.node->setChannelLevels(port.port, levels, numbers);
    }
}

void LampChannelControl::releaseStrip(Strip strip)
{
    qDebug().noquote() << "start trying to release slider: " + titleOf(strip);
    const QMultiHash<NodePort, LampPatchChannel*> map = portChannels(strip);
    for (const NodePort& port : map.uniqueKeys()) {
        QList<quint8> codes;
        QList<quint16> numbers;
        for (LampPatchChannel* channel : map.values(port)) {
            // Code 2 releases a channel where lockStrip sends 1 to take it.
            codes << 2;
            numbers << channel->dmxAddress();
        }
        port.node->setChannelLocks(port.port, codes, numbers, m_forceLock ? 1 : 0);
    }
}

void LampChannelControl::lockingCheckTimeOut()
{
    // Ending the batch first leaves a receiver free to start the next check from the signal.
    endBatch();
    emit lockCheckTimedOut();
}

void LampChannelControl::lockingSetTimeOut()
{
    // No signal tells of this time-out. The handlers are disconnected, so a late confirmation does
    // not start the reading of levels, and m_forceLock keeps its value for the next request.
    endBatch();
}

void LampChannelControl::levelsGetTimeOut()
{
    // The strip gets no stripLevels here, even if some of its ports have answered, because levels
    // are reported only after the last one.
    endBatch();
}
