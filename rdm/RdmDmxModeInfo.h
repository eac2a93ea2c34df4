#pragma once

#include <QtGlobal>

// The answer of DMX_FAIL_MODE or DMX_STARTUP_MODE: scene, delay and hold time
// (tenths of a second, 0xFFFF infinite) and level (0-255).
class RdmDmxModeInfo
{
public:
    quint16 scene() const { return m_scene; }
    quint16 delay() const { return m_delay; }
    quint16 hold() const { return m_hold; }
    quint16 level() const { return m_level; }

    void setScene(quint16 value) { m_scene = value; }
    void setDelay(quint16 value) { m_delay = value; }
    void setHold(quint16 value) { m_hold = value; }
    void setLevel(quint16 value) { m_level = value; }

private:
    quint16 m_scene = 0;
    quint16 m_delay = 0;
    quint16 m_hold = 0;
    quint16 m_level = 0;
};
