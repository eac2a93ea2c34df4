#pragma once

#include <QMetaType>
#include <QtGlobal>

// Art-Net ArtTodControl (OpCode 0x8200): asks a node to flush its table of devices and discover again.
struct ArtTodControl
{
    char ID[8];       // "Art-Net" and a zero byte
    quint8 OpCode[2]; // low byte first
    quint8 ProtVerHi; // 0
    quint8 ProtVerLo; // 14
    quint8 Filler1;
    quint8 Filler2;
    quint8 Spare[7];
    quint8 Net;
    quint8 Command; // 0 none, 1 flush and run full discovery
    quint8 Address; // low 8 bits of the port-address
};
static_assert(sizeof(ArtTodControl) == 24, "ArtTodControl is a 24-byte wire record");
Q_DECLARE_TYPEINFO(ArtTodControl, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(ArtTodControl)
