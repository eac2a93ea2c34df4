#pragma once

#include "PreferenceTabWidget.h"

#include <QButtonGroup>
#include <QStringList>

namespace Ui {
class PrefTabEnvironment1;
}
class QCheckBox;

// The preferences page "Interface": which tool windows exist, the interface
// language and the display style at start-up (group "Environment").
class PrefTabEnvironment1 : public PreferenceTabWidget
{
    Q_OBJECT
public:
    explicit PrefTabEnvironment1(const QString& title, QWidget* parent = nullptr);
    ~PrefTabEnvironment1() override;

public slots:
    void showSettings() override;
    void setDefaults() override;
    void takeSettings() override;

protected slots:
    void changeWidgetPreset(int preset);

private:
    void addLanguage(const QString& name, const QString& code);
    void selectLanguage(const QString& code);
    QList<QPair<QCheckBox*, QString>> widgetFlags() const;

    Ui::PrefTabEnvironment1* ui;
    QButtonGroup m_styleGroup;
    QStringList m_languageCodes;
    int m_shownLanguageIndex = -1;
};
