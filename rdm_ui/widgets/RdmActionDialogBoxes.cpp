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
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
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
    case ToolWindow::Patch:
        openPatchWindow(devices, control);
        break;
    case ToolWindow::SplitterUpgrade:
        openSplitterUpgradeWindow(devices, control);
        break;
    }
}

namespace {

// The dialog carries the title its tool widget gives itself (the device it shows).
void followTitle(QDialog* dialog, QWidget* widget)
{
    dialog->setWindowTitle(widget->windowTitle());
    QObject::connect(widget, &QWidget::windowTitleChanged, dialog, &QWidget::setWindowTitle);
}

// The size wanted, within the screen's available area (the window frame included).
QSize withinScreen(const QSize& wanted)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return wanted;
    // Room for the window manager's frame and title bar.
    const QSize frame(16, 48);
    return wanted.boundedTo(screen->availableGeometry().size() - frame);
}

} // namespace

void RdmActionDialogBoxes::openControlPanelWindow(const QList<RdmDevice*>& devices, RdmControl* control)
{
    auto* dialog = new QDialog(nullptr);
    // The panel keeps a pointer to the list: both end with this call.
    QList<RdmDevice*> chosen = devices;
    auto* widget = new RdmDeviceControlWidget(&chosen, control, dialog);
    followTitle(dialog, widget);
    runToolDialog(dialog, widget, control);
}

void RdmActionDialogBoxes::runToolDialog(QDialog* dialog, QWidget* widget, RdmControl* control,
                                         const std::function<void()>& afterClose)
{
    auto* layout = new QVBoxLayout;
    layout->addWidget(widget);
    dialog->setLayout(layout);
    if (auto* panel = qobject_cast<RdmDeviceControlWidget*>(widget)) {
        // The panel fills its window, at its own size or wider where all its tab titles need it.
        layout->setContentsMargins(0, 0, 0, 0);
        dialog->resize(withinScreen(panel->openingSize()));
    }
    dialog->setWindowFlags(Qt::Tool);
    dialog->setSizeGripEnabled(true);
    // A cleared registry deletes the devices the window works on: it closes first.
    if (RdmDeviceData* registry = control ? control->getRdmDeviceData() : nullptr)
        QObject::connect(registry, &RdmDeviceData::rdmDeviceDataCleared, dialog, &QDialog::reject);
    QPointer<QDialog> guard(dialog);
    dialog->exec();
    if (!guard)
        return;
    if (afterClose)
        afterClose();
    delete widget;
    delete layout;
    delete dialog;
}

void RdmActionDialogBoxes::openStatusMessagesWindow(RdmDevice* device, RdmControl* control)
{
    auto* dialog = new QDialog(nullptr);
    auto* widget = new RdmStatusMsgWidget(device, nullptr);
    dialog->resize(widget->size());
    followTitle(dialog, widget);
    runToolDialog(dialog, widget, control);
}

void RdmActionDialogBoxes::openPatchWindow(const QList<RdmDevice*>& devices, RdmControl* control)
{
    if (devices.isEmpty())
        return;
    auto* dialog = new QDialog(nullptr);
    // The widget keeps a reference to the list: both end with this call. The devices themselves may
    // go with a cleared registry while the window is open; only those still there are told.
    QList<RdmDevice*> chosen = devices;
    QList<QPointer<RdmDevice>> guarded;
    for (RdmDevice* device : devices)
        guarded.append(device);
    auto* widget = new RdmPatchWidget(chosen, control, dialog);
    followTitle(dialog, widget);
    runToolDialog(dialog, widget, control, [&guarded, control, widget] {
        if (control) {
            for (const QPointer<RdmDevice>& device : qAsConst(guarded)) {
                if (device)
                    control->rdmSetIdentifyDevice(false, device, 0, false);
            }
        }
        widget->saveSettings();
    });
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
