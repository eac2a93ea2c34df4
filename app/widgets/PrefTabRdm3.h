#pragma once

#include "PreferenceTabWidget.h"

namespace Ui {
class PrefTabRdm3;
}

// The preferences page "Logging" of RDM: device logs, the daily online-status
// mail and snapshot logging (group "RdmLogPref").
class PrefTabRdm3 : public PreferenceTabWidget
{
    Q_OBJECT
public:
    explicit PrefTabRdm3(const QString& title, QWidget* parent = nullptr);
    ~PrefTabRdm3() override;

public slots:
    void showSettings() override;
    void setDefaults() override;
    void takeSettings() override;

private slots:
    void changeStoragePath();
    void doubleClearChanged();

private:
    Ui::PrefTabRdm3* ui;
};
