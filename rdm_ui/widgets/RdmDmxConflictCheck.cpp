#include "RdmDmxConflictCheck.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidget>

RdmDmxConflictCheck::RdmDmxConflictCheck(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RdmDmxConflictCheckClass"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_table = new QTableWidget(0, 5, this);
    m_table->setObjectName(QStringLiteral("rdmDmxConflictTable"));
    m_table->setHorizontalHeaderLabels(
        {tr("Universe"), tr("Device"), tr("UID"), tr("Start"), tr("Footprint")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_table);
}
