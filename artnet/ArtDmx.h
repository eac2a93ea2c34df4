#pragma once

#include <QMetaType>
#include <QtGlobal>

// Art-Net ArtDmx (OpCode 0x5000): one DMX frame for one 15-bit port-address (SubUni low, Net high).
struct ArtDmx
{
    char ID[8];       // "Art-Net" and a zero byte
    quint8 OpCode[2]; // low byte first
    quint8 ProtVerHi; // 0
    quint8 ProtVerLo; // 14
    quint8 Sequence;
    quint8 Physical;
    quint8 SubUni;    // low 8 bits of the port-address
    quint8 Net;       // high 7 bits of the port-address
    quint8 LengthHi;  // number of DMX slots, high byte
    quint8 Length;    // number of DMX slots, low byte
    quint8 Data[512]; // slot 1 first
};
static_assert(sizeof(ArtDmx) == 530, "ArtDmx is a 530-byte wire record");
Q_DECLARE_TYPEINFO(ArtDmx, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(ArtDmx)
