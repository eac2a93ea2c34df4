// Per-second counts of answers by sender, the few first senders of a second each on its own.
#include "RdmAnswerCounts.h"

RdmAnswerCounts::Count* RdmAnswerCounts::count(const QString& sender, qint64 time)
{
    if (m_senders.isEmpty())
        m_since = time;
    for (Count& entry : m_senders) {
        if (entry.sender == sender) {
            ++entry.answers;
            return nullptr;
        }
    }
    if (m_senders.size() >= MaxSenders) {
        // A set of the senders of one second: as large as the answers one second can bring.
        m_others.insert(sender);
        ++m_otherAnswers;
        return nullptr;
    }
    Count entry;
    entry.sender = sender;
    entry.answers = 1;
    m_senders.append(entry);
    return &m_senders.last();
}

QList<RdmAnswerCounts::Count> RdmAnswerCounts::takeOver(qint64 time)
{
    QList<Count> over;
    if (m_senders.isEmpty() || time < end())
        return over;
    if (m_others.isEmpty()) {
        over = m_senders;
    } else {
        Count all;
        all.answers = m_otherAnswers;
        all.senders = m_senders.size() + m_others.size();
        for (const Count& entry : qAsConst(m_senders))
            all.answers += entry.answers;
        over.append(all);
    }
    m_senders.clear();
    m_others.clear();
    m_otherAnswers = 0;
    return over;
}
