/*
 * Drives dock windows through their title bar buttons, mouse events and direct calls, then
 * compares widget state and stored settings. The stored layout is keyed by the dock's object name,
 * so the tests name a dock before expecting anything under that name. Saving happens on closing
 * and on destruction, which is why several tests let the window go out of scope before they read
 * the settings. The settings store is shared by all tests and emptied before each one.
 */
#include "DockTitleBar.h"
#include "DockWindow.h"
#include "MainWindowTestSupport.h"

#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QSettings>
#include <QSizeGrip>
#include <QToolButton>
#include <QtTest>

// Dock windows: title bar, lock, float, close, and the layout kept per screen
// layout in the settings.
class TestMainWindowDocks : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void construction();
    void titleFollowsWindowTitle();
    void savesLayoutUnderObjectName_data();
    void savesLayoutUnderObjectName();
    void noScreenLayoutTouchesNoSetting();
    void closeButton_data();
    void closeButton();
    void doubleClickFloatsAndLockKeepsFloating();
    void setUnlockedFalseOnDockedDock();
    void namedDockRestoresItsLock();

private:
    static QStringList allKeys();
};

void TestMainWindowDocks::initTestCase()
{
    // Qt Test calls this once before the first init(), so the store is chosen before anything is
    // cleared.
    MainWindowTest::usePrivateSettings();
}

void TestMainWindowDocks::init()
{
    // Runs before each data row as well as each plain test, so keys left by one row cannot satisfy
    // the next.
    QSettings().clear();
}

QStringList TestMainWindowDocks::allKeys()
{
    QSettings settings;
    return settings.allKeys();
}

void TestMainWindowDocks::construction()
{
    QMainWindow window;
    auto* dock = new DockWindow(QStringLiteral("Universes"), &window, Qt::WindowFlags(), true, true);
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    window.show();
    // The visibility checks below depend on the parent window being on screen; a child of a hidden
    // window never counts as visible.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    DockTitleBar* bar = dock->dockTitleBar();
    QCOMPARE(dock->titleBarWidget(), bar);
    QCOMPARE(bar->titleLabel()->text(), QStringLiteral("Universes"));
    QVERIFY(bar->lockButton()->isCheckable());
    QVERIFY(!bar->lockButton()->isEnabled()); // docked: the lock cannot be used
    QVERIFY(!dock->sizeGrip()->isVisible());
    QCOMPARE(dock->sizeGrip()->size(), QSize(15, 15));
    QCOMPARE(bar->styleSheet(), QStringLiteral("border-bottom: 1px solid gray"));
    QCOMPARE(bar->closeButton()->styleSheet(), QStringLiteral("border: none"));

    QVERIFY(!dock->contentWidget());
    auto* content = new QLabel(QStringLiteral("content"));
    dock->setContentWidget(content);
    QCOMPARE(dock->contentWidget(), content);
    auto* grid = qobject_cast<QGridLayout*>(dock->widget()->layout());
    QVERIFY(grid);
    // getItemPosition() leaves its outputs alone for an index that is not in the layout. The
    // starting -1 therefore fails the comparison if the content was never added.
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(content), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({0, 0, 1, 1}));
    // The grip sits in the row below the content, so it does not cover it.
    grid->getItemPosition(grid->indexOf(dock->sizeGrip()), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QList<int>({row, column}), QList<int>({1, 0}));

    // Floating: the grip shows and the lock becomes usable.
    dock->setFloating(true);
    QTRY_VERIFY(dock->sizeGrip()->isVisible());
    QVERIFY(bar->lockButton()->isEnabled());
}

void TestMainWindowDocks::titleFollowsWindowTitle()
{
    DockWindow dock(QStringLiteral("Old"), nullptr, Qt::WindowFlags(), true, true);
    dock.setWindowTitle(QStringLiteral("ArtNet Universes (3)"));
    QCOMPARE(dock.dockTitleBar()->titleLabel()->text(), QStringLiteral("ArtNet Universes (3)"));
}

