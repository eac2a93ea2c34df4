#pragma once

#include <QtGlobal>

#include <cstring>
#include <type_traits>

struct ArtPollReply;

// Art-Net protocol constants and the few byte-order helpers every producer of packet records needs.
namespace ArtNet {

constexpr quint16 Port = 6454;
constexpr quint8 ProtocolVersion = 14;
// The largest record (ArtTodData) and the size of the engine's receive buffer.
constexpr int MaxPacketSize = 1228;
constexpr int DmxSlots = 512;
// Korvale's values: the program's own OEM code and the ESTA manufacturer id of its RDM UIDs.
constexpr quint16 OwnOemCode = 0x7F00;
constexpr quint16 EstaManufacturerId = 0x7FF7;
// Korvale's first-generation DMX8 node.
constexpr quint16 OemOrviNetDmx8 = 0x7F01;
// Korvale's newer nodes, which answer Art-Net as well as OrviNet discovery.
constexpr quint16 OemOrviNode1 = 0x7F10;
constexpr quint16 OemOrviNode2 = 0x7F11;
constexpr quint16 OemOrviNode4 = 0x7F12;
constexpr quint16 OemOrviNode12 = 0x7F13;
constexpr quint16 OemOrviNode12Rj45 = 0x7F14;
constexpr quint16 OemOrviCore = 0x7F15;
constexpr quint16 OemOrviNode4Din = 0x7F16;
constexpr quint16 OemOrviNode4Wall = 0x7F17;
constexpr quint16 OemOrviNode8Ip = 0x7F18;
// The first three bytes of Korvale's MAC addresses, written as the device tree writes MAC texts.
constexpr char OwnMacPrefix[] = "02:4b:56";

enum OpCode : quint16
{
    OpPoll = 0x2000,
    OpPollReply = 0x2100,
    OpCommand = 0x2400,
    OpDmx = 0x5000,
    OpSync = 0x5200,
    OpAddress = 0x6000,
    OpTodRequest = 0x8000,
    OpTodData = 0x8100,
    OpTodControl = 0x8200,
    OpRdm = 0x8300,
    OpTimeCode = 0x9700,
};

// The eight identifier bytes every Art-Net packet starts with.
constexpr char Id[8] = {'A', 'r', 't', '-', 'N', 'e', 't', '\0'};

// Zeroes a record and writes ID, OpCode and, for every record but ArtPollReply, ProtVer 0/14.
template <typename Record> inline void initRecord(Record& record, quint16 opCode)
{
    std::memset(static_cast<void*>(&record), 0, sizeof(Record));
    std::memcpy(record.ID, Id, sizeof(Id));
    record.OpCode[0] = quint8(opCode & 0xff);
    record.OpCode[1] = quint8(opCode >> 8);
    if constexpr (!std::is_same<Record, ::ArtPollReply>::value) {
        record.ProtVerHi = 0;
        record.ProtVerLo = ProtocolVersion;
    }
}

// Reads the OpCode (low byte first) of any record.
template <typename Record> inline quint16 opCodeOf(const Record& record)
{
    return quint16(record.OpCode[0] | (record.OpCode[1] << 8));
}

// The 15-bit port-address of an ArtDmx-like record (SubUni low byte, Net high byte).
template <typename Record> inline quint16 portAddressOf(const Record& record)
{
    return quint16(((record.Net & 0x7f) << 8) | record.SubUni);
}

template <typename Record> inline void setPortAddress(Record& record, quint16 portAddress)
{
    record.SubUni = quint8(portAddress & 0xff);
    record.Net = quint8((portAddress >> 8) & 0x7f);
}

// Length (number of DMX slots) of an ArtDmx, high byte first.
template <typename Record> inline quint16 dmxLengthOf(const Record& record)
{
    return quint16((record.LengthHi << 8) | record.Length);
}

} // namespace ArtNet
