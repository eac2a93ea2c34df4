#pragma once

#include "XmlFiles.h"

#include <QObject>
#include <QString>

// The project's profile maps, by map id.
class ProfileMapData : public QObject
{
    Q_OBJECT
public:
    explicit ProfileMapData(QObject* parent = nullptr);

    XmlFiles::LoadResult loadProfileMapData(const QString& directory);
    bool saveProfileMapData(const QString& directory);
};
