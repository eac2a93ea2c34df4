#pragma once

#include "RdmCtrlWidget.h"

#include <functional>

class QComboBox;
class QGroupBox;
class QPushButton;

// A parameter chosen from a list of options: an 8-bit value (or a flag) per entry.
class RdmCtrlWidgetSelect : public RdmCtrlWidget
{
    Q_OBJECT
public:
    explicit RdmCtrlWidgetSelect(RdmControl* rdmControl, QWidget* parent = nullptr);

    template <typename V> void setSetRequest(void (RdmControl::*request)(V, RdmDevice*, ushort, bool))
    {
        m_set = [request](RdmControl* control, quint8 value, RdmDevice* device, ushort sub, bool front) {
            (control->*request)(V(value), device, sub, front);
        };
    }
    void setSetRequestBool(void (RdmControl::*request)(bool, RdmDevice*, ushort, bool))
    {
        m_setBool = [request](RdmControl* control, bool value, RdmDevice* device, ushort sub, bool front) {
            (control->*request)(value, device, sub, front);
        };
    }
    // A getter that reads a record of the sub-device.
    void setValueFunction(std::function<quint8(const RdmSubDevice*)> getter) { m_getter = std::move(getter); }
    template <typename R> void setValueGetter(R (RdmSubDevice::*getter)() const)
    {
        m_getter = [getter](const RdmSubDevice* subDevice) { return quint8((subDevice->*getter)()); };
    }

    void addOption(quint8 value, const QString& text);
    void setCurrentValue(quint8 value);
    QComboBox* selectBox() const { return m_select; }

    void setTitle(const QString& text) override;
    void setValue() override;
    void showValue(RdmSubDevice* subDevice) override;
    // No entry chosen: Set sends nothing until the operator picks one.
    void showUnread() override;

private:
    QGroupBox* m_group;
    QComboBox* m_select;
    std::function<void(RdmControl*, quint8, RdmDevice*, ushort, bool)> m_set;
    std::function<void(RdmControl*, bool, RdmDevice*, ushort, bool)> m_setBool;
    std::function<quint8(const RdmSubDevice*)> m_getter;
};
