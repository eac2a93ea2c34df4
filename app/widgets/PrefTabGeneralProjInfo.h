#pragma once

#include "PreferenceTabWidget.h"

namespace Ui {
class PrefTabGeneralProjInfo;
}

// The preferences page "Project": name, creator and contact of the open
// project (group "GeneralProjInfoPref"); a new project starts with it empty.
class PrefTabGeneralProjInfo : public PreferenceTabWidget
{
    Q_OBJECT
public:
    explicit PrefTabGeneralProjInfo(const QString& title, QWidget* parent = nullptr);
    ~PrefTabGeneralProjInfo() override;

    bool holdsProjectSettings() const override { return true; }

public slots:
    void showSettings() override;
    void setDefaults() override;
    void takeSettings() override;
    void clearProjectSettings() override;

private:
    Ui::PrefTabGeneralProjInfo* ui;
};
