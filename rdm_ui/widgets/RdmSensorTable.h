#pragma once

#include <QWidget>

class RdmControl;
class QTableWidget;

// The sensors of the RDM devices with their values and limits, content of the
// "RDM sensors" dock.
class RdmSensorTable : public QWidget
{
    Q_OBJECT
public:
    explicit RdmSensorTable(RdmControl* control, QWidget* parent = nullptr);

    QTableWidget* table() const { return m_table; }

private:
    RdmControl* m_control;
    QTableWidget* m_table;
};
