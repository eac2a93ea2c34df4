#pragma once

#include "PreferenceTabWidget.h"

namespace Ui {
class PrefTabRdm1;
}

// The preferences page "General" of RDM: what RDM does at start-up and at
// discovery, and how devices are kept alive (group "RdmGeneralPref").
class PrefTabRdm1 : public PreferenceTabWidget
{
    Q_OBJECT
public:
    explicit PrefTabRdm1(const QString& title, QWidget* parent = nullptr);
    ~PrefTabRdm1() override;

public slots:
    void showSettings() override;
    void setDefaults() override;
    void takeSettings() override;

private:
    Ui::PrefTabRdm1* ui;
};
