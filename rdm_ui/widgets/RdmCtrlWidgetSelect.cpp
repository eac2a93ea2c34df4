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
    auto* outer = new QHBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    m_group = new QGroupBox(this);
    m_group->setObjectName(QStringLiteral("groupBox"));
    auto* row = new QHBoxLayout(m_group);
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    m_select = new QComboBox(m_group);
    m_select->setObjectName(QStringLiteral("selectBox"));
    row->addWidget(m_select, 1);
    auto* get = new QPushButton(tr("Get"), m_group);
    get->setObjectName(QStringLiteral("getButton"));
    auto* set = new QPushButton(tr("Set"), m_group);
    set->setObjectName(QStringLiteral("setButton"));
    row->addWidget(get);
    row->addWidget(set);
    outer->addWidget(m_group);
    setButtons(get, set);
}

void RdmCtrlWidgetSelect::addOption(quint8 value, const QString& text)
{
    m_select->addItem(text, uint(value));
}

void RdmCtrlWidgetSelect::setCurrentValue(quint8 value)
{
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

void RdmCtrlWidgetSelect::showValue(RdmSubDevice* subDevice)
{
    if (subDevice && m_getter)
        setCurrentValue(m_getter(subDevice));
}
