#pragma once

#include <QByteArray>
#include <QtGlobal>

// One frame of the node protocol on TCP port 7361: the 18-byte big-endian head (magic "OrviNet" and a
// NUL, frame kind, protocol version, message type, firmware version, payload length) and its payload.
struct NodeFrame
{
    static constexpr quint16 TcpPort = 7361;
    static constexpr int HeaderSize = 18;
    static constexpr int MagicSize = 8;
    static constexpr quint16 RequestKind = 0x0500;
    static constexpr quint16 ReplyKind = 0x0501;
    static constexpr quint16 KeepAliveKind = 0x0001;
    static constexpr quint16 ProtocolVersion = 2;
    static constexpr int MaxPayload = 0xFFFF;

    static QByteArray magic() { return QByteArray("OrviNet", MagicSize); }

    quint16 kind = 0;
    quint16 protocol = 0;
    quint16 type = 0;
    quint16 firmwareVersion = 0;
    QByteArray payload;
};
