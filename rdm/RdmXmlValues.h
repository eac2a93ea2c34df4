#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <functional>

// Reading and writing of the values in the RDM project files: a missing or
// malformed number reads as 0, texts are written so that any XML reader
// takes them back.
namespace RdmXmlValues {

// The attribute as an unsigned or signed number; 0 when missing or not a
// number. Callers narrow to the width the file format gives.
quint64 unsignedAttribute(const QDomElement& element, const QString& name);
qint64 signedAttribute(const QDomElement& element, const QString& name);

// The text without the characters XML 1.0 cannot hold (control characters
// other than tab, line feed and carriage return, lone surrogates, U+FFFE and
// U+FFFF), which would make the written file unreadable.
QString xmlSafe(const QString& text);

// A new element named tag, appended to parent.
QDomElement appendElement(QDomDocument& document, QDomElement& parent, const QString& tag);

// Calls visit for each child element of parent named tag, in document order.
void forEachChild(const QDomElement& parent, const QString& tag,
                  const std::function<void(const QDomElement&)>& visit);

// The number of child elements of parent named tag.
int countChildren(const QDomElement& parent, const QString& tag);

} // namespace RdmXmlValues
