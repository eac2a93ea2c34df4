#include "RdmContainer.h"

#include "XmlFiles.h"

#include <QDomDocument>

RdmContainer::RdmContainer(QObject* parent) : QObject(parent) {}

void RdmContainer::loadRdmContainerData(const QString& directory)
{
    QDomDocument document;
    XmlFiles::load(directory + QStringLiteral("/rdmcontainer.xml"), QStringLiteral("RdmContainer"),
                   "loadRdmContainerData", document);
}

bool RdmContainer::saveRdmContainerData(const QString& directory)
{
    QDomDocument document;
    XmlFiles::createRoot(document, QStringLiteral("RdmContainer"));
    return XmlFiles::save(directory + QStringLiteral("/rdmcontainer.xml"), document);
}
