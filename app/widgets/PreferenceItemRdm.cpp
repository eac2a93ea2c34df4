/*
 * Sets up the RDM preferences entry and adds its three pages: general, timing and logging. The
 * identifier given to the base class stays untranslated.
 */
#include "PreferenceItemRdm.h"

#include "PrefTabRdm1.h"
#include "PrefTabRdm2.h"
#include "PrefTabRdm3.h"

#include <QPixmap>

PreferenceItemRdm::PreferenceItemRdm() : PreferenceDialogItem(QStringLiteral("Rdm"))
{
    setText(tr("RDM"));
    setIcon(QIcon(QPixmap(QStringLiteral(":/action_icon/rdm_window"))));
    addPage(new PrefTabRdm1(tr("General")));
    addPage(new PrefTabRdm2(tr("Timing")));
    addPage(new PrefTabRdm3(tr("Logging")));
}
