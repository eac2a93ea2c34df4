/*
 * Installs the level tab bar before any tab can be added.
 */
#include "CategoryTabWidget.h"

#include "LevelTabBar.h"

CategoryTabWidget::CategoryTabWidget(QWidget* parent) : QTabWidget(parent)
{
    setTabBar(new LevelTabBar(this));
    setTabPosition(QTabWidget::West);
}
