/*
 * Records one status message and stamps it at construction, in the time zone the preferences ask
 * for.
 */
#include "RdmStatusMessage.h"

#include "Preferences.h"

RdmStatusMessage::RdmStatusMessage(quint16 subDevice, int type, quint16 messageId, qint16 dataValue1,
                                   qint16 dataValue2, quint8 transactionNumber)
    : m_subDevice(subDevice), m_type(type), m_messageId(messageId), m_dataValue1(dataValue1),
      m_dataValue2(dataValue2), m_transactionNumber(transactionNumber)
{
    const bool utc =
        Preferences::instance()
            ->getPref(QStringLiteral("Rdm"), QStringLiteral("RdmLogPref"), QStringLiteral("logInUTC"))
            .toBool();
    // At two hours ahead of UTC, 14:00 local is stored as 12:00 UTC.
    m_dateTime = utc ? QDateTime::currentDateTimeUtc() : QDateTime::currentDateTime();
}
