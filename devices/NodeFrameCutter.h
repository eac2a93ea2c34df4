#pragma once

#include "NodeFrame.h"

#include <QByteArray>

// Cuts the byte stream of a node connection into whole reply frames. Bytes before a magic are
// discarded, so a stream that lost its step finds the next frame; a frame of another kind or
// protocol version is skipped by its length.
class NodeFrameCutter
{
public:
    void append(const QByteArray& bytes);
    // Takes the next whole reply frame out of the buffer; false when more bytes are needed.
    bool next(NodeFrame* frame);
    void clear();
    int bufferedBytes() const { return m_buffer.size(); }

private:
    QByteArray m_buffer;
};
