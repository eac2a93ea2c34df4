#pragma once

#include <QString>
#include <QtGlobal>

// One DMX channel of a fixture part: its number within the part, which byte of its logical
// channel's value it carries, and the label of the DMX slot it is patched to.
struct DmxChannel
{
    int channelNo = 0;
    quint32 byteIndex = 0;
    QString semantic;
};
