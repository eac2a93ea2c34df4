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
        return qint64(quint32(raw));
    default:
        return raw;
    }
}

void RdmParamDescription::setPdlSize(quint8 size)
{
    m_getReturnPdl = size;
    m_setPdl = size;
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
