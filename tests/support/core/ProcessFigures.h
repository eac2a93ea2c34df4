#pragma once

// What the tests of an open's time and memory share: the process's peak resident size, and how
// many times over the sanitizers of the test build slow the program down (the bounds hold for the
// program, and the tests allow for them).

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QtGlobal>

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

} // namespace ProcessFigures
