#pragma once

#include <QByteArray>
#include <QList>
#include <QWidget>

class GeneratorControls;
class GeneratorControlFader;
class DmxSlotLabels;
class QComboBox;
class QPushButton;

// Fader panel of a Control generator: 24 faders over 22 pages of the 512 DMX
// slots, two presets and "Clear ALL"; every change goes to the generator as
// its whole 512-slot pattern.
class GeneratorControlPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int FaderCount = 24;
    static constexpr int PageCount = 22;

    // slotLabels (not owned, may be null) names the patched slots in the fader titles.
    explicit GeneratorControlPanel(GeneratorControls* generator, const DmxSlotLabels* slotLabels = nullptr,
                                   QWidget* parent = nullptr);
    ~GeneratorControlPanel() override;

    int currentPage() const { return m_page; }
    const QByteArray& levels() const { return m_buffer; }
    const QList<GeneratorControlFader*>& faders() const { return m_faders; }

    // Title of the fader on a slot (0-based): the DMX channel number, followed
    // by the fixture channel's name when the slot is patched in the universe.
    static QString faderTitle(int slot, const DmxSlotLabels* labels, quint64 universeKey);

public slots:
    void pageChanged(int page);
    void valueSet(int value);
    void buttonAClicked();
    void buttonBClicked();
    void clearBuffer();

private:
    void setupUi();
    void presetClicked(QByteArray& preset);
    void sendBuffer();

    GeneratorControls* m_generator;
    const DmxSlotLabels* m_slotLabels;
    QList<GeneratorControlFader*> m_faders;
    QByteArray m_buffer;
    QByteArray m_presetA;
    QByteArray m_presetB;
    int m_page = 0;

    QComboBox* m_pageBox = nullptr;
    QPushButton* m_clearButton = nullptr;
    QPushButton* m_buttonA = nullptr;
    QPushButton* m_buttonB = nullptr;
};
