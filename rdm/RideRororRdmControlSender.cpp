/*
 * Translates each upgrade request into one RdmControl call for sub-device 0. The last argument
 * picks the place in the controller's queue: true on the five SET calls, false on the closing
 * device information request, which so waits behind what is already filed. The controller is used
 * without a null check, so it must be valid and outlive this object.
 */
#include "RideRororRdmControlSender.h"

#include "RdmControl.h"

RideRororRdmControlSender::RideRororRdmControlSender(RdmControl* control) : m_control(control) {}

void RideRororRdmControlSender::sendStartProcedure(quint8 imageType, quint32 imageLength, RdmDevice* device)
{
    m_control->rdmSetRideRororUpgradeStartProcedure(imageType, imageLength, device, 0, true);
}

void RideRororRdmControlSender::sendData(quint8 imageType, quint32 offset, const QByteArray& block,
                                         RdmDevice* device)
{
    m_control->rdmSetRideRororUpgradeData(imageType, offset, block, device, 0, true);
}

void RideRororRdmControlSender::sendChecksum(quint8 imageType, quint16 crc, RdmDevice* device)
{
    m_control->rdmSetRideRororUpgradeChecksum(imageType, crc, device, 0, true);
}

void RideRororRdmControlSender::sendApply(quint8 imageType, RdmDevice* device)
{
    m_control->rdmSetRideRororUpgradeApply(imageType, device, 0, true);
}

void RideRororRdmControlSender::sendFactoryDefaults(RdmDevice* device)
{
    m_control->rdmSetFactDef(device, 0, true);
}

void RideRororRdmControlSender::requestDeviceInfo(RdmDevice* device)
{
    m_control->rdmGetDeviceInfo(device, 0, false);
}
