// The add-and-patch dock: sorted lists, one tab per patch group with its limits, the preview,
// adding with used IDs and unreadable types, patching batches with the report of devices that
// could not be patched, and patching a refused fixture again from the schedule's menu.
#include "DisplayStyle.h"
#include "LampDevice.h"
#include "LampPatchChannel.h"
#include "LampPatchUniverse.h"
#include "LampType.h"
#include "PipvelDeviceSchedule.h"
#include "PipvelDeviceScheduleModel.h"
#include "PipvelPatchTabWidget.h"
#include "PipvelPatchWidget.h"
#include "Preferences.h"
#include "ShowData.h"
#include "UniverseProtocols.h"
#include "UniverseSpinBox.h"

#include "MainWindowTestSupport.h"
#include "NonRegularFiles.h"
#include "PatchParts.h"
#include "PatchTestLibrary.h"
#include "ScreenshotSupport.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <optional>

namespace {

// Exercises the dock the way an operator uses it, with clicks on its buttons, against a fixture
// library written into a temporary folder and a fresh show. A typical test writes extra library
// files first, builds the dock on m_show, picks a type through PatchParts::selectType, sets tabs
// and spin boxes, and clicks Add or Add & Patch. A ModalAnswerer is created before a click that
// may raise a message box, because the box holds the click until it is answered. The outcome is
// then read from the recorded box texts and from the show's fixtures and universe tables.
const QString patchFailureHead =
    QStringLiteral("Unable to patch following devices some patch channels are already in use:\n");
// The leading newline follows a device line that already ends in one, so the box shows a blank
// line between the list and this sentence.
const QString patchFailureTail = QStringLiteral("\nDevices are added to schedule but left unpatched.");
// Used when a fixture's start fits but one of its later channels does not. If a box also lists
// conflicts, this heading comes second, after a blank line.
const QString pastLastSlotHead =
    QStringLiteral("Unable to patch following devices, their channels would lie past DMX address 512:\n");

// Chooses an entry of the schedule's context menu as the operator does: the menu opens over the
// fixture list and the entry is clicked.
void chooseFromMenu(PipvelDeviceSchedule& schedule, const QString& entry)
{
    // Stays false when no menu opens, when the entry is missing, or when the entry is greyed out,
    // so the check at the end fails in each of these cases.
    bool chosen = false;
    // The timer has to be armed before the event is sent. The result is checked right after
    // sendEvent returns, so the timer can do its work only in the event loop that runs inside
    // sendEvent while the menu is open.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions()) {
            if (action->text() == entry) {
                // A disabled entry is found and clicked too, but it counts as not chosen, so a
                // test can't pass on an entry the operator could not use.
                chosen = action->isEnabled();
                // actionGeometry gives a rectangle in the menu's own coordinates, which is what
                // mouseClick expects for the menu widget.
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                                  menu->actionGeometry(action).center());
                break;
            }
        }
        // A menu still open here had no such entry, or a disabled one. It must be closed, or
        // sendEvent would keep waiting in the menu.
        if (menu->isVisible())
            menu->close();
    });
    QWidget* viewport = schedule.view()->viewport();
    // The event goes to the viewport, since a scroll area gets its mouse and menu events there.
    // The point lies over the top of the list, while callers expect the menu to act on the
    // selected fixtures, so selectFixture comes first.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), viewport->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(viewport, &event);
    // A failed check returns from this helper only. The test is marked as failed, but its next
    // lines still run.
    QVERIFY2(chosen, qPrintable(entry));
}

// Replaces the selection with the whole row of the fixture whose ID stands in column 0. It looks
// at top-level rows, so a fixture's parts are not matched, and an unknown ID leaves the old
// selection in place.
void selectFixture(PipvelDeviceSchedule& schedule, int id)
{
    for (int row = 0; row < schedule.proxy()->rowCount(); ++row) {
        if (schedule.proxy()->index(row, 0).data().toInt() == id)
            schedule.view()->selectionModel()->select(schedule.proxy()->index(row, 0),
                                                      QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    }
}

// Counts the slots of one universe that hold a channel, not the addresses a fixture steps over. A
// Bar has a footprint of 16 + 4 addresses but adds 6 to this count.
int occupiedSlots(const ShowData& show, quint64 key)
{
    // A universe without a table yields null, which ends the loop at once and counts as 0 occupied
    // slots.
    const LampPatchUniverse* table = show.patchUniverse(key);
    int count = 0;
    // Slots are counted from 0 here while the boxes and tabs speak of addresses from 1, so address
    // 17 is slot 16.
    for (int slot = 0; table && slot < LampPatchUniverse::slotCount; ++slot)
        count += table->channelAt(quint16(slot)) ? 1 : 0;
    return count;
}

// Collects the tabs that set a patch group, in tab order. Pages that give a reason instead of a
// group are left out, so a refused type or one without groups gives an empty list.
QList<PipvelPatchTabWidget*> patchTabs(const PipvelPatchWidget& widget)
{
    QList<PipvelPatchTabWidget*> tabs;
    for (int i = 0; i < widget.deviceTabWidget()->count(); ++i) {
        if (auto* tab = qobject_cast<PipvelPatchTabWidget*>(widget.deviceTabWidget()->widget(i)))
            tabs << tab;
    }
    return tabs;
}

// Two types the dock refuses for what their files say, beside Block: "Channel 513", whose part
// gives ChannelNo 513 on its line 5, and "Torn", whose main.xml is not well-formed.
bool writeRefusedTypes(const QString& library)
{
    // Everything goes below manufacturer "b", whose list.xml is replaced at the end. After this
    // call the index names Channel 513, Torn and Block, and the other types of the test library
    // are no longer offered.
    const QString types = library + "/device_library/b";
    return TestLampLibrary::writeFile(types + "/c513/main.xml",
                                      "<MainDevice Name=\"Channel 513\">\n"
                                      " <SubDevice Name=\"Body\" XmlFile=\"part.xml\" Patch=\"true\"/>\n"
                                      "</MainDevice>\n") &&
           TestLampLibrary::writeFile(
               types + "/c513/part.xml",
               "<DeviceDescription>\n <ManufacturerInfo Manufacturer=\"B\" Model=\"Wash\"/>\n"
               " <ChannelDefinition Align=\"2\">\n"
               "  <Channel ChannelNo=\"1\" Category=\"Intensity\" Name=\"Dimmer\"/>\n"
               "  <Channel ChannelNo=\"513\" Category=\"Intensity\" Name=\"Dimmer\"/>\n"
               " </ChannelDefinition>\n</DeviceDescription>\n") &&
           TestLampLibrary::writeFile(types + "/torn/main.xml",
                                      "<MainDevice Name=\"Torn\">\n"
                                      " <SubDevice Name=\"Body\" XmlFile=\"part.xml\" Patch=\"true\">\n"
                                      "</MainDevice>\n") &&
           TestLampLibrary::writeFile(
               types + "/list.xml",
               "<TypeList Name=\"B\">\n <Type Name=\"Channel 513\" Location=\"c513/\"/>\n"
               " <Type Name=\"Torn\" Location=\"torn/\"/>\n"
               " <Type Name=\"Block\" Location=\"block/\"/>\n</TypeList>\n");
}

} // namespace

// Qt Test runs init and cleanup around each test, and again for each row of a data-driven one, so
// a row can't see fixtures or library files left by the row before. A slot named with _data fills
// the table that the slot of the same name fetches its values from.
class TestPipvelPatchWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void listsSortedCaseSensitive();
    void tabsPerPatchGroup_data();
    void tabsPerPatchGroup();
    void preview();
    void thumbnailsThatAreNoPreviewAreSkipped_data();
    void thumbnailsThatAreNoPreviewAreSkipped();
    void addAndPatch_data();
    void addAndPatch();
    void channelsPastTheLastSlotAreRefused_data();
    void channelsPastTheLastSlotAreRefused();
    void usedIdsAddNothing();
    void unreadableTypeAddsNothing();
    void typeThatContainsItselfIsRefused();
    void typeOfTooManyPartsIsRefused();
    void typeRefusedForItsFileSaysWhy_data();
    void typeRefusedForItsFileSaysWhy();
    void batchPastTheShowsBoundAddsNothing();
    void nestedTypeShowsItsGroupsOrWhyNot_data();
    void nestedTypeShowsItsGroupsOrWhyNot();
    void typeOfTooManyGroupsIsRefusedWhenChosen_data();
    void typeOfTooManyGroupsIsRefusedWhenChosen();
    void locationsOutsideTheLibraryAreRefused_data();
    void locationsOutsideTheLibraryAreRefused();
    void addWithoutPatch();
    void refusedFixturePatchedAgainFromTheSchedule();
    void screenshots();

