#pragma once

#include "PreferenceTabWidget.h"

namespace Ui {
class PrefTabRdm2;
}

// The preferences page "Timing" of RDM: pacing of RDM requests and the
// keep-alive poll (group "RdmTimingPref").
class PrefTabRdm2 : public PreferenceTabWidget
{
    Q_OBJECT
public:
    explicit PrefTabRdm2(const QString& title, QWidget* parent = nullptr);
    ~PrefTabRdm2() override;

public slots:
    void showSettings() override;
    void setDefaults() override;
    void takeSettings() override;

private:
    Ui::PrefTabRdm2* ui;
};
