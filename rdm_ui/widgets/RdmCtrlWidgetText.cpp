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
    // An empty line in a text never read is no text typed, also once something was typed and
    // deleted again: what the hint "not read yet" says, Set does.
    if (m_unread && m_edit->text().isEmpty()) {
        showEntryProblem(
            tr("Nothing sent: %1 was not read yet, and no text was typed.").arg(m_group->title()));
        return;
    }
    const QString text = m_edit->text();
    const QList<RdmDevice*> devices = targets();
    for (RdmDevice* device : devices) {
        m_set(m_control, text, device, m_subDevice);
    }
}

void RdmCtrlWidgetText::showValue(RdmSubDevice* subDevice)
{
    if (subDevice && m_getter)
        showText((subDevice->*m_getter)(), false);
}

void RdmCtrlWidgetText::showUnread()
{
    showText(QString(), true);
}

void RdmCtrlWidgetText::showText(const QString& text, bool unread)
{
    m_edit->setText(text);
    m_unread = unread;
    // An empty line may be the device's empty text; the hint tells the one never read.
    m_edit->setPlaceholderText(unread ? tr("not read yet") : QString());
}
