/*
 * Holds the numbered profile maps and moves them between memory and the project's XML file.
 * Loading walks the map elements and hands each to the map of its id, which profileMap makes on
 * first use; saving writes the maps back by ascending id. A caller that wants just the file's
 * content has to call clear before loading, since loading merges.
 */
#include "ProfileMapData.h"

#include "ProfileMap.h"
#include "XmlFiles.h"

#include <QDir>
#include <algorithm>

ProfileMapData::ProfileMapData(QObject* parent) : QObject(parent) {}

ProfileMapData::~ProfileMapData()
{
    clear();
}

ProfileMap* ProfileMapData::profileMap(int mapId)
{
    // The reference is to the hash's own slot, which is null for a new id, so the assignment below
    // files the new map.
    ProfileMap*& map = m_maps[mapId];
    if (!map)
        map = new ProfileMap;
    return map;
}

QList<int> ProfileMapData::mapIds() const
{
    QList<int> ids = m_maps.keys();
    std::sort(ids.begin(), ids.end());
    return ids;
}

void ProfileMapData::clear()
{
    qDeleteAll(m_maps);
    // qDeleteAll leaves the dead pointers in the hash, so they have to go before the next lookup.
    m_maps.clear();
}

XmlFiles::LoadResult ProfileMapData::loadProfileMapData(const QString& directory)
{
    QDomDocument document;
    const XmlFiles::LoadResult result =
        XmlFiles::load(QDir::cleanPath(directory + QStringLiteral("/profilemap.xml")), QStringLiteral("ProfileMaps"),
                       "loadProfileMapData", document);
    if (!result)
        return result;
    const QDomElement root = document.documentElement();
    for (QDomElement element = root.firstChildElement(QStringLiteral("ProfileMap")); !element.isNull();
         element = element.nextSiblingElement(QStringLiteral("ProfileMap"))) {
        // A missing or non-numeric id is map 0.
        const int mapId = element.attribute(QStringLiteral("mapId")).toInt();
        profileMap(mapId)->readXml(element);
    }
    return result;
}

bool ProfileMapData::saveProfileMapData(const QString& directory)
{
    QDomDocument document(QStringLiteral("ProfileMapData"));
    QDomElement root = XmlFiles::createRoot(document, QStringLiteral("ProfileMaps"), false);
    // Ascending ids keep the file the same from one save to the next.
    for (int mapId : mapIds())
        root.appendChild(m_maps.value(mapId)->saveXml(document, mapId));
    return XmlFiles::save(QDir::cleanPath(directory + QStringLiteral("/profilemap.xml")), document);
}
