/*
 * Helpers for reading and writing numbers, texts and child elements of a DOM document. They keep
 * no state, and the reading ones report no errors.
 */
#include "RdmXmlValues.h"

namespace RdmXmlValues {

quint64 unsignedAttribute(const QDomElement& element, const QString& name)
{
    bool ok = false;
    // Blanks around the number are accepted; a minus sign or a value beyond 64 bits fails and
    // gives 0.
    const quint64 value = element.attribute(name).trimmed().toULongLong(&ok);
    return ok ? value : 0;
}

qint64 signedAttribute(const QDomElement& element, const QString& name)
{
    bool ok = false;
    const qint64 value = element.attribute(name).trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

QString xmlSafe(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            result.append(c);
            // Takes the low half along, so the loop does not meet it again as a lone surrogate.
            result.append(text.at(++i));
            continue;
        }
        // Valid pairs have been handled above, so a surrogate seen here has no partner.
        if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF)
            continue;
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r')
            continue;
        result.append(c);
    }
    return result;
}

QDomElement appendElement(QDomDocument& document, QDomElement& parent, const QString& tag)
{
    QDomElement element = document.createElement(tag);
    parent.appendChild(element);
    // The handle shares its node with the tree, so attributes set on it afterwards end up in the
    // document.
    return element;
}

void forEachChild(const QDomElement& parent, const QString& tag,
                  const std::function<void(const QDomElement&)>& visit)
{
    // The next sibling is looked up after visit returns, so visit must not remove the child from
    // its parent.
    for (QDomElement child = parent.firstChildElement(tag); !child.isNull();
         child = child.nextSiblingElement(tag))
        visit(child);
}

int countChildren(const QDomElement& parent, const QString& tag)
{
    int count = 0;
    // Direct children only; deeper elements of the same name are not counted.
    for (QDomElement child = parent.firstChildElement(tag); !child.isNull();
         child = child.nextSiblingElement(tag))
        ++count;
    return count;
}

} // namespace RdmXmlValues
