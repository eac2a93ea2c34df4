/*
 * Carries a device's PRESET_INFO answer as plain values: six support flags, a highest scene
 * number, and six ranges given as minimum and maximum. Whoever decodes the answer fills it through
 * the setters, and readers take it through the getters. The members do not influence one another,
 * so the setters can be called in any order. Nothing is compared or clamped: a minimum above its
 * maximum is stored as given. A fresh object reads as false and zero throughout, the same as an
 * answer full of zeros, so it cannot tell by itself whether an answer has arrived.
 */
#pragma once

#include <QtGlobal>

// The answer of PRESET_INFO, its fields in E1.37-1 order.
class RdmPresetInfo
{
public:
    bool levelFieldSupported() const { return m_levelFieldSupported; }
    bool presetSequenceSupported() const { return m_presetSequenceSupported; }
    bool splitTimesSupported() const { return m_splitTimesSupported; }
    bool failInfiniteDelaySupported() const { return m_failInfiniteDelaySupported; }
    bool failInfiniteHoldSupported() const { return m_failInfiniteHoldSupported; }
    bool startupInfiniteHoldSupported() const { return m_startupInfiniteHoldSupported; }
    // A plain number, not a count of scenes in use. Zero is also the value before any answer has
    // been stored.
    quint16 maxSceneNumber() const { return m_maxSceneNumber; }
    // The ranges come in pairs, and a reader needs both ends: with a stored minimum of 5 and
    // maximum of 600, a fade time of 700 is outside.
    quint16 minFadeTime() const { return m_minFadeTime; }
    quint16 maxFadeTime() const { return m_maxFadeTime; }
    quint16 minWaitTime() const { return m_minWaitTime; }
    quint16 maxWaitTime() const { return m_maxWaitTime; }
    quint16 minFailDelayTime() const { return m_minFailDelayTime; }
    quint16 maxFailDelayTime() const { return m_maxFailDelayTime; }
    quint16 minFailHoldTime() const { return m_minFailHoldTime; }
    quint16 maxFailHoldTime() const { return m_maxFailHoldTime; }
    quint16 minStartupDelayTime() const { return m_minStartupDelayTime; }
    quint16 maxStartupDelayTime() const { return m_maxStartupDelayTime; }
    quint16 minStartupHoldTime() const { return m_minStartupHoldTime; }
    quint16 maxStartupHoldTime() const { return m_maxStartupHoldTime; }

    // Each setter overwrites one member only, so refilling an existing object must set all of
    // them, or values of the earlier answer remain.
    void setLevelFieldSupported(bool value) { m_levelFieldSupported = value; }
    void setPresetSequenceSupported(bool value) { m_presetSequenceSupported = value; }
    void setSplitTimesSupported(bool value) { m_splitTimesSupported = value; }
    void setFailInfiniteDelaySupported(bool value) { m_failInfiniteDelaySupported = value; }
    void setFailInfiniteHoldSupported(bool value) { m_failInfiniteHoldSupported = value; }
    void setStartupInfiniteHoldSupported(bool value) { m_startupInfiniteHoldSupported = value; }
    void setMaxSceneNumber(quint16 value) { m_maxSceneNumber = value; }
    void setMinFadeTime(quint16 value) { m_minFadeTime = value; }
    void setMaxFadeTime(quint16 value) { m_maxFadeTime = value; }
    void setMinWaitTime(quint16 value) { m_minWaitTime = value; }
    void setMaxWaitTime(quint16 value) { m_maxWaitTime = value; }
    void setMinFailDelayTime(quint16 value) { m_minFailDelayTime = value; }
    void setMaxFailDelayTime(quint16 value) { m_maxFailDelayTime = value; }
    void setMinFailHoldTime(quint16 value) { m_minFailHoldTime = value; }
    void setMaxFailHoldTime(quint16 value) { m_maxFailHoldTime = value; }
    void setMinStartupDelayTime(quint16 value) { m_minStartupDelayTime = value; }
    void setMaxStartupDelayTime(quint16 value) { m_maxStartupDelayTime = value; }
    void setMinStartupHoldTime(quint16 value) { m_minStartupHoldTime = value; }
    void setMaxStartupHoldTime(quint16 value) { m_maxStartupHoldTime = value; }

private:
    // The initialisers matter because the class has no constructor of its own: without them a new
    // object would hold indeterminate values.
    bool m_levelFieldSupported = false;
    bool m_presetSequenceSupported = false;
    bool m_splitTimesSupported = false;
    bool m_failInfiniteDelaySupported = false;
    bool m_failInfiniteHoldSupported = false;
    bool m_startupInfiniteHoldSupported = false;
    quint16 m_maxSceneNumber = 0;
    quint16 m_minFadeTime = 0;
    quint16 m_maxFadeTime = 0;
    quint16 m_minWaitTime = 0;
    quint16 m_maxWaitTime = 0;
    quint16 m_minFailDelayTime = 0;
    quint16 m_maxFailDelayTime = 0;
    quint16 m_minFailHoldTime = 0;
    quint16 m_maxFailHoldTime = 0;
    quint16 m_minStartupDelayTime = 0;
    quint16 m_maxStartupDelayTime = 0;
    quint16 m_minStartupHoldTime = 0;
    quint16 m_maxStartupHoldTime = 0;
};
