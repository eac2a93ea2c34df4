#pragma once

#include <QMetaType>
#include <QtGlobal>

// The 26-byte OrviNet discovery datagram, in wire order (big-endian fields).
struct OrvinetDetect
{
    char magic[8];  // "OrviNet" and a NUL
    quint8 kind[2]; // 0x0700 for a detect message
    quint8 protocol[2];
    quint8 version[2];
    quint8 productId[2];
    quint8 ipv4[4];
    quint8 mac[6];
};
static_assert(sizeof(OrvinetDetect) == 26, "OrvinetDetect is a 26-byte wire record");
Q_DECLARE_METATYPE(OrvinetDetect)
