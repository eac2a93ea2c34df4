#pragma once

#include "PreferenceDialogItem.h"

// The preferences entry "General": information about the open project.
class PreferenceItemGeneral : public PreferenceDialogItem
{
    Q_OBJECT
public:
    PreferenceItemGeneral();
};
