#pragma once

#include "ChannelItem.h"

#include <QHash>
#include <QList>
#include <QString>

#include <map>
#include <memory>
#include <unordered_map>

// One fixture type or fixture part as read from the library: its maker, name, alignment and
// logical channels by item number.
class LampType
{
public:
    using Enumeration = ChannelItem::Enumeration;

    LampType(const Enumeration& categories, const Enumeration& channelNames);
    LampType(const LampType&) = delete;
    LampType& operator=(const LampType&) = delete;

    // Adds a DMX channel to the item headed by master (a new item when there is none); none when
    // that item already has the byte index.
    ChannelItem* addChannel(int master, int channelNo, quint32 byteIndex, const QString& semantic);
    ChannelItem* channelItem(int number) const;
    // The items by item number, 0, 1, 2 … in the order they were made.
    const std::map<int, std::unique_ptr<ChannelItem>>& channelItems() const { return m_channelItems; }

    const Enumeration& categories() const { return m_categories; }
    const Enumeration& channelNames() const { return m_channelNames; }
    QString manufacturer() const { return m_manufacturer; }
    void setManufacturer(const QString& manufacturer) { m_manufacturer = manufacturer; }
    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    // The DMX addresses by which a running patch position advances after this part; -1 when the
    // description gives none.
    int alignment() const { return m_alignment; }
    void setAlignment(int alignment) { m_alignment = alignment; }
    // The fixture file the type was read from, and the directory its folder is named relative
    // to in a project file (the fixture library or the project).
    QString filePath() const { return m_filePath; }
    void setFilePath(const QString& path) { m_filePath = path; }
    QString base() const { return m_base; }
    void setBase(const QString& base) { m_base = base; }
    // A type read from a "main.xml": its parts, each a device description in the type's folder,
    // in "SubDevice" order, with whether the part takes its own start address. Kept so that
    // adding a fixture does not read its files again.
    struct Part
    {
        QString xmlFile;
        bool startsGroup = false;
        QString name;
    };
    bool isMainDevice() const { return m_isMainDevice; }
    const QList<Part>& parts() const { return m_parts; }
    void setParts(const QList<Part>& parts)
    {
        m_isMainDevice = true;
        m_parts = parts;
    }
    // The highest channel number of the part: its real width.
    int highestChannelNo() const;
    // The DMX channels added to the part.
    int dmxChannelCount() const { return m_dmxChannelCount; }
    // What one fixture of the type holds: its parts that have no parts of their own (a device
    // description, or a type without parts, is one) and the DMX channels of all of them, each part
    // counted as often as the type names it at every level.
    int fixtureParts() const { return m_isMainDevice && !m_parts.isEmpty() ? m_fixtureParts : 1; }
    int fixtureChannels() const { return m_isMainDevice ? m_fixtureChannels : m_dmxChannelCount; }
    void setFixtureSize(int parts, int channels)
    {
        m_fixtureParts = parts;
        m_fixtureChannels = channels;
    }

    // How the DMX channels of a fixture of the type fall into patch groups, walking its parts in
    // patch order: a flagged part starts a group, the parts after it follow on in it. lead: the
    // channels before the first flagged part; closed: the most channels of a group that starts
    // and ends inside the type; tail: the channels of the group the type leaves open at its end.
    struct GroupChannels
    {
        bool flagged = false;
        int lead = 0;
        int closed = 0;
        int tail = 0;

        // The profile of this followed by next.
        GroupChannels then(const GroupChannels& next) const;
        // The profile of a part that is flagged: it starts a group of its own.
        GroupChannels startingGroup() const;
        // The channels of the largest group.
        int largest() const;
    };
    GroupChannels groupChannels() const;
    void setGroupChannels(const GroupChannels& groups) { m_groupChannels = groups; }

    // One patch group of a fixture of the type, as the add-and-patch dock offers it: the name of
    // its flagged part (empty for the parts before the first flagged one), the addresses its parts
    // step over, and whether a flagged part starts it.
    struct PatchGroup
    {
        QString name;
        int footprint = 0;
        bool startsGroup = false;
    };
    // The addresses the running position advances by after the part: its alignment, or its real
    // width without one.
    int advance() const { return m_alignment < 0 ? highestChannelNo() : m_alignment; }

private:
    const Enumeration& m_categories;
    const Enumeration& m_channelNames;
    bool m_isMainDevice = false;
    QList<Part> m_parts;
    QString m_filePath;
    QString m_base;
    QString m_manufacturer;
    QString m_name;
    int m_nextItemNumber = 0;
    int m_alignment = 0;
    int m_dmxChannelCount = 0;
    int m_fixtureParts = 0;
    int m_fixtureChannels = 0;
    GroupChannels m_groupChannels;
    std::map<int, std::unique_ptr<ChannelItem>> m_channelItems;
    // The item each master channel heads, so that a part of thousands of channels is read in
    // linear time.
    std::unordered_map<qint16, ChannelItem*> m_itemsByMaster;
};
