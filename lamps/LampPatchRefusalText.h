#pragma once

#include "LampPatchRefusal.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

// The operator's words for fixtures left unpatched: one section per reason, a heading and one
// line per fixture, as the patch boxes of the add-and-patch dock and the schedule show them.
class LampPatchRefusalText
{
    Q_DECLARE_TR_FUNCTIONS(LampPatchRefusalText)
public:
    // Empty when there is no refusal.
    static QString sections(const QList<LampPatchRefusal>& refusals);
};
