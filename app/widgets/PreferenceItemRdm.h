#pragma once

#include "PreferenceDialogItem.h"

// The preferences entry "RDM": RDM behaviour, timing and logging.
class PreferenceItemRdm : public PreferenceDialogItem
{
    Q_OBJECT
public:
    PreferenceItemRdm();
};
