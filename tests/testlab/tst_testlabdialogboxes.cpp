/*
 * Opens the production dialogs for real and answers them from inside their own event loops. Since
 * a modal call blocks the test, onModal is armed first; its timer then finds the dialog, inspects
 * it and closes it, after which the blocked call returns and the results are compared. Values
 * noted by the handlers travel back through captured references. The firmware upgrade case instead
 * looks at its window from the log callback and has a guard timer against hanging.
 */
#include "RdmSlotFixture.h"
#include "RideRororUpgradeSupport.h"
#include "TestLabDialogBoxes.h"
#include "TestLabHooks.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {
// Runs check on the next modal dialog once it is shown.
void onModal(std::function<void(QWidget*)> check)
{
    // Call this before the function that opens the dialog: that function does not return until the
    // dialog closes, so nothing armed after it could run in time.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, check] {
        // Ticks that come before a dialog is up do nothing, and the timer simply tries again 10 ms
        // later.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopping comes before the check so that a check that runs events cannot be entered
            // twice. The timer is deleted later because its own signal is still being handled.
            timer->stop();
            timer->deleteLater();
            check(modal);
        }
    });
    timer->start();
}
} // namespace

// The real set-up form and prompt of the production tests.
class TestTestLabDialogBoxes : public QObject
{
    Q_OBJECT
private slots:
    void okOnlyForHosts();
    void cancelLeavesForm();
    void promptAnswers();
    void boxLooks_data();
    void boxLooks();
    void upgradeWindowReportsAndCloses();
};

void TestTestLabDialogBoxes::okOnlyForHosts()
{
    TestLabDialogBoxes boxes;
    TestLabDialogs::Form form;
    form.title = "Test-Hub210";
    // The second field starts with a word instead of an address, so OK has to be disabled as soon
    // as the form opens.
    form.fields = {{"IP 1", "127.0.10.2", 0, 0, true}, {"IP 2", "node-a", 1, 0, true}};
    form.checks = {{"Quick", false, 2, 1}};
    QStringList seen;
    onModal([&seen](QWidget* dialog) {
        QPushButton* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        auto* second = dialog->findChild<QLineEdit*>("IP 2");
        seen << QString::number(ok->isEnabled());
        // Broadcast, any and multicast must keep OK disabled; only the last text is a usable host.
        // With the starting state this gives 0, 0, 0, 0, 1.
        for (const char* text : {"255.255.255.255", "0.0.0.0", "224.0.0.1", "127.0.10.3"}) {
            second->setText(QLatin1String(text));
            seen << QString::number(ok->isEnabled());
        }
        dialog->findChild<QCheckBox*>()->setChecked(true);
        // A click on a disabled button does nothing, so the form closes here only because the last
        // address enabled OK.
        ok->click();
    });
    QVERIFY(boxes.setupForm(form));
    QCOMPARE(seen, QStringList({"0", "0", "0", "0", "1"}));
    // Accepting writes the edited text and the tick back into the caller's form, while the
    // untouched first field keeps its value.
    QCOMPARE(form.fields.at(1).value, QStringLiteral("127.0.10.3"));
    QCOMPARE(form.fields.at(0).value, QStringLiteral("127.0.10.2"));
    QVERIFY(form.checks.at(0).checked);
}

void TestTestLabDialogBoxes::cancelLeavesForm()
{
    TestLabDialogBoxes boxes;
    TestLabDialogs::Form form;
    form.fields = {{"DUT IP:", "127.0.30.1", 0, 0, true}};
    onModal([](QWidget* dialog) {
        // The edit is made before rejecting, so the unchanged value below shows that Cancel
        // discards typed text.
        dialog->findChild<QLineEdit*>("DUT IP:")->setText("127.0.30.2");
        static_cast<QDialog*>(dialog)->reject();
    });
    QVERIFY(!boxes.setupForm(form));
    QCOMPARE(form.fields.at(0).value, QStringLiteral("127.0.30.1"));
}

void TestTestLabDialogBoxes::promptAnswers()
{
    TestLabDialogBoxes boxes;
    QString title;
    onModal([&title](QWidget* dialog) {
        title = dialog->windowTitle();
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    QCOMPARE(boxes.prompt("Test-Hub210", "Set all output switches to zone A", false), TestLabDialogs::Ok);
    QCOMPARE(title, QStringLiteral("Test-Hub210"));
    onModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    QCOMPARE(boxes.prompt("Test-Hub210", "Set all output switches to zone B", false), TestLabDialogs::Cancel);
    // The dialog's result code is set directly, without looking for a button; question has to
    // translate it to its own No.
    onModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->done(QMessageBox::No); });
    QCOMPARE(boxes.question("LED test", "Are all port LEDs off?"), TestLabDialogs::No);
}

