/*
 * Puts the questions of a production test to the operator and turns each answer into a value the
 * test can act on. Each dialog lives on the stack and blocks in exec, so the calling test stands
 * still until it is answered. A set-up form is written back only after OK. The sound player is the
 * one thing kept between calls, and install hands a single shared object to the tests.
 */
#include "TestLabDialogBoxes.h"

#include "QSoundLogPlayer.h"
#include "RideRororUpgrade.h"
#include "RideRororUpgradeWidget.h"
#include "TestAddress.h"
#include "TestLabHooks.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

TestLabDialogBoxes::TestLabDialogBoxes() = default;

// Defined here because the header only forward declares QSoundLogPlayer, and the unique_ptr needs
// the complete type to delete it.
TestLabDialogBoxes::~TestLabDialogBoxes() = default;

// Edits and boxes are matched to the form by index, so both lists must keep the order of
// form.fields and form.checks. Cancel or closing the window returns false and leaves the form as
// it was.
bool TestLabDialogBoxes::setupForm(Form& form)
{
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("TestSetupDialog"));
    dialog.setWindowTitle(form.title);
    auto* grid = new QGridLayout(&dialog);
    QList<QLineEdit*> edits;
    int lastRow = 0;
    for (const Field& field : qAsConst(form.fields)) {
        grid->addWidget(new QLabel(field.label, &dialog), field.row, field.column);
        auto* edit = new QLineEdit(field.value, &dialog);
        edit->setObjectName(field.label);
        // A field takes two grid columns, so two fields in one row need column numbers at least
        // two apart, such as 0 and 2.
        grid->addWidget(edit, field.row, field.column + 1);
        edits << edit;
        lastRow = std::max(lastRow, field.row);
    }
    QList<QCheckBox*> boxes;
    for (const Check& check : qAsConst(form.checks)) {
        auto* box = new QCheckBox(check.label, &dialog);
        box->setChecked(check.checked);
        grid->addWidget(box, check.row, check.column);
        boxes << box;
        lastRow = std::max(lastRow, check.row);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    // The buttons go below the lowest row in use: with fields down to row 2 and a check in row 3
    // they land in row 4.
    grid->addWidget(buttons, lastRow + 1, 0, 1, 4);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    // OK only while every address names one host.
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    const auto check = [&form, &edits, ok] {
        bool valid = true;
        for (int i = 0; i < edits.size(); ++i) {
            if (form.fields.at(i).address && !TestAddress::isUnicastHost(edits.at(i)->text()))
                valid = false;
        }
        ok->setEnabled(valid);
    };
    for (QLineEdit* edit : qAsConst(edits))
        QObject::connect(edit, &QLineEdit::textChanged, &dialog, check);
    // The start values were set before the signals were connected, so the first check is made by
    // hand; a bad preset address disables OK from the start.
    check();

    if (dialog.exec() != QDialog::Accepted)
        return false;
    for (int i = 0; i < edits.size(); ++i)
        form.fields[i].value = edits.at(i)->text();
    for (int i = 0; i < boxes.size(); ++i)
        form.checks[i].checked = boxes.at(i)->isChecked();
    return true;
}

TestLabDialogs::Button TestLabDialogBoxes::prompt(const QString& title, const QString& text, bool sound)
{
    if (sound) {
        // Created at the first prompt with sound and kept in the object, so the player outlives
        // this call.
        if (!m_sound) {
            m_sound = std::make_unique<QSoundLogPlayer>();
            m_sound->setSound(0, QStringLiteral(":/sounds/test_ready"));
        }
        m_sound->play(0);
    }
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("TestPromptDialog"));
    dialog.setWindowTitle(title);
    auto* grid = new QGridLayout(&dialog);
    grid->addWidget(new QLabel(text, &dialog), 0, 0);
    auto* note = new QLabel(stopNote(), &dialog);
    note->setObjectName(QStringLiteral("stopNote"));
    grid->addWidget(note, 1, 0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    grid->addWidget(buttons, 2, 0, 1, 2);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    // Escape or closing the window rejects the dialog and gives Cancel.
    return dialog.exec() == QDialog::Accepted ? Ok : Cancel;
}

namespace {
// QMessageBox takes its single No button as the escape button, so Escape counts as No here, not as
// Cancel.
TestLabDialogs::Button askYesNo(QMessageBox::Icon icon, const QString& title, const QString& text)
{
    QMessageBox box(icon, title, text, QMessageBox::Yes | QMessageBox::No);
    box.setInformativeText(TestLabDialogBoxes::stopNote());
    switch (box.exec()) {
    case QMessageBox::Yes:
        return TestLabDialogs::Yes;
    case QMessageBox::No:
        return TestLabDialogs::No;
    default:
        return TestLabDialogs::Cancel;
    }
}
} // namespace

QString TestLabDialogBoxes::stopNote()
{
    return QStringLiteral("The test can be stopped once this is answered.");
}

TestLabDialogs::Button TestLabDialogBoxes::question(const QString& title, const QString& text)
{
    return askYesNo(QMessageBox::Question, title, text);
}

TestLabDialogs::Button TestLabDialogBoxes::warningQuestion(const QString& title, const QString& text)
{
    return askYesNo(QMessageBox::Warning, title, text);
}

TestLabDialogs::Button TestLabDialogBoxes::notice(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok);
    box.setInformativeText(stopNote());
    // With OK as the single button Escape counts as OK too, unlike in prompt.
    return box.exec() == QMessageBox::Ok ? Ok : Cancel;
}

void TestLabDialogBoxes::install()
{
    // The static object lasts until the program ends, so the registered pointer stays valid; a
    // second call registers the same object.
    static TestLabDialogBoxes boxes;
    TestLabDialogs::install(&boxes);
}

bool TestLabDialogBoxes::firmwareUpgrade(RdmDevice* device, RdmControl* control, const QString& firmwareFile,
                                         const Log& log)
{
    return openUpgradeWindow(device, control, firmwareFile, log);
}

bool TestLabDialogBoxes::openUpgradeWindow(RdmDevice* device, RdmControl* control,
                                           const QString& firmwareFile, const Log& log)
{
    // Declared before the dialog so that it outlives the widget, which is given its address.
    QList<RdmDevice*> devices{device};
    QDialog dialog;
    dialog.setWindowFlags(Qt::Tool);
    dialog.setWindowTitle(QStringLiteral("RideRoror firmware upgrade"));
    auto* layout = new QVBoxLayout;
    auto* widget = new RideRororUpgradeWidget(&devices, control, firmwareFile, &dialog);
    RideRororUpgrade* upgrade = widget->upgrade();
    upgrade->setTimings(TestLabHooks::scaled(10000), TestLabHooks::scaled(2000), TestLabHooks::scaled(3000),
                        TestLabHooks::scaled(2000));
    if (log)
        QObject::connect(upgrade, &RideRororUpgrade::sendMessage, widget,
                         [log](const QString& text) { log(text); });
    layout->addWidget(widget);
    dialog.setLayout(layout);
    dialog.exec();
    // The upgrade object was obtained from the widget, so it is asked before the widget goes. The
    // result is its word on this device, not the way the window was closed.
    const bool upgraded = upgrade->isUpgraded(device);
    // Deleted while the dialog still exists: each takes itself off its parent, so the dialog does
    // not delete it again.
    delete widget;
    delete layout;
    return upgraded;
}
