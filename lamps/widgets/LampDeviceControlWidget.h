#pragma once

#include "LampChannelControl.h"

#include <QHash>
#include <QPointer>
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

// The lamp control panel: one fader strip per kind of fixture channel on category tabs, through
// which the operator drives patched fixtures channel by channel. The channel control model asks
// the nodes for locks, locks, reads levels and sends moves; the panel hands it the strips'
// channels and the operator's actions, asks the force question and shows what comes back.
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
        m_control.setInterfaceIpv4(std::move(interfaceIpv4));
    }
    void setForceQuestion(ForceQuestion question) { m_forceQuestion = std::move(question); }

    // Adds the strips and channels of a fixture (its parts first). A fixture without patch adds
    // nothing to drive, and the panel says so.
    void addLampDevice(const LampDevice* device);
    // Asks every node port for its locks; the tabs stay disabled until all have answered.
    void startLockCheck();

    // The strips by the name index of their channel items.
    QHash<int, ChannelItemSlider*> sliders() const { return m_sliders; }
    bool forceLock() const { return m_control.forceLock(); }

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
    void addStrips(const LampDevice* device);
    // The model's strip of a strip widget; none for none (all strips).
    LampChannelControl::Strip stripOf(ChannelItemSlider* slider) const;
    void lockCheckDone(bool usable);
    void showStripLevels(int strip, int value);
    bool askForce();
    void setBusy(bool busy);
    QHBoxLayout* tabLayout(const QString& category) const;
    // Tells the operator which fixtures have no patch and which universes of the strips no node
    // carries: nothing drives them here. Lock and Release are usable only while a node carries
    // some channel.
    void updateIdleNote();

    std::unique_ptr<Ui::LampDeviceControlWidget> m_ui;
    QHash<int, ChannelItemSlider*> m_sliders;
    QList<int> m_unpatchedIds; // the fixtures added without patch
    LampChannelControl m_control;
    bool m_busy = false;
    QPointer<NodePatchMapper> m_mapper;
    const QHash<QString, int>* m_categories = nullptr;
    ForceQuestion m_forceQuestion;
};
