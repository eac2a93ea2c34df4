#pragma once

// Files that are no regular file, as an operator may pick or drop them, and a guard that lets go
// a reader stuck in the open of a FIFO, so that code which opens before it looks fails its test
// instead of hanging it.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace NonRegularFiles {

// Makes name in directory as kind and returns its path (empty when it can't be made):
// "fifo" a FIFO nobody writes to, "directory" an empty directory, "device" /dev/zero itself,
// "device link" a link named name to /dev/zero (for a caller that goes by the name's suffix).
inline QString make(const QString& kind, const QString& directory, const QString& name)
{
    if (kind == QLatin1String("device"))
        return QStringLiteral("/dev/zero");
    const QString path = QDir(directory).filePath(name);
    const QByteArray native = QFile::encodeName(path);
    bool made = false;
    if (kind == QLatin1String("fifo"))
        made = ::mkfifo(native.constData(), 0600) == 0;
    else if (kind == QLatin1String("directory"))
        made = QDir().mkpath(path);
    else if (kind == QLatin1String("device link"))
        made = QFile::link(QStringLiteral("/dev/zero"), path);
    return made ? path : QString();
}

// From afterMs on, opens the writing end of the FIFO at path again and again (without waiting for
// a reader) until it is destroyed: a reader held in the FIFO's open is let go, reads an empty file
// and the test fails on what it sees. A reader that never opened the FIFO is never met.
class FifoRelease
{
public:
    FifoRelease(const QString& path, int afterMs) : m_path(QFile::encodeName(path))
    {
        m_thread = std::thread([this, afterMs] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(afterMs);
            while (!m_stop) {
                if (std::chrono::steady_clock::now() >= deadline) {
                    const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
                    if (fd >= 0) {
                        m_released = true;
                        ::close(fd);
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    ~FifoRelease()
    {
        m_stop = true;
        m_thread.join();
    }
    FifoRelease(const FifoRelease&) = delete;
    FifoRelease& operator=(const FifoRelease&) = delete;

    // Whether a reader was waiting in the FIFO's open and was let go.
    bool released() const { return m_released; }

private:
    const QByteArray m_path;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_released{false};
    std::thread m_thread;
};

// A path that names a regular file and a FIFO nobody writes to by turns, switched as fast as the
// system renames, until it is destroyed: code that looks at the path and then opens it sooner or
// later opens the FIFO after it saw the regular file. Both are made in directory; path() is the
// name that switches (a link, replaced by a rename, so it always names one of the two).
class FifoSwap
{
public:
    FifoSwap(const QString& directory, const QString& name, const QByteArray& content)
        : m_path(QDir(directory).filePath(name)), m_regular(m_path + QStringLiteral(".regular")),
          m_fifo(m_path + QStringLiteral(".fifo"))
    {
        QFile file(m_regular);
        m_ready = file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
        file.close();
        m_ready = m_ready && ::mkfifo(QFile::encodeName(m_fifo).constData(), 0600) == 0 &&
                  QFile::link(m_regular, m_path);
        if (!m_ready)
            return;
        // Swapped by a process of its own, not a thread: a test that forks (returnedWithin) would
        // otherwise fork while this thread may hold a lock of the allocator, and its child could
        // wait on that lock for good. The child makes only system calls, on names made before.
        const QByteArray target = QFile::encodeName(m_path);
        const QByteArray next = QFile::encodeName(m_path + QStringLiteral(".next"));
        const QByteArray ends[2] = {QFile::encodeName(m_fifo), QFile::encodeName(m_regular)};
        const pid_t parent = ::getpid();
        m_child = ::fork();
        if (m_child == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            for (unsigned turn = 0; ::getppid() == parent; ++turn) {
                ::unlink(next.constData());
                if (::symlink(ends[turn % 2].constData(), next.constData()) == 0)
                    ::rename(next.constData(), target.constData());
            }
            ::_exit(0);
        }
        m_ready = m_child > 0;
    }
    ~FifoSwap()
    {
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
    }
    FifoSwap(const FifoSwap&) = delete;
    FifoSwap& operator=(const FifoSwap&) = delete;

    bool ready() const { return m_ready; }
    QString path() const { return m_path; }
    // The FIFO itself, for a FifoRelease that lets go a reader stuck in its open.
    QString fifo() const { return m_fifo; }

private:
    const QString m_path;
    const QString m_regular;
    const QString m_fifo;
    bool m_ready = false;
    pid_t m_child = -1;
};

// What a reader did with a path that is no regular file: the refusals it gave, how often it
// opened the regular file instead (a swapped path names one by turns), and whether it waited.
struct Probe
{
    bool ready = false; // the path could be made
    QStringList refusals;
    int opened = 0;
    bool waited = false; // a call was held in the open of the FIFO until it was let go
};

// Runs open (which returns its refusal, or an empty text when it opened what it was given) on a
// path of kind made in directory as name: "fifo", "directory" and "device link" (see make) once,
// "swapped" (a FifoSwap whose regular file holds content) again and again for 1.5 s. A reader held
// in a FIFO's open is let go after 2.5 s, so that code which opens before it looks fails (waited)
// instead of hanging the test.
inline Probe probe(const QString& kind, const QString& directory, const QString& name,
                   const QByteArray& content, const std::function<QString(const QString& path)>& open)
{
    Probe result;
    std::optional<FifoSwap> swap;
    QString path;
    QString fifo;
    if (kind == QLatin1String("swapped")) {
        swap.emplace(directory, name, content);
        if (!swap->ready())
            return result;
        path = swap->path();
        fifo = swap->fifo();
    } else {
        path = make(kind, directory, name);
        if (path.isEmpty())
            return result;
        if (kind == QLatin1String("fifo"))
            fifo = path;
    }
    result.ready = true;
    std::optional<FifoRelease> release;
    if (!fifo.isEmpty())
        release.emplace(fifo, 2500);
    QElapsedTimer run;
    run.start();
    do {
        const QString refusal = open(path);
        if (refusal.isEmpty())
            ++result.opened;
        else
            result.refusals << refusal;
    } while (swap && run.elapsed() < 1500);
    result.waited = release && release->released();
    return result;
}

// Runs call in a child process and gives back what it returned, or nothing when it had not
// returned after ms (the child is then killed): a reader that would read a device such as
// /dev/zero without end fails its test instead of hanging it. Nothing call changes in memory
// reaches this process; what it writes to files does.
inline std::optional<QByteArray> returnedWithin(int ms, const std::function<QByteArray()>& call)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(ends[0]);
        const QByteArray result = call();
        for (qint64 done = 0; done < result.size();) {
            const ssize_t written = ::write(ends[1], result.constData() + done, size_t(result.size() - done));
            if (written <= 0)
                break;
            done += written;
        }
        ::_exit(0);
    }
    ::close(ends[1]);
    QElapsedTimer timer;
    timer.start();
    int status = 0;
    bool exited = false;
    while (!(exited = ::waitpid(child, &status, WNOHANG) == child) && timer.elapsed() < ms)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!exited) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        ::close(ends[0]);
        return std::nullopt;
    }
    QByteArray result;
    char chunk[4096];
    for (ssize_t got; (got = ::read(ends[0], chunk, sizeof chunk)) > 0;)
        result.append(chunk, int(got));
    ::close(ends[0]);
    return result;
}

} // namespace NonRegularFiles
