#pragma once

#include <QMetaType>
#include <QtGlobal>

// Art-Net ArtPoll (OpCode 0x2000): a request for every node to send its ArtPollReply.
struct ArtPoll
{
    char ID[8];       // "Art-Net" and a zero byte
    quint8 OpCode[2]; // low byte first
    quint8 ProtVerHi; // 0
    quint8 ProtVerLo; // 14
    quint8 Flags;     // bit 0: answer to the poll's sender instead of the broadcast address
    quint8 DiagPriority;
};
static_assert(sizeof(ArtPoll) == 14, "ArtPoll is a 14-byte wire record");
Q_DECLARE_TYPEINFO(ArtPoll, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(ArtPoll)
