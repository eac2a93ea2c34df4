#pragma once

#include <QMetaType>
#include <QtGlobal>

// Art-Net ArtCommand (OpCode 0x2400): a manufacturer-specific text command.
struct ArtCommand
{
    char ID[8];       // "Art-Net" and a zero byte
    quint8 OpCode[2]; // low byte first
    quint8 ProtVerHi; // 0
    quint8 ProtVerLo; // 14
    quint8 EstaManHi;
    quint8 EstaManLo;
    quint8 LengthHi; // used bytes of Data, high byte
    quint8 LengthLo;
    quint8 Data[512]; // the command text
};
static_assert(sizeof(ArtCommand) == 528, "ArtCommand is a 528-byte wire record");
Q_DECLARE_TYPEINFO(ArtCommand, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(ArtCommand)
