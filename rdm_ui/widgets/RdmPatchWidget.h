#pragma once

#include "RdmDevice.h"

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

class RdmControl;
class RdmSubDevice;
class ZarbDmxNode;

namespace Ui {
class RdmPatchWidget;
}

// Gives a list of RDM devices their DMX start addresses and fixture IDs, one after the other or
// all at once, identifies the device in hand and, on request, holds the channels the devices
// occupy on the maker's DMX nodes at one level for visual commissioning.
class RdmPatchWidget : public QWidget
{
    Q_OBJECT
public:
    // The list is the opener's and outlives the widget.
    RdmPatchWidget(QList<RdmDevice*>& devices, RdmControl* rdmControl, QWidget* parent = nullptr);
    ~RdmPatchWidget() override;

    // Runs the patch window for the devices in a modal tool dialog; afterwards every listed device
    // gets identify off and the settings are saved. Nothing happens for an empty list.
    static void openPatchWindow(QList<RdmDevice*>& devices, RdmControl* rdmControl);

    void saveSettings();

    RdmDevice* currentDevice() const { return m_current; }
    int currentIndex() const { return m_index; }
    // The channels collected for the overrule of one node port, in the order added.
    QList<quint16> overruleChannels(const ZarbDmxNode* node, quint8 outlet) const;

protected:
    void changeEvent(QEvent* event) override;
    // Paints the device group box so that its whole title shows.
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void patchButtonClicked();
    void nextBuonClicked();
    void prevButtonClicked();
    void closeButtonClicked();
    void doAutoIdentify();
    void refreshTimedOut();
    void checkAll();
    void overRuleToggled(bool on);
    void overRuleLevelChanged(int level);
    void rdmDeviceUpdated(RdmSubDevice* subDevice);
    void exclOverRuleClicked();
    void fixtureIdToggled(bool on);

private:
    // One node port of the overrule: the channels collected for it and those this window locked.
    struct PortChannels
    {
        QPointer<ZarbDmxNode> node;
        quint8 outlet = 0;
        QList<quint16> channels;
        QList<quint16> locked;
    };

    void readSettings();
    void collectOverruleChannels();
    static ZarbDmxNode* dmxNodeOf(const RdmDevice* device);
    // Adds the channels of a range to a node port; returns the entry and the channels it added.
    QList<quint16> addOverruleChannels(ZarbDmxNode* node, quint8 outlet, quint16 start, quint16 count,
                                       PortChannels** entry);
    bool portIndex(const PortChannels& entry, quint8* index) const;
    bool overruleActive() const;
    void lockChannels(PortChannels& entry, const QList<quint16>& channels);
    void levelChannels(PortChannels& entry, const QList<quint16>& channels);
    void lockAll();
    void releaseOwnLocks();
    void refreshDisplay();
    void showActualAddress();
    void identify(RdmDevice* device, bool on);
    void moveTo(int index);
    void closeHost();

    std::unique_ptr<Ui::RdmPatchWidget> ui;
    QList<RdmDevice*>& m_devices;
    RdmControl* m_rdmControl;
    int m_index = -1;
    // Guarded: a cleared registry deletes the devices before the window has closed.
    QPointer<RdmDevice> m_current;
    QPointer<RdmDevice> m_previous;
    QList<PortChannels> m_overrule;
    QTimer m_refreshTimer;
};
