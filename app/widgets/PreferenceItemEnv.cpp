/*
 * Sets up the Environment preferences entry: an untranslated identifier for the base class, a
 * translated text, an icon and two pages.
 */
#include "PreferenceItemEnv.h"

#include "PrefTabEnvironment1.h"
#include "PrefTabEnvironment2.h"

#include <QPixmap>

PreferenceItemEnv::PreferenceItemEnv() : PreferenceDialogItem(QStringLiteral("Env"))
{
    setText(tr("Environment"));
    setIcon(QIcon(QPixmap(QStringLiteral(":/window_icon/env_icon"))));
    addPage(new PrefTabEnvironment1(tr("Interface")));
    addPage(new PrefTabEnvironment2(tr("Auto Load/Save")));
}
