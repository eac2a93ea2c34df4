#pragma once

#include <QWidget>

class QLabel;
class QTreeWidget;

// The fixture types of the fixture library to patch from, content of the
// "Lamp library" dock.
class PipvelPatchWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PipvelPatchWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    QTreeWidget* tree() const { return m_tree; }

private slots:
    void showLibraryLocation();

private:
    QLabel* m_location;
    QTreeWidget* m_tree;
};
