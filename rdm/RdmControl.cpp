#include "RdmControl.h"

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

void RdmControl::processUdpRdmMsg(const QStringList&, const QHostAddress&) {}

void RdmControl::handleSettingsChanged() {}