void TestMainWindowDocks::savesLayoutUnderObjectName_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("lockKey");
    // Both keys are the object name plus a fixed suffix. An empty name leaves the bare suffixes,
    // which are still written.
    QTest::newRow("named") << "ArtNetLogWindow"
                           << "ArtNetLogWindow_ScreenLayout_0"
                           << "ArtNetLogWindow_lock";
    QTest::newRow("no name") << ""
                             << "_ScreenLayout_0"
                             << "_lock";
}

// Saved on destruction, under the object name, with the lock state.
void TestMainWindowDocks::savesLayoutUnderObjectName()
{
    QFETCH(QString, objectName);
    QFETCH(QString, group);
    QFETCH(QString, lockKey);
    {
        // The inner scope destroys the window, and with it the dock it owns, before the settings
        // are read.
        QMainWindow window;
        auto* dock = new DockWindow(QStringLiteral("Log"), &window, Qt::WindowFlags(), false, true);
        dock->setObjectName(objectName);
        window.addDockWidget(Qt::LeftDockWidgetArea, dock);
        window.show();
        // Floating comes first: the lock button is disabled while docked, and click() on a
        // disabled button does nothing.
        dock->setFloating(true);
        dock->dockTitleBar()->lockButton()->click(); // lock the floating dock
        QVERIFY(dock->dockTitleBar()->isLocked());
    }
    QSettings settings;
    settings.beginGroup(group);
    // On failure the message lists every key present, which shows the name the layout was saved
    // under instead.
    QVERIFY2(settings.contains("pos") && settings.contains("size") && settings.contains("geometry"),
             qPrintable(allKeys().join(", ")));
    QCOMPARE(settings.value(lockKey).toBool(), true);
}

void TestMainWindowDocks::noScreenLayoutTouchesNoSetting()
{
    {
        QMainWindow window;
        // The fourth argument is true here and false in the tests that expect a saved layout. With
        // it, explicit save and load calls, closing and destruction all leave the store empty.
        auto* dock = new DockWindow(QStringLiteral("DMX"), &window, Qt::WindowFlags(), true, false);
        dock->setObjectName(QStringLiteral("universe_10"));
        window.addDockWidget(Qt::TopDockWidgetArea, dock);
        window.show();
        dock->saveScreenLayout(0);
        dock->loadScreenLayout(0);
        dock->close();
    }
    QCOMPARE(allKeys(), QStringList());
}

void TestMainWindowDocks::closeButton_data()
{
    QTest::addColumn<bool>("closeHides");
    QTest::newRow("close hides") << true;
    QTest::newRow("close closes") << false;
}

// Hiding keeps the dock and writes nothing; closing goes through closeEvent,
// which saves the layout.
void TestMainWindowDocks::closeButton()
{
    QFETCH(bool, closeHides);
    QMainWindow window;
    // QPointer turns null if the dock is deleted, so the check after the click also shows that
    // neither mode destroys it.
    QPointer<DockWindow> dock =
        new DockWindow(QStringLiteral("Stats"), &window, Qt::WindowFlags(), false, closeHides);
    dock->setObjectName(QStringLiteral("NetworkStatWindow"));
    window.addDockWidget(Qt::RightDockWidgetArea, dock);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Removes anything written while the window was set up, so a group found later comes from the
    // click.
    QSettings().clear();

    dock->dockTitleBar()->closeButton()->click();
    QVERIFY(dock);
    QTRY_VERIFY(!dock->isVisible());
    // With closeHides true the group must be absent, with false it must be present.
    QCOMPARE(QSettings().childGroups().contains("NetworkStatWindow_ScreenLayout_0"), !closeHides);
    if (closeHides) {
        // A second click brings it back.
        dock->dockTitleBar()->closeButton()->click();
        QTRY_VERIFY(dock->isVisible());
    }
}

