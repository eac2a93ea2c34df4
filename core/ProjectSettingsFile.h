#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// Reader of a project's "settings.ini" as the program writes it (Qt's INI
// format), with its own parser: Qt's settings reader deserialises whatever an
// "@Variant(...)" value holds, which a foreign file can make undefined
// behaviour. Values come out only as plain text, lists of text or colours;
// anything else, and any value or line past the caps, is skipped with a
// debug line.
class ProjectSettingsFile
{
public:
    // The longest value taken, in characters.
    static constexpr int maxValueLength = 4096;
    // Escapes make a value up to four times longer on disk; longer lines are
    // skipped without being held in memory.
    static constexpr int maxLineLength = 4 * maxValueLength + 1024;

    // The full keys ("Group/key") and values of the file, in file order.
    // Returns false when the file can't be read.
    static bool read(const QString& path, QList<QPair<QString, QVariant>>* values);

    // The colour an "@Variant(...)" value holds, or an invalid QVariant when
    // its bytes are not exactly a serialised colour of a known kind.
    static QVariant colourFromVariantBytes(const QByteArray& bytes);
};