private:
    // The library folder on disk. QTemporaryDir deletes it with its contents when the pointer is
    // reset.
    std::unique_ptr<QTemporaryDir> m_library;
    // The show that the dock and the schedule are built on by reference, so both have to be
    // destroyed before cleanup resets it. As locals of a test they are.
    std::unique_ptr<ShowData> m_show;
    // Kept for the whole run, since the schedule is handed a pointer to its names.
    UniverseProtocols m_protocols;
};

void TestPipvelPatchWidget::initTestCase()
{
    // Done once, before the first init writes a library path into the preferences.
    MainWindowTest::usePrivateSettings();
}

void TestPipvelPatchWidget::init()
{
    m_library = std::make_unique<QTemporaryDir>();
    // Writes the stock library with manufacturers "B" and "a". Tests that need other types
    // overwrite a list.xml afterwards.
    QVERIFY(PatchTestLibrary::write(m_library->path()));
    // The dock takes no library path in its constructor, so the preference must point at the new
    // folder before a dock is built.
    Preferences::instance()->setLampLibraryPath(m_library->path());
    m_show = TestLampLibrary::makeShow();
}

void TestPipvelPatchWidget::cleanup()
{
    // The show goes first, so it no longer exists when the folder holding its type files is
    // deleted.
    m_show.reset();
    m_library.reset();
}

// The dock fills its lists and preselects the first manufacturer and type while it is constructed,
// so the checks can follow at once without a shown window.
void TestPipvelPatchWidget::listsSortedCaseSensitive()
{
    PipvelPatchWidget widget(*m_show, m_protocols);
    QCOMPARE(widget.manufacturerComboBox()->count(), 2);
    // Capital letters sort before small ones by character code, so "B" comes ahead of "a". A sort
    // that ignored case would turn the two round.
    QCOMPARE(widget.manufacturerComboBox()->itemText(0), QStringLiteral("B"));
    QCOMPARE(widget.manufacturerComboBox()->itemText(1), QStringLiteral("a"));
    QStringList types;
    for (int i = 0; i < widget.typeComboBox()->count(); ++i)
        types << widget.typeComboBox()->itemText(i);
    QCOMPARE(types, QStringList({"Bar", "Block", "Broken", "Duo", "Lead", "Octo", "Wide", "Zero"}));
    // The path is that of the preselected first type, Bar, and it uses the folder name "bar" from
    // the index, not the displayed name.
    QCOMPARE(widget.typePath(), m_library->path() + "/device_library/b/bar/main.xml");

    widget.manufacturerComboBox()->setCurrentIndex(1);
    // Setting the index from code does not emit QComboBox's activated signal, which stands for a
    // choice by the user. Calling the slot directly makes the type list follow whichever signal is
    // connected.
    widget.manufacturerSelectionChanged(1);
    QCOMPARE(widget.typeComboBox()->count(), 1);
    QCOMPARE(widget.typeComboBox()->itemText(0), QStringLiteral("Alpha"));

    auto* edit = widget.findChild<QPushButton*>("editButton");
    auto* options = widget.findChild<QPushButton*>("optionsButton");
    QVERIFY(edit && options);
    QVERIFY(!edit->isEnabled());
    QVERIFY(!options->isEnabled());
    // In a button text "&&" stands for one visible ampersand. A single one would mark a shortcut
    // key.
    QCOMPARE(widget.findChild<QPushButton*>("addPatchButton")->text(), QStringLiteral("Add && Patch"));
    QCOMPARE(widget.startIdSpinBox()->minimum(), 1);
    QCOMPARE(widget.startIdSpinBox()->maximum(), 9999);
    QCOMPARE(widget.amountSpinBox()->maximum(), 9999);
}

void TestPipvelPatchWidget::tabsPerPatchGroup_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("tabs"); // "name footprint flagged"

    // Bar has three parts. The unflagged second one joins the group of the first, so two tabs
    // appear: Left with a footprint of 16 for two parts, and Right with 4 for the last.
    QTest::newRow("flagged, following, flagged") << "Bar" << QStringList{"Left 16 1", "Right 4 1"};
    // A part without the Patch flag at the very start has no group to join. It gets a group of its
    // own, titled "undefined", whose last figure is 0 because no flag started it.
    QTest::newRow("leading unflagged part") << "Lead" << QStringList{"undefined 4 0", "G1 4 1", "G2 4 1"};
    // No group: a page says why.
    QTest::newRow("all Align 0") << "Zero" << QStringList{"page No patch group"};
    // The simplest case: a single flagged part gives a single tab that carries the part's name.
    QTest::newRow("one group") << "Block" << QStringList{"Body 16 1"};
}

void TestPipvelPatchWidget::tabsPerPatchGroup()
{
    QFETCH(QString, type);
    QFETCH(QStringList, tabs);
    PipvelPatchWidget widget(*m_show, m_protocols);
    QVERIFY(PatchParts::selectType(widget, type));
    QTabWidget* tabWidget = widget.deviceTabWidget();
    QStringList got;
    for (int i = 0; i < tabWidget->count(); ++i) {
        auto* tab = qobject_cast<PipvelPatchTabWidget*>(tabWidget->widget(i));
        if (!tab) {
            // Pages without controls are recorded by title, so the expected list also shows that
            // such a page stands alone and not beside group tabs.
            got << "page " + tabWidget->tabText(i);
            continue;
        }
        // A tab never shown gives what its controls show once they are made.
        const qint64 universeKey = tab->universeKey();
        // Start and step are read before the spin boxes are asked for, to be compared again below.
        // Asking for the controls first would hide a difference between the two states.
        const int start = tab->channel();
        const int step = tab->align();
        QSpinBox* channel = tab->channelSpinBox();
        QSpinBox* align = tab->alignSpinBox();
        // The accessor and the object name must lead to the same control, as other code may look
        // it up either way.
        QCOMPARE(channel, tab->findChild<QSpinBox*>("channelSpinBox"));
        QCOMPARE(align, tab->findChild<QSpinBox*>("alignSpinBox"));
        QCOMPARE(tab->universeSpinBox(), tab->findChild<UniverseSpinBox*>("universeSpinBox"));
        QCOMPARE(tab->universeKey(), universeKey);
        QCOMPARE(tab->channel(), start);
        QCOMPARE(tab->align(), step);
        QCOMPARE(channel->minimum(), 1);
        QCOMPARE(channel->maximum(), 512 - tab->footprint());
        // The step between two fixtures of a batch can't be set below the footprint, so their
        // footprints don't overlap. For Bar's Left group the smallest step is 16.
        QCOMPARE(align->minimum(), tab->footprint());
        QCOMPARE(align->maximum(), 512);
        // The flag is a bool and prints as 1 or 0, which is the third figure in the expected
        // strings.
        got << QStringLiteral("%1 %2 %3")
                   .arg(tabWidget->tabText(i))
                   .arg(tab->footprint())
                   .arg(tab->startsGroup());
    }
    QCOMPARE(got, tabs);
}

void TestPipvelPatchWidget::preview()
{
    PipvelPatchWidget widget(*m_show, m_protocols);
    QVERIFY(PatchParts::selectType(widget, "Bar"));
    // Bar has no thumb file, so the label falls back to text. Block's thumb is shown at 40 x 30.
    QCOMPARE(widget.thumb()->text(), QStringLiteral("No preview"));
    QVERIFY(PatchParts::selectType(widget, "Block"));
    QCOMPARE(widget.thumb()->pixmap(Qt::ReturnByValue).size(), QSize(40, 30));
}

void TestPipvelPatchWidget::thumbnailsThatAreNoPreviewAreSkipped_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("directory") << "directory";
    QTest::newRow("link to a device") << "device link";
    // Unlike the other rows, this one is a regular, valid PNG, so it tests the check on the
    // picture's dimensions and not the one on the kind of file.
    QTest::newRow("20000 x 20000 pixels") << "huge";
}

