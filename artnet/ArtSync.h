#pragma once

#include <QMetaType>
#include <QtGlobal>

// Art-Net ArtSync (OpCode 0x5200): tells outputs to show the DMX frames received since the last sync.
struct ArtSync
{
    char ID[8];       // "Art-Net" and a zero byte
    quint8 OpCode[2]; // low byte first
    quint8 ProtVerHi; // 0
    quint8 ProtVerLo; // 14
    quint8 Aux1;
    quint8 Aux2;
};
static_assert(sizeof(ArtSync) == 14, "ArtSync is a 14-byte wire record");
Q_DECLARE_TYPEINFO(ArtSync, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(ArtSync)
