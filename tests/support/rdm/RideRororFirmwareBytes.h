#pragma once

// Firmware image files of the maker's RDM splitters, as the upgrade tests write them.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>

// A firmware file: the 43-byte header, the image bytes that follow it and, when crc is not
// negative, its two CRC bytes. The label is written into its 32 bytes as given (no zero byte
// when it fills them).
inline QByteArray firmwareBytes(const QByteArray& label, quint16 model, quint32 software, quint8 type,
                                quint32 length, const QByteArray& image, int crc = 0xBEEF)
{
    QByteArray bytes(43, '\0');
    std::copy(label.begin(), label.begin() + qMin(32, label.size()), bytes.begin());
    // Written byte by byte, high byte first: the optimiser takes a qToBigEndian into the array's
    // data for a write past its end and fails the optimised build.
    const auto putBigEndian = [&bytes](int at, quint32 value, int size) {
        for (int i = 0; i < size; ++i)
            bytes[at + i] = char((value >> (8 * (size - 1 - i))) & 0xFF);
    };
    putBigEndian(32, model, 2);
    putBigEndian(34, software, 4);
    bytes[38] = char(type);
    putBigEndian(39, length, 4);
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
