/*
 * Asks for a device's password and offers to remember it. prompt() wraps the dialog in a function
 * that the sign-in code can call: each call builds a fresh dialog, waits for the operator and
 * copies the input into the answer only when it was accepted.
 */
#include "AuthDialog.h"

#include "ui_AuthDialog.h"

#include <QLabel>
#include <QPointer>

AuthDialog::AuthDialog(QWidget* parent)
    : QDialog(parent), ui(new Ui::AuthDialog), m_refusedLine(new QLabel(this))
{
    ui->setupUi(this);
    m_refusedLine->setObjectName(QStringLiteral("refusedLine"));
    m_refusedLine->setText(tr("The device refused the password. Please try again."));
    m_refusedLine->setWordWrap(true);
    m_refusedLine->setStyleSheet(QStringLiteral("font-weight: bold"));
    // Hidden until setRefused(true), so a first attempt shows no error.
    m_refusedLine->hide();
    // Under the device line, where the operator reads before typing.
    ui->gridLayout->addWidget(m_refusedLine, 5, 2);
    // The realm is the device's text.
    ui->deviceInfo->setTextFormat(Qt::PlainText);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

AuthDialog::~AuthDialog() = default;

void AuthDialog::setDeviceInfo(const QString& text)
{
    ui->deviceInfo->setText(text);
}

void AuthDialog::setRefused(bool refused)
{
    m_refusedLine->setVisible(refused);
}

QString AuthDialog::password() const
{
    return ui->passwordEdit->text();
}

bool AuthDialog::rememberPassword() const
{
    return ui->savePassBox->isChecked();
}

WebInterfaceSignIn::Prompt AuthDialog::prompt(QWidget* window, Qt::WindowModality modality)
{
    // The returned function may outlive the window; the guarded pointer then turns null and the
    // dialog opens without a parent.
    QPointer<QWidget> owner(window);
    return [owner, modality](const QString& deviceInfo, bool refused, WebInterfaceSignIn::Answer& answer) {
        AuthDialog dialog(owner);
        dialog.setWindowModality(modality);
        dialog.setDeviceInfo(deviceInfo);
        dialog.setRefused(refused);
        // exec() blocks until the dialog closes. On cancel the answer stays untouched and false
        // tells the caller so.
        if (dialog.exec() != QDialog::Accepted)
            return false;
        answer.password = dialog.password();
        answer.remember = dialog.rememberPassword();
        return true;
    };
}
