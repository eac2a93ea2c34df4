#include "AuthDialog.h"

#include "ui_AuthDialog.h"

#include <QPointer>

AuthDialog::AuthDialog(QWidget* parent) : QDialog(parent), ui(new Ui::AuthDialog)
{
    ui->setupUi(this);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

AuthDialog::~AuthDialog() = default;

void AuthDialog::setDeviceInfo(const QString& text)
{
    ui->deviceInfo->setText(text);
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
    QPointer<QWidget> owner(window);
    return [owner, modality](const QString& deviceInfo, WebInterfaceSignIn::Answer& answer) {
        AuthDialog dialog(owner);
        dialog.setWindowModality(modality);
        dialog.setDeviceInfo(deviceInfo);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        answer.password = dialog.password();
        answer.remember = dialog.rememberPassword();
        return true;
    };
}
