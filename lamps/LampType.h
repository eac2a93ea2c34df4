#pragma once

#include <QHash>
#include <QString>

// One fixture type of the show: its name and the names of its channels.
class LampType
{
public:
    LampType() = default;

    void setChannelName(unsigned channel, const QString& name) { m_channelNames.insert(channel, name); }
    // The name of the type's channel with that number, or "Invalid chnl".
    QString channelName(unsigned channel) const;

private:
    QHash<unsigned, QString> m_channelNames;
};
