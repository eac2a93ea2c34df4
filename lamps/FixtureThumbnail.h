#pragma once

#include <QImage>
#include <QString>

// Reads the preview picture of a fixture type from the library. Only a regular file of modest size
// whose stated picture size a preview can show is decoded; anything else gives no preview, so a
// FIFO never holds the window and a huge picture never costs gigabytes.
class FixtureThumbnail
{
public:
    // Beyond this many pixels in either direction a picture is no preview.
    static constexpr int maxSide = 1024;
    static constexpr qint64 maxFileSize = qint64(8) * 1024 * 1024;

    // The picture at path; a null image when there is none that may be shown.
    static QImage load(const QString& path);
};
