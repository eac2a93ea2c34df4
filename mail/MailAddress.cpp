/*
 * Keeps the address as it was given and filters it only on request.
 */
#include "MailAddress.h"

MailAddress::MailAddress(const QString& address, const QString& name) : m_address(address), m_name(name) {}

QString MailAddress::cleanAddress() const
{
    QString clean;
    clean.reserve(m_address.size());
    for (const QChar c : m_address) {
        const ushort u = c.unicode();
        // Drops the Unicode line and paragraph separators too; "<a@b>" becomes "a@b".
        if (u < 0x20 || u == 0x7F || c == QLatin1Char('<') || c == QLatin1Char('>') || u == 0x2028 ||
            u == 0x2029)
            continue;
        clean.append(c);
    }
    return clean.trimmed();
}
