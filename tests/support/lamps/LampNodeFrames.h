#pragma once

// The lock and level requests a lamp control panel sends to a maker's DMX node, decoded from whole
// frames (the 18-byte head, then the payload): ask locks 0x0201, set locks 0x0202, ask levels
// 0x0203, set levels 0x0204.

#include <QByteArray>
#include <QList>
#include <QMap>

namespace LampNodeFrames {

constexpr quint16 askLocks = 0x0201;
constexpr quint16 setLocks = 0x0202;
constexpr quint16 askLevels = 0x0203;
constexpr quint16 setLevels = 0x0204;

struct Frame
{
    quint16 type = 0;
    quint8 port = 0;
    quint8 force = 0;
    QList<quint16> channels;
    QList<quint8> values; // lock codes or levels
};

inline quint16 be16(const QByteArray& b, int at)
{
    return quint16((quint8(b[at]) << 8) | quint8(b[at + 1]));
}

inline Frame decode(const QByteArray& bytes)
{
    Frame f;
    f.type = bytes.size() >= 14 ? be16(bytes, 12) : 0;
    const QByteArray p = bytes.mid(18);
    f.port = p.isEmpty() ? 0 : quint8(p[0]);
    if (f.type == setLocks && p.size() >= 4) {
        const int n = be16(p, 1);
        f.force = quint8(p[3]);
        for (int i = 0; i < n && 4 + 2 * n + i < p.size(); ++i) {
            f.channels << be16(p, 4 + 2 * i);
            f.values << quint8(p[4 + 2 * n + i]);
        }
    } else if (f.type == setLevels && p.size() >= 3) {
        const int n = be16(p, 1);
        for (int i = 0; i < n && 3 + 2 * n + i < p.size(); ++i) {
            f.channels << be16(p, 3 + 2 * i);
            f.values << quint8(p[3 + 2 * n + i]);
        }
    }
    return f;
}

inline QList<Frame> decode(const QList<QByteArray>& frames)
{
    QList<Frame> decoded;
    for (const QByteArray& bytes : frames)
        decoded << decode(bytes);
    return decoded;
}

inline QList<Frame> ofType(const QList<Frame>& frames, quint16 type)
{
    QList<Frame> found;
    for (const Frame& f : frames) {
        if (f.type == type)
            found << f;
    }
    return found;
}

// The level each DMX address got by set-levels frames of a port.
inline QMap<quint16, quint8> levelsSent(const QList<Frame>& frames, quint8 port)
{
    QMap<quint16, quint8> levels;
    for (const Frame& f : ofType(frames, setLevels)) {
        if (f.port != port)
            continue;
        for (int i = 0; i < f.channels.size(); ++i)
            levels[f.channels.at(i)] = f.values.at(i);
    }
    return levels;
}

} // namespace LampNodeFrames
