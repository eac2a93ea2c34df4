#pragma once

#include <QMetaType>

// Kind of an Art-Net log message: selects the row colour and the sound of the log.
// Producers pass it by value in sendArtNetLogMessage; any other number is shown plain and silent.
enum MessageType : int
{
    MessagePlain = 0,     // no colour (e.g. "discovered")
    MessageFailed = 1,    // red: a universe or device went silent
    MessageRecovered = 2, // green: it came back
    MessageNotice = 3,    // blue
};

constexpr int MessageTypeCount = 4;

Q_DECLARE_METATYPE(MessageType)
