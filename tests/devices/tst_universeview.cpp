/*
 * Feeds ArtDmx packets straight into a NetworkDeviceData registry and checks what the universes
 * dock, its table and the level views opened from it then show. A test builds a Harness, sends
 * packets, opens a view through the table's selection and the widget's own slots, and reads the
 * cells, timers and docks back. Levels reach an open view by its refresh timer, by the packet
 * itself in sync mode, or by a direct syncLevels() call where a test does not want to wait.
 * Preferences travel through QSettings, which init() resets before every test, so a test writes
 * its own before it opens a view or calls handleSettingsChanged() afterwards.
 */
#include "ArtNetUniverseItem.h"
#include "ArtNetUniverseModel.h"
#include "ArtNetUniverseWidget.h"
#include "ChannelBarLevel.h"
#include "DockWindow.h"
#include "NetworkDeviceData.h"
#include "ScreenshotSupport.h"
#include "UniverseDmxView.h"
#include "UniverseTestPackets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace UniverseTestPackets;

namespace {
// The main window, the universes dock and the universe widget in it, as the program builds them.
struct Harness
{
    // Declared before the window so that it is destroyed after it: the widget in the dock holds a
    // pointer to this registry for its whole life.
    NetworkDeviceData registry;
    QMainWindow window;
    // Plain pointers for the tests' use; the dock is a child of the window and is deleted with it.
    DockWindow* dock = nullptr;
    ArtNetUniverseWidget* widget = nullptr;

    Harness()
    {
        dock = new DockWindow(QStringLiteral("ArtNet Universes"), &window, Qt::WindowFlags(), true, true);
        dock->setObjectName(QStringLiteral("ArtNetUniverseWindow"));
        widget = new ArtNetUniverseWidget(&registry);
        dock->setContentWidget(widget);
        window.addDockWidget(Qt::LeftDockWidgetArea, dock);
        // The harness makes this link itself, and before a test can send, so that the first
        // universe a packet creates is already announced to the model.
        QObject::connect(&registry, &NetworkDeviceData::artNetUniverseAdded, widget->model(),
                         &ArtNetUniverseModel::artNetUniverseAdded);
        window.resize(900, 600);
    }

    // Calls the registry directly, with no socket and no event loop, so the registry has handled
    // the packet when this returns. The source address matters: the same universe number from two
    // sources makes two rows. 6454 is the standard Art-Net port.
    void send(const ArtDmx& packet, const char* source = "10.0.0.5")
    {
        registry.processArtDmx(packet, QHostAddress(QString::fromLatin1(source)), 6454);
    }

    // Selects the shown (proxy) row and runs a private slot of the widget.
    void selectRow(int row)
    {
        // Cleared first so that exactly this row is selected, whatever an earlier step of the test
        // had left selected.
        widget->tableView()->clearSelection();
        widget->tableView()->selectRow(row);
    }

    // Calling by name reaches slots that are private in C++, and within one thread it runs them
    // before returning. A misspelt name makes invokeMethod return false; QVERIFY then records the
    // failure but leaves just this helper, so the calling test runs on.
    void run(const char* slot) { QVERIFY(QMetaObject::invokeMethod(widget, slot)); }

    // Finds floating docks too, since a dock keeps the window as its parent when it floats. The
    // prefix leaves out the table's own dock, whose name starts with "ArtNetUniverse".
    QList<DockWindow*> universeDocks() const
    {
        QList<DockWindow*> docks;
        for (DockWindow* d : window.findChildren<DockWindow*>()) {
            if (d->objectName().startsWith(QStringLiteral("universe_")))
                docks << d;
        }
        return docks;
    }

    // Selects the row and opens its view as the menu would. The last dock found is taken for the
    // new one, which holds as long as the row had no dock yet. Gives null when no dock was opened
    // or its content is not a level view.
    UniverseDmxView* openView(int row = 0)
    {
        selectRow(row);
        run("viewDmxValues");
        const QList<DockWindow*> docks = universeDocks();
        return docks.isEmpty() ? nullptr : qobject_cast<UniverseDmxView*>(docks.last()->contentWidget());
    }
};

// Lists the texts in menu order. A separator is an action with an empty text, so comparing with a
// full list also shows that there is none.
QStringList actionTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text();
    return texts;
}

// Works the row out from where the cell really lies in the scene, not from the layout's own
// numbers. Channels count from 1 and bars from 0, hence the minus one; rounding absorbs fractions
// in the cell height.
int rowOf(const UniverseDmxView* view, int channel)
{
    const ChannelBarLevel* bar = view->bars().at(channel - 1);
    return qRound(bar->pos().y() / bar->boundingRect().height());
}

// The same for the column: with 12 cells to a row, channel 512 is index 511 = 42 * 12 + 7, so its
// x is seven cell widths and the result 7.
int columnOf(const UniverseDmxView* view, int channel)
{
    const ChannelBarLevel* bar = view->bars().at(channel - 1);
    return qRound(bar->pos().x() / bar->boundingRect().width());
}
} // namespace

