/*
 * The first row held back arms a timer, later rows join its batch, and shown() ends the batch and
 * restarts the clock that the next wait is measured from.
 */
#include "AppendedRowBatcher.h"

#include <QTimer>

AppendedRowBatcher::AppendedRowBatcher(QObject* owner, std::function<void()> show)
    : m_owner(owner), m_show(std::move(show))
{
}

bool AppendedRowBatcher::holdBack(int shownRows)
{
    if (m_gathering)
        return true;
    if (shownRows < From)
        return false;
    m_gathering = true;
    const qint64 interval = intervalMs(shownRows);
    // Before the first shown() the clock is invalid, so the wait is 0 ms: the end of this
    // event-loop turn.
    const qint64 since = m_lastShown.isValid() ? m_lastShown.elapsed() : interval;
    QTimer::singleShot(int(qMax<qint64>(0, interval - since)), m_owner, [this] { m_show(); });
    return true;
}

void AppendedRowBatcher::shown()
{
    m_gathering = false;
    m_lastShown.start();
}
