#pragma once

#include <QHashFunctions>
#include <QString>
#include <QtGlobal>

#include <array>

// An RDM unique id: two bytes of manufacturer id and four of device id, as on the wire. Its text
// form ("7f:f7:00:00:01:10", lower case) is the one the registry, the files and the log show.
class RdmUid
{
public:
    RdmUid() = default;
    // The six bytes at bytes, in wire order.
    explicit RdmUid(const quint8* bytes);

    // Six two-digit hexadecimal numbers joined by ":" (either case); a null UID when the text is
    // anything else, with *ok false.
    static RdmUid fromText(const QString& text, bool* ok = nullptr);

    const quint8* bytes() const { return m_bytes.data(); }
    quint16 manufacturerId() const { return quint16(m_bytes[0] << 8 | m_bytes[1]); }
    quint32 deviceId() const
    {
        return quint32(m_bytes[2]) << 24 | quint32(m_bytes[3]) << 16 | quint32(m_bytes[4]) << 8 | m_bytes[5];
    }
    // All six bytes zero: no responder has it.
    bool isNull() const { return manufacturerId() == 0 && deviceId() == 0; }
    // A device id of all ones addresses every device of a manufacturer (or every device).
    bool isBroadcast() const { return deviceId() == 0xFFFFFFFFu; }

    QString text() const;

    bool operator==(const RdmUid& other) const { return m_bytes == other.m_bytes; }
    bool operator!=(const RdmUid& other) const { return m_bytes != other.m_bytes; }
    bool operator<(const RdmUid& other) const { return m_bytes < other.m_bytes; }

private:
    std::array<quint8, 6> m_bytes{};
};

inline uint qHash(const RdmUid& uid, uint seed = 0)
{
    return qHashBits(uid.bytes(), 6, seed);
}
