/*
 * Opens a path first and only then asks the open descriptor what it is, so the check and the later
 * reads concern the same object. openChecked does this for every way in: openDescriptor hands its
 * descriptor out, while openForReading and openForUpdate go through openFile, which gives it to a
 * QFile. copy takes its source through openForReading. An Outcome starts as OpenFailed with error
 * 0, so a return that sets nothing more still reads as a failure.
 */
#include "RegularFile.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString RegularFile::notRegularText()
{
    return QCoreApplication::translate("RegularFile", "it is not a regular file");
}

bool RegularFile::Outcome::missing() const
{
    // ENOTDIR counts too: in "notes.txt/log", where notes.txt is a plain file, nothing of that
    // name can exist.
    return status == Status::OpenFailed && (error == ENOENT || error == ENOTDIR);
}

QString RegularFile::Outcome::errorText() const
{
    return error == 0 ? QString() : QString::fromLocal8Bit(std::strerror(error));
}

int RegularFile::openDescriptor(const QString& path, qint64 maxSize, Outcome* outcome)
{
    return openChecked(path, O_RDONLY, maxSize, outcome);
}

int RegularFile::openChecked(const QString& path, int access, qint64 maxSize, Outcome* outcome)
{
    *outcome = Outcome();
    // An empty path reports ENOENT, so missing() is true for it.
    if (path.isEmpty()) {
        outcome->error = ENOENT;
        return -1;
    }
    const QByteArray native = QFile::encodeName(path);
    int fd = -1;
    // O_NOCTTY: a terminal named in place of a file does not become the program's own. Opened for
    // writing too, a FIFO still does not wait (O_RDWR), and is refused below.
    do
        fd = ::open(native.constData(), access | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        outcome->error = errno;
        return -1;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        // errno is saved before close(), which may overwrite it.
        outcome->error = errno;
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        outcome->status = Status::NotRegular;
        outcome->reason = notRegularText();
        return -1;
    }
    outcome->size = qint64(info.st_size);
    // The limit is inclusive: with maxSize 4096 a file of 4096 bytes opens and one of 4097 is
    // refused.
    if (maxSize != NoLimit && outcome->size > maxSize) {
        ::close(fd);
        outcome->status = Status::TooLarge;
        return -1;
    }
    // Reads of a regular file wait as usual; only the open had to be kept from waiting.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    outcome->status = Status::Opened;
    return fd;
}

RegularFile::Outcome RegularFile::openForReading(QFile& file, const QString& path, qint64 maxSize)
{
    return openFile(file, path, O_RDONLY, maxSize);
}

RegularFile::Outcome RegularFile::openForUpdate(QFile& file, const QString& path)
{
    return openFile(file, path, O_RDWR, NoLimit);
}

RegularFile::Outcome RegularFile::openFile(QFile& file, const QString& path, int access, qint64 maxSize)
{
    Outcome outcome;
    if (file.isOpen())
        return outcome;
    const int fd = openChecked(path, access, maxSize, &outcome);
    if (fd < 0)
        return outcome;
    const QIODevice::OpenMode mode = access == O_RDWR ? QIODevice::ReadWrite : QIODevice::ReadOnly;
    // AutoCloseHandle makes file the owner of the descriptor. When this open fails the descriptor
    // still belongs here and is closed, and the outcome is reset because openChecked had already
    // set it to Opened.
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        outcome = Outcome();
        return outcome;
    }
    return outcome;
}

bool RegularFile::copy(const QString& source, const QString& target, QString* cause)
{
    const auto fail = [cause](const QString& text) {
        if (cause)
            *cause = text;
        return false;
    };
    QFile from;
    const Outcome opened = openForReading(from, source);
    if (!opened.opened())
        return fail(opened.reason.isEmpty() ? opened.errorText() : opened.reason);
    QFile to(target);
    // NewOnly: a file that appeared at the target meanwhile is not written over.
    if (!to.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail(to.errorString());
    char buffer[64 * 1024];
    for (;;) {
        const qint64 read = from.read(buffer, sizeof buffer);
        if (read < 0) {
            to.remove();
            return fail(from.errorString());
        }
        if (read == 0)
            break;
        // A short write counts as a failure, and the partial target is removed.
        if (to.write(buffer, read) != read) {
            // The text is taken before remove(), which can replace the file's error.
            const QString text = to.errorString();
            to.remove();
            return fail(text);
        }
    }
    // QFile buffers writes, so a full disk may show only here.
    if (!to.flush()) {
        const QString text = to.errorString();
        to.remove();
        return fail(text);
    }
    return true;
}