// A thumb that is no regular file, or a picture far larger than a preview, gives no preview at
// once; the type's tabs and the other types' previews work as before.
void TestPipvelPatchWidget::thumbnailsThatAreNoPreviewAreSkipped()
{
    QFETCH(QString, kind);
    const QString bar = m_library->filePath("device_library/b/bar");
    QString thumb;
    if (kind == "huge") {
        // A few hundred kilobytes on disk, 1.6 GB once decoded.
        QImage picture(20000, 20000, QImage::Format_Mono);
        // The pixels of a new QImage are undefined. A uniform fill also lets PNG shrink the file
        // to a small size.
        picture.fill(0);
        thumb = bar + "/thumb.png";
        QImageWriter writer(thumb, "png");
        QVERIFY2(writer.write(picture), qPrintable(writer.errorString()));
        // Makes sure the file is small on disk, so that its byte size alone gives no reason to
        // skip it.
        QVERIFY(QFileInfo(thumb).size() < 2 * 1024 * 1024);
    } else {
        thumb = NonRegularFiles::make(kind, bar, "thumb.png");
        // An empty path means the special file could not be made. Without this check the test
        // would run on a folder with no thumb and pass for the wrong reason.
        QVERIFY(!thumb.isEmpty());
    }
    // Lets an open held by the FIFO go, so that the test fails instead of hanging.
    std::optional<NonRegularFiles::FifoRelease> release;
    // The release comes after 3 seconds, later than the 2-second limit checked below, so a dock
    // that blocks on the FIFO fails the test.
    if (kind == "fifo")
        release.emplace(thumb, 3000);

    PipvelPatchWidget widget(*m_show, m_protocols);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(PatchParts::selectType(widget, "Bar"));
    // If the release had already happened, the selection may have returned only because of it, so
    // it has to be still pending.
    QVERIFY(!release || !release->released());
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(widget.thumb()->text(), QStringLiteral("No preview"));
    QVERIFY(widget.thumb()->pixmap(Qt::ReturnByValue).isNull());
    // The bad thumb must not cost the type its tabs: Left and Right are both there.
    QCOMPARE(widget.findChild<QTabWidget*>("deviceTabWidget")->count(), 2);
    QVERIFY(PatchParts::selectType(widget, "Block"));
    QCOMPARE(widget.thumb()->pixmap(Qt::ReturnByValue).size(), QSize(40, 30));
}

void TestPipvelPatchWidget::addAndPatch_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("startId");
    QTest::addColumn<int>("amount");
    QTest::addColumn<QStringList>("tabSettings"); // "channel/align" per tab
    QTest::addColumn<int>("blockAt");             // an Octo already patched there, 0 for none
    QTest::addColumn<QStringList>("devices");     // "id=parts" after the patch
    QTest::addColumn<QString>("listed");          // the box's device lines
    QTest::addColumn<int>("occupied");            // slots taken in universe 0

    // Three fixtures with a step of 16 start at 1, 17 and 33 and fill 3 x 16 = 48 slots without a
    // gap.
    QTest::newRow("align 16") << "Block" << 1 << 3 << QStringList{"1/16"} << 0
                              << QStringList{"1=0:1", "2=0:17", "3=0:33"} << QString() << 48;
    // The step is 4 more than the 16 channels, so the second fixture starts at 21 and addresses 17
    // to 20 stay free. The number of occupied slots is still 48.
    QTest::newRow("align 20 leaves the slots between free")
        << "Block" << 1 << 3 << QStringList{"1/20"} << 0 << QStringList{"1=0:1", "2=0:21", "3=0:41"}
        << QString() << 48;
    // The Octo holds 17 to 24, so fixture 2, which wants 17 to 32, is refused as a whole. Fixture
    // 3 keeps its place at 33 and does not move up into the gap. Two Blocks and the Octo make 32 +
    // 8 slots.
    QTest::newRow("device 2's range taken")
        << "Block" << 1 << 3 << QStringList{"1/16"} << 17 << QStringList{"1=0:1", "2=-", "3=0:33"}
        << "Device 2: Block, DMX address 17 of universe 0 is held by fixture 100\n"
        << 32 + 8;
    // Each tab steps by its own value. Left goes from 1 to 17 and takes its following part along
    // at 9 and 25, while Right goes from 100 to 104. Six channels a fixture make 12 slots.
    QTest::newRow("two groups and a following part")
        << "Bar" << 1 << 2 << QStringList{"1/16", "100/4"} << 0
        << QStringList{"1=0:1,0:9,0:100", "2=0:17,0:25,0:104"} << QString() << 12;
    // The unflagged leading group has a tab like the others, so the three settings place three
    // parts at 10, 50 and 200.
    QTest::newRow("leading unflagged part and two groups")
        << "Lead" << 1 << 1 << QStringList{"10/4", "50/4", "200/4"} << 0 << QStringList{"1=0:10,0:50,0:200"}
        << QString() << 6;
    // Its own reason, not slots in use.
    QTest::newRow("no group tab")
        << "Zero" << 1 << 1 << QStringList() << 0 << QStringList{"1=-,-"}
        << "Unable to patch following devices, their type has no patch group (its parts hold no DMX channel "
           "or step over no DMX address):\nDevice 1: Zero\n"
        << 0;
    // Every tab starts at channel 1: the Right group of the first fixture lies on its own Left
    // group, so the first fixture is refused whole; the second fits.
    QTest::newRow("default starts: groups of one fixture overlap")
        << "Bar" << 1 << 2 << QStringList{"1/16", "1/4"} << 0 << QStringList{"1=-,-,-", "2=0:17,0:25,0:5"}
        << "Device 1: Bar, two of its channels would share DMX address 1 of universe 0\n"
        << 6;
    // Left covers 1 to 16, with its second part at 9. That part has a channel at 10, where Right
    // is told to start, so the fixture collides with itself and takes no slot at all.
    QTest::newRow("groups overlap in part")
        << "Bar" << 1 << 1 << QStringList{"1/16", "10/4"} << 0 << QStringList{"1=-,-,-"}
        << "Device 1: Bar, two of its channels would share DMX address 10 of universe 0\n"
        << 0;
    // Starts are 497, 505 and 513. The second fixture ends exactly at 512, and the third would
    // start beyond the universe and stays unpatched, leaving 2 x 8 slots in use.
    QTest::newRow("past the last slot") << "Octo" << 1 << 3 << QStringList{"497/8"} << 0
                                        << QStringList{"1=0:497", "2=0:505", "3=-"} << "Device 3: Octo\n"
                                        << 16;
}

void TestPipvelPatchWidget::addAndPatch()
{
    QFETCH(QString, type);
    QFETCH(int, startId);
    QFETCH(int, amount);
    QFETCH(QStringList, tabSettings);
    QFETCH(int, blockAt);
    QFETCH(QStringList, devices);
    QFETCH(QString, listed);
    QFETCH(int, occupied);

    PipvelPatchWidget widget(*m_show, m_protocols);
    // Occupies part of universe 0 before the batch is added. ID 100 lies outside the IDs the rows
    // add, so the blocker can't be taken for one of them.
    if (blockAt) {
        QVERIFY(PatchParts::selectType(widget, "Octo"));
        // The type has to be in the show before a fixture of it is added by its path.
        LampType* octo = m_show->insertLampType("B", widget.typePath());
        QVERIFY(octo);
        QCOMPARE(m_show->addLampDevice(widget.typePath(), 100, nullptr, false), 100);
        // One start per patch group, given as universe and address. Octo has a single group, so
        // one entry is enough.
        QList<PatchPosition> starts{{0, quint16(blockAt)}};
        PatchPosition running = starts.first();
        QCOMPARE(m_show->patchLampDevice(m_show->lampDevice(100), starts, running, false), 0);
    }
    // Selected after the blocker is placed, because choosing Octo above replaced the tabs, and the
    // tab list below must belong to the type under test.
    QVERIFY(PatchParts::selectType(widget, type));
    const QList<PipvelPatchTabWidget*> tabs = patchTabs(widget);
    // Checked before the loop, which reads one setting per tab and would run past the end of the
    // list if the numbers differed.
    QCOMPARE(tabs.size(), tabSettings.size());
    for (int i = 0; i < tabs.size(); ++i) {
        const QStringList values = tabSettings.at(i).split('/');
        tabs.at(i)->channelSpinBox()->setValue(values.at(0).toInt());
        tabs.at(i)->alignSpinBox()->setValue(values.at(1).toInt());
        // A spin box clamps a value outside its limits without a word. Reading it back shows that
        // the fixture is really patched with the row's numbers.
        QCOMPARE(tabs.at(i)->channel(), values.at(0).toInt());
        QCOMPARE(tabs.at(i)->align(), values.at(1).toInt());
        QCOMPARE(tabs.at(i)->universeKey(), qint64(0));
    }
    widget.startIdSpinBox()->setValue(startId);
    widget.amountSpinBox()->setValue(amount);

    // Has to exist before the click, since the click does not return until a message box it raised
    // is closed.
    MainWindowTest::ModalAnswerer answerer(QMessageBox::Ok);
    QTest::mouseClick(widget.findChild<QPushButton*>("addPatchButton"), Qt::LeftButton);

    QStringList got;
    for (int id = startId; id < startId + amount; ++id) {
        const LampDevice* device = m_show->lampDevice(id);
        // A fixture that could not be patched must still be in the show, so each ID of the batch
        // is looked up, whether or not it was placed.
        QVERIFY(device);
        // Writes one entry per part, as universe:address or "-" where the part has no patch, for
        // example "1=0:1,0:9,0:100".
        got << QStringLiteral("%1=%2").arg(id).arg(PatchParts::text(device));
    }
    QCOMPARE(got, devices);
    if (listed.isEmpty()) {
        QCOMPARE(answerer.seen, QStringList());
    } else {
        // A row whose text begins with "Unable" brings its own heading, as for a type without
        // patch groups. The others get the heading about channels in use.
        const QString head = listed.startsWith("Unable") ? QString() : patchFailureHead;
        QCOMPARE(answerer.seen, QStringList{head + listed + patchFailureTail});
        QCOMPARE(answerer.titles, QStringList{"Critical Error"});
    }
    // Counts the blocker's 8 slots as well, and shows that a refused fixture left no channel
    // behind in the table.
    QCOMPARE(occupiedSlots(*m_show, 0), occupied);
}

