#pragma once

#include <QPointer>

class RdmDevice;

// One sensor that the snapshot reads: device, sub-device number, sensor number.
struct RdmPolledSensor
{
    QPointer<RdmDevice> device;
    quint16 subDevice = 0;
    quint8 sensor = 0;
};
