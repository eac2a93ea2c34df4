#pragma once

#include <QKeyEvent>
#include <QLineEdit>
#include <QString>

#include <functional>
#include <utility>

// A spin box (QSpinBox or QDoubleSpinBox) that can show no value: a value the device never told
// is shown empty, not as the box's minimum, and counts as given only once it is shown from the
// device, set by the program or entered by the operator (typed or stepped).
template <typename SpinBox, typename Value> class RdmUnreadSpinBox : public SpinBox
{
public:
    explicit RdmUnreadSpinBox(QWidget* parent = nullptr) : SpinBox(parent)
    {
        // Typed, pasted or deleted text; the program's own values never come this way.
        QObject::connect(SpinBox::lineEdit(), &QLineEdit::textEdited, SpinBox::lineEdit(), [this] {
            if (m_edited)
                m_edited();
        });
    }

    bool hasValue() const { return !m_unread; }
    // Called whenever the operator changes the value: typing, stepping, the wheel.
    void setEditedHandler(std::function<void()> handler) { m_edited = std::move(handler); }
    // Shows nothing until a value comes.
    void clearValue()
    {
        m_unread = true;
        // Setting the same value redraws the text through textFromValue.
        SpinBox::setValue(SpinBox::value());
    }
    // A value the range does not hold is shown as none: a wrapping box would turn it into the
    // other end of the range, any other box into the nearer one, and either would be sent as the
    // device's value.
    void showValue(Value value)
    {
        if (value < SpinBox::minimum() || value > SpinBox::maximum()) {
            clearValue();
            return;
        }
        m_unread = false;
        SpinBox::setValue(value);
    }

protected:
    QString textFromValue(Value value) const override
    {
        // The widest texts (the range's ends) still size the box.
        if (m_unread && value == SpinBox::value())
            return QString();
        return SpinBox::textFromValue(value);
    }
    void stepBy(int steps) override
    {
        m_unread = false;
        SpinBox::stepBy(steps);
        if (m_edited)
            m_edited();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!event->text().isEmpty() && event->text().at(0).isPrint())
            m_unread = false;
        SpinBox::keyPressEvent(event);
    }

private:
    bool m_unread = false;
    std::function<void()> m_edited;
};
