/*
 * Copies the logging values between the held settings and the form, and lets the operator pick the
 * log directory in a file dialog. The two times of day are each held as hour, minute and second,
 * joined into one field when shown and split again when taken. The double-clear time field is
 * enabled by its check box, both when the page is filled and after a click. The log sequence
 * number is in the same group but has no field, so showing and taking pass it by.
 */
#include "PrefTabRdm3.h"

#include "ui_PrefTabRdm3.h"

#include <QFileDialog>
#include <QTime>

namespace {
const QString autologKey = QStringLiteral("autolog");
const QString logInUtcKey = QStringLiteral("logInUTC");
const QString placeKey = QStringLiteral("placeLocation");
const QString storageKey = QStringLiteral("storageLocation");
const QString dailyMailKey = QStringLiteral("dailyOnlineEmail");
const QString dailyHourKey = QStringLiteral("dailyOnlineEmailHour");
const QString dailyMinuteKey = QStringLiteral("dailyOnlineEmailMinute");
const QString dailySecondKey = QStringLiteral("dailyOnlineEmailSecond");
const QString dailyToKey = QStringLiteral("dailyOnlineEmailToAddress");
const QString snapshotKey = QStringLiteral("snapshotLog");
const QString snapshotIntervalKey = QStringLiteral("snapshotLogInterval");
const QString snapshotDevKey = QStringLiteral("snapshotLogDev");
const QString snapshotProjKey = QStringLiteral("snapshotLogProj");
const QString snapshotSensorKey = QStringLiteral("snapshotReadSensor");
const QString sequenceKey = QStringLiteral("logSequenceNo");
const QString doubleClearKey = QStringLiteral("doubleClearCheck");
const QString doubleClearHourKey = QStringLiteral("doubleClearHour");
const QString doubleClearMinuteKey = QStringLiteral("doubleClearMinute");
const QString doubleClearSecondKey = QStringLiteral("doubleClearSecond");

// A time of day made of values that are no valid time leaves the field as it is.
void showTime(QTimeEdit* field, const QVariant& hour, const QVariant& minute, const QVariant& second)
{
    // Missing values convert to 0, so three missing ones give midnight, which is valid and is
    // shown; an hour of 24 is not valid, and the field keeps its time.
    const QTime time(hour.toInt(), minute.toInt(), second.toInt(), 0);
    if (time.isValid())
        field->setTime(time);
}
} // namespace

PrefTabRdm3::PrefTabRdm3(const QString& title, QWidget* parent)
    : PreferenceTabWidget(title, QStringLiteral("RdmLogPref"), parent), ui(new Ui::PrefTabRdm3)
{
    ui->setupUi(this);
    // Set before the first showSettings, because the spin box cuts a value to its range and
    // takeSettings would then hold the cut one.
    setTableRange(ui->snapshotIntervalSpinBox, snapshotIntervalKey);
    connect(ui->locationBrowseButton, &QPushButton::clicked, this, &PrefTabRdm3::changeStoragePath);
    // clicked is emitted for the operator's click and not for setChecked, so showSettings has to
    // set the time field's state itself.
    connect(ui->doubleClearCheckBox, &QCheckBox::clicked, this, &PrefTabRdm3::doubleClearChanged);
}

PrefTabRdm3::~PrefTabRdm3()
{
    delete ui;
}

void PrefTabRdm3::setDefaults()
{
    setTableDefaults();
    // The snapshot writer counts the sequence number up in the store while
    // the program runs; a copy held since the last load must never set it back.
    keepStoredValue(sequenceKey);
}

void PrefTabRdm3::showSettings()
{
    ui->autoLogCheckBox->setChecked(value(autologKey).toBool());
    ui->utcLogCheckBox->setChecked(value(logInUtcKey).toBool());
    ui->placeLineEdit->setText(value(placeKey).toString());
    ui->locationLineEdit->setText(value(storageKey).toString());
    ui->dailyOnlineEmailGroupBox->setChecked(value(dailyMailKey).toBool());
    showTime(ui->dailyOnlineEmailTimeEdit, value(dailyHourKey), value(dailyMinuteKey), value(dailySecondKey));
    ui->EmailDailyAddressLineEdit->setText(value(dailyToKey).toString());
    ui->snapshotLogGroupBox->setChecked(value(snapshotKey).toBool());
    ui->snapshotIntervalSpinBox->setValue(value(snapshotIntervalKey).toInt());
    ui->snapshotLogDevCheckBox->setChecked(value(snapshotDevKey).toBool());
    ui->snapshotLogProjCheckBox->setChecked(value(snapshotProjKey).toBool());
    ui->snapshotReadSensorCheckBox->setChecked(value(snapshotSensorKey).toBool());
    ui->doubleClearCheckBox->setChecked(value(doubleClearKey).toBool());
    showTime(ui->doubleClearTimeEdit, value(doubleClearHourKey), value(doubleClearMinuteKey),
             value(doubleClearSecondKey));
    ui->doubleClearTimeEdit->setEnabled(ui->doubleClearCheckBox->isChecked());
}

void PrefTabRdm3::takeSettings()
{
    setValue(autologKey, ui->autoLogCheckBox->isChecked());
    setValue(logInUtcKey, ui->utcLogCheckBox->isChecked());
    setValue(placeKey, ui->placeLineEdit->text());
    setValue(storageKey, ui->locationLineEdit->text());
    setValue(dailyMailKey, ui->dailyOnlineEmailGroupBox->isChecked());
    // 06:30:15 is held as 6, 30 and 15, the parts showTime puts together again. The time is taken
    // while the mail is switched off too, so the operator's choice is not lost; the double-clear
    // time below works the same way.
    const QTime daily = ui->dailyOnlineEmailTimeEdit->time();
    setValue(dailyHourKey, daily.hour());
    setValue(dailyMinuteKey, daily.minute());
    setValue(dailySecondKey, daily.second());
    setValue(dailyToKey, ui->EmailDailyAddressLineEdit->text());
    setValue(snapshotKey, ui->snapshotLogGroupBox->isChecked());
    setValue(snapshotIntervalKey, ui->snapshotIntervalSpinBox->value());
    setValue(snapshotDevKey, ui->snapshotLogDevCheckBox->isChecked());
    setValue(snapshotProjKey, ui->snapshotLogProjCheckBox->isChecked());
    setValue(snapshotSensorKey, ui->snapshotReadSensorCheckBox->isChecked());
    setValue(doubleClearKey, ui->doubleClearCheckBox->isChecked());
    const QTime doubleClear = ui->doubleClearTimeEdit->time();
    setValue(doubleClearHourKey, doubleClear.hour());
    setValue(doubleClearMinuteKey, doubleClear.minute());
    setValue(doubleClearSecondKey, doubleClear.second());
}

void PrefTabRdm3::changeStoragePath()
{
    // The file dialog opens at the directory now in the field; when cancelled it returns an empty
    // string, which leaves the field alone. A choice goes into the field first and becomes a held
    // value with takeSettings.
    const QString directory =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Select RDM log directory"),
                                          ui->locationLineEdit->text(), QFileDialog::ShowDirsOnly);
    if (!directory.isEmpty())
        ui->locationLineEdit->setText(directory);
}

void PrefTabRdm3::doubleClearChanged()
{
    ui->doubleClearTimeEdit->setEnabled(ui->doubleClearCheckBox->isChecked());
}
