#pragma once

// What a project's "lampschedule.xml" holds, entry by entry, for the tests that save and reopen
// projects.

#include <QDomDocument>
#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QStringList>

namespace ScheduleEntries {

// Every entry of lampschedule.xml in directory with its attributes and its children's, each list
// sorted by name: what the file holds, whatever order the attributes were written in.
inline QStringList read(const QString& directory)
{
    QFile file(directory + QStringLiteral("/lampschedule.xml"));
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return {QStringLiteral("unreadable")};
    const auto attributes = [](const QDomElement& element) {
        QStringList texts;
        const QDomNamedNodeMap map = element.attributes();
        for (int i = 0; i < map.count(); ++i)
            texts << map.item(i).nodeName() + QLatin1Char('=') + map.item(i).nodeValue();
        texts.sort();
        return element.tagName() + QLatin1Char(' ') + texts.join(QLatin1Char(' '));
    };
    QStringList entries;
    for (QDomElement entry = document.documentElement().firstChildElement(); !entry.isNull();
         entry = entry.nextSiblingElement()) {
        QString text = attributes(entry);
        for (QDomElement child = entry.firstChildElement(); !child.isNull();
             child = child.nextSiblingElement())
            text += QStringLiteral(" | ") + attributes(child);
        entries << text;
    }
    return entries;
}

} // namespace ScheduleEntries
