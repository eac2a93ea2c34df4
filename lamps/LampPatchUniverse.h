#pragma once

#include "LampPatchChannel.h"

#include <QtGlobal>
#include <array>
#include <memory>

// The 512-slot patch table of one universe.
class LampPatchUniverse
{
public:
    // The channel patched at slot 0..511, or null when free or out of range.
    const LampPatchChannel* channelAt(quint16 slot) const;
    void setChannel(quint16 slot, const LampPatchChannel& channel);
    void clearChannel(quint16 slot);

private:
    std::array<std::unique_ptr<LampPatchChannel>, 512> m_slots;
};
