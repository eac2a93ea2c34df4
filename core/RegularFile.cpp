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
    return status == Status::OpenFailed && (error == ENOENT || error == ENOTDIR);
}

QString RegularFile::Outcome::errorText() const
{
    return error == 0 ? QString() : QString::fromLocal8Bit(std::strerror(error));
}

int RegularFile::openDescriptor(const QString& path, qint64 maxSize, Outcome* outcome)
{
    *outcome = Outcome();
    if (path.isEmpty()) {
        outcome->error = ENOENT;
        return -1;
    }
    const QByteArray native = QFile::encodeName(path);
    int fd = -1;
    // O_NOCTTY: a terminal named in place of a file does not become the program's own.
    do
        fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        outcome->error = errno;
        return -1;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0) {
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
    Outcome outcome;
    if (file.isOpen())
        return outcome;
    const int fd = openDescriptor(path, maxSize, &outcome);
    if (fd < 0)
        return outcome;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        outcome = Outcome();
        return outcome;
    }
    return outcome;
}
