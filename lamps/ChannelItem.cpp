/*
 * Stores the DMX channels that carry one logical value and puts them on the slots of a universe.
 * Channels live in a map ordered by byte index, and walkPatch goes through them in that order, so
 * the first conflict it records belongs to the lowest conflicting byte index. patchDevice wraps
 * that walk for placing or for a dry run and turns the conflict count into its result. Level words
 * are separate from the patch: setByte changes one byte of them at a time.
 */
#include "ChannelItem.h"

#include "KeptLampDevices.h"
#include "LampDevice.h"
#include "LampPatchChannel.h"
#include "LampPatchTables.h"
#include "LampPatchUniverse.h"

#include <QDebug>

// Both enumerations are held by reference, not copied, so they must outlive the item.
ChannelItem::ChannelItem(const Enumeration& categories, const Enumeration& channelNames)
    : m_categories(categories), m_channelNames(channelNames)
{
}

DmxChannel* ChannelItem::addDmxChannel(int channelNo, quint32 byteIndex, const QString& semantic)
{
    // The test must come before the insertion: emplace would leave the map unchanged for a taken
    // key, and the pointer returned below would not belong to any stored channel. A stored channel
    // keeps its address while others are added, since the map holds it through a pointer.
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
    // Only the addressed byte changes, and a word not yet set starts from 0. With byte index 1 the
    // shift is 8 and the mask 0xFF00, so writing 0x7F into 0x0012 gives 0x7F12. Index 4 wraps
    // round to byte 0, and a value above 255 keeps its low eight bits.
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

int ChannelItem::patchDevice(LampDevice& device, const PatchPosition& position, bool checkOnly,
                             const PatchWalk::Context& context) const
{
    PatchWalk walk;
    walk.mode = checkOnly ? PatchWalk::Mode::DryRun : PatchWalk::Mode::Place;
    walk.context = context;
    walkPatch(device, position.universeKey, position.address, walk);
    return -walk.conflicts;
}

void ChannelItem::walkPatch(LampDevice& device, quint64 universeKey, qint64 start, PatchWalk& walk) const
{
    LampPatchTables* tables = walk.context.tables;
    const KeptLampDevices* kept = walk.context.kept;
    const bool checking = walk.mode == PatchWalk::Mode::Check;
    LampPatchUniverse* universe = nullptr;
    if (checking) {
        // A check makes no table: with the universe missing, no slot has a holder, and only kept
        // fixtures and the walk's own sets can make one taken.
        universe = tables ? tables->universe(universeKey) : nullptr;
    } else {
        if (!tables)
            return;
        // Made when missing, also by a dry run: the caller finds the table and the device's
        // patch-channel table in place either way.
        universe = tables->createUniverse(universeKey);
        device.preparePatchChannels();
    }
    for (const auto& entry : m_dmxChannels) {
        const DmxChannel& channel = *entry.second;
        // Start address and channel number both count from 1: start 10 with channel 3 gives
        // address 12, which is slot 11. Start 510 with channel 4 gives 513 and is skipped.
        const qint64 address = start + channel.channelNo - 1;
        if (address < 1 || address > LampPatchUniverse::slotCount) {
            // Neither counted nor patched; a check names the first one.
            if (checking && !walk.overflowPart) {
                walk.overflowPart = &device;
                walk.overflowChannel = channel.channelNo;
                walk.overflowAddress = address;
            }
            continue;
        }
        const quint16 slot = quint16(address - 1);
        const auto key = std::make_pair(universeKey, int(slot));
        const LampPatchChannel* holder = universe ? universe->channelAt(slot) : nullptr;
        // A start address a fixture the open could not take stores is its own, as a patched slot is.
        const int keptOwner = !holder && kept ? kept->addressOwner(universeKey, int(address)) : 0;
        // The last two tests serve a check, which places nothing and so must remember its own
        // slots: insert fails when an earlier channel of the same walk claimed the slot. When
        // placing, such a channel is already found as the holder.
        const bool taken =
            holder || keptOwner != 0 ||
            (checking && ((walk.taken && walk.taken->count(key)) || !walk.claimed.insert(key).second));
        if (taken) {
            if (!walk.conflictFound) {
                walk.conflictFound = true;
                walk.conflictUniverseKey = universeKey;
                walk.conflictAddress = int(address);
                // The owner stays 0 when the slot is taken only by the check's own sets.
                walk.conflictOwner = holder ? int(holder->rootDeviceId()) : keptOwner;
                walk.conflictOwnerNotLoaded = keptOwner != 0;
            }
            ++walk.conflicts;
            continue;
        }
        if (walk.mode != PatchWalk::Mode::Place)
            continue;
        auto patchChannel =
            std::make_unique<LampPatchChannel>(universeKey, quint16(address), channel.byteIndex, this);
        patchChannel->setRootDeviceId(quint32(device.rootId()));
        // The universe gets a bare pointer while the device receives the ownership, so this line
        // must precede the move, which empties patchChannel.
        universe->setChannelAt(slot, patchChannel.get());
        device.addPatchChannel(this, std::move(patchChannel), walk.context.mapper);
    }
}
