#include "OrvinetDeviceWidget.h"

#include <QHBoxLayout>
#include <QTreeWidget>

OrvinetDeviceWidget::OrvinetDeviceWidget(NetworkDeviceData* data, QWidget* parent)
    : QWidget(parent), m_data(data)
{
    setObjectName(QStringLiteral("OrvinetDeviceWidgetClass"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("deviceTreeView"));
    m_tree->setHeaderLabels(
        {tr("Device"), tr("IP address"), tr("MAC address"), tr("Product"), tr("Firmware")});
    layout->addWidget(m_tree);
}
