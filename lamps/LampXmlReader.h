#pragma once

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

    // Fills table with value -> position of every xs:enumeration of the
    // xs:simpleType named name. Returns the table's size, or -1 when the
    // document is no schema, no table is given or the table stays empty.
    int readEnumeration(const QString& name, QHash<QString, int>* table);

private:
    void reset();

    std::unique_ptr<QDomDocument> m_document;
    QString m_fileName;
};
