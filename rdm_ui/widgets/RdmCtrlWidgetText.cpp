#include "RdmCtrlWidgetText.h"

#include "RdmControl.h"
#include "RdmSubDevice.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

RdmCtrlWidgetText::RdmCtrlWidgetText(RdmControl* rdmControl, QWidget* parent)
    : RdmCtrlWidget(rdmControl, parent)
{
    setObjectName(QStringLiteral("RdmCtrlWidgetText"));
    resize(283, 64);
    m_edit = new QLineEdit;
    m_edit->setObjectName(QStringLiteral("lineEdit"));
    connect(m_edit, &QLineEdit::textEdited, this, &RdmCtrlWidgetText::startEditing);
    m_group = buildValueForm(m_edit);
}

void RdmCtrlWidgetText::setSetRequest(SetRequest request)
{
    m_set = nullptr;
    if (request)
        m_set = [request](RdmControl* control, const QString& text, RdmDevice* device, ushort sub) {
            (control->*request)(text, device, sub, true);
        };
}

void RdmCtrlWidgetText::setMaxLength(int count)
{
    m_edit->setMaxLength(count);
}

void RdmCtrlWidgetText::setText(const QString& text)
{
    m_edit->setText(text);
}

void RdmCtrlWidgetText::setTitle(const QString& text)
{
    m_group->setTitle(text + m_titleSuffix);
}

void RdmCtrlWidgetText::setValue()
{
    if (!m_set)
        return;
    const QString text = m_edit->text();
    const QList<RdmDevice*> devices = targets();
    for (RdmDevice* device : devices) {
        m_set(m_control, text, device, m_subDevice);
    }
}

void RdmCtrlWidgetText::showValue(RdmSubDevice* subDevice)
{
    if (subDevice && m_getter)
        m_edit->setText((subDevice->*m_getter)());
}