void TestPipvelPatchWidget::channelsPastTheLastSlotAreRefused_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("align");
    QTest::addColumn<int>("amount");
    QTest::addColumn<QStringList>("devices"); // "id=parts" after the patch
    QTest::addColumn<QString>("box");         // the box's text, empty for none
    QTest::addColumn<int>("occupied");

    // "Wide": one part of 8 channels whose Align is 4.
    QTest::newRow("last channels past 512")
        << 508 << 4 << 1 << QStringList{"1=-"}
        << pastLastSlotHead + "Device 1: Wide, part 1 channel 6 would lie at DMX address 513\n" +
               patchFailureTail
        << 0;
    // 505 + 8 - 1 = 512, so the eighth channel takes the last address and nothing is refused.
    QTest::newRow("last channel at 512") << 505 << 8 << 1 << QStringList{"1=0:505"} << QString() << 8;
    // The step of 4 is smaller than Wide's 8 channels. Fixture 1 takes 500 to 507, fixture 2 meets
    // it at 504, and fixture 3 starts at 508, where channel 6 would fall on 508 + 5 = 513. Each
    // reason gets its own heading in the same box.
    QTest::newRow("a conflict and a channel past 512")
        << 500 << 4 << 3 << QStringList{"1=0:500", "2=-", "3=-"}
        << patchFailureHead + "Device 2: Wide, DMX address 504 of universe 0 is held by fixture 1\n\n" +
               pastLastSlotHead + "Device 3: Wide, part 1 channel 6 would lie at DMX address 513\n" +
               patchFailureTail
        << 8;
}

void TestPipvelPatchWidget::channelsPastTheLastSlotAreRefused()
{
    QFETCH(int, channel);
    QFETCH(int, align);
    QFETCH(int, amount);
    QFETCH(QStringList, devices);
    QFETCH(QString, box);
    QFETCH(int, occupied);

    PipvelPatchWidget widget(*m_show, m_protocols);
    QVERIFY(PatchParts::selectType(widget, "Wide"));
    const QList<PipvelPatchTabWidget*> tabs = patchTabs(widget);
    QCOMPARE(tabs.size(), 1);
    // The limits of the tab follow the footprint of 4, not the 8 channels, so a start of 508 = 512
    // - 4 is accepted here and the overrun comes up only when patching.
    tabs.first()->channelSpinBox()->setValue(channel);
    tabs.first()->alignSpinBox()->setValue(align);
    widget.amountSpinBox()->setValue(amount);

    MainWindowTest::ModalAnswerer answerer(QMessageBox::Ok);
    QTest::mouseClick(widget.findChild<QPushButton*>("addPatchButton"), Qt::LeftButton);

    QStringList got;
    for (int id = 1; id <= amount; ++id)
        got << QStringLiteral("%1=%2").arg(id).arg(PatchParts::text(m_show->lampDevice(id)));
    QCOMPARE(got, devices);
    // The whole text is compared, so the order of the two headings and the blank line between them
    // count too.
    QCOMPARE(answerer.seen, box.isEmpty() ? QStringList() : QStringList{box});
    QCOMPARE(occupiedSlots(*m_show, 0), occupied);
}

void TestPipvelPatchWidget::usedIdsAddNothing()
{
    PipvelPatchWidget widget(*m_show, m_protocols);
    QVERIFY(PatchParts::selectType(widget, "Block"));
    QVERIFY(m_show->insertLampType("B", widget.typePath()));
    // Takes ID 6, the second of the two IDs asked for below, so the clash is not with the first
    // one.
    QCOMPARE(m_show->addLampDevice(widget.typePath(), 6, nullptr, false), 6);
    widget.startIdSpinBox()->setValue(5);
    widget.amountSpinBox()->setValue(2);
    MainWindowTest::ModalAnswerer answerer(QMessageBox::Ok);
    QTest::mouseClick(widget.findChild<QPushButton*>("addPatchButton"), Qt::LeftButton);
    // The box ends with its last line, not an empty one.
    QCOMPARE(answerer.seen, QStringList{"Device ID 6 already used in device schedule"});
    QCOMPARE(answerer.titles, QStringList{"Critical Error"});
    // ID 5 was free but is not added either: one used ID stops the whole batch before it changes
    // the show.
    QCOMPARE(m_show->lampDeviceIds(), QList<int>{6});
    QCOMPARE(occupiedSlots(*m_show, 0), 0);
}

void TestPipvelPatchWidget::unreadableTypeAddsNothing()
{
    PipvelPatchWidget widget(*m_show, m_protocols);
    // The type can be chosen in the list although its main.xml names a part in another type's
    // folder. The refusal is checked when Add is clicked, and the box names the type, its path and
    // the part file.
    QVERIFY(PatchParts::selectType(widget, "Broken"));
    MainWindowTest::ModalAnswerer answerer(QMessageBox::Ok);
    QTest::mouseClick(widget.findChild<QPushButton*>("addButton"), Qt::LeftButton);
    QCOMPARE(answerer.seen,
             QStringList{"Unable to add device type:\nthe fixture type \"Broken\" (" + widget.typePath() +
                         ") names the part file \"../block/part1.xml\" outside its folder"});
    QCOMPARE(answerer.titles, QStringList{"Critical Error"});
    QVERIFY(m_show->lampDeviceIds().isEmpty());
}

// A type from the library (an update server's) that names itself as its part is refused with its
// name in the box, and nothing is added.
void TestPipvelPatchWidget::typeThatContainsItselfIsRefused()
{
    // The only part points back to main.xml, so a reader that followed parts without keeping track
    // of where it is would not come to an end.
    QVERIFY(TestLampLibrary::writeFile(m_library->filePath("device_library/b/loop/main.xml"),
                                       "<MainDevice Name=\"Loop\">\n"
                                       " <SubDevice Name=\"Self\" XmlFile=\"main.xml\" Patch=\"true\"/>\n"
                                       "</MainDevice>\n"));
    // A type is offered only if the index names it, so the list is rewritten with Loop and with
    // Block for the check afterwards.
    QVERIFY(TestLampLibrary::writeFile(m_library->filePath("device_library/b/list.xml"),
                                       "<TypeList Name=\"B\">\n <Type Name=\"Loop\" Location=\"loop/\"/>\n"
                                       " <Type Name=\"Block\" Location=\"block/\"/>\n</TypeList>\n"));
    PipvelPatchWidget widget(*m_show, m_protocols);
    QVERIFY(PatchParts::selectType(widget, "Loop"));
    MainWindowTest::ModalAnswerer answerer(QMessageBox::Ok);
    QTest::mouseClick(widget.findChild<QPushButton*>("addPatchButton"), Qt::LeftButton);
    QCOMPARE(answerer.titles, QStringList{"Critical Error"});
    QCOMPARE(answerer.seen, QStringList{"Unable to add device type:\nthe fixture type \"Loop\" (" +
                                        widget.typePath() + ") contains itself as a part"});
    QVERIFY(m_show->lampDeviceIds().isEmpty());
    // The rest of the library still adds.
    QVERIFY(PatchParts::selectType(widget, "Block"));
    QTest::mouseClick(widget.findChild<QPushButton*>("addButton"), Qt::LeftButton);
    // The fixture gets ID 1, which shows that the refused attempt used up no ID.
    QCOMPARE(m_show->lampDeviceIds(), QList<int>{1});
}

