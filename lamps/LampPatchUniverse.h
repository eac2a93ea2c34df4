#pragma once

#include <QtGlobal>

#include <array>

class LampPatchChannel;

// The 512-slot patch table of one universe key: slot s holds the patch channel of DMX address
// s + 1. The channels belong to their fixtures.
class LampPatchUniverse
{
public:
    static constexpr int slotCount = 512;

    // The channel at slot 0..511, or null when free or out of range.
    LampPatchChannel* channelAt(quint16 slot) const;
    // Stores the channel (null frees the slot) and tells it its slot; returns the slot, or 512
    // for a slot at 512 and beyond, which is refused.
    int setChannelAt(quint16 slot, LampPatchChannel* channel);
    // Frees all slots.
    void clear();

private:
    std::array<LampPatchChannel*, slotCount> m_slots{};
};
