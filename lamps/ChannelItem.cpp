#include "ChannelItem.h"

#include "LampDevice.h"
#include "LampPatchChannel.h"
#include "LampPatchUniverse.h"
#include "ShowData.h"

#include <QDebug>

ChannelItem::ChannelItem(const Enumeration& categories, const Enumeration& channelNames)
    : m_categories(categories), m_channelNames(channelNames)
{
}

DmxChannel* ChannelItem::addDmxChannel(int channelNo, quint32 byteIndex, const QString& semantic)
{
    if (m_dmxChannels.count(byteIndex)) {
        qDebug().nospace() << "dmx channel " << channelNo << " already exist with byteNo: " << byteIndex;
        return nullptr;
    }
    auto channel = std::make_unique<DmxChannel>();
    channel->channelNo = channelNo;
    channel->byteIndex = byteIndex;
    channel->semantic = semantic;
    qDebug().noquote() << semantic;
    DmxChannel* added = channel.get();
    m_dmxChannels.emplace(byteIndex, std::move(channel));
    return added;
}

DmxChannel* ChannelItem::dmxChannel(quint32 byteIndex) const
{
    const auto it = m_dmxChannels.find(byteIndex);
    return it == m_dmxChannels.end() ? nullptr : it->second.get();
}

QString ChannelItem::channelName(quint32 byteIndex) const
{
    const DmxChannel* channel = dmxChannel(byteIndex);
    return channel ? channel->semantic : QStringLiteral("Invalid chnl");
}

void ChannelItem::setByte(std::optional<quint32>& word, quint32 value, quint32 byteIndex)
{
    const quint32 shift = (8 * byteIndex) % 32;
    const quint32 mask = quint32(0xFF) << shift;
    word = (word.value_or(0) & ~mask) | ((value & 0xFF) << shift);
}

void ChannelItem::setDefaultByte(quint32 value, quint32 byteIndex)
{
    setByte(m_defaultValue, value, byteIndex);
}

void ChannelItem::setHighlightByte(quint32 value, quint32 byteIndex)
{
    setByte(m_highlightValue, value, byteIndex);
}

int ChannelItem::patchDevice(LampDevice& device, const PatchPosition& position, bool checkOnly) const
{
    ShowData* show = device.show();
    if (!show)
        return 0;
    LampPatchUniverse* universe = show->createPatchUniverse(position.universeKey);
    device.preparePatchChannels();
    int result = 0;
    for (const auto& entry : m_dmxChannels) {
        const DmxChannel& channel = *entry.second;
        const quint16 address = quint16(position.address + channel.channelNo - 1);
        const quint16 slot = quint16(address - 1);
        if (slot >= LampPatchUniverse::slotCount)
            continue;
        if (universe->channelAt(slot)) {
            --result;
            continue;
        }
        if (checkOnly)
            continue;
        auto patchChannel =
            std::make_unique<LampPatchChannel>(position.universeKey, address, channel.byteIndex, this);
        patchChannel->setRootDeviceId(quint32(device.rootId()));
        universe->setChannelAt(slot, patchChannel.get());
        device.addPatchChannel(this, std::move(patchChannel));
    }
    return result;
}
