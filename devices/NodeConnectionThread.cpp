/*
 * Keeps a single lazily started QThread in a file-level pointer and ends it through a Qt post
 * routine.
 */
#include "NodeConnectionThread.h"

#include <QCoreApplication>
#include <QThread>

namespace {
QThread* worker = nullptr;

void stopWorker()
{
    if (!worker)
        return;
    // Deleting a QThread that still runs aborts the program, so its event loop is told to quit and
    // waited for first.
    worker->quit();
    worker->wait();
    delete worker;
    worker = nullptr;
}
} // namespace

QThread* NodeConnectionThread::instance()
{
    if (!worker) {
        worker = new QThread;
        worker->setObjectName(QStringLiteral("NodeConnections"));
        worker->start(QThread::InheritPriority);
        // Runs while the application object is destroyed, before static objects go.
        qAddPostRoutine(stopWorker);
    }
    return worker;
}

bool NodeConnectionThread::isRunning()
{
    return worker && worker->isRunning();
}
