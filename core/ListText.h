#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// The operator's words for lists and names in a message box: a list shows its first lines and
// counts the rest, and a name too long to read is shortened in its middle, so that no box grows
// past the screen.
class ListText
{
    Q_DECLARE_TR_FUNCTIONS(ListText)
public:
    // Lines of one list shown in a box.
    static constexpr int maxLines = 20;
    // Characters of one unbroken name (a path, a member name) shown in a box.
    static constexpr int maxNameLength = 120;
    // Characters of one line shown in a box, for a name with blanks in it.
    static constexpr int maxLineLength = 600;

    // The first maxLines of lines and, for the rest of total entries (lines.size() when -1),
    // "and N more".
    static QStringList cut(const QStringList& lines, int total = -1);
    // "and N more".
    static QString more(int count);
    // text with every run of characters without blanks longer than maxNameLength, and every line
    // longer than maxLineLength, shortened in its middle.
    static QString shortened(const QString& text);
};
