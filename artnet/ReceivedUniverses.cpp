/*
 * Sorts incoming DMX frames into one universe list per sender address and keeps a flat row list
 * over all of them. Rows are grouped by source in the order the sources first appeared, and
 * m_listIndex maps an address to its list's position in m_lists. A known universe is updated in
 * place; a new one gets a row, announced by universeAdded() once it is inserted.
 */
#include "ReceivedUniverses.h"

#include "ArtNetProtocol.h"
#include "ArtNetUniverseItem.h"
#include "ArtNetUniverseList.h"

#include <QDomDocument>

ReceivedUniverses::ReceivedUniverses(QObject* parent) : QObject(parent) {}

ReceivedUniverses::~ReceivedUniverses()
{
    clearUniverses();
}

void ReceivedUniverses::clearUniverses()
{
    // The rows point to items obtained from the lists, so they are dropped before the lists are
    // deleted.
    m_rows.clear();
    m_listIndex.clear();
    qDeleteAll(m_lists);
    m_lists.clear();
}

void ReceivedUniverses::processArtDmx(const ArtDmx& dmx, const QHostAddress& sender, ushort)
{
    // Every datagram of every universe passes here: one check, one hash lookup per level, no
    // allocation unless a universe is new.
    if (!ArtNetUniverseItem::isAcceptable(dmx))
        return;
    const ArtNetUniverseItem::Accepted accepted;
    const auto listIt = m_listIndex.constFind(sender);
    if (listIt == m_listIndex.constEnd()) {
        const int row = m_rows.size();
        auto* list = new ArtNetUniverseList(&m_valueTexts, dmx, sender, accepted);
        // Taken before the append, so the size is the position the new list is about to get.
        m_listIndex.insert(sender, m_lists.size());
        m_lists.append(list);
        m_rows.append(list->universeAt(0));
        emit universeAdded(row);
        return;
    }
    const int listNumber = listIt.value();
    ArtNetUniverseList* list = m_lists.at(listNumber);
    if (ArtNetUniverseItem* item = list->findUniverse(ArtNet::portAddressOf(dmx))) {
        item->updateDmx(dmx, accepted);
        return;
    }
    // The new universe goes behind the other universes of its source.
    int row = 0;
    // Counted before the universe is added, so the sum is the index just past this source's last
    // row. With lists of 3, 2 and 4 universes, a new one for the second source gets row 5.
    for (int i = 0; i <= listNumber; ++i)
        row += m_lists.at(i)->count();
    ArtNetUniverseItem* item = list->addUniverse(dmx, sender, accepted);
    // When the list returns no item, the rows stay as they are and nothing is announced.
    if (!item)
        return;
    m_rows.insert(row, item);
    emit universeAdded(row);
}

void ReceivedUniverses::applyViewPreferences()
{
    for (ArtNetUniverseList* list : qAsConst(m_lists))
        list->applyViewPreferences();
}

void ReceivedUniverses::highlightDevices(const QList<int>& ids)
{
    for (ArtNetUniverseList* list : qAsConst(m_lists))
        list->highlightDevices(ids);
}

QDomElement ReceivedUniverses::toXml(QDomDocument& document) const
{
    QDomElement universeData = document.createElement(QStringLiteral("UniverseData"));
    for (const ArtNetUniverseList* list : qAsConst(m_lists)) {
        QDomElement listElement = list->saveXml(document);
        listElement.setAttribute(QStringLiteral("SrcIp"), list->sourceAddress().toString());
        universeData.appendChild(listElement);
    }
    return universeData;
}
