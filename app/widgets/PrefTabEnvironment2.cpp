/*
 * Copies three project load and save switches between the base class's held values and their check
 * boxes, with nothing stored until takeSettings() runs.
 */
#include "PrefTabEnvironment2.h"

#include "ui_PrefTabEnvironment2.h"

PrefTabEnvironment2::PrefTabEnvironment2(const QString& title, QWidget* parent)
    : PreferenceTabWidget(title, QStringLiteral("EnvAuto"), parent), ui(new Ui::PrefTabEnvironment2)
{
    ui->setupUi(this);
}

PrefTabEnvironment2::~PrefTabEnvironment2()
{
    // Frees only the struct of widget pointers; the widgets are children of this page and are
    // deleted by Qt with it.
    delete ui;
}

void PrefTabEnvironment2::setDefaults()
{
    setTableDefaults();
}

void PrefTabEnvironment2::showSettings()
{
    ui->projectAutoLoadCheckBox->setChecked(value(QStringLiteral("autoLoadProject")).toBool());
    ui->projectAutoSaveCheckBox->setChecked(value(QStringLiteral("autoSaveProject")).toBool());
    ui->dontAskToSaveCheckBox->setChecked(value(QStringLiteral("dontAskToSave")).toBool());
}

void PrefTabEnvironment2::takeSettings()
{
    setValue(QStringLiteral("autoLoadProject"), ui->projectAutoLoadCheckBox->isChecked());
    setValue(QStringLiteral("autoSaveProject"), ui->projectAutoSaveCheckBox->isChecked());
    setValue(QStringLiteral("dontAskToSave"), ui->dontAskToSaveCheckBox->isChecked());
}
