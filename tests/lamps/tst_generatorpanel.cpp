// The control panel of a Control generator and its faders: pages, levels,
// flash, presets and the levels kept by the generator between panels.
#include "GeneratorControlFader.h"
#include "GeneratorControlPanel.h"
#include "GeneratorControls.h"
#include "GeneratorData.h"

#include "ChannelItem.h"
#include "LampPatchChannel.h"
#include "LampPatchUniverse.h"
#include "ShowData.h"
#include "ShowSlotLabels.h"
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <QtTest>

namespace {
// The frame the generator would send on its next tick.
QByteArray nextFrame(GeneratorControls& generator)
{
    // Stays empty if the tick sends nothing. If it sends several packets, the last one is
    // returned.
    QByteArray frame;
    // A lambda connected without a context object runs directly inside the emit, so frame is
    // filled by the time frameTimeOut() returns.
    const auto connection =
        QObject::connect(&generator, &GeneratorControls::sendArtDmxPackets,
                         [&frame](quint32, quint32, const QByteArray& levels) { frame = levels; });
    generator.frameTimeOut();
    // The lambda holds a reference to the local frame, so it must be disconnected before this
    // function returns, or a later tick would write to a dead variable.
    QObject::disconnect(connection);
    return frame;
}

// Channels count from 1 and bytes from 0, so channel 3 is byte 2. The cast to quint8 matters where
// char is signed: a level of 200 would otherwise read as -56. The channel must lie inside the
// frame.
int channelOf(const QByteArray& frame, int channel)
{
    return quint8(frame.at(channel - 1));
}
} // namespace

// Most tests put a panel on top of the shared m_generator, change faders and read the result from
// the frame the generator sends. A panel keeps working on the generator it was given, so it has to
// be gone before init() replaces that generator for the next test.
class TestGeneratorPanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void form();
    void pages_data();
    void pages();
    void fadersWriteTheirSlots_data();
    void fadersWriteTheirSlots();
    void faderKeepsSliderAndSpinBoxEqual();
    void flashOnFaderThree();
    void presetsStoreAndRecall();
    void clearAll();
    void levelsSurviveThePanel();
    void saveWithThePanelOpenKeepsItsLevels();
    void fadersGoingDownWriteNothing();
    void titlesWithoutPatch();
    void titlesWithPatch();
    void enterCommitsOnlyTheNumber_data();
    void enterCommitsOnlyTheNumber();

private:
    // Owned here and replaced before each test, so levels set in one test do not reach the next.
    std::unique_ptr<GeneratorControls> m_generator;
};

void TestGeneratorPanel::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    // Qt derives its default settings and data locations from these two names, so they are set
    // before any generator or panel exists.
    QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
    QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor"));
}

// Qt Test calls this before every test function, and for data-driven tests before every row.
void TestGeneratorPanel::init()
{
    m_generator = std::make_unique<GeneratorControls>();
    m_generator->setFunction(GeneratorControls::Control);
    m_generator->setEnabled(true);
}

void TestGeneratorPanel::form()
{
    GeneratorControlPanel panel(m_generator.get());
    QCOMPARE(panel.objectName(), QStringLiteral("GeneratorControlPanelClass"));
    auto* pageBox = panel.findChild<QComboBox*>(QStringLiteral("pageBox"));
    QVERIFY(pageBox);
    // 512 channels at 24 per page make 21 full pages, 504 channels, and one more page for the
    // remaining 8.
    QCOMPARE(pageBox->count(), 22);
    QCOMPARE(pageBox->itemText(0), QStringLiteral("1-24"));
    QCOMPARE(pageBox->itemText(1), QStringLiteral("25-48"));
    QCOMPARE(pageBox->itemText(20), QStringLiteral("481-504"));
    // Page 21 starts at slot 21 * 24 = 504, which is channel 505, and its label stops at 512
    // instead of running on to 528.
    QCOMPARE(pageBox->itemText(21), QStringLiteral("505-512"));
    for (int page = 0; page < 22; ++page)
        QCOMPARE(pageBox->itemData(page).toInt(), page);
    QCOMPARE(panel.findChild<QPushButton*>(QStringLiteral("clearButton"))->text(),
             QStringLiteral("Clear ALL"));
    QCOMPARE(panel.findChild<QPushButton*>(QStringLiteral("buttonA"))->text(), QStringLiteral("A"));
    QCOMPARE(panel.findChild<QPushButton*>(QStringLiteral("buttonB"))->text(), QStringLiteral("B"));
    // The panel has 24 faders whatever the page. Changing the page gives them other slots.
    QCOMPARE(panel.faders().size(), 24);

    GeneratorControlFader* fader = panel.faders().first();
    QCOMPARE(fader->channelSlider()->objectName(), QStringLiteral("channelSlider"));
    QCOMPARE(fader->channelSlider()->maximum(), 255);
    QCOMPARE(fader->channelSpinBox()->maximum(), 255);
    QCOMPARE(fader->channelButton()->iconSize(), QSize(30, 41));
    QCOMPARE(fader->channelButton()->text(), QStringLiteral("..."));
    // The flash icon is compiled in.
    QVERIFY(!QIcon(QStringLiteral(":/handle_icon/flash")).pixmap(30, 41).isNull());
    // A missing resource gives a null pixmap and no error, so the pixmap itself has to be tested.
    QVERIFY(!QIcon(QStringLiteral(":/action_icon/control_icon")).pixmap(16, 16).isNull());
}

