#include "SmtpReplyParser.h"

bool SmtpReplyParser::addLine(const QByteArray& rawLine)
{
    QByteArray line = rawLine;
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);

    if (!m_pending.isEmpty())
        m_pending += QLatin1Char('\n');
    m_pending += QString::fromUtf8(line);

    // "250-" continues the reply, "250 " or a bare "250" ends it. Any other
    // line (no three-digit code, or a fourth character that is neither a
    // blank nor "-") is not SMTP: it ends the reply at once with code 0, so
    // that the client reports it instead of waiting for more. So does a reply
    // that keeps growing.
    const bool oversized = m_pending.size() > maxReplySize;
    bool hasCode = line.size() >= 3;
    for (int i = 0; hasCode && i < 3; ++i)
        hasCode = line.at(i) >= '0' && line.at(i) <= '9';
    const bool continues = !oversized && hasCode && line.size() > 3 && line.at(3) == '-';
    if (continues)
        return false;
    const bool wellFormed = !oversized && hasCode && (line.size() == 3 || line.at(3) == ' ');

    m_code = wellFormed ? line.left(3).toInt() : 0;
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
