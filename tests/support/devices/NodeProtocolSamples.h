/*
 * Each payload builder allocates the full size filled with zeros, then writes fields at fixed byte
 * offsets through the put helpers, so whatever a caller leaves out reads as zero. Integers are
 * big-endian except those written with putLe32. A finished payload goes to reply() or frame(),
 * which put the head in front. The integer helpers check no bounds: the caller must keep the field
 * inside the array.
 */
#pragma once

// Builds node-protocol frames and answer payloads in the layouts of firmware versions 1 to 4, for
// the decoder tests and for the simulated node. Fields the program only stores get distinct values
// so that a decoder reading the wrong offset is caught.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>
#include <QtEndian>

namespace NodeSamples {

inline void putBe16(QByteArray& b, int at, quint16 v)
{
    qToBigEndian<quint16>(v, reinterpret_cast<uchar*>(b.data()) + at);
}
inline void putBe32(QByteArray& b, int at, quint32 v)
{
    qToBigEndian<quint32>(v, reinterpret_cast<uchar*>(b.data()) + at);
}
inline void putLe32(QByteArray& b, int at, quint32 v)
{
    qToLittleEndian<quint32>(v, reinterpret_cast<uchar*>(b.data()) + at);
}
inline quint16 be16(const QByteArray& b, int at)
{
    return qFromBigEndian<quint16>(reinterpret_cast<const uchar*>(b.constData()) + at);
}
// Writes no terminator, so shorter text is ended by the zeros of the fresh buffer, and text that
// fills the width has none: 20 characters in a field of 18 lose the last two.
inline void putText(QByteArray& b, int at, int width, const QByteArray& text)
{
    for (int i = 0; i < width && i < text.size(); ++i)
        b[at + i] = text[i];
}

// A whole frame: the 18-byte head and the payload.
inline QByteArray frame(quint16 kind, quint16 type, quint16 version, const QByteArray& payload,
                        quint16 protocol = 2)
{
    QByteArray f(18, '\0');
    // The explicit length 8 takes in the literal's terminating zero, which becomes the eighth
    // byte.
    putText(f, 0, 8, QByteArray("OrviNet", 8));
    putBe16(f, 8, kind);
    putBe16(f, 10, protocol);
    putBe16(f, 12, type);
    putBe16(f, 14, version);
    // Counts the payload without the head; above 65535 bytes the 16-bit field would wrap.
    putBe16(f, 16, quint16(payload.size()));
    return f + payload;
}
inline QByteArray reply(quint16 type, quint16 version, const QByteArray& payload)
{
    return frame(0x0501, type, version, payload);
}

struct PortRecord
{
    quint32 flags = 0;
    qint32 destination = 0;
    qint32 source1 = 0;
    quint16 number = 0;
};

// Node information (0x0200): 126 bytes in version 1, 142 in versions 2 to 4.
inline QByteArray nodeInfo(int version, const QByteArray& shortName, const QByteArray& longName,
                           const QVector<PortRecord>& ports, quint16 status = 0, quint16 nodeWord = 0x1234)
{
    const bool first = version == 1;
    const int recordSize = first ? 10 : 14;
    QByteArray p(86 + 4 * recordSize, '\0');
    putBe16(p, 0, status);
    putText(p, 2, 18, shortName);
    putText(p, 20, 64, longName);
    putBe16(p, 84, nodeWord);
    // Ports beyond the fourth are dropped and missing ones stay zero records. In version 2 the
    // second record starts at 86 + 14 = 100.
    for (int i = 0; i < 4 && i < ports.size(); ++i) {
        const int at = 86 + i * recordSize;
        putBe32(p, at, ports[i].flags);
        // Version 1 has 16 bits for destination and source1, so 70000 is written as 4464 and -1 as
        // 0xFFFF.
        if (first) {
            putBe16(p, at + 4, quint16(ports[i].destination));
            putBe16(p, at + 6, quint16(ports[i].source1));
            putBe16(p, at + 8, ports[i].number);
        } else {
            putBe32(p, at + 4, quint32(ports[i].destination));
            putBe32(p, at + 8, quint32(ports[i].source1));
            putBe16(p, at + 12, ports[i].number);
        }
    }
    return p;
}

struct PortConfig
{
    quint32 flags = 0x10 | 0x40;
    qint32 destination = 3;
    qint32 source1 = 7;
    qint32 source2 = 9;
    quint8 mergeMode = 2;
    quint32 source1Ip = 0x7F000002; // 127.0.0.2
    quint32 source2Ip = 0x0A000003; // 10.0.0.3
    quint16 mergeOffset = 5;
    QByteArray name = "Port";
    quint8 destinationProtocol = 1;
    quint8 source1Protocol = 2;
    quint8 source2Protocol = 1;
};

// Version 2 is 13 bytes longer than version 1: nine from widening destination and both sources
// from one byte to four, and four from the extra word at the end. Later versions add the three
// protocol bytes.
inline int outletConfigSize(int version)
{
    return version == 1 ? 5176 : version == 2 ? 5189 : 5192;
}

// Port configuration (0x0205) of one port.
inline QByteArray outletConfig(int version, quint8 port, const PortConfig& c, quint16 status = 0)
{
    const bool first = version == 1;
    QByteArray p(outletConfigSize(version), '\0');
    putBe16(p, 0, status);
    p[2] = char(port);
    putBe32(p, 3, c.flags);
    // Where the part common to all versions begins; the offsets below are relative to it.
    int base;
    if (first) {
        p[7] = char(c.destination);
        p[8] = char(c.source1);
        p[9] = char(c.source2);
        p[10] = char(c.mergeMode);
        putLe32(p, 11, c.source1Ip);
        putLe32(p, 15, c.source2Ip);
        putBe16(p, 19, c.mergeOffset);
        base = 21;
    } else {
        putBe32(p, 7, quint32(c.destination));
        putBe32(p, 11, quint32(c.source1));
        putBe32(p, 15, quint32(c.source2));
        p[19] = char(c.mergeMode);
        putLe32(p, 20, c.source1Ip);
        putLe32(p, 24, c.source2Ip);
        putBe16(p, 28, c.mergeOffset);
        base = 30;
    }
    putBe32(p, base, 0x11111111);
    p[base + 4] = char(0x22);
    // The tables lie back to back, except for the ten bytes at base + 4101 to base + 4110 between
    // tables 5 and 6. The 16-bit tables differ in their high digit: entry 3 is 0x1003 in table 1
    // and 0x2003 in table 2. The byte tables repeat after 128 entries and differ in the top bit:
    // entry 200 is 0x48 in table 3 and 0xC8 in table 5.
    for (int i = 0; i < 512; ++i) {
        putBe16(p, base + 5 + 2 * i, quint16(0x1000 + i));    // table 1
        putBe16(p, base + 1029 + 2 * i, quint16(0x2000 + i)); // table 2
        p[base + 2053 + i] = char(i & 0x7F);                  // table 3
        putBe16(p, base + 2565 + 2 * i, quint16(0x4000 + i)); // table 4
        p[base + 3589 + i] = char(0x80 | (i & 0x7F));         // table 5
        putBe16(p, base + 4111 + 2 * i, quint16(0x6000 + i)); // table 6
    }
    putBe32(p, base + 4101, 0x33333333);
    p[base + 4105] = char(0x44);
    putBe32(p, base + 4106, 0x55555555);
    p[base + 4110] = char(0x66);
    putText(p, base + 5135, 16, c.name);
    putLe32(p, base + 5151, 0x77665544);
    if (!first)
        putBe32(p, base + 5155, 0x88888888);
    // Absolute offsets work here because base is 30 in these versions; the word at base + 5155
    // ends at 5188, just before them.
    if (version >= 3) {
        p[5189] = char(c.destinationProtocol);
        p[5190] = char(c.source1Protocol);
        p[5191] = char(c.source2Protocol);
    }
    return p;
}

// Channel levels (0x0203): status, port, 512 levels.
inline QByteArray levels(quint8 port, const QByteArray& values, quint16 status = 0)
{
    QByteArray p(3 + 512, '\0');
    putBe16(p, 0, status);
    p[2] = char(port);
    // Replaces as many bytes as it inserts, so the size stays 515 for any number of levels.
    p.replace(3, qMin(512, values.size()), values.left(512));
    return p;
}

// Channel locks (0x0201): status, port, 512 lock words.
inline QByteArray locks(quint8 port, const QVector<quint32>& words, quint16 status = 0)
{
    QByteArray p(3 + 4 * 512, '\0');
    putBe16(p, 0, status);
    p[2] = char(port);
    for (int i = 0; i < 512 && i < words.size(); ++i)
        putBe32(p, 3 + 4 * i, words[i]);
    return p;
}

// A set-levels answer (0x0204): status, port, count, channels, levels.
inline QByteArray setLevelsAnswer(quint16 status, quint8 port, const QList<quint16>& channels,
                                  const QList<quint8>& values)
{
    const int n = channels.size();
    QByteArray p(5 + 3 * n, '\0');
    putBe16(p, 0, status);
    p[2] = char(port);
    putBe16(p, 3, quint16(n));
    for (int i = 0; i < n; ++i) {
        putBe16(p, 5 + 2 * i, channels[i]);
        // Levels start after the last channel number: two channels sit at 5 and 7, their levels at
        // 9 and 10. A missing level is written as 0.
        p[5 + 2 * n + i] = char(values.value(i));
    }
    return p;
}

// A set-locks answer (0x0202): status, port, count, channels, lock words.
inline QByteArray setLocksAnswer(quint16 status, quint8 port, const QList<quint16>& channels,
                                 const QList<quint32>& words)
{
    const int n = channels.size();
    QByteArray p(5 + 6 * n, '\0');
    putBe16(p, 0, status);
    p[2] = char(port);
    putBe16(p, 3, quint16(n));
    for (int i = 0; i < n; ++i) {
        putBe16(p, 5 + 2 * i, channels[i]);
        // With two channels the lock words start at 9 and 13, 17 bytes in all.
        putBe32(p, 5 + 2 * n + 4 * i, words.value(i));
    }
    return p;
}

} // namespace NodeSamples
