/*
 * Keeps one item for each port-address accepted from a source. A vector owns the items and fixes
 * their row order, while a hash maps each port-address to a position in that vector. Items are
 * appended and none is removed before the destructor, so a stored position stays valid; removing
 * or reordering rows would require rebuilding the hash. Preferences, highlighting and saving walk
 * the vector, while lookups by port-address go through the hash.
 */
#include "ArtNetUniverseList.h"

#include "ArtNetProtocol.h"
#include "ArtNetUniverseItem.h"

#include <QDomDocument>

ArtNetUniverseList::ArtNetUniverseList(const DmxValueTexts* valueTexts, const ArtDmx& first,
                                       const QHostAddress& source)
    : m_sourceAddress(source), m_valueTexts(valueTexts)
{
    // A malformed first packet adds nothing, so the list can start empty although its source
    // address is already set.
    addUniverse(first, source);
}

ArtNetUniverseList::ArtNetUniverseList(const DmxValueTexts* valueTexts, const ArtDmx& first,
                                       const QHostAddress& source, ArtNetUniverseItem::Accepted accepted)
    : m_sourceAddress(source), m_valueTexts(valueTexts)
{
    addUniverse(first, source, accepted);
}

ArtNetUniverseList::~ArtNetUniverseList()
{
    qDeleteAll(m_universes);
}

ArtNetUniverseItem* ArtNetUniverseList::addUniverse(const ArtDmx& packet, const QHostAddress& source)
{
    if (!ArtNetUniverseItem::isAcceptable(packet))
        return nullptr;
    return addUniverse(packet, source, ArtNetUniverseItem::Accepted());
}

ArtNetUniverseItem* ArtNetUniverseList::addUniverse(const ArtDmx& packet, const QHostAddress& source,
                                                    ArtNetUniverseItem::Accepted accepted)
{
    const quint16 portAddress = ArtNet::portAddressOf(packet);
    // Checked before anything is changed, so a duplicate leaves the containers and the source
    // address as they were.
    if (m_index.contains(portAddress))
        return nullptr;
    m_sourceAddress = source;
    auto* item = new ArtNetUniverseItem(m_valueTexts, packet, source, accepted);
    // The size is read before the append and is therefore the new item's row: 0 for the first.
    // Appending first would store a position one too high.
    m_index.insert(portAddress, m_universes.size());
    m_universes.append(item);
    return item;
}

ArtNetUniverseItem* ArtNetUniverseList::findUniverse(quint16 portAddress) const
{
    const auto it = m_index.constFind(portAddress);
    return it == m_index.constEnd() ? nullptr : m_universes.at(it.value());
}

ArtNetUniverseItem* ArtNetUniverseList::universeAt(int row) const
{
    return row >= 0 && row < m_universes.size() ? m_universes.at(row) : nullptr;
}

void ArtNetUniverseList::applyViewPreferences()
{
    for (ArtNetUniverseItem* item : qAsConst(m_universes)) {
        item->applyColours();
        item->applyShowFunction();
        item->applyRefreshSync();
    }
}

void ArtNetUniverseList::highlightDevices(const QList<int>& ids)
{
    for (ArtNetUniverseItem* item : qAsConst(m_universes))
        item->highlightDevices(ids);
}

QDomElement ArtNetUniverseList::saveXml(QDomDocument& document) const
{
    QDomElement element = document.createElement(QStringLiteral("UniverseList"));
    // Each item computes its frame rate for the file, as every reader of it does.
    for (ArtNetUniverseItem* item : m_universes)
        element.appendChild(item->toXml(document));
    return element;
}
