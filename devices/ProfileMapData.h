#pragma once

#include <QObject>
#include <QString>

// The project's profile maps, by map id.
class ProfileMapData : public QObject
{
    Q_OBJECT
public:
    explicit ProfileMapData(QObject* parent = nullptr);

    void loadProfileMapData(const QString& directory);
    bool saveProfileMapData(const QString& directory);
};
