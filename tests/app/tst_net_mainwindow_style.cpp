// The main window's look and end as a user meets them: day after night looks
// like a fresh day start, one Ctrl+Space switches once however the key is
// pressed, and closing the window closes every tool window with it.

#include "DockTitleBar.h"
#include "DockWindow.h"
#include "GlobalVar.h"
#include "MainWindowFit.h"
#include "MainWindowImpl.h"
#include "MainWindowTestSupport.h"
#include "OperatorWarning.h"
#include "OrviNodeReset.h"
#include "PreferenceDialog.h"
#include "Preferences.h"
#include "QuietStartUp.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QtTest>
#include <memory>

namespace {
MainWindowTest::ScriptedProjectDialogs& projectDialogs()
{
    // Created on first use and kept until the program ends, so the pointer given to GlobalVar in
    // main() outlasts each window.
    static MainWindowTest::ScriptedProjectDialogs dialogs;
    return dialogs;
}

// What a widget looks like: its style sheet, the style drawing it and every
// colour of its palette.
struct Look
{
    QString styleSheet;
    QString style;
    QStringList colours;
    QString detail; // for messages only
    // The detail text is left out: two looks with different palette flags or ancestors are equal
    // as long as sheet, style and colours agree.
    bool operator==(const Look& other) const
    {
        return styleSheet == other.styleSheet && style == other.style && colours == other.colours;
    }
};

// Takes a snapshot by value, so it can still be compared after the widget and its window are gone.
Look lookOf(const QWidget* widget)
{
    Look look;
    look.styleSheet = widget->styleSheet();
    look.detail = QStringLiteral("%1 %2 setPalette=%3 sheetStyle=%4 resolve=%5")
                      .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName())
                      .arg(widget->testAttribute(Qt::WA_SetPalette))
                      .arg(widget->testAttribute(Qt::WA_StyleSheet))
                      .arg(widget->palette().resolve(), 0, 16);
    // Palettes and style sheets pass down from parent to child, so the message lists each ancestor
    // with its window colour and flags. A wrong colour can then be followed to the widget it came
    // from.
    for (const QWidget* p = widget->parentWidget(); p; p = p->parentWidget())
        look.detail += QStringLiteral(" <- %1 %2 %3 set=%4 ss=%5 r=%6")
                           .arg(QString::fromLatin1(p->metaObject()->className()), p->objectName(),
                                p->palette().color(QPalette::Window).name())
                           .arg(p->testAttribute(Qt::WA_SetPalette))
                           .arg(p->testAttribute(Qt::WA_StyleSheet))
                           .arg(p->palette().resolve(), 0, 16);
    // The class name is used because Qt draws a widget under a style sheet through an internal
    // wrapper style; a wrapper left behind would show here even with an empty sheet.
    look.style = QString::fromLatin1(widget->style()->metaObject()->className());
    const QPalette palette = widget->palette();
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            // NoRole lies inside the counted range but is no colour of its own.
            if (role == QPalette::NoRole)
                continue;
            // The order is group by group, then role by role, so equal positions mean the same
            // colour in two lists. name() gives only red, green and blue, so transparency is not
            // compared.
            look.colours << palette.color(QPalette::ColorGroup(group), QPalette::ColorRole(role)).name();
        }
    }
    return look;
}

// Counts the style switches: each one sets the style button's tooltip once.
class SwitchCounter : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Qt sends this event straight from setToolTip(), even when the text stays the same, so
        // the count is current as soon as a switch returns.
        if (event->type() == QEvent::ToolTipChange)
            ++count;
        // The event is only watched; returning true would keep it from the button.
        return false;
    }
};

QString describe(const Look& look)
{
    // Only the first twelve colours are printed, all of them from the first colour group. Looks
    // that differ in a later colour are therefore unequal although the printed lists match. The
    // four texts go in with one arg() call, so a percent sign in a style sheet is not taken for a
    // placeholder.
    return QStringLiteral("%4: sheet \"%1\", style %2, colours %3")
        .arg(look.styleSheet, look.style, look.colours.mid(0, 12).join(QLatin1Char(' ')), look.detail);
}
} // namespace

