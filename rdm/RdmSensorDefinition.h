/*
 * Carries the description of one sensor as plain values, filled in through setters after
 * construction. Only the model key and the sensor number are demanded up front; the rest starts
 * from defaults, so a reader can meet an object whose details have not been set yet.
 */
#pragma once

#include <QString>

// What SENSOR_DEFINITION told of one sensor of a device model; kept by the
// parameter catalogue under the model key and the sensor number.
class RdmSensorDefinition
{
public:
    // These two values identify the definition and have no setters, so an object filed under them
    // cannot drift away from its key.
    RdmSensorDefinition(quint64 modelKey, quint16 sensorNumber)
        : m_modelKey(modelKey), m_sensorNumber(sensorNumber)
    {
    }

    quint64 modelKey() const { return m_modelKey; }
    quint16 sensorNumber() const { return m_sensorNumber; }
    int type() const { return m_type; }
    int unit() const { return m_unit; }
    int prefix() const { return m_prefix; }
    qint16 rangeMin() const { return m_rangeMin; }
    qint16 rangeMax() const { return m_rangeMax; }
    qint16 normalMin() const { return m_normalMin; }
    qint16 normalMax() const { return m_normalMax; }
    quint8 recordedValueSupport() const { return m_recordedValueSupport; }
    QString description() const { return m_description; }

    void setType(int type) { m_type = type; }
    void setUnit(int unit) { m_unit = unit; }
    void setPrefix(int prefix) { m_prefix = prefix; }
    // Stored as given: no setter checks that a minimum lies below its maximum.
    void setRangeMin(qint16 value) { m_rangeMin = value; }
    void setRangeMax(qint16 value) { m_rangeMax = value; }
    void setNormalMin(qint16 value) { m_normalMin = value; }
    void setNormalMax(qint16 value) { m_normalMax = value; }
    void setRecordedValueSupport(quint8 value) { m_recordedValueSupport = value; }
    void setDescription(const QString& description) { m_description = description; }

private:
    quint64 m_modelKey;
    quint16 m_sensorNumber;
    // Holds until setType is called.
    int m_type = 0x7F; // E1.20 "other"
    int m_unit = 0;
    int m_prefix = 0;
    qint16 m_rangeMin = 0;
    qint16 m_rangeMax = 0;
    qint16 m_normalMin = 0;
    qint16 m_normalMax = 0;
    quint8 m_recordedValueSupport = 0;
    QString m_description;
};
