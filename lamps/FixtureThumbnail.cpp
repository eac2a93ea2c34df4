#include "FixtureThumbnail.h"

#include <QFile>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QImage FixtureThumbnail::load(const QString& path)
{
    // Opened without waiting (a FIFO would hold the open until someone writes), and what was
    // opened is the thing checked: no second look-up of the name can meet another file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return QImage();
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > maxFileSize) {
        ::close(fd);
        return QImage();
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return QImage();
    }
    // The stated size comes from the header alone; nothing is decoded for a picture too large.
    QImageReader reader(&file);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > maxSide || size.height() > maxSide)
        return QImage();
    const QImage image = reader.read();
    if (image.width() > maxSide || image.height() > maxSide)
        return QImage();
    return image;
}
