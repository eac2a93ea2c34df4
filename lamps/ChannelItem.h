#pragma once

#include "DmxChannel.h"
#include "PatchPosition.h"
#include "PatchWalk.h"

#include <QHash>
#include <QString>
#include <QtGlobal>

#include <map>
#include <memory>
#include <optional>

class LampDevice;

// One logical channel of a fixture part (a dimmer, a 16-bit pan): its name and category from the
// library's enumerations, its default and highlight levels, and the one to three DMX channels
// that carry its value, by byte index.
class ChannelItem
{
public:
    using Enumeration = QHash<QString, int>;

    ChannelItem(const Enumeration& categories, const Enumeration& channelNames);
    ChannelItem(const ChannelItem&) = delete;
    ChannelItem& operator=(const ChannelItem&) = delete;

    // Adds a DMX channel under its byte index; none when that index is taken (the item keeps
    // the first).
    DmxChannel* addDmxChannel(int channelNo, quint32 byteIndex, const QString& semantic);
    DmxChannel* dmxChannel(quint32 byteIndex) const;
    const std::map<quint32, std::unique_ptr<DmxChannel>>& dmxChannels() const { return m_dmxChannels; }
    // The label of the DMX channel with that byte index, or "Invalid chnl".
    QString channelName(quint32 byteIndex) const;

    // Places the item's DMX channels at the position into the context's patch table of its universe
    // (made when missing, also when only checking). Returns 0, or minus the number of taken slots
    // met; free slots are patched even then. Addresses past 512 are neither counted nor patched.
    // The start addresses the context's kept fixtures store count as taken.
    int patchDevice(LampDevice& device, const PatchPosition& position, bool checkOnly,
                    const PatchWalk::Context& context) const;
    // The walk behind patchDevice and LampDevice::checkPatch: the item's DMX channels of the device
    // from the start address on, under the walk's mode. The address is wide, so that a channel
    // beyond address 65535 lies past the last slot instead of wrapping round onto the first ones.
    void walkPatch(LampDevice& device, quint64 universeKey, qint64 start, PatchWalk& walk) const;

    // Byte k of a level word holds the level for byte index k.
    void setDefaultByte(quint32 value, quint32 byteIndex);
    void setHighlightByte(quint32 value, quint32 byteIndex);
    std::optional<quint32> defaultValue() const { return m_defaultValue; }
    std::optional<quint32> highlightValue() const { return m_highlightValue; }

    const Enumeration& categories() const { return m_categories; }
    const Enumeration& channelNames() const { return m_channelNames; }
    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    int nameIndex() const { return m_nameIndex; }
    void setNameIndex(int index) { m_nameIndex = index; }
    QString semantic() const { return m_semantic; }
    void setSemantic(const QString& semantic) { m_semantic = semantic; }
    int categoryIndex() const { return m_categoryIndex; }
    void setCategoryIndex(int index) { m_categoryIndex = index; }
    // 0 for 8 bit, 1 for 16 bit, 2 for 24 bit.
    int resolution() const { return m_resolution; }
    void setResolution(int resolution) { m_resolution = resolution; }
    qint16 masterChannel() const { return m_masterChannel; }
    void setMasterChannel(qint16 channel) { m_masterChannel = channel; }

private:
    static void setByte(std::optional<quint32>& word, quint32 value, quint32 byteIndex);

    const Enumeration& m_categories;
    const Enumeration& m_channelNames;
    QString m_name;
    int m_nameIndex = -1;
    QString m_semantic;
    std::optional<quint32> m_highlightValue;
    std::optional<quint32> m_defaultValue;
    int m_categoryIndex = -1;
    int m_resolution = 0;
    qint16 m_masterChannel = 0;
    std::map<quint32, std::unique_ptr<DmxChannel>> m_dmxChannels;
};
