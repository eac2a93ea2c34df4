#pragma once

#include "ArtRdm.h"
#include "RdmPid.h"

#include <QByteArray>
#include <QString>

// A read-only view of the RDM response message inside a received ArtRdm record: header fields and
// big-endian reads of the parameter data. Reads past the parameter data length give 0, so a
// decoder that checked its length rule never sees bytes of the checksum or beyond.
class RdmResponse
{
public:
    enum ResponseType
    {
        Ack = 0,
        AckTimer = 1,
        NackReason = 2,
        AckOverflow = 3
    };
    static constexpr quint8 GetResponse = Rdm::GetCommandResponse;
    static constexpr quint8 SetResponse = Rdm::SetCommandResponse;

    explicit RdmResponse(const ArtRdm& packet) : m_packet(packet), m_message(packet.RdmPacket) {}

    const ArtRdm& packet() const { return m_packet; }
    quint8 subStartCode() const { return m_message[0]; }
    int messageLength() const { return m_message[1]; }
    const quint8* destinationUid() const { return m_message + 2; }
    const quint8* sourceUid() const { return m_message + 8; }
    quint8 transactionNumber() const { return m_message[14]; }
    quint8 responseType() const { return m_message[15]; }
    quint8 messageCount() const { return m_message[16]; }
    quint16 subDevice() const { return quint16(m_message[17] << 8 | m_message[18]); }
    quint8 commandClass() const { return m_message[19]; }
    quint16 pid() const { return quint16(m_message[20] << 8 | m_message[21]); }
    int pdl() const { return m_message[22]; }

    // The UID as the registry keys it: six two-digit lower-case hexadecimal numbers joined by ":".
    static QString uidText(const quint8* uid)
    {
        QString text;
        for (int i = 0; i < 6; ++i) {
            if (i)
                text += QLatin1Char(':');
            text += QStringLiteral("%1").arg(uid[i], 2, 16, QLatin1Char('0'));
        }
        return text;
    }

    bool isSet() const { return commandClass() == SetResponse; }
    bool isGet() const { return commandClass() == GetResponse; }
    bool isOverflow() const { return responseType() == AckOverflow; }

    quint8 u8(int offset) const { return offset < pdl() ? m_message[23 + offset] : 0; }
    quint16 u16(int offset) const { return quint16(u8(offset) << 8 | u8(offset + 1)); }
    quint32 u32(int offset) const { return quint32(u16(offset)) << 16 | u16(offset + 2); }
    qint16 i16(int offset) const { return qint16(u16(offset)); }
    qint32 i32(int offset) const { return qint32(u32(offset)); }
    // The data bytes from offset up to the end of the data.
    QByteArray bytes(int offset) const
    {
        return offset < pdl()
                   ? QByteArray(reinterpret_cast<const char*>(m_message + 23 + offset), pdl() - offset)
                   : QByteArray();
    }
    // A device text: the data bytes from offset up to the end of the data or the first NUL, as
    // Latin-1, without control characters (the files the program writes stay XML 1.0).
    QString text(int offset) const
    {
        QString result;
        for (int i = offset; i < pdl(); ++i) {
            const quint8 byte = m_message[23 + i];
            if (byte == 0)
                break;
            if (byte >= 0x20)
                result.append(QChar(byte));
        }
        return result;
    }

private:
    const ArtRdm& m_packet;
    const quint8* m_message;
};
