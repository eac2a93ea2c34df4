/*
 * Keeps patch tables on the heap, one per universe key, so a pointer handed out outlives the
 * adding of other universes.
 */
#include "LampPatchTables.h"

LampPatchUniverse* LampPatchTables::universe(quint64 key) const
{
    const auto it = m_universes.find(key);
    return it == m_universes.end() ? nullptr : it->second.get();
}

LampPatchUniverse* LampPatchTables::createUniverse(quint64 key)
{
    std::unique_ptr<LampPatchUniverse>& table = m_universes[key];
    if (!table)
        table = std::make_unique<LampPatchUniverse>();
    return table.get();
}
