/*
 * Edits five project text fields, copying them from the held values into the form and back, and
 * can blank them all at once for a project without details.
 */
#include "PrefTabGeneralProjInfo.h"

#include "ui_PrefTabGeneralProjInfo.h"

namespace {
// These must stay above projectKeys: objects in one source file are initialised from top to
// bottom, and the array copies them.
const QString nameKey = QStringLiteral("projectName");
const QString creatorKey = QStringLiteral("projectCreator");
const QString emailKey = QStringLiteral("projectEmail");
const QString phoneKey = QStringLiteral("projectPhone");
const QString noteKey = QStringLiteral("projectNote");
// All of the page's keys are project information.
const QString projectKeys[] = {nameKey, creatorKey, emailKey, phoneKey, noteKey};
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
    setTableDefaults();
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

// Blanks the held values first and then refills the form from them, so text typed but not yet
// taken is discarded too.
void PrefTabGeneralProjInfo::clearProjectSettings()
{
    for (const QString& key : projectKeys)
        setValue(key, QString());
    showSettings();
}
