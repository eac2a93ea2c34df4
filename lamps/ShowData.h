#pragma once

#include "LampPatchUniverse.h"
#include "XmlFiles.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <memory>

// The show's fixtures, fixture types and the DMX patch per universe.
class ShowData : public QObject
{
    Q_OBJECT
public:
    explicit ShowData(QObject* parent = nullptr);

    void clear();
    XmlFiles::LoadResult LoadLampScheduleData(const QString& directory);
    bool SaveLampScheduleData(const QString& directory);
    // The patch table of a universe key, or null when nothing is patched there.
    LampPatchUniverse* patchUniverse(quint64 key) const;
    // The patch table of a universe key, created when missing.
    LampPatchUniverse* createPatchUniverse(quint64 key);

signals:
    void lampDeviceAdded(int id);
    void lampDeviceChanged(int id);
    void lampDeviceDataCleared();

private:
    QHash<quint64, std::shared_ptr<LampPatchUniverse>> m_patch;
};
