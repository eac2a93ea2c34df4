#pragma once

#include <QDateTime>
#include <QObject>

class RdmSensorDefinition;

// One sensor of an RDM sub-device: its last values, the alarm thresholds and
// the operator's poll and alarm choices.
class RdmSensor : public QObject
{
    Q_OBJECT
public:
    explicit RdmSensor(QObject* parent = nullptr);

    qint16 value() const { return m_value; }
    qint16 minValue() const { return m_minValue; }
    qint16 maxValue() const { return m_maxValue; }
    qint16 recordedValue() const { return m_recordedValue; }
    RdmSensorDefinition* definition() const { return m_definition; }
    qint16 minAlarm() const { return m_minAlarm; }
    qint16 maxAlarm() const { return m_maxAlarm; }
    quint8 poll() const { return m_poll; }
    quint8 udpAlarm() const { return m_udpAlarm; }
    quint8 mailAlarm() const { return m_mailAlarm; }
    quint8 updated() const { return m_updated; }
    // When the last SENSOR_VALUE answer came in; invalid while none has in this run.
    QDateTime readAt() const { return m_readAt; }
    // Whether the operator chose a threshold; until then each value answer
    // carries the detected extremes into it.
    bool minAlarmSet() const { return m_minAlarmSet; }
    bool maxAlarmSet() const { return m_maxAlarmSet; }

    // A SENSOR_VALUE answer.
    void update(qint16 value, qint16 lowest, qint16 highest, qint16 recorded);
    // Values read back from a project: a threshold that differs from its
    // extreme was the operator's choice and stays it.
    void restore(qint16 value, qint16 lowest, qint16 highest, qint16 recorded, qint16 minAlarm,
                 qint16 maxAlarm);

    // These setters emit nothing.
    void setMinAlarm(qint16 value);
    void setMaxAlarm(qint16 value);
    void setPoll(quint8 on) { m_poll = on; }
    void setUdpAlarm(quint8 on) { m_udpAlarm = on; }
    void setMailAlarm(quint8 on) { m_mailAlarm = on; }
    void setUpdated(bool updated) { m_updated = updated ? 1 : 0; }
    void setDefinition(RdmSensorDefinition* definition) { m_definition = definition; }

signals:
    void sensorUpdated(RdmSensor* sensor);

private:
    qint16 m_value = 0;
    qint16 m_minValue = 0;
    qint16 m_maxValue = 0;
    qint16 m_recordedValue = 0;
    RdmSensorDefinition* m_definition = nullptr;
    qint16 m_minAlarm = 0;
    qint16 m_maxAlarm = 0;
    quint8 m_poll = 0;
    quint8 m_udpAlarm = 0;
    quint8 m_mailAlarm = 0;
    quint8 m_updated = 0;
    bool m_minAlarmSet = false;
    bool m_maxAlarmSet = false;
    QDateTime m_readAt;
};
