#pragma once

// Firmware image files of the maker's RDM splitters, as the upgrade tests write them.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>

// A firmware file: the 43-byte header, the image bytes that follow it and, when crc is not
// negative, its two CRC bytes. The label is written into its 32 bytes as given (no zero byte
// when it fills them).
inline QByteArray firmwareBytes(const QByteArray& label, quint16 model, quint32 software, quint8 type,
                                quint32 length, const QByteArray& image, int crc = 0xBEEF)
{
    // Built in a plain array: GCC's optimiser can't see the size of a QByteArray's buffer and
    // warns of a write past it.
    char header[43] = {};
    std::copy(label.begin(), label.begin() + qMin(32, label.size()), header);
    qToBigEndian(model, header + 32);
    qToBigEndian(software, header + 34);
    header[38] = char(type);
    qToBigEndian(length, header + 39);
    QByteArray bytes(header, int(sizeof header));
    bytes += image;
    if (crc >= 0) {
        bytes += char(crc >> 8);
        bytes += char(crc & 0xFF);
    }
    return bytes;
}

// An image of the given size whose bytes count up, so that every block differs.
inline QByteArray countingImage(int size)
{
    QByteArray image(size, '\0');
    for (int i = 0; i < size; ++i)
        image[i] = char((i * 7 + 3) & 0xFF);
    return image;
}

// A good file of a splitter of model 0x2B, software 6, image type 1, CRC 0xBEEF.
inline QByteArray goodFirmware(int imageSize = 300, quint16 model = 0x2B, quint32 software = 6)
{
    return firmwareBytes("korvale", model, software, 1, quint32(imageSize), countingImage(imageSize));
}

inline QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}
