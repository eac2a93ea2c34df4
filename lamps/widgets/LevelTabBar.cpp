#include "LevelTabBar.h"

#include <QStyleOptionTab>
#include <QStylePainter>

LevelTabBar::LevelTabBar(QWidget* parent) : QTabBar(parent) {}

QSize LevelTabBar::tabSizeHint(int index) const
{
    // The west bar measures a turned label: its length is the width of a level one.
    QSize size = QTabBar::tabSizeHint(index);
    size.transpose();
    return size;
}

void LevelTabBar::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    for (int i = 0; i < count(); ++i) {
        QStyleOptionTab option;
        initStyleOption(&option, i);
        painter.drawControl(QStyle::CE_TabBarTabShape, option);
        painter.save();
        // The style draws a west label turned by a quarter; turning the painter back lays it level.
        QSize size = option.rect.size();
        size.transpose();
        QRect label(QPoint(), size);
        label.moveCenter(option.rect.center());
        option.rect = label;
        const QPoint centre = tabRect(i).center();
        painter.translate(centre);
        painter.rotate(90);
        painter.translate(-centre);
        painter.drawControl(QStyle::CE_TabBarTabLabel, option);
        painter.restore();
    }
}
