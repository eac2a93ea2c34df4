#include "PipvelDeviceSchedule.h"

#include "ShowData.h"

#include <QHBoxLayout>
#include <QTreeWidget>

PipvelDeviceSchedule::PipvelDeviceSchedule(ShowData& showData, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setObjectName(QStringLiteral("PipvelDeviceScheduleClass"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("deviceScheduleTree"));
    m_tree->setHeaderLabels({tr("Fixture"), tr("Type"), tr("Universe"), tr("Address")});
    m_tree->setRootIsDecorated(false);
    layout->addWidget(m_tree);
    connect(&showData, &ShowData::lampDeviceDataCleared, m_tree, &QTreeWidget::clear);
}