class TestNetMainWindowStyle : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void dayAfterNightLooksLikeFreshDay();
    void ctrlSpaceSwitchesOnce_data();
    void ctrlSpaceSwitchesOnce();
    void closingEndsEveryToolWindow();
    void fitsALaptopScreenWithTheErrorLog();
    void fitsALaptopScreenWithEveryOnDemandDock_data();
    void fitsALaptopScreenWithEveryOnDemandDock();
    void screenshots();

private:
    // The widgets whose look is compared, by name.
    QMap<QString, const QWidget*> samples(MainWindowImpl& window) const;
    QMap<QString, Look> looks(MainWindowImpl& window) const;

    QPalette m_startPalette;
    QString m_startStyle;
};

void TestNetMainWindowStyle::init()
{
    // init() runs before every test and data row, but the starting look is recorded only the first
    // time, before any window has changed the application's style. cleanup() goes back to this
    // record.
    if (m_startStyle.isEmpty()) {
        m_startPalette = QApplication::palette();
        m_startStyle = QApplication::style()->objectName();
    }
    QSettings settings;
    settings.clear();
    MainWindowTest::seedStartUpSettings(settings);
    // Keeps a question about saving from holding up the close() in the closing test.
    settings.setValue("EnvAuto/dontAskToSave", true);
    settings.sync();
    Preferences::instance()->dialog()->reloadSettings();
}

// Runs after each test and also halfway through dayAfterNightLooksLikeFreshDay(), because style,
// sheet and palette belong to the application and survive the window.
void TestNetMainWindowStyle::cleanup()
{
    qApp->setStyleSheet(QString());
    QApplication::setStyle(m_startStyle);
    // Comes after setStyle(), which may itself reset the application palette.
    QApplication::setPalette(m_startPalette);
}

QMap<QString, const QWidget*> TestNetMainWindowStyle::samples(MainWindowImpl& window) const
{
    QMap<QString, const QWidget*> widgets;
    // The three docks must exist under the seeded settings, as their pointers are used without a
    // check.
    DockWindow* log = window.managedDock(MainWindowImpl::LogDock);
    DockWindow* generator = window.managedDock(MainWindowImpl::GeneratorDock);
    DockWindow* patch = window.managedDock(MainWindowImpl::PatchDock);
    widgets.insert("log dock title", log->dockTitleBar());
    // findChild() gives the first match or null. A null entry stays in this map and is dropped by
    // looks(), where it shows as a missing sample.
    widgets.insert("log dock title label", log->dockTitleBar()->findChild<QLabel*>());
    widgets.insert("generator dock title (floating)", generator->dockTitleBar());
    widgets.insert("log table", log->contentWidget()->findChild<QAbstractItemView*>());
    widgets.insert("generator table", generator->contentWidget()->findChild<QAbstractItemView*>());
    widgets.insert("patch table", patch->contentWidget()->findChild<QAbstractItemView*>());
    // This dialog is shared by all windows, so leftovers of an earlier style could survive in it
    // even when the window is new.
    PreferenceDialog* dialog = Preferences::instance()->dialog();
    widgets.insert("preferences check box", dialog->findChild<QCheckBox*>());
    widgets.insert("preferences dialog", dialog);
    widgets.insert("style button", window.styleButton());
    return widgets;
}

QMap<QString, Look> TestNetMainWindowStyle::looks(MainWindowImpl& window) const
{
    QMap<QString, Look> result;
    const auto widgets = samples(window);
    for (auto it = widgets.begin(); it != widgets.end(); ++it) {
        if (it.value())
            result.insert(it.key(), lookOf(it.value()));
    }
    return result;
}

