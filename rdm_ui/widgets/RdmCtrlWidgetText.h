#pragma once

#include "RdmCtrlWidget.h"

#include <functional>

class QGroupBox;
class QLineEdit;

// A text parameter (a label) in a line edit. A text the device never told shows as not read, and
// Set sends nothing for it while the line is empty: an empty label would erase what the device
// holds.
class RdmCtrlWidgetText : public RdmCtrlWidget
{
    Q_OBJECT
public:
    using SetRequest = void (RdmControl::*)(const QString&, RdmDevice*, ushort, bool);
    using ValueGetter = QString (RdmSubDevice::*)() const;

    explicit RdmCtrlWidgetText(RdmControl* rdmControl, QWidget* parent = nullptr);

    void setSetRequest(SetRequest request);
    void setValueGetter(ValueGetter getter) { m_getter = getter; }
    void setMaxLength(int count);
    void setText(const QString& text);
    QLineEdit* lineEdit() const { return m_edit; }

    void setTitle(const QString& text) override;
    void setValue() override;
    void showValue(RdmSubDevice* subDevice) override;
    void showUnread() override;

private:
    // Shows a text that is the device's (or none), not an entry.
    void showText(const QString& text, bool unread);

    QGroupBox* m_group;
    QLineEdit* m_edit;
    std::function<void(RdmControl*, const QString&, RdmDevice*, ushort)> m_set;
    ValueGetter m_getter = nullptr;
    // No text of the device shown yet.
    bool m_unread = false;
};
