/*
 * Shortens texts by count and by length; names are cut first and whole lines after, so a line is
 * measured with its names already shortened.
 */
#include "ListText.h"

#include <QRegularExpression>

namespace {
// The start and end of text, length characters in all, with an ellipsis between.
QString middleOut(const QString& text, int length)
{
    const QChar ellipsis(0x2026);
    // The ellipsis takes one character of length: for 120, 59 from the start and 60 from the end
    // remain.
    const int head = (length - 1) / 2;
    const int tail = length - 1 - head;
    return text.left(head) + ellipsis + text.right(tail);
}
} // namespace

QStringList ListText::cut(const QStringList& lines, int total)
{
    if (total < 0)
        total = lines.size();
    QStringList shown = lines.mid(0, maxLines);
    // total may exceed the lines passed in, for a caller that hands over only some. With 25 lines,
    // 20 are shown and then "and 5 more".
    const int rest = total - shown.size();
    if (rest > 0)
        shown << more(rest);
    return shown;
}

QString ListText::more(int count)
{
    return tr("and %n more", nullptr, count);
}

QString ListText::shortened(const QString& text)
{
    // One above the limit, so that a name of exactly 120 characters stays whole.
    static const QRegularExpression longName(QStringLiteral("[^\\s]{%1,}").arg(maxNameLength + 1));
    QString result;
    int from = 0;
    for (QRegularExpressionMatchIterator it = longName.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += text.midRef(from, match.capturedStart() - from);
        result += middleOut(match.captured(), maxNameLength);
        from = match.capturedEnd();
    }
    // A match ends at 121 or later, so 0 means that there was none.
    if (from == 0)
        result = text;
    else
        result += text.midRef(from);
    QStringList lines = result.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.size() > maxLineLength)
            line = middleOut(line, maxLineLength);
    }
    return lines.join(QLatin1Char('\n'));
}