// A type whose levels each name the next ten times (a fixture of 10,000 parts) is refused by Add &
// Patch with the type's name and path (once), as a project names it, instead of adding a fixture
// that could never be patched; a type of 100 parts still adds.
void TestPipvelPatchWidget::typeOfTooManyPartsIsRefused()
{
    const QString types = m_library->filePath("device_library/b");
    // The figures are the parts per level, the number of levels and the channels of a part. 10 to
    // the power of 4 is 10,000 parts, above the limit of 8192.
    QVERIFY(TestLampLibrary::writeMultiplyingType(types + "/thousand", 10, 4, 0));
    // 10 x 10 = 100 parts, well within the limit.
    QVERIFY(TestLampLibrary::writeMultiplyingType(types + "/hundred", 10, 2, 1));
    QVERIFY(TestLampLibrary::writeFile(
        types + "/list.xml", "<TypeList Name=\"B\">\n <Type Name=\"Thousand\" Location=\"thousand/\"/>\n"
                             " <Type Name=\"Hundred\" Location=\"hundred/\"/>\n</TypeList>\n"));
    PipvelPatchWidget widget(*m_show, m_protocols);
    QVERIFY(PatchParts::selectType(widget, "Thousand"));
    MainWindowTest::ModalAnswerer answerer(QMessageBox::Ok);
    QTest::mouseClick(widget.findChild<QPushButton*>("addPatchButton"), Qt::LeftButton);
    QCOMPARE(answerer.titles, QStringList{"Critical Error"});
    // The box uses "Level 1", the name inside the type's own file, and not "Thousand", the name
    // the index gives it.
    QCOMPARE(answerer.seen, QStringList{"Unable to add device type:\nthe fixture type \"Level 1\" (" +
                                        widget.typePath() + ") makes a fixture of more than 8192 parts"});
    QVERIFY(m_show->lampDeviceIds().isEmpty());

    QVERIFY(PatchParts::selectType(widget, "Hundred"));
    QTest::mouseClick(widget.findChild<QPushButton*>("addButton"), Qt::LeftButton);
    QCOMPARE(m_show->lampDeviceIds(), QList<int>{1});
    // Only the first level is counted here: ten parts, each holding ten of its own.
    QCOMPARE(int(m_show->lampDevice(1)->subDevices().size()), 10);
    // The one box seen is still the refusal of Thousand, so adding Hundred raised none.
    QCOMPARE(answerer.seen.size(), 1);
}

void TestPipvelPatchWidget::typeRefusedForItsFileSaysWhy_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("file");  // the file named, in the type's folder
    QTest::addColumn<QString>("cause"); // after the file's path

    // The text begins with the bracket that closes around the path, since the test joins the
    // file's path and this cause into one string.
    QTest::newRow("ChannelNo 513") << "Channel 513"
                                   << "c513/part.xml"
                                   << "): ChannelNo \"513\" at line 5 is outside 1 to 512";
    // Ends before the column number, so the test fixes the line but not the column.
    QTest::newRow("main.xml not well-formed") << "Torn"
                                              << "torn/main.xml"
                                              << " can't be read: it is not well-formed XML (line 3, column ";
}

// A type refused for what one of its files says shows that file and why on its "Refused" page
// when chosen, and Add says the same; the next type chosen gets its tab.
void TestPipvelPatchWidget::typeRefusedForItsFileSaysWhy()
{
    QFETCH(QString, type);
    QFETCH(QString, file);
    QFETCH(QString, cause);
    QVERIFY(writeRefusedTypes(m_library->path()));
    PipvelPatchWidget widget(*m_show, m_protocols);
    QVERIFY(PatchParts::selectType(widget, type));
    QTabWidget* tabs = widget.deviceTabWidget();
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Refused"));
    auto* refusal = tabs->findChild<QLabel*>("refusalLabel");
    QVERIFY(refusal);
    // Cleaned so that it matches the path in the message, which is compared as plain text.
    const QString path = QDir::cleanPath(m_library->filePath("device_library/b/" + file));
    QVERIFY2(refusal->text().contains(path + cause), qPrintable(refusal->text()));
    MainWindowTest::ModalAnswerer answerer(QMessageBox::Ok);
    QTest::mouseClick(widget.findChild<QPushButton*>("addButton"), Qt::LeftButton);
    QCOMPARE(answerer.seen.size(), 1);
    // The box is a heading, a newline and then the same text as the page, so the operator reads
    // one reason in both places.
    QVERIFY2(answerer.seen.first().endsWith("\n" + refusal->text()), qPrintable(answerer.seen.first()));
    QVERIFY(m_show->lampDeviceIds().isEmpty());
    QVERIFY(PatchParts::selectType(widget, "Block"));
    QCOMPARE(patchTabs(widget).size(), 1);
    // The label must no longer be a child of the tab widget when the selection returns. One merely
    // hidden or taken out of the tabs would still be found.
    QVERIFY(!tabs->findChild<QLabel*>("refusalLabel"));
}

// Five fixtures of 8,192 parts each would take the show past its 32,768 parts: Add says so and
// adds none; four fit.
void TestPipvelPatchWidget::batchPastTheShowsBoundAddsNothing()
{
    const QString types = m_library->filePath("device_library/b");
    // One level of 8192 parts is the largest fixture allowed, so only the show's own limit can
    // refuse the batch.
    QVERIFY(TestLampLibrary::writeMultiplyingType(types + "/big", 8192, 1, 0));
    QVERIFY(TestLampLibrary::writeFile(
        types + "/list.xml",
        "<TypeList Name=\"B\">\n <Type Name=\"Big\" Location=\"big/\"/>\n</TypeList>\n"));
    PipvelPatchWidget widget(*m_show, m_protocols);
    QVERIFY(PatchParts::selectType(widget, "Big"));
    // 5 x 8192 = 40,960 parts is too many for the show, although the first four fixtures would
    // fit. The batch is refused as a whole, not cut down.
    widget.amountSpinBox()->setValue(5);
    MainWindowTest::ModalAnswerer answerer(QMessageBox::Ok);
    QTest::mouseClick(widget.findChild<QPushButton*>("addButton"), Qt::LeftButton);
    QCOMPARE(answerer.seen,
             QStringList{"Adding 5 fixtures of the type Level 1 would take the show past 32768 "
                         "parts or 65536 DMX channels; nothing is added."});
    QVERIFY(m_show->lampDeviceIds().isEmpty());
    // 4 x 8192 = 32,768 reaches the limit exactly, and that is still accepted.
    widget.amountSpinBox()->setValue(4);
    QTest::mouseClick(widget.findChild<QPushButton*>("addButton"), Qt::LeftButton);
    QCOMPARE(m_show->lampDeviceIds(), QList<int>({1, 2, 3, 4}));
    QCOMPARE(answerer.seen.size(), 1);
    // The show is full: one more is one fixture.
    widget.startIdSpinBox()->setValue(5);
    widget.amountSpinBox()->setValue(1);
    QTest::mouseClick(widget.findChild<QPushButton*>("addButton"), Qt::LeftButton);
    QCOMPARE(answerer.seen.size(), 2);
    // With a single fixture the sentence has to use the singular, so it is compared in full once
    // more.
    QCOMPARE(answerer.seen.last(),
             QStringLiteral("Adding 1 fixture of the type Level 1 would take the show past "
                            "32768 parts or 65536 DMX channels; nothing is added."));
    QCOMPARE(m_show->lampDeviceIds(), QList<int>({1, 2, 3, 4}));
}

// A type whose parts are types of parts of their own is counted as the open counts it: 8 x 8 x 8
// shows a tab for each of its eight groups (64 addresses each) and Add & Patch places each group at
// its own start in an empty schedule; a nested type over a bound shows its "Refused" page when chosen,
// and one without channels its "No patch group" page.
void TestPipvelPatchWidget::nestedTypeShowsItsGroupsOrWhyNot_data()
{
    QTest::addColumn<int>("fanOut");
    QTest::addColumn<int>("levels");
    QTest::addColumn<int>("channels");
    QTest::addColumn<QStringList>("pages"); // "title footprint", or the page's title
    // 8 x 8 x 8 makes 512 parts of one channel. The eight parts of the top level are the groups,
    // and each holds 8 x 8 = 64 addresses.
    QTest::newRow("8 x 8 x 8") << 8 << 3 << 1 << QStringList{"P1 64", "P2 64", "P3 64", "P4 64",
                                                             "P5 64", "P6 64", "P7 64", "P8 64"};
    // A top-level part holds 2 x 300 = 600 channels, more than the 512 a patch group may span, so
    // the type is refused.
    QTest::newRow("2 x 2 of 300 channels") << 2 << 2 << 300 << QStringList{"Refused"};
    // Its groups step over addresses but hold no channel: none takes a start, none is placed.
    QTest::newRow("8 x 8 x 8 without channels") << 8 << 3 << 0 << QStringList{"No patch group"};
}

