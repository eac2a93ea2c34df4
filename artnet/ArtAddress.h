#pragma once

#include <QMetaType>
#include <QtGlobal>

// Art-Net ArtAddress (OpCode 0x6000): remote programming of a node's names and port-addresses.
struct ArtAddress
{
    char ID[8];       // "Art-Net" and a zero byte
    quint8 OpCode[2]; // low byte first
    quint8 ProtVerHi; // 0
    quint8 ProtVerLo; // 14
    quint8 NetSwitch;
    quint8 BindIndex;
    char ShortName[18];
    char LongName[64];
    quint8 SwIn[4];
    quint8 SwOut[4];
    quint8 SubSwitch;
    quint8 SwVideo;
    quint8 Command;
};
static_assert(sizeof(ArtAddress) == 107, "ArtAddress is a 107-byte wire record");
Q_DECLARE_TYPEINFO(ArtAddress, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(ArtAddress)
