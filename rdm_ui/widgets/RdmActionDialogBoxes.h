#pragma once

#include "RdmActionDialogs.h"

#include <functional>

class QDialog;
class QWidget;

// The RDM device actions' questions as real message boxes and PIN dialogs, and their tool windows
// as modal tool dialogs.
class RdmActionDialogBoxes : public RdmActionDialogs
{
public:
    bool confirm(const QString& title, const QString& text) override;
    LockPin askLockPin(const QString& title) override;
    LockPinChange askLockPinChange() override;
    void openToolWindow(ToolWindow kind, const QList<RdmDevice*>& devices, RdmControl* control) override;

    // The patch window for the devices, as the device list and the address conflict check open it:
    // afterwards every device still there gets identify off and the window's settings are saved.
    static void openPatchWindow(const QList<RdmDevice*>& devices, RdmControl* control);

private:
    static void openControlPanelWindow(const QList<RdmDevice*>& devices, RdmControl* control);
    static void openStatusMessagesWindow(RdmDevice* device, RdmControl* control);
    static void openSplitterUpgradeWindow(const QList<RdmDevice*>& devices, RdmControl* control);
    // Runs the parentless tool dialog holding the widget; it closes when the registry is cleared.
    // Once it has closed, afterClose runs (while the widget still exists); then widget, layout and
    // dialog are deleted.
    static void runToolDialog(QDialog* dialog, QWidget* widget, RdmControl* control,
                              const std::function<void()>& afterClose = {});
};
