/*
 * Parses, formats and orders three-part versions; text that doesn't fit the pattern or the 16-bit
 * parts gives no value.
 */
#include "VersionNumber.h"

#include <QRegularExpression>

namespace {
const QRegularExpression& versionPattern()
{
    // Dots are literal: "2-3-7" or "12345" are not versions.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]+)\\.([0-9]+)\\.([0-9]+)\\n?\\z"));
    return pattern;
}
} // namespace

std::optional<VersionNumber> VersionNumber::fromString(const QString& text)
{
    const QRegularExpressionMatch match = versionPattern().match(text);
    if (!match.hasMatch() || match.lastCapturedIndex() != 3)
        return std::nullopt;
    quint16 parts[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const uint value = match.captured(i + 1).toUInt(&ok, 10);
        // "4294967296" overflows uint and clears ok; "65536" converts but fails the range test,
        // which keeps the cast below from wrapping it to 0.
        if (!ok || value > 0xFFFF)
            return std::nullopt;
        parts[i] = static_cast<quint16>(value);
    }
    return VersionNumber(parts[0], parts[1], parts[2]);
}

QString VersionNumber::toString() const
{
    return QStringLiteral("%1.%2.%3").arg(m_major).arg(m_minor).arg(m_patch);
}

// The first differing part decides: 2.10.0 >= 2.9.5 holds because 10 > 9, whatever the patches.
bool operator>=(const VersionNumber& a, const VersionNumber& b)
{
    if (a.m_major != b.m_major)
        return a.m_major > b.m_major;
    if (a.m_minor != b.m_minor)
        return a.m_minor > b.m_minor;
    return a.m_patch >= b.m_patch;
}