void TestPipvelPatchWidget::nestedTypeShowsItsGroupsOrWhyNot()
{
    QFETCH(int, fanOut);
    QFETCH(int, levels);
    QFETCH(int, channels);
    QFETCH(QStringList, pages);
    const QString types = m_library->filePath("device_library/b");
    // Written before the dock is built, together with an index that offers Nest as the only type
    // of manufacturer B.
    QVERIFY(TestLampLibrary::writeMultiplyingType(types + "/nest", fanOut, levels, channels));
    QVERIFY(TestLampLibrary::writeFile(
        types + "/list.xml",
        "<TypeList Name=\"B\">\n <Type Name=\"Nest\" Location=\"nest/\"/>\n</TypeList>\n"));
    PipvelPatchWidget widget(*m_show, m_protocols);
    QVERIFY(PatchParts::selectType(widget, "Nest"));
    QTabWidget* tabs = widget.deviceTabWidget();
    QStringList got;
    for (int i = 0; i < tabs->count(); ++i) {
        auto* tab = qobject_cast<PipvelPatchTabWidget*>(tabs->widget(i));
        // A group tab is recorded with its footprint and a page with its title, so one list covers
        // both outcomes.
        got << (tab ? QStringLiteral("%1 %2").arg(tabs->tabText(i)).arg(tab->footprint()) : tabs->tabText(i));
    }
    QCOMPARE(got, pages);
    if (pages.first() == "Refused") {
        QVERIFY(tabs->findChild<QLabel*>("refusalLabel")->text().contains("patch group of more than 512"));
        return;
    }
    if (pages.first() == "No patch group") {
        QVERIFY(tabs->findChild<QLabel*>("refusalLabel")
                    ->text()
                    .endsWith("has no patch group: its parts hold no DMX channel, so its fixtures can be "
                              "added but not patched"));
        return;
    }
    // Each group at its own start: group i at universe i, channel 1.
    const QList<PipvelPatchTabWidget*> groupTabs = patchTabs(widget);
    // Without this the groups would share the default start and collide. In universes of their own
    // they can all stay at channel 1.
    for (int i = 0; i < groupTabs.size(); ++i)
        groupTabs.at(i)->universeSpinBox()->setValue(i);
    MainWindowTest::ModalAnswerer answerer(QMessageBox::Ok);
    QTest::mouseClick(widget.findChild<QPushButton*>("addPatchButton"), Qt::LeftButton);
    QCOMPARE(answerer.seen, QStringList());
    for (int i = 0; i < groupTabs.size(); ++i) {
        QCOMPARE(occupiedSlots(*m_show, quint64(i)), channels ? 64 : 0);
        // Slot 0 is address 1, so the group begins at its start and the 64 occupied slots are not
        // shifted further up.
        QVERIFY(!channels || m_show->patchUniverse(quint64(i))->channelAt(0));
    }
}

// A type of more patch groups than a fixture may have parts is refused as soon as it is chosen,
// before a tab is made for any group (thousands of tabs took seconds); up to the cap every group
// gets its tab, and the next type chosen gets its tabs again.
void TestPipvelPatchWidget::typeOfTooManyGroupsIsRefusedWhenChosen_data()
{
    QTest::addColumn<int>("groups");
    QTest::addColumn<bool>("refused");
    // More groups than a universe has addresses, yet far below the limit of 8192 parts, so each
    // group must get its tab.
    QTest::newRow("513") << 513 << false;
    // One more than 8192, the smallest number that is refused.
    QTest::newRow("8193") << 8193 << true;
}

void TestPipvelPatchWidget::typeOfTooManyGroupsIsRefusedWhenChosen()
{
    QFETCH(int, groups);
    QFETCH(bool, refused);
    const QString types = m_library->filePath("device_library/b");
    QVERIFY(TestLampLibrary::writeMultiplyingType(types + "/groups", groups, 1, 1));
    QVERIFY(TestLampLibrary::writeFile(
        types + "/list.xml", "<TypeList Name=\"B\">\n <Type Name=\"Groups\" Location=\"groups/\"/>\n"
                             " <Type Name=\"Block\" Location=\"block/\"/>\n</TypeList>\n"));
    PipvelPatchWidget widget(*m_show, m_protocols);
    // The window has to be on the screen, because isVisible below is true only for a label whose
    // parents are shown as well.
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QVERIFY(PatchParts::selectType(widget, "Groups"));
    QTabWidget* tabs = widget.deviceTabWidget();
    auto* refusal = tabs->findChild<QLabel*>("refusalLabel");
    if (!refused) {
        QCOMPARE(patchTabs(widget).size(), groups);
        QCOMPARE(tabs->count(), groups);
        QVERIFY(!refusal);
    } else {
        QVERIFY(patchTabs(widget).isEmpty());
        QCOMPARE(tabs->count(), 1);
        QVERIFY(refusal);
        // The label is itself the page, not a child of an empty tab.
        QCOMPARE(tabs->widget(0), refusal);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Refused"));
        QCOMPARE(refusal->text(), "the fixture type \"Level 1\" (" + widget.typePath() +
                                      ") makes a fixture of more than 8192 parts");
        QVERIFY(refusal->isVisible());
    }
    QVERIFY(PatchParts::selectType(widget, "Block"));
    QCOMPARE(patchTabs(widget).size(), 1);
    QCOMPARE(tabs->count(), 1);
    QVERIFY(!tabs->findChild<QLabel*>("refusalLabel"));
}

// A Location of a library index that leaves its folder is not offered: no type from outside the
// library enters the show (it could never be saved with the project).
void TestPipvelPatchWidget::locationsOutsideTheLibraryAreRefused_data()
{
    QTest::addColumn<QString>("index"); // the index file, below "device_library"
    QTest::addColumn<QString>("location");
    // From device_library/b this leads to the library's root, where the test puts a complete
    // main.xml.
    QTest::newRow("type ../../") << "b/list.xml"
                                 << "../../";
    // One level further up, beside the library folder, where the type "outside" lies.
    QTest::newRow("type ../../../outside/") << "b/list.xml"
                                            << "../../../outside/";
    // Begins with a folder that exists and only then climbs out of b, so a check of the first
    // characters alone would miss it.
    QTest::newRow("type a/../../") << "b/list.xml"
                                   << "block/../../";
    // A marker for the absolute path, which isn't known until the test has made its temporary
    // folder.
    QTest::newRow("type absolute") << "b/list.xml"
                                   << "OUTSIDE/";
    // The same attempt one level higher, through the index of manufacturers, whose locations start
    // from device_library.
    QTest::newRow("manufacturer ../../outside/") << "list.xml"
                                                 << "../../outside/";
    QTest::newRow("manufacturer ..") << "list.xml"
                                     << "../";
}

void TestPipvelPatchWidget::locationsOutsideTheLibraryAreRefused()
{
    QFETCH(QString, index);
    QFETCH(QString, location);
    // Holds the library in "lib" and the files beside it, so the outside targets are removed
    // together with it at the end.
    QTemporaryDir outer;
    const QString library = outer.filePath("lib");
    QVERIFY(PatchTestLibrary::write(library));
    Preferences::instance()->setLampLibraryPath(library);
    // A complete type outside the library, and one at the library's root.
    QVERIFY(PatchTestLibrary::writeType(library, "Escape", "outside", {"Body|true|4|4"}));
    // writeType creates the type below b, so it is moved out afterwards. The result is a complete
    // type that could be loaded if its location were followed.
    QVERIFY(QDir().rename(library + "/device_library/b/outside", outer.filePath("outside")));
    // The targets must really exist. If they were missing, the type could be left out of the list
    // for that reason and the test would prove nothing.
    QVERIFY(QFile::copy(outer.filePath("outside/main.xml"), library + "/main.xml"));
    QVERIFY(QFile::copy(outer.filePath("outside/part1.xml"), library + "/part1.xml"));
    QVERIFY(QFile::copy(outer.filePath("outside/main.xml"), outer.filePath("main.xml")));
    QVERIFY(QFile::copy(outer.filePath("outside/part1.xml"), outer.filePath("part1.xml")));
    if (location == "OUTSIDE/")
        location = outer.filePath("outside/");
    // The index is written where the location leads, for example outside/list.xml beside the
    // library. A dock that followed the location would therefore find a readable list there.
    if (index == "list.xml") {
        // The manufacturer's folder outside holds an index naming the type.
        QVERIFY(TestLampLibrary::writeFile(
            library + "/device_library/" + location + "list.xml",
            "<TypeList Name=\"X\">\n <Type Name=\"Escape\" Location=\"outside/\"/>\n"
            "</TypeList>\n"));
        QVERIFY(TestLampLibrary::writeFile(library + "/device_library/list.xml",
                                           "<ManufacturerList>\n <Manufacturer Name=\"X\" Location=\"" +
                                               location.toUtf8() +
                                               "\"/>\n <Manufacturer Name=\"B\" Location=\"b/\"/>\n"
                                               "</ManufacturerList>\n"));
    } else {
        QVERIFY(TestLampLibrary::writeFile(library + "/device_library/b/list.xml",
                                           "<TypeList Name=\"B\">\n <Type Name=\"Escape\" Location=\"" +
                                               location.toUtf8() +
                                               "\"/>\n <Type Name=\"Block\" Location=\"block/\"/>\n"
                                               "</TypeList>\n"));
    }
    PipvelPatchWidget widget(*m_show, m_protocols);
    QStringList manufacturers;
    for (const auto& manufacturer : widget.manufacturers())
        manufacturers << manufacturer.first;
    // B must be listed, as an empty list would also lack X. This shows the index was read and only
    // the bad entry was dropped.
    QVERIFY(manufacturers.contains("B"));
    QVERIFY(!manufacturers.contains("X"));
    QStringList types;
    for (const auto& type : widget.types())
        types << type.first;
    QVERIFY(types.contains("Block"));
    QVERIFY(!types.contains("Escape"));
    QVERIFY(PatchParts::selectType(widget, "Block"));
    // The rest of the library stays usable: Block is added as the first and only fixture.
    MainWindowTest::ModalAnswerer answerer(QMessageBox::Ok);
    QTest::mouseClick(widget.findChild<QPushButton*>("addButton"), Qt::LeftButton);
    QCOMPARE(m_show->lampDeviceIds(), QList<int>{1});
    QCOMPARE(m_show->lampDevice(1)->type()->name(), QStringLiteral("Block"));
}

