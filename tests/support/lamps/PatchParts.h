#pragma once

// What the patch tests share: choosing a fixture type in the add-and-patch widget and reading
// back where a fixture's parts were placed.

#include "LampDevice.h"
#include "PatchPosition.h"
#include "PipvelPatchWidget.h"

#include <QComboBox>
#include <QString>
#include <QStringList>

namespace PatchParts {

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

// Chooses the type called name in the widget's type box as the operator would; false when the
// widget offers no such type.
inline bool selectType(PipvelPatchWidget& widget, const QString& name)
{
    for (int i = 0; i < widget.types().size(); ++i) {
        if (widget.types().at(i).first == name) {
            widget.typeComboBox()->setCurrentIndex(i);
            widget.typeSelectionChanged(i);
            return true;
        }
    }
    return false;
}

} // namespace PatchParts