void TestTestLabDialogBoxes::boxLooks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("icon");
    // The fan question of the 13-port switch is a warning; LED and button questions ask.
    QTest::newRow("warning question") << "warning" << int(QMessageBox::Warning);
    QTest::newRow("question") << "question" << int(QMessageBox::Question);
    QTest::newRow("notice") << "notice" << int(QMessageBox::Warning);
    // The prompt is no message box and has no icon; -1 is this test's mark for that.
    QTest::newRow("prompt") << "prompt" << -1;
}

// Every operator prompt is modal and blocks the bench's Stop: it says so, with its own icon.
void TestTestLabDialogBoxes::boxLooks()
{
    QFETCH(QString, kind);
    QFETCH(int, icon);
    TestLabDialogBoxes boxes;
    // Neither an expected icon nor -1, so a handler that never ran shows up as a mismatch.
    int seenIcon = -2;
    QString note;
    QString text;
    onModal([&](QWidget* dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            seenIcon = int(box->icon());
            note = box->informativeText();
            text = box->text();
            box->done(QMessageBox::Yes);
        } else {
            seenIcon = -1;
            note = dialog->findChild<QLabel*>("stopNote")->text();
            // Takes the first label found as the prompt text, so that label must stay ahead of the
            // note among the dialog's children.
            text = dialog->findChildren<QLabel*>().first()->text();
            static_cast<QDialog*>(dialog)->accept();
        }
    });
    if (kind == "warning")
        boxes.warningQuestion("FAN TEST", "Are both fans running?");
    else if (kind == "question")
        boxes.question("LED test", "Are all port LEDs, Red?");
    else if (kind == "notice")
        boxes.notice("PORT TEST", "Make sure all ports are connected!");
    else
        boxes.prompt("Test-Hub210", "Set all output switches to zone A", false);
    QCOMPARE(seenIcon, icon);
    QCOMPARE(note, QStringLiteral("The test can be stopped once this is answered."));
    // The prompt's own text stays as it is.
    QVERIFY(text == "Are both fans running?" || text == "Are all port LEDs, Red?" ||
            text == "Make sure all ports are connected!" || text == "Set all output switches to zone A");
}

// The upgrade window in automatic mode: its messages reach the caller's log while its modal
// tool dialog is up, and a file that does not load closes the dialog.
void TestTestLabDialogBoxes::upgradeWindowReportsAndCloses()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = writeFile(dir, QStringLiteral("other.bin"),
                                   firmwareBytes("other", 0x2B, 6, 1, 100, countingImage(100)));
    RdmSlotFixture rig(0x2B, 5);
    TestLabHooks::setTimeScale(0.01);
    QStringList log;
    QString title;
    bool tool = false;
    TestLabDialogBoxes boxes;
    // If the window does not close by itself, this closes it after 5 seconds, so the test ends
    // instead of blocking for good.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    guard.start(5000);
    const bool upgraded = boxes.firmwareUpgrade(rig.dev, &rig.control, file, [&](const QString& text) {
        log << text;
        // The window exists only while firmwareUpgrade is running, so its title and flags are
        // noted during a log message and compared afterwards.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog*>(widget) && widget->findChild<RideRororUpgradeWidget*>()) {
                title = widget->windowTitle();
                // Qt::Tool is made of several bits, some shared with ordinary dialogs. Only a
                // comparison with the full mask tells a tool window from a plain dialog.
                tool = (widget->windowFlags() & Qt::Tool) == Qt::Tool;
            }
        }
    });
    // A single-shot timer that is still active has not fired, so the dialog closed without the
    // guard's help.
    QVERIFY(guard.isActive());
    TestLabHooks::setTimeScale(1.0);
    // A file the splitter cannot take: nothing was upgraded.
    QVERIFY(!upgraded);
    QVERIFY2(log.contains(QStringLiteral("Invalid firmware label other")), qPrintable(log.join('|')));
    QCOMPARE(title, QStringLiteral("RideRoror firmware upgrade"));
    QVERIFY(tool);
    QCOMPARE(rig.drain().size(), 0);
}

// Widgets need a QApplication, which this form of the main macro creates.
QTEST_MAIN(TestTestLabDialogBoxes)
#include "tst_testlabdialogboxes.moc"
