#pragma once

#include <QtGlobal>

// One patch group of a batch patch as the operator sets it: its universe key, the first fixture's
// start address, the address step from one fixture to the next, the addresses the group takes up,
// and whether it starts with a flagged part (its start is one of the patch's starts) or holds the
// unflagged parts before the first flagged one (it places them).
struct LampPatchGroup
{
    quint64 universeKey = 0;
    int channel = 1;
    int align = 0;
    int footprint = 0;
    bool startsGroup = true;
};
