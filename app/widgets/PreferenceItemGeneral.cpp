/*
 * Sets up the General preferences entry with one project page and no icon.
 */
#include "PreferenceItemGeneral.h"

#include "PrefTabGeneralProjInfo.h"

PreferenceItemGeneral::PreferenceItemGeneral() : PreferenceDialogItem(QStringLiteral("General"))
{
    setText(tr("General"));
    addPage(new PrefTabGeneralProjInfo(tr("Project")));
}
