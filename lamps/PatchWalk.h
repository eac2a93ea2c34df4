#pragma once

#include <QtGlobal>

#include <set>
#include <utility>

class KeptLampDevices;
class LampDevice;
class LampPatchTables;
class NodePatchMapper;

// One walk over the DMX channels of a patch, and what it met. A dry run counts the channels whose
// slots are already taken in the patch tables; placing also fills the free ones; checking touches
// no table, also counts slots that two channels of the same patch (or the slots in taken) would
// share, and notes the first channel that would lie past the last slot of its universe and the
// first slot it found taken.
struct PatchWalk
{
    enum class Mode
    {
        DryRun,
        Place,
        Check
    };
    using Slots = std::set<std::pair<quint64, int>>;

    // What the walk reads and fills, handed to it by the show that owns them, so that nothing in
    // the walk reaches back up to the show; none of it owned.
    struct Context
    {
        // The patch tables. Without them (a fixture of no show) a check finds every slot free, and
        // a dry run or a placement places nothing.
        LampPatchTables* tables = nullptr;
        // The fixtures the open of the project could not take: a start address one of them stores
        // is taken as a patched slot is. None when null.
        const KeptLampDevices* kept = nullptr;
        // Told of every channel a placement patches; none when null.
        NodePatchMapper* mapper = nullptr;
    };

    Mode mode = Mode::Check;
    Context context;
    // Slots a check counts as taken beside the tables' (those of the fixtures before it in a batch
    // that is only being checked); not owned.
    const Slots* taken = nullptr;

    bool startsMissing = false;
    int conflicts = 0;
    const LampDevice* overflowPart = nullptr;
    int overflowChannel = 0;
    qint64 overflowAddress = 0;
    // The first taken slot met: its universe key, DMX address and the ID of the fixture that holds
    // it in the tables or, for a fixture the open of the project could not take, as its stored
    // start (0 when the slot is one this patch itself, or a fixture of the batch before it, would
    // take twice), and whether the holder is such a fixture.
    bool conflictFound = false;
    quint64 conflictUniverseKey = 0;
    int conflictAddress = 0;
    int conflictOwner = 0;
    bool conflictOwnerNotLoaded = false;
    // (universe key, slot) of every channel a check placed so far.
    Slots claimed;

    bool isClean() const { return !startsMissing && conflicts == 0 && !overflowPart; }
};