void TestGeneratorPanel::pages_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("enabledCount");
    QTest::addColumn<QString>("firstTitle");

    QTest::newRow("first page") << 0 << 24 << QStringLiteral("1");
    QTest::newRow("second page") << 1 << 24 << QStringLiteral("25");
    // Only 8 of the 24 faders have a channel on the last page.
    QTest::newRow("last page") << 21 << 8 << QStringLiteral("505");
}

void TestGeneratorPanel::pages()
{
    QFETCH(int, page);
    QFETCH(int, enabledCount);
    QFETCH(QString, firstTitle);

    // The levels run from 1 to 200 and start over, so no slot holds 0 and a fader that was not
    // filled stands out. As 200 is not a multiple of 24, pages differ as well: slot 0 has 1, slot
    // 24 has 25 and slot 504 has 105.
    QByteArray levels(512, '\0');
    for (int slot = 0; slot < 512; ++slot)
        levels[slot] = char(slot % 200 + 1);
    // Set before the panel is built, because the panel takes its starting levels from the
    // generator.
    m_generator->setPanelLevels(levels);
    GeneratorControlPanel panel(m_generator.get());
    panel.findChild<QComboBox*>(QStringLiteral("pageBox"))->setCurrentIndex(page);
    QCOMPARE(panel.currentPage(), page);
    QCOMPARE(panel.faders().at(0)->title(), firstTitle);
    for (int k = 0; k < 24; ++k) {
        GeneratorControlFader* fader = panel.faders().at(k);
        // On page 21 the fader k = 7 has slot 511, the last one. From k = 8 on, the slots are 512
        // to 527, which no channel has.
        const int slot = 24 * page + k;
        QCOMPARE(fader->isEnabled(), k < enabledCount);
        // The condition keeps at() inside the 512 bytes. Faders past the end must show 0, not a
        // level left from the page before.
        QCOMPARE(fader->value(), slot < 512 ? quint8(levels.at(slot)) : 0);
        // The numbering goes on past the end, so the first disabled fader of the last page is
        // titled 513.
        QCOMPARE(fader->title(), QString::number(slot + 1));
    }
    // Showing a page changes no level.
    QCOMPARE(panel.levels(), levels);
}

void TestGeneratorPanel::fadersWriteTheirSlots_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("fader");
    QTest::addColumn<int>("channel");

    QTest::newRow("page 0 fader 3") << 0 << 2 << 3;
    QTest::newRow("page 1 first fader") << 1 << 0 << 25;
    // The channel is 24 * page + fader + 1, here 24 * 21 + 7 + 1 = 512.
    QTest::newRow("last channel") << 21 << 7 << 512;
}

