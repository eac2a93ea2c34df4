/*
 * Sets up the Mail preferences entry with an icon and one page of server settings.
 */
#include "PreferenceItemMail.h"

#include "PrefTabMail1.h"

PreferenceItemMail::PreferenceItemMail() : PreferenceDialogItem(QStringLiteral("Mail"))
{
    setText(tr("Mail"));
    setIcon(QIcon(QStringLiteral(":/action_icon/mail_icon")));
    addPage(new PrefTabMail1(tr("Server settings")));
}
