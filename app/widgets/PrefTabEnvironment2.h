#pragma once

#include "PreferenceTabWidget.h"

namespace Ui {
class PrefTabEnvironment2;
}

// The preferences page "Auto Load/Save": loading and saving the project at
// start and exit (group "EnvAuto").
class PrefTabEnvironment2 : public PreferenceTabWidget
{
    Q_OBJECT
public:
    explicit PrefTabEnvironment2(const QString& title, QWidget* parent = nullptr);
    ~PrefTabEnvironment2() override;

public slots:
    void showSettings() override;
    void setDefaults() override;
    void takeSettings() override;

private:
    Ui::PrefTabEnvironment2* ui;
};
