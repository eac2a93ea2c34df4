#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QtGlobal>

#include <functional>

// Decides when rows appended to a long list wait and are told to the views together: a sorting
// proxy and a view pay for every insertion and layout with the number of rows they show, so rows
// streaming into a big list are inserted at the end of the event-loop turn, and no sooner than
// intervalMs after the last such insertion. A short list shows each row at once.
class AppendedRowBatcher
{
public:
    static constexpr int From = 1000;
    static constexpr int IntervalMs = 100;
    // A view lays out every row it shows after each insertion; from IntervalMs * RowsPerMs rows
    // on, the wait grows with the list so that those layouts keep to a small share of the time.
    static constexpr int RowsPerMs = 200;

    // The least time between two insertions into a list of shownRows rows.
    static int intervalMs(int shownRows) { return qMax(IntervalMs, shownRows / RowsPerMs); }

    // show inserts the waiting rows; it is called on the owner's thread while the owner lives.
    AppendedRowBatcher(QObject* owner, std::function<void()> show);

    // Whether a row appended behind shownRows rows waits; the first that waits has show called
    // when its batch is due.
    bool holdBack(int shownRows);
    bool isGathering() const { return m_gathering; }
    // The owner shows the waiting rows now (its show function starts with it).
    void shown();

private:
    QObject* m_owner;
    std::function<void()> m_show;
    bool m_gathering = false;
    QElapsedTimer m_lastShown;
};
