#pragma once

// What the patch tests share: choosing a fixture type in the add-and-patch widget and reading
// back where a fixture's parts were placed.

#include "PipvelPatchWidget.h"

#include "PatchedParts.h"

#include <QComboBox>
#include <QString>

namespace PatchParts {

using PatchedParts::text;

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
