#pragma once

// Builds the switches' link reports (nested type-length-value records, big-endian) for tests.

#include <QByteArray>
#include <QtEndian>

namespace LinkReports {
inline const QByteArray SwitchMac = QByteArray::fromHex("024b56a1b2c3");

inline QByteArray be32(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

// One type-length-value record; the length is the value's own unless given.
inline QByteArray record(quint32 type, const QByteArray& value, qint64 length = -1)
{
    return be32(type) + be32(quint32(length < 0 ? value.size() : length)) + value;
}

inline QByteArray macRecord(char flag = 1, const QByteArray& mac = SwitchMac)
{
    return record(0, QByteArray(1, flag) + mac);
}

inline QByteArray report(const QByteArray& macRec = macRecord(), quint32 middleType = 1,
                         quint32 outerType = 0x24324300)
{
    return record(outerType, record(middleType, macRec));
}
} // namespace LinkReports
