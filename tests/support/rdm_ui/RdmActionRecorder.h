#pragma once

// A recorder in place of the RDM device actions' dialogs: scripted answers, and every question and
// tool window asked for, in order. Handed to the device list or model under test.

#include "RdmActionDialogs.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class RdmActionRecorder : public RdmActionDialogs
{
public:
    struct Window
    {
        ToolWindow kind;
        QList<RdmDevice*> devices;
        RdmControl* control;
    };

    bool confirm(const QString& title, const QString& text) override
    {
        questions.append(title + QLatin1Char('|') + text);
        return yes;
    }
    LockPin askLockPin(const QString& title) override
    {
        questions.append(title);
        return lockPin;
    }
    LockPinChange askLockPinChange() override
    {
        questions.append(QStringLiteral("change PIN"));
        return lockPinChange;
    }
    void openToolWindow(ToolWindow kind, const QList<RdmDevice*>& devices, RdmControl* control) override
    {
        windows.append(Window{kind, devices, control});
    }

    bool yes = false;
    LockPin lockPin;
    LockPinChange lockPinChange;
    QStringList questions;
    QList<Window> windows;
};
