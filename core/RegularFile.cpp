#include "RegularFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString RegularFile::notRegularText()
{
    return QCoreApplication::translate("RegularFile", "it is not a regular file");
}

RegularFile::Outcome RegularFile::openForReading(QFile& file, const QString& path, qint64 maxSize)
{
    Outcome outcome;
    if (path.isEmpty() || file.isOpen())
        return outcome;
    const QByteArray native = QFile::encodeName(path);
    int fd = -1;
    do
        fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return outcome;
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return outcome;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        outcome.status = Status::NotRegular;
        outcome.reason = notRegularText();
        return outcome;
    }
    outcome.size = qint64(info.st_size);
    if (maxSize != NoLimit && outcome.size > maxSize) {
        ::close(fd);
        outcome.status = Status::TooLarge;
        return outcome;
    }
    // Reads of a regular file wait as usual; only the open had to be kept from waiting.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return outcome;
    }
    outcome.status = Status::Opened;
    return outcome;
}

QString RegularFile::refusal(const QString& path)
{
    // Only metadata is read here: a stat neither opens nor blocks on what it looks at.
    const QFileInfo info(path);
    if (!info.exists() || info.isFile())
        return QString();
    return notRegularText();
}
