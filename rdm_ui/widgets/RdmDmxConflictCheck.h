#pragma once

#include <QWidget>

class QTableWidget;

// The check of overlapping DMX addresses of the RDM devices, content of the
// "RDM DMX Conflict checker" dock.
class RdmDmxConflictCheck : public QWidget
{
    Q_OBJECT
public:
    explicit RdmDmxConflictCheck(QWidget* parent = nullptr);

    QTableWidget* table() const { return m_table; }

private:
    QTableWidget* m_table;
};
