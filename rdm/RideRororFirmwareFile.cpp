#include "RideRororFirmwareFile.h"

#include "RegularFile.h"

#include <QDebug>

const char* const RideRororFirmwareFile::ExpectedLabel = "korvale";

namespace {
quint32 bigEndian(const QByteArray& bytes, int offset, int size)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | quint8(bytes.at(offset + i));
    return value;
}
} // namespace

bool RideRororFirmwareFile::fail(const QString& message)
{
    m_error = message;
    m_file.close();
    return false;
}

bool RideRororFirmwareFile::readHeader(const QString& fileName)
{
    m_file.close();
    // Looked at as it is opened, through the descriptor: the open of a FIFO would hold the window
    // until a writer comes. Bounded before anything is read: no image is this large.
    const RegularFile::Outcome opened = RegularFile::openForReading(m_file, fileName, MaxFileSize);
    switch (opened.status) {
    case RegularFile::Status::Opened:
        break;
    case RegularFile::Status::NotRegular:
        return fail(QStringLiteral("Unable to open file: %1: %2").arg(fileName, opened.reason));
    case RegularFile::Status::TooLarge:
        return fail(QStringLiteral("Invalid file size %1").arg(opened.size));
    case RegularFile::Status::OpenFailed:
        return fail(QStringLiteral("Unable to open file: %1").arg(fileName));
    }
    // A header needs 43 bytes.
    m_fileSize = opened.size;
    if (m_fileSize < HeaderSize)
        return fail(QStringLiteral("Invalid file size %1").arg(m_fileSize));
    const QByteArray header = m_file.read(HeaderSize);
    if (header.size() != HeaderSize)
        return fail(QStringLiteral("Invalid file size %1").arg(m_fileSize));
    // The label ends at its zero byte within its 32 bytes; without one it is no label of ours.
    const int end = header.left(LabelSize).indexOf('\0');
    m_label = QString::fromLatin1(header.left(end < 0 ? LabelSize : end));
    m_modelId = quint16(bigEndian(header, 32, 2));
    m_softwareVersion = bigEndian(header, 34, 4);
    m_imageType = quint8(header.at(38));
    m_imageLength = bigEndian(header, 39, 4);
    qDebug() << "Firmware label" << m_label << "model" << m_modelId << "software" << m_softwareVersion
             << "type" << m_imageType << "length" << m_imageLength;
    if (end < 0 || m_label != QLatin1String(ExpectedLabel))
        return fail(QStringLiteral("Invalid firmware label %1").arg(m_label));
    return true;
}

bool RideRororFirmwareFile::readImage()
{
    if (!m_file.isOpen())
        return fail(m_error.isEmpty() ? QStringLiteral("Unable to open file: %1").arg(m_file.fileName())
                                      : m_error);
    // Sizes in 64 bits: an image length near 4 GiB must not wrap the sum.
    const qint64 expected = HeaderSize + qint64(m_imageLength) + CrcSize;
    if (m_fileSize != expected)
        return fail(QStringLiteral("Incorrect file match file:%1, header:%2, firmw:%3, crc:%4")
                        .arg(m_fileSize)
                        .arg(HeaderSize)
                        .arg(m_imageLength)
                        .arg(CrcSize));
    if (m_imageLength == 0)
        return fail(QStringLiteral("Invalid file size %1").arg(m_fileSize));
    const QByteArray image = m_file.read(m_imageLength);
    const QByteArray crc = m_file.read(CrcSize);
    m_file.close();
    if (image.size() != qint64(m_imageLength) || crc.size() != CrcSize)
        return fail(QStringLiteral("Invalid file size %1").arg(m_fileSize));
    m_image = image;
    m_crc = quint16(bigEndian(crc, 0, 2));
    qDebug() << "CRC" << m_crc;
    return true;
}
