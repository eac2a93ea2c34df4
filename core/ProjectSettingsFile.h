#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVariant>

// Reader and writer of a project's "settings.ini" in Qt's INI format. The
// writer renders the text itself, so that what reaches the disk can be held
// against it: a disk that fills inside the last line is a failed save. The
// reader has its own parser: Qt's settings reader deserialises whatever an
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

    // The file's text as Qt's settings writer makes it for these full keys
    // ("Group/key") and values: sections and keys in sorted order, Qt's
    // escapes and "@" forms.
    static QByteArray render(const QMap<QString, QVariant>& values);

    // Writes the rendered text atomically and unbuffered, then holds the size
    // on disk against it. False with the cause (the system's words where it
    // gave any) when any of it failed; the old file then stays.
    static bool write(const QString& path, const QMap<QString, QVariant>& values, QString* cause);

    // The colour an "@Variant(...)" value holds, or an invalid QVariant when
    // its bytes are not exactly a serialised colour of a known kind.
    static QVariant colourFromVariantBytes(const QByteArray& bytes);
};
