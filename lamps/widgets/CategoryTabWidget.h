#pragma once

#include <QTabWidget>

// A tab widget whose tabs stand on the left with their icons and names written level, so that
// all six category tabs of the lamp control panel fit its height.
class CategoryTabWidget : public QTabWidget
{
    Q_OBJECT
public:
    explicit CategoryTabWidget(QWidget* parent = nullptr);
};
