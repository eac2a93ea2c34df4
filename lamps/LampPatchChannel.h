#pragma once

#include <QtGlobal>

class ChannelItem;
class LampPatchUniverse;

// One patched DMX slot: its universe key and DMX address, the byte of the logical channel it
// carries, where it sits in its patch table, and the fixture it belongs to.
class LampPatchChannel
{
public:
    LampPatchChannel(quint64 universeKey, quint16 dmxAddress, quint32 byteIndex, const ChannelItem* item);
    LampPatchChannel(const LampPatchChannel&) = delete;
    LampPatchChannel& operator=(const LampPatchChannel&) = delete;

    quint64 universeKey() const { return m_universeKey; }
    quint16 dmxAddress() const { return m_dmxAddress; }
    quint32 byteIndex() const { return m_byteIndex; }
    const ChannelItem* channelItem() const { return m_channelItem; }
    quint32 rootDeviceId() const { return m_rootDeviceId; }
    void setRootDeviceId(quint32 id) { m_rootDeviceId = id; }

    // The patch table and slot that hold the channel; set by the table.
    LampPatchUniverse* universe() const { return m_universe; }
    int slot() const { return m_slot; }
    void setSlot(LampPatchUniverse* universe, int slot);
    // Frees the slot that holds this channel, when it still does.
    void releaseSlot();

private:
    quint64 m_universeKey;
    quint16 m_dmxAddress;
    quint32 m_byteIndex;
    const ChannelItem* m_channelItem;
    LampPatchUniverse* m_universe = nullptr;
    int m_slot = -1;
    quint32 m_rootDeviceId = 0;
};
