#include "TestLabDialogBoxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {
// Runs check on the next modal dialog once it is shown.
void onModal(std::function<void(QWidget*)> check)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, check] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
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
};

void TestTestLabDialogBoxes::okOnlyForHosts()
{
    TestLabDialogBoxes boxes;
    TestLabDialogs::Form form;
    form.title = "Test-Hub210";
    form.fields = {{"IP 1", "127.0.10.2", 0, 0, true}, {"IP 2", "node-a", 1, 0, true}};
    form.checks = {{"Quick", false, 2, 1}};
    QStringList seen;
    onModal([&seen](QWidget* dialog) {
        QPushButton* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        auto* second = dialog->findChild<QLineEdit*>("IP 2");
        seen << QString::number(ok->isEnabled());
        for (const char* text : {"255.255.255.255", "0.0.0.0", "224.0.0.1", "127.0.10.3"}) {
            second->setText(QLatin1String(text));
            seen << QString::number(ok->isEnabled());
        }
        dialog->findChild<QCheckBox*>()->setChecked(true);
        ok->click();
    });
    QVERIFY(boxes.setupForm(form));
    QCOMPARE(seen, QStringList({"0", "0", "0", "0", "1"}));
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
    onModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->done(QMessageBox::No); });
    QCOMPARE(boxes.question("LED test", "Are all port LEDs off?"), TestLabDialogs::No);
}

QTEST_MAIN(TestTestLabDialogBoxes)
#include "tst_testlabdialogboxes.moc"
