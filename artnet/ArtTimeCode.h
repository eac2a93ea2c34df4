#pragma once

#include <QMetaType>
#include <QtGlobal>

// Art-Net ArtTimeCode (OpCode 0x9700): one time code position.
struct ArtTimeCode
{
    char ID[8];       // "Art-Net" and a zero byte
    quint8 OpCode[2]; // low byte first
    quint8 ProtVerHi; // 0
    quint8 ProtVerLo; // 14
    quint8 Filler1;
    quint8 Filler2;
    quint8 Frames;
    quint8 Seconds;
    quint8 Minutes;
    quint8 Hours;
    quint8 Type; // 0 film 24, 1 EBU 25, 2 drop-frame 29.97, 3 SMPTE 30 frames/s
};
static_assert(sizeof(ArtTimeCode) == 19, "ArtTimeCode is a 19-byte wire record");
Q_DECLARE_TYPEINFO(ArtTimeCode, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(ArtTimeCode)
