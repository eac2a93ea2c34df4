#pragma once

#include "PreferenceTabWidget.h"

#include <QColor>
#include <QHash>

namespace Ui {
class PrefTabDmxView1;
}
class QToolButton;

// The preferences page "Layout and colours": how the received-DMX views lay
// out, colour and refresh a universe (group "DmxViewPref").
class PrefTabDmxView1 : public PreferenceTabWidget
{
    Q_OBJECT
public:
    explicit PrefTabDmxView1(const QString& title, QWidget* parent = nullptr);
    ~PrefTabDmxView1() override;

    // The style sheet that shows a colour on a colour button.
    static QString colorButtonStyle(const QColor& color);

public slots:
    void showSettings() override;
    void setDefaults() override;
    void takeSettings() override;

protected slots:
    void refreshStateChanged(bool checked);

private:
    struct ColorKey
    {
        QString key;
        QToolButton* button;
    };
    QList<ColorKey> colorKeys() const;
    void setButtonColor(QToolButton* button, const QColor& color);
    QColor buttonColor(QToolButton* button) const;
    void pickButtonColor(QToolButton* button);

    Ui::PrefTabDmxView1* ui;
    // The colour each button shows; an invalid colour where the held value
    // could not be read.
    QHash<QToolButton*, QColor> m_buttonColors;
};
