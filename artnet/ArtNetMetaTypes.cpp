#include "ArtNetMetaTypes.h"

#include <QHostAddress>
#include <QMetaType>

namespace {
void registerOnce()
{
    qRegisterMetaType<ArtPoll>("ArtPoll");
    qRegisterMetaType<ArtPollReply>("ArtPollReply");
    qRegisterMetaType<ArtCommand>("ArtCommand");
    qRegisterMetaType<ArtDmx>("ArtDmx");
    qRegisterMetaType<ArtSync>("ArtSync");
    qRegisterMetaType<ArtAddress>("ArtAddress");
    qRegisterMetaType<ArtTodRequest>("ArtTodRequest");
    qRegisterMetaType<ArtTodData>("ArtTodData");
    qRegisterMetaType<ArtTodControl>("ArtTodControl");
    qRegisterMetaType<ArtRdm>("ArtRdm");
    qRegisterMetaType<ArtTimeCode>("ArtTimeCode");
    qRegisterMetaType<QHostAddress>("QHostAddress");
    // QList<quint8> already has an id: this adds the name as an alias.
    qRegisterMetaType<TODUnivList>("TODUnivList");
    qRegisterMetaType<QList<quint8>>("QList<quint8>");
}
} // namespace

void registerArtNetMetaTypes()
{
    // Every engine, data owner and test asks for these; the table is filled on the first call only.
    static const bool registered = (registerOnce(), true);
    Q_UNUSED(registered)
}
