/*
 * Edits a generator's channel levels page by page with a fixed set of faders. m_buffer holds the
 * levels of every slot, while the faders show only the slots of m_page. A fader's report goes
 * through valueSet into the buffer, and sendBuffer passes the whole buffer to the generator.
 * Presets and clearing work the other way: they change the buffer first, then pageChanged reloads
 * the faders and sendBuffer sends the result. The generator is used from construction to
 * destruction, so it must outlive the panel.
 */
#include "GeneratorControlPanel.h"

#include "DmxSlotLabels.h"

#include "GeneratorControlFader.h"
#include "GeneratorControls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int Slots = GeneratorControls::Slots;
} // namespace

GeneratorControlPanel::GeneratorControlPanel(GeneratorControls* generator, const DmxSlotLabels* slotLabels,
                                             QWidget* parent)
    : QWidget(parent), m_generator(generator), m_slotLabels(slotLabels), m_buffer(generator->panelLevels()),
      m_presetA(Slots, '\0'), m_presetB(Slots, '\0')
{
    // Slots are indexed without further size checks, so the buffer must hold exactly Slots bytes
    // whatever the generator had stored.
    m_buffer.resize(Slots);
    setupUi();
    for (GeneratorControlFader* fader : qAsConst(m_faders))
        connect(fader, &GeneratorControlFader::sendValue, this, &GeneratorControlPanel::valueSet);
    connect(m_pageBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &GeneratorControlPanel::pageChanged);
    connect(m_clearButton, &QPushButton::clicked, this, &GeneratorControlPanel::clearBuffer);
    connect(m_buttonA, &QPushButton::clicked, this, &GeneratorControlPanel::buttonAClicked);
    connect(m_buttonB, &QPushButton::clicked, this, &GeneratorControlPanel::buttonBClicked);
    // The box selected its first page while being filled, before it was connected, so that page is
    // loaded by hand. Faders that move here already report, which sends stored non-zero levels to
    // the generator.
    pageChanged(0);
}

GeneratorControlPanel::~GeneratorControlPanel()
{
    // Faders going down with the panel must not write into the pattern any more.
    for (GeneratorControlFader* fader : qAsConst(m_faders))
        disconnect(fader, nullptr, this, nullptr);
    m_generator->setPanelLevels(m_buffer);
}

void GeneratorControlPanel::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("GeneratorControlPanelClass"));
    resize(707, 331);
    auto* mainLayout = new QVBoxLayout(this);
    mainLayout->setObjectName(QStringLiteral("verticalLayout"));

    auto* topLayout = new QHBoxLayout;
    topLayout->setObjectName(QStringLiteral("horizontalLayout"));
    auto* pageLabel = new QLabel(this);
    pageLabel->setObjectName(QStringLiteral("pageLabel"));
    pageLabel->setText(tr("Page:"));
    topLayout->addWidget(pageLabel);
    m_pageBox = new QComboBox(this);
    m_pageBox->setObjectName(QStringLiteral("pageBox"));
    for (int page = 0; page < PageCount; ++page) {
        const int first = FaderCount * page + 1;
        // Slots need not fill the last page; the cap keeps its label from naming channels that do
        // not exist.
        const int last = qMin(FaderCount * page + FaderCount, Slots);
        m_pageBox->addItem(QStringLiteral("%1-%2").arg(first).arg(last), page);
    }
    topLayout->addWidget(m_pageBox);
    topLayout->addStretch();
    m_clearButton = new QPushButton(this);
    m_clearButton->setObjectName(QStringLiteral("clearButton"));
    m_clearButton->setText(tr("Clear ALL"));
    topLayout->addWidget(m_clearButton);
    auto* presetLabel = new QLabel(this);
    presetLabel->setObjectName(QStringLiteral("presetLabel"));
    presetLabel->setText(tr("Preset:"));
    topLayout->addWidget(presetLabel);
    m_buttonA = new QPushButton(this);
    m_buttonA->setObjectName(QStringLiteral("buttonA"));
    m_buttonA->setText(tr("A"));
    m_buttonA->setToolTip(tr("Click to recall, Ctrl+click to store"));
    topLayout->addWidget(m_buttonA);
    m_buttonB = new QPushButton(this);
    m_buttonB->setObjectName(QStringLiteral("buttonB"));
    m_buttonB->setText(tr("B"));
    m_buttonB->setToolTip(tr("Click to recall, Ctrl+click to store"));
    topLayout->addWidget(m_buttonB);
    mainLayout->addLayout(topLayout);
    // The panel lives in a dialog, where push buttons take Enter by default: Enter in a
    // fader's number box would then fire "Clear ALL", a blackout on a live universe.
    for (QPushButton* button : {m_clearButton, m_buttonA, m_buttonB}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    auto* faderLayout = new QGridLayout;
    faderLayout->setObjectName(QStringLiteral("faderLayout"));
    faderLayout->setContentsMargins(0, 0, 0, 0);
    faderLayout->setSpacing(3);
    for (int k = 0; k < FaderCount; ++k) {
        auto* fader = new GeneratorControlFader(this);
        fader->setObjectName(QStringLiteral("fader%1").arg(k + 1));
        fader->setChannel(k + 1);
        // Twelve faders to a row: k = 12, the thirteenth, goes to row 1, column 0.
        faderLayout->addWidget(fader, k / 12, k % 12);
        m_faders.append(fader);
    }
    mainLayout->addLayout(faderLayout);
    setWindowTitle(tr("Generator control panel"));
}

