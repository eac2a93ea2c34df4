#pragma once

#include <QTabBar>

// A tab bar for the west side that draws its tab labels level instead of turned.
class LevelTabBar : public QTabBar
{
    Q_OBJECT
public:
    explicit LevelTabBar(QWidget* parent = nullptr);

protected:
    QSize tabSizeHint(int index) const override;
    void paintEvent(QPaintEvent* event) override;
};
