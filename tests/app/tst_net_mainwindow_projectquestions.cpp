// File → New and File → Open of the main window on loopback with "-nohost": the project in hand
// is saved, discarded or kept as at quitting, through the real question box.
#include "GeneratorControls.h"
#include "GeneratorData.h"
#include "GlobalVar.h"
#include "MainWindowImpl.h"
#include "MainWindowTestSupport.h"
#include "OperatorWarning.h"
#include "PreferenceDialog.h"
#include "Preferences.h"
#include "QuietStartUp.h"

#include <QAction>
#include <QScreen>
#include <QtTest>

namespace {

MainWindowTest::ScriptedProjectDialogs& projectDialogs()
{
    // One object serves the whole run: main() hands its address to GlobalVar, and init() resets it
    // by assignment, so the address stays valid between rows.
    static MainWindowTest::ScriptedProjectDialogs dialogs;
    return dialogs;
}

// Answers the first question box with the given button and keeps its text, its buttons and
// its parent; with ORVINET_SCREENSHOT_DIR set it takes the screen first.
class QuestionAnswerer : public QObject
{
public:
    QuestionAnswerer(QMessageBox::StandardButton answer, const QString& screenshot)
        : m_answer(answer), m_screenshot(screenshot)
    {
        // A modal question keeps trigger() from returning, so the answer has to come from a timer
        // that fires inside the box's own event loop.
        connect(&m_timer, &QTimer::timeout, this, &QuestionAnswerer::poll);
        m_timer.start(20);
    }

    // Gets one entry per box seen, so an unexpected second question would show as an extra text
    // and fail the comparison.
    QStringList texts;
    QMessageBox::StandardButtons buttons;
    QWidget* parent = nullptr;

private:
    void poll()
    {
        // Polls until a message box is the active modal widget. A box already handled is passed
        // over, so a box that is slow to close is not clicked twice.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box == m_last)
            return;
        // Remembered before anything below can run the event loop: the wait for the screenshot
        // lets the timer fire again, and the nested poll() must return at once. As a QPointer it
        // turns null when the box is deleted, so a later box at the same address still counts as
        // new.
        m_last = box;
        texts << box->text();
        buttons = box->standardButtons();
        parent = box->parentWidget();
        const QString directory = qEnvironmentVariable("ORVINET_SCREENSHOT_DIR");
        if (!m_screenshot.isEmpty() && !directory.isEmpty()) {
            QTest::qWait(300);
            QScreen* screen = QGuiApplication::primaryScreen();
            QDir().mkpath(directory);
            screen->grabWindow(0).save(directory + QLatin1Char('/') + m_screenshot);
        }
        // NoButton stands for leaving the box with the Escape key instead of clicking a button.
        if (m_answer == QMessageBox::NoButton)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(m_answer)->click();
    }

    QTimer m_timer;
    QPointer<QMessageBox> m_last;
    QMessageBox::StandardButton m_answer;
    QString m_screenshot;
};

} // namespace

class TestNetMainWindowProjectQuestions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void replacingTheProjectAsksFirst_data();
    void replacingTheProjectAsksFirst();

private:
    static void setSettings(const QVariantMap& values);
    // Shared by all rows, which is why each row puts its own tag into its file names.
    QTemporaryDir m_projects;
};

void TestNetMainWindowProjectQuestions::init()
{
    QSettings settings;
    settings.clear();
    MainWindowTest::seedStartUpSettings(settings);
    settings.sync();
    // The preferences dialog outlives a single row, so it must read the store again after the
    // reset; otherwise the switches of the previous row would still hold.
    Preferences::instance()->dialog()->reloadSettings();
    projectDialogs() = MainWindowTest::ScriptedProjectDialogs();
    QVERIFY(GlobalVar::instance().newProject());
}

void TestNetMainWindowProjectQuestions::setSettings(const QVariantMap& values)
{
    {
        // The inner block destroys this object, which writes its changes out, before the dialog
        // reads the settings again.
        QSettings settings;
        for (auto it = values.begin(); it != values.end(); ++it)
            settings.setValue(it.key(), it.value());
    }
    Preferences::instance()->dialog()->reloadSettings();
}

void TestNetMainWindowProjectQuestions::replacingTheProjectAsksFirst_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("autoSave");
    QTest::addColumn<bool>("dontAsk");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("saves");
    QTest::addColumn<bool>("replaces");

    const int yes = QMessageBox::Yes, no = QMessageBox::No, cancel = QMessageBox::Cancel;
    // Stored as an int like the other answers; QuestionAnswerer turns it into a key press.
    const int escape = QMessageBox::NoButton;
    // Two actions with six cases each give twelve rows.
    for (const QString action : {"open", "new"}) {
        const QByteArray a = action.toLatin1();
        QTest::newRow(a + ", save") << action << false << false << yes << true << true << true;
        QTest::newRow(a + ", discard") << action << false << false << no << true << false << true;
        QTest::newRow(a + ", cancel") << action << false << false << cancel << true << false << false;
        QTest::newRow(a + ", escape") << action << false << false << escape << true << false << false;
        // No question is expected here or in the next row, yet the answer is Cancel on purpose: if
        // a box did appear, the project would be kept and the check on replacing would fail too.
        QTest::newRow(a + ", auto-save") << action << true << false << cancel << false << true << true;
        QTest::newRow(a + ", don't ask") << action << false << true << cancel << false << false << true;
    }
}

