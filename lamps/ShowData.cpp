#include "ShowData.h"

#include "XmlFiles.h"

ShowData::ShowData(QObject* parent) : QObject(parent) {}

void ShowData::clear()
{
    m_patch.clear();
    emit lampDeviceDataCleared();
}

XmlFiles::LoadResult ShowData::LoadLampScheduleData(const QString& directory)
{
    QDomDocument document;
    return XmlFiles::load(directory + QStringLiteral("/lampschedule.xml"), QStringLiteral("LampScheduleData"),
                          "LoadLampScheduleData", document);
}

bool ShowData::SaveLampScheduleData(const QString& directory)
{
    QDomDocument document;
    XmlFiles::createRoot(document, QStringLiteral("LampScheduleData"));
    return XmlFiles::save(directory + QStringLiteral("/lampschedule.xml"), document);
}

LampPatchUniverse* ShowData::patchUniverse(quint64 key) const
{
    const auto it = m_patch.constFind(key);
    return it == m_patch.constEnd() ? nullptr : it.value().get();
}

LampPatchUniverse* ShowData::createPatchUniverse(quint64 key)
{
    auto& slot = m_patch[key];
    if (!slot)
        slot = std::make_shared<LampPatchUniverse>();
    return slot.get();
}
