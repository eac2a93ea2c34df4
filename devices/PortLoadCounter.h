#pragma once

#include <QString>
#include <QtGlobal>

// The load of one switch port from two samples of its byte counters: receive and transmit rates and
// the dropped-frame count to show.
class PortLoadCounter
{
public:
    struct Update
    {
        bool hasRates = false;
        // Bits per second, within 0 … 2^31 − 1.
        qint32 rxRate = 0;
        qint32 txRate = 0;
        bool droppedChanged = false;
        quint64 dropped = 0;
    };

    // Takes a sample (counters in bytes, time in hundredths of a second) and says what changed. The
    // first sample, and one whose counters or time went backwards (a restarted switch), only records
    // the values.
    Update update(quint64 rx, quint64 tx, quint64 dropped, quint64 time);

    // "<number> <unit>" with the unit "bits", "Kb", "Mb", "Gb" or "Tb" (1024 steps).
    static QString formatRate(qint32 rate);

private:
    quint64 m_shownDropped = 0;
    quint64 m_previousRx = 0;
    quint64 m_previousTx = 0;
    quint64 m_previousTime = 0;
};
