#pragma once

#include <QWidget>

class QDockWidget;
class QLabel;
class QToolButton;

namespace Ui {
class DockTitleBar;
}

// The title bar of a dock window: title, lock (keeps a floating window from
// docking again), float and close buttons.
class DockTitleBar : public QWidget
{
    Q_OBJECT
public:
    // The dock becomes the title bar's parent. With closeHides the close button
    // only hides the dock; otherwise it closes it.
    DockTitleBar(QWidget* dock, bool closeHides);
    ~DockTitleBar() override;

    void setLocked(bool locked);
    bool isLocked() const;
    void setTitle(const QString& title);

    QToolButton* lockButton() const;
    QToolButton* floatButton() const;
    QToolButton* closeButton() const;
    QLabel* titleLabel() const;

public slots:
    void toggleView();
    void toggleFloat();
    void toggleLock(bool checked);
    void handleDockLocationChanged(Qt::DockWidgetArea area);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QDockWidget* dock() const;
    void updateLockEnabled();

    Ui::DockTitleBar* ui;
};
