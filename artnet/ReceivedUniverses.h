#pragma once

#include "ArtDmx.h"
#include "DmxValueTexts.h"

#include <QDomElement>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QVector>

class ArtNetUniverseItem;
class ArtNetUniverseList;
class QDomDocument;

// The received Art-Net universes: one list per source address, kept in first-seen order with a
// flat row table, so that a universe's row never changes once announced and the universe of a
// row is found at once. Every ArtDmx datagram is checked here, once, and handed on as accepted.
class ReceivedUniverses : public QObject
{
    Q_OBJECT
public:
    explicit ReceivedUniverses(QObject* parent = nullptr);
    ~ReceivedUniverses() override;

    // Number of received universes over all sources.
    int universeCount() const { return m_rows.size(); }
    // The universe at a flat row (sources in first-seen order, each source's universes together
    // in first-seen order), or null when the row is not below universeCount().
    ArtNetUniverseItem* universeAt(int row) const
    {
        return row >= 0 && row < m_rows.size() ? m_rows.at(row) : nullptr;
    }
    // Deletes every universe list with its items.
    void clearUniverses();

    // The 768 prepared level texts the channel cells draw from.
    const DmxValueTexts& dmxValueTexts() const { return m_valueTexts; }

    // Lets every universe re-read the DMX view preferences.
    void applyViewPreferences();
    // Marks the channels patched to one of the ids in every universe.
    void highlightDevices(const QList<int>& ids);
    // "UniverseData": one "UniverseList" per source, with the source address as "SrcIp".
    QDomElement toXml(QDomDocument& document) const;

public slots:
    // Accounts one received datagram to its universe, making the universe (and its source's
    // list) when new; a malformed record is dropped. The port is not looked at.
    void processArtDmx(const ArtDmx& dmx, const QHostAddress& sender, ushort port = 0);

signals:
    // A new universe now stands at this flat row.
    void universeAdded(int row);

private:
    // Source lists in first-seen order, their index by source, and the flat rows over them.
    QVector<ArtNetUniverseList*> m_lists;
    QHash<QHostAddress, int> m_listIndex;
    QVector<ArtNetUniverseItem*> m_rows;
    DmxValueTexts m_valueTexts;
};
