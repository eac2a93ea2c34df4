/*
 * Folds Base64 text and passes it to the target in a single write.
 */
#include "MimeBase64Formatter.h"

MimeBase64Formatter::MimeBase64Formatter(QIODevice* target, QObject* parent)
    : MimeContentFormatter(target, 76, parent)
{
}

qint64 MimeBase64Formatter::writeData(const char* data, qint64 size)
{
    QByteArray out;
    out.reserve(static_cast<int>(size + (size / m_lineLength + 1) * 2));
    qint64 pos = 0;
    // The strict comparison keeps a full last line for the code below: 152 characters give two
    // lines, not an empty third.
    while (size - pos > m_lineLength) {
        out.append(data + pos, m_lineLength);
        out.append("\r\n");
        pos += m_lineLength;
    }
    out.append(data + pos, static_cast<int>(size - pos));
    out.append("\r\n");
    if (m_target->write(out) != out.size())
        return -1;
    // Counts the input taken, without the added line breaks.
    return size;
}