class TestUniverseView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void dockTitleCountsUniverses();
    void contextMenuFollowsSelection();
    void viewDmxOpensOneFloatingDock();
    void actionsHitTheClickedUniverse();
    void cellsShowSentLevels_data();
    void cellsShowSentLevels();
    void shorterLengthClearsCells();
    void levelsWaitForTheRefreshTimer();
    void refreshSyncFollowsPackets();
    void closedViewWaitsUntilShown();
    void refreshInterval_data();
    void refreshInterval();
    void layout_data();
    void layout();
    void offsetAndAlignLimitEachOther();
    void barsOffSwitchesToGradients();
    void gradientStops_data();
    void gradientStops();
    void frameColours();
    void colourModeMarksChanges();
    void flickerBoxCapturesLevels();
    void flickerKeepsColourUntilAChange();
    void levelTextsFitTheirCells_data();
    void levelTextsFitTheirCells();
    void viewOpensInsideTheScreen_data();
    void viewOpensInsideTheScreen();
    void settingsChangeReachesOpenViews();
    void clearWithViewsOpen();
    void universesDeletedUnderAnOpenView();
    void openGLFallsBackWhenUnavailable();
    void screenshots();
};

// QSettings objects built without arguments take their store from these names. They must be set
// before init() first runs, because it clears that store; under the test's own name no other
// program's preferences are lost.
void TestUniverseView::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
    QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor tst_universeview"));
}

// Qt Test runs this before every test function and again before every data row, so a preference
// written by one case cannot reach the next.
void TestUniverseView::init()
{
    QSettings().clear();
    // Show bars, as the operator usually does; the gradient test switches them off.
    QSettings().setValue("DmxViewPref/showBars", true);
}

// The title starts without a number and gains the count with the first universe. The health watch
// follows the same edge: off while the table is empty, on once there is a row.
void TestUniverseView::dockTitleCountsUniverses()
{
    Harness h;
    // Nothing to watch, no timer waking the program.
    QVERIFY(!h.widget->model()->isWatchingHealth());
    h.send(dmx(1));
    h.send(dmx(2));
    QCOMPARE(h.dock->windowTitle(), QStringLiteral("ArtNet Universes (2)"));
    QVERIFY(h.widget->model()->isWatchingHealth());
    QCOMPARE(h.widget->tableView()->model()->rowCount(), 2);
    QCOMPARE(h.widget->objectName(), QStringLiteral("ArtNetUniverseWidgetClass"));
}

// The menu is built from the selection at the moment of the call, so a new one is made after
// selecting. The caller owns it, hence the unique_ptr.
void TestUniverseView::contextMenuFollowsSelection()
{
    Harness h;
    h.send(dmx(1));
    std::unique_ptr<QMenu> menu(h.widget->createContextMenu());
    QCOMPARE(actionTexts(menu.get()), QStringList{"Clear"});
    h.selectRow(0);
    menu.reset(h.widget->createContextMenu());
    QCOMPARE(actionTexts(menu.get()), (QStringList{"View DMX", "Reset counters", "Clear"}));
}

// Asking for a universe's view again must show the dock it has, hidden or not, instead of making
// another. The registry's item keeps the pointer to its view, which is checked here as well.
void TestUniverseView::viewDmxOpensOneFloatingDock()
{
    Harness h;
    h.window.show();
    h.send(dmx(10));
    UniverseDmxView* view = h.openView(0);
    QVERIFY(view);
    QList<DockWindow*> docks = h.universeDocks();
    QCOMPARE(docks.size(), 1);
    DockWindow* dock = docks.first();
    QCOMPARE(dock->objectName(), QStringLiteral("universe_10"));
    QCOMPARE(dock->windowTitle(), QStringLiteral("10.0.0.5 :: universe 10"));
    QVERIFY(dock->isFloating());
    QCOMPARE(h.registry.universeAt(0)->view(), view);

    // A second request brings the same dock back.
    dock->hide();
    // No new selection is made: the row chosen by openView() is still selected, and the slot works
    // from that.
    h.run("viewDmxValues");
    QCOMPARE(h.universeDocks().size(), 1);
    QVERIFY(dock->isVisible());
    // The index is invalid on purpose; even so the double click must not add a second dock for the
    // selected row.
    QMetaObject::invokeMethod(h.widget, "handleDoubleClick", Q_ARG(QModelIndex, QModelIndex()));
    QCOMPARE(h.universeDocks().size(), 1);
}

