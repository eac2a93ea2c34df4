#include "SmtpReplyParser.h"

bool SmtpReplyParser::addLine(const QByteArray& rawLine)
{
    QByteArray line = rawLine;
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);

    if (!m_pending.isEmpty())
        m_pending += QLatin1Char('\n');
    m_pending += QString::fromUtf8(line);

    // "250-" continues the reply, "250 " or a bare "250" ends it. A line too
    // short to carry a code cannot continue anything and ends the reply as
    // malformed, as does a reply that keeps growing.
    const bool oversized = m_pending.size() > maxReplySize;
    const bool last = oversized || line.size() <= 3 || line.at(3) == ' ';
    if (!last)
        return false;

    m_code = 0;
    if (!oversized && line.size() >= 3) {
        bool allDigits = true;
        for (int i = 0; i < 3; ++i)
            allDigits = allDigits && line.at(i) >= '0' && line.at(i) <= '9';
        if (allDigits)
            m_code = line.left(3).toInt();
    }
    m_text = m_pending;
    m_pending.clear();
    return true;
}

void SmtpReplyParser::clear()
{
    m_pending.clear();
    m_text.clear();
    m_code = 0;
}
