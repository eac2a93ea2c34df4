#pragma once

#include "ArtRdm.h"

#include <QHostAddress>

#include <cstddef>

class RdmDevice;

// Why a request is filed, for the rules of the queues: the program asked for it (an operator, a
// read, a follow-up of an answer to one of its requests), or it follows from an answer that
// matches no request sent, which anyone may send in a node's name as often as he likes.
enum class RdmRequestOrigin
{
    Asked,
    UnsolicitedAnswer
};

// One RDM request handed out by its port queue: the ArtRdm packet as built, its target device
// (not owned, null for broadcast copies), its PID filter flag and where it goes.
class RdmRequest
{
public:
    // The address starts as the device's node address, or "255.255.255.255" without a device.
    RdmRequest(const ArtRdm& packet, RdmDevice* device, bool pidFilter);
    // A request from its packed form: the first size bytes of the packet (the rest are zero).
    RdmRequest(const quint8* packetBytes, int size, RdmDevice* device, bool pidFilter, quint32 ipv4Address);

    // Requests are made and destroyed by the thousand per pool tick: a thread keeps the blocks
    // of up to a few thousand destroyed ones for the next.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

    const ArtRdm& packet() const { return m_packet; }
    ArtRdm& packet() { return m_packet; }
    RdmDevice* device() const { return m_device; }
    bool pidFilter() const { return m_pidFilter; }
    // Art-Net nodes have IPv4 addresses: kept as a number, as requests are many and short-lived.
    QHostAddress address() const { return QHostAddress(m_address); }
    quint32 ipv4Address() const { return m_address; }
    void setAddress(quint32 ipv4) { m_address = ipv4; }
    void setAddress(const QHostAddress& address) { m_address = address.toIPv4Address(); }

    // The port queue the request left (under its node address), once a queue has handed it out.
    bool hasQueue() const { return m_hasQueue; }
    quint16 queueUniverse() const { return m_queueUniverse; }
    quint8 queuePort() const { return m_queuePort; }
    void setQueue(quint16 universe, quint8 port);

    void setTransactionNumber(quint8 number) { m_packet.RdmPacket[14] = number; }
    quint8 transactionNumber() const { return m_packet.RdmPacket[14]; }
    quint16 subDevice() const { return quint16(m_packet.RdmPacket[17] << 8 | m_packet.RdmPacket[18]); }
    quint8 commandClass() const { return m_packet.RdmPacket[19]; }
    quint16 pid() const { return quint16(m_packet.RdmPacket[20] << 8 | m_packet.RdmPacket[21]); }
    quint8 messageLength() const { return m_packet.RdmPacket[1]; }
    quint8 parameterDataLength() const { return m_packet.RdmPacket[22]; }

    // A message that may leave: length = 24 + PDL and PDL at most 231.
    static bool hasValidLength(const ArtRdm& packet);
    // How many leading bytes of a packet with a valid length hold all it carries: the header, the
    // message with its checksum bytes, and anything non-zero after them.
    static int packedSize(const ArtRdm& packet);
    // Completes the packet before it is sent: the 16-bit sum of the start code 0xCC and the
    // message bytes (packet bytes 24 up to 24 + length - 2), big-endian in bytes 23 + length
    // and 24 + length.
    static void writeChecksum(ArtRdm& packet);

private:
    ArtRdm m_packet;
    RdmDevice* m_device;
    bool m_pidFilter;
    bool m_hasQueue = false;
    quint8 m_queuePort = 0;
    quint16 m_queueUniverse = 0;
    quint32 m_address;
};
