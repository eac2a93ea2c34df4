#pragma once

#include "PreferenceDialogItem.h"

// The preferences entry "Mail": the SMTP account mail is sent through.
class PreferenceItemMail : public PreferenceDialogItem
{
    Q_OBJECT
public:
    PreferenceItemMail();
};
