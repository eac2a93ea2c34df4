/*
 * Routes Qt's log messages into a list for the lifetime of one object. The handler must be a plain
 * function, so the list and its mutex are static and shared by all instances: constructing a
 * second object empties what the first collected. Messages are not passed on to the previous
 * handler.
 */
#pragma once

// Collects the debug log while it lives, so that a test can check which lines a
// validation wrote.

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

class DebugLog
{
public:
    DebugLog()
    {
        lines().clear();
        m_previous = qInstallMessageHandler(&DebugLog::collect);
    }
    ~DebugLog() { qInstallMessageHandler(m_previous); }
    DebugLog(const DebugLog&) = delete;
    DebugLog& operator=(const DebugLog&) = delete;

    // Whether some line contains the text.
    bool contains(const QString& text) const
    {
        QMutexLocker lock(&mutex());
        for (const QString& line : lines()) {
            if (line.contains(text))
                return true;
        }
        return false;
    }
    QStringList all() const
    {
        QMutexLocker lock(&mutex());
        return lines();
    }
    void clear()
    {
        QMutexLocker lock(&mutex());
        lines().clear();
    }

private:
    static QStringList& lines()
    {
        static QStringList collected;
        return collected;
    }
    static QMutex& mutex()
    {
        static QMutex lock;
        return lock;
    }
    static void collect(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        // Messages can come from any thread, and the mutex is not recursive: logging while holding
        // it would deadlock.
        QMutexLocker lock(&mutex());
        lines() << message;
    }

    QtMessageHandler m_previous = nullptr;
};
