#pragma once

#include <QProgressBar>

// A progress bar that shows a count against the largest count seen. Before anything is counted
// (maximum 0) it shows an empty bar instead of the style's busy indicator, whose animation would
// repaint the bar sixty times a second while the program has nothing to do.
class CounterBar : public QProgressBar
{
    Q_OBJECT
public:
    explicit CounterBar(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
