#pragma once

#include <QString>
#include <QVariant>

class PreferenceDialog;

// What the settings service needs of the preferences dialog: the values held
// by its pages. The dialog (a widget) implements it, so that the service and
// every model that reads preferences stay free of widgets.
class PreferencePages
{
public:
    virtual ~PreferencePages() = default;

    // The value a page holds for group/key of entry item; invalid when the
    // entry, group or key does not exist.
    virtual QVariant getPref(const QString& item, const QString& group, const QString& key) const = 0;
    // Writes every page's keys, defaults included, into the settings store.
    virtual void saveAllSettings() = 0;
    // Reloads every page from the settings store (a project was opened).
    virtual void reloadSettings() = 0;
    // A new project: clears and stores the project's own information; the
    // other pages drop edits that were not applied.
    virtual void clearProjectSettings() = 0;
    virtual PreferenceDialog* dialog() = 0;
};
