#pragma once

#include "ArtAddress.h"
#include "ArtCommand.h"
#include "ArtDmx.h"
#include "ArtPoll.h"
#include "ArtPollReply.h"
#include "ArtRdm.h"
#include "ArtSync.h"
#include "ArtTimeCode.h"
#include "ArtTodControl.h"
#include "ArtTodData.h"
#include "ArtTodRequest.h"

#include <QHostAddress>
#include <QList>
#include <QMetaType>

// Qt 5 does not declare the address type itself; every signal of the Art-Net engine carries one.
Q_DECLARE_METATYPE(QHostAddress)

// The list of universe numbers (low 8 bits of the port-addresses) of a TOD request.
typedef QList<quint8> TODUnivList;

// Registers every Art-Net packet record, QHostAddress and TODUnivList with the meta-type
// system so that queued connections can carry them. Safe to call more than once.
void registerArtNetMetaTypes();
