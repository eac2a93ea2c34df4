/*
 * Offers a parameter's values as entries of a combo box, each entry carrying its 8-bit value as
 * item data, so what is sent does not depend on the entry's position. showValue finds the device's
 * value in that data. setValue sends the chosen entry's data to each target, through the plain
 * request if one is bound and otherwise as a flag.
 */
#include "RdmCtrlWidgetSelect.h"

#include "RdmControl.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>

RdmCtrlWidgetSelect::RdmCtrlWidgetSelect(RdmControl* rdmControl, QWidget* parent)
    : RdmCtrlWidget(rdmControl, parent)
{
    setObjectName(QStringLiteral("RdmCtrlWidgetSelect"));
    resize(279, 63);
    m_select = new QComboBox;
    m_select->setObjectName(QStringLiteral("selectBox"));
    // Chosen by the operator (list, keys or wheel), not set by the program.
    connect(m_select, qOverload<int>(&QComboBox::activated), this, &RdmCtrlWidgetSelect::startEditing);
    m_group = buildValueForm(m_select);
}

void RdmCtrlWidgetSelect::addOption(quint8 value, const QString& text)
{
    m_select->addItem(text, uint(value));
}

void RdmCtrlWidgetSelect::setCurrentValue(quint8 value)
{
    // A value that no entry carries gives index -1: nothing is chosen, and setValue then sends
    // nothing.
    m_select->setCurrentIndex(m_select->findData(uint(value)));
}

void RdmCtrlWidgetSelect::setTitle(const QString& text)
{
    m_group->setTitle(text + m_titleSuffix);
}

void RdmCtrlWidgetSelect::setValue()
{
    if ((!m_set && !m_setBool) || m_select->currentIndex() < 0)
        return;
    const quint8 value = quint8(m_select->currentData().toUInt());
    const QList<RdmDevice*> devices = targets();
    for (RdmDevice* device : devices) {
        if (m_set)
            m_set(m_control, value, device, m_subDevice, true);
        else
            m_setBool(m_control, value != 0, device, m_subDevice, true);
    }
}

void RdmCtrlWidgetSelect::showUnread()
{
    m_select->setCurrentIndex(-1);
}

void RdmCtrlWidgetSelect::showValue(RdmSubDevice* subDevice)
{
    if (subDevice && m_getter)
        setCurrentValue(m_getter(subDevice));
}
