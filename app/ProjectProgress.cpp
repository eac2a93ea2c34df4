#include "ProjectProgress.h"

#include "ProjectDialogs.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {
// How often the dialogs hear of the worker's progress: often enough to look alive, seldom enough
// to cost nothing beside the work.
constexpr int reportIntervalMs = 50;
} // namespace

ProjectProgress::ProjectProgress(ProjectDialogs* dialogs, const QString& text)
    : m_dialogs(dialogs), m_text(text)
{
}

ProjectProgress::~ProjectProgress()
{
    if (m_dialogs && m_reported)
        m_dialogs->endProgress();
}

void ProjectProgress::run(const std::function<void()>& work)
{
    show();
    QEventLoop loop;
    const std::unique_ptr<QThread> worker(QThread::create(work));
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer timer;
    timer.setInterval(reportIntervalMs);
    QObject::connect(&timer, &QTimer::timeout, &loop, [this] { show(); });
    timer.start();
    worker->start();
    // Input events stay queued, not lost: they reach the windows once the work is done, as they
    // did when the work held the thread.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    show();
}

bool ProjectProgress::report(quint64 done, quint64 total)
{
    m_total.store(total, std::memory_order_relaxed);
    m_done.store(done, std::memory_order_relaxed);
    return true;
}

void ProjectProgress::step(const QString& text)
{
    m_text = text;
    m_done.store(0, std::memory_order_relaxed);
    m_total.store(0, std::memory_order_relaxed);
    show();
}

void ProjectProgress::show()
{
    if (!m_dialogs)
        return;
    m_reported = true;
    m_dialogs->progress(m_text, m_done.load(std::memory_order_relaxed),
                        m_total.load(std::memory_order_relaxed));
}
