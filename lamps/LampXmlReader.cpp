/*
 * Holds one XML document in memory and walks its lists with independent cursors. load() brings the
 * document in, kind() derives its type and root element, and the next... methods move a cursor
 * whose element the matching getters read. Getters for lists and models check the kind, so on
 * another document they give their defaults. Channels work differently: nextChannel() keeps the
 * current element in m_channel, and the channel getters read that without asking for the kind.
 */
#include "LampXmlReader.h"

namespace {
// The index of a name here is the LampXmlKind value that kind() casts to, so the order must match
// the enum and the length must match the loop bound in kind().
const char* const rootNames[] = {"ManufacturerList", "TypeList",          "Manufacturer",
                                 "MainDevice",       "DeviceDescription", "xs:schema"};

// An absent attribute gives the default; a present one that is no decimal
// integer reads 0.
int intAttribute(const QDomElement& element, const char* name, int absent)
{
    const QString attribute = QLatin1String(name);
    if (!element.hasAttribute(attribute))
        return absent;
    return element.attribute(attribute).toInt(nullptr, 10);
}

QString textAttribute(const QDomElement& element, const char* name, const char* absent = "")
{
    return element.attribute(QLatin1String(name), QLatin1String(absent));
}
} // namespace

// Fresh cursors also let go of their node lists, so the next step fetches them again from the
// current root. With m_channel null, the channel getters give their defaults until nextChannel()
// is called.
void LampXmlReader::restartCursors()
{
    m_manufacturers = Cursor();
    m_types = Cursor();
    m_subDevices = Cursor();
    m_channels = Cursor();
    m_channel = QDomElement();
}

// m_result is left alone, so loadResult() still tells why a load failed after load() has cleared
// up.
void LampXmlReader::reset()
{
    restartCursors();
    m_root = QDomElement();
    m_document.reset();
    m_fileName.clear();
}

LampXmlKind LampXmlReader::load(const QString& fileName)
{
    // The name alone decides: a file changed on disk since is not read again unless reset() comes
    // first.
    if (m_document && fileName == m_fileName) {
        restartCursors();
        return kind();
    }
    reset();
    auto document = std::make_unique<QDomDocument>();
    m_result = XmlFiles::read(fileName, *document);
    if (!m_result) {
        reset();
        return LampXmlKind::NoLampXml;
    }
    m_document = std::move(document);
    m_fileName = fileName;
    // For an unknown root kind() resets the reader, file name included, so a further load of the
    // same name reads the file again.
    return kind();
}

// Refreshes m_root as a side effect, which step(), mainDeviceName() and readEnumeration() rely on
// when they use m_root right after this call.
LampXmlKind LampXmlReader::kind()
{
    if (!m_document)
        return LampXmlKind::NoLampXml;
    m_root = m_document->documentElement();
    const QString rootName = m_root.tagName();
    for (int i = 0; i < 6; ++i) {
        if (rootName == QLatin1String(rootNames[i]))
            return static_cast<LampXmlKind>(i);
    }
    reset();
    return LampXmlKind::NoLampXml;
}

// The position runs from -1 up to the node count: over two nodes, successive calls return 0, 1,
// -1, -1. Asking with the wrong kind puts the cursor back at the start.
int LampXmlReader::step(Cursor& cursor, LampXmlKind required)
{
    if (kind() != required) {
        cursor.position = -1;
        return -1;
    }
    // These are child nodes of whatever sort, so a comment in the list takes a position too;
    // elementAt() then gives a null element for it.
    if (cursor.position == -1)
        cursor.nodes = m_root.childNodes();
    // Past the end the cursor stays there.
    if (cursor.position < cursor.nodes.count())
        ++cursor.position;
    return cursor.position < cursor.nodes.count() ? cursor.position : -1;
}

int LampXmlReader::nextManufacturer()
{
    return step(m_manufacturers, LampXmlKind::ManufacturerList);
}

int LampXmlReader::nextType()
{
    return step(m_types, LampXmlKind::TypeList);
}

int LampXmlReader::nextSubDevice()
{
    return step(m_subDevices, LampXmlKind::MainDevice);
}

