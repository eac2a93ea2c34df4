/*
 * Looks up the label of a DMX slot in the show's patch tables, reading them afresh on every call
 * and keeping no copy.
 */
#include "ShowSlotLabels.h"

#include "ChannelItem.h"
#include "LampPatchChannel.h"
#include "LampPatchUniverse.h"
#include "ShowData.h"

bool ShowSlotLabels::hasPatch(quint64 universeKey) const
{
    return m_show.patchUniverse(universeKey) != nullptr;
}

std::optional<DmxSlotLabels::Label> ShowSlotLabels::label(quint64 universeKey, int slot) const
{
    const LampPatchUniverse* patch = m_show.patchUniverse(universeKey);
    // The range is checked before the cast to quint16, which would turn 65536 into slot 0.
    if (!patch || slot < 0 || slot > 0xFFFF)
        return std::nullopt;
    const LampPatchChannel* channel = patch->channelAt(quint16(slot));
    if (!channel)
        return std::nullopt;
    Label label;
    label.deviceId = int(channel->rootDeviceId());
    if (const ChannelItem* item = channel->channelItem())
        label.function = item->channelName(channel->byteIndex());
    return label;
}