void TestPipvelPatchWidget::addWithoutPatch()
{
    PipvelPatchWidget widget(*m_show, m_protocols);
    QVERIFY(PatchParts::selectType(widget, "Block"));
    widget.startIdSpinBox()->setValue(7);
    widget.amountSpinBox()->setValue(2);
    MainWindowTest::ModalAnswerer answerer(QMessageBox::Ok);
    QTest::mouseClick(widget.findChild<QPushButton*>("addButton"), Qt::LeftButton);
    // Adding without a patch raises no box, not even a note that the fixtures are unpatched.
    QCOMPARE(answerer.seen, QStringList());
    QCOMPARE(m_show->lampDeviceIds(), QList<int>({7, 8}));
    // A fixture that was never patched has no set of patch channels at all.
    QVERIFY(!m_show->lampDevice(7)->patchChannels());
    QCOMPARE(m_show->lampDevice(7)->type()->name(), QStringLiteral("Block"));
}

// A fixture Add & Patch could not place is patched from the schedule's menu where Add & Patch
// meant it to go once its slots are free, and until then the menu says why not, in Add & Patch's
// words; so does it for a fixture that was added without a patch.
void TestPipvelPatchWidget::refusedFixturePatchedAgainFromTheSchedule()
{
    // The dock and the schedule work on the same show, so what is added in one can be selected in
    // the other.
    PipvelPatchWidget widget(*m_show, m_protocols);
    PipvelDeviceSchedule schedule(*m_show);
    // Gives the schedule the names for its patch column. They belong to m_protocols, which
    // outlives the schedule.
    schedule.setProtocolNames(&m_protocols.names());
    schedule.show();
    // The menu opens over the list's viewport, so the window must be exposed before chooseFromMenu
    // is called.
    QVERIFY(QTest::qWaitForWindowExposed(&schedule));
    QVERIFY(PatchParts::selectType(widget, "Octo"));
    QList<PipvelPatchTabWidget*> tabs = patchTabs(widget);
    QCOMPARE(tabs.size(), 1);
    // Fixture 9 takes addresses 17 to 24.
    tabs.first()->channelSpinBox()->setValue(17);
    widget.startIdSpinBox()->setValue(9);
    {
        // The answerer lives in a block of its own, so its record starts empty and holds just the
        // boxes of this one click.
        MainWindowTest::ModalAnswerer answerer(QMessageBox::Ok);
        QTest::mouseClick(widget.findChild<QPushButton*>("addPatchButton"), Qt::LeftButton);
        QCOMPARE(answerer.seen, QStringList());
    }
    // Fixtures 1 and 2 at 1 and 17: fixture 2 is refused.
    tabs.first()->channelSpinBox()->setValue(1);
    // With start 1 and step 16, fixture 1 gets addresses 1 to 8 and fixture 2 is meant for 17,
    // where fixture 9 already sits.
    tabs.first()->alignSpinBox()->setValue(16);
    widget.startIdSpinBox()->setValue(1);
    widget.amountSpinBox()->setValue(2);
    {
        MainWindowTest::ModalAnswerer answerer(QMessageBox::Ok);
        QTest::mouseClick(widget.findChild<QPushButton*>("addPatchButton"), Qt::LeftButton);
        QCOMPARE(answerer.seen,
                 QStringList{patchFailureHead +
                             "Device 2: Octo, DMX address 17 of universe 0 is held by fixture 9\n" +
                             patchFailureTail});
    }
    // Fixture 3 added without a patch.
    widget.startIdSpinBox()->setValue(3);
    widget.amountSpinBox()->setValue(1);
    QTest::mouseClick(widget.findChild<QPushButton*>("addButton"), Qt::LeftButton);
    QCOMPARE(PatchParts::text(m_show->lampDevice(2)), QStringLiteral("-"));

    // The schedule's closing sentence differs from the dock's, as the fixtures were in the show
    // before and nothing is added here.
    const QString left = QStringLiteral("\nDevices are left unpatched.");
    selectFixture(schedule, 2);
    {
        MainWindowTest::ModalAnswerer answerer(QMessageBox::Ok);
        chooseFromMenu(schedule, "Patch");
        QCOMPARE(answerer.seen,
                 QStringList{patchFailureHead +
                             "Device 2: Octo, DMX address 17 of universe 0 is held by fixture 9\n" + left});
        QCOMPARE(answerer.titles, QStringList{"Critical Error"});
    }
    QCOMPARE(PatchParts::text(m_show->lampDevice(2)), QStringLiteral("-"));
    // Slot 16 is address 17. The failed attempt must not have taken it from fixture 9.
    QCOMPARE(m_show->patchUniverse(0)->channelAt(16)->rootDeviceId(), 9u);

    // Fixture 9 unpatched: fixture 2 takes its slots.
    selectFixture(schedule, 9);
    // No answerer is set up here, since unpatching is expected to ask nothing.
    chooseFromMenu(schedule, "Unpatch");
    QCOMPARE(PatchParts::text(m_show->lampDevice(9)), QStringLiteral("-"));
    selectFixture(schedule, 2);
    {
        MainWindowTest::ModalAnswerer answerer(QMessageBox::Ok);
        chooseFromMenu(schedule, "Patch");
        QCOMPARE(answerer.seen, QStringList());
    }
    // Fixture 2 goes to 17, the place meant for it when it was added, although the dock's tab
    // starts at 1. The show has to remember that place after the refusal.
    QCOMPARE(PatchParts::text(m_show->lampDevice(2)), QStringLiteral("0:17"));
    // Fixtures 1 and 2 with 8 channels each. Fixture 9's old slots now belong to fixture 2 and are
    // not counted twice.
    QCOMPARE(occupiedSlots(*m_show, 0), 16);
    // The proxy sorts by ID, so fixture 2 stands in row 1 although fixture 9 was added first. The
    // next check confirms it.
    const QModelIndex two = schedule.proxy()->index(1, PipvelDeviceScheduleModel::PatchedColumn);
    QCOMPARE(schedule.proxy()->index(1, 0).data().toInt(), 2);
    QCOMPARE(two.data().toString(), QStringLiteral("ArtNet 0-17"));

    // Fixture 3 was never given a patch, fixture 9 was unpatched by the operator: nothing to
    // place them at. Fixture 2 is patched and passes.
    QItemSelection all;
    // Spans columns 0 to 5 from the first to the last fixture, so patched and unpatched ones are
    // handed to the menu together.
    all.select(schedule.proxy()->index(0, 0), schedule.proxy()->index(schedule.proxy()->rowCount() - 1, 5));
    schedule.view()->selectionModel()->select(all, QItemSelectionModel::ClearAndSelect);
    {
        MainWindowTest::ModalAnswerer answerer(QMessageBox::Ok);
        chooseFromMenu(schedule, "Patch");
        // Fixtures 1 and 2 are already patched and are passed over without a line. Unpatching also
        // dropped fixture 9's remembered place, so it is listed beside fixture 3, which never had
        // one.
        QCOMPARE(answerer.seen,
                 QStringList{"Unable to patch following devices, they have no patch to be placed at "
                             "(they were added without one, or unpatched):\nDevice 3: Octo\nDevice "
                             "9: Octo\n" +
                             left});
    }
    QCOMPARE(PatchParts::text(m_show->lampDevice(1)), QStringLiteral("0:1"));
    QCOMPARE(PatchParts::text(m_show->lampDevice(2)), QStringLiteral("0:17"));
    QCOMPARE(occupiedSlots(*m_show, 0), 16);
}

