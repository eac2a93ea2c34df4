#pragma once

#include <QWidget>

class RdmControl;
class QTreeWidget;

// The tree of the RDM devices found behind the Art-Net nodes, content of the
// "RDM Devices" dock.
class RdmDeviceTreeWidget : public QWidget
{
    Q_OBJECT
public:
    explicit RdmDeviceTreeWidget(RdmControl* control, QWidget* parent = nullptr);

    QTreeWidget* tree() const { return m_tree; }

private:
    RdmControl* m_control;
    QTreeWidget* m_tree;
};
