#pragma once

#include "PatchPosition.h"
#include "PatchWalk.h"

#include <QList>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class ChannelItem;
class LampDevice;
class LampPatchChannel;
class LampType;
class ShowData;

// One fixture of the show, or one part of a fixture: its type, its sub-devices by number (from
// 1), its legend and the DMX slots it occupies. Patching places its DMX channels into the show's
// patch tables and hands each new slot to the node patch mapper; releasing takes them out again.
class LampDevice
{
public:
    using PatchChannels = std::map<const ChannelItem*, std::vector<std::unique_ptr<LampPatchChannel>>>;

    // Where a fixture is meant to be patched while it could not be placed there: the patch the
    // project stored for it (stored: saved with the project as it is), or where Add & Patch meant
    // to place it.
    // leadStart: the stored start of the parts before the first flagged one as the project gives
    // it, written back as it is; leadUnreadable: that text is no position in range, so the
    // fixture can't be placed by it.
    struct PendingPatch
    {
        QList<PatchPosition> starts;
        PatchPosition running;
        bool stored = false;
        std::optional<QString> leadStart;
        bool leadUnreadable = false;
    };

    // show gives the patch tables and the mapper; it may be null for a device that is never
    // patched.
    LampDevice(ShowData* show, LampType* type, LampDevice* parent, bool patchFlag);
    ~LampDevice();
    LampDevice(const LampDevice&) = delete;
    LampDevice& operator=(const LampDevice&) = delete;

    ShowData* show() const { return m_show; }
    // The ID of the schedule; set for top-level devices only.
    int id() const { return m_id; }
    void setId(int id) { m_id = id; }
    LampType* type() const { return m_type; }
    // A flagged part takes its own start address.
    bool patchFlag() const { return m_patchFlag; }
    LampDevice* parent() const { return m_parent; }
    // A sub-device's number under its parent (from 1); 0 for a top-level device.
    int number() const { return m_number; }
    QString legend() const { return m_legend; }
    void setLegend(const QString& legend) { m_legend = legend; }

    // Stores the sub-device under its number, replacing one already there.
    LampDevice* addSubDevice(int number, std::unique_ptr<LampDevice> device);
    const std::map<int, std::unique_ptr<LampDevice>>& subDevices() const { return m_subDevices; }
    // The ID of the top-level device this one belongs to.
    int rootId() const;

    // Patches the device and its sub-devices: each flagged part that takes a start (see
    // patchPartCount) takes the next entry of starts, any other part follows on from position.
    // starts may also give one entry for every flagged part, as earlier versions stored them.
    // Returns 0 or minus the number of taken slots met; -1 when starts can't be matched to the
    // parts, fewer entries among them (nothing is patched then). position comes back advanced past
    // the device. The walk works on the context's tables; the start addresses its kept fixtures
    // store count as taken.
    int patch(QList<PatchPosition>& starts, PatchPosition& position, bool checkOnly,
              const PatchWalk::Context& context);
    // Walks the patch as patch() would, without touching any table: every group of the device is
    // checked against the tables of the walk's context (and the walk's taken slots) and against the
    // other groups, and every channel against the last slot. The walk's mode is set to Check.
    void checkPatch(QList<PatchPosition> starts, PatchPosition position, PatchWalk& check);
    // The number of flagged parts that take a start, this device included: those whose patch
    // group holds DMX channels. A part's group is the part and the unflagged parts after it in patch
    // order (depth first), up to the next flagged part; a flagged part that is a type of flagged
    // parts of its own has an empty group, places nothing and takes no start.
    int patchPartCount() const;
    // The start of each flagged part that takes one and whose group holds slots, in patch order:
    // where the part was placed, or its group's lowest slot for a part whose channels were placed
    // one item at a time.
    QList<PatchPosition> patchStarts() const;
    // The patched slot with the lowest DMX address; a default position without any.
    PatchPosition lowestPatchPosition() const;
    // The lowest patched slot of the parts before the first flagged one (those that follow on
    // from the running position), depth first; none when they hold no slot.
    std::optional<PatchPosition> leadPatchPosition() const;
    // The lowest patched slot of the device and of the unflagged parts inside it (its patch group
    // when it is flagged); none when they hold no slot.
    std::optional<PatchPosition> groupPatchPosition() const;
    // Files a new patch channel under its item and hands it to the node patch mapper (when given).
    LampPatchChannel* addPatchChannel(const ChannelItem* item, std::unique_ptr<LampPatchChannel> channel,
                                      NodePatchMapper* mapper);
    // Releases every patch channel of the device and its sub-devices.
    void unpatch();

