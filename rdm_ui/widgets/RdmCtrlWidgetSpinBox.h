#pragma once

#include "RdmCtrlWidget.h"
#include "RdmUnreadSpinBox.h"

#include <QDoubleSpinBox>

#include <functional>

class QGroupBox;

// A numeric parameter of 8, 16 or 32 bits in a spin box with its range and prefix.
class RdmCtrlWidgetSpinBox : public RdmCtrlWidget
{
    Q_OBJECT
public:
    explicit RdmCtrlWidgetSpinBox(RdmControl* rdmControl, QWidget* parent = nullptr);

    // The last one bound decides the width of the value sent.
    template <typename V> void setSetRequest8(void (RdmControl::*request)(V, RdmDevice*, ushort, bool))
    {
        m_set = [request](RdmControl* control, double value, RdmDevice* device, ushort sub, bool front) {
            (control->*request)(V(quint8(qint64(value))), device, sub, front);
        };
    }
    template <typename V> void setSetRequest16(void (RdmControl::*request)(V, RdmDevice*, ushort, bool))
    {
        m_set = [request](RdmControl* control, double value, RdmDevice* device, ushort sub, bool front) {
            (control->*request)(V(quint16(qint64(value))), device, sub, front);
        };
    }
    template <typename V> void setSetRequest32(void (RdmControl::*request)(V, RdmDevice*, ushort, bool))
    {
        m_set = [request](RdmControl* control, double value, RdmDevice* device, ushort sub, bool front) {
            (control->*request)(V(quint32(qint64(value))), device, sub, front);
        };
    }
    // A getter that reads a record of the sub-device.
    void setValueFunction(std::function<double(const RdmSubDevice*)> getter) { m_getter = std::move(getter); }
    template <typename R> void setValueGetter(R (RdmSubDevice::*getter)() const)
    {
        m_getter = [getter](const RdmSubDevice* subDevice) { return double((subDevice->*getter)()); };
    }

    // Runs before a value is shown, to fit range, prefix and buttons to it.
    void setValueShaper(std::function<void(RdmCtrlWidgetSpinBox&, qint64)> shaper)
    {
        m_shaper = std::move(shaper);
    }
    void setRange(double minimum, double maximum);
    void setPrefix(const QString& prefix);
    // Ignored outside the range.
    void setCurrentValue(qint64 value);
    // False while the box shows no value (never read, nothing entered, or an entry outside the
    // range): Set then sends nothing.
    bool hasValue() const { return m_spin->hasValueToSend(); }
    QDoubleSpinBox* spinBox() const { return m_spin; }

    void setTitle(const QString& text) override;
    void setValue() override;
    void showValue(RdmSubDevice* subDevice) override;
    void showUnread() override;

private:
    QGroupBox* m_group;
    RdmUnreadSpinBox<QDoubleSpinBox, double>* m_spin;
    std::function<void(RdmControl*, double, RdmDevice*, ushort, bool)> m_set;
    std::function<double(const RdmSubDevice*)> m_getter;
    std::function<void(RdmCtrlWidgetSpinBox&, qint64)> m_shaper;
};
