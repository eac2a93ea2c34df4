#include "RdmCtrlWidget.h"

#include "RdmControl.h"
#include "RdmDevice.h"
#include "RdmRefusal.h"
#include "RdmSubDevice.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

RdmCtrlWidget::RdmCtrlWidget(RdmControl* rdmControl, QWidget* parent) : QWidget(parent), m_control(rdmControl)
{
}

RdmCtrlWidget::~RdmCtrlWidget()
{
    // The editor that has the focus goes with the base widget's children, after this: the
    // application then tells of the focus change, which must not reach this widget any more.
    disconnect(m_focusBinding);
}

QGroupBox* RdmCtrlWidget::buildValueForm(QWidget* editor)
{
    auto* outer = new QHBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("groupBox"));
    // The row of editor and buttons, and below it the place of a refusal: shown beside the
    // buttons it would take the editor's room and move them under the operator's pointer.
    auto* column = new QVBoxLayout(group);
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    column->addLayout(row);
    row->addWidget(editor, 1);
    auto* get = new QPushButton(tr("Get"), group);
    get->setObjectName(QStringLiteral("getButton"));
    auto* set = new QPushButton(tr("Set"), group);
    set->setObjectName(QStringLiteral("setButton"));
    row->addWidget(get);
    row->addWidget(set);
    outer->addWidget(group);
    setButtons(get, set);
    return group;
}

void RdmCtrlWidget::setButtons(QAbstractButton* getButton, QAbstractButton* setButton)
{
    m_getButton = getButton;
    m_setButton = setButton;
    // Get starts enabled, Set disabled; the panel then decides both.
    setGetEnabled(true);
    setSetEnabled(false);
}

void RdmCtrlWidget::setGetRequest(GetRequest request)
{
    m_getRequest = nullptr;
    if (request)
        m_getRequest = [request](RdmControl* control, RdmDevice* device, ushort sub) {
            (control->*request)(device, sub, true);
        };
}

QList<RdmDevice*> RdmCtrlWidget::devices() const
{
    QList<RdmDevice*> devices;
    for (const QPointer<RdmDevice>& device : m_devices) {
        if (device)
            devices.append(device);
    }
    return devices;
}

void RdmCtrlWidget::addDevice(RdmDevice* device)
{
    if (!device)
        return;
    m_devices.append(device);
    if (m_devices.size() > 1) {
        setGetEnabled(false);
        // A widget of several targets shows none of them.
        disconnect(m_updateBinding);
        disconnect(m_refusalBinding);
    }
}

void RdmCtrlWidget::setGetEnabled(bool enabled)
{
    if (!m_getButton)
        return;
    // Several targets: no Get.
    if (m_devices.size() > 1)
        enabled = false;
    m_getButton->setEnabled(enabled);
    disconnect(m_getBinding);
    if (enabled)
        m_getBinding = connect(m_getButton, &QAbstractButton::clicked, this, &RdmCtrlWidget::getClicked);
}

void RdmCtrlWidget::setSetEnabled(bool enabled)
{
    if (!m_setButton)
        return;
    m_setButton->setEnabled(enabled);
    disconnect(m_setBinding);
    if (enabled)
        m_setBinding = connect(m_setButton, &QAbstractButton::clicked, this, &RdmCtrlWidget::setClicked);
}

void RdmCtrlWidget::setSubDevice(quint16 number)
{
    m_subDevice = number;
    disconnect(m_updateBinding);
    disconnect(m_refusalBinding);
    if (m_devices.size() != 1 || !m_devices.first())
        return;
    m_shown = m_devices.first()->subDevice(number);
    if (m_shown) {
        m_updateBinding =
            connect(m_shown, &RdmSubDevice::rdmDeviceUpdated, this, &RdmCtrlWidget::rdmDeviceUpdated);
        m_refusalBinding =
            connect(m_shown, &RdmSubDevice::refusalChanged, this, &RdmCtrlWidget::refusalChanged);
    }
    showRefusal();
}

QList<RdmDevice*> RdmCtrlWidget::targets() const
{
    return m_control ? devices() : QList<RdmDevice*>();
}

void RdmCtrlWidget::getValue()
{
    if (!m_getRequest)
        return;
    const QList<RdmDevice*> devices = targets();
    for (RdmDevice* device : devices)
        m_getRequest(m_control, device, m_subDevice);
}

void RdmCtrlWidget::getClicked()
{
    sendClicked(&RdmCtrlWidget::getValue);
}

void RdmCtrlWidget::setClicked()
{
    if (m_setNeedsRead && m_readPid && m_shown && !m_shown->hasValue(m_readPid)) {
        endEditing();
        hideEntryProblem();
        return;
    }
    sendClicked(&RdmCtrlWidget::setValue);
}

void RdmCtrlWidget::sendClicked(void (RdmCtrlWidget::*send)())
{
    const bool entered = m_editing;
    endEditing();
    hideEntryProblem();
    m_entryRefused = false;
    (this->*send)();
    // What was refused stays in view under its reason, as an entry being typed does: the next
    // answer about the device would otherwise put the stored value there while the line still
    // speaks of the entry. Leaving the widget, Get or typing again ends it.
    if (m_entryRefused && entered)
        holdEntry();
}

