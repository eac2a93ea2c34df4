#pragma once

#include "XmlFiles.h"

#include <QString>

class QDomDocument;
class QDomElement;
class RdmContainer;

// The catalogue file "/rdmcontainer.xml": the per-model tables of an RdmContainer written and read
// back, section by section.
class RdmContainerFile
{
public:
    explicit RdmContainerFile(RdmContainer& catalogue);

    // Merges the file's tables into what the catalogue holds.
    XmlFiles::LoadResult load(const QString& directory);
    bool save(const QString& directory) const;
    // Section readers shared with the custom parameter file; each reads only an element carrying
    // its section's name.
    void readSupParams(const QDomElement& section);
    void readSupParamDescrs(const QDomElement& section);

private:
    void readSensorDefinitions(const QDomElement& section);
    void readStatusMsgIds(const QDomElement& section);
    void readModels(const QDomElement& section);
    void readManufacturers(const QDomElement& section);
    void readSoftwareVerLabels(const QDomElement& section);
    void readDmxPersFootprints(const QDomElement& section);
    void readDimmerCurves(const QDomElement& section);
    void readLockStates(const QDomElement& section);
    void readSlotInfo(const QDomElement& section);
    void readEndpointTiming(const QDomElement& section);
    void writeSections(QDomDocument& document, QDomElement& root) const;

    RdmContainer& m_catalogue;
};
