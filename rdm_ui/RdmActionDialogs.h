#pragma once

#include <QList>
#include <QString>

class RdmControl;
class RdmDevice;

// What the device actions of the RDM device list ask of the operator and open for the chosen
// devices: confirmations, the two lock PIN dialogs and the modal tool windows. The main window
// hands the real dialogs to the device list it builds; tests hand a recorder. Without any every
// question is answered No or cancelled and no window opens.
class RdmActionDialogs
{
public:
    enum class ToolWindow
    {
        ControlPanel,
        StatusMessages,
        Patch,
        SplitterUpgrade
    };

    struct LockPin
    {
        bool accepted = false;
        quint16 pin = 0;
    };

    struct LockPinChange
    {
        bool accepted = false;
        quint16 oldPin = 0;
        quint16 newPin = 0;
    };

    virtual ~RdmActionDialogs() = default;

    // A warning with Yes and No; true only for Yes.
    virtual bool confirm(const QString& title, const QString& text) = 0;
    // The current PIN, asked under the title.
    virtual LockPin askLockPin(const QString& title) = 0;
    // The current PIN and a new one typed twice.
    virtual LockPinChange askLockPinChange() = 0;
    // Runs the tool window of that kind for the devices modally; returns when it closed.
    virtual void openToolWindow(ToolWindow kind, const QList<RdmDevice*>& devices, RdmControl* control) = 0;
};
