#pragma once

#include "XmlFiles.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>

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
// library's schema): walks its lists with cursors and returns attributes with
// fixed defaults.
class LampXmlReader
{
public:
    LampXmlReader() = default;

    // Loads the file through the guarded reader; the same file name again
    // only restarts the cursors.
    LampXmlKind load(const QString& fileName);
    // The kind of the loaded document; a document of any other root is
    // dropped.
    LampXmlKind kind();
    // What became of the last load: why a file was not read (refused by a
    // cap of the guarded reader, not XML, missing).
    const XmlFiles::LoadResult& loadResult() const { return m_result; }
    // Drops the document and restarts the cursors.
    void reset();

    // Cursor steps: the new position, or -1 at the end or for another kind.
    int nextManufacturer();
    int nextType();
    int nextSubDevice();
    int nextChannel();

    QString manufacturerName();
    QString manufacturerLocation();
    QString typeName();
    QString typeLocation();

    QString mainDeviceName();
    QString subDeviceName();
    QString subDeviceXmlFile();
    // 1 for a non-zero integer, "true" or "True"; 0 otherwise; -1 without a
    // sub-device at the cursor.
    int subDevicePatch();
    // Whether Patch is "true" in any case.
    bool isSubDevicePatched();
    // Whether the part takes its own start address: Patch is a non-zero
    // integer or "true" in any case. Every patch decision asks this.
    bool subDeviceStartsGroup();

    int channelAlign();
    QString modelManufacturer();
    QString modelName();

    int channelNo() const;
    QString byteNo() const;
    QString bitRes() const;
    int masterChannelNo() const;
    QString category() const;
    QString channelName() const;
    QString semantic() const;
    int defaultValue() const;
    int highlightValue() const;
    // An attribute of the current channel as the file gives it (none when absent), and the
    // channel's line in the file, for naming a channel that is refused.
    std::optional<QString> channelAttribute(const char* name) const;
    int channelLine() const;

    // Fills table with value -> position of every xs:enumeration of the
    // xs:simpleType named name. Returns the table's size, or -1 when the
    // document is no schema, no table is given or the table stays empty.
    int readEnumeration(const QString& name, QHash<QString, int>* table);

private:
    struct Cursor
    {
        QDomNodeList nodes;
        int position = -1;
    };

    void restartCursors();
    int step(Cursor& cursor, LampXmlKind required);
    QDomElement elementAt(Cursor& cursor, LampXmlKind required, const char* tagName);
    QDomElement firstElement(const char* tagName) const;

    std::unique_ptr<QDomDocument> m_document;
    QDomElement m_root;
    QString m_fileName;
    Cursor m_manufacturers;
    Cursor m_types;
    Cursor m_subDevices;
    Cursor m_channels;
    QDomElement m_channel;
    XmlFiles::LoadResult m_result;
};
