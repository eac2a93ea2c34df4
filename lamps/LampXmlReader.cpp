#include "LampXmlReader.h"

namespace {
const char* const rootNames[] = {"ManufacturerList", "TypeList",          "Manufacturer",
                                 "MainDevice",       "DeviceDescription", "xs:schema"};
}

void LampXmlReader::reset()
{
    m_document.reset();
    m_fileName.clear();
}

LampXmlKind LampXmlReader::load(const QString& fileName)
{
    if (m_document && fileName == m_fileName)
        return kind();
    reset();
    auto document = std::make_unique<QDomDocument>();
    m_result = XmlFiles::read(fileName, *document);
    if (!m_result) {
        reset();
        return LampXmlKind::NoLampXml;
    }
    m_document = std::move(document);
    m_fileName = fileName;
    return kind();
}

LampXmlKind LampXmlReader::kind()
{
    if (!m_document)
        return LampXmlKind::NoLampXml;
    const QString rootName = m_document->documentElement().tagName();
    for (int i = 0; i < 6; ++i) {
        if (rootName == QLatin1String(rootNames[i]))
            return static_cast<LampXmlKind>(i);
    }
    reset();
    return LampXmlKind::NoLampXml;
}

int LampXmlReader::readEnumeration(const QString& name, QHash<QString, int>* table)
{
    if (kind() != LampXmlKind::XsSchema || !table)
        return -1;
    const QDomNodeList types = m_document->documentElement().childNodes();
    for (int i = 0; i < types.count(); ++i) {
        const QDomElement type = types.at(i).toElement();
        if (type.isNull() || type.tagName() != QLatin1String("xs:simpleType") ||
            type.attribute(QStringLiteral("name")) != name)
            continue;
        const QDomNodeList typeChildren = type.childNodes();
        if (typeChildren.isEmpty())
            return -1;
        const QDomElement restriction = typeChildren.at(0).toElement();
        if (restriction.isNull() || restriction.tagName() != QLatin1String("xs:restriction") ||
            restriction.attribute(QStringLiteral("base")) != QLatin1String("xs:string"))
            continue;
        const QDomNodeList values = restriction.childNodes();
        if (values.isEmpty())
            return -1;
        for (int j = 0; j < values.count(); ++j) {
            const QDomElement value = values.at(j).toElement();
            if (!value.isNull() && value.tagName() == QLatin1String("xs:enumeration") &&
                value.hasAttribute(QStringLiteral("value")))
                table->insert(value.attribute(QStringLiteral("value")), j);
        }
    }
    return table->isEmpty() ? -1 : table->size();
}
