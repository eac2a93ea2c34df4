/*
 * Passes preference reads to the Preferences singleton by group and key, ignoring the first
 * argument; install() registers a factory that makes a new dialog without a parent at each call.
 */
#include "PreferenceDialog.h"

#include "Preferences.h"

PreferenceDialog::PreferenceDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Preferences"));
}

QVariant PreferenceDialog::getPref(const QString&, const QString& group, const QString& key) const
{
    return Preferences::instance()->getPref(group, key);
}

void PreferenceDialog::saveAllSettings() {}

void PreferenceDialog::reloadSettings() {}

void PreferenceDialog::install()
{
    Preferences::setPagesFactory([]() -> PreferencePages* { return new PreferenceDialog; });
}
