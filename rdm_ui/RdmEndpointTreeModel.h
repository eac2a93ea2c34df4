#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QPointer>

class RdmDevice;
class RdmSubDevice;

// The endpoints of one RDM sub-device as a table (id, label, universe), re-read on request.
class RdmEndpointTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    RdmEndpointTreeModel(RdmDevice* device, RdmSubDevice* subDevice, QObject* parent = nullptr);
    // The controller's endpoint-table factory: a model that follows the sub-device's endpoint
    // updates.
    static QAbstractItemModel* create(RdmDevice* device, RdmSubDevice* subDevice, QObject* parent);

    RdmDevice* device() const;
    RdmSubDevice* subDevice() const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

public slots:
    // Re-reads every endpoint row from the sub-device.
    void refreshAllEndpoints();

private:
    QPointer<RdmDevice> m_device;
    QPointer<RdmSubDevice> m_subDevice;
    QList<quint16> m_ids;
};
