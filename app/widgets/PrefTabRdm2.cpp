/*
 * Copies the RDM timing values between the held settings and the form, with the spin box limits
 * set up before a value is shown.
 */
#include "PrefTabRdm2.h"

#include "ui_PrefTabRdm2.h"

namespace {
const QString keepAliveKey = QStringLiteral("keepAlive");
const QString outletTrafficKey = QStringLiteral("outletTrafficTime");
const QString keepAliveIntervalKey = QStringLiteral("keepAliveInterval");
} // namespace

PrefTabRdm2::PrefTabRdm2(const QString& title, QWidget* parent)
    : PreferenceTabWidget(title, QStringLiteral("RdmTimingPref"), parent), ui(new Ui::PrefTabRdm2)
{
    ui->setupUi(this);
    // setValue cuts a number to the box's range, so the range must be in place before
    // showSettings; under Qt's default of 0 to 99, 500 would show as 99 and be taken back as 99.
    setTableRange(ui->spinBoxOutletTrafficTime, outletTrafficKey);
    setTableRange(ui->spinBoxKeepAliveInterval, keepAliveIntervalKey);
}

PrefTabRdm2::~PrefTabRdm2()
{
    delete ui;
}

void PrefTabRdm2::setDefaults()
{
    setTableDefaults();
}

void PrefTabRdm2::showSettings()
{
    ui->groupBoxKeepAlive->setChecked(value(keepAliveKey).toBool());
    ui->spinBoxOutletTrafficTime->setValue(value(outletTrafficKey).toInt());
    ui->spinBoxKeepAliveInterval->setValue(value(keepAliveIntervalKey).toInt());
}

void PrefTabRdm2::takeSettings()
{
    setValue(keepAliveKey, ui->groupBoxKeepAlive->isChecked());
    setValue(keepAliveIntervalKey, ui->spinBoxKeepAliveInterval->value());
    setValue(outletTrafficKey, ui->spinBoxOutletTrafficTime->value());
}
