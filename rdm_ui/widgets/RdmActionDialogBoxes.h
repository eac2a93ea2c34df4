#pragma once

#include "RdmActionDialogs.h"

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

    // Makes the RDM device list use these. Called by main once the application object exists.
    static void install();

private:
    // The device control panel lives in its own change; until it is wired here this opens nothing.
    static void openControlPanelWindow(const QList<RdmDevice*>& devices, RdmControl* control);
    static void openStatusMessagesWindow(RdmDevice* device, RdmControl* control);
    static void openSplitterUpgradeWindow(const QList<RdmDevice*>& devices, RdmControl* control);
    // Runs the parentless tool dialog holding the widget; deletes widget, layout and dialog after.
    static void runToolDialog(QDialog* dialog, QWidget* widget, RdmControl* control);
};
