#pragma once

#include <QWidget>

class QTreeWidget;

// The show's patched fixtures, content of the "Patch" dock.
class PipvelDeviceSchedule : public QWidget
{
    Q_OBJECT
public:
    explicit PipvelDeviceSchedule(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    QTreeWidget* tree() const { return m_tree; }

private:
    QTreeWidget* m_tree;
};
