#pragma once

// The longest time the test's (GUI) thread went without running its event loop, sampled by a
// 10 ms timer while it lives: a reply that holds the GUI thread shows as a long gap.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class Heartbeat
{
public:
    Heartbeat()
    {
        m_clock.start();
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_worst = qMax(m_worst, m_clock.restart()); });
        m_timer.start();
    }
    qint64 worstMs() const { return qMax(m_worst, m_clock.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_worst = 0;
};
