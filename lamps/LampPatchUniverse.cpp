/*
 * Bounds-checked access to the slot array; a stored channel is told its table and slot, a
 * displaced or cleared one gets no notice.
 */
#include "LampPatchUniverse.h"

#include "LampPatchChannel.h"

LampPatchChannel* LampPatchUniverse::channelAt(quint16 slot) const
{
    return slot < slotCount ? m_slots[slot] : nullptr;
}

int LampPatchUniverse::setChannelAt(quint16 slot, LampPatchChannel* channel)
{
    if (slot >= slotCount)
        return slotCount;
    m_slots[slot] = channel;
    if (channel)
        channel->setSlot(this, slot);
    return slot;
}

void LampPatchUniverse::clear()
{
    m_slots.fill(nullptr);
}
