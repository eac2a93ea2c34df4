#pragma once

#include "XmlFiles.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class ProfileMap;

// The project's profile maps by map id (owned); they travel with the project as
// "/profilemap.xml".
class ProfileMapData : public QObject
{
    Q_OBJECT
public:
    explicit ProfileMapData(QObject* parent = nullptr);
    ~ProfileMapData() override;

    // The map of an id; an empty one is made and filed when there is none. Never null.
    ProfileMap* profileMap(int mapId);
    // The map of an id, or null.
    ProfileMap* findProfileMap(int mapId) const { return m_maps.value(mapId, nullptr); }
    // Map ids in ascending order.
    QList<int> mapIds() const;
    int count() const { return m_maps.size(); }
    // Deletes every map with its items.
    void clear();

    // Merges the file into the maps: maps and items named there are updated or added, nothing
    // is removed. The result names why a file was not loaded.
    XmlFiles::LoadResult loadProfileMapData(const QString& directory);
    bool saveProfileMapData(const QString& directory);

private:
    QHash<int, ProfileMap*> m_maps;
};
