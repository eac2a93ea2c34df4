#pragma once

// A device's answer to the controller, as the node hands it on: an ArtRdm record around an RDM
// response from the device to the controller, with the transaction number the device's last
// request left with and a correct checksum.

#include "ArtNetProtocol.h"
#include "RdmDevice.h"
#include "RdmRequest.h"

#include <QByteArray>

#include <cstring>

namespace RdmAnswer {

enum ResponseType : quint8
{
    Ack = 0,
    NackReason = 2
};

// An ArtRdm record with its header and the RDM start code filled in and everything else zero.
inline ArtRdm blankRecord()
{
    ArtRdm packet;
    std::memset(&packet, 0, sizeof packet);
    std::memcpy(packet.ID, "Art-Net", 8);
    packet.OpCode[1] = 0x83;
    packet.ProtVerLo = 14;
    packet.RdmVer = 1;
    packet.RdmPacket[0] = 0x01;
    return packet;
}

inline ArtRdm build(const RdmDevice& device, const quint8* controllerUid, quint8 commandClass, quint16 pid,
                    quint8 type, const QByteArray& data, quint16 subDevice = 0)
{
    ArtRdm packet = blankRecord();
    quint8* m = packet.RdmPacket;
    m[1] = quint8(24 + data.size());
    std::memcpy(m + 2, controllerUid, 6);
    std::memcpy(m + 8, device.uidBytes(), 6);
    m[14] = device.expectedTransactionNumber();
    m[15] = type;
    m[17] = quint8(subDevice >> 8);
    m[18] = quint8(subDevice);
    m[19] = commandClass;
    m[20] = quint8(pid >> 8);
    m[21] = quint8(pid);
    m[22] = quint8(data.size());
    std::memcpy(m + 23, data.constData(), size_t(data.size()));
    RdmRequest::writeChecksum(packet);
    return packet;
}

// NACK_REASON to a SET, with the E1.20 reason code.
inline ArtRdm setRefusal(const RdmDevice& device, const quint8* controllerUid, quint16 pid, quint16 reason,
                         quint16 subDevice = 0)
{
    const char data[2] = {char(reason >> 8), char(reason & 0xFF)};
    return build(device, controllerUid, 0x31, pid, NackReason, QByteArray(data, 2), subDevice);
}

} // namespace RdmAnswer
