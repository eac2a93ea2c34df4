/*
 * Keeps the state of one endpoint and tells listeners, by endpoint id, when it changes. Most
 * setters go through one helper that stays silent when the value is the same, so repeated answers
 * from a device cause no needless updates. The responder list and its count are changed together,
 * while the start-code filter is stored without a signal.
 */
#include "RdmEndpointInfo.h"

#include "RdmDevice.h"

RdmEndpointInfo::RdmEndpointInfo(quint16 id, RdmDevice* device, RdmSubDevice* subDevice, QObject* parent)
    : QObject(parent), m_id(id), m_startCodeFilterDescr(StartCodeFilterBytes, '\0'), m_device(device),
      m_subDevice(subDevice)
{
    setObjectName(QStringLiteral("RdmEndpointInfo"));
}

RdmDevice* RdmEndpointInfo::parentDevice() const
{
    return m_parentDevice;
}

RdmDevice* RdmEndpointInfo::device() const
{
    return m_device;
}

RdmSubDevice* RdmEndpointInfo::subDevice() const
{
    return m_subDevice;
}

// Stores before emitting, so a directly connected slot that calls the getters sees the new value.
// The signal carries only the id; listeners must read back what changed.
template <typename T> void RdmEndpointInfo::change(T& field, const T& value)
{
    if (field == value)
        return;
    field = value;
    emit endpointUpdated(m_id);
}

void RdmEndpointInfo::setActiveTiming(quint8 timing)
{
    change(m_activeTiming, timing);
}

void RdmEndpointInfo::setTimingCount(quint8 count)
{
    change(m_timingCount, count);
}

void RdmEndpointInfo::setBackgroundDisc(bool on)
{
    change(m_backgroundDisc, on);
}

void RdmEndpointInfo::setBackgroundDiscSupported(bool supported)
{
    change(m_backgroundDiscSupported, supported);
}

void RdmEndpointInfo::setDiscoveryState(int state)
{
    change(m_discoveryState, state);
}

void RdmEndpointInfo::setIdentify(bool on)
{
    change(m_identify, on);
}

void RdmEndpointInfo::setLabel(const QString& label)
{
    change(m_label, label);
}

void RdmEndpointInfo::setMode(int mode)
{
    change(m_mode, mode);
}

void RdmEndpointInfo::setPhysical(bool physical)
{
    change(m_physical, physical);
}

void RdmEndpointInfo::setFilterEnabled(bool enabled)
{
    change(m_filterEnabled, enabled);
}

void RdmEndpointInfo::setUniverse(quint16 universe)
{
    change(m_universe, universe);
}

void RdmEndpointInfo::setStartCodeFilterDescr(const QByteArray& bits)
{
    // Cut first, then pad: 40 bytes become 32 with nothing appended, and 5 bytes get 27 zeros. The
    // cut also keeps the padding length from going negative.
    m_startCodeFilterDescr = bits.left(StartCodeFilterBytes);
    m_startCodeFilterDescr.append(QByteArray(StartCodeFilterBytes - m_startCodeFilterDescr.size(), '\0'));
}

void RdmEndpointInfo::addDevice(const QString& uidText)
{
    if (m_devices.contains(uidText))
        return;
    m_devices.append(uidText);
    ++m_devCount;
    emit endpointUpdated(m_id);
}

void RdmEndpointInfo::clearDevices()
{
    m_devices.clear();
    m_devCount = 0;
    // Emitted even if the list was already empty.
    emit endpointUpdated(m_id);
}

void RdmEndpointInfo::setParentDevice(RdmDevice* device)
{
    // Null is ignored, so a known parent can be replaced but not cleared through this call.
    if (device && device != m_parentDevice)
        m_parentDevice = device;
}