int LampXmlReader::nextChannel()
{
    if (kind() != LampXmlKind::DeviceDescription) {
        m_channels.position = -1;
        return -1;
    }
    // Channels lie below the first ChannelDefinition rather than directly under the root, so
    // step() does not fit. elementsByTagName searches at any depth and yields Channel elements
    // alone, and a missing definition leaves an empty list.
    if (m_channels.position == -1) {
        const QDomElement definition = firstElement("ChannelDefinition");
        m_channels.nodes =
            definition.isNull() ? QDomNodeList() : definition.elementsByTagName(QStringLiteral("Channel"));
    }
    if (m_channels.position < m_channels.nodes.count())
        ++m_channels.position;
    // m_channel is not cleared at the end, so the channel getters go on describing the last
    // channel.
    if (m_channels.position >= m_channels.nodes.count())
        return -1;
    m_channel = m_channels.nodes.item(m_channels.position).toElement();
    return m_channels.position;
}

// Gives a null element for another kind, a cursor before its first step or past its end, or a node
// of another tag. Attributes of a null element read as their defaults, so the getters need no
// checks of their own.
QDomElement LampXmlReader::elementAt(Cursor& cursor, LampXmlKind required, const char* tagName)
{
    if (kind() != required || cursor.position < 0 || cursor.position >= cursor.nodes.count())
        return QDomElement();
    const QDomElement element = cursor.nodes.item(cursor.position).toElement();
    if (element.isNull() || element.tagName() != QLatin1String(tagName))
        return QDomElement();
    return element;
}

// Searches the whole document, not just the root's children; without a match the result is a null
// element.
QDomElement LampXmlReader::firstElement(const char* tagName) const
{
    if (!m_document)
        return QDomElement();
    return m_document->elementsByTagName(QLatin1String(tagName)).item(0).toElement();
}

QString LampXmlReader::manufacturerName()
{
    return textAttribute(elementAt(m_manufacturers, LampXmlKind::ManufacturerList, "Manufacturer"), "Name");
}

QString LampXmlReader::manufacturerLocation()
{
    return textAttribute(elementAt(m_manufacturers, LampXmlKind::ManufacturerList, "Manufacturer"),
                         "Location");
}

QString LampXmlReader::typeName()
{
    return textAttribute(elementAt(m_types, LampXmlKind::TypeList, "Type"), "Name");
}

QString LampXmlReader::typeLocation()
{
    return textAttribute(elementAt(m_types, LampXmlKind::TypeList, "Type"), "Location");
}

QString LampXmlReader::mainDeviceName()
{
    return kind() == LampXmlKind::MainDevice ? textAttribute(m_root, "Name") : QString();
}

QString LampXmlReader::subDeviceName()
{
    return textAttribute(elementAt(m_subDevices, LampXmlKind::MainDevice, "SubDevice"), "Name");
}

QString LampXmlReader::subDeviceXmlFile()
{
    return textAttribute(elementAt(m_subDevices, LampXmlKind::MainDevice, "SubDevice"), "XmlFile");
}

// The integer reading is tried first, so "2" and "-1" give 1. The words are matched exactly, so
// "TRUE" gives 0 here but counts as true in subDeviceStartsGroup().
int LampXmlReader::subDevicePatch()
{
    const QDomElement element = elementAt(m_subDevices, LampXmlKind::MainDevice, "SubDevice");
    if (element.isNull())
        return -1;
    const QString patch = textAttribute(element, "Patch");
    bool isInteger = false;
    const int value = patch.toInt(&isInteger, 10);
    if (isInteger)
        return value != 0 ? 1 : 0;
    return patch == QLatin1String("true") || patch == QLatin1String("True") ? 1 : 0;
}

