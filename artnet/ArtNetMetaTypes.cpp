#include "ArtNetMetaTypes.h"

#include <QHostAddress>
#include <QMetaType>

void registerArtNetMetaTypes()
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
    qRegisterMetaType<TODUnivList>("TODUnivList");
    qRegisterMetaType<QList<quint8>>("QList<quint8>");
}