// Also called with the current page to reload the faders after the buffer has changed.
void GeneratorControlPanel::pageChanged(int page)
{
    // A combo box reports -1 when nothing is selected.
    if (page < 0 || page >= PageCount)
        return;
    // The page must be current before the faders move: their reports land on its slots.
    m_page = page;
    const quint32 first = m_generator->firstUniverse();
    const bool singleUniverse = first == m_generator->lastUniverse();
    // Protocol in the upper 32 bits, universe in the lower: protocol 1, universe 5 gives
    // 4294967301. The value must be widened to 64 bits before the shift.
    const quint64 key = (quint64(quint32(m_generator->protocol())) << 32) | first;
    // Names are used only when the generator covers a single universe; over several, one slot
    // could have a different name in each.
    const DmxSlotLabels* labels =
        singleUniverse && m_slotLabels && m_slotLabels->hasPatch(key) ? m_slotLabels : nullptr;

    for (int k = 0; k < FaderCount; ++k) {
        GeneratorControlFader* fader = m_faders.at(k);
        const int slot = FaderCount * page + k;
        if (slot >= Slots) {
            fader->setEnabled(false);
            // valueSet drops this report, as the slot is past the end, so the buffer is untouched.
            fader->setValue(0);
        } else {
            fader->setEnabled(true);
            // Where char is signed, level 200 is stored as -56, which the slider would clamp to 0;
            // the cast restores 200. The report this causes writes the same level back.
            fader->setValue(quint8(m_buffer.at(slot)));
        }
        fader->setTitle(faderTitle(slot, labels, key));
    }
}

// The slot counts from 0 and the title from 1: slot 0 with the function "Dimmer" gives "1 Dimmer".
// Without labels, a label or a function, the number stands alone.
QString GeneratorControlPanel::faderTitle(int slot, const DmxSlotLabels* labels, quint64 universeKey)
{
    const QString number = QString::number(slot + 1);
    const std::optional<DmxSlotLabels::Label> label =
        labels ? labels->label(universeKey, slot) : std::optional<DmxSlotLabels::Label>();
    if (!label || !label->function)
        return number;
    // The two-argument arg() replaces both places in one pass, so a "%1" inside a function name is
    // left as it is.
    return QStringLiteral("%1 %2").arg(number, *label->function);
}

void GeneratorControlPanel::valueSet(int value)
{
    // The fader is found through sender(), so this works only as a slot of a fader's signal; a
    // direct call finds none and returns.
    const int k = m_faders.indexOf(qobject_cast<GeneratorControlFader*>(sender()));
    if (k < 0)
        return;
    const int slot = FaderCount * m_page + k;
    if (slot >= Slots)
        return;
    m_buffer[slot] = char(value & 0xFF);
    sendBuffer();
}

void GeneratorControlPanel::sendBuffer()
{
    m_generator->setLevels(m_buffer, 0, Slots);
    // Kept in the generator at once, so that a save while the panel is open stores them.
    m_generator->setPanelLevels(m_buffer);
}

// Ctrl stores the buffer in the preset; a plain click recalls it. Presets start at zero and live
// only as long as the panel, so recalling one that was never stored sets every slot to 0.
void GeneratorControlPanel::presetClicked(QByteArray& preset)
{
    if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier)
        preset = m_buffer;
    else
        m_buffer = preset;
    pageChanged(m_page);
    // Reloading reports only faders that moved on the current page. This call also covers the
    // other pages' slots and the case where no fader moved.
    sendBuffer();
}

void GeneratorControlPanel::buttonAClicked()
{
    presetClicked(m_presetA);
}

void GeneratorControlPanel::buttonBClicked()
{
    presetClicked(m_presetB);
}

// Zeroes the slots of every page, not just the visible one; the presets keep their levels.
void GeneratorControlPanel::clearBuffer()
{
    m_buffer.fill('\0', Slots);
    pageChanged(m_page);
    sendBuffer();
}
