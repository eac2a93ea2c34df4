#pragma once

#include "LampPatchUniverse.h"

#include <QtGlobal>

#include <memory>
#include <unordered_map>

// The show's patch tables, one per universe key that something was patched into: what a walk over
// a fixture's channels reads and fills, without reaching back to the show.
class LampPatchTables
{
public:
    // The table of a universe key, or null when nothing is patched there.
    LampPatchUniverse* universe(quint64 key) const;
    // The table of a universe key, created with all slots free when missing.
    LampPatchUniverse* createUniverse(quint64 key);
    void clear() { m_universes.clear(); }

private:
    std::unordered_map<quint64, std::unique_ptr<LampPatchUniverse>> m_universes;
};
