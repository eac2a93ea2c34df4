#pragma once

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class ChannelItem;
class LampPatchChannel;
class LampType;

// One fixture of the show, or one part of a fixture: its type, its sub-devices by number (from
// 1), its legend and the DMX slots it occupies.
class LampDevice
{
public:
    using PatchChannels = std::map<const ChannelItem*, std::vector<std::unique_ptr<LampPatchChannel>>>;

    LampDevice(LampType* type, LampDevice* parent, bool patchFlag);
    ~LampDevice();
    LampDevice(const LampDevice&) = delete;
    LampDevice& operator=(const LampDevice&) = delete;

    // The ID of the schedule; set for top-level devices only.
    int id() const { return m_id; }
    void setId(int id) { m_id = id; }
    LampType* type() const { return m_type; }
    // A flagged part takes its own start address.
    bool patchFlag() const { return m_patchFlag; }
    LampDevice* parent() const { return m_parent; }
    QString legend() const { return m_legend; }
    void setLegend(const QString& legend) { m_legend = legend; }

    // Stores the sub-device under its number, replacing one already there.
    LampDevice* addSubDevice(int number, std::unique_ptr<LampDevice> device);
    const std::map<int, std::unique_ptr<LampDevice>>& subDevices() const { return m_subDevices; }
    // The ID of the top-level device this one belongs to.
    int rootId() const;

    // The DMX slots the device occupies, per channel item; none before the first patch attempt.
    const std::optional<PatchChannels>& patchChannels() const { return m_patchChannels; }

private:
    int m_id = 0;
    LampType* m_type;
    std::optional<PatchChannels> m_patchChannels;
    bool m_patchFlag;
    LampDevice* m_parent;
    std::map<int, std::unique_ptr<LampDevice>> m_subDevices;
    QString m_legend;
};
