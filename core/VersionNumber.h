#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// A three-part program or library version (major.minor.patch), parsed from and
// formatted to text and compared part by part.
class VersionNumber
{
public:
    constexpr VersionNumber() = default;
    constexpr VersionNumber(quint16 majorPart, quint16 minorPart, quint16 patchPart)
        : m_major(majorPart), m_minor(minorPart), m_patch(patchPart)
    {
    }

    // Accepts "2.3.7": three decimal numbers of 0..65535 separated by dots, with
    // at most one trailing newline. Anything else has no value.
    static std::optional<VersionNumber> fromString(const QString& text);
    QString toString() const;

    quint16 majorNumber() const { return m_major; }
    quint16 minorNumber() const { return m_minor; }
    quint16 patchNumber() const { return m_patch; }

    friend bool operator==(const VersionNumber& a, const VersionNumber& b)
    {
        return a.m_major == b.m_major && a.m_minor == b.m_minor && a.m_patch == b.m_patch;
    }
    friend bool operator>=(const VersionNumber& a, const VersionNumber& b);

private:
    quint16 m_major = 1;
    quint16 m_minor = 0;
    quint16 m_patch = 0;
};

// The version used where none could be read.
inline constexpr VersionNumber defaultVersionNumber{1, 0, 0};
