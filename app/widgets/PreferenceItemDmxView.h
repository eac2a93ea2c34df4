#pragma once

#include "PreferenceDialogItem.h"

// The preferences entry "DMX View": layout, colours and refresh of the received-DMX views.
class PreferenceItemDmxView : public PreferenceDialogItem
{
    Q_OBJECT
public:
    PreferenceItemDmxView();
};
