/*
 * Judges text while it is typed, as free text, length-limited text or a number. Numbers may be
 * decimal, hexadecimal or binary, and all three end in checkRange, which tests the value against
 * the type's width and then the allowed limits. Intermediate is returned for text that more typing
 * could still complete.
 */
#include "RdmValueValidator.h"

#include <QRegularExpression>

#include <limits>

RdmValueValidator::RdmValueValidator(QObject* parent) : QValidator(parent) {}

QValidator::State RdmValueValidator::validate(QString& input, int&) const
{
    if (input.isEmpty())
        return Intermediate;
    switch (m_mode) {
    case AnyMode:
        return Acceptable;
    case TextMode:
        // The limit counts UTF-8 bytes, not characters: "é" takes two.
        return input.toUtf8().size() > m_maxLength ? Invalid : Acceptable;
    case NumberMode:
        return validateNumber(input);
    default:
        return Invalid;
    }
}

QValidator::State RdmValueValidator::validateNumber(const QString& text) const
{
    if (m_top < m_bottom)
        return Invalid;
    // The prefixed forms carry no sign, so they are tried only when the range reaches 0 or above.
    if (m_top >= 0) {
        if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
            if (!text.startsWith(QLatin1String("0x")))
                return Invalid;
            if (text.size() == 2)
                return Intermediate;
            // Two digits per byte: width 2 allows up to 0xffff. Only lower-case digits match.
            const QRegularExpression digits(
                QRegularExpression::anchoredPattern(QStringLiteral("0x[\\da-f]{1,%1}").arg(2 * m_width)));
            if (!digits.match(text).hasMatch())
                return Invalid;
            bool ok = false;
            const qint64 value = text.mid(2).toLongLong(&ok, 16);
            return ok ? checkRange(value) : Invalid;
        }
        if (text.startsWith(QLatin1String("0b"), Qt::CaseInsensitive)) {
            if (!text.startsWith(QLatin1String("0b")))
                return Invalid;
            if (text.size() == 2)
                return Intermediate;
            const QRegularExpression digits(
                QRegularExpression::anchoredPattern(QStringLiteral("0b[0-1]{1,%1}").arg(8 * m_width)));
            if (!digits.match(text).hasMatch())
                return Invalid;
            qint64 value = 0;
            for (int i = 2; i < text.size(); ++i) {
                value = value * 2 + (text.at(i) == QLatin1Char('1') ? 1 : 0);
                // Stops before the 64-bit sum could overflow on a long run of digits.
                if (value > std::numeric_limits<quint32>::max())
                    return Invalid;
            }
            return checkRange(value);
        }
    }
    if (text == QLatin1String("-"))
        return m_signed ? Intermediate : Invalid;
    if (text.startsWith(QLatin1Char('-')) && !m_signed)
        return Invalid;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? checkRange(value) : Invalid;
}

qint64 RdmValueValidator::typeMinimum() const
{
    if (!m_signed)
        return 0;
    return m_width >= 4 ? std::numeric_limits<qint32>::min() : m_width == 2 ? -32768 : -128;
}

qint64 RdmValueValidator::typeMaximum() const
{
    if (m_signed)
        return m_width >= 4 ? std::numeric_limits<qint32>::max() : m_width == 2 ? 32767 : 127;
    return m_width >= 4 ? qint64(std::numeric_limits<quint32>::max()) : m_width == 2 ? 65535 : 255;
}

// For signed types of width 2, 0xffff is 65535 and is refused, not read as -1.
QValidator::State RdmValueValidator::checkRange(qint64 value) const
{
    // Sent in the width of the type, a wider number would lose its high bits.
    if (value < typeMinimum() || value > typeMaximum())
        return Invalid;
    if (!m_signed) {
        if (m_top < 0 || value < 0 || value > m_top)
            return Invalid;
        // With limits 10 to 200, "1" is Intermediate because it can still grow to 15; 201 can only
        // get larger and is Invalid.
        return value < m_bottom ? Intermediate : Acceptable;
    }
    // More digits move a negative number down: with limits -20 to -10, "-1" lies above the top but
    // can still become "-15".
    if (value > m_top)
        return m_top <= 0 ? Intermediate : Invalid;
    // Likewise a positive bottom can be reached by typing on, while a value below a negative
    // bottom only moves further away.
    if (value < m_bottom)
        return m_bottom >= 0 ? Intermediate : Invalid;
    return Acceptable;
}
