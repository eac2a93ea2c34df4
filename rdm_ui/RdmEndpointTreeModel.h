#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QModelIndexList>
#include <QPointer>
#include <QStringList>

class RdmContainer;
class RdmControl;
class RdmDevice;
class RdmDeviceData;
class RdmEndpointInfo;
class RdmSubDevice;

// The endpoints of one RDM sub-device as a tree: each endpoint with the known responders behind
// it, and each responder with its own endpoints. Edits are stored at once and sent as SETs.
class RdmEndpointTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Column
    {
        IdColumn,
        LabelColumn,
        ModeColumn,
        UniverseColumn,
        TimingColumn,
        IdentifyColumn,
        FilterColumn,
        ColumnCount
    };
    // Rows of the tree: an endpoint of the sub-device, a responder behind it, or an endpoint of
    // that responder.
    enum Level
    {
        NoLevel,
        EndpointLevel,
        ResponderLevel,
        ResponderEndpointLevel
    };

    // The controller that sends the edits is the parent when it is an RdmControl (as the
    // controller's factory makes it), else the one given with setRdmControl.
    RdmEndpointTreeModel(RdmDevice* device, RdmSubDevice* subDevice, QObject* parent = nullptr);
    // The controller's endpoint-table factory: a model that follows the sub-device's responder
    // list updates.
    static QAbstractItemModel* create(RdmDevice* device, RdmSubDevice* subDevice, QObject* parent);

    void setRdmControl(RdmControl* control);
    RdmDevice* device() const;
    RdmSubDevice* subDevice() const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static Level levelOf(const QModelIndex& index);
    // The endpoint of an endpoint row (either level); null for a responder row or a gone one.
    RdmEndpointInfo* endpointAt(const QModelIndex& index) const;
    // The responder of a responder row; null otherwise.
    RdmDevice* responderAt(const QModelIndex& index) const;

    // Asks again for the endpoints of the top-level column-0 indexes of the list.
    void refreshSelectedEndpoints(const QModelIndexList& indexes);

    // "%1 (%2)": the start address with three digits ("NA", "NS") and the model.
    static QString responderText(const RdmDevice* responder);
    static QString responderToolTip(const RdmDevice* responder);

public slots:
    // Reads the tree again from the sub-device and the registry.
    void modelReset();
    // Shows the values anew; rows are replaced (a reset, closing an open editor) only when
    // endpoints or responders came or went.
    void refreshRows();
    void addToModel(RdmEndpointInfo* endpoint);
    void rdmEndpointUpdated(quint16 id);
    // Asks every endpoint of the sub-device for its information again; then reads the tree again.
    void refreshAllEndpoints();

private:
    struct Responder
    {
        QPointer<RdmDevice> device;
        QList<QPointer<RdmEndpointInfo>> endpoints;
    };
    struct TopEndpoint
    {
        QPointer<RdmEndpointInfo> endpoint;
        QStringList listed; // the responder list as read
        QList<Responder> responders;
    };

    struct SentLabel
    {
        QPointer<RdmEndpointInfo> endpoint;
        QString label;
    };

    void rebuild();
    // The tree as the sub-device and the registry give it now.
    QList<TopEndpoint> readTree() const;
    static bool sameShape(const QList<TopEndpoint>& a, const QList<TopEndpoint>& b);
    void rowsChanged(const QModelIndex& parent);
    // The label a cell shows: the one sent while the device has not answered it, else the device's.
    QString shownLabel(const RdmEndpointInfo* endpoint) const;
    void forgetSentLabel(const RdmEndpointInfo* endpoint);
    // A refused label change: the cells of that sub-device show the device's labels again.
    void refusalChanged(RdmSubDevice* subDevice, quint16 pid, quint8 commandClass);
    void watch(QObject* object);
    void objectDestroyed();
    void requestEndpoint(RdmEndpointInfo* endpoint);
    QVariant endpointData(const RdmEndpointInfo* endpoint, int column, int role) const;
    QList<QModelIndex> rowsOf(const RdmEndpointInfo* endpoint) const;
    RdmContainer* catalogue() const;
    RdmDeviceData* registry() const;

    QPointer<RdmDevice> m_device;
    QPointer<RdmSubDevice> m_subDevice;
    QPointer<RdmControl> m_control;
    QList<TopEndpoint> m_tree;
    QList<QPointer<QObject>> m_watched;
    // Labels sent and not yet answered by the device.
    QList<SentLabel> m_sentLabels;
    bool m_rebuildQueued = false;
};
