#pragma once

#include <QMetaType>
#include <QtGlobal>

// Art-Net ArtPollReply (OpCode 0x2100): a node's description of itself; it has no ProtVer field.
struct ArtPollReply
{
    char ID[8];          // "Art-Net" and a zero byte
    quint8 OpCode[2];    // low byte first
    quint8 IpAddress[4]; // first octet first
    quint8 Port[2];      // low byte first (6454 is 0x36, 0x19)
    quint8 VersInfoH;
    quint8 VersInfoL;
    quint8 NetSwitch; // bits 14-8 of the port-addresses
    quint8 SubSwitch; // bits 7-4 of the port-addresses
    quint8 OemHi;
    quint8 Oem; // OEM code = OemHi * 256 + Oem
    quint8 UbeaVersion;
    quint8 Status1;
    quint8 EstaManLo; // low byte first here
    quint8 EstaManHi;
    char ShortName[18];  // zero-terminated
    char LongName[64];   // zero-terminated
    char NodeReport[64]; // zero-terminated
    quint8 NumPortsHi;
    quint8 NumPortsLo;
    quint8 PortTypes[4];
    quint8 GoodInput[4];
    quint8 GoodOutput[4];
    quint8 SwIn[4];
    quint8 SwOut[4];
    quint8 SwVideo;
    quint8 SwMacro;
    quint8 SwRemote;
    quint8 Spare[3];
    quint8 Style;
    quint8 MAC[6];    // most significant byte first
    quint8 BindIp[4]; // first octet first
    quint8 BindIndex;
    quint8 Status2; // bit 0 web configuration, bit 3 15-bit port-addresses
    quint8 Filler[26];
};
static_assert(sizeof(ArtPollReply) == 239, "ArtPollReply is a 239-byte wire record");
Q_DECLARE_TYPEINFO(ArtPollReply, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(ArtPollReply)