// Night and then day again must undo everything night set: the widgets look
// exactly as after a start in day style.
void TestNetMainWindowStyle::dayAfterNightLooksLikeFreshDay()
{
    QMap<QString, Look> fresh;
    {
        // Written before the window is built, since the style at start is taken from the store: 0
        // starts in day style, 1 in night style.
        QSettings().setValue("Environment/defaultStyle", 0);
        auto window = std::make_unique<MainWindowImpl>();
        // Floating makes the dock a top-level window of its own, so the comparison also covers a
        // title bar outside the main window.
        window->managedDock(MainWindowImpl::GeneratorDock)->setFloating(true);
        window->show();
        Preferences::instance()->dialog()->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(window->isDayStyle());
        fresh = looks(*window);
        Preferences::instance()->dialog()->hide();
    }
    // The first window is gone, but its application-wide style is not. Without this reset the
    // night window would start from the day look instead of the original one.
    cleanup();
    // All nine samples must have been found; a missing widget would otherwise drop out of the
    // comparison unnoticed.
    QCOMPARE(fresh.size(), 9);

    QSettings().setValue("Environment/defaultStyle", 1);
    auto window = std::make_unique<MainWindowImpl>();
    window->managedDock(MainWindowImpl::GeneratorDock)->setFloating(true);
    window->show();
    Preferences::instance()->dialog()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(!window->isDayStyle());
    const QMap<QString, Look> night = looks(*window);
    // Proves that night really changes something. If both looks were the same, the comparison
    // after switching back would pass without testing anything.
    QVERIFY(night.value("log table").colours != fresh.value("log table").colours);

    window->toggleStyle();
    QVERIFY(window->isDayStyle());
    // Lets queued style and palette changes reach the widgets before they are read.
    QCoreApplication::processEvents();
    const QMap<QString, Look> day = looks(*window);
    for (auto it = fresh.begin(); it != fresh.end(); ++it) {
        // A widget missing now yields an empty Look, which differs from the fresh one, so a lost
        // sample fails as well.
        const Look now = day.value(it.key());
        QVERIFY2(now == it.value(), qPrintable(it.key() + "\n after night: " + describe(now) +
                                               "\n fresh:       " + describe(it.value())));
    }
    // And night again looks as night did.
    window->toggleStyle();
    QCoreApplication::processEvents();
    const QMap<QString, Look> secondNight = looks(*window);
    for (auto it = night.begin(); it != night.end(); ++it)
        QVERIFY2(secondNight.value(it.key()) == it.value(), qPrintable(it.key()));
    Preferences::instance()->dialog()->hide();
}

void TestNetMainWindowStyle::ctrlSpaceSwitchesOnce_data()
{
    // The hold time is divided evenly around the repeats. Focus matters because a focused Qt
    // button also takes Space as a click, so the shortcut and the button could both switch.
    QTest::addColumn<bool>("buttonHasFocus");
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<int>("repeats");
    QTest::newRow("quick tap") << false << 10 << 0;
    QTest::newRow("quick tap, button focused") << true << 10 << 0;
    QTest::newRow("slow tap") << false << 400 << 0;
    QTest::newRow("slow tap, button focused") << true << 400 << 0;
    QTest::newRow("held, key repeating") << false << 600 << 5;
    QTest::newRow("held, key repeating, button focused") << true << 600 << 5;
}

// Press and release as separate events: one press of Ctrl+Space switches the
// style exactly once, whatever the timing and whatever has the focus.
void TestNetMainWindowStyle::ctrlSpaceSwitchesOnce()
{
    QFETCH(bool, buttonHasFocus);
    QFETCH(int, holdMs);
    QFETCH(int, repeats);
    auto window = std::make_unique<MainWindowImpl>();
    window->show();
    // Shortcuts work only in the active window, so the key events wait until activation is
    // confirmed.
    QApplication::setActiveWindow(window.get());
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QWidget* target = window.get();
    if (buttonHasFocus) {
        window->styleButton()->setFocusPolicy(Qt::StrongFocus);
        window->styleButton()->setFocus();
        QTRY_VERIFY(window->styleButton()->hasFocus());
        target = window->styleButton();
    }
    SwitchCounter counter;
    // Installed after the window is up, so tooltips set during start-up do not count.
    window->styleButton()->installEventFilter(&counter);
    // A reference, not a copy: it follows the counter while events arrive.
    const int& switches = counter.count;
    const bool startsDay = window->isDayStyle();

    // Two presses: the first must leave the starting style and the second return to it, which also
    // shows that the first press leaves nothing stuck.
    for (int press = 1; press <= 2; ++press) {
        const int before = switches;
        QTest::keyPress(target, Qt::Key_Space, Qt::ControlModifier);
        // With 600 ms and 5 repeats a step is 600 / 6 = 100 ms: five repeats, each after 100 ms,
        // and the release after another 100 ms. Without repeats the step is the whole hold time.
        const int step = holdMs / (repeats + 1);
        for (int r = 0; r < repeats; ++r) {
            QTest::qWait(step);
            // The last argument marks the event as auto-repeat, as a held key produces it; no
            // release is sent in between.
            QTest::simulateEvent(target, true, Qt::Key_Space, Qt::ControlModifier, QStringLiteral(" "), true);
        }
        QTest::qWait(step);
        QTest::keyRelease(target, Qt::Key_Space, Qt::ControlModifier);
        // Long enough for any delayed (animated) click to land.
        QTest::qWait(300);
        // Counting catches what the final style alone would hide: three switches end in the same
        // style as one.
        QCOMPARE(switches - before, 1);
        QCOMPARE(window->isDayStyle(), press == 1 ? !startsDay : startsDay);
    }
}

