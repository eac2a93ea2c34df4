#pragma once

#include "NodePort.h"

#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class ChannelItemSlider;
class LampDevice;
class LampPatchChannel;
class NodePatchMapper;
class QHBoxLayout;
class ZarbDmxNode;

namespace Ui {
class LampDeviceControlWidget;
}

// Drives patched fixtures channel by channel through the DMX nodes that output their universes:
// one strip per kind of fixture channel on category tabs; it asks the nodes which channels are
// locked, locks a strip's channels (forcing locks of another controller when the operator
// agrees), reads the nodes' levels into a freshly locked strip, sends every move as channel
// levels and releases locks. One request batch runs at a time.
class LampDeviceControlWidget : public QWidget
{
    Q_OBJECT
public:
    // The waits of the opening check and of a lock or level request; tests may shorten them.
    static int lockCheckWaitMs;
    static int requestWaitMs;

    // Asked when channels are held by another controller: true forces the locks.
    using ForceQuestion = std::function<bool(QWidget* parent)>;

    explicit LampDeviceControlWidget(QWidget* parent = nullptr);
    ~LampDeviceControlWidget() override;

    // The collaborators: the mapper that links channels to node ports, the library's "Category"
    // table, and this station's interface address (a lock it holds is no foreign lock).
    void setNodePatchMapper(NodePatchMapper* mapper);
    void setLampCategories(const QHash<QString, int>* categories) { m_categories = categories; }
    void setInterfaceIpv4(std::function<quint32()> interfaceIpv4)
    {
        m_interfaceIpv4 = std::move(interfaceIpv4);
    }
    void setForceQuestion(ForceQuestion question) { m_forceQuestion = std::move(question); }

    // Adds the strips and channels of a fixture (its parts first).
    void addLampDevice(const LampDevice* device);
    // Asks every node port for its locks; the tabs stay disabled until all have answered.
    void startLockCheck();

    // The strips by the name index of their channel items.
    QHash<int, ChannelItemSlider*> sliders() const { return m_sliders; }
    bool forceLock() const { return m_forceLock; }

public slots:
    void sendLockRequests(ChannelItemSlider* slider);
    void sendLockRequests();
    // The number of channels held by another controller (per node port that carries them).
    int checkLock(ChannelItemSlider* slider);
    int checkLock();
    // Writes the levels the nodes hold into the strip (all strips for none).
    void setSliderValue(ChannelItemSlider* slider);

private slots:
    void lockingCheckTimeOut();
    void lockingSetTimeOut();
    void levelsGetTimeOut();
    void dmxGetChannelLocksHandeled(ZarbDmxNode* node, uchar port, bool ok);
    void dmxSetChannelLocksHandeled(ZarbDmxNode* node, uchar port, bool ok, QList<quint16> channels);
    void lockSlider(ChannelItemSlider* slider);
    void releaseSlider(ChannelItemSlider* slider);
    void valueChanged(ChannelItemSlider* slider, int value);
    void getSliderValue(ChannelItemSlider* slider);
    void dmxGetChannelLevelsHandled(ZarbDmxNode* node, uchar port, bool ok);
    void releaseAll();
    void lockAll();
    void channelAboutToBeRemoved(LampPatchChannel* channel);
    void nodeDestroyed(QObject* node);

private:
    enum class Batch
    {
        None,
        LockCheck,
        Lock,
        Levels
    };

    QList<ChannelItemSlider*> stripsOf(ChannelItemSlider* slider) const;
    // The channels of each node port of the strip's (or all strips') channels, once each.
    QMultiHash<NodePort, LampPatchChannel*> portChannels(ChannelItemSlider* slider) const;
    // Ends the running batch: its node signals go, the timer stops.
    void endBatch();
    // Starts a batch for the strip (none: all strips) over the node ports given.
    void beginBatch(Batch batch, ChannelItemSlider* slider, const QSet<NodePort>& ports);
    void watchNode(ZarbDmxNode* node);
    bool askForce();
    void setBusy(bool busy);
    QHBoxLayout* tabLayout(const QString& category) const;
    // Tells the operator which universes of the strips no node carries: nothing drives them here.
    void updateIdleNote();

    std::unique_ptr<Ui::LampDeviceControlWidget> m_ui;
    QHash<int, ChannelItemSlider*> m_sliders;
    QTimer m_lockTimer;
    QSet<NodePort> m_nodePortsInUse;
    QSet<NodePort> m_pendingPorts;
    Batch m_batch = Batch::None;
    QPointer<ChannelItemSlider> m_pendingSlider;
    bool m_pendingAll = false;
    bool m_forceLock = false;
    bool m_busy = false;
    QPointer<NodePatchMapper> m_mapper;
    const QHash<QString, int>* m_categories = nullptr;
    std::function<quint32()> m_interfaceIpv4;
    ForceQuestion m_forceQuestion;
    QSet<QObject*> m_watchedNodes;
};
