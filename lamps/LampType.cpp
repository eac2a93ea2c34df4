#include "LampType.h"

QString LampType::channelName(unsigned channel) const
{
    const auto it = m_channelNames.constFind(channel);
    return it == m_channelNames.constEnd() ? QStringLiteral("Invalid chnl") : it.value();
}
