/*
 * Works on the lengths, limits and comparison of one parameter description. The limits are stored
 * as signed 32-bit values and interpreted on reading, so a change of data type also changes what
 * minimum() and maximum() return.
 */
#include "RdmParamDescription.h"

#include <QDebug>

#include <algorithm>

quint8 RdmParamDescription::maxPdl() const
{
    return std::max({m_getPdl, m_getReturnPdl, m_setPdl, m_setReturnPdl});
}

qint64 RdmParamDescription::limit(int raw) const
{
    switch (m_dataType) {
    case 1: // bit field
    case 3: // unsigned byte
    case 5: // unsigned word
    case 7: // unsigned double word
        // The step through quint32 drops the sign before widening: a stored -1 becomes 4294967295,
        // where a direct cast would keep -1.
        return qint64(quint32(raw));
    default:
        return raw;
    }
}

void RdmParamDescription::setPdlSize(quint8 size)
{
    // The lengths of the GET request and the SET response stay as they are.
    m_getReturnPdl = size;
    m_setPdl = size;
}

// A new field has to be added by hand here and in debugDump.
bool RdmParamDescription::operator==(const RdmParamDescription& other) const
{
    return m_pid == other.m_pid && m_getPdl == other.m_getPdl && m_getReturnPdl == other.m_getReturnPdl &&
           m_setPdl == other.m_setPdl && m_setReturnPdl == other.m_setReturnPdl &&
           m_varSetPdlId == other.m_varSetPdlId && m_varGetPdlId == other.m_varGetPdlId &&
           m_dataType == other.m_dataType && m_cmdClass == other.m_cmdClass && m_type == other.m_type &&
           m_unit == other.m_unit && m_prefix == other.m_prefix && m_min == other.m_min &&
           m_max == other.m_max && m_default == other.m_default && m_descr == other.m_descr;
}

void RdmParamDescription::debugDump() const
{
    // quint8 would print as a character.
    qDebug().nospace() << "PID: " << m_pid << " PDL: " << int(m_getPdl) << '/' << int(m_getReturnPdl) << '/'
                       << int(m_setPdl) << '/' << int(m_setReturnPdl) << " Data type: " << m_dataType
                       << " Cmd class: " << m_cmdClass << " Type: " << m_type << " Unit: " << m_unit
                       << " Prefix " << m_prefix << " Min: " << m_min << " Max: " << m_max
                       << " Default: " << m_default << " Description: " << m_descr;
}