// Both docks, in the day and the night style: the schedule with a fixture's parts open, the
// add-and-patch panel on a type with a thumb.
void TestPipvelPatchWidget::screenshots()
{
    // The pictures are made only on request, so an ordinary run skips this test.
    if (qEnvironmentVariableIsEmpty("ORVINET_SCREENSHOT_DIR"))
        QSKIP("ORVINET_SCREENSHOT_DIR is not set");
    // A type of more groups than a fixture may have parts, for the page that refuses it.
    QVERIFY(TestLampLibrary::writeMultiplyingType(m_library->filePath("device_library/a/many"), 8193, 1, 1));
    // The list now offers Many alone, so picking manufacturer "a" below brings up the refused type
    // straight away.
    QVERIFY(TestLampLibrary::writeFile(m_library->filePath("device_library/a/list.xml"),
                                       "<TypeList Name=\"a\">\n <Type Name=\"Many\" Location=\"many/\"/>\n"
                                       "</TypeList>\n"));
    const QString duo = m_library->path() + "/device_library/b/duo/main.xml";
    QVERIFY(m_show->insertLampType("B", duo));
    // Added out of order, so that the picture shows the schedule sorting by ID. Only fixture 1 is
    // patched, with its two groups at 1 and 17.
    for (const int id : {2, 1, 3}) {
        QCOMPARE(m_show->addLampDevice(duo, id, nullptr, false), id);
        if (id == 1) {
            QList<PatchPosition> starts{{0, 1}, {0, 17}};
            PatchPosition running = starts.first();
            QCOMPARE(m_show->patchLampDevice(m_show->lampDevice(id), starts, running, false), 0);
        }
    }
    const QPalette dayPalette = QApplication::palette();
    // The style's name is kept instead of a pointer, because QApplication owns its style object
    // and deletes it when another one is set.
    const QString dayStyle = QApplication::style()->objectName();
    for (const bool day : {true, false}) {
        QApplication::setStyle(QStyleFactory::create(day ? DisplayStyle::preferredDayStyleName()
                                                         : DisplayStyle::nightStyleName()));
        qApp->setPalette(day ? dayPalette : DisplayStyle::nightPalette());
        qApp->setStyleSheet(day ? QString() : DisplayStyle::nightStyleSheet());
        const QString suffix = day ? QStringLiteral("day") : QStringLiteral("night");

        PipvelDeviceSchedule schedule(*m_show);
        schedule.setProtocolNames(&m_protocols.names());
        schedule.resize(420, 260);
        schedule.show();
        QVERIFY(QTest::qWaitForWindowExposed(&schedule));
        // Row 0 is fixture 1, the patched one, so the opened parts show addresses. The selection
        // goes to the row below it.
        schedule.view()->expand(schedule.proxy()->index(0, 0));
        schedule.view()->selectionModel()->select(schedule.proxy()->index(1, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
        saveScreenshot(&schedule, QStringLiteral("schedule_dock_%1.png").arg(suffix));

        PipvelPatchWidget widget(*m_show, m_protocols);
        QVERIFY(PatchParts::selectType(widget, "Bar"));
        widget.resize(360, 420);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        saveScreenshot(&widget, QStringLiteral("patch_dock_%1.png").arg(suffix));
        QVERIFY(PatchParts::selectType(widget, "Block"));
        saveScreenshot(&widget, QStringLiteral("patch_dock_thumb_%1.png").arg(suffix));
        widget.manufacturerComboBox()->setCurrentIndex(1);
        // Called directly as in the sorting test. It brings up the page that refuses the type of
        // 8193 groups.
        widget.manufacturerSelectionChanged(1);
        QVERIFY(widget.deviceTabWidget()->findChild<QLabel*>("refusalLabel"));
        saveScreenshot(&widget, QStringLiteral("patch_dock_refused_%1.png").arg(suffix));
    }
    // Puts the day look back for the pictures that follow and for the rest of the process, since
    // style, palette and style sheet belong to the whole application.
    QApplication::setStyle(QStyleFactory::create(dayStyle));
    qApp->setPalette(dayPalette);
    qApp->setStyleSheet(QString());

    // The refusals over the dock, taken from the screen while the box is up: two fixtures whose
    // groups overlap with the default tabs, and a fixture whose channels pass address 512.
    for (const QString& type : {QStringLiteral("Bar"), QStringLiteral("Wide")}) {
        PipvelPatchWidget widget(*m_show, m_protocols);
        QVERIFY(PatchParts::selectType(widget, type));
        // IDs 1 to 3 are taken by the fixtures added above, and Bar and Wide need separate ranges,
        // as both batches land in the same show.
        widget.startIdSpinBox()->setValue(type == "Bar" ? 10 : 20);
        widget.amountSpinBox()->setValue(2);
        if (type == "Wide") {
            // Fixture 20 takes 500 to 507 and fixture 21 starts at 508, where its sixth channel
            // would lie at 513.
            patchTabs(widget).first()->channelSpinBox()->setValue(500);
            patchTabs(widget).first()->alignSpinBox()->setValue(8);
        }
        widget.resize(360, 420);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        bool taken = false;
        QTimer poll;
        // The click below does not return while the box is up, so the picture is taken from a
        // timer that runs in the box's own event loop.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The timer may tick before the box has appeared, and again while the picture is being
            // taken. The flag keeps it to one picture.
            if (!box || taken)
                return;
            taken = true;
            // Gives the window system time to paint the box before the screen is grabbed.
            QTest::qWait(300);
            // The box is a window of its own, so a picture of the dock alone would not contain it.
            // Window 0 stands for the whole screen.
            QGuiApplication::primaryScreen()->grabWindow(0).save(
                qEnvironmentVariable("ORVINET_SCREENSHOT_DIR") +
                QStringLiteral("/patch_dock_refusal_%1.png").arg(type.toLower()));
            // Closing the box lets the mouse click below return. Without it the test would hang.
            box->button(QMessageBox::Ok)->click();
        });
        poll.start(20);
        QTest::mouseClick(widget.findChild<QPushButton*>("addPatchButton"), Qt::LeftButton);
        // Fails if no box appeared, which would otherwise only show as a missing picture.
        QVERIFY(taken);
    }

    // Patch from the schedule's menu for fixtures 10 (its own groups overlap) and 2 (never given
    // a patch), taken from the screen while the box is up.
    PipvelDeviceSchedule schedule(*m_show);
    schedule.setProtocolNames(&m_protocols.names());
    schedule.resize(420, 260);
    schedule.show();
    QVERIFY(QTest::qWaitForWindowExposed(&schedule));
    // The two rows are not next to each other, so both ranges are gathered first and then set in
    // one step. Selecting them one by one with ClearAndSelect would keep only the last.
    QItemSelection both;
    for (int row = 0; row < schedule.proxy()->rowCount(); ++row) {
        const int id = schedule.proxy()->index(row, 0).data().toInt();
        if (id == 10 || id == 2)
            both.select(schedule.proxy()->index(row, 0), schedule.proxy()->index(row, 5));
    }
    schedule.view()->selectionModel()->select(both, QItemSelectionModel::ClearAndSelect);
    bool taken = false;
    QTimer poll;
    // Works like the poll above: the menu's action stays blocked behind its box until the timer
    // has taken the picture and clicked Ok.
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || taken)
            return;
        taken = true;
        QTest::qWait(300);
        QGuiApplication::primaryScreen()->grabWindow(0).save(qEnvironmentVariable("ORVINET_SCREENSHOT_DIR") +
                                                             QStringLiteral("/schedule_patch_refusal.png"));
        box->button(QMessageBox::Ok)->click();
    });
    poll.start(20);
    chooseFromMenu(schedule, "Patch");
    QVERIFY(taken);

    // Types refused for what their files say, with the dock at its place in the window: the whole
    // screen.
    QVERIFY(writeRefusedTypes(m_library->path()));
    QMainWindow window;
    window.resize(1366, 740);
    auto* dock = new QDockWidget(QStringLiteral("Lamp library"), &window);
    // Owned by the dock widget, which the window owns, so everything is destroyed with the window
    // at the end of the test and before cleanup frees the show.
    auto* dockWidget = new PipvelPatchWidget(*m_show, m_protocols, dock);
    dock->setWidget(dockWidget);
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    window.setCentralWidget(new QWidget(&window));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (const QString& type : {QStringLiteral("Channel 513"), QStringLiteral("Torn")}) {
        QVERIFY(PatchParts::selectType(*dockWidget, type));
        // The page must really be on view before the screen is grabbed, as a saved picture alone
        // would not show that the refusal is missing.
        QVERIFY(dockWidget->deviceTabWidget()->findChild<QLabel*>("refusalLabel")->isVisible());
        QTest::qWait(300);
        QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(
            qEnvironmentVariable("ORVINET_SCREENSHOT_DIR") +
            QStringLiteral("/patch_dock_refused_%1.png").arg(type == "Torn" ? "xml" : "channel")));
    }
}

// Supplies main with a QApplication and runs the class's private slots. The class is declared in
// this source file, so the generated moc file has to be included after it.
QTEST_MAIN(TestPipvelPatchWidget)
#include "tst_pipvelpatchwidget.moc"
