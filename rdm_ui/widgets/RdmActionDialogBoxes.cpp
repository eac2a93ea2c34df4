#include "RdmActionDialogBoxes.h"

#include "RdmDeviceControlWidget.h"

#include "RdmControl.h"
#include "RdmDevice.h"
#include "RdmDeviceData.h"
#include "RdmLockPinDialog.h"
#include "RdmPatchWidget.h"
#include "RdmSetLockPinDialog.h"
#include "RdmStatusMsgWidget.h"
#include "RideRororUpgradeWidget.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QVBoxLayout>

bool RdmActionDialogBoxes::confirm(const QString& title, const QString& text)
{
    return QMessageBox::warning(nullptr, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

RdmActionDialogs::LockPin RdmActionDialogBoxes::askLockPin(const QString& title)
{
    RdmLockPinDialog dialog(nullptr);
    dialog.setWindowTitle(title);
    LockPin answer;
    answer.accepted = dialog.exec() == QDialog::Accepted;
    answer.pin = dialog.pin();
    return answer;
}

RdmActionDialogs::LockPinChange RdmActionDialogBoxes::askLockPinChange()
{
    RdmSetLockPinDialog dialog(nullptr);
    LockPinChange answer;
    answer.accepted = dialog.exec() == QDialog::Accepted;
    answer.oldPin = dialog.oldPin();
    answer.newPin = dialog.newPin();
    return answer;
}

void RdmActionDialogBoxes::openToolWindow(ToolWindow kind, const QList<RdmDevice*>& devices,
                                          RdmControl* control)
{
    if (devices.isEmpty())
        return;
    switch (kind) {
    case ToolWindow::ControlPanel:
        openControlPanelWindow(devices, control);
        break;
    case ToolWindow::StatusMessages:
        openStatusMessagesWindow(devices.first(), control);
        break;
    case ToolWindow::Patch: {
        QList<RdmDevice*> chosen = devices;
        RdmPatchWidget::openPatchWindow(chosen, control);
        break;
    }
    case ToolWindow::SplitterUpgrade:
        openSplitterUpgradeWindow(devices, control);
        break;
    }
}

void RdmActionDialogBoxes::openControlPanelWindow(const QList<RdmDevice*>& devices, RdmControl* control)
{
    auto* dialog = new QDialog(nullptr);
    // The panel keeps a pointer to the list: both end with this call.
    QList<RdmDevice*> chosen = devices;
    auto* widget = new RdmDeviceControlWidget(&chosen, control, dialog);
    dialog->resize(widget->sizeHint());
    runToolDialog(dialog, widget, control);
}

void RdmActionDialogBoxes::runToolDialog(QDialog* dialog, QWidget* widget, RdmControl* control)
{
    auto* layout = new QVBoxLayout;
    layout->addWidget(widget);
    dialog->setLayout(layout);
    dialog->setWindowFlags(Qt::Tool);
    dialog->setSizeGripEnabled(true);
    // A cleared registry deletes the devices the window works on: it closes first.
    if (RdmDeviceData* registry = control ? control->getRdmDeviceData() : nullptr)
        QObject::connect(registry, &RdmDeviceData::rdmDeviceDataCleared, dialog, &QDialog::reject);
    QPointer<QDialog> guard(dialog);
    dialog->exec();
    if (!guard)
        return;
    delete widget;
    delete layout;
    delete dialog;
}

void RdmActionDialogBoxes::openStatusMessagesWindow(RdmDevice* device, RdmControl* control)
{
    auto* dialog = new QDialog(nullptr);
    auto* widget = new RdmStatusMsgWidget(device, nullptr);
    dialog->resize(widget->size());
    runToolDialog(dialog, widget, control);
}

void RdmActionDialogBoxes::openSplitterUpgradeWindow(const QList<RdmDevice*>& devices, RdmControl* control)
{
    auto* dialog = new QDialog(nullptr);
    // The widget keeps the list and outlives nothing it holds: both end with this call.
    QList<RdmDevice*> chosen = devices;
    auto* widget = new RideRororUpgradeWidget(&chosen, control, QString(), dialog);
    dialog->setWindowTitle(QObject::tr("RideRoror firmware upgrade"));
    runToolDialog(dialog, widget, control);
}

void RdmActionDialogBoxes::install()
{
    static RdmActionDialogBoxes boxes;
    RdmActionDialogs::install(&boxes);
}
