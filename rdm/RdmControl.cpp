#include "RdmControl.h"

#include "RdmDeviceData.h"

#include <cstring>

RdmControl::RdmControl(NetworkDeviceData* networkDeviceData, RdmDeviceData* rdmDeviceData, QObject* parent)
    : QObject(parent), m_networkDeviceData(networkDeviceData), m_rdmDeviceData(rdmDeviceData)
{
}

void RdmControl::setControllerUid(const uchar* uid)
{
    std::memcpy(m_controllerUid, uid, sizeof m_controllerUid);
}

void RdmControl::processArtTodData(const ArtTodData&, const QHostAddress&, ushort) {}

void RdmControl::enableRdmTraffic(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    if (m_rdmDeviceData)
        m_rdmDeviceData->clearRequestTables();
    if (on)
        requestDefaultInfoAll();
}

void RdmControl::forceDiscovery()
{
    emit requestForceDiscovery();
}

void RdmControl::handleSettingsChanged() {}