// Looks at the word alone: a Patch of "1" is false here, while subDeviceStartsGroup() accepts it.
bool LampXmlReader::isSubDevicePatched()
{
    const QDomElement element = elementAt(m_subDevices, LampXmlKind::MainDevice, "SubDevice");
    return !element.isNull() &&
           textAttribute(element, "Patch").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

bool LampXmlReader::subDeviceStartsGroup()
{
    const QDomElement element = elementAt(m_subDevices, LampXmlKind::MainDevice, "SubDevice");
    if (element.isNull())
        return false;
    // An absent Patch reads as an empty string, which is neither an integer nor the word, so the
    // part does not start a group.
    const QString patch = textAttribute(element, "Patch");
    bool isInteger = false;
    const int value = patch.toInt(&isInteger, 10);
    if (isInteger)
        return value != 0;
    return patch.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// -1 covers another kind, a missing ChannelDefinition and a missing Align alike; an Align that is
// no integer reads 0.
int LampXmlReader::channelAlign()
{
    if (kind() != LampXmlKind::DeviceDescription)
        return -1;
    return intAttribute(firstElement("ChannelDefinition"), "Align", -1);
}

QString LampXmlReader::modelManufacturer()
{
    if (kind() != LampXmlKind::DeviceDescription)
        return QString();
    return textAttribute(firstElement("ManufacturerInfo"), "Manufacturer");
}

QString LampXmlReader::modelName()
{
    if (kind() != LampXmlKind::DeviceDescription)
        return QString();
    return textAttribute(firstElement("ManufacturerInfo"), "Model");
}

int LampXmlReader::channelNo() const
{
    return intAttribute(m_channel, "ChannelNo", -1);
}

// Returned as text so that parseLampType can tell a malformed number from 0. Together with the
// default of "8" in bitRes(), a channel that gives neither attribute is a single 8-bit byte.
QString LampXmlReader::byteNo() const
{
    return textAttribute(m_channel, "ByteNo", "0");
}

QString LampXmlReader::bitRes() const
{
    return textAttribute(m_channel, "BitRes", "8");
}

int LampXmlReader::masterChannelNo() const
{
    return intAttribute(m_channel, "MasterChannelNo", -1);
}

QString LampXmlReader::category() const
{
    return textAttribute(m_channel, "Category");
}

QString LampXmlReader::channelName() const
{
    return textAttribute(m_channel, "Name");
}

QString LampXmlReader::semantic() const
{
    return textAttribute(m_channel, "Semantic");
}

// A written -1 cannot be told from an absent attribute; parseLampType skips both.
int LampXmlReader::defaultValue() const
{
    return intAttribute(m_channel, "DefaultValue", -1);
}

int LampXmlReader::highlightValue() const
{
    return intAttribute(m_channel, "HighlightValue", -1);
}

// Adds to the table without clearing it, so entries already there stay and count in the returned
// size.
int LampXmlReader::readEnumeration(const QString& name, QHash<QString, int>* table)
{
    if (kind() != LampXmlKind::XsSchema || !table)
        return -1;
    const QDomNodeList types = m_root.childNodes();
    for (int i = 0; i < types.count(); ++i) {
        const QDomElement type = types.at(i).toElement();
        if (type.isNull() || type.tagName() != QLatin1String("xs:simpleType") ||
            type.attribute(QStringLiteral("name")) != name)
            continue;
        const QDomNodeList typeChildren = type.childNodes();
        if (typeChildren.isEmpty())
            return -1;
        // The restriction must be the first child of the type; with something else in front of it
        // the type is passed over.
        const QDomElement restriction = typeChildren.at(0).toElement();
        if (restriction.isNull() || restriction.tagName() != QLatin1String("xs:restriction") ||
            restriction.attribute(QStringLiteral("base")) != QLatin1String("xs:string"))
            continue;
        const QDomNodeList values = restriction.childNodes();
        if (values.isEmpty())
            return -1;
        // The stored number is the position among the restriction's child nodes, so a comment
        // between two values moves the later ones up by one. A value given twice keeps its last
        // position.
        for (int j = 0; j < values.count(); ++j) {
            const QDomElement value = values.at(j).toElement();
            if (!value.isNull() && value.tagName() == QLatin1String("xs:enumeration") &&
                value.hasAttribute(QStringLiteral("value")))
                table->insert(value.attribute(QStringLiteral("value")), j);
        }
    }
    return table->isEmpty() ? -1 : table->size();
}

// Keeps an absent attribute apart from an empty one, which textAttribute() merges; the parser
// needs this to report a missing ChannelNo.
std::optional<QString> LampXmlReader::channelAttribute(const char* name) const
{
    const QString attribute = QLatin1String(name);
    if (!m_channel.hasAttribute(attribute))
        return std::nullopt;
    return m_channel.attribute(attribute);
}

int LampXmlReader::channelLine() const
{
    return m_channel.lineNumber();
}
