#pragma once

#include "PreferenceDialogItem.h"

// The preferences entry "Environment": tool windows, language, style and project auto load/save.
class PreferenceItemEnv : public PreferenceDialogItem
{
    Q_OBJECT
public:
    PreferenceItemEnv();
};
