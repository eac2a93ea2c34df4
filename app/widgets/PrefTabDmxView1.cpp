/*
 * Moves the DMX view settings between the base class's value() and setValue() and the widgets of a
 * form. showSettings() fills the form, the operator edits it, and takeSettings() writes it back,
 * so an edit stays in the form until then. Colours take a detour: a button only displays one
 * through its style sheet, so the QColor itself is kept in m_buttonColors, which the colour dialog
 * and takeSettings() both read through buttonColor().
 */
#include "PrefTabDmxView1.h"

#include "ui_PrefTabDmxView1.h"

#include <QApplication>
#include <QColorDialog>

namespace {
const QString dockableKey = QStringLiteral("dockableDmxView");
const QString showBarsKey = QStringLiteral("showBars");
const QString showFunctionKey = QStringLiteral("showFunction");
const QString alignKey = QStringLiteral("alignVal");
const QString offsetKey = QStringLiteral("offsetVal");
const QString refreshSyncKey = QStringLiteral("refreshSync");
const QString refreshFpsKey = QStringLiteral("refreshFps");
const QString openGLKey = QStringLiteral("openGL");

// A held colour is taken as it is; a colour written as text (for instance
// "#00ff00") converts; anything else gives an invalid colour.
QColor toColor(const QVariant& value)
{
    return value.value<QColor>();
}
} // namespace

PrefTabDmxView1::PrefTabDmxView1(const QString& title, QWidget* parent)
    : PreferenceTabWidget(title, QStringLiteral("DmxViewPref"), parent), ui(new Ui::PrefTabDmxView1)
{
    ui->setupUi(this);
    // A spin box clamps setValue() to its current range, so the ranges are set here, before
    // showSettings() puts held values in.
    setTableRange(ui->spinBoxAlign, alignKey);
    setTableRange(ui->spinBoxOffset, offsetKey);
    setTableRange(ui->spinBoxFps, refreshFpsKey);
    const auto colors = colorKeys();
    for (const ColorKey& entry : colors) {
        // The lambda needs its own copy of the pointer: entry refers into a list that is gone when
        // the constructor returns.
        QToolButton* button = entry.button;
        connect(button, &QToolButton::clicked, this, [this, button]() { pickButtonColor(button); });
    }
    connect(ui->checkBoxSync, &QCheckBox::clicked, this, &PrefTabDmxView1::refreshStateChanged);
}

PrefTabDmxView1::~PrefTabDmxView1()
{
    delete ui;
}

// The one table that pairs keys with buttons. The constructor, showSettings() and takeSettings()
// all loop over it, so a row added here is connected, shown and stored.
QList<PrefTabDmxView1::ColorKey> PrefTabDmxView1::colorKeys() const
{
    return {
        {QStringLiteral("viewBackground"), ui->backgroundColorButton},
        {QStringLiteral("flickerBackgroundColor"), ui->flickerBackgroundColorButton},
        {QStringLiteral("channelTextColor"), ui->channelTextColorButton},
        {QStringLiteral("alternateChannelColor"), ui->alternateColorButton},
        {QStringLiteral("unpatchedChannelColor"), ui->unpatchedColorButton},
        {QStringLiteral("flickerOverColor"), ui->flickerOverColorButton},
        {QStringLiteral("channelBarColor"), ui->channelBarColorButton},
        {QStringLiteral("flickerBelowColor"), ui->flickerBelowColorButton},
        {QStringLiteral("channelModeColor"), ui->channelModeColorButton},
        {QStringLiteral("flickerEqualColor"), ui->flickerEqualColorButton},
    };
}

// Pure red gives a solid border and "background:#ff0000"; HexRgb leaves out the alpha value. An
// invalid colour gives a dotted border and no background.
QString PrefTabDmxView1::colorButtonStyle(const QColor& color)
{
    if (!color.isValid())
        return QStringLiteral("border: 2px dotted black; border-radius: 2px;");
    return QStringLiteral("border: 2px solid black; border-radius: 2px;") + QString(32, QLatin1Char(' ')) +
           QStringLiteral("background:") + color.name(QColor::HexRgb);
}

// Updates the stored colour and the style sheet together; setting just one would make the button
// show something other than what takeSettings() stores.
void PrefTabDmxView1::setButtonColor(QToolButton* button, const QColor& color)
{
    m_buttonColors.insert(button, color);
    button->setStyleSheet(colorButtonStyle(color));
}

// A button missing from the hash yields an invalid QColor and so takes the same fallback as an
// unreadable value. takeSettings() then stores that window colour as an ordinary one.
QColor PrefTabDmxView1::buttonColor(QToolButton* button) const
{
    const QColor color = m_buttonColors.value(button);
    if (color.isValid())
        return color;
    // No fill of its own: the button shows the plain background of the style.
    return QApplication::palette(button).color(QPalette::Window);
}

void PrefTabDmxView1::setDefaults()
{
    setTableDefaults();
}

void PrefTabDmxView1::showSettings()
{
    ui->dockDmxCheckBox->setChecked(value(dockableKey).toBool());
    ui->checkBoxShowBars->setChecked(value(showBarsKey).toBool());
    ui->checkBoxShowFunction->setChecked(value(showFunctionKey).toBool());
    ui->spinBoxAlign->setValue(value(alignKey).toInt());
    ui->spinBoxOffset->setValue(value(offsetKey).toInt());
    const auto colors = colorKeys();
    for (const ColorKey& entry : colors)
        setButtonColor(entry.button, toColor(value(entry.key)));
    ui->checkBoxSync->setChecked(value(refreshSyncKey).toBool());
    ui->spinBoxFps->setValue(value(refreshFpsKey).toInt());
    ui->openGLCheckBox->setChecked(value(openGLKey).toBool());
}

void PrefTabDmxView1::takeSettings()
{
    setValue(dockableKey, ui->dockDmxCheckBox->isChecked());
    setValue(showBarsKey, ui->checkBoxShowBars->isChecked());
    setValue(showFunctionKey, ui->checkBoxShowFunction->isChecked());
    setValue(alignKey, ui->spinBoxAlign->value());
    setValue(offsetKey, ui->spinBoxOffset->value());
    const auto colors = colorKeys();
    for (const ColorKey& entry : colors)
        setValue(entry.key, buttonColor(entry.button));
    setValue(refreshSyncKey, ui->checkBoxSync->isChecked());
    setValue(refreshFpsKey, ui->spinBoxFps->value());
    setValue(openGLKey, ui->openGLCheckBox->isChecked());
}

void PrefTabDmxView1::pickButtonColor(QToolButton* button)
{
    // The dialog opens on the button's present colour and returns an invalid colour when
    // cancelled, which leaves the button as it was.
    const QColor color = QColorDialog::getColor(buttonColor(button), nullptr, QString());
    if (!color.isValid())
        return;
    setButtonColor(button, color);
}

void PrefTabDmxView1::refreshStateChanged(bool checked)
{
    // With sync on, the rate cannot be edited, but the disabled box keeps its number and
    // takeSettings() still stores it.
    ui->spinBoxFps->setEnabled(!checked);
}
