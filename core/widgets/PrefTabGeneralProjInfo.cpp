/*
 * Carries five project texts between the form and the preference values reached through value()
 * and setValue(). showSettings() fills the form from the values and takeSettings() writes the form
 * back, so edits stay in the widgets until the latter runs.
 */
#include "PrefTabGeneralProjInfo.h"

#include "ui_PrefTabGeneralProjInfo.h"

namespace {
// The methods below share these keys; a new field needs its line in setDefaults(), showSettings(),
// takeSettings() and clearProjectSettings() alike.
const QString nameKey = QStringLiteral("projectName");
const QString creatorKey = QStringLiteral("projectCreator");
const QString emailKey = QStringLiteral("projectEmail");
const QString phoneKey = QStringLiteral("projectPhone");
const QString noteKey = QStringLiteral("projectNote");
} // namespace

PrefTabGeneralProjInfo::PrefTabGeneralProjInfo(const QString& title, QWidget* parent)
    : PreferenceTabWidget(title, QStringLiteral("GeneralProjInfoPref"), parent),
      ui(new Ui::PrefTabGeneralProjInfo)
{
    ui->setupUi(this);
}

PrefTabGeneralProjInfo::~PrefTabGeneralProjInfo()
{
    delete ui;
}

void PrefTabGeneralProjInfo::setDefaults()
{
    setDefaultValue(nameKey, QString());
    setDefaultValue(creatorKey, QString());
    setDefaultValue(emailKey, QString());
    setDefaultValue(phoneKey, QString());
    setDefaultValue(noteKey, QString());
}

void PrefTabGeneralProjInfo::showSettings()
{
    ui->projNameLineEdit->setText(value(nameKey).toString());
    ui->creatorLineEdit->setText(value(creatorKey).toString());
    ui->emailLineEdit->setText(value(emailKey).toString());
    ui->phoneLineEdit->setText(value(phoneKey).toString());
    ui->noteTextEdit->setPlainText(value(noteKey).toString());
}

void PrefTabGeneralProjInfo::takeSettings()
{
    setValue(nameKey, ui->projNameLineEdit->text());
    setValue(creatorKey, ui->creatorLineEdit->text());
    setValue(emailKey, ui->emailLineEdit->text());
    setValue(phoneKey, ui->phoneLineEdit->text());
    setValue(noteKey, ui->noteTextEdit->toPlainText());
}

void PrefTabGeneralProjInfo::restoreSettings()
{
    // Refilling the form discards edits that takeSettings() has not yet taken.
    showSettings();
}

void PrefTabGeneralProjInfo::clearProjectSettings()
{
    setValue(nameKey, QString());
    setValue(creatorKey, QString());
    setValue(emailKey, QString());
    setValue(phoneKey, QString());
    setValue(noteKey, QString());
    // Without this the form would keep the old texts, and the next takeSettings() would write them
    // back.
    showSettings();
}
