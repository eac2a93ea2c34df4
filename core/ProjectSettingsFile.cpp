/*
 * Reads and writes a project's settings in the INI text format of QSettings, handling the text
 * itself. read() goes line by line, tracks the current section, undoes the escapes and appends
 * each accepted key with its value to the caller's list; an entry it can't accept is skipped
 * without failing the file. write() has render() build the whole text in memory, saves it through
 * a temporary file and then checks the size on disk. Reading accepts less than writing produces:
 * forms such as "@Rect(...)" are written, but only plain text, lists of text and colours are read
 * back.
 */
#include "ProjectSettingsFile.h"

#include "RegularFile.h"

#include <QColor>
#include <QCoreApplication>
#include <QDataStream>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QRect>
#include <QSaveFile>
#include <QSize>
#include <QStringList>

namespace {

// The key as Qt writes it: "%XX" and "%UXXXX" escapes, "\" for "/".
QString unescapeKey(const QByteArray& key)
{
    QString result;
    for (int i = 0; i < key.size();) {
        const char ch = key.at(i);
        if (ch == '\\') {
            result += QLatin1Char('/');
            ++i;
            continue;
        }
        if (ch == '%' && i + 1 < key.size()) {
            // "%U" announces four hex digits, a bare "%" two: "%20" gives a blank and "%U20AC" the
            // euro sign. If too few characters follow or they are no hex number, ok stays false
            // and the "%" is kept as an ordinary character.
            const int digits = key.at(i + 1) == 'U' ? 4 : 2;
            const int first = i + 1 + (digits == 4 ? 1 : 0);
            bool ok = false;
            const int code = first + digits <= key.size() ? key.mid(first, digits).toInt(&ok, 16) : 0;
            if (ok) {
                result += QChar(ushort(code));
                i = first + digits;
                continue;
            }
        }
        result += QChar::fromLatin1(ch);
        ++i;
    }
    return result;
}

// Removes blanks and tabs from the end, but never below limit, the length reached at the last
// escape. In the list a\t  ,b the tab came from an escape and stays, while the two blanks before
// the comma go.
void chopTrailingSpaces(QString& text, int limit)
{
    int end = text.size();
    while (end > limit && (text.at(end - 1) == QLatin1Char(' ') || text.at(end - 1) == QLatin1Char('\t')))
        --end;
    text.truncate(end);
}

bool isOctal(char ch)
{
    return ch >= '0' && ch <= '7';
}

// The -1 for any other character is what ends the digit loop in unescapeValue().
int hexValue(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// The value text as Qt's INI reader reads it: escapes, quoted parts and
// commas that make a list. Returns the elements (one for a plain value).
QStringList unescapeValue(const QByteArray& text, bool* isList)
{
    static const char escapes[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                      {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                      {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    QStringList elements;
    QString current;
    bool inQuotes = false;
    bool quoted = false;
    *isList = false;
    int i = 0;
    const int size = text.size();
    const auto skipSpaces = [&] {
        while (i < size && (text.at(i) == ' ' || text.at(i) == '\t'))
            ++i;
    };
    skipSpaces();
    int chopLimit = 0;
    while (i < size) {
        const char ch = text.at(i);
        if (ch == '\\') {
            ++i;
            // A lone backslash at the end of the text has nothing to escape and is dropped.
            if (i >= size)
                break;
            const char code = text.at(i++);
            bool known = false;
            for (const auto& escape : escapes) {
                if (code == escape[0]) {
                    current += QLatin1Char(escape[1]);
                    known = true;
                    break;
                }
            }
            // An escape that is neither in the table nor a number adds nothing: the backslash and
            // its letter both vanish.
            if (!known && code == 'x') {
                int value = 0;
                // Takes every hex digit that follows, not just two, and keeps the low 16 bits.
                // This is why appendEscapedString() also has to escape a digit that follows such a
                // code.
                while (i < size && hexValue(text.at(i)) >= 0)
                    value = ((value << 4) | hexValue(text.at(i++))) & 0xFFFF;
                current += QChar(ushort(value));
            } else if (!known && isOctal(code)) {
                int value = code - '0';
                while (i < size && isOctal(text.at(i)))
                    value = ((value << 3) | (text.at(i++) - '0')) & 0xFFFF;
                current += QChar(ushort(value));
            }
            // What an escape produced is meant literally, so later trimming must not reach back
            // past this point.
            chopLimit = current.size();
        } else if (ch == '"') {
            ++i;
            // Stays true for the rest of the element, even after the closing quote, so that blanks
            // inside the quotes are not trimmed. The list "a, b" , c gives the two elements a, b
            // (with its comma) and c.
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipSpaces();
        } else if (ch == ',' && !inQuotes) {
            if (!quoted)
                chopTrailingSpaces(current, chopLimit);
            *isList = true;
            elements << current;
            current.clear();
            quoted = false;
            chopLimit = 0;
            ++i;
            skipSpaces();
        } else {
            // Starting at i + 1 makes every pass advance. The run is decoded in one piece, and
            // since it ends only at an ASCII character or the end of the text, no multi-byte UTF-8
            // character is cut in two.
            int j = i + 1;
            while (j < size && text.at(j) != '\\' && text.at(j) != '"' && (text.at(j) != ',' || inQuotes))
                ++j;
            current += QString::fromUtf8(text.constData() + i, j - i);
            i = j;
        }
    }
    if (!quoted)
        chopTrailingSpaces(current, chopLimit);
    // The last element is added even when empty, so the result always has at least one: an empty
    // text gives one empty element, "a," gives "a" and an empty one. read() relies on this when it
    // takes the first.
    elements << current;
    return elements;
}

// One element as a value: plain text, or a colour; anything Qt would read as
// another special form is refused (invalid result).
QVariant elementValue(const QString& element)
{
    if (!element.startsWith(QLatin1Char('@')))
        return element;
    // A doubled "@" stands for a text that itself starts with "@": "@@home" is the text "@home".
    if (element.startsWith(QLatin1String("@@")))
        return element.mid(1);
    const QLatin1String prefix("@Variant(");
    if (element.startsWith(prefix) && element.endsWith(QLatin1Char(')'))) {
        const QString inner = element.mid(prefix.size(), element.size() - prefix.size() - 1);
        // Each character stands for one byte here. One above 0xFF has no byte value and toLatin1()
        // would put a substitute in its place, so the whole element is refused.
        for (const QChar c : inner) {
            if (c.unicode() > 0xFF)
                return QVariant();
        }
        return ProjectSettingsFile::colourFromVariantBytes(inner.toLatin1());
    }
    return QVariant();
}

const char hexDigits[] = "0123456789ABCDEF";

// As Qt escapes a key: letters, digits, "_", "-" and "." stay, "/" becomes
// "\", everything else "%XX" or "%UXXXX".
void appendEscapedKey(const QString& key, QByteArray& out)
{
    for (const QChar qc : key) {
        uint ch = qc.unicode();
        if (ch == '/') {
            out += '\\';
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                   ch == '_' || ch == '-' || ch == '.') {
            out += char(ch);
        } else if (ch <= 0xFF) {
            out += '%';
            out += hexDigits[ch / 16];
            out += hexDigits[ch % 16];
        } else {
            out += "%U";
            char code[4];
            // Fills the four digits from the right while ch is shifted down: 0x20AC yields C, A,
            // 0, 2 and so "%U20AC". A character outside the 16-bit range arrives as two surrogates
            // and is written as two such codes.
            for (int i = 3; i >= 0; --i, ch >>= 4)
                code[i] = hexDigits[ch % 16];
            out.append(code, 4);
        }
    }
}

// As Qt escapes a value text: C escapes, "\x" for control and non-ASCII
// characters, quotes around a text with ";", "," or "=" or an outer blank.
void appendEscapedString(const QString& text, QByteArray& out)
{
    bool needsQuotes = false;
    // Set after a "\x" or "\0" escape, whose number has no fixed length: a hex digit right behind
    // it would be read as part of it. The text "é12" therefore becomes \xe9\x31\x32, the flag
    // staying set until a character that is no hex digit comes.
    bool escapeNextIfDigit = false;
    const int start = out.size();
    for (const QChar qc : text) {
        const uint ch = qc.unicode();
        if (ch == ';' || ch == ',' || ch == '=')
            needsQuotes = true;
        if (escapeNextIfDigit &&
            ((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'))) {
            out += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (ch) {
        case '\0':
            out += "\\0";
            escapeNextIfDigit = true;
            break;
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\v':
            out += "\\v";
            break;
        case '"':
        case '\\':
            out += '\\';
            out += char(ch);
            break;
        default:
            if (ch <= 0x1F || ch >= 0x7F) {
                out += "\\x" + QByteArray::number(ch, 16);
                escapeNextIfDigit = true;
            } else {
                out += char(ch);
            }
        }
    }
    // Unquoted, a comma would split the text into a list and outer blanks would be trimmed on
    // reading. The quote goes in at start, not at 0, because out already holds the key and any
    // earlier list elements.
    if (needsQuotes || (start < out.size() && (out.at(start) == ' ' || out.at(out.size() - 1) == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

// As Qt turns a value into text: "@" forms for what is no plain text.
QString variantText(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // Latin-1 maps each byte to the character of the same code, so the bytes pass through the
        // text form unchanged; the "@Variant(" form below depends on it too.
        return QStringLiteral("@ByteArray(") + QLatin1String(bytes.constData(), bytes.size()) +
               QLatin1Char(')');
    }
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Double:
    case QMetaType::QKeySequence: {
        QString text = value.toString();
        if (text.contains(QChar::Null))
            return QStringLiteral("@String(") + text + QLatin1Char(')');
        // Doubling the "@" keeps an ordinary text from being taken for a special form;
        // elementValue() removes the extra one.
        if (text.startsWith(QLatin1Char('@')))
            text.prepend(QLatin1Char('@'));
        return text;
    }
    case QMetaType::QRect: {
        const QRect r = value.toRect();
        return QStringLiteral("@Rect(%1 %2 %3 %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    case QMetaType::QSize: {
        const QSize size = value.toSize();
        return QStringLiteral("@Size(%1 %2)").arg(size.width()).arg(size.height());
    }
    case QMetaType::QPoint: {
        const QPoint point = value.toPoint();
        return QStringLiteral("@Point(%1 %2)").arg(point.x()).arg(point.y());
    }
    default: {
        QByteArray bytes;
        {
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            // Has to be the stream version colourFromVariantBytes() uses, or colours written here
            // would not be recognised there.
            stream.setVersion(QDataStream::Qt_4_0);
            stream << value;
        }
        return QStringLiteral("@Variant(") + QLatin1String(bytes.constData(), bytes.size()) +
               QLatin1Char(')');
    }
    }
}

} // namespace

// Accepts bytes only if they have the length and the type id of a sample colour streamed by Qt
// itself; anything else gives an invalid QVariant.
QVariant ProjectSettingsFile::colourFromVariantBytes(const QByteArray& bytes)
{
    // The layout Qt's settings use for a colour, taken from Qt itself.
    static const QByteArray reference = [] {
        QByteArray data;
        QDataStream stream(&data, QIODevice::WriteOnly);
        // The version fixes the layout: from Qt_4_2 on, a null flag stands between the type id and
        // the value, and the colour's spec byte would no longer be at offset 4.
        stream.setVersion(QDataStream::Qt_4_0);
        stream << QVariant(QColor(1, 2, 3));
        return data;
    }();
    static const int specOffset = 4; // after the 32-bit type id
    // Checked before any decoding, so that bytes naming another type never reach the stream
    // operator, which would construct that type.
    if (bytes.size() != reference.size() || !bytes.startsWith(reference.left(specOffset)))
        return QVariant();
    // Read as signed: a byte of 0xFF becomes -1 and falls below QColor::Invalid, which is 0.
    const int spec = qint8(bytes.at(specOffset));
    if (spec < QColor::Invalid || spec > QColor::ExtendedRgb)
        return QVariant();
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_4_0);
    QVariant value;
    stream >> value;
    if (stream.status() != QDataStream::Ok || value.userType() != QMetaType::QColor)
        return QVariant();
    return value;
}

// Appends to *values and does not clear it first. When a read error makes the result false,
// entries found before it are still in the list, so a caller must not use them.
bool ProjectSettingsFile::read(const QString& path, QList<QPair<QString, QVariant>>* values)
{
    // Through the checked open: a FIFO or device in the file's place is refused, never waited on.
    QFile file;
    if (!RegularFile::openForReading(file, path).opened())
        return false;
    QString section;
    bool continued = false; // the previous line ended in a line continuation
    int lineNumber = 0;
    while (!file.atEnd()) {
        // The two extra bytes leave room for a CR LF, so a line of exactly maxLineLength
        // characters still arrives with its end.
        QByteArray line = file.readLine(maxLineLength + 2);
        ++lineNumber;
        // The last line of a file may lack a newline and still counts as whole.
        const bool complete = line.endsWith('\n') || file.atEnd();
        if (!complete) {
            // Skipped whole, however long, without being kept.
            qDebug().noquote() << QStringLiteral("%1 line %2: longer than %3 characters; skipped")
                                      .arg(path)
                                      .arg(lineNumber)
                                      .arg(maxLineLength);
            while (!file.atEnd() && !file.readLine(maxLineLength + 2).endsWith('\n')) {
            }
            continued = false;
            continue;
        }
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        // Qt reads a line ending in an unescaped backslash together with the
        // next one; the program never writes such lines.
        int backslashes = 0;
        while (backslashes < line.size() && line.at(line.size() - 1 - backslashes) == '\\')
            ++backslashes;
        const bool wasContinued = continued;
        // Backslashes pair up as escaped ones, so only an odd number at the end continues the
        // line: two are one literal backslash, three are that and a continuation. Both the line
        // that is continued and the one it runs into are skipped.
        continued = backslashes % 2 == 1;
        if (wasContinued || continued)
            continue;
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(';') || trimmed.startsWith('#'))
            continue;
        if (trimmed.startsWith('[')) {
            const int close = trimmed.indexOf(']');
            // Without a closing bracket the section is empty, and the keys that follow count as
            // keys without a group.
            section = close > 0 ? unescapeKey(trimmed.mid(1, close - 1)) : QString();
            // "General", in any case, is the section in which Qt keeps keys without a group, so it
            // must not become part of the key.
            if (section.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
                section.clear();
            continue;
        }
        const int equals = trimmed.indexOf('=');
        // A line with no "=" or with nothing before it names no key. The first "=" ends the name,
        // since one inside a key is written as "%3D".
        if (equals <= 0)
            continue;
        const QString name = unescapeKey(trimmed.left(equals).trimmed());
        const QString key = section.isEmpty() ? name : section + QLatin1Char('/') + name;
        bool isList = false;
        const QStringList elements = unescapeValue(trimmed.mid(equals + 1), &isList);
        int length = 0;
        QVariantList converted;
        bool plain = true;
        for (const QString& element : elements) {
            // Counts characters after unescaping, summed over the list: "ab, c" counts 3.
            // Splitting a long value into many elements therefore does not get it past the limit.
            length += element.size();
            const QVariant value = elementValue(element);
            if (!value.isValid())
                plain = false;
            converted << value;
        }
        if (length > maxValueLength) {
            qDebug().noquote() << QStringLiteral("%1: %2 is longer than %3 characters; skipped")
                                      .arg(path, key)
                                      .arg(maxValueLength);
            continue;
        }
        bool colourInList = false;
        // The elements of a list are turned into text below, which would reduce a colour to its
        // name, so a colour is accepted only as a single value.
        for (const QVariant& value : qAsConst(converted))
            colourInList = colourInList || (isList && value.userType() == QMetaType::QColor);
        if (!plain || colourInList) {
            qDebug().noquote()
                << QStringLiteral("%1: %2 is not plain text or a colour; skipped").arg(path, key);
            continue;
        }
        if (isList) {
            QStringList list;
            for (const QVariant& value : qAsConst(converted))
                list << value.toString();
            values->append(qMakePair(key, QVariant(list)));
        } else {
            // A key that occurs twice is appended twice, in file order; a caller that stores the
            // entries in turn ends up with the last one.
            values->append(qMakePair(key, converted.first()));
        }
    }
    return file.error() == QFileDevice::NoError;
}

QByteArray ProjectSettingsFile::render(const QMap<QString, QVariant>& values)
{
#ifdef Q_OS_WIN
    const QByteArray eol("\r\n");
#else
    const QByteArray eol("\n");
#endif
    // Sections by name (keys without a group in "General"), keys by name.
    QMap<QString, QMap<QString, QVariant>> sections;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        // Only the first "/" separates the section: "a/b/c" goes to section "a" as key "b/c",
        // which is then written as "b\c".
        const int slash = it.key().indexOf(QLatin1Char('/'));
        if (slash < 0)
            sections[QString()].insert(it.key(), it.value());
        else
            sections[it.key().left(slash)].insert(it.key().mid(slash + 1), it.value());
    }
    QByteArray text;
    bool first = true;
    for (auto section = sections.constBegin(); section != sections.constEnd(); ++section) {
        QByteArray name;
        appendEscapedKey(section.key(), name);
        // A group that is really called "General" gets a "%" in front, which keeps it apart from
        // the section of keys without a group. The empty group sorts first, so "[General]" heads
        // the file when there is one.
        if (name.isEmpty())
            name = "[General]";
        else if (qstricmp(name.constData(), "general") == 0)
            name = "[%General]";
        else
            name = '[' + name + ']';
        if (!first)
            text += eol;
        first = false;
        text += name + eol;
        for (auto entry = section->constBegin(); entry != section->constEnd(); ++entry) {
            appendEscapedKey(entry.key(), text);
            text += '=';
            const QVariant& value = entry.value();
            // A QVariantList of exactly one element would look like a plain value, having no
            // comma, so it goes through variantText() as a whole and becomes an "@Variant(" form.
            if (value.userType() == QMetaType::QStringList ||
                (value.userType() == QMetaType::QVariantList && value.toList().size() != 1)) {
                const QVariantList list = value.toList();
                if (list.isEmpty())
                    text += "@Invalid()";
                for (int i = 0; i < list.size(); ++i) {
                    // The reader skips the blank after the comma. The texts a and b, c are written
                    // as a, "b, c", where the quotes keep the second one whole.
                    if (i != 0)
                        text += ", ";
                    appendEscapedString(variantText(list.at(i)), text);
                }
            } else {
                appendEscapedString(variantText(value), text);
            }
            text += eol;
        }
    }
    return text;
}

// The file at path is replaced only by commit(), so a failure before that leaves the earlier file
// as it was. cause is written on every failure and must not be null.
bool ProjectSettingsFile::write(const QString& path, const QMap<QString, QVariant>& values, QString* cause)
{
    const QByteArray text = render(values);
    // Unbuffered: a full disk or a size limit fails the write that hit it;
    // a buffered flush inside commit() could fail unseen.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *cause = file.errorString();
        return false;
    }
    // A write cut short sets no error: the rest, tried again, fails with the
    // system's cause.
    for (qint64 done = 0; done < text.size();) {
        const qint64 written = file.write(text.constData() + done, text.size() - done);
        // Zero counts as a failure as well; otherwise done would not advance and the loop would
        // never end.
        if (written <= 0) {
            *cause = file.errorString();
            // Discards the temporary file, so the part already written can't take the place of the
            // project's file.
            file.cancelWriting();
            return false;
        }
        done += written;
    }
    if (!file.commit()) {
        *cause = file.errorString();
        return false;
    }
    // Compares lengths, not contents. The new file is already in place by now, so a false from
    // here does not mean that the earlier one was kept.
    const qint64 onDisk = QFileInfo(path).size();
    if (onDisk != text.size()) {
        *cause = QCoreApplication::translate("ProjectSettingsFile",
                                             "%1 bytes are on disk instead of the %2 written")
                     .arg(onDisk)
                     .arg(text.size());
        return false;
    }
    return true;
}
