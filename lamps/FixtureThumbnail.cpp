#include "FixtureThumbnail.h"

#include "RegularFile.h"

#include <QFile>
#include <QImageReader>

QImage FixtureThumbnail::load(const QString& path)
{
    // Through the checked open: a FIFO does not hold the open, and what was opened is the thing
    // checked, so no second look-up of the name can meet another file.
    QFile file;
    if (!RegularFile::openForReading(file, path, maxFileSize).opened())
        return QImage();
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