void TestGeneratorPanel::fadersWriteTheirSlots()
{
    QFETCH(int, page);
    QFETCH(int, fader);
    QFETCH(int, channel);

    GeneratorControlPanel panel(m_generator.get());
    panel.findChild<QComboBox*>(QStringLiteral("pageBox"))->setCurrentIndex(page);
    panel.faders().at(fader)->channelSlider()->setValue(77);
    // The panel's own buffer is checked first and the sent frame after it, so a failure shows
    // which of the two missed the change.
    QCOMPARE(quint8(panel.levels().at(channel - 1)), quint8(77));
    const QByteArray frame = nextFrame(*m_generator);
    QCOMPARE(channelOf(frame, channel), 77);
    // With one channel at 77, the other 511 of the 512 bytes must still be 0. This catches a fader
    // that also writes to the same position on another page.
    QCOMPARE(frame.count('\0'), 511);
}

void TestGeneratorPanel::faderKeepsSliderAndSpinBoxEqual()
{
    // A fader works without a panel. Its levels are seen through sendValue.
    GeneratorControlFader fader;
    QSignalSpy sent(&fader, &GeneratorControlFader::sendValue);
    fader.channelSpinBox()->setValue(12);
    QCOMPARE(fader.channelSlider()->value(), 12);
    fader.channelSlider()->setValue(200);
    QCOMPARE(fader.channelSpinBox()->value(), 200);
    // Each edit also moves the partner widget, and that second change must not be reported: two
    // edits, two signals.
    QCOMPARE(sent.count(), 2);
    QCOMPARE(sent.at(0).at(0).toInt(), 12);
    QCOMPARE(sent.at(1).at(0).toInt(), 200);
    fader.setChannel(42);
    QCOMPARE(fader.channelBox()->title(), QStringLiteral("42"));
}

void TestGeneratorPanel::flashOnFaderThree()
{
    GeneratorControlPanel panel(m_generator.get());
    // The simulated mouse events below are meant for a visible button.
    panel.show();
    GeneratorControlFader* fader = panel.faders().at(2);
    QCOMPARE(fader->title(), QStringLiteral("3"));
    fader->setValue(40);
    QCOMPARE(channelOf(nextFrame(*m_generator), 3), 40);

    // Press and release are sent separately so that frames can be taken while the button is held.
    QTest::mousePress(fader->channelButton(), Qt::LeftButton);
    QCOMPARE(channelOf(nextFrame(*m_generator), 3), 255);
    // A second frame shows that the flash lasts as long as the button is down and is not a single
    // pulse.
    QCOMPARE(channelOf(nextFrame(*m_generator), 3), 255);
    // The slider stays where it was during the flash.
    QCOMPARE(fader->channelSlider()->value(), 40);
    // Channel 4 belongs to the next fader and must not flash along.
    QCOMPARE(channelOf(nextFrame(*m_generator), 4), 0);

    QTest::mouseRelease(fader->channelButton(), Qt::LeftButton);
    // The level after the flash comes from the slider, 40, and not from 0 or the flash value.
    QCOMPARE(channelOf(nextFrame(*m_generator), 3), 40);
    QCOMPARE(fader->channelSlider()->value(), 40);
}