void TestMainWindowDocks::doubleClickFloatsAndLockKeepsFloating()
{
    QMainWindow window;
    auto* dock = new DockWindow(QStringLiteral("Patch"), &window, Qt::WindowFlags(), true, true);
    window.addDockWidget(Qt::RightDockWidgetArea, dock);
    window.setCentralWidget(new QLabel(QStringLiteral("centre")));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    DockTitleBar* bar = dock->dockTitleBar();

    // A double click on the title bar floats a docked window, and so enables the lock button.
    QTest::mouseDClick(bar, Qt::LeftButton);
    QTRY_VERIFY(dock->isFloating());
    QVERIFY(bar->lockButton()->isEnabled());

    bar->lockButton()->click();
    QVERIFY(bar->isLocked());
    // With no allowed area the dock cannot be dropped back into the main window. The double click
    // and the float button below must be ignored as well.
    QCOMPARE(dock->allowedAreas(), Qt::NoDockWidgetArea);
    QTest::mouseDClick(bar, Qt::LeftButton);
    QVERIFY(dock->isFloating());
    bar->floatButton()->click();
    QVERIFY(dock->isFloating());

    // Unlocked, the float button docks it again and the lock goes grey.
    bar->lockButton()->click();
    QCOMPARE(dock->allowedAreas(), Qt::AllDockWidgetAreas);
    bar->floatButton()->click();
    QTRY_VERIFY(!dock->isFloating());
    QVERIFY(!bar->lockButton()->isEnabled());
}

void TestMainWindowDocks::setUnlockedFalseOnDockedDock()
{
    QMainWindow window;
    auto* dock = new DockWindow(QStringLiteral("Log"), &window, Qt::WindowFlags(), true, true);
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    // The argument is the reverse of the lock state: false locks. The call works on a docked
    // window although its button is disabled.
    dock->setUnlocked(false);
    QVERIFY(dock->dockTitleBar()->isLocked());
    QVERIFY(!dock->dockTitleBar()->lockButton()->isEnabled());
    QCOMPARE(dock->allowedAreas(), Qt::NoDockWidgetArea);
    dock->setUnlocked(true);
    QCOMPARE(dock->allowedAreas(), Qt::AllDockWidgetAreas);
}

// Once named, a dock takes its stored lock back; a missing lock entry is
// written as unlocked.
void TestMainWindowDocks::namedDockRestoresItsLock()
{
    {
        // The scope ends this QSettings object, which writes its pending changes, before a dock is
        // made.
        QSettings settings;
        // The slash separates group and key, so this is the entry the dock finds inside its own
        // layout group.
        settings.setValue("LampPatchWindow_ScreenLayout_0/LampPatchWindow_lock", true);
    }
    DockWindow locked(QStringLiteral("Lamp library"), nullptr, Qt::WindowFlags(), false, true);
    // The stored lock can only be looked up once the name is known, so it is applied on naming,
    // not in the constructor.
    locked.setObjectName(QStringLiteral("LampPatchWindow"));
    QVERIFY(locked.dockTitleBar()->isLocked());
    QCOMPARE(locked.allowedAreas(), Qt::NoDockWidgetArea);

    DockWindow fresh(QStringLiteral("Patch"), nullptr, Qt::WindowFlags(), false, true);
    fresh.setObjectName(QStringLiteral("DeviceScheduleWindow"));
    QVERIFY(!fresh.dockTitleBar()->isLocked());
    QSettings settings;
    // Presence is checked separately because toInt() gives 0 for a missing value too.
    QVERIFY(settings.contains("DeviceScheduleWindow_ScreenLayout_0/DeviceScheduleWindow_lock"));
    QCOMPARE(settings.value("DeviceScheduleWindow_ScreenLayout_0/DeviceScheduleWindow_lock").toInt(), 0);
}

QTEST_MAIN(TestMainWindowDocks)
#include "tst_mainwindow_docks.moc"
