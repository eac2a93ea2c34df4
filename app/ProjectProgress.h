#pragma once

#include <QString>

#include <atomic>
#include <functional>

class ProjectDialogs;

// Runs the file work of a project open or save (unpacking, checking, packing) on a worker thread
// while the program keeps answering, and tells the installed dialogs how far it has come. Only the
// work handed to run() leaves the calling thread; it must touch no model.
class ProjectProgress
{
public:
    ProjectProgress(ProjectDialogs* dialogs, const QString& text);
    ~ProjectProgress();
    ProjectProgress(const ProjectProgress&) = delete;
    ProjectProgress& operator=(const ProjectProgress&) = delete;

    // Runs work on a worker thread and returns when it is done. Meanwhile timers, sockets and
    // repaints go on; the operator's input waits until the work is done, so that nothing the
    // operator does meets a project half opened or half saved.
    void run(const std::function<void()>& work);
    // A progress report for the work: may be called from the worker; always goes on.
    bool report(quint64 done, quint64 total);
    // A step of unknown length done on the calling thread, under a text of its own.
    void step(const QString& text);

private:
    void show();

    ProjectDialogs* m_dialogs;
    QString m_text;
    std::atomic<quint64> m_done{0};
    std::atomic<quint64> m_total{0};
    bool m_reported = false;
};
