#pragma once

#include <QKeyEvent>
#include <QLineEdit>
#include <QString>
#include <QValidator>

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
            noteEntry();
            if (m_edited)
                m_edited();
        });
    }

    bool hasValue() const { return !m_unread; }
    // A value Set may send: the box shows one, and no entry was refused. An operator's entry is
    // refused when the box does not take it as a value (emptied, or a number outside the range
    // such as "5" where the minimum is 10): the box keeps showing it, and its value() is still
    // the one before, which is not what the operator sees.
    bool hasValueToSend() const { return !m_unread && !m_refused; }
    // The text of a refused entry; empty when none was refused or the box was emptied.
    QString refusedEntry() const { return m_refused ? m_refusedText : QString(); }
    // Called whenever the operator changes the value: typing, stepping, the wheel.
    void setEditedHandler(std::function<void()> handler) { m_edited = std::move(handler); }
    // Shows nothing until a value comes.
    void clearValue()
    {
        m_unread = true;
        m_refused = false;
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
        m_refused = false;
        SpinBox::setValue(value);
    }

protected:
    QString textFromValue(Value value) const override
    {
        // The widest texts (the range's ends) still size the box.
        if (value == SpinBox::value()) {
            // Left as typed when the box would put its last value back (leaving it, Enter).
            if (m_refused)
                return m_refusedText;
            if (m_unread)
                return QString();
        }
        return SpinBox::textFromValue(value);
    }
    void stepBy(int steps) override
    {
        m_unread = false;
        m_refused = false;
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
    void noteEntry()
    {
        QString text = SpinBox::lineEdit()->text();
        int position = SpinBox::lineEdit()->cursorPosition();
        m_refused = SpinBox::validate(text, position) != QValidator::Acceptable;
        m_refusedText = m_refused ? SpinBox::cleanText() : QString();
    }

    bool m_unread = false;
    bool m_refused = false;
    QString m_refusedText;
    std::function<void()> m_edited;
};
