#include "RdmEndpointTreeModel.h"

#include "RdmDevice.h"
#include "RdmEndpointInfo.h"
#include "RdmSubDevice.h"

namespace {
enum Column
{
    IdColumn,
    LabelColumn,
    UniverseColumn,
    ColumnCount
};
} // namespace

RdmEndpointTreeModel::RdmEndpointTreeModel(RdmDevice* device, RdmSubDevice* subDevice, QObject* parent)
    : QAbstractItemModel(parent), m_device(device), m_subDevice(subDevice)
{
    if (m_subDevice)
        m_ids = m_subDevice->endpoints().keys();
}

QAbstractItemModel* RdmEndpointTreeModel::create(RdmDevice* device, RdmSubDevice* subDevice, QObject* parent)
{
    auto* model = new RdmEndpointTreeModel(device, subDevice, parent);
    if (subDevice)
        connect(subDevice, &RdmSubDevice::rdmUpdateEndDevices, model,
                &RdmEndpointTreeModel::refreshAllEndpoints);
    return model;
}

RdmDevice* RdmEndpointTreeModel::device() const
{
    return m_device;
}

RdmSubDevice* RdmEndpointTreeModel::subDevice() const
{
    return m_subDevice;
}

QModelIndex RdmEndpointTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= m_ids.size() || column < 0 || column >= ColumnCount)
        return {};
    return createIndex(row, column);
}

QModelIndex RdmEndpointTreeModel::parent(const QModelIndex&) const
{
    return {};
}

int RdmEndpointTreeModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_ids.size();
}

int RdmEndpointTreeModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RdmEndpointTreeModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_ids.size() || !m_subDevice)
        return {};
    const RdmEndpointInfo* endpoint = m_subDevice->endpoint(m_ids.at(index.row()));
    if (!endpoint)
        return {};
    switch (index.column()) {
    case IdColumn:
        return endpoint->getId();
    case LabelColumn:
        return endpoint->getLabel();
    case UniverseColumn:
        return endpoint->getUniverse();
    default:
        return {};
    }
}

QVariant RdmEndpointTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case IdColumn:
        return tr("Endpoint");
    case LabelColumn:
        return tr("Label");
    case UniverseColumn:
        return tr("Universe");
    default:
        return {};
    }
}

void RdmEndpointTreeModel::refreshAllEndpoints()
{
    beginResetModel();
    m_ids = m_subDevice ? m_subDevice->endpoints().keys() : QList<quint16>();
    endResetModel();
}
