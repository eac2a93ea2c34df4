#include "LampDevice.h"

#include "ChannelItem.h"
#include "LampPatchChannel.h"
#include "LampPatchUniverse.h"
#include "LampType.h"
#include "NodePatchMapper.h"
#include "ShowData.h"

LampDevice::LampDevice(ShowData* show, LampType* type, LampDevice* parent, bool patchFlag)
    : m_show(show), m_type(type), m_patchFlag(patchFlag), m_parent(parent)
{
}

LampDevice::~LampDevice()
{
    releasePatchChannels();
    m_subDevices.clear();
}

LampDevice* LampDevice::addSubDevice(int number, std::unique_ptr<LampDevice> device)
{
    std::unique_ptr<LampDevice>& slot = m_subDevices[number];
    slot = std::move(device);
    if (slot)
        slot->m_number = number;
    return slot.get();
}

int LampDevice::rootId() const
{
    const LampDevice* device = this;
    while (device->m_parent)
        device = device->m_parent;
    return device->m_id;
}

int LampDevice::patch(QList<PatchPosition>& starts, PatchPosition& position, bool checkOnly)
{
    if (starts.size() < patchPartCount())
        return -1;
    PatchPosition local = position;
    if (m_patchFlag) {
        if (starts.isEmpty())
            return -1;
        local = starts.takeFirst();
    }
    int result = 0;
    if (m_type) {
        for (const auto& item : m_type->channelItems())
            result += item.second->patchDevice(*this, local, checkOnly);
        // A part without alignment advances by its real width instead of stepping back onto
        // its own last channel.
        const int advance = m_type->alignment() < 0 ? m_type->highestChannelNo() : m_type->alignment();
        local.address = quint16(local.address + advance);
    }
    for (const auto& sub : m_subDevices)
        result += sub.second->patch(starts, local, checkOnly);
    position = local;
    return result;
}

PatchCheck LampDevice::checkPatch(QList<PatchPosition> starts, PatchPosition position) const
{
    PatchCheck check;
    checkPatch(starts, position, check);
    return check;
}

void LampDevice::checkPatch(QList<PatchPosition>& starts, PatchPosition& position, PatchCheck& check) const
{
    if (starts.size() < patchPartCount()) {
        check.startsMissing = true;
        return;
    }
    PatchPosition local = position;
    if (m_patchFlag)
        local = starts.takeFirst();
    if (m_type) {
        const LampPatchUniverse* table = m_show ? m_show->patchUniverse(local.universeKey) : nullptr;
        for (const auto& item : m_type->channelItems()) {
            for (const auto& entry : item.second->dmxChannels()) {
                const int channelNo = entry.second->channelNo;
                const int address = int(local.address) + channelNo - 1;
                if (address < 1 || address > LampPatchUniverse::slotCount) {
                    if (!check.overflowPart) {
                        check.overflowPart = this;
                        check.overflowChannel = channelNo;
                        check.overflowAddress = address;
                    }
                    continue;
                }
                const quint16 slot = quint16(address - 1);
                if ((table && table->channelAt(slot)) ||
                    !check.claimed.emplace(local.universeKey, int(slot)).second)
                    ++check.conflicts;
            }
        }
        const int advance = m_type->alignment() < 0 ? m_type->highestChannelNo() : m_type->alignment();
        local.address = quint16(local.address + advance);
    }
    for (const auto& sub : m_subDevices)
        sub.second->checkPatch(starts, local, check);
    position = local;
}

int LampDevice::patchPartCount() const
{
    int count = m_patchFlag ? 1 : 0;
    for (const auto& sub : m_subDevices)
        count += sub.second->patchPartCount();
    return count;
}

QList<PatchPosition> LampDevice::patchStarts() const
{
    QList<PatchPosition> starts;
    if (m_patchFlag && m_patchChannels) {
        bool holdsChannels = false;
        for (const auto& list : *m_patchChannels)
            holdsChannels = holdsChannels || !list.second.empty();
        if (holdsChannels)
            starts << lowestPatchPosition();
    }
    for (const auto& sub : m_subDevices)
        starts << sub.second->patchStarts();
    return starts;
}

PatchPosition LampDevice::lowestPatchPosition() const
{
    PatchPosition lowest;
    bool found = false;
    if (!m_patchChannels)
        return lowest;
    for (const auto& list : *m_patchChannels) {
        for (const auto& channel : list.second) {
            if (!found || channel->dmxAddress() < lowest.address) {
                lowest = PatchPosition{channel->universeKey(), channel->dmxAddress()};
                found = true;
            }
        }
    }
    return lowest;
}

void LampDevice::preparePatchChannels()
{
    if (!m_patchChannels)
        m_patchChannels.emplace();
}

LampPatchChannel* LampDevice::addPatchChannel(const ChannelItem* item,
                                              std::unique_ptr<LampPatchChannel> channel)
{
    preparePatchChannels();
    LampPatchChannel* added = channel.get();
    (*m_patchChannels)[item].push_back(std::move(channel));
    if (NodePatchMapper* mapper = m_show ? m_show->nodePatchMapper() : nullptr)
        mapper->addLampPatchChannel(added);
    return added;
}

void LampDevice::releasePatchChannels()
{
    if (!m_patchChannels)
        return;
    NodePatchMapper* mapper = m_show ? m_show->nodePatchMapper() : nullptr;
    for (auto& list : *m_patchChannels) {
        // The mapper and whoever listens to it let go before the slot is freed.
        if (mapper) {
            for (const auto& channel : list.second)
                mapper->removeLampPatchChannel(channel.get());
        }
        for (const auto& channel : list.second)
            channel->releaseSlot();
    }
    m_patchChannels.reset();
}

void LampDevice::unpatch()
{
    releasePatchChannels();
    for (const auto& sub : m_subDevices)
        sub.second->unpatch();
}