void TestUniverseView::actionsHitTheClickedUniverse()
{
    Harness h;
    h.send(dmx(1), "10.0.0.1");
    h.send(dmx(1), "10.0.0.1");
    h.send(dmx(2), "10.0.0.2");
    // Sorted by source, descending: the shown first row is not the registry's first row.
    QAbstractItemModel* shown = h.widget->tableView()->model();
    QCOMPARE(shown->index(0, 0).data().toString(), QStringLiteral("10.0.0.2"));
    h.selectRow(0);
    h.run("resetCounters");
    // Shown row 0 maps to registry index 1, so that counter is zeroed and the two packets counted
    // at index 0 stay.
    QCOMPARE(h.registry.universeAt(1)->packetCount(), 0);
    QCOMPARE(h.registry.universeAt(0)->packetCount(), 2);

    UniverseDmxView* view = h.openView(1);
    QVERIFY(view);
    QCOMPARE(view->item(), h.registry.universeAt(0));
    QCOMPARE(h.universeDocks().first()->windowTitle(), QStringLiteral("10.0.0.1 :: universe 1"));
}

// Hexadecimal is upper case and padded to two digits. Percent is cut, not rounded: 200 / 255 is
// 78.4 and gives 78%, 10 / 255 is 3.92 and gives 3%.
void TestUniverseView::cellsShowSentLevels_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("level200");
    QTest::addColumn<QString>("level10");
    QTest::newRow("Decimal") << 0 << "200"
                             << "10";
    QTest::newRow("Hexadecimal") << 1 << "C8"
                                 << "0A";
    QTest::newRow("Percent") << 2 << "78%"
                             << "3%";
}

void TestUniverseView::cellsShowSentLevels()
{
    QFETCH(int, mode);
    QFETCH(QString, level200);
    QFETCH(QString, level10);
    Harness h;
    // The view is opened on zeros, so the levels checked below can have come in only by a later
    // refresh.
    h.send(dmx(1, 512, 0));
    UniverseDmxView* view = h.openView(0);
    QVERIFY(view);
    ArtDmx packet = dmx(1, 512, 200);
    packet.Data[511] = 10;
    h.send(packet);
    auto* modeBox = view->findChild<QComboBox*>(QStringLiteral("modeBox"));
    QCOMPARE(modeBox->count(), 3);
    QCOMPARE(modeBox->itemText(mode), QStringList({"Decimal", "Hexadecimal", "Percent"}).at(mode));
    modeBox->setCurrentIndex(mode);
    // Setting the index from code does not emit activated(), which Qt keeps for a choice made by
    // the user, so the test emits it to act as one.
    emit modeBox->activated(mode);
    // Waits for the view's timer to bring in the packet and for the text to follow the mode.
    // Channel 512 was in the same packet and is then compared without another wait.
    QTRY_COMPARE(view->bars().at(0)->valueText(), level200);
    QCOMPARE(view->bars().at(511)->valueText(), level10);
    // The bar grows one pixel for every eight levels, fractions dropped: 200 >> 3 is 25, and the
    // full level 255 would give 31.
    QCOMPARE(view->bars().at(0)->barHeight(), 200 >> 3);
}

// A packet with fewer channels than the one before must not leave old levels standing. After 512
// channels at 200 and then 100, index 99 is the last that keeps its level and index 100 the first
// that falls to zero, text value and bar alike.
void TestUniverseView::shorterLengthClearsCells()
{
    Harness h;
    h.send(dmx(1, 512, 200));
    UniverseDmxView* view = h.openView(0);
    QVERIFY(view);
    h.send(dmx(1, 100, 200));
    view->syncLevels();
    for (int i = 0; i < 100; ++i)
        QCOMPARE(int(view->bars().at(i)->value()), 200);
    for (int i = 100; i < 512; ++i) {
        QCOMPARE(int(view->bars().at(i)->value()), 0);
        QCOMPARE(view->bars().at(i)->barHeight(), 0);
    }
}

void TestUniverseView::levelsWaitForTheRefreshTimer()
{
    Harness h;
    h.send(dmx(1, 512, 0));
    UniverseDmxView* view = h.openView(0);
    QVERIFY(view);
    QVERIFY(view->refreshTimer()->isActive());
    // Without a stored rate the view refreshes every 50 ms, which is 20 times a second.
    QCOMPARE(view->refreshTimer()->interval(), 50);
    // A packet alone repaints nothing; the view's own timer brings the level in.
    h.send(dmx(1, 512, 77));
    // Reliable without a delay, because no event loop has run since the packet was sent and so the
    // timer had no chance to fire.
    QCOMPARE(int(view->bars().at(0)->value()), 0);
    QTRY_COMPARE_WITH_TIMEOUT(int(view->bars().at(0)->value()), 77, 1000);
}

// In sync mode the timer stands still and each packet updates the cells within the send call, so
// the level can be compared at once.
void TestUniverseView::refreshSyncFollowsPackets()
{
    QSettings().setValue("DmxViewPref/refreshSync", true);
    Harness h;
    h.send(dmx(1, 512, 0));
    UniverseDmxView* view = h.openView(0);
    QVERIFY(view);
    QVERIFY(!view->refreshTimer()->isActive());
    h.send(dmx(1, 512, 33));
    QCOMPARE(int(view->bars().at(0)->value()), 33);

    // Switched off in the preferences: back to the timer.
    QSettings().setValue("DmxViewPref/refreshSync", false);
    // Writing to QSettings tells nobody; this call makes open views read the preferences again.
    // The following packet then leaves 33 in place, since 34 has to wait for the timer.
    h.registry.handleSettingsChanged();
    QVERIFY(view->refreshTimer()->isActive());
    h.send(dmx(1, 512, 34));
    QCOMPARE(int(view->bars().at(0)->value()), 33);
}

