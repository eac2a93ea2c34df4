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
    auto* outer = new QHBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    m_group = new QGroupBox(this);
    m_group->setObjectName(QStringLiteral("groupBox"));
    auto* row = new QHBoxLayout(m_group);
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    m_spin = new QDoubleSpinBox(m_group);
    m_spin->setObjectName(QStringLiteral("spinBox"));
    m_spin->setDecimals(0);
    row->addWidget(m_spin, 1);
    auto* get = new QPushButton(tr("Get"), m_group);
    get->setObjectName(QStringLiteral("getButton"));
    auto* set = new QPushButton(tr("Set"), m_group);
    set->setObjectName(QStringLiteral("setButton"));
    row->addWidget(get);
    row->addWidget(set);
    outer->addWidget(m_group);
    setButtons(get, set);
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
    if (value < m_spin->minimum() || value > m_spin->maximum())
        return;
    m_spin->setValue(double(value));
}

void RdmCtrlWidgetSpinBox::setTitle(const QString& text)
{
    m_group->setTitle(text + m_titleSuffix);
}

void RdmCtrlWidgetSpinBox::setValue()
{
    if (!m_set)
        return;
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
    if (m_shaper)
        m_shaper(*this, value);
    setCurrentValue(value);
}
