/*
 * Keeps a sensor's readings and lets each alarm threshold follow its detected extreme until one is
 * chosen; update, restore and the setters share the two flags that decide this.
 */
#include "RdmSensor.h"

RdmSensor::RdmSensor(QObject* parent) : QObject(parent) {}

void RdmSensor::update(qint16 value, qint16 lowest, qint16 highest, qint16 recorded)
{
    m_value = value;
    if (!m_maxAlarmSet)
        m_maxAlarm = highest;
    m_recordedValue = recorded;
    m_updated = 1;
    m_minValue = lowest;
    if (!m_minAlarmSet)
        m_minAlarm = lowest;
    m_maxValue = highest;
    m_readAt = QDateTime::currentDateTime();
    // Emitted last, so that slots read the complete new state.
    emit sensorUpdated(this);
}

void RdmSensor::restore(qint16 value, qint16 lowest, qint16 highest, qint16 recorded, qint16 minAlarm,
                        qint16 maxAlarm)
{
    m_value = value;
    m_minValue = lowest;
    m_maxValue = highest;
    m_recordedValue = recorded;
    m_updated = 1;
    m_minAlarm = minAlarm;
    m_maxAlarm = maxAlarm;
    // With lowest 10, a minAlarm of 10 keeps following, while 12 stays fixed.
    m_minAlarmSet = minAlarm != lowest;
    m_maxAlarmSet = maxAlarm != highest;
}

void RdmSensor::setMinAlarm(qint16 value)
{
    m_minAlarm = value;
    m_minAlarmSet = true;
}

void RdmSensor::setMaxAlarm(qint16 value)
{
    m_maxAlarm = value;
    m_maxAlarmSet = true;
}
