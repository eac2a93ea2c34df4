/*
 * Converts RDM UIDs between six wire-order bytes and their 17-character text; text() writes a form
 * that fromText() reads back to the same UID.
 */
#include "RdmUid.h"

#include <cctype>
#include <cstring>

RdmUid::RdmUid(const quint8* bytes)
{
    std::memcpy(m_bytes.data(), bytes, m_bytes.size());
}

RdmUid RdmUid::fromText(const QString& text, bool* ok)
{
    RdmUid uid;
    // Six digit pairs and five colons make 17; checking this first keeps every index below in
    // range.
    bool valid = text.size() == 17;
    for (int i = 0; valid && i < 6; ++i) {
        if (i > 0 && text.at(i * 3 - 1) != QLatin1Char(':')) {
            valid = false;
            break;
        }
        const QStringRef digits = text.midRef(i * 3, 2);
        bool digitsOk = false;
        const uint value = digits.toUInt(&digitsOk, 16);
        // toUInt takes a sign or blanks; a UID has two hexadecimal digits per byte.
        valid = digitsOk && std::isxdigit(uchar(digits.at(0).toLatin1())) && std::isxdigit(uchar(digits.at(1).toLatin1()));
        uid.m_bytes[size_t(i)] = quint8(value);
    }
    if (ok)
        *ok = valid;
    // Bytes read before a bad part are dropped, so no half-read UID gets out.
    return valid ? uid : RdmUid();
}

QString RdmUid::text() const
{
    static const char digits[] = "0123456789abcdef";
    // Prefilled with colons, so the loop writes only the digits.
    QString result(17, QLatin1Char(':'));
    for (int i = 0; i < 6; ++i) {
        result[i * 3] = QLatin1Char(digits[m_bytes[size_t(i)] >> 4]);
        result[i * 3 + 1] = QLatin1Char(digits[m_bytes[size_t(i)] & 0x0F]);
    }
    return result;
}
