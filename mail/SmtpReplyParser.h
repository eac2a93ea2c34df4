#pragma once

#include <QByteArray>
#include <QString>

// Gathers the lines of one SMTP reply until its last line ("250 text"),
// and gives its code and text.
class SmtpReplyParser
{
public:
    // Longest reply kept; a server that sends more is broken or hostile.
    static constexpr int maxReplySize = 64 * 1024;

    // Takes one received line (with or without its line end). True when the
    // line completes a reply; code() and text() then describe it.
    bool addLine(const QByteArray& line);

    // The reply code: the value of the first three characters of the last
    // line, 0 when they are not three digits or the reply grew too long.
    int code() const { return m_code; }
    // Every line of the last complete reply, separated by "\n".
    const QString& text() const { return m_text; }
    // True while lines of an unfinished reply are held.
    bool hasPending() const { return !m_pending.isEmpty(); }
    void clear();

private:
    QString m_pending;
    QString m_text;
    int m_code = 0;
};
