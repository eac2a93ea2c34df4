#pragma once

#include "PreferenceTabWidget.h"

#include <optional>

namespace Ui {
class PrefTabMail1;
}

// The preferences page of the mail account (group "MailAccountPref"): SMTP
// server, port, security, sender and login, and a test mail sent with the
// values in its fields.
class PrefTabMail1 : public PreferenceTabWidget
{
    Q_OBJECT
public:
    explicit PrefTabMail1(const QString& title, QWidget* parent = nullptr);
    ~PrefTabMail1() override;

    QString invalidInput() const override;

public slots:
    void showSettings() override;
    void setDefaults() override;
    void takeSettings() override;

private slots:
    void handleTest();
    void updatePortMessage();

private:
    // The port in the port field, when it is one from 1 to 65535.
    std::optional<int> portFieldValue() const;
    void appendStep(const QString& text);

    Ui::PrefTabMail1* ui;
};
