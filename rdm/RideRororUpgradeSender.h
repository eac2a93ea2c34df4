#pragma once

#include <QByteArray>
#include <QtGlobal>

class RdmDevice;

// What the splitter firmware upgrade asks of the RDM controller: each call files one request to
// one device, sub-device 0.
class RideRororUpgradeSender
{
public:
    virtual ~RideRororUpgradeSender() = default;

    virtual void sendStartProcedure(quint8 imageType, quint32 imageLength, RdmDevice* device) = 0;
    virtual void sendData(quint8 imageType, quint32 offset, const QByteArray& block, RdmDevice* device) = 0;
    virtual void sendChecksum(quint8 imageType, quint16 crc, RdmDevice* device) = 0;
    virtual void sendApply(quint8 imageType, RdmDevice* device) = 0;
    virtual void sendFactoryDefaults(RdmDevice* device) = 0;
    virtual void requestDeviceInfo(RdmDevice* device) = 0;
};
