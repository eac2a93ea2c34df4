#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QtGlobal>

// Answers of one kind (corrupt ones, ones of an unexpected transaction number) counted by their
// sender (a host, a device) over a second from the first of them, so that a flood of them makes a
// few log lines a second however many senders it comes from: the first few senders of a second are
// counted each on its own, and a second with more senders is one count of answers and senders.
class RdmAnswerCounts
{
public:
    static constexpr int PeriodMs = 1000;
    // The senders of one second counted each on its own.
    static constexpr int MaxSenders = 4;

    // What a second brought from one sender, or (no sender) from all of its senders.
    struct Count
    {
        QString sender;
        int answers = 0;
        int senders = 1;
        // Whether the first answer was logged in full (set by the caller).
        bool firstLogged = false;
    };

    // Counts one answer of the sender at the time (on the caller's clock). Its count when this is
    // the sender's first answer of the second and the sender one of the few, for the caller to log
    // the answer in full; null otherwise. Counts whose second is over must be taken first.
    Count* count(const QString& sender, qint64 time);
    // The counts whose second is over at the time, forgotten here: one a sender, or one for the
    // whole second when more than MaxSenders senders came in it.
    QList<Count> takeOver(qint64 time);
    bool isEmpty() const { return m_senders.isEmpty(); }
    // When the second that runs is over.
    qint64 end() const { return m_since + PeriodMs; }

private:
    qint64 m_since = 0;
    // The few, in the order they came.
    QList<Count> m_senders;
    // The senders beyond the few, and their answers.
    QSet<QString> m_others;
    int m_otherAnswers = 0;
};
