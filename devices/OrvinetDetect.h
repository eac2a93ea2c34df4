#pragma once

#include <QMetaType>
#include <QtGlobal>

#include <cstring>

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

// Readers and the builder of discovery records.
namespace OrvinetRecord {

constexpr char Magic[8] = {'O', 'r', 'v', 'i', 'N', 'e', 't', '\0'};

inline quint16 read16(const quint8* bytes)
{
    return quint16((bytes[0] << 8) | bytes[1]);
}

inline void write16(quint8* bytes, quint16 value)
{
    bytes[0] = quint8(value >> 8);
    bytes[1] = quint8(value & 0xff);
}

inline quint16 kind(const OrvinetDetect& record)
{
    return read16(record.kind);
}

inline quint16 version(const OrvinetDetect& record)
{
    return read16(record.version);
}

inline quint16 productId(const OrvinetDetect& record)
{
    return read16(record.productId);
}

// A record with the magic and the given fields; mac may be null (zero bytes).
inline OrvinetDetect make(quint16 kind, quint16 protocol, quint16 version, quint16 productId, quint32 ipv4,
                          const quint8* mac)
{
    OrvinetDetect record;
    std::memset(&record, 0, sizeof(record));
    std::memcpy(record.magic, Magic, sizeof(Magic));
    write16(record.kind, kind);
    write16(record.protocol, protocol);
    write16(record.version, version);
    write16(record.productId, productId);
    for (int i = 0; i < 4; ++i)
        record.ipv4[i] = quint8(ipv4 >> (24 - 8 * i));
    if (mac)
        std::memcpy(record.mac, mac, sizeof(record.mac));
    return record;
}

} // namespace OrvinetRecord
