#pragma once

#include "RdmPid.h"

#include <QString>

// A device's refusal (NACK_REASON) of a request: the command class it refused, the E1.20
// reason code and its text.
struct RdmRefusal
{
    enum CommandClass : quint8
    {
        GetCommand = Rdm::GetCommand,
        SetCommand = Rdm::SetCommand
    };

    quint8 commandClass = GetCommand;
    quint16 reason = 0;
    QString reasonText;
};
