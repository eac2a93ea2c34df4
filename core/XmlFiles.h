#pragma once

#include <QDomDocument>
#include <QString>

// Reading and writing of the data owners' project XML files: one document
// with a known root element, version "1.0", encoding "utf-8".
namespace XmlFiles {

// Loads path into document. Returns false when the file is missing or not
// XML (silently) or when its root element is not rootName, which is written
// to the debug log as "<loaderName>: invalid root element: <name>".
bool load(const QString& path, const QString& rootName, const char* loaderName, QDomDocument& document);

// Adds the XML declaration and a root element carrying the project name
// (attribute "projectName") to an empty document, and returns the root.
QDomElement createRoot(QDomDocument& document, const QString& rootName, bool withProjectName = true);

// Writes the document atomically (the old file stays until the new one is
// complete). Returns false, with the cause in the debug log, on any failure.
bool save(const QString& path, const QDomDocument& document, int indent = 1);

} // namespace XmlFiles
