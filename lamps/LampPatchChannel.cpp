#include "LampPatchChannel.h"

#include "LampPatchUniverse.h"

LampPatchChannel::LampPatchChannel(quint64 universeKey, quint16 dmxAddress, quint32 byteIndex,
                                   const ChannelItem* item)
    : m_universeKey(universeKey), m_dmxAddress(dmxAddress), m_byteIndex(byteIndex), m_channelItem(item)
{
}

void LampPatchChannel::setSlot(LampPatchUniverse* universe, int slot)
{
    m_universe = universe;
    m_slot = slot;
}

void LampPatchChannel::releaseSlot()
{
    // The table may have been cleared and the slot given to another channel since.
    if (m_universe && m_universe->channelAt(quint16(m_slot)) == this)
        m_universe->setChannelAt(quint16(m_slot), nullptr);
    m_universe = nullptr;
    m_slot = -1;
}