void TestUniverseView::closedViewWaitsUntilShown()
{
    Harness h;
    h.send(dmx(1, 512, 0));
    UniverseDmxView* view = h.openView(0);
    QVERIFY(view);
    DockWindow* dock = h.universeDocks().first();
    dock->hide();
    h.send(dmx(1, 512, 90));
    // Four refresh intervals of 50 ms pass here, so a view that still refreshed while hidden would
    // have taken the 90.
    QTest::qWait(200);
    QCOMPARE(int(view->bars().at(0)->value()), 0);
    // The changes waited in the universe.
    dock->show();
    QTRY_COMPARE_WITH_TIMEOUT(int(view->bars().at(0)->value()), 90, 1000);
}

// The interval is 1000 / fps with the fraction dropped, so 30 gives 33. The rate is first held
// between 5 and 40, which bounds the interval to 200 and 25 ms. The invalid QVariant of the last
// row stands for a preference that was never stored.
void TestUniverseView::refreshInterval_data()
{
    QTest::addColumn<QVariant>("fps");
    QTest::addColumn<int>("interval");
    QTest::newRow("25") << QVariant(25) << 40;
    QTest::newRow("30") << QVariant(30) << 33;
    QTest::newRow("0 is raised to 5") << QVariant(0) << 200;
    QTest::newRow("-3 is raised to 5") << QVariant(-3) << 200;
    QTest::newRow("100 is lowered to 40") << QVariant(100) << 25;
    QTest::newRow("missing") << QVariant() << 50;
}

void TestUniverseView::refreshInterval()
{
    QFETCH(QVariant, fps);
    QFETCH(int, interval);
    // Tested with isValid() and not by value, since 0 is a rate that must be written and then
    // raised to 5.
    if (fps.isValid())
        QSettings().setValue("DmxViewPref/refreshFps", fps);
    Harness h;
    h.send(dmx(1));
    UniverseDmxView* view = h.openView(0);
    QVERIFY(view);
    QCOMPARE(view->refreshTimer()->interval(), interval);
    QVERIFY(view->refreshTimer()->isActive());
}

// The offset is the number of cells in row 0; the rows after it hold a full align. With 12/5,
// channels 1 to 5 fill row 0 and channel 6 starts row 1, so channel 512 is 506 cells further on:
// 506 = 42 * 12 + 2, row 43, column 2. The row count is one more than the whole division gives, so
// 16/0 expects 33 rows although channel 512 ends in row 31.
void TestUniverseView::layout_data()
{
    QTest::addColumn<int>("align");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::newRow("12/0: 13 starts row 1") << 12 << 0 << 43 << 13 << 1 << 0;
    QTest::newRow("12/0: 512") << 12 << 0 << 43 << 512 << 42 << 7;
    QTest::newRow("12/5: 5 ends row 0") << 12 << 5 << 44 << 5 << 0 << 4;
    QTest::newRow("12/5: 6 starts row 1") << 12 << 5 << 44 << 6 << 1 << 0;
    QTest::newRow("12/5: 18 starts row 2") << 12 << 5 << 44 << 18 << 2 << 0;
    QTest::newRow("12/5: 512") << 12 << 5 << 44 << 512 << 43 << 2;
    QTest::newRow("16/0: 33 rows") << 16 << 0 << 33 << 512 << 31 << 15;
}

// The spin boxes lay the cells out again as their values change, so positions are read straight
// after setValue().
void TestUniverseView::layout()
{
    QFETCH(int, align);
    QFETCH(int, offset);
    QFETCH(int, rows);
    QFETCH(int, channel);
    QFETCH(int, row);
    QFETCH(int, column);
    Harness h;
    h.send(dmx(1));
    UniverseDmxView* view = h.openView(0);
    QVERIFY(view);
    view->findChild<QSpinBox*>(QStringLiteral("alignBox"))->setValue(align);
    view->findChild<QSpinBox*>(QStringLiteral("offsetBox"))->setValue(offset);
    QCOMPARE(view->layoutRows(), rows);
    QCOMPARE(rowOf(view, channel), row);
    QCOMPARE(columnOf(view, channel), column);
    const QRectF cell = view->bars().first()->boundingRect();
    // The scene starts one cell height above zero, so with 43 rows its lower edge lies at 42 cell
    // heights, the y of the last row's cells.
    QCOMPARE(view->scene()->sceneRect(),
             QRectF(0, -cell.height(), cell.width() * align, rows * cell.height()));
}