    // Whether the device or one of its parts holds a patched slot.
    bool isPatched() const;
    // The patch the fixture waits for; none once it is patched or the operator unpatched it.
    const std::optional<PendingPatch>& pendingPatch() const { return m_pendingPatch; }
    void setPendingPatch(const PendingPatch& pending) { m_pendingPatch = pending; }
    void clearPendingPatch() { m_pendingPatch.reset(); }

    // The DMX slots the device occupies, per channel item; none before the first patch attempt.
    const std::optional<PatchChannels>& patchChannels() const { return m_patchChannels; }
    // Gives the device its (empty) patch-channel table when it has none.
    void preparePatchChannels();

private:
    // A flagged part met in patch order: whether its group holds DMX channels (so that it takes a
    // start) and the lowest slot its group holds.
    struct FlaggedPart
    {
        const LampDevice* part = nullptr;
        bool holdsChannels = false;
        std::optional<PatchPosition> lowest;
    };
    // The flagged parts of the device in patch order, with their groups' lowest slots when withSlots
    // is set.
    std::vector<FlaggedPart> flaggedParts(bool withSlots) const;
    void collectFlaggedParts(std::vector<FlaggedPart>& parts, bool withSlots) const;
    // Matches starts to the flagged parts that take one, dropping those a project of an earlier
    // version gave the parts that take none; false when the count fits neither form.
    static bool matchStarts(QList<PatchPosition>& starts, const std::vector<FlaggedPart>& flagged);
    void releasePatchChannels();
    // leadPatchPosition's walk: true once a flagged part is met.
    bool collectLeadPosition(std::optional<PatchPosition>& lowest) const;
    // groupPatchPosition's walk, passing over flagged parts below the first.
    void collectGroupPosition(std::optional<PatchPosition>& lowest, bool first) const;
    // Lowers lowest to the device's own lowest patched slot.
    void lowerToOwnChannels(std::optional<PatchPosition>& lowest) const;
    // The one walk behind patch and checkPatch: a flagged part that takes a start starts at the
    // next entry of starts, any other part follows on at the running address, which is wide so that
    // a chain of parts runs past the last slot instead of wrapping round onto the first ones. Every
    // channel item walks its channels under the walk's mode. flagged holds the device's flagged
    // parts in patch order; next counts those met.
    void walkPatch(QList<PatchPosition>& starts, quint64& universeKey, qint64& address, PatchWalk& walk,
                   const std::vector<FlaggedPart>& flagged, std::size_t& next);
    // Starts the walk of the whole device; false when starts can't be matched to its flagged parts.
    bool walkWholePatch(QList<PatchPosition>& starts, PatchPosition& position, PatchWalk& walk);

    ShowData* m_show;
    int m_id = 0;
    LampType* m_type;
    std::optional<PatchChannels> m_patchChannels;
    bool m_patchFlag;
    LampDevice* m_parent;
    int m_number = 0;
    std::map<int, std::unique_ptr<LampDevice>> m_subDevices;
    QString m_legend;
    std::optional<PendingPatch> m_pendingPatch;
    // Where a flagged part was placed, until it is released.
    std::optional<PatchPosition> m_placedStart;
};
