#pragma once

#include <QtGlobal>

// Where a patch starts: a universe key (protocol number in the high 32 bits, universe below) and
// a DMX address counted from 1.
struct PatchPosition
{
    quint64 universeKey = 0;
    quint16 address = 0;

    bool operator==(const PatchPosition& other) const
    {
        return universeKey == other.universeKey && address == other.address;
    }
    bool operator!=(const PatchPosition& other) const { return !(*this == other); }
};
