#pragma once

#include "RdmPid.h"

#include <QString>

// A device's refusal (NACK_REASON) of a request: the command class it refused, the E1.20
// reason code and its text.
struct RdmRefusal
{
    // Rdm::GetCommand or Rdm::SetCommand.
    quint8 commandClass = Rdm::GetCommand;
    quint16 reason = 0;
    QString reasonText;
};
