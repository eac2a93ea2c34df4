#pragma once

#include "ArtDmx.h"
#include "ArtNetUniverseItem.h"

#include <QDomElement>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QVector>

class DmxValueTexts;
class QDomDocument;

// The universes received from one source address, in the order they were first heard (so a row
// never moves once shown), with an index by 15-bit port-address for the per-packet lookup.
class ArtNetUniverseList
{
public:
    ArtNetUniverseList(const DmxValueTexts* valueTexts, const ArtDmx& first, const QHostAddress& source);
    ArtNetUniverseList(const DmxValueTexts* valueTexts, const ArtDmx& first, const QHostAddress& source,
                       ArtNetUniverseItem::Accepted);
    ~ArtNetUniverseList();
    ArtNetUniverseList(const ArtNetUniverseList&) = delete;
    ArtNetUniverseList& operator=(const ArtNetUniverseList&) = delete;

    // Adds an item for a port-address not held yet and returns it (null for a malformed packet
    // or a port-address already held).
    ArtNetUniverseItem* addUniverse(const ArtDmx& packet, const QHostAddress& source);
    // The same for a packet that isAcceptable() has passed.
    ArtNetUniverseItem* addUniverse(const ArtDmx& packet, const QHostAddress& source,
                                    ArtNetUniverseItem::Accepted);
    ArtNetUniverseItem* findUniverse(quint16 portAddress) const;
    // The row-th universe in first-seen order, or null outside 0..count() - 1.
    ArtNetUniverseItem* universeAt(int row) const;
    int count() const { return m_universes.size(); }
    const QHostAddress& sourceAddress() const { return m_sourceAddress; }

    void applyViewPreferences();
    void highlightDevices(const QList<int>& ids);
    QDomElement saveXml(QDomDocument& document) const;

private:
    QVector<ArtNetUniverseItem*> m_universes;
    QHash<quint16, int> m_index;
    QHostAddress m_sourceAddress;
    const DmxValueTexts* m_valueTexts;
};
