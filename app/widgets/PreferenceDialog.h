#pragma once

#include "PreferenceDialogForm.h"
#include "PreferencePages.h"

#include <QDialog>
#include <QList>

class PreferenceDialogItem;
class QAbstractButton;

// The preferences dialog: one entry per settings area, each with its pages;
// also the in-memory source of every applied preference value.
class PreferenceDialog : public QDialog, public Ui::PreferenceDialog, public PreferencePages
{
    Q_OBJECT
public:
    explicit PreferenceDialog(QWidget* parent = nullptr);
    ~PreferenceDialog() override;

    // The dialog with its five entries, as the settings service uses it.
    static PreferenceDialog* createWithEntries();
    // Lets the settings service build this dialog on its first use.
    static void install();

    void addItem(PreferenceDialogItem* item);
    const QList<PreferenceDialogItem*>& items() const { return m_items; }

    QVariant getPref(const QString& item, const QString& group, const QString& key) const override;
    void saveAllSettings() override;
    void reloadSettings() override;
    void clearProjectSettings() override;
    PreferenceDialog* dialog() override { return this; }

    // Ok: closes only when every page can take its fields.
    void accept() override;

signals:
    void settingChanged();

private slots:
    void buttonClicked(QAbstractButton* button);
    void itemSelectionChanged();

private:
    // Shows the first page whose fields cannot be taken, with its cause; false when there is none.
    bool showInvalidPage();

    QList<PreferenceDialogItem*> m_items;
};
