#pragma once

#include <QtGlobal>

class LampType;

// One patched DMX slot: where it is and which fixture channel it carries.
struct LampPatchChannel
{
    quint64 universeKey = 0;
    quint16 dmxAddress = 0;
    quint32 channelNo = 0; // the fixture channel number within the lamp type
    const LampType* lampType = nullptr;
    int lampDeviceId = 0; // 0: none
};
