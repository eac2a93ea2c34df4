#pragma once

#include "NodePort.h"

#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
#include <set>

class LampPatchChannel;
class NodePatchMapper;
class ZarbDmxNode;

// Drives the patched channels of a lamp control panel's strips through the DMX nodes that output
// their universes: asks the nodes which channels are locked, locks a strip's channels (forcing
// locks of another controller when the operator agrees), reads the nodes' levels back as a
// strip's value, sends every strip value as channel levels and releases locks. One request batch
// runs at a time and ends with its last answer or its time-out.
class LampChannelControl : public QObject
{
    Q_OBJECT
public:
    // A strip by its key (the name index of its channel items); none means every strip.
    using Strip = std::optional<int>;
    // Asked when channels are held by another controller: true forces the locks.
    using ForceQuestion = std::function<bool()>;

    explicit LampChannelControl(QObject* parent = nullptr);
    ~LampChannelControl() override;

    // The collaborators: the mapper that links channels to node ports (a channel it is about to
    // remove leaves every strip), this station's interface address (a lock it holds is no foreign
    // lock) and the force question (none: never force).
    void setNodePatchMapper(NodePatchMapper* mapper);
    void setInterfaceIpv4(std::function<quint32()> interfaceIpv4)
    {
        m_interfaceIpv4 = std::move(interfaceIpv4);
    }
    void setForceQuestion(ForceQuestion question) { m_forceQuestion = std::move(question); }
    // The waits of the opening check and of a lock or level request.
    void setWaits(int lockCheckMs, int requestMs);

    // Makes the strip with its title (for the log) when missing; adds a patched slot to it, once.
    void addStrip(int strip, const QString& title);
    void addChannel(int strip, LampPatchChannel* channel);
    QList<LampPatchChannel*> channels(int strip) const { return m_strips.value(strip); }
    QList<int> strips() const { return m_strips.keys(); }
    // The universes (low 32 bits of the key) of the strips' channels that no node port carries.
    std::set<quint32> idleUniverses() const;
    // Whether a node port carries any channel of the strips: without one, nothing can be locked,
    // driven or released.
    bool reachesNode() const { return !portChannels(std::nullopt).isEmpty(); }
    bool forceLock() const { return m_forceLock; }

    // The opening check: asks every node port for its locks; lockCheckDone or lockCheckTimedOut.
    void startLockCheck();
    void sendLockRequests(Strip strip);
    // The number of channels held by another controller (per node port that carries them).
    int checkLock(Strip strip) const;
    // Locks the strip's channels; once all are locked, reads the nodes' levels (stripLevels).
    void lockStrip(Strip strip);
    void readLevels(Strip strip);
    // Reports the levels the nodes hold as each strip's value (stripLevels).
    void reportLevels(Strip strip);
    // Sends the strip's value as the levels of its channels; no answer is awaited.
    void sendValue(int strip, int value);
    // Releases the strip's locks; no answer is awaited.
    void releaseStrip(Strip strip);

signals:
    // Every node port answered the lock check: usable when no foreign lock remains or the
    // operator chose to force them.
    void lockCheckDone(bool usable);
    void lockCheckTimedOut();
    // A lock of a strip (or all) is about to be asked for.
    void lockStarting();
    // The value made of the levels the nodes hold for a strip that has channels.
    void stripLevels(int strip, int value);

public slots:
    void lockingCheckTimeOut();
    void lockingSetTimeOut();
    void levelsGetTimeOut();
    void dmxGetChannelLocksHandeled(ZarbDmxNode* node, uchar port, bool ok);
    void dmxSetChannelLocksHandeled(ZarbDmxNode* node, uchar port, bool ok, QList<quint16> channels);
    void dmxGetChannelLevelsHandled(ZarbDmxNode* node, uchar port, bool ok);
    // Only the address is left of the node: its ports leave the running batch.
    void nodeDestroyed(QObject* node);

private slots:
    void channelAboutToBeRemoved(LampPatchChannel* channel);

private:
    enum class Batch
    {
        None,
        LockCheck,
        Lock,
        Levels
    };

    QString titleOf(Strip strip) const;
    QList<int> stripsOf(Strip strip) const;
    // The channels of each node port of the strip's (or all strips') channels, once each.
    QMultiHash<NodePort, LampPatchChannel*> portChannels(Strip strip) const;
    // Ends the running batch: its node signals go, the timer stops.
    void endBatch();
    // Starts a batch for the strip over the node ports given.
    void beginBatch(Batch batch, Strip strip, const QSet<NodePort>& ports);
    void watchNode(ZarbDmxNode* node);
    bool askForce();

    QHash<int, QList<LampPatchChannel*>> m_strips;
    QHash<int, QString> m_titles;
    QTimer m_lockTimer;
    int m_lockCheckWaitMs = 5000;
    int m_requestWaitMs = 3000;
    QSet<NodePort> m_nodePortsInUse;
    QSet<NodePort> m_pendingPorts;
    Batch m_batch = Batch::None;
    Strip m_pendingStrip;
    bool m_forceLock = false;
    QPointer<NodePatchMapper> m_mapper;
    std::function<quint32()> m_interfaceIpv4;
    ForceQuestion m_forceQuestion;
    QSet<QObject*> m_watchedNodes;
};
