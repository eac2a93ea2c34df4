#pragma once

#include "XmlFiles.h"

#include <QDomDocument>
#include <QHash>
#include <QString>
#include <memory>

// The kind of a loaded fixture-library document, by its root element.
enum class LampXmlKind : int
{
    ManufacturerList = 0,
    TypeList = 1,
    Manufacturer = 2,
    MainDevice = 3,
    DeviceDescription = 4,
    XsSchema = 5,
    NoLampXml = 6
};

// Reader over one fixture-library XML document (indexes, fixture files and the
// library's schema).
class LampXmlReader
{
public:
    LampXmlReader() = default;

    LampXmlKind load(const QString& fileName);
    LampXmlKind kind();
    // What became of the last load: why a file was not read (refused by a
    // cap of the guarded reader, not XML, missing).
    const XmlFiles::LoadResult& loadResult() const { return m_result; }

    // Fills table with value -> position of every xs:enumeration of the
    // xs:simpleType named name. Returns the table's size, or -1 when the
    // document is no schema, no table is given or the table stays empty.
    int readEnumeration(const QString& name, QHash<QString, int>* table);

private:
    void reset();

    std::unique_ptr<QDomDocument> m_document;
    QString m_fileName;
    XmlFiles::LoadResult m_result;
};