// After the close sequence has decided to close, every window of the program
// closes with the main window, so that nothing keeps the process running.
void TestNetMainWindowStyle::closingEndsEveryToolWindow()
{
    auto window = std::make_unique<MainWindowImpl>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->resetOrviNode();
    QWidget* reset = nullptr;
    // The reset window is not handed out by the call above, so it is looked up by type among the
    // top-level widgets.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<OrviNodeReset*>(top))
            reset = top;
    QVERIFY(reset && reset->isVisible());
    DockWindow* log = window->managedDock(MainWindowImpl::LogDock);
    // A floating dock is a window of its own and could stay open after the main window closes.
    log->setFloating(true);
    QVERIFY(log->isVisible());
    // A tool window of any other kind, without parent.
    QWidget tool(nullptr, Qt::Tool);
    tool.show();

    QVERIFY(window->close());
    // What keeps an application running: a visible window without parent that
    // quits on close.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // Hidden widgets are listed too, so visibility is what counts. The class name in the
        // message tells which window stayed open.
        QVERIFY2(!top->isVisible(), top->metaObject()->className());
    }
    QVERIFY(!reset->isVisible());
    QVERIFY(!tool.isVisible());
}

// Started with "-rdmerror", the window with every default dock and the RDM error log fits a
// 1366 x 768 screen, the error log on screen with the rest.
void TestNetMainWindowStyle::fitsALaptopScreenWithTheErrorLog()
{
    auto window = std::make_unique<MainWindowImpl>();
    // Leaves any maximized or full-screen state, in which the geometry set next would not hold.
    window->setWindowState(Qt::WindowNoState);
    window->setGeometry(QRect(QPoint(0, 0), MainWindowFit::laptopClientArea));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The error log dock is in the list because main() starts this program with "-rdmerror".
    MainWindowFit::check(window.get(), {MainWindowImpl::UniverseDock, MainWindowImpl::LogDock,
                                        MainWindowImpl::GeneratorDock, MainWindowImpl::RdmDeviceDock,
                                        MainWindowImpl::PatchDock, MainWindowImpl::LampLibraryDock,
                                        MainWindowImpl::NetworkDeviceDock, MainWindowImpl::NetworkStatDock,
                                        MainWindowImpl::RdmErrorLogDock});
}

// Both orders are tried because the second dock has to find room in a layout the first has already
// changed.
void TestNetMainWindowStyle::fitsALaptopScreenWithEveryOnDemandDock_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::newRow("sensors, then conflict check") << QStringList{"sensorsAction", "conflictCheckAction"};
    QTest::newRow("conflict check, then sensors") << QStringList{"conflictCheckAction", "sensorsAction"};
}

