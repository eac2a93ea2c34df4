#pragma once

#include <QMetaType>
#include <QtGlobal>

// Art-Net ArtRdm (OpCode 0x8300): one RDM message (without its start code) for one universe.
struct ArtRdm
{
    char ID[8];       // "Art-Net" and a zero byte
    quint8 OpCode[2]; // low byte first
    quint8 ProtVerHi; // 0
    quint8 ProtVerLo; // 14
    quint8 RdmVer;
    quint8 Filler2;
    quint8 Spare[7];
    quint8 Net; // high 7 bits of the port-address
    quint8 Command;
    quint8 Address;        // low 8 bits of the port-address
    quint8 RdmPacket[279]; // [0] sub-start code, [1] message length
};
static_assert(sizeof(ArtRdm) == 303, "ArtRdm is a 303-byte wire record");
Q_DECLARE_TYPEINFO(ArtRdm, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(ArtRdm)
