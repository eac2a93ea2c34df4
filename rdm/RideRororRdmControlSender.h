#pragma once

#include "RideRororUpgradeSender.h"

class RdmControl;

// Files the splitter upgrade's requests through the RDM controller's request slots: the upgrade's
// own SET requests ahead of the queue, the closing DEVICE_INFO at its end.
class RideRororRdmControlSender : public RideRororUpgradeSender
{
public:
    explicit RideRororRdmControlSender(RdmControl* control);

    void sendStartProcedure(quint8 imageType, quint32 imageLength, RdmDevice* device) override;
    void sendData(quint8 imageType, quint32 offset, const QByteArray& block, RdmDevice* device) override;
    void sendChecksum(quint8 imageType, quint16 crc, RdmDevice* device) override;
    void sendApply(quint8 imageType, RdmDevice* device) override;
    void sendFactoryDefaults(RdmDevice* device) override;
    void requestDeviceInfo(RdmDevice* device) override;

private:
    RdmControl* m_control;
};
