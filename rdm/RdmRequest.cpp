#include "RdmRequest.h"

#include "RdmDevice.h"

namespace {
const int MaxParameterDataLength = 231; // a message length byte of 24 + PDL must fit in 255
}

RdmRequest::RdmRequest(const ArtRdm& packet, RdmDevice* device, bool pidFilter)
    : m_packet(packet), m_device(device), m_pidFilter(pidFilter),
      m_address(device ? device->nodeAddress().toIPv4Address() : 0xFFFFFFFFu)
{
}

bool RdmRequest::hasValidLength(const ArtRdm& packet)
{
    const int pdl = packet.RdmPacket[22];
    return pdl <= MaxParameterDataLength && packet.RdmPacket[1] == 24 + pdl;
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
