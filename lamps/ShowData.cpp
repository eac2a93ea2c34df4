#include "ShowData.h"

#include "XmlFiles.h"

ShowData::ShowData(QObject* parent) : QObject(parent) {}

void ShowData::clear()
{
    emit lampDeviceDataCleared();
}

void ShowData::LoadLampScheduleData(const QString& directory)
{
    QDomDocument document;
    XmlFiles::load(directory + QStringLiteral("/lampschedule.xml"), QStringLiteral("LampScheduleData"),
                   "LoadLampScheduleData", document);
}

bool ShowData::SaveLampScheduleData(const QString& directory)
{
    QDomDocument document;
    XmlFiles::createRoot(document, QStringLiteral("LampScheduleData"));
    return XmlFiles::save(directory + QStringLiteral("/lampschedule.xml"), document);
}

LampPatchUniverse* ShowData::patchUniverse(quint64) const
{
    return nullptr;
}
