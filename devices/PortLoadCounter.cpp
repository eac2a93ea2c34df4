/*
 * Turns successive counter samples into rates by comparing each with the stored previous one, and
 * writes rates as short texts.
 */
#include "PortLoadCounter.h"

#include <limits>

namespace {
// Bits per second of a byte count over a span in milliseconds, kept within the signed 32-bit range
// the bars and texts take; 128-bit arithmetic so a large count cannot wrap.
qint32 rate(quint64 bytes, quint64 spanMs)
{
    // Bytes times 8 bits times 1000 ms: 1250000 bytes in 1000 ms give 10000000 bits per second.
    // The span must not be zero.
    const unsigned __int128 bits = static_cast<unsigned __int128>(bytes) * 8000u / spanMs;
    const auto limit = static_cast<unsigned __int128>(std::numeric_limits<qint32>::max());
    return static_cast<qint32>(bits > limit ? limit : bits);
}
} // namespace

PortLoadCounter::Update PortLoadCounter::update(quint64 rx, quint64 tx, quint64 dropped, quint64 time)
{
    Update result;
    const bool wentBack = time < m_previousTime || rx < m_previousRx || tx < m_previousTx;
    // A previous time of zero stands for no sample yet.
    if (m_previousTime != 0 && !wentBack) {
        // Hundredths of a second become milliseconds. Two samples with the same time give no
        // rates, which avoids a division by zero.
        const quint64 span = (time - m_previousTime) * 10;
        if (span != 0) {
            result.hasRates = true;
            result.rxRate = rate(rx - m_previousRx, span);
            result.txRate = rate(tx - m_previousTx, span);
        }
        if (dropped != m_shownDropped) {
            m_shownDropped = dropped;
            result.droppedChanged = true;
        }
    }
    result.dropped = m_shownDropped;
    m_previousRx = rx;
    m_previousTx = tx;
    m_previousTime = time;
    return result;
}

QString PortLoadCounter::formatRate(qint32 rate)
{
    static const char* const units[] = {"bits", "Kb", "Mb", "Gb", "Tb"};
    if (rate < 1024)
        return QStringLiteral("%1 %2").arg(rate).arg(QLatin1String(units[0]));
    auto value = static_cast<quint32>(rate);
    int divisions = 0;
    // Whole divisions drop the remainder: 1500000 becomes 1464, then 1, and reads "1 Mb".
    while (value >= 1024) {
        value /= 1024;
        ++divisions;
    }
    const QString unit = divisions < 5 ? QLatin1String(units[divisions]) : QString();
    return QStringLiteral("%1 %2").arg(value).arg(unit);
}
