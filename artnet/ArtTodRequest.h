#pragma once

#include <QMetaType>
#include <QtGlobal>

// Art-Net ArtTodRequest (OpCode 0x8000): asks nodes for the RDM table of devices of up to 32 universes.
struct ArtTodRequest
{
    char ID[8];       // "Art-Net" and a zero byte
    quint8 OpCode[2]; // low byte first
    quint8 ProtVerHi; // 0
    quint8 ProtVerLo; // 14
    quint8 Filler1;
    quint8 Filler2;
    quint8 Spare[7];
    quint8 Net;         // high 7 bits of the requested port-addresses
    quint8 Command;     // 0: full table of devices
    quint8 AdCount;     // valid entries in Address, at most 32
    quint8 Address[32]; // low 8 bits of each requested port-address
};
static_assert(sizeof(ArtTodRequest) == 56, "ArtTodRequest is a 56-byte wire record");
Q_DECLARE_TYPEINFO(ArtTodRequest, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(ArtTodRequest)
