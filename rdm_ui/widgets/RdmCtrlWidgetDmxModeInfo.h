#pragma once

#include "RdmCtrlWidget.h"
#include "RdmUnreadSpinBox.h"

#include <QSpinBox>

#include <functional>

class QGroupBox;
class QLabel;
class RdmDmxModeInfo;

// A DMX fail mode, start-up mode or preset capture: scene, delay, hold and level. Set sends the
// four fields only when each holds a value of its range, and otherwise names those that do not.
class RdmCtrlWidgetDmxModeInfo : public RdmCtrlWidget
{
    Q_OBJECT
public:
    using SetRequest = void (RdmControl::*)(ushort, ushort, ushort, ushort, RdmDevice*, ushort, bool);
    using ValueGetter = RdmDmxModeInfo* (RdmSubDevice::*)() const;
    enum Field
    {
        SceneField = 1,
        DelayField = 2,
        HoldField = 3,
        LevelField = 4
    };

    explicit RdmCtrlWidgetDmxModeInfo(RdmControl* rdmControl, QWidget* parent = nullptr);

    void setSetRequest(SetRequest request);
    void setValueGetter(ValueGetter getter) { m_getter = getter; }
    // The field's range and wrapping; a field whose minimum equals its maximum is disabled and
    // labelled with its name alone.
    void configureField(int field, const QString& name, quint16 minimum, quint16 maximum, bool wrap);
    QSpinBox* spinBox(int field) const;
    QLabel* label(int field) const;

    void setTitle(const QString& text) override;
    void setValue() override;
    void showValue(RdmSubDevice* subDevice) override;
    // Every field that can change shows nothing; Set sends nothing until each has a value again.
    void showUnread() override;
    // Read, entered or fixed by its range: the field's value can be sent.
    bool fieldHasValue(int field) const;

private:
    // What keeps the field from being sent, for the operator; empty when it can be sent.
    QString fieldProblem(int field) const;

    QGroupBox* m_group;
    QLabel* m_labels[4];
    QString m_names[4];
    RdmUnreadSpinBox<QSpinBox, int>* m_spins[4];
    std::function<void(RdmControl*, const ushort*, RdmDevice*, ushort)> m_set;
    ValueGetter m_getter = nullptr;
};
