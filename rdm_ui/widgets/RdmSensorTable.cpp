#include "RdmSensorTable.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidget>

RdmSensorTable::RdmSensorTable(RdmControl* control, QWidget* parent) : QWidget(parent), m_control(control)
{
    setObjectName(QStringLiteral("RdmSensorTableClass"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_table = new QTableWidget(0, 7, this);
    m_table->setObjectName(QStringLiteral("rdmSensorTableView"));
    m_table->setHorizontalHeaderLabels(
        {tr("Device"), tr("Sensor"), tr("Value"), tr("Lowest"), tr("Highest"), tr("Recorded"), tr("Unit")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_table);
}