// Align and offset together may not exceed 512, and the box changed last wins. An offset of 300
// pushes align from 300 down to 512 - 300 = 212; later an align of 400 pushes the offset from 200
// down to 112.
void TestUniverseView::offsetAndAlignLimitEachOther()
{
    Harness h;
    h.send(dmx(1));
    UniverseDmxView* view = h.openView(0);
    QVERIFY(view);
    auto* alignBox = view->findChild<QSpinBox*>(QStringLiteral("alignBox"));
    auto* offsetBox = view->findChild<QSpinBox*>(QStringLiteral("offsetBox"));
    alignBox->setValue(300);
    offsetBox->setValue(300);
    QCOMPARE(alignBox->value(), 212);
    offsetBox->setValue(200);
    alignBox->setValue(400);
    QCOMPARE(offsetBox->value(), 112);
}

void TestUniverseView::barsOffSwitchesToGradients()
{
    Harness h;
    h.send(dmx(1, 512, 128));
    UniverseDmxView* view = h.openView(0);
    QVERIFY(view);
    auto* barsBox = view->findChild<QCheckBox*>(QStringLiteral("barsBox"));
    QVERIFY(barsBox->isChecked());
    // Kept as a number before the switch, because the same cells report a smaller rectangle once
    // bars are off.
    const qreal barHeight = view->bars().first()->boundingRect().height();
    QCOMPARE(view->bars().first()->cellBrush().style(), Qt::SolidPattern);
    barsBox->setChecked(false);
    for (const ChannelBarLevel* bar : view->bars()) {
        QVERIFY(!bar->barMode());
        QCOMPARE(bar->cellBrush().style(), Qt::LinearGradientPattern);
    }
    const qreal gradientHeight = view->bars().first()->boundingRect().height();
    QCOMPARE(barHeight - gradientHeight, 16.0);
    // The cells must also be moved, not just shrunk: index 12 is channel 13, the first of row 1,
    // and has to sit one new cell height down.
    QCOMPARE(view->bars().at(12)->pos().y(), gradientHeight);
}

// The level's place is level / 255, with stops 0.04 and 0.02 to either side and the two ends at 0
// and 1. Level 128 lies at about 0.502 and so has all six stops. At 0 and 255 the stops on the far
// side would leave the 0 to 1 range, and four remain.
void TestUniverseView::gradientStops_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QList<qreal>>("positions");
    QTest::newRow("255") << 255 << QList<qreal>{0, 0.96, 0.98, 1};
    QTest::newRow("0") << 0 << QList<qreal>{0, 0.02, 0.04, 1};
    QTest::newRow("128")
        << 128
        << QList<qreal>{0, 128 / 255.0 - 0.04, 128 / 255.0 - 0.02, 128 / 255.0 + 0.02, 128 / 255.0 + 0.04, 1};
}

void TestUniverseView::gradientStops()
{
    QFETCH(int, level);
    QFETCH(QList<qreal>, positions);
    QSettings().setValue("DmxViewPref/showBars", false);
    Harness h;
    h.send(dmx(1, 512, quint8(level)));
    UniverseDmxView* view = h.openView(0);
    QVERIFY(view);
    const QGradient* gradient = view->bars().first()->cellBrush().gradient();
    // A brush that is not a gradient returns null here, so this also proves that the showBars
    // preference written above was followed.
    QVERIFY(gradient);
    const QGradientStops stops = gradient->stops();
    QCOMPARE(stops.size(), positions.size());
    for (int i = 0; i < stops.size(); ++i)
        QVERIFY2(qAbs(stops.at(i).first - positions.at(i)) < 1e-9, qPrintable(QString::number(i)));
    // The final stop is as opaque as the level is high: 128 gives an alpha of 128, and level 0 is
    // fully transparent.
    QCOMPARE(stops.last().second.alpha(), level == 255 ? 255 : level);
}

// The device id alone selects the frame colour, and changing it takes effect at once. The expected
// values go through the same darker(180) call, which divides the brightness by 1.8, so that
// rounding cannot make them differ.
void TestUniverseView::frameColours()
{
    Harness h;
    h.send(dmx(1));
    UniverseDmxView* view = h.openView(0);
    QVERIFY(view);
    ChannelBarLevel* bar = view->bars().first();
    QCOMPARE(bar->frameColour(), QColor(0, 0, 0));
    bar->setDeviceId(2);
    QCOMPARE(bar->frameColour(), QColor(255, 255, 0).darker(180));
    bar->setDeviceId(3);
    QCOMPARE(bar->frameColour(), QColor(255, 255, 255).darker(180));
}

