#pragma once

#include <QString>
#include <QtGlobal>

// A fixture left unpatched, and why: some of its slots are taken (or a group would run past the
// last slot, or there is no group to start it), one of its channels would lie past the last slot
// of its universe (which part, channel and address), its patch names fewer starts than it has
// flagged parts that take one (or a count that can't be matched to them), there is no patch to place it at,
// its type has no patch group to place it by, or the stored start of its parts before the first flagged one
// is no position in range.
struct LampPatchRefusal
{
    enum class Reason
    {
        SlotsTaken,
        PastLastSlot,
        StartsMissing,
        NoPatch,
        NoPatchGroup,
        LeadStartUnreadable
    };

    int id = 0;
    Reason reason = Reason::SlotsTaken;
    QString typeName;
    // For PastLastSlot: the part counted from 1 in the type's order, its channel number and the
    // DMX address the channel would take. For SlotsTaken, when known: the first taken address.
    int part = 0;
    int channel = 0;
    qint64 address = 0;
    // For SlotsTaken with an address: its universe key and the fixture that holds it (0 when two
    // channels of this patch would share it), and whether that fixture is one the open of the
    // project could not take, which holds the address as its stored start.
    quint64 universeKey = 0;
    int owner = 0;
    bool ownerNotLoaded = false;
    // For StartsMissing: the starts the patch names and the flagged parts of the fixture that take
    // one (more starts only when they fit neither that count nor the one of earlier versions).
    int startCount = 0;
    int partCount = 0;
    // For LeadStartUnreadable: the stored text.
    QString leadStart;

    bool operator==(const LampPatchRefusal& other) const
    {
        return id == other.id && reason == other.reason && typeName == other.typeName && part == other.part &&
               channel == other.channel && address == other.address && universeKey == other.universeKey &&
               owner == other.owner && ownerNotLoaded == other.ownerNotLoaded &&
               startCount == other.startCount && partCount == other.partCount && leadStart == other.leadStart;
    }
};