// With every default dock, the RDM error log and both docks of the Rdm menu open, the window still
// fits a 1366 x 768 screen: its smallest size fits and every dock is inside or behind a tab.
void TestNetMainWindowStyle::fitsALaptopScreenWithEveryOnDemandDock()
{
    QFETCH(QStringList, actions);
    auto window = std::make_unique<MainWindowImpl>();
    window->setWindowState(Qt::WindowNoState);
    window->setGeometry(QRect(QPoint(0, 0), MainWindowFit::laptopClientArea));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    for (const QString& action : actions)
        window->findChild<QAction*>(action)->trigger();
    // The docks are made on demand, so the accessor may give null at first; each condition tests
    // the pointer before using it.
    QTRY_VERIFY(window->sensorDock() && window->sensorDock()->isVisible());
    QTRY_VERIFY(window->conflictCheckDock() && window->conflictCheckDock()->isVisible());
    MainWindowFit::check(window.get(), {MainWindowImpl::UniverseDock, MainWindowImpl::LogDock,
                                        MainWindowImpl::GeneratorDock, MainWindowImpl::RdmDeviceDock,
                                        MainWindowImpl::PatchDock, MainWindowImpl::LampLibraryDock,
                                        MainWindowImpl::NetworkDeviceDock, MainWindowImpl::NetworkStatDock,
                                        MainWindowImpl::RdmErrorLogDock});
    // These two are no managed docks and cannot go into the list above, so each is checked by
    // itself.
    for (DockWindow* dock : {window->sensorDock(), window->conflictCheckDock()}) {
        MainWindowFit::checkDock(window.get(), dock);
        if (QTest::currentTestFailed())
            return;
    }
    // The dock opened last is the one in front.
    DockWindow* last = actions.last() == "sensorsAction" ? window->sensorDock() : window->conflictCheckDock();
    // Qt moves docks hidden behind a tab to negative coordinates, so a bottom edge at 0 or below
    // the top of the window means this dock is in front.
    QVERIFY(last->geometry().bottom() >= 0);
    const QString directory = qEnvironmentVariable("ORVINET_SCREENSHOT_DIR");
    // Only one of the two rows takes the picture, as both would write the same file.
    if (!directory.isEmpty() && actions.first() == "sensorsAction") {
        QTest::qWait(400);
        QVERIFY(window->screen()->grabWindow(0).save(directory + "/main_window_every_dock.png"));
    }
}

// With ORVINET_SCREENSHOT_DIR set: the main window with every dock shown, in
// night, then day, then night again, and the preferences dialog, for a person
// to look at.
void TestNetMainWindowStyle::screenshots()
{
    const QString directory = qEnvironmentVariable("ORVINET_SCREENSHOT_DIR");
    if (directory.isEmpty())
        QSKIP("ORVINET_SCREENSHOT_DIR is not set");
    const auto shoot = [&directory](QWidget* widget, const QString& name) {
        // Gives the windows time to repaint after a style switch.
        QTest::qWait(400);
        QScreen* screen = widget->screen();
        // Grabs the whole screen so that floating docks are in the picture; without a screen only
        // the widget itself is drawn. A failed save returns from the lambda alone, so the later
        // pictures are still tried.
        const QPixmap picture = screen ? screen->grabWindow(0) : widget->grab();
        QVERIFY(picture.save(directory + QLatin1Char('/') + name));
    };
    QSettings().setValue("Environment/defaultStyle", 1);
    auto window = std::make_unique<MainWindowImpl>();
    window->setWindowState(Qt::WindowNoState);
    window->setGeometry(0, 0, 1500, 950);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    DockWindow* generator = window->managedDock(MainWindowImpl::GeneratorDock);
    generator->setFloating(true);
    // Lies within the window's 1500 x 950 area: it reaches 900 + 560 = 1460 across and 560 + 300 =
    // 860 down.
    generator->setGeometry(900, 560, 560, 300);
    shoot(window.get(), "main_window_night.png");
    window->toggleStyle();
    shoot(window.get(), "main_window_day.png");
    window->toggleStyle();
    shoot(window.get(), "main_window_night_again.png");
    PreferenceDialog* dialog = Preferences::instance()->dialog();
    dialog->show();
    dialog->itemTable->selectRow(3);
    shoot(dialog, "preferences_night.png");
    // The dialog stays open during the switch, so the second picture shows it restyled in place
    // rather than newly opened.
    window->toggleStyle();
    shoot(dialog, "preferences_day.png");
    // The dialog outlives this test's window, so it has to be hidden explicitly.
    dialog->hide();
}

int main(int argc, char* argv[])
{
    TestNetMainWindowStyle test;
    // The switches hold for the whole run, so every test here has the error log dock, not just
    // those about screen size.
    return MainWindowTest::runWithSwitches(&test, argc, argv, {"-nohost", "-rdmerror"}, [] {
        Q_INIT_RESOURCE(resources);
        MainWindowTest::prepareQuietStartUp();
        GlobalVar::instance().setProjectDialogs(&projectDialogs());
    });
}

#include "tst_net_mainwindow_style.moc"
