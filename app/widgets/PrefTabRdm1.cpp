/*
 * Copies six on/off values between the held settings and the form's boxes and buttons, with
 * nothing to validate on the way.
 */
#include "PrefTabRdm1.h"

#include "ui_PrefTabRdm1.h"

namespace {
const QString enableRdmKey = QStringLiteral("enableRdmStartup");
const QString getTodKey = QStringLiteral("getTod");
const QString defaultInfoKey = QStringLiteral("defaultInfo");
const QString queuedKey = QStringLiteral("keepAliveModeQueued");
const QString statusKey = QStringLiteral("keepAliveModeStatus");
const QString ignoreDuidKey = QStringLiteral("ignoreDuid");
} // namespace

PrefTabRdm1::PrefTabRdm1(const QString& title, QWidget* parent)
    : PreferenceTabWidget(title, QStringLiteral("RdmGeneralPref"), parent), ui(new Ui::PrefTabRdm1)
{
    ui->setupUi(this);
}

PrefTabRdm1::~PrefTabRdm1()
{
    // Frees the struct of pointers; the widgets are children of the page and go with it.
    delete ui;
}

void PrefTabRdm1::setDefaults()
{
    setTableDefaults();
}

void PrefTabRdm1::showSettings()
{
    ui->checkBoxEnableRdm->setChecked(value(enableRdmKey).toBool());
    ui->checkBoxGenGetTod->setChecked(value(getTodKey).toBool());
    ui->checkBoxDefaultInfo->setChecked(value(defaultInfoKey).toBool());
    // One exclusive pair: a false value cannot uncheck the checked button, and
    // when both are true the second one wins.
    ui->keepAliveModeQueued->setChecked(value(queuedKey).toBool());
    // With queued false and status true, the call above changes nothing and this one checks its
    // button, which unchecks the other. When both are false, the buttons keep their last state.
    ui->keepAliveModeStatus->setChecked(value(statusKey).toBool());
    ui->checkBoxIgnoreDuid->setChecked(value(ignoreDuidKey).toBool());
}

void PrefTabRdm1::takeSettings()
{
    setValue(enableRdmKey, ui->checkBoxEnableRdm->isChecked());
    setValue(getTodKey, ui->checkBoxGenGetTod->isChecked());
    setValue(defaultInfoKey, ui->checkBoxDefaultInfo->isChecked());
    // Each button of the pair has its own value, so both are written together to keep them from
    // being true at once.
    setValue(queuedKey, ui->keepAliveModeQueued->isChecked());
    setValue(statusKey, ui->keepAliveModeStatus->isChecked());
    setValue(ignoreDuidKey, ui->checkBoxIgnoreDuid->isChecked());
}
