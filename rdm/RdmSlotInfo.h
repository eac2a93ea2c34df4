#pragma once

#include <QString>

// One slot of a personality as SLOT_INFO, SLOT_DESCRIPTION and
// DEFAULT_SLOT_VALUE describe it; kept by the parameter catalogue.
class RdmSlotInfo
{
public:
    RdmSlotInfo(int slotType, int slotLabelId) : m_slotType(slotType), m_slotLabelId(slotLabelId) {}

    int slotType() const { return m_slotType; }
    int slotLabelId() const { return m_slotLabelId; }
    QString description() const { return m_description; }
    quint8 defaultValue() const { return m_defaultValue; }

    void setDescription(const QString& description) { m_description = description; }
    void setDefaultValue(quint8 value) { m_defaultValue = value; }

private:
    int m_slotType;
    int m_slotLabelId;
    QString m_description;
    quint8 m_defaultValue = 0;
};
