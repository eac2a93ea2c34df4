#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// One firmware image file of the maker's RDM splitters, read in two bounded steps: the 43-byte
// header (label, model id, software version, image type, image length), then the image and the
// CRC that follows it. Every refusal leaves its message in error().
class RideRororFirmwareFile
{
public:
    static constexpr qint64 HeaderSize = 43;
    static constexpr qint64 CrcSize = 2;
    static constexpr qint64 LabelSize = 32;
    // No splitter image comes near this: a larger file is refused before anything is read.
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;
    static const char* const ExpectedLabel;

    // Opens the file and reads its header; false with error() set when the file can't be
    // opened, its size is out of bounds or its label is not the maker's.
    bool readHeader(const QString& fileName);
    // Reads the image and its CRC after a good header; false with error() set when the file
    // size does not match the header's image length, or the image is empty.
    bool readImage();

    QString error() const { return m_error; }
    qint64 fileSize() const { return m_fileSize; }
    QString label() const { return m_label; }
    quint16 modelId() const { return m_modelId; }
    quint32 softwareVersion() const { return m_softwareVersion; }
    quint8 imageType() const { return m_imageType; }
    quint32 imageLength() const { return m_imageLength; }
    quint16 crc() const { return m_crc; }
    const QByteArray& image() const { return m_image; }

private:
    bool fail(const QString& message);

    QFile m_file;
    QString m_error;
    qint64 m_fileSize = 0;
    QString m_label;
    quint16 m_modelId = 0;
    quint32 m_softwareVersion = 0;
    quint8 m_imageType = 0;
    quint32 m_imageLength = 0;
    quint16 m_crc = 0;
    QByteArray m_image;
};
