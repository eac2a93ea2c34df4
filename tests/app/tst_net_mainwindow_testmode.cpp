#include "CentralTabWidget.h"
#include "DockWindow.h"
#include "GlobalVar.h"
#include "MainWindowImpl.h"
#include "MainWindowTestSupport.h"
#include "OperatorWarning.h"
#include "PreferenceDialog.h"
#include "Preferences.h"
#include "RdmControl.h"
#include "RdmErrorLog.h"
#include "TestLabWidget.h"

#include <QCheckBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QtTest>
#include <memory>

namespace {
MainWindowTest::ScriptedProjectDialogs& projectDialogs()
{
    static MainWindowTest::ScriptedProjectDialogs dialogs;
    return dialogs;
}
} // namespace

// The main window started with "-nohost -test -rdmerror 2" on a store that
// has seen no start yet: first-start dialogs, the test bench as the only tab,
// the RDM error log, and a close that neither asks nor saves.
class TestNetMainWindowTestMode : public QObject
{
    Q_OBJECT
private slots:
    void firstStartThenTestBench();

private:
    std::unique_ptr<MainWindowImpl> m_window;
};

void TestNetMainWindowTestMode::firstStartThenTestBench()
{
    QVERIFY(!QSettings().contains("Environment/widgetSet"));
    QStringList dialogs;
    {
        MainWindowTest::ModalAnswerer answerer;
        m_window = std::make_unique<MainWindowImpl>();
        dialogs = answerer.classes;
    }
    // The library dialog first, then the preferences, both before the window
    // is shown.
    QCOMPARE(dialogs, QStringList({"LampLibraryInitializationDialog", "PreferenceDialog"}));
    QCOMPARE(QSettings().value("Environment/widgetSet").toInt(), 1);
    MainWindowImpl* window = m_window.get();

    QTabWidget* tabs = window->centralTabWidget()->tabWidget();
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->tabText(0), QStringLiteral("TestLab"));
    auto* bench = qobject_cast<TestLabWidget*>(tabs->widget(0));
    QVERIFY(bench);
    QCOMPARE(bench->artNetEngine(), window->artNetEngine());

    // "-rdmerror 2": the log dock exists at the bottom and keeps messages of
    // level 2 and above.
    DockWindow* errorDock = window->managedDock(MainWindowImpl::RdmErrorLogDock);
    QVERIFY(errorDock);
    QCOMPARE(errorDock->objectName(), QStringLiteral("RdmErrorLogWindow"));
    QCOMPARE(window->dockWidgetArea(errorDock), Qt::BottomDockWidgetArea);
    QVERIFY(errorDock->toggleViewAction()->icon().isNull());
    auto* log = qobject_cast<RdmErrorLog*>(errorDock->contentWidget());
    QVERIFY(log);
    emit window->rdmControl()->sendRdmErrorMsg(QStringLiteral("queue full"), 1);
    emit window->rdmControl()->sendRdmErrorMsg(QStringLiteral("checksum error"), 2);
    emit window->rdmControl()->sendRdmErrorMsg(QStringLiteral("no answer"), 3);
    // Level 1 is below the threshold; 2 shows red, 3 in the log's foreground colour, oldest first.
    QCOMPARE(log->minimumLevel(), 2);
    // Shown together at the next frame, each behind a bullet.
    QTRY_COMPARE(log->textEdit()->toPlainText(),
                 QStringLiteral("%1 checksum error\n%1 no answer").arg(QChar(0x2022)));
    const QString html = log->textEdit()->document()->toHtml();
    const auto colourName = [log](uchar level) { return QColor(log->levelColour(level)).name(); };
    QVERIFY(html.contains(QStringLiteral("color:") + colourName(2)));
    QVERIFY(html.contains(QStringLiteral("color:") + colourName(3)));
    QCOMPARE(colourName(3), log->palette().color(QPalette::WindowText).name());
    QVERIFY(!html.contains(QStringLiteral("color:") + colourName(1)));

    // It stays whatever the dock settings say.
    PreferenceDialog* preferences = Preferences::instance()->dialog();
    for (const char* name :
         {"checkBoxArtNetUniv", "checkBoxArtNetLog", "checkBoxArtNetStats", "checkBoxDmxGen",
          "checkBoxRdmDev", "checkBoxLampPatch", "checkBoxLampLib", "checkBoxNetworkDev"})
        preferences->findChild<QCheckBox*>(name)->setChecked(false);
    preferences->buttonBox->button(QDialogButtonBox::Apply)->click();
    QVERIFY(!window->managedDock(MainWindowImpl::LogDock));
    QCOMPARE(window->managedDock(MainWindowImpl::RdmErrorLogDock), errorDock);
    QCOMPARE(window->windowMenu()->actions().last(), errorDock->toggleViewAction());

    // Closing in test mode: no question, no project save, the layout kept.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    bool closed = false;
    QStringList questions;
    {
        MainWindowTest::ModalAnswerer answerer(QMessageBox::Cancel);
        closed = window->close();
        questions = answerer.classes;
    }
    QVERIFY(closed);
    QCOMPARE(questions, QStringList());
    QCOMPARE(projectDialogs().saveDialogs, 0);
    QVERIFY(QSettings().childGroups().contains("mainwindowstate0"));
    QVERIFY(QSettings().childGroups().contains("centralwidgetstate0"));

    m_window.reset();
}

int main(int argc, char* argv[])
{
    TestNetMainWindowTestMode test;
    return MainWindowTest::runWithSwitches(&test, argc, argv, {"-nohost", "-test", "-rdmerror", "2"}, [] {
        Q_INIT_RESOURCE(resources);
        QSettings settings;
        settings.clear();
        MainWindowTest::seedStartUpSettings(settings, true);
        settings.sync();
        OperatorWarning::setHandler([](QWidget*, const QString&, const QString&) {});
        PreferenceDialog::install();
        GlobalVar::instance().setProjectDialogs(&projectDialogs());
    });
}

#include "tst_net_mainwindow_testmode.moc"
