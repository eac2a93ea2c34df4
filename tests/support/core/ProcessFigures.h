#pragma once

// What the tests of time and memory share: the process's peak resident size, the processor time
// of the calling thread or of the process, and how many times over the sanitizers of the test build slow the
// program down (the bounds hold for the program, and the tests allow for them).

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QtGlobal>

#include <ctime>

namespace ProcessFigures {

#if defined(__SANITIZE_ADDRESS__)
constexpr int sanitizerSlowdown = 4;
#else
constexpr int sanitizerSlowdown = 1;
#endif

// The peak resident size of the process so far, in kB; 0 when it can't be read.
inline qint64 peakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// The processor time the calling thread has used, in ns. Unlike the time on the clock, the
// machine's other work (a parallel build, other tests) does not add to it.
inline qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The processor time the whole process has used, in ns: for work that runs on threads of its own.
inline qint64 processCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace ProcessFigures