void TestNetMainWindowProjectQuestions::replacingTheProjectAsksFirst()
{
    QFETCH(QString, action);
    QFETCH(bool, autoSave);
    QFETCH(bool, dontAsk);
    QFETCH(int, answer);
    QFETCH(bool, asks);
    QFETCH(bool, saves);
    QFETCH(bool, replaces);
    setSettings({{"EnvAuto/autoSaveProject", autoSave}, {"EnvAuto/dontAskToSave", dontAsk}});
    GlobalVar& global = GlobalVar::instance();

    // The other project: one generator named "other".
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("\\W+"), "-");
    // The tag is the row name with each run of non-word characters turned into a dash: "open,
    // save" gives other-open-save.ovx.
    const QString other = m_projects.filePath(QStringLiteral("other-%1.ovx").arg(tag));
    global.generatorData().createGenerator()->setName(QStringLiteral("other"));
    QVERIFY(global.saveDataAs(other));
    // Starts empty again, so that "other" exists only in its file and not in the project in hand.
    QVERIFY(global.newProject());

    // The project in hand, saved once, then changed: a generator added after the save.
    const QString current = m_projects.filePath(QStringLiteral("current-%1.ovx").arg(tag));
    global.generatorData().createGenerator()->setName(QStringLiteral("saved"));
    QVERIFY(global.saveDataAs(current));
    // Memory now holds "saved" and "unsaved" while the file holds only "saved". This difference
    // later tells whether the action wrote the file.
    global.generatorData().createGenerator()->setName(QStringLiteral("unsaved"));
    projectDialogs().openName = other;

    MainWindowImpl window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QAction* trigger =
        window.findChild<QAction*>(action == "open" ? "openProjectAction" : "newProjectAction");
    QVERIFY(trigger);
    const QString shot = QString(QTest::currentDataTag()) == QLatin1String("open, save")
                             ? QStringLiteral("open_with_changes_question.png")
                             : QString();
    {
        // Lives only around the trigger: its timer must already run when the question opens. The
        // question is over when trigger() returns, so the recorded values can be read straight
        // away.
        QuestionAnswerer answerer{QMessageBox::StandardButton(answer), shot};
        trigger->trigger();
        if (asks) {
            QCOMPARE(answerer.texts,
                     QStringList{action == "open"
                                     ? "Do you want to save changes before opening another project"
                                     : "Do you want to save changes before starting a new project"});
            QCOMPARE(answerer.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            // The box must belong to this window, not merely be some question on the screen.
            QCOMPARE(answerer.parent, &window);
        } else {
            QCOMPARE(answerer.texts, QStringList());
        }
    }

    // What the archive of the project in hand holds now.
    QStringList names;
    // Three outcomes are possible in memory: the project kept with both generators, the other file
    // loaded, or an empty new project.
    for (int i = 0; i < global.generatorData().count(); ++i)
        names << global.generatorData().generatorAt(i)->name();
    if (!replaces)
        QCOMPARE(names, QStringList({"saved", "unsaved"}));
    else if (action == "open")
        QCOMPARE(names, QStringList{"other"});
    else
        QCOMPARE(names, QStringList());
    // Emptied before reading the file back, so the names below can come only from the disk and not
    // from what the action left in memory.
    QVERIFY(global.newProject());
    QVERIFY(global.openDataFile(current));
    names.clear();
    for (int i = 0; i < global.generatorData().count(); ++i)
        names << global.generatorData().generatorAt(i)->name();
    // Checked apart from the project in memory: after Cancel, memory still holds both generators
    // but the file only "saved", while after Yes the file holds both.
    QCOMPARE(names, saves ? QStringList({"saved", "unsaved"}) : QStringList{"saved"});
    QCOMPARE(projectDialogs().errors, QStringList());
    global.generatorData().clear();
}

int main(int argc, char* argv[])
{
    TestNetMainWindowProjectQuestions test;
    return MainWindowTest::runWithSwitches(&test, argc, argv, {"-nohost"}, [] {
        Q_INIT_RESOURCE(resources);
        MainWindowTest::prepareQuietStartUp();
        // Every row then gets its file names and reports its errors through the scripted object
        // instead of real dialogs.
        GlobalVar::instance().setProjectDialogs(&projectDialogs());
    });
}

#include "tst_net_mainwindow_projectquestions.moc"