// With colours on, a level that differs from the previous sync turns red and all others are
// orange. Data[1] is channel 2, bar index 1. Sending the same packet again is no change, so the
// second sync turns it back to orange.
void TestUniverseView::colourModeMarksChanges()
{
    Harness h;
    h.send(dmx(1, 512, 10));
    UniverseDmxView* view = h.openView(0);
    QVERIFY(view);
    view->findChild<QCheckBox*>(QStringLiteral("coloursBox"))->setChecked(true);
    ArtDmx packet = dmx(1, 512, 10);
    packet.Data[1] = 99;
    h.send(packet);
    view->syncLevels();
    QCOMPARE(view->bars().at(0)->levelColour(), QColor(255, 165, 0));
    QCOMPARE(view->bars().at(1)->levelColour(), QColor(255, 0, 0));
    h.send(packet);
    view->syncLevels();
    QCOMPARE(view->bars().at(1)->levelColour(), QColor(255, 165, 0));
}

// Ticking the box stores the current levels, here 50, as the reference. A level above it (60) and
// one below it (40) get different colours, and an untouched one has a grey cell.
void TestUniverseView::flickerBoxCapturesLevels()
{
    Harness h;
    h.send(dmx(1, 512, 50));
    UniverseDmxView* view = h.openView(0);
    QVERIFY(view);
    view->findChild<QCheckBox*>(QStringLiteral("flickerBox"))->setChecked(true);
    QVERIFY(view->bars().at(0)->flicker());
    ArtDmx packet = dmx(1, 512, 50);
    packet.Data[0] = 60;
    packet.Data[1] = 40;
    h.send(packet);
    view->syncLevels();
    QCOMPARE(view->bars().at(0)->levelColour(), QColor(51, 102, 0));
    QCOMPARE(view->bars().at(0)->cellBrush().color(), QColor(175, 192, 233));
    QCOMPARE(view->bars().at(1)->levelColour(), QColor(21, 45, 70));
    QCOMPARE(view->bars().at(2)->cellBrush().color(), QColor(102, 102, 102));
    h.send(dmx(1, 512, 50));
    view->syncLevels();
    // Channel 1 is back at its reference of 50, but it has moved since the capture, which earns a
    // colour of its own. Unticking the box drops all of this and returns the plain orange.
    QCOMPARE(view->bars().at(0)->levelColour(), QColor(255, 0, 0));
    view->findChild<QCheckBox*>(QStringLiteral("flickerBox"))->setChecked(false);
    QVERIFY(!view->bars().at(0)->flicker());
    QCOMPARE(view->bars().at(0)->levelColour(), QColor(255, 165, 0));
}

// With flicker on and no change since the capture, a level keeps the colour
// it had (here the colour mode's change colour).
void TestUniverseView::flickerKeepsColourUntilAChange()
{
    Harness h;
    h.send(dmx(1, 512, 10));
    UniverseDmxView* view = h.openView(0);
    QVERIFY(view);
    view->findChild<QCheckBox*>(QStringLiteral("coloursBox"))->setChecked(true);
    ArtDmx packet = dmx(1, 512, 10);
    packet.Data[1] = 99;
    h.send(packet);
    view->syncLevels();
    const QColor changed(255, 0, 0);
    const QColor plain(255, 165, 0);
    QCOMPARE(view->bars().at(1)->levelColour(), changed);
    QCOMPARE(view->bars().at(0)->levelColour(), plain);

    // The capture takes 10 and 99 as references. Without flicker the next sync would turn the
    // second bar back to plain, as the colour mode does for an unchanged level; here it has to
    // stay red.
    view->findChild<QCheckBox*>(QStringLiteral("flickerBox"))->setChecked(true);
    view->syncLevels();
    QVERIFY(view->bars().at(1)->flicker());
    QCOMPARE(view->bars().at(1)->levelColour(), changed);
    QCOMPARE(view->bars().at(0)->levelColour(), plain);
    // The same levels again: still nothing changed since the capture.
    h.send(packet);
    view->syncLevels();
    QCOMPARE(view->bars().at(1)->levelColour(), changed);
    QCOMPARE(view->bars().at(0)->levelColour(), plain);
    // A change above the reference level takes the flicker colour.
    packet.Data[1] = 120;
    h.send(packet);
    view->syncLevels();
    QCOMPARE(view->bars().at(1)->levelColour(), QColor(51, 102, 0));
}

// The two preferences give four cell shapes: showFunction decides the width and showBars the
// height, and the texts must fit in all of them.
void TestUniverseView::levelTextsFitTheirCells_data()
{
    QTest::addColumn<bool>("showFunction");
    QTest::addColumn<bool>("bars");
    QTest::newRow("labels, bars") << true << true;
    QTest::newRow("labels, gradients") << true << false;
    QTest::newRow("narrow, bars") << false << true;
    QTest::newRow("narrow, gradients") << false << false;
}

