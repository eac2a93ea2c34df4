#pragma once

#include <QString>
#include <QtGlobal>

// A fixture of a batch patch that was left unpatched, and why: some of its slots are taken (or a
// group would run past the last slot, or there is no group to start it), or one of its channels
// would lie past the last slot of its universe (which part, channel and address).
struct LampPatchRefusal
{
    enum class Reason
    {
        SlotsTaken,
        PastLastSlot
    };

    int id = 0;
    Reason reason = Reason::SlotsTaken;
    QString typeName;
    // For PastLastSlot: the part counted from 1 in the type's order, its channel number and the
    // DMX address the channel would take.
    int part = 0;
    int channel = 0;
    qint64 address = 0;

    bool operator==(const LampPatchRefusal& other) const
    {
        return id == other.id && reason == other.reason && typeName == other.typeName && part == other.part &&
               channel == other.channel && address == other.address;
    }
};
