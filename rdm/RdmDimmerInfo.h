/*
 * Keeps two sets of values per sub-device: those last stored as current, and those last requested
 * by a SET. Nothing here moves a value from one set to the other; the caller stores the request,
 * waits for the answer, then calls the matching plain setter. Setters neither check a value
 * against the stored limits nor signal a change, so range checks and display updates are the
 * caller's work.
 */
#pragma once

#include <QtGlobal>

// The answers of DIMMER_INFO, CURVE, MINIMUM_LEVEL and MAXIMUM_LEVEL of one
// sub-device, with the values of the last SETs that wait for acknowledgement.
class RdmDimmerInfo
{
public:
    quint16 minLvlLowLim() const { return m_minLvlLowLim; }
    quint16 minLvlUpLim() const { return m_minLvlUpLim; }
    quint16 maxLvlLowLim() const { return m_maxLvlLowLim; }
    quint16 maxLvlUpLim() const { return m_maxLvlUpLim; }
    quint8 levelResolution() const { return m_levelResolution; }
    quint8 minLvlSplitSup() const { return m_minLvlSplitSup; }
    quint8 curveId() const { return m_curveId; }
    quint16 minLevelIncreasing() const { return m_minLevelIncreasing; }
    quint16 minLevelDecreasing() const { return m_minLevelDecreasing; }
    quint8 onBelowMin() const { return m_onBelowMin; }
    quint16 maxLevel() const { return m_maxLevel; }

    // The limits are only stored. Changing them leaves levels already held as they are, even if
    // those now lie outside the new range.
    void setMinLvlLowLim(quint16 value) { m_minLvlLowLim = value; }
    void setMinLvlUpLim(quint16 value) { m_minLvlUpLim = value; }
    void setMaxLvlLowLim(quint16 value) { m_maxLvlLowLim = value; }
    void setMaxLvlUpLim(quint16 value) { m_maxLvlUpLim = value; }
    void setLevelResolution(quint8 value) { m_levelResolution = value; }
    void setMinLvlSplitSup(quint8 value) { m_minLvlSplitSup = value; }
    void setCurveId(quint8 value) { m_curveId = value; }
    void setMinLevelIncreasing(quint16 value) { m_minLevelIncreasing = value; }
    void setMinLevelDecreasing(quint16 value) { m_minLevelDecreasing = value; }
    void setOnBelowMin(quint8 value) { m_onBelowMin = value; }
    void setMaxLevel(quint16 value) { m_maxLevel = value; }

    quint8 requestedCurveId() const { return m_requestedCurveId; }
    quint16 requestedMinLevelIncreasing() const { return m_requestedMinLevelIncreasing; }
    quint16 requestedMinLevelDecreasing() const { return m_requestedMinLevelDecreasing; }
    quint8 requestedOnBelowMin() const { return m_requestedOnBelowMin; }
    quint16 requestedMaxLevel() const { return m_requestedMaxLevel; }

    // A request leaves the current value alone: with a current maximum level of 100,
    // setRequestedMaxLevel(200) makes requestedMaxLevel() return 200 while maxLevel() still
    // returns 100 until setMaxLevel(200) is called.
    void setRequestedCurveId(quint8 value) { m_requestedCurveId = value; }
    void setRequestedMinLevelIncreasing(quint16 value) { m_requestedMinLevelIncreasing = value; }
    void setRequestedMinLevelDecreasing(quint16 value) { m_requestedMinLevelDecreasing = value; }
    void setRequestedOnBelowMin(quint8 value) { m_requestedOnBelowMin = value; }
    void setRequestedMaxLevel(quint16 value) { m_requestedMaxLevel = value; }
    // A MINIMUM_LEVEL SET waits for its acknowledgement, which commits all three requested values.
    bool minLevelPending() const { return m_minLevelPending; }
    // Changes the flag alone; the three requested values stay stored when it is cleared, so they
    // can be read before or after. Curve and maximum level requests have no such flag.
    void setMinLevelPending(bool pending) { m_minLevelPending = pending; }

private:
    quint16 m_minLvlLowLim = 0;
    quint16 m_minLvlUpLim = 0;
    // Until limits are stored, both ends of the maximum level range are 65535, whereas both ends
    // of the minimum level range are 0.
    quint16 m_maxLvlLowLim = 0xFFFF;
    quint16 m_maxLvlUpLim = 0xFFFF;
    quint8 m_levelResolution = 0;
    quint8 m_minLvlSplitSup = 0;
    quint8 m_curveId = 0;
    quint16 m_minLevelIncreasing = 0;
    quint16 m_minLevelDecreasing = 0;
    quint8 m_onBelowMin = 0;
    quint16 m_maxLevel = 0;

    quint8 m_requestedCurveId = 0;
    quint16 m_requestedMinLevelIncreasing = 0;
    quint16 m_requestedMinLevelDecreasing = 0;
    quint8 m_requestedOnBelowMin = 0;
    quint16 m_requestedMaxLevel = 0;
    bool m_minLevelPending = false;
};
