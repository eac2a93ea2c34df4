/*
 * Builds ArtDmx records in memory: ramp() takes a record from dmx() and overwrites its levels, and
 * bytes() copies a record out as raw bytes.
 */
#pragma once

#include "ArtDmx.h"
#include "ArtNetProtocol.h"

#include <QByteArray>
#include <cstring>

// ArtDmx records for the universe monitor tests.
namespace UniverseTestPackets {

inline ArtDmx dmx(quint16 portAddress, int length = 512, quint8 level = 0)
{
    ArtDmx packet;
    ArtNet::initRecord(packet, ArtNet::OpDmx);
    ArtNet::setPortAddress(packet, portAddress);
    // The length is split over two bytes, so 512 gives 2 and 0.
    packet.LengthHi = quint8(length >> 8);
    packet.Length = quint8(length & 0xff);
    std::memset(packet.Data, level, sizeof(packet.Data));
    return packet;
}

// Levels 1, 2, 3, ... (wrapping) on every slot.
inline ArtDmx ramp(quint16 portAddress, int length = 512)
{
    ArtDmx packet = dmx(portAddress, length);
    // Index 255 wraps to level 0; slots past length are filled too.
    for (int i = 0; i < 512; ++i)
        packet.Data[i] = quint8(i + 1);
    return packet;
}

inline QByteArray bytes(const ArtDmx& packet)
{
    // Copies the whole record, even when its length field is below 512.
    return QByteArray(reinterpret_cast<const char*>(&packet), int(sizeof(packet)));
}

} // namespace UniverseTestPackets
