#pragma once

#include <QMetaType>
#include <QtGlobal>

// Art-Net ArtTodData (OpCode 0x8100): a block of a port's RDM table of devices (up to 200 UIDs).
struct ArtTodData
{
    char ID[8];       // "Art-Net" and a zero byte
    quint8 OpCode[2]; // low byte first
    quint8 ProtVerHi;
    quint8 ProtVerLo;
    quint8 RdmVer;
    quint8 Port; // physical port, 1-4
    quint8 Spare[6];
    quint8 BindIndex;
    quint8 Net; // high 7 bits of the port-address
    quint8 CommandResponse;
    quint8 Address; // low 8 bits of the port-address
    quint8 UidTotalHi;
    quint8 UidTotalLo;
    quint8 BlockCount;
    quint8 UidCount;    // UIDs in Tod; never more than the received bytes hold
    quint8 Tod[200][6]; // RDM UIDs, manufacturer id first
};
static_assert(sizeof(ArtTodData) == 1228, "ArtTodData is a 1228-byte wire record");
Q_DECLARE_TYPEINFO(ArtTodData, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(ArtTodData)