void RdmCtrlWidget::rdmDeviceUpdated(RdmSubDevice* subDevice)
{
    // A device also passes on its sub-devices' updates: only the shown one counts.
    if (!subDevice || subDevice != m_shown || m_editing)
        return;
    showStoredValue();
}

void RdmCtrlWidget::refusalChanged(RdmSubDevice* subDevice, quint16 pid)
{
    // Refusals of other parameters (a responder may refuse what the keep-alive asks every few
    // seconds) change nothing here.
    if (!subDevice || subDevice != m_shown || !m_pid || pid != m_pid)
        return;
    showRefusal();
    // A refused change leaves the device's value: that is shown again, unless the operator is at
    // a new entry.
    if (m_shown->refusal(pid) && !m_editing)
        showStoredValue();
}

void RdmCtrlWidget::showCurrentValue()
{
    if (m_shown && (!m_readPid || m_shown->hasValue(m_readPid)))
        showValue(m_shown);
    else if (m_readPid)
        showUnread();
}

void RdmCtrlWidget::showStoredValue()
{
    // Nothing read yet: what the operator may have entered stays, and so does what was said of it.
    if (!m_shown || (m_readPid && !m_shown->hasValue(m_readPid)))
        return;
    showValue(m_shown);
    // The field shows the device's value now, not the entry the line spoke of.
    hideEntryProblem();
}

void RdmCtrlWidget::startEditing()
{
    hideEntryProblem();
    holdEntry();
}

void RdmCtrlWidget::holdEntry()
{
    if (m_editing)
        return;
    m_editing = true;
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        m_focusBinding = connect(application, &QApplication::focusChanged, this, &RdmCtrlWidget::focusMoved);
}

void RdmCtrlWidget::endEditing()
{
    m_editing = false;
    disconnect(m_focusBinding);
}

void RdmCtrlWidget::focusMoved(QWidget* previous, QWidget* current)
{
    Q_UNUSED(previous)
    // No focus widget: another window of another program is active, or a popup came; the
    // operator has not left the entry for another one.
    if (!current)
        return;
    // Its own buttons and popups (a combo box's list) are part of the entry.
    for (const QWidget* widget = current; widget; widget = widget->parentWidget()) {
        if (widget == this)
            return;
    }
    endEditing();
    showStoredValue();
}

void RdmCtrlWidget::setPid(quint16 pid)
{
    m_pid = pid;
    showRefusal();
}

void RdmCtrlWidget::showRefusal()
{
    const RdmRefusal* refusal = m_shown && m_pid ? m_shown->refusal(m_pid) : nullptr;
    if (!refusal) {
        if (m_refusalLabel)
            m_refusalLabel->hide();
        return;
    }
    if (!m_refusalLabel)
        m_refusalLabel = addNoteLine(QStringLiteral("refusalLabel"));
    const QString reason = refusal->reasonText;
    m_refusalLabel->setText(refusal->commandClass == Rdm::SetCommand
                                ? tr("Set refused by the device: %1").arg(reason)
                                : tr("Get refused by the device: %1").arg(reason));
    m_refusalLabel->show();
}

void RdmCtrlWidget::showEntryProblem(const QString& text)
{
    entryRefused();
    if (!m_entryProblemLabel) {
        m_entryProblemLabel = addNoteLine(QStringLiteral("entryProblemLabel"));
        m_entryProblemLabel->setWordWrap(true);
    }
    m_entryProblemLabel->setText(text);
    m_entryProblemLabel->show();
}

void RdmCtrlWidget::hideEntryProblem()
{
    if (m_entryProblemLabel)
        m_entryProblemLabel->hide();
}

void RdmCtrlWidget::refuseEntries(const QStringList& problems)
{
    showEntryProblem(tr("Nothing sent: %1.").arg(problems.join(QStringLiteral("; "))));
}

QString RdmCtrlWidget::wantedValue(const QString& name, qint64 minimum, qint64 maximum, const QString& entry)
{
    const QString from = QString::number(minimum);
    const QString to = QString::number(maximum);
    if (entry.isEmpty())
        return tr("%1 needs a value from %2 to %3").arg(name, from, to);
    return tr("%1 needs a value from %2 to %3, not %4").arg(name, from, to, entry);
}

QLabel* RdmCtrlWidget::addNoteLine(const QString& name)
{
    QWidget* holder = m_setButton ? m_setButton->parentWidget() : this;
    auto* label = new QLabel(holder);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(230, 60, 50));
    label->setPalette(palette);
    if (auto* grid = qobject_cast<QGridLayout*>(holder->layout()))
        grid->addWidget(label, grid->rowCount(), 0, 1, -1);
    else if (auto* column = qobject_cast<QBoxLayout*>(holder->layout()))
        column->addWidget(label);
    return label;
}
