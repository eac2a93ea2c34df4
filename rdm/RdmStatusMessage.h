#pragma once

#include <QDateTime>
#include <QMetaType>

// One status message an RDM device reported, stamped when it arrived.
class RdmStatusMessage
{
public:
    // The time stamp is UTC when the "logInUTC" preference is on, else local time.
    RdmStatusMessage(quint16 subDevice, int type, quint16 messageId, qint16 dataValue1, qint16 dataValue2,
                     quint8 transactionNumber);

    quint16 subDevice() const { return m_subDevice; }
    int type() const { return m_type; }
    quint16 messageId() const { return m_messageId; }
    qint16 dataValue1() const { return m_dataValue1; }
    qint16 dataValue2() const { return m_dataValue2; }
    QDateTime dateTime() const { return m_dateTime; }
    quint8 transactionNumber() const { return m_transactionNumber; }

private:
    quint16 m_subDevice;
    int m_type;
    quint16 m_messageId;
    qint16 m_dataValue1;
    qint16 m_dataValue2;
    QDateTime m_dateTime;
    quint8 m_transactionNumber;
};
Q_DECLARE_METATYPE(RdmStatusMessage*)