// Every level text, in every display mode, lies inside its cell's frame with
// a pixel to spare, and the cells of a row do not overlap.
void TestUniverseView::levelTextsFitTheirCells()
{
    QFETCH(bool, showFunction);
    QFETCH(bool, bars);
    QSettings().setValue("DmxViewPref/showFunction", showFunction);
    QSettings().setValue("DmxViewPref/showBars", bars);
    Harness h;
    // Levels rise from 0 to 255 over the first 256 channels and fall back to 0 over the rest, so
    // every possible level occurs twice in one packet.
    ArtDmx packet = dmx(1, 512, 0);
    for (int i = 0; i < 512; ++i)
        packet.Data[i] = quint8(i < 256 ? i : 511 - i);
    h.send(packet);
    UniverseDmxView* view = h.openView(0);
    QVERIFY(view);
    view->syncLevels();
    QCOMPARE(view->bars().first()->showFunction(), showFunction);
    QCOMPARE(view->bars().first()->barMode(), bars);
    for (int mode = 0; mode < 3; ++mode) {
        QMetaObject::invokeMethod(view, "setViewMode", Q_ARG(int, mode));
        for (const ChannelBarLevel* bar : view->bars()) {
            // Normalized first, because a rectangle with a negative width or height would contain
            // nothing, then shrunk by the one pixel that must stay free on every side.
            const QRectF inner = bar->frameRect().normalized().adjusted(1, 1, -1, -1);
            const QRectF text = bar->valueTextRect();
            QVERIFY(text.width() > 0);
            QVERIFY2(inner.contains(text), qPrintable(QStringLiteral("mode %1, channel %2: \"%3\"")
                                                          .arg(mode)
                                                          .arg(bar->channel())
                                                          .arg(bar->valueText())));
            QVERIFY(bar->boundingRect().contains(bar->frameRect().normalized()));
        }
    }
    // The loop ended in mode 2, percent, and index 255 carries level 255, so this confirms that
    // the longest percent text was among those measured.
    QCOMPARE(view->bars().at(255)->valueText(), QStringLiteral("100%"));
    const ChannelBarLevel* first = view->bars().at(0);
    const ChannelBarLevel* second = view->bars().at(1);
    // Each cell's rectangle is in its own coordinates and has to be mapped to the scene before
    // neighbours can be compared. Half a pixel of overlap is allowed.
    QVERIFY(first->mapRectToScene(first->boundingRect()).right() <=
            second->mapRectToScene(second->boundingRect()).left() + 0.5);
}

void TestUniverseView::viewOpensInsideTheScreen_data()
{
    QTest::addColumn<QString>("corner");
    QTest::newRow("bottom right") << "bottom right";
    QTest::newRow("top left") << "top left";
}

// A level view opened with the mouse near a screen edge still opens wholly
// inside the available screen area.
void TestUniverseView::viewOpensInsideTheScreen()
{
    QFETCH(QString, corner);
    Harness h;
    h.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.window));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The pointer is placed before the view is opened, since the place of the new dock is meant to
    // follow it. At the bottom right a dock starting there would run off the screen on both axes.
    QCursor::setPos(corner == "top left" ? area.topLeft() : area.bottomRight() - QPoint(5, 5));
    h.send(dmx(3));
    UniverseDmxView* view = h.openView(0);
    QVERIFY(view);
    DockWindow* dock = h.universeDocks().first();
    QVERIFY(dock->isFloating());
    // frameGeometry() counts the title bar and borders as well, so the decorations have to be on
    // the screen too. On failure the message gives position and size.
    QVERIFY2(area.contains(dock->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                  .arg(dock->frameGeometry().x())
                                                                  .arg(dock->frameGeometry().y())
                                                                  .arg(dock->frameGeometry().width())
                                                                  .arg(dock->frameGeometry().height())));
    // Makes sure that the dock was moved to fit and not squeezed to almost nothing.
    QVERIFY(dock->width() > 200);
}

void TestUniverseView::settingsChangeReachesOpenViews()
{
    Harness h;
    h.send(dmx(1, 512, 10));
    UniverseDmxView* view = h.openView(0);
    QVERIFY(view);
    // The narrow cell: 29 wide, or wider where the font needs room for "100%".
    const qreal narrow = view->bars().first()->boundingRect().width();
    QVERIFY(narrow >= 29.0 && narrow < 60.0);
    // Both preferences change together and reach the open view with one call. Wider cells also
    // have to be placed again, which is why channel 13 is looked up in row 1 at the end.
    QSettings().setValue("DmxViewPref/viewBackground", QColor(10, 20, 30));
    QSettings().setValue("DmxViewPref/showFunction", true);
    h.registry.handleSettingsChanged();
    QCOMPARE(view->bars().first()->cellBrush().color(), QColor(10, 20, 30));
    QCOMPARE(view->bars().first()->boundingRect().width(), 60.0);
    QCOMPARE(rowOf(view, 13), 1);
}

