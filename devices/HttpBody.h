#pragma once

#include <QByteArray>
#include <QList>
#include <QSharedPointer>

class QIODevice;

// The body of a request: bytes and open files in order, read out piece by piece so that an upload
// of a large file is streamed, and read again from the start when the request is sent once more.
class HttpBody
{
public:
    HttpBody() = default;
    explicit HttpBody(const QByteArray& bytes);

    void append(const QByteArray& bytes);
    // Takes a device open for reading (a file); it is shared by the copies of the body. size: the
    // bytes taken from it, or -1 for the device's size now.
    void append(QIODevice* device, qint64 size = -1);

    qint64 size() const;
    bool isEmpty() const { return m_pieces.isEmpty(); }

    // Back to the start: every device is sought to its beginning; false when one cannot be.
    bool rewind();
    // Up to maxSize of the next bytes; empty at the end. *ok is false when a device failed to read.
    QByteArray read(qint64 maxSize, bool* ok);

private:
    struct Piece
    {
        QByteArray bytes;
        QSharedPointer<QIODevice> device;
        qint64 size = 0;
    };
    QList<Piece> m_pieces;
    int m_piece = 0;
    qint64 m_offset = 0;
};
