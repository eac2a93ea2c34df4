#include "ProfileMapData.h"

#include "XmlFiles.h"

ProfileMapData::ProfileMapData(QObject* parent) : QObject(parent) {}

XmlFiles::LoadResult ProfileMapData::loadProfileMapData(const QString& directory)
{
    QDomDocument document;
    return XmlFiles::load(directory + QStringLiteral("/profilemap.xml"), QStringLiteral("ProfileMaps"),
                          "loadProfileMapData", document);
}

bool ProfileMapData::saveProfileMapData(const QString& directory)
{
    QDomDocument document;
    XmlFiles::createRoot(document, QStringLiteral("ProfileMaps"), false);
    return XmlFiles::save(directory + QStringLiteral("/profilemap.xml"), document);
}
