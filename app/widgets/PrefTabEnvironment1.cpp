/*
 * Shows and stores the start-up choices for tool windows, language and style through the base
 * class's value() and setValue(). A preset is only a quick way to set the window check boxes: what
 * gets stored is the state of each box, not the preset. The language list and m_languageCodes run
 * in parallel, and m_shownLanguageIndex remembers the last accepted entry so that takeSettings()
 * can tell when a restart notice is due.
 */
#include "PrefTabEnvironment1.h"

#include "ui_PrefTabEnvironment1.h"

#include <QMessageBox>

namespace {
const QString englishCode = QStringLiteral("en");
// changeWidgetPreset() receives the combo box index directly, so these numbers must match the
// order of its entries.
enum WidgetPreset
{
    PresetCustom = 0,
    PresetLight = 1,
    PresetAudio = 2
};
// These are both the button ids in m_styleGroup and the numbers stored under "defaultStyle", so
// renumbering changes the meaning of stored values.
enum StyleId
{
    StyleDay = 0,
    StyleNight = 1
};
} // namespace

PrefTabEnvironment1::PrefTabEnvironment1(const QString& title, QWidget* parent)
    : PreferenceTabWidget(title, QStringLiteral("Environment"), parent), ui(new Ui::PrefTabEnvironment1)
{
    ui->setupUi(this);
    m_styleGroup.setExclusive(true);
    m_styleGroup.addButton(ui->defaultDayRadioButton, StyleDay);
    m_styleGroup.addButton(ui->defaultNightRadioButton, StyleNight);

    addLanguage(QString::fromUtf8("English"), QStringLiteral("en"));
    addLanguage(QString::fromUtf8("Française"), QStringLiteral("fr"));
    addLanguage(QString::fromUtf8("日本語"), QStringLiteral("ja"));
    addLanguage(QString::fromUtf8("Nederlands"), QStringLiteral("nl"));

    // Connected after setupUi(), so index changes made while the form is being built do not reach
    // the slot.
    connect(ui->comboBoxWidgetPreset, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PrefTabEnvironment1::changeWidgetPreset);
}

PrefTabEnvironment1::~PrefTabEnvironment1()
{
    delete ui;
}

void PrefTabEnvironment1::addLanguage(const QString& name, const QString& code)
{
    ui->languageComboBox->addItem(name, code);
    m_languageCodes.append(code);
}

QList<QPair<QCheckBox*, QString>> PrefTabEnvironment1::widgetFlags() const
{
    return {
        {ui->checkBoxArtNetUniv, QStringLiteral("widgetArtNetUniv")},
        {ui->checkBoxArtNetLog, QStringLiteral("widgetArtNetLog")},
        {ui->checkBoxArtNetStats, QStringLiteral("widgetArtNetStats")},
        {ui->checkBoxDmxGen, QStringLiteral("widgetDmxGen")},
        {ui->checkBoxRdmDev, QStringLiteral("widgetRdmDev")},
        {ui->checkBoxLampPatch, QStringLiteral("widgetLampPatch")},
        {ui->checkBoxLampLib, QStringLiteral("widgetLampLib")},
        {ui->checkBoxNetworkDev, QStringLiteral("widgetNetworkDev")},
    };
}

void PrefTabEnvironment1::setDefaults()
{
    setTableDefaults();
}

void PrefTabEnvironment1::showSettings()
{
    changeWidgetPreset(PresetCustom);
    selectLanguage(value(QStringLiteral("language")).toString());
    if (value(QStringLiteral("defaultStyle")).toInt() == StyleNight)
        ui->defaultNightRadioButton->setChecked(true);
    else
        ui->defaultDayRadioButton->setChecked(true);
}

// A code that is not in the list, say "de", gives -1 and falls back to "en" at index 0. The index
// is then remembered as the baseline for takeSettings().
void PrefTabEnvironment1::selectLanguage(const QString& code)
{
    int index = m_languageCodes.indexOf(code);
    if (index < 0)
        index = m_languageCodes.indexOf(englishCode);
    ui->languageComboBox->setCurrentIndex(index);
    m_shownLanguageIndex = ui->languageComboBox->currentIndex();
}

void PrefTabEnvironment1::takeSettings()
{
    const auto flags = widgetFlags();
    for (const auto& flag : flags)
        setValue(flag.second, flag.first->isChecked());
    setValue(QStringLiteral("defaultStyle"), m_styleGroup.checkedId());

    const int index = ui->languageComboBox->currentIndex();
    if (index != m_shownLanguageIndex) {
        QMessageBox::warning(nullptr, tr("Warning"),
                             tr("Restart application in order to activate language change"), QMessageBox::Ok);
        // Moving the baseline limits the notice to one per change: going from "en" to "fr" warns
        // once, and taking the settings again does not.
        m_shownLanguageIndex = index;
    }
    setValue(QStringLiteral("language"), ui->languageComboBox->currentData().toString());
}

void PrefTabEnvironment1::changeWidgetPreset(int preset)
{
    const auto flags = widgetFlags();
    switch (preset) {
    case PresetCustom:
        // Custom reloads the held values, so ticks not yet taken are lost, and boxes locked by
        // another preset can be edited again.
        for (const auto& flag : flags) {
            flag.first->setEnabled(true);
            flag.first->setChecked(value(flag.second).toBool());
        }
        break;
    case PresetLight:
        for (const auto& flag : flags) {
            flag.first->setEnabled(false);
            flag.first->setChecked(true);
        }
        break;
    case PresetAudio:
        for (const auto& flag : flags) {
            flag.first->setEnabled(false);
            flag.first->setChecked(false);
        }
        // Must follow the loop, which has just cleared this box with the others; it stays disabled
        // but checked.
        ui->checkBoxNetworkDev->setChecked(true);
        break;
    default:
        break;
    }
}
