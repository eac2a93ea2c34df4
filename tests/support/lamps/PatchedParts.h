#pragma once

// Where a fixture's parts were placed, for the patch tests.

#include "LampDevice.h"
#include "PatchPosition.h"

#include <QString>
#include <QStringList>

namespace PatchedParts {

// Each part's lowest patched slot as "key:address", "-" for a part without slots, "missing" for
// no fixture.
inline QString text(const LampDevice* device)
{
    if (!device)
        return QStringLiteral("missing");
    QStringList parts;
    for (const auto& sub : device->subDevices()) {
        bool holds = false;
        if (sub.second->patchChannels()) {
            for (const auto& list : *sub.second->patchChannels())
                holds = holds || !list.second.empty();
        }
        const PatchPosition p = sub.second->lowestPatchPosition();
        parts << (holds ? QStringLiteral("%1:%2").arg(p.universeKey).arg(p.address) : QStringLiteral("-"));
    }
    return parts.join(',');
}

} // namespace PatchedParts
