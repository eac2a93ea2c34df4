#include "CounterBar.h"

#include <QStyleOptionProgressBar>
#include <QStylePainter>

CounterBar::CounterBar(QWidget* parent) : QProgressBar(parent) {}

void CounterBar::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    if (option.minimum == option.maximum) {
        // Drawn as a determinate bar, the style starts no busy animation for it.
        option.maximum = option.minimum + 1;
        option.progress = option.minimum;
        option.text = QString::number(value() < minimum() ? minimum() : value());
    }
    painter.drawControl(QStyle::CE_ProgressBar, option);
}
