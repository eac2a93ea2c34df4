/*
 * Patches a tree of fixture parts onto DMX addresses and reports where they lie. One depth-first
 * walk serves placing, dry run and check: the flagged parts are listed first, the starts are
 * matched to that list, and a running universe and address then pass by reference through the
 * parts and their channel items. The walk's mode tells the channel items what to do with a slot.
 * The position queries read the patch channels that each device keeps in its own table, and
 * releasing takes these out of the node patch mapper before they are destroyed.
 */
#include "LampDevice.h"

#include "ChannelItem.h"
#include "LampPatchChannel.h"
#include "LampPatchUniverse.h"
#include "LampType.h"
#include "NodePatchMapper.h"
#include "ShowData.h"

#include <algorithm>

LampDevice::LampDevice(ShowData* show, LampType* type, LampDevice* parent, bool patchFlag)
    : m_show(show), m_type(type), m_patchFlag(patchFlag), m_parent(parent)
{
}

LampDevice::~LampDevice()
{
    // Sub-devices are cleared in the body, so their destructors release their slots while this
    // parent is still whole. The show and its mapper must still exist when a patched device is
    // destroyed.
    releasePatchChannels();
    m_subDevices.clear();
}

LampDevice* LampDevice::addSubDevice(int number, std::unique_ptr<LampDevice> device)
{
    std::unique_ptr<LampDevice>& slot = m_subDevices[number];
    // The assignment destroys a device already stored under this number, which releases its slots.
    // The parent link is not set here: it comes from the constructor, and rootId() climbs by it.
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

// The caller's starts are consumed, in a dry run too: the walk takes used entries off the front.
// When the starts don't match, both starts and position stay as they were.
int LampDevice::patch(QList<PatchPosition>& starts, PatchPosition& position, bool checkOnly,
                      const PatchWalk::Context& context)
{
    PatchWalk walk;
    walk.mode = checkOnly ? PatchWalk::Mode::DryRun : PatchWalk::Mode::Place;
    walk.context = context;
    if (!walkWholePatch(starts, position, walk))
        return -1;
    return -walk.conflicts;
}

void LampDevice::checkPatch(QList<PatchPosition> starts, PatchPosition position, PatchWalk& check)
{
    check.mode = PatchWalk::Mode::Check;
    if (!walkWholePatch(starts, position, check))
        check.startsMissing = true;
}

bool LampDevice::walkWholePatch(QList<PatchPosition>& starts, PatchPosition& position, PatchWalk& walk)
{
    // Listed before the walk, because whether a flagged part takes a start can depend on unflagged
    // parts that come after it.
    const std::vector<FlaggedPart> flagged = flaggedParts(false);
    if (!matchStarts(starts, flagged))
        return false;
    quint64 universeKey = position.universeKey;
    qint64 address = position.address;
    std::size_t next = 0;
    walkPatch(starts, universeKey, address, walk, flagged, next);
    // Past the device; an address beyond the last one a position holds stays there.
    position = PatchPosition{universeKey, quint16(std::min<qint64>(address, 0xFFFF))};
    return true;
}

bool LampDevice::matchStarts(QList<PatchPosition>& starts, const std::vector<FlaggedPart>& flagged)
{
    // Example: of three flagged parts the first has an empty group, so taking is 2 and all is 3.
    // Two starts are kept as they are, three lose their first entry, and one or four are refused.
    const int taking = int(std::count_if(flagged.begin(), flagged.end(),
                                         [](const FlaggedPart& part) { return part.holdsChannels; }));
    const int all = int(flagged.size());
    // Every group holds channels: one start each, any further ones unused, as always.
    if (taking == all)
        return starts.size() >= taking;
    if (starts.size() == taking)
        return true;
    // A start for every flagged part, as earlier versions stored them: those of the parts whose
    // group is empty placed nothing, and go. Any other count can't be told apart.
    if (starts.size() != all)
        return false;
    QList<PatchPosition> matched;
    for (int i = 0; i < all; ++i) {
        if (flagged.at(std::size_t(i)).holdsChannels)
            matched << starts.at(i);
    }
    starts = matched;
    return true;
}

// The whole recursion shares universeKey and address, so a start taken by one part also moves the
// unflagged parts after it. next counts flagged parts with and without channels, so parts must be
// visited in the same order as in collectFlaggedParts(), or a part would read another one's entry.
void LampDevice::walkPatch(QList<PatchPosition>& starts, quint64& universeKey, qint64& address,
                           PatchWalk& walk, const std::vector<FlaggedPart>& flagged, std::size_t& next)
{
    // A flagged part whose group holds no channel places nothing: it takes no start.
    if (m_patchFlag && flagged.at(next++).holdsChannels) {
        if (starts.isEmpty()) {
            walk.startsMissing = true;
            return;
        }
        const PatchPosition start = starts.takeFirst();
        universeKey = start.universeKey;
        address = start.address;
        // The start the save writes: a group's first channel need not lie at its start.
        if (walk.mode == PatchWalk::Mode::Place)
            m_placedStart = start;
    }
    if (m_type) {
        // The advance after the loop, by example: at address 101 an alignment of 10 leads to 111,
        // while a negative alignment with a highest channel of 6 leads to 107.
        for (const auto& item : m_type->channelItems())
            item.second->walkPatch(*this, universeKey, address, walk);
        // A part without alignment advances by its real width instead of stepping back onto
        // its own last channel.
        address += m_type->alignment() < 0 ? m_type->highestChannelNo() : m_type->alignment();
    }
    // The map yields sub-devices by ascending number, so the patch order doesn't depend on the
    // order in which they were added.
    for (const auto& sub : m_subDevices)
        sub.second->walkPatch(starts, universeKey, address, walk, flagged, next);
}

std::vector<LampDevice::FlaggedPart> LampDevice::flaggedParts(bool withSlots) const
{
    std::vector<FlaggedPart> parts;
    collectFlaggedParts(parts, withSlots);
    return parts;
}

void LampDevice::collectFlaggedParts(std::vector<FlaggedPart>& parts, bool withSlots) const
{
    if (m_patchFlag)
        parts.push_back(FlaggedPart{this, false, std::nullopt});
    // The parts before the first flagged one follow on from the running position: no group's.
    if (!parts.empty()) {
        // The last entry is the group that is open at this point, be it this part's own or an
        // earlier one's. The reference must not be used past this block: the recursion below may
        // grow the vector and move its entries.
        FlaggedPart& group = parts.back();
        if (m_type && m_type->dmxChannelCount() > 0)
            group.holdsChannels = true;
        if (withSlots)
            lowerToOwnChannels(group.lowest);
    }
    for (const auto& sub : m_subDevices)
        sub.second->collectFlaggedParts(parts, withSlots);
}

int LampDevice::patchPartCount() const
{
    const std::vector<FlaggedPart> parts = flaggedParts(false);
    return int(std::count_if(parts.begin(), parts.end(),
                             [](const FlaggedPart& part) { return part.holdsChannels; }));
}

QList<PatchPosition> LampDevice::patchStarts() const
{
    QList<PatchPosition> starts;
    for (const FlaggedPart& group : flaggedParts(true)) {
        // A group without slots gives no entry, so the list can be shorter than patchPartCount().
        // Example: a part placed at 1 whose first channel lies at 3 reports 1, not 3.
        if (group.lowest)
            starts << (group.part->m_placedStart ? *group.part->m_placedStart : *group.lowest);
    }
    return starts;
}

bool LampDevice::isPatched() const
{
    if (m_patchChannels) {
        // A table alone proves nothing, as preparePatchChannels() creates an empty one.
        for (const auto& list : *m_patchChannels) {
            if (!list.second.empty())
                return true;
        }
    }
    return std::any_of(m_subDevices.begin(), m_subDevices.end(),
                       [](const auto& sub) { return sub.second->isPatched(); });
}

PatchPosition LampDevice::lowestPatchPosition() const
{
    PatchPosition lowest;
    bool found = false;
    if (!m_patchChannels)
        return lowest;
    for (const auto& list : *m_patchChannels) {
        for (const auto& channel : list.second) {
            // Addresses are compared without their universe: address 5 in one universe wins over
            // address 10 in another. found lets the first channel in whatever address the default
            // position holds.
            if (!found || channel->dmxAddress() < lowest.address) {
                lowest = PatchPosition{channel->universeKey(), channel->dmxAddress()};
                found = true;
            }
        }
    }
    return lowest;
}

std::optional<PatchPosition> LampDevice::leadPatchPosition() const
{
    std::optional<PatchPosition> lowest;
    collectLeadPosition(lowest);
    return lowest;
}

bool LampDevice::collectLeadPosition(std::optional<PatchPosition>& lowest) const
{
    // The true return travels up through the callers and ends the whole walk, so parts after the
    // first flagged one are not looked at. A device that is flagged itself has no lead position.
    if (m_patchFlag)
        return true;
    lowerToOwnChannels(lowest);
    for (const auto& sub : m_subDevices) {
        if (sub.second->collectLeadPosition(lowest))
            return true;
    }
    return false;
}

std::optional<PatchPosition> LampDevice::groupPatchPosition() const
{
    std::optional<PatchPosition> lowest;
    collectGroupPosition(lowest, true);
    return lowest;
}

void LampDevice::collectGroupPosition(std::optional<PatchPosition>& lowest, bool first) const
{
    // A flagged part inside starts a group of its own.
    if (!first && m_patchFlag)
        return;
    // first lets the device asked about through even when it is flagged; a flagged part further
    // down is left out together with its sub-devices.
    lowerToOwnChannels(lowest);
    for (const auto& sub : m_subDevices)
        sub.second->collectGroupPosition(lowest, false);
}

void LampDevice::lowerToOwnChannels(std::optional<PatchPosition>& lowest) const
{
    if (!m_patchChannels)
        return;
    // lowest carries over from call to call, so a walk over several parts ends with the lowest
    // address among them.
    for (const auto& list : *m_patchChannels) {
        for (const auto& channel : list.second) {
            if (!lowest || channel->dmxAddress() < lowest->address)
                lowest = PatchPosition{channel->universeKey(), channel->dmxAddress()};
        }
    }
}

void LampDevice::preparePatchChannels()
{
    if (!m_patchChannels)
        m_patchChannels.emplace();
}

LampPatchChannel* LampDevice::addPatchChannel(const ChannelItem* item,
                                              std::unique_ptr<LampPatchChannel> channel,
                                              NodePatchMapper* mapper)
{
    preparePatchChannels();
    // The plain pointer is taken before the move empties channel. The table owns the channel, so
    // the returned pointer holds until the device's channels are released.
    LampPatchChannel* added = channel.get();
    (*m_patchChannels)[item].push_back(std::move(channel));
    if (mapper)
        mapper->addLampPatchChannel(added);
    return added;
}

void LampDevice::releasePatchChannels()
{
    m_placedStart.reset();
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
    // Destroys the channels and leaves no table, so a second release finds nothing to do.
    m_patchChannels.reset();
}

void LampDevice::unpatch()
{
    // Releasing covers the device's own slots, hence the recursion. A pending patch is left as it
    // is.
    releasePatchChannels();
    for (const auto& sub : m_subDevices)
        sub.second->unpatch();
}
