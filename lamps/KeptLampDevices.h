#pragma once

#include "LampPatchUniverse.h"
#include "PatchPosition.h"

#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QPair>
#include <QString>
#include <QtGlobal>

// The fixture entries the last open could not load, kept to be written back unchanged: the entries
// as read, their bound, their index by ID and the start addresses they hold.
class KeptLampDevices
{
public:
    // The fixtures an open could not take (kept for the saves) have a bound of their own, as many
    // as the show's parts: each costs memory, and a small file could name millions. A schedule
    // file naming more is not loaded at all and kept whole.
    static constexpr int maxFixtures = 64 * LampPatchUniverse::slotCount;

    // A fixture the last open could not take, as its entry in "lampschedule.xml" stores it: its
    // ID, manufacturer and type folder, why it is not loaded (naming its type folder where that is
    // the cause), and the start addresses it stores, which stay its own. An entry without a usable
    // ID (id 0; idText is its id as stored) or with one already used holds neither the ID nor any
    // address: it is only written back.
    struct Device
    {
        int id = 0;
        QString idText;
        bool holdsId = true;
        QString manufacturer;
        QString typeFolder;
        QString reason;
        QList<PatchPosition> addresses;

        // The ID as the lists show it: the number, or the stored text in quotes.
        QString shownId() const
        {
            return id != 0 ? QString::number(id) : QStringLiteral("\"%1\"").arg(idText);
        }
    };
    // A fixture entry kept for the saves: besides what it stores, the element as read, the fixture
    // it followed in the file (0: none) and whether its type folder was there.
    struct Entry : Device
    {
        QDomElement element;
        int after = 0;
        bool folderPresent = false;
    };

    // The fixtures the last open could not take, in the order of the file; the saves write them
    // back until they are removed.
    int count() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    // Whether the bound is reached: no further entry can be kept.
    bool isFull() const { return m_entries.size() == maxFixtures; }
    const Device& at(int index) const { return m_entries.at(index); }
    const Entry& entryAt(int index) const { return m_entries.at(index); }
    // The kept fixture of the ID, or null.
    const Device* device(int id) const;
    // The ID of the kept fixture that stores a start at the DMX address of the universe key, or 0.
    int addressOwner(quint64 universeKey, int address) const;
    // The directory the kept fixtures' type folders were read from.
    const QString& directory() const { return m_directory; }
    void setDirectory(const QString& directory) { m_directory = directory; }

    // Keeps the entry (a copy of element as read) and, when it holds its ID, claims its addresses.
    void keep(const QDomElement& element, Entry entry);
    // Removes the kept fixtures first to last (indexes of the list above): the next save drops them
    // and their addresses are free.
    void remove(int first, int last);
    // Drops every entry; the directory stays.
    void clear();

private:
    using AddressKey = QPair<quint64, int>;
    // The index of every kept fixture by ID, rebuilt after a removal when next asked for.
    void index() const;

    QDomDocument m_document;
    QList<Entry> m_entries;
    QString m_directory;
    mutable QHash<int, int> m_index;
    mutable bool m_indexValid = true;
    // (universe key, DMX address) of every start a kept fixture stores, and the fixture's ID.
    QMultiHash<AddressKey, int> m_addresses;
};
