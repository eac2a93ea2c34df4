#include "MimeQPFormatter.h"

MimeQPFormatter::MimeQPFormatter(QIODevice* target, QObject* parent)
    : MimeContentFormatter(target, 76, parent)
{
}

qint64 MimeQPFormatter::writeData(const char* data, qint64 size)
{
    QByteArray out;
    out.reserve(static_cast<int>(size + (size / (m_lineLength - 1) + 1) * 3));
    for (qint64 i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '\n') {
            out.append(c);
            m_column = 0;
        } else if (c == '=' && m_column + 1 >= m_lineLength - 2) {
            // The escape would not fit before the soft break: move it whole to
            // the next line. The moved "=" counts there, so no line exceeds 76
            // characters with its soft break.
            out.append("=\r\n=");
            m_column = 1;
        } else {
            out.append(c);
            if (++m_column == m_lineLength - 1) {
                out.append("=\r\n");
                m_column = 0;
            }
        }
    }
    if (m_target->write(out) != out.size())
        return -1;
    return size;
}
