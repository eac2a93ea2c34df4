#pragma once

#include "ArtNetFakeTransport.h"

#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstring>

// Writes what an engine sent through its fake transport as a capture file, so that a standard
// Art-Net dissector (tshark) can decode it in a test.
namespace ArtNetPcap {

inline void put16be(QByteArray& b, int offset, quint16 v)
{
    b[offset] = char(v >> 8);
    b[offset + 1] = char(v & 0xff);
}

inline void put32le(QByteArray& b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
}

// One Ethernet/IPv4/UDP frame around an Art-Net payload, as it would leave the interface.
inline QByteArray frame(const QByteArray& payload, quint32 source, quint32 destination)
{
    QByteArray f(14 + 20 + 8, '\0');
    std::memcpy(f.data(), "\xff\xff\xff\xff\xff\xff\x02\x4b\x56\x00\x00\x01\x08\x00", 14);
    char* ip = f.data() + 14;
    ip[0] = 0x45;
    put16be(f, 16, quint16(20 + 8 + payload.size()));
    ip[8] = 64;
    ip[9] = 17; // UDP
    for (int i = 0; i < 4; ++i) {
        ip[12 + i] = char(source >> (24 - 8 * i));
        ip[16 + i] = char(destination >> (24 - 8 * i));
    }
    quint32 sum = 0;
    for (int i = 0; i < 20; i += 2)
        sum += (quint8(ip[i]) << 8) | quint8(ip[i + 1]);
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    put16be(f, 24, quint16(~sum));
    put16be(f, 34, 6454);
    put16be(f, 36, 6454);
    put16be(f, 38, quint16(8 + payload.size()));
    // UDP checksum 0: not computed (allowed for IPv4).
    return f + payload;
}

// Writes every sent datagram as one frame from source; false when the file cannot be written.
inline bool write(const QString& path, const QList<ArtNetFakeTransport::Sent>& sent,
                  const QHostAddress& source)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray pcap;
    put32le(pcap, 0xa1b2c3d4);
    pcap.append("\x02\x00\x04\x00", 4); // version 2.4
    put32le(pcap, 0);
    put32le(pcap, 0);
    put32le(pcap, 65535);
    put32le(pcap, 1); // Ethernet
    quint32 usec = 0;
    for (const ArtNetFakeTransport::Sent& datagram : sent) {
        const QByteArray f = frame(datagram.data, source.toIPv4Address(), datagram.address.toIPv4Address());
        put32le(pcap, 1700000000);
        put32le(pcap, usec += 100);
        put32le(pcap, quint32(f.size()));
        put32le(pcap, quint32(f.size()));
        pcap += f;
    }
    return file.write(pcap) == pcap.size();
}

// The tab-separated values of the given fields, one line per frame (empty on failure).
inline QStringList fields(const QString& tshark, const QString& path, const QStringList& names)
{
    QStringList arguments{"-n", "-r", path, "-T", "fields"};
    for (const QString& name : names)
        arguments << "-e" << name;
    QProcess process;
    process.start(tshark, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return {};
    return QString::fromLatin1(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

} // namespace ArtNetPcap
