/*
 * Keeps a request body as a list of pieces, bytes or devices, and reads it out through a cursor of
 * piece index and offset, which rewind() resets together with the devices' positions.
 */
#include "HttpBody.h"

#include <QIODevice>

HttpBody::HttpBody(const QByteArray& bytes)
{
    append(bytes);
}

void HttpBody::append(const QByteArray& bytes)
{
    if (!bytes.isEmpty())
        m_pieces.append({bytes, {}, bytes.size()});
}

void HttpBody::append(QIODevice* device, qint64 size)
{
    // The shared pointer takes ownership: the device is deleted with the last body that holds it.
    m_pieces.append({QByteArray(), QSharedPointer<QIODevice>(device), size < 0 ? device->size() : size});
}

qint64 HttpBody::size() const
{
    qint64 total = 0;
    for (const Piece& piece : m_pieces)
        total += piece.size;
    return total;
}

bool HttpBody::rewind()
{
    m_piece = 0;
    m_offset = 0;
    for (const Piece& piece : qAsConst(m_pieces)) {
        if (piece.device && !piece.device->seek(0))
            return false;
    }
    return true;
}

QByteArray HttpBody::read(qint64 maxSize, bool* ok)
{
    *ok = true;
    // Skips used-up and zero-length pieces, so an empty file in the middle is not taken for the
    // end of the body.
    while (m_piece < m_pieces.size() && m_offset >= m_pieces.at(m_piece).size) {
        ++m_piece;
        m_offset = 0;
    }
    if (m_piece >= m_pieces.size())
        return QByteArray();
    const Piece& piece = m_pieces.at(m_piece);
    // A read stops at the piece's end: 10 bytes followed by a file give 10 bytes first, even for a
    // maxSize of 100.
    const qint64 take = qMin(maxSize, piece.size - m_offset);
    QByteArray bytes = piece.device ? piece.device->read(take) : piece.bytes.mid(int(m_offset), int(take));
    // A file that shrank or failed while it was sent would leave the announced length unfilled.
    if (bytes.size() != take) {
        *ok = false;
        return QByteArray();
    }
    m_offset += take;
    return bytes;
}
