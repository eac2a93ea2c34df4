#include "LampPatchUniverse.h"

const LampPatchChannel* LampPatchUniverse::channelAt(quint16 slot) const
{
    return slot < m_slots.size() ? m_slots[slot].get() : nullptr;
}

void LampPatchUniverse::setChannel(quint16 slot, const LampPatchChannel& channel)
{
    if (slot < m_slots.size())
        m_slots[slot] = std::make_unique<LampPatchChannel>(channel);
}

void LampPatchUniverse::clearChannel(quint16 slot)
{
    if (slot < m_slots.size())
        m_slots[slot].reset();
}
