#include "RdmDeviceData.h"

#include "XmlFiles.h"

#include <QDomDocument>

RdmDeviceData::RdmDeviceData(QObject* parent) : QObject(parent) {}

void RdmDeviceData::clear()
{
    emit rdmDeviceDataCleared();
}

void RdmDeviceData::LoadRdmScheduleData(const QString& directory)
{
    QDomDocument document;
    if (!XmlFiles::load(directory + QStringLiteral("/rdmschedule.xml"), QStringLiteral("RdmSchedule"),
                        "LoadRdmScheduleData", document))
        return;
}

bool RdmDeviceData::saveRdmScheduleData(const QString& directory)
{
    QDomDocument document;
    QDomElement root = XmlFiles::createRoot(document, QStringLiteral("RdmSchedule"));
    root.appendChild(document.createElement(QStringLiteral("RdmScheduleData")));
    return XmlFiles::save(directory + QStringLiteral("/rdmschedule.xml"), document);
}

QDomElement RdmDeviceData::writeRdmData(QDomDocument& document)
{
    return document.createElement(QStringLiteral("RdmData"));
}