void TestUniverseView::clearWithViewsOpen()
{
    Harness h;
    h.window.show();
    h.send(dmx(1));
    h.send(dmx(2));
    // QPointer turns null by itself when the view is deleted, which lets the test watch the
    // deletion without touching freed memory.
    QPointer<UniverseDmxView> first = h.openView(0);
    QPointer<UniverseDmxView> second = h.openView(1);
    QVERIFY(first && second);
    QCOMPARE(h.universeDocks().size(), 2);

    h.selectRow(0);
    std::unique_ptr<QMenu> menu(h.widget->createContextMenu());
    // "Clear" is the last entry with or without a selection, as contextMenuFollowsSelection()
    // checks.
    menu->actions().last()->trigger();
    // The action has run when trigger() returns, but the views still exist: they are stopped and
    // cut off from their universes first and deleted later from the event loop. The order matters,
    // since a refresh in between would otherwise reach a universe that is gone.
    QVERIFY(!first->refreshTimer()->isActive());
    QVERIFY(!first->item());
    QCOMPARE(h.registry.universeCount(), 0);
    QCOMPARE(h.widget->tableView()->model()->rowCount(), 0);
    QCOMPARE(h.dock->windowTitle(), QStringLiteral("ArtNet Universes (0)"));
    QTRY_VERIFY(first.isNull() && second.isNull());
    QTRY_COMPARE(h.universeDocks().size(), 0);

    // The monitor goes on as before.
    h.send(dmx(1));
    QCOMPARE(h.dock->windowTitle(), QStringLiteral("ArtNet Universes (1)"));
    QVERIFY(h.openView(0));
}

void TestUniverseView::universesDeletedUnderAnOpenView()
{
    Harness h;
    h.send(dmx(1));
    QPointer<UniverseDmxView> view = h.openView(0);
    QVERIFY(view);
    // Removed without going through the table (the view gets no warning).
    h.registry.clearUniverses();
    QVERIFY(!view->item());
    QVERIFY(!view->refreshTimer()->isActive());
    // Each of these calls would normally use the universe. With item() null they have to do
    // nothing harmful, and the short wait lets anything still queued run as well.
    QMetaObject::invokeMethod(view, "refreshTimedOut");
    QMetaObject::invokeMethod(view, "setViewMode", Q_ARG(int, 1));
    view->findChild<QCheckBox*>(QStringLiteral("flickerBox"))->setChecked(true);
    QTest::qWait(100);
}

void TestUniverseView::openGLFallsBackWhenUnavailable()
{
    QSettings().setValue("DmxViewPref/openGL", true);
    Harness h;
    h.window.show();
    h.send(dmx(1, 512, 100));
    UniverseDmxView* view = h.openView(0);
    QVERIFY(view);
    // Holds with an OpenGL viewport and with the plain one, so the test does not depend on what
    // the machine offers; the grab then shows that the view can really be painted.
    QVERIFY(view->graphicsView()->viewport());
    QCoreApplication::processEvents();
    QVERIFY(!view->grab().isNull());
}

void TestUniverseView::screenshots()
{
    Harness h;
    h.window.show();
    // Three universes from two sources each give the six rows expected below.
    for (quint16 u : {quint16(0), quint16(10), quint16(0x0123)}) {
        h.send(ramp(u), "127.0.0.1");
        h.send(ramp(u), "127.0.0.2");
    }
    QCOMPARE(h.widget->tableView()->model()->rowCount(), 6);
    saveScreenshot(&h.window, QStringLiteral("universe_table.png"));

    UniverseDmxView* view = h.openView(0);
    QVERIFY(view);
    view->parentWidget()->parentWidget()->resize(760, 640);
    ArtDmx packet = ramp(10);
    // Index 3 is channel 4; setting it to zero puts an empty cell among the others in the picture.
    // syncLevels() brings it in before the picture is taken, without waiting for the timer.
    packet.Data[3] = 0;
    h.send(packet, "127.0.0.2");
    view->syncLevels();
    saveScreenshot(view->parentWidget()->parentWidget(), QStringLiteral("level_view_bars.png"));
    view->findChild<QCheckBox*>(QStringLiteral("barsBox"))->setChecked(false);
    view->findChild<QCheckBox*>(QStringLiteral("coloursBox"))->setChecked(true);
    QCOMPARE(view->bars().first()->cellBrush().style(), Qt::LinearGradientPattern);
    saveScreenshot(view->parentWidget()->parentWidget(), QStringLiteral("level_view_gradient.png"));
    QMetaObject::invokeMethod(view, "setViewMode", Q_ARG(int, 1));
    saveScreenshot(view->parentWidget()->parentWidget(), QStringLiteral("level_view_hex.png"));
    // Percent, with bars and colours on: every text fits its cell.
    view->findChild<QCheckBox*>(QStringLiteral("barsBox"))->setChecked(true);
    view->findChild<QCheckBox*>(QStringLiteral("coloursBox"))->setChecked(true);
    QMetaObject::invokeMethod(view, "setViewMode", Q_ARG(int, 2));
    // Puts a full level on channel 6, so that the percent picture includes "100%".
    packet.Data[5] = 255;
    h.send(packet, "127.0.0.2");
    view->syncLevels();
    saveScreenshot(view->parentWidget()->parentWidget(), QStringLiteral("level_view_percent.png"));
}

// The widgets need the full application object this macro creates. The moc include after it is
// required because the class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestUniverseView)
#include "tst_universeview.moc"
