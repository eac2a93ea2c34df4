/*
 * Holds fixture entries for writing back, with two look-up tables beside the list: positions by ID
 * and owners by start address. keep updates both, while remove frees the addresses at once and
 * leaves the ID index to be rebuilt by the next device call.
 */
#include "KeptLampDevices.h"

void KeptLampDevices::keep(const QDomElement& element, Entry entry)
{
    // The deep copy belongs to m_document, so the entry does not depend on the caller's document.
    entry.element = m_document.importNode(element, true).toElement();
    if (entry.holdsId) {
        // Its stored starts stay its own: a placement over one of them is refused naming it.
        for (const PatchPosition& position : qAsConst(entry.addresses)) {
            if (position.address >= 1 && position.address <= LampPatchUniverse::slotCount)
                m_addresses.insert(AddressKey(position.universeKey, position.address), entry.id);
        }
        // The size before the append is the position the entry is about to get.
        if (m_indexValid)
            m_index.insert(entry.id, m_entries.size());
    }
    m_entries << entry;
}

void KeptLampDevices::clear()
{
    m_entries.clear();
    m_document = QDomDocument();
    m_index.clear();
    m_indexValid = true;
    m_addresses.clear();
}

void KeptLampDevices::index() const
{
    if (m_indexValid)
        return;
    m_index.clear();
    m_index.reserve(m_entries.size());
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).holdsId)
            m_index.insert(m_entries.at(i).id, i);
    }
    m_indexValid = true;
}

const KeptLampDevices::Device* KeptLampDevices::device(int id) const
{
    if (m_entries.isEmpty())
        return nullptr;
    index();
    const auto it = m_index.constFind(id);
    return it == m_index.constEnd() ? nullptr : &m_entries.at(it.value());
}

void KeptLampDevices::remove(int first, int last)
{
    if (first < 0 || last >= m_entries.size() || first > last)
        return;
    // Addresses are released before the erase, while the entries can still be read. Key and ID
    // must both match, so another fixture's claim on the same address stays.
    for (int i = first; i <= last; ++i) {
        const Entry& entry = m_entries.at(i);
        for (const PatchPosition& position : entry.addresses)
            m_addresses.remove(AddressKey(position.universeKey, position.address), entry.id);
    }
    m_entries.erase(m_entries.begin() + first, m_entries.begin() + last + 1);
    // Later entries have moved down: after removing 1 to 2, the former entry 3 is at 1.
    m_indexValid = false;
}

int KeptLampDevices::addressOwner(quint64 universeKey, int address) const
{
    if (m_addresses.isEmpty())
        return 0;
    const auto it = m_addresses.constFind(AddressKey(universeKey, address));
    return it == m_addresses.constEnd() ? 0 : it.value();
}
