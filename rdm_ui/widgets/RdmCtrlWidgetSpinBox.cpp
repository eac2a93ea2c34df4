/*
 * Shows one number of a sub-device in a spin box without decimals and sends the operator's number
 * to each target. The number travels as a double until the bound request cuts it to 8, 16 or 32
 * bits.
 */
#include "RdmCtrlWidgetSpinBox.h"

#include "RdmControl.h"

#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>

RdmCtrlWidgetSpinBox::RdmCtrlWidgetSpinBox(RdmControl* rdmControl, QWidget* parent)
    : RdmCtrlWidget(rdmControl, parent)
{
    setObjectName(QStringLiteral("RdmCtrlWidgetSpinBox"));
    resize(279, 73);
    // A QSpinBox counts in int and ends at 2147483647; a double reaches 4294967295 exactly, the
    // top of an unsigned 32-bit parameter.
    m_spin = new RdmUnreadSpinBox<QDoubleSpinBox, double>;
    m_spin->setObjectName(QStringLiteral("spinBox"));
    m_spin->setDecimals(0);
    m_spin->setEditedHandler([this] { startEditing(); });
    m_group = buildValueForm(m_spin);
}

void RdmCtrlWidgetSpinBox::setRange(double minimum, double maximum)
{
    m_spin->setRange(minimum, maximum);
}

void RdmCtrlWidgetSpinBox::setPrefix(const QString& prefix)
{
    m_spin->setPrefix(prefix);
}

void RdmCtrlWidgetSpinBox::setCurrentValue(qint64 value)
{
    // Dropped rather than clamped, so the box never shows a limit as if the device had told it.
    if (value < m_spin->minimum() || value > m_spin->maximum())
        return;
    m_spin->showValue(double(value));
}

void RdmCtrlWidgetSpinBox::showUnread()
{
    m_spin->clearValue();
}

void RdmCtrlWidgetSpinBox::setTitle(const QString& text)
{
    m_group->setTitle(text + m_titleSuffix);
}

void RdmCtrlWidgetSpinBox::setValue()
{
    if (!m_set)
        return;
    // A value never read and not entered is no value to send; nor is the value the box held
    // before an entry it does not take.
    if (!hasValue()) {
        refuseEntries({wantedValue(m_group->title(), qint64(m_spin->minimum()), qint64(m_spin->maximum()),
                                   m_spin->refusedEntry())});
        return;
    }
    const double value = m_spin->value();
    const QList<RdmDevice*> devices = targets();
    for (RdmDevice* device : devices) {
        m_set(m_control, value, device, m_subDevice, true);
    }
}

void RdmCtrlWidgetSpinBox::showValue(RdmSubDevice* subDevice)
{
    if (!subDevice || !m_getter)
        return;
    const qint64 value = qint64(m_getter(subDevice));
    // The shaper goes first because setCurrentValue drops what the range does not hold: 0 shows
    // only after a range of 1 to 512 was opened down to 0.
    if (m_shaper)
        m_shaper(*this, value);
    setCurrentValue(value);
}
