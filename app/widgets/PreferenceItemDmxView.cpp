/*
 * Gives the DMX view preferences entry its translated text, its icon and its single page.
 */
#include "PreferenceItemDmxView.h"

#include "PrefTabDmxView1.h"

PreferenceItemDmxView::PreferenceItemDmxView() : PreferenceDialogItem(QStringLiteral("DmxView"))
{
    setText(tr("DMX View"));
    setIcon(QIcon(QStringLiteral(":/action_icon/values_icon")));
    addPage(new PrefTabDmxView1(tr("Layout and colours")));
}
