#include "RdmDeviceTreeWidget.h"

#include "RdmControl.h"
#include "RdmDeviceData.h"

#include <QHBoxLayout>
#include <QTreeWidget>

RdmDeviceTreeWidget::RdmDeviceTreeWidget(RdmControl* control, QWidget* parent)
    : QWidget(parent), m_control(control)
{
    setObjectName(QStringLiteral("RdmDeviceTreeWidgetClass"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("rdmDeviceTreeView"));
    m_tree->setHeaderLabels({tr("Device"), tr("UID"), tr("Universe"), tr("Address"), tr("Status")});
    m_tree->setRootIsDecorated(true);
    layout->addWidget(m_tree);
    if (RdmDeviceData* registry = control ? control->getRdmDeviceData() : nullptr)
        connect(registry, &RdmDeviceData::rdmDeviceDataCleared, m_tree, &QTreeWidget::clear);
}
