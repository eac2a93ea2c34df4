#pragma once

#include <QString>

// What PARAMETER_DESCRIPTION (or a custom parameter file) tells of one
// manufacturer-specific parameter of a device model; kept by the catalogue.
// The four data lengths are named after the request they belong to:
// getPdl/getReturnPdl for GET data and GET response, setPdl/setReturnPdl for
// SET data and SET response.
class RdmParamDescription
{
public:
    explicit RdmParamDescription(quint16 pid = 0) : m_pid(pid) {}

    quint16 pid() const { return m_pid; }
    quint8 getPdl() const { return m_getPdl; }
    quint8 getReturnPdl() const { return m_getReturnPdl; }
    quint8 setPdl() const { return m_setPdl; }
    quint8 setReturnPdl() const { return m_setReturnPdl; }
    quint8 varSetPdlId() const { return m_varSetPdlId; }
    quint8 varGetPdlId() const { return m_varGetPdlId; }
    int dataType() const { return m_dataType; }
    int cmdClass() const { return m_cmdClass; }
    int type() const { return m_type; }
    int unit() const { return m_unit; }
    int prefix() const { return m_prefix; }
    int min() const { return m_min; }
    int max() const { return m_max; }
    int defaultValue() const { return m_default; }
    // The limits as numbers of the data type: the 32 bits of an unsigned type (bit field,
    // unsigned byte, word and double word) read as unsigned, those of the others as signed.
    qint64 minimum() const { return limit(m_min); }
    qint64 maximum() const { return limit(m_max); }
    QString descr() const { return m_descr; }
    // The largest of the four data lengths.
    quint8 maxPdl() const;

    void setPid(quint16 pid) { m_pid = pid; }
    void setGetPdlSize(quint8 size) { m_getPdl = size; }
    void setGetReturnPdlSize(quint8 size) { m_getReturnPdl = size; }
    void setSetPdlSize(quint8 size) { m_setPdl = size; }
    void setSetReturnPdlSize(quint8 size) { m_setReturnPdl = size; }
    // The PDL size of a PARAMETER_DESCRIPTION answer: what a GET returns and a
    // SET carries.
    void setPdlSize(quint8 size);
    void setVarSetPdlId(quint8 index) { m_varSetPdlId = index; }
    void setVarGetPdlId(quint8 index) { m_varGetPdlId = index; }
    void setDataType(int value) { m_dataType = value; }
    void setCmdClass(int value) { m_cmdClass = value; }
    void setType(int value) { m_type = value; }
    void setUnit(int value) { m_unit = value; }
    void setPrefix(int value) { m_prefix = value; }
    void setMin(int value) { m_min = value; }
    void setMax(int value) { m_max = value; }
    void setDefaultValue(int value) { m_default = value; }
    void setDescr(const QString& descr) { m_descr = descr; }

    // Writes every field to the debug log.
    void debugDump() const;

    // Every field alike.
    bool operator==(const RdmParamDescription& other) const;
    bool operator!=(const RdmParamDescription& other) const { return !(*this == other); }

private:
    qint64 limit(int raw) const;

    quint16 m_pid;
    quint8 m_getPdl = 0;
    quint8 m_getReturnPdl = 0;
    quint8 m_setPdl = 0;
    quint8 m_setReturnPdl = 0;
    quint8 m_varSetPdlId = 0;
    quint8 m_varGetPdlId = 0;
    int m_dataType = 0;
    int m_cmdClass = 0;
    int m_type = 0x7F;
    int m_unit = 0;
    int m_prefix = 0;
    int m_min = 0;
    int m_max = 0;
    int m_default = 0;
    QString m_descr;
};