void TestGeneratorPanel::presetsStoreAndRecall()
{
    GeneratorControlPanel panel(m_generator.get());
    panel.show();
    auto* buttonA = panel.findChild<QPushButton*>(QStringLiteral("buttonA"));
    auto* buttonB = panel.findChild<QPushButton*>(QStringLiteral("buttonB"));
    auto* clear = panel.findChild<QPushButton*>(QStringLiteral("clearButton"));
    panel.faders().at(0)->setValue(10);
    panel.faders().at(5)->setValue(60);
    // A copy of all 512 levels, with 10 in channel 1 and 60 in channel 6, to compare with after
    // the clear and the recall.
    const QByteArray stored = panel.levels();

    // Ctrl with a click stores the current levels in the preset, while a plain click recalls it.
    // Storing must leave the levels as they are.
    QTest::mouseClick(buttonA, Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(panel.levels(), stored);
    // Clearing empties the levels but not the presets, or the recall below would bring back zeros.
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(panel.levels(), QByteArray(512, '\0'));
    // The buffer, the visible fader and the sent frame are checked one by one, since each could
    // keep the old level on its own.
    QCOMPARE(panel.faders().at(5)->value(), 0);
    QCOMPARE(nextFrame(*m_generator), QByteArray(512, '\0'));

    QTest::mouseClick(buttonA, Qt::LeftButton);
    QCOMPARE(panel.levels(), stored);
    QCOMPARE(panel.faders().at(5)->value(), 60);
    // Recalled levels go to the generator at once.
    QCOMPARE(nextFrame(*m_generator), stored);

    // B was never stored: recalling it gives darkness.
    QTest::mouseClick(buttonB, Qt::LeftButton);
    QCOMPARE(panel.levels(), QByteArray(512, '\0'));
    QCOMPARE(nextFrame(*m_generator), QByteArray(512, '\0'));
}

void TestGeneratorPanel::clearAll()
{
    GeneratorControlPanel panel(m_generator.get());
    panel.findChild<QComboBox*>(QStringLiteral("pageBox"))->setCurrentIndex(3);
    panel.faders().at(1)->setValue(99);
    // Fader index 1 on page 3 is channel 24 * 3 + 1 + 1 = 74.
    QCOMPARE(channelOf(nextFrame(*m_generator), 74), 99);
    panel.clearBuffer();
    // Clearing sets the levels to 0 but does not go back to the first page.
    QCOMPARE(panel.currentPage(), 3);
    QCOMPARE(panel.faders().at(1)->value(), 0);
    QCOMPARE(nextFrame(*m_generator), QByteArray(512, '\0'));
}

void TestGeneratorPanel::levelsSurviveThePanel()
{
    QByteArray levels;
    {
        // The inner block destroys the first panel before the generator is asked for its levels.
        GeneratorControlPanel panel(m_generator.get());
        panel.faders().at(0)->setValue(1);
        panel.faders().at(23)->setValue(24);
        levels = panel.levels();
    }
    QCOMPARE(m_generator->panelLevels(), levels);
    // A second panel on the same generator starts from the kept levels, not from zeros.
    GeneratorControlPanel again(m_generator.get());
    QCOMPARE(again.levels(), levels);
    QCOMPARE(again.faders().at(23)->value(), 24);
}

void TestGeneratorPanel::saveWithThePanelOpenKeepsItsLevels()
{
    // The directory and the files saved in it are removed when this object goes out of scope.
    QTemporaryDir directory;
    {
        GeneratorData data;
        GeneratorControls* generator = data.createGenerator();
        generator->setFunction(GeneratorControls::Control);
        generator->setEnabled(true);
        {
            GeneratorControlPanel panel(generator);
            // The level is set through the panel only, so saving has to pick it up while the panel
            // still exists.
            panel.faders().at(2)->setValue(200);
            // Saved while the operator still has the panel open.
            QVERIFY(data.SaveGeneratorData(directory.path()));
        }
        // Called after the panel's block has ended, because the panel still uses the generator
        // while it is alive.
        data.clear();
    }
    // A second GeneratorData, so that what is found below can only have come from the files.
    GeneratorData loaded;
    loaded.LoadGeneratorData(directory.path());
    QCOMPARE(loaded.count(), 1);
    GeneratorControls* generator = loaded.generatorAt(0);
    QVERIFY(generator->isEnabled());
    // The level has to come back in two places: in the pattern and in the levels a new panel
    // starts from. Channel 3 is byte 2 in both.
    QCOMPARE(channelOf(generator->pattern(), 3), 200);
    QCOMPARE(quint8(generator->panelLevels().at(2)), quint8(200));
    {
        GeneratorControlPanel panel(generator);
        QCOMPARE(panel.faders().at(2)->value(), 200);
    }
    loaded.clear();
}

void TestGeneratorPanel::fadersGoingDownWriteNothing()
{
    // Made on the heap so that its end can be placed exactly between setting the level and reading
    // it back.
    auto* panel = new GeneratorControlPanel(m_generator.get());
    panel->faders().at(0)->setValue(5);
    // The child widgets go down here too. A fader that reported a value on its way out would show
    // up below as a level other than 5.
    delete panel;
    // Only the stored levels remain; the pattern still has the last level.
    QCOMPARE(channelOf(nextFrame(*m_generator), 1), 5);
    QCOMPARE(quint8(m_generator->panelLevels().at(0)), quint8(5));
}

void TestGeneratorPanel::titlesWithoutPatch()
{
    // Slots count from 0 and titles from 1. Without labels the title is just the number.
    QCOMPARE(GeneratorControlPanel::faderTitle(0, nullptr, 0), QStringLiteral("1"));
    QCOMPARE(GeneratorControlPanel::faderTitle(511, nullptr, 0), QStringLiteral("512"));
    // Slots past 511 are accepted, as the disabled faders of the last page need titles too.
    QCOMPARE(GeneratorControlPanel::faderTitle(515, nullptr, 0), QStringLiteral("516"));
}

void TestGeneratorPanel::titlesWithPatch()
{
    const QHash<QString, int> noEnumeration;
    ChannelItem item(noEnumeration, noEnumeration);
    // The 2 is the byte index that the channel named dimmer below asks for. The item has no other
    // one.
    item.addDmxChannel(1, 2, QStringLiteral("Dimmer"));
    ShowData show;
    const quint64 key = 0x0007;
    LampPatchUniverse* patch = show.createPatchUniverse(key);
    LampPatchChannel dimmer(key, 3, 2, &item);
    dimmer.setRootDeviceId(5);
    // The patch is indexed by slot from 0, so channel 3 goes to position 2.
    patch->setChannelAt(2, &dimmer);
    // A byte index the item lacks.
    LampPatchChannel unknown(key, 4, 1, &item);
    patch->setChannelAt(3, &unknown);
    // Without an item there is no name to look up, and the title falls back to the plain number.
    LampPatchChannel untyped(key, 5, 2, nullptr);
    patch->setChannelAt(4, &untyped);
    const ShowSlotLabels labels(show);
    // Four outcomes follow: a name for a known byte index, the invalid text for an unknown one,
    // and a bare number both for a channel without an item and for a slot with no channel.
    QCOMPARE(GeneratorControlPanel::faderTitle(2, &labels, key), QStringLiteral("3 Dimmer"));
    QCOMPARE(GeneratorControlPanel::faderTitle(3, &labels, key), QStringLiteral("4 Invalid chnl"));
    QCOMPARE(GeneratorControlPanel::faderTitle(4, &labels, key), QStringLiteral("5"));
    QCOMPARE(GeneratorControlPanel::faderTitle(5, &labels, key), QStringLiteral("6"));
    // Another universe has no patch: plain numbers.
    QCOMPARE(GeneratorControlPanel::faderTitle(2, &labels, key + 1), QStringLiteral("3"));
}

// The panel in its window as the generator table makes it: Enter in a fader's
// number box commits the number and nothing else (no button fires).
void TestGeneratorPanel::enterCommitsOnlyTheNumber_data()
{
    QTest::addColumn<int>("key");
    // Return on the main keyboard and Enter on the keypad are different key codes in Qt, so both
    // are tried.
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
}

void TestGeneratorPanel::enterCommitsOnlyTheNumber()
{
    QFETCH(int, key);
    // The dialog matters: push buttons inside a QDialog become auto-default unless told otherwise,
    // and Enter would then click one of them.
    QDialog window(nullptr, Qt::Tool);
    auto* layout = new QVBoxLayout(&window);
    // The null argument leaves out the labels. The window is the parent and deletes the panel.
    auto* panel = new GeneratorControlPanel(m_generator.get(), nullptr, &window);
    layout->addWidget(panel);
    // A level that would be lost if Enter set off the clear button or a preset button.
    panel->faders().at(0)->setValue(200);
    window.show();
    // Key input depends on focus, so the test waits until the window is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (QPushButton* button : panel->findChildren<QPushButton*>()) {
        QVERIFY2(!button->isDefault(), qPrintable(button->objectName()));
        QVERIFY2(!button->autoDefault(), qPrintable(button->objectName()));
    }

    QSpinBox* box = panel->faders().at(1)->channelSpinBox();
    box->setFocus();
    // Selects the old number so that the typed digits replace it instead of being added to it.
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("77"));
    QTest::keyClick(box, Qt::Key(key));
    // Enter must not close the dialog either.
    QVERIFY(window.isVisible());
    QCOMPARE(panel->faders().at(1)->value(), 77);
    QCOMPARE(panel->faders().at(0)->value(), 200);
    // The frame must hold both the untouched 200 and the new 77, so the number reached the
    // generator and not just the box.
    const QByteArray frame = nextFrame(*m_generator);
    QCOMPARE(channelOf(frame, 1), 200);
    QCOMPARE(channelOf(frame, 2), 77);
}

QTEST_MAIN(TestGeneratorPanel)
#include "tst_generatorpanel.moc"
