/*
 * Collects received bytes in a buffer and hands out one reply frame per call of next(). Callers
 * append what arrived, then call next() until it returns false.
 */
#include "NodeFrameCutter.h"

#include <QtEndian>

namespace {
quint16 be16(const QByteArray& bytes, int offset)
{
    return qFromBigEndian<quint16>(reinterpret_cast<const uchar*>(bytes.constData()) + offset);
}
} // namespace

void NodeFrameCutter::append(const QByteArray& bytes)
{
    m_buffer.append(bytes);
}

void NodeFrameCutter::clear()
{
    m_buffer.clear();
}

bool NodeFrameCutter::next(NodeFrame* frame)
{
    static const QByteArray magic = NodeFrame::magic();
    for (;;) {
        const int start = m_buffer.indexOf(magic);
        // The magic is 8 bytes, so at most 7 trailing bytes can be the start of one split between
        // two reads.
        if (start < 0) {
            // Keep only a tail that may still grow into a magic.
            if (m_buffer.size() > NodeFrame::MagicSize - 1)
                m_buffer.remove(0, m_buffer.size() - (NodeFrame::MagicSize - 1));
            return false;
        }
        if (start > 0)
            m_buffer.remove(0, start);
        if (m_buffer.size() < NodeFrame::HeaderSize)
            return false;
        const int length = be16(m_buffer, 16);
        // The length counts the payload alone: a value of 4 needs 22 buffered bytes. Frames to be
        // skipped are also awaited whole, since their length tells where the next begins.
        if (m_buffer.size() < NodeFrame::HeaderSize + length)
            return false;
        const quint16 kind = be16(m_buffer, 8);
        const quint16 protocol = be16(m_buffer, 10);
        if (kind == NodeFrame::ReplyKind && protocol == NodeFrame::ProtocolVersion) {
            frame->kind = kind;
            frame->protocol = protocol;
            frame->type = be16(m_buffer, 12);
            frame->firmwareVersion = be16(m_buffer, 14);
            frame->payload = m_buffer.mid(NodeFrame::HeaderSize, length);
            m_buffer.remove(0, NodeFrame::HeaderSize + length);
            return true;
        }
        m_buffer.remove(0, NodeFrame::HeaderSize + length);
    }
}
