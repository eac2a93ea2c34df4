#pragma once

#include "PreferencePages.h"

#include <QDialog>

// The preferences dialog: one entry per settings area, each with its pages.
class PreferenceDialog : public QDialog, public PreferencePages
{
    Q_OBJECT
public:
    explicit PreferenceDialog(QWidget* parent = nullptr);

    QVariant getPref(const QString& item, const QString& group, const QString& key) const override;
    void saveAllSettings() override;
    void reloadSettings() override;
    PreferenceDialog* dialog() override { return this; }

    // Lets the settings service build this dialog on its first use.
    static void install();

signals:
    void settingChanged();
};
