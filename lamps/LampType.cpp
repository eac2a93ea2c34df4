/*
 * Gathers the DMX channels of a fixture part into items by master channel and works out how
 * channels fall into patch groups. addChannel fills two maps together: the ordered one owns the
 * items, the other finds them by master. Group profiles are joined in patch order with then(), and
 * startingGroup() is the same join with an empty flagged profile in front.
 */
#include "LampType.h"

#include <QDebug>

#include <algorithm>

LampType::LampType(const Enumeration& categories, const Enumeration& channelNames)
    : m_categories(categories), m_channelNames(channelNames)
{
}

ChannelItem* LampType::addChannel(int master, int channelNo, quint32 byteIndex, const QString& semantic)
{
    const auto known = m_itemsByMaster.find(qint16(master));
    if (known != m_itemsByMaster.end()) {
        ChannelItem* item = known->second;
        if (!item->addDmxChannel(channelNo, byteIndex, semantic)) {
            qDebug() << "Unable to add dmx channel to existing channelItem";
            return nullptr;
        }
        ++m_dmxChannelCount;
        return item;
    }
    auto item = std::make_unique<ChannelItem>(m_categories, m_channelNames);
    item->addDmxChannel(channelNo, byteIndex, semantic);
    item->setMasterChannel(qint16(master));
    ChannelItem* added = item.get();
    m_channelItems.emplace(m_nextItemNumber++, std::move(item));
    m_itemsByMaster.emplace(qint16(master), added);
    ++m_dmxChannelCount;
    return added;
}

ChannelItem* LampType::channelItem(int number) const
{
    const auto it = m_channelItems.find(number);
    return it == m_channelItems.end() ? nullptr : it->second.get();
}

int LampType::highestChannelNo() const
{
    int highest = 0;
    for (const auto& item : m_channelItems) {
        for (const auto& channel : item.second->dmxChannels())
            highest = qMax(highest, channel.second->channelNo);
    }
    return highest;
}

LampType::GroupChannels LampType::groupChannels() const
{
    if (m_isMainDevice)
        return m_groupChannels;
    GroupChannels part;
    part.lead = m_dmxChannelCount;
    return part;
}

LampType::GroupChannels LampType::GroupChannels::then(const GroupChannels& next) const
{
    GroupChannels joined;
    // With no flag on this side, its channels lengthen next's lead: lead 4 before lead 2, closed
    // 5, tail 3 gives lead 6, closed 5, tail 3.
    if (!flagged) {
        joined = next;
        joined.lead = lead + next.lead;
        return joined;
    }
    joined.flagged = true;
    joined.lead = lead;
    // A flagged next ends the group left open here: tail 3 and next.lead 2 make a closed group of
    // 5, compared with the closed groups of both sides, and next's tail is the new open group.
    if (next.flagged) {
        joined.closed = std::max({closed, tail + next.lead, next.closed});
        joined.tail = next.tail;
    } else {
        joined.closed = closed;
        joined.tail = tail + next.lead;
    }
    return joined;
}

LampType::GroupChannels LampType::GroupChannels::startingGroup() const
{
    GroupChannels start;
    start.flagged = true;
    return start.then(*this);
}

int LampType::GroupChannels::largest() const
{
    return std::max({lead, closed, tail});
}
