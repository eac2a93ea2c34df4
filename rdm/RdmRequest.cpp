#include "RdmRequest.h"

#include "RdmDevice.h"

#include <sanitizer/asan_interface.h>

#include <cstring>
#include <new>

namespace {
const int MaxParameterDataLength = 231; // a message length byte of 24 + PDL must fit in 255
const int HeaderSize = int(offsetof(ArtRdm, RdmPacket));
// Enough for one request per port of a thousand ports and more.
const int KeptBlocks = 4096;

// The blocks of destroyed requests, linked through their first bytes. While a block waits here
// it is poisoned for the address sanitizer, so that a use after delete is still reported.
struct FreeBlocks
{
    void* head = nullptr;
    int count = 0;
    bool gone = false;

    void* take()
    {
        void* block = head;
        ASAN_UNPOISON_MEMORY_REGION(block, sizeof(RdmRequest));
        std::memcpy(&head, block, sizeof head);
        --count;
        return block;
    }
    void keep(void* block)
    {
        std::memcpy(block, &head, sizeof head);
        ASAN_POISON_MEMORY_REGION(block, sizeof(RdmRequest));
        head = block;
        ++count;
    }
    ~FreeBlocks()
    {
        while (head)
            ::operator delete(take());
        gone = true;
    }
};
thread_local FreeBlocks freeBlocks;
} // namespace

void* RdmRequest::operator new(std::size_t size)
{
    FreeBlocks& blocks = freeBlocks;
    if (size == sizeof(RdmRequest) && blocks.head)
        return blocks.take();
    return ::operator new(size);
}

void RdmRequest::operator delete(void* block, std::size_t size) noexcept
{
    // A request destroyed after its thread's store is gone goes straight back to the heap.
    FreeBlocks& blocks = freeBlocks;
    if (size == sizeof(RdmRequest) && !blocks.gone && blocks.count < KeptBlocks)
        blocks.keep(block);
    else
        ::operator delete(block);
}

RdmRequest::RdmRequest(const ArtRdm& packet, RdmDevice* device, bool pidFilter)
    : m_packet(packet), m_device(device), m_pidFilter(pidFilter),
      m_address(device ? device->nodeAddress().toIPv4Address() : 0xFFFFFFFFu)
{
}

RdmRequest::RdmRequest(const quint8* packetBytes, int size, RdmDevice* device, bool pidFilter,
                       quint32 ipv4Address)
    : m_device(device), m_pidFilter(pidFilter), m_address(ipv4Address)
{
    auto* bytes = reinterpret_cast<quint8*>(&m_packet);
    std::memcpy(bytes, packetBytes, size_t(size));
    std::memset(bytes + size, 0, sizeof m_packet - size_t(size));
}

void RdmRequest::setQueue(quint16 universe, quint8 port)
{
    m_hasQueue = true;
    m_queueUniverse = universe;
    m_queuePort = port;
}

bool RdmRequest::hasValidLength(const ArtRdm& packet)
{
    const int pdl = packet.RdmPacket[22];
    return pdl <= MaxParameterDataLength && packet.RdmPacket[1] == 24 + pdl;
}

int RdmRequest::packedSize(const ArtRdm& packet)
{
    // The message and its two checksum bytes end at RdmPacket[length]. Builders leave the rest
    // zero, which an OR over whole words confirms without a branch per byte.
    const auto* bytes = reinterpret_cast<const quint8*>(&packet);
    const int message = HeaderSize + packet.RdmPacket[1] + 1;
    int end = int(sizeof packet);
    quint64 rest = 0;
    int at = message;
    for (; at + 8 <= end; at += 8) {
        quint64 word;
        std::memcpy(&word, bytes + at, sizeof word);
        rest |= word;
    }
    for (; at < end; ++at)
        rest |= bytes[at];
    if (rest == 0)
        return message;
    while (end > message && bytes[end - 1] == 0)
        --end;
    return end;
}

void RdmRequest::writeChecksum(ArtRdm& packet)
{
    // The message length counts the start code, which the packet does not carry: the message
    // occupies RdmPacket[0 .. length - 2] and its checksum RdmPacket[length - 1 .. length].
    const int length = packet.RdmPacket[1];
    if (length < 2)
        return;
    quint16 sum = 0xCC;
    for (int i = 0; i < length - 1; ++i)
        sum = quint16(sum + packet.RdmPacket[i]);
    packet.RdmPacket[length - 1] = quint8(sum >> 8);
    packet.RdmPacket[length] = quint8(sum & 0xFF);
}
