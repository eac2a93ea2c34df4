#pragma once

#include <QWidget>

class ShowData;

class QTreeWidget;

// The show's patched fixtures, content of the "Patch" dock.
class PipvelDeviceSchedule : public QWidget
{
    Q_OBJECT
public:
    explicit PipvelDeviceSchedule(ShowData& showData, QWidget* parent = nullptr,
                                  Qt::WindowFlags flags = Qt::WindowFlags());

    QTreeWidget* tree() const { return m_tree; }

private:
    QTreeWidget* m_tree;
};
