#pragma once

#include "WebInterfaceSignIn.h"

#include <QDialog>
#include <memory>

class QLabel;
namespace Ui {
class AuthDialog;
}

// Asks the operator for the password of a device's web interface (user "tally"), with the choice of
// remembering it for every device of that kind.
class AuthDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AuthDialog(QWidget* parent = nullptr);
    ~AuthDialog() override;

    void setDeviceInfo(const QString& text);
    // Says above the fields that the device turned down the password tried before.
    void setRefused(bool refused);
    QString password() const;
    bool rememberPassword() const;

    // A sign-in prompt that runs this dialog with the given modality over window.
    static WebInterfaceSignIn::Prompt prompt(QWidget* window, Qt::WindowModality modality);

private:
    std::unique_ptr<Ui::AuthDialog> ui;
    QLabel* m_refusedLine;
};
