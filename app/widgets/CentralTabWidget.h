#pragma once

#include <QWidget>

class QTabWidget;

namespace Ui {
class CentralTabWidgetClass;
}

// The main window's central widget: a frame around the tab widget that holds
// the central pages.
class CentralTabWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CentralTabWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~CentralTabWidget() override;

    QTabWidget* tabWidget() const;

private:
    Ui::CentralTabWidgetClass* ui;
};
