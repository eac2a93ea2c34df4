#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

class LampPatchUniverse;

// The show's fixtures, fixture types and the DMX patch per universe.
class ShowData : public QObject
{
    Q_OBJECT
public:
    explicit ShowData(QObject* parent = nullptr);

    void clear();
    void LoadLampScheduleData(const QString& directory);
    bool SaveLampScheduleData(const QString& directory);
    // The patch table of a universe key, or null when nothing is patched there.
    LampPatchUniverse* patchUniverse(quint64 key) const;

signals:
    void lampDeviceAdded(int id);
    void lampDeviceChanged(int id);
    void lampDeviceDataCleared();
};
