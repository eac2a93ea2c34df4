/*
 * Shows the endpoints of one RDM sub-device as a tree: its endpoints, below each the listed
 * responders that the registry knows, and below those their own endpoints. The rows come from
 * m_tree, a snapshot that readTree() takes; indexes hold row numbers into it, so m_tree may change
 * only inside a model reset. Signals of the watched objects end in dataChanged while the tree
 * keeps its shape, and in a reset otherwise. Edits go out through m_control and show at once; a
 * sent label is kept in m_sentLabels until the device confirms or refuses it, or the endpoint is
 * requested again.
 */
#include "RdmEndpointTreeModel.h"

#include "RdmContainer.h"
#include "RdmControl.h"
#include "RdmDevice.h"
#include "RdmDeviceData.h"
#include "RdmEndpointInfo.h"
#include "RdmPid.h"
#include "RdmSubDevice.h"

#include <QMetaObject>

namespace {

// An index's internal id: its level in the low two bits, then the row of its top-level endpoint
// and, for an endpoint of a responder, the responder's row. Valid until the next reset.
const int RowBits = 20;
// Twenty one bits, so 1048575 is the highest row a field can hold. The cast comes before the shift
// so that it is done in the width of the id.
const quintptr RowMask = (quintptr(1) << RowBits) - 1;

// Packs the rows above an index, not its own row, which QModelIndex keeps itself. Top row 3 and
// responder row 2 give 3 << 2 = 12 plus 2 << 22 = 8388608, plus the level.
quintptr encode(RdmEndpointTreeModel::Level level, int topRow = 0, int responderRow = 0)
{
    return quintptr(level) | (quintptr(topRow) & RowMask) << 2 |
           (quintptr(responderRow) & RowMask) << (2 + RowBits);
}

// The shift drops the level and the mask drops the responder's row: 8388620 plus a level gives 3
// again. For a top-level endpoint the field is 0 and its row is index.row().
int topRowOf(quintptr id)
{
    return int((id >> 2) & RowMask);
}

// Filled for the endpoints of a responder only. For a responder itself the field is 0 and its row
// is index.row().
int responderRowOf(quintptr id)
{
    return int((id >> (2 + RowBits)) & RowMask);
}

const int MaxLabelLength = 32;
// Inclusive: setData() takes 0 to 63999 and refuses 64000.
const uint MaxUniverse = 63999;

// The width pads with zeros: address 7 gives "007" for width 3 and "7" for width 0. 0xFFFF is what
// RDM reports for a device without a start address; 0 gives the caller's own text.
QString startAddressText(quint16 address, int width, const QString& notSet)
{
    if (address == 0xFFFF)
        return RdmEndpointTreeModel::tr("NA");
    if (address == 0)
        return notSet;
    return QStringLiteral("%1").arg(address, width, 10, QLatin1Char('0'));
}

} // namespace

// The parent doubles as the source of the controller. With a parent of another class m_control is
// null, and the tree has no responder rows until setRdmControl() supplies one.
RdmEndpointTreeModel::RdmEndpointTreeModel(RdmDevice* device, RdmSubDevice* subDevice, QObject* parent)
    : QAbstractItemModel(parent), m_device(device), m_subDevice(subDevice),
      m_control(qobject_cast<RdmControl*>(parent))
{
    rebuild();
}

// Adds the connection that the constructor does not make: an update of the end devices requests
// all endpoints again. It is made once here, outside rebuild(), which renews the other
// connections.
QAbstractItemModel* RdmEndpointTreeModel::create(RdmDevice* device, RdmSubDevice* subDevice, QObject* parent)
{
    auto* model = new RdmEndpointTreeModel(device, subDevice, parent);
    if (subDevice)
        connect(subDevice, &RdmSubDevice::rdmUpdateEndDevices, model,
                &RdmEndpointTreeModel::refreshAllEndpoints);
    return model;
}

void RdmEndpointTreeModel::setRdmControl(RdmControl* control)
{
    m_control = control;
    // The registry is reached through the controller, so another controller can turn listed UIDs
    // into other responders, or into none.
    modelReset();
}

RdmDevice* RdmEndpointTreeModel::device() const
{
    return m_device;
}

RdmSubDevice* RdmEndpointTreeModel::subDevice() const
{
    return m_subDevice;
}

RdmContainer* RdmEndpointTreeModel::catalogue() const
{
    // The catalogue the sub-device keeps its model texts in; the controller's when it has none.
    if (m_subDevice && m_subDevice->catalogue())
        return m_subDevice->catalogue();
    return m_control ? m_control->catalogue() : nullptr;
}

RdmDeviceData* RdmEndpointTreeModel::registry() const
{
    return m_control ? m_control->getRdmDeviceData() : nullptr;
}

// Unique, because a responder listed on two endpoints is watched twice and must still report its
// destruction once. m_watched then holds it twice, and the second disconnect finds nothing left to
// do.
void RdmEndpointTreeModel::watch(QObject* object)
{
    connect(object, &QObject::destroyed, this, &RdmEndpointTreeModel::objectDestroyed, Qt::UniqueConnection);
    m_watched.append(object);
}

// Reads without connecting or signalling anything, so that refreshRows() can take a second tree
// just to compare it with the shown one.
QList<RdmEndpointTreeModel::TopEndpoint> RdmEndpointTreeModel::readTree() const
{
    QList<TopEndpoint> tree;
    if (!m_subDevice)
        return tree;
    const RdmDeviceData* devices = registry();
    for (RdmEndpointInfo* endpoint : m_subDevice->endpoints()) {
        if (!endpoint)
            continue;
        TopEndpoint top;
        top.endpoint = endpoint;
        // The full list is kept, unknown UIDs included, so a change in it can be noticed later.
        // Positions in it are not responder rows: of three UIDs with the second unknown, the third
        // is responder row 1.
        top.listed = endpoint->getDevices();
        for (const QString& uid : qAsConst(top.listed)) {
            RdmDevice* responder = devices ? devices->device(uid) : nullptr;
            if (!responder)
                continue;
            Responder entry;
            entry.device = responder;
            for (RdmEndpointInfo* own : responder->endpoints()) {
                if (own)
                    entry.endpoints.append(own);
            }
            top.responders.append(entry);
        }
        tree.append(top);
    }
    return tree;
}

// Compares which objects sit where, not their values: a new label or universe keeps the shape. A
// destroyed object reads null through its guard and so differs from a live one.
bool RdmEndpointTreeModel::sameShape(const QList<TopEndpoint>& a, const QList<TopEndpoint>& b)
{
    if (a.size() != b.size())
        return false;
    for (int top = 0; top < a.size(); ++top) {
        const TopEndpoint& x = a.at(top);
        const TopEndpoint& y = b.at(top);
        // The number of responders can differ while the UIDs are equal, when the registry has
        // gained or lost a device in the meantime. Checking it first also keeps the loop below
        // within both lists.
        if (x.endpoint != y.endpoint || x.listed != y.listed || x.responders.size() != y.responders.size())
            return false;
        for (int r = 0; r < x.responders.size(); ++r) {
            if (x.responders.at(r).device != y.responders.at(r).device ||
                x.responders.at(r).endpoints != y.responders.at(r).endpoints)
                return false;
        }
    }
    return true;
}

// Replaces the snapshot and the connections together. It sends no model signals itself, so a
// caller with views attached must wrap it in a reset as modelReset() does; the constructor has no
// views yet.
void RdmEndpointTreeModel::rebuild()
{
    for (const QPointer<QObject>& object : qAsConst(m_watched)) {
        // Objects that drop out of the tree must not go on triggering updates, and those that stay
        // are connected afresh below.
        if (object)
            disconnect(object, nullptr, this, nullptr);
    }
    m_watched.clear();
    m_tree.clear();
    if (m_subDevice) {
        // The sub-device's own connections stay.
        connect(m_subDevice, &RdmSubDevice::endpointAdded, this, &RdmEndpointTreeModel::addToModel,
                Qt::UniqueConnection);
        connect(m_subDevice, &RdmSubDevice::rdmDeviceUpdated, this, &RdmEndpointTreeModel::refreshRows,
                Qt::UniqueConnection);
    }
    m_tree = readTree();
    for (const TopEndpoint& top : qAsConst(m_tree)) {
        watch(top.endpoint);
        connect(top.endpoint, &RdmEndpointInfo::endpointUpdated, this,
                &RdmEndpointTreeModel::rdmEndpointUpdated);
        for (const Responder& entry : top.responders) {
            watch(entry.device);
            // A new endpoint of a responder is a new row on the third level, which needs a reset
            // just as one of the sub-device does.
            connect(entry.device, &RdmSubDevice::endpointAdded, this, &RdmEndpointTreeModel::modelReset,
                    Qt::UniqueConnection);
            for (const QPointer<RdmEndpointInfo>& own : entry.endpoints) {
                watch(own);
                // Unique, because the same endpoint is met again for each top-level endpoint that
                // lists its responder. One signal is enough, since rowsOf() finds all its rows.
                connect(own, &RdmEndpointInfo::endpointUpdated, this,
                        &RdmEndpointTreeModel::rdmEndpointUpdated, Qt::UniqueConnection);
            }
        }
    }
}

// Keeps the reset for real changes of structure, because a reset costs the views their selection
// and expanded rows. A device that the registry has learned since the last reading counts as such
// a change.
void RdmEndpointTreeModel::refreshRows()
{
    if (!sameShape(readTree(), m_tree)) {
        modelReset();
        return;
    }
    // Row ranges, never a single cell: a view sets an open editor's text from a single cell's
    // change.
    rowsChanged(QModelIndex());
    // One dataChanged covers rows of a single parent only, so the endpoints, the responders of
    // each and the endpoints of each responder are announced separately.
    for (int top = 0; top < m_tree.size(); ++top) {
        const QModelIndex endpoint = index(top, 0);
        rowsChanged(endpoint);
        for (int r = 0; r < m_tree.at(top).responders.size(); ++r)
            rowsChanged(index(r, 0, endpoint));
    }
}

void RdmEndpointTreeModel::rowsChanged(const QModelIndex& parent)
{
    const int rows = rowCount(parent);
    // Without rows the corner indexes would be invalid. The last column depends on the parent: 1
    // for responder rows, ColumnCount - 1 for endpoint rows.
    if (rows > 0)
        emit dataChanged(index(0, 0, parent), index(rows - 1, columnCount(parent) - 1, parent));
}

void RdmEndpointTreeModel::objectDestroyed()
{
    // What is being destroyed may still sit in the maps the tree is read from: show nothing now
    // and read the tree again once the destruction is over.
    beginResetModel();
    // The remaining objects are let go too, so when a whole group is destroyed together the first
    // one empties the model and the others cause no further resets.
    for (const QPointer<QObject>& object : qAsConst(m_watched)) {
        if (object)
            disconnect(object, nullptr, this, nullptr);
    }
    m_watched.clear();
    m_tree.clear();
    endResetModel();
    // The flag keeps it to one queued rebuild until modelReset() runs and clears it. Qt drops the
    // queued call if the model itself is destroyed first.
    if (!m_rebuildQueued) {
        m_rebuildQueued = true;
        QMetaObject::invokeMethod(this, &RdmEndpointTreeModel::modelReset, Qt::QueuedConnection);
    }
}

// The common way to a new tree. The reset begins before rebuild() empties m_tree, since the views'
// indexes point into the old rows. m_sentLabels is left alone: it goes by endpoint, not by row,
// and stays right across a reset.
void RdmEndpointTreeModel::modelReset()
{
    m_rebuildQueued = false;
    beginResetModel();
    rebuild();
    endResetModel();
}

void RdmEndpointTreeModel::addToModel(RdmEndpointInfo*)
{
    modelReset();
}

// One endpoint can have several rows: if its responder is listed on top-level endpoints 0 and 2,
// the result has one index below each. All are column 0 indexes, and the list is empty for an
// endpoint outside the tree.
QList<QModelIndex> RdmEndpointTreeModel::rowsOf(const RdmEndpointInfo* endpoint) const
{
    QList<QModelIndex> rows;
    for (int top = 0; top < m_tree.size(); ++top) {
        const TopEndpoint& entry = m_tree.at(top);
        if (entry.endpoint == endpoint)
            rows.append(createIndex(top, 0, encode(EndpointLevel)));
        for (int r = 0; r < entry.responders.size(); ++r) {
            const QList<QPointer<RdmEndpointInfo>>& own = entry.responders.at(r).endpoints;
            for (int e = 0; e < own.size(); ++e) {
                if (own.at(e) == endpoint)
                    rows.append(createIndex(e, 0, encode(ResponderEndpointLevel, top, r)));
            }
        }
    }
    return rows;
}

void RdmEndpointTreeModel::rdmEndpointUpdated(quint16 id)
{
    // The sender comes first because the number alone is ambiguous: a responder's endpoint can
    // have the same id as one of the sub-device. The id serves for a call that no endpoint
    // signalled.
    auto* endpoint = qobject_cast<RdmEndpointInfo*>(sender());
    if (!endpoint && m_subDevice)
        endpoint = m_subDevice->endpoint(id);
    if (!endpoint)
        return;
    // A changed responder list changes the tree.
    for (const TopEndpoint& top : qAsConst(m_tree)) {
        // The reset makes the views read everything again, so no dataChanged is needed after it.
        if (top.endpoint == endpoint && top.listed != endpoint->getDevices()) {
            modelReset();
            return;
        }
    }
    // The device now holds the label sent.
    for (const SentLabel& sent : qAsConst(m_sentLabels)) {
        if (sent.endpoint == endpoint && sent.label == endpoint->getLabel()) {
            // This removes entries from the list being walked, so the loop must end right after
            // it.
            forgetSentLabel(endpoint);
            break;
        }
    }
    // The signal does not say which value changed, so each row is announced over its full width.
    const QList<QModelIndex> rows = rowsOf(endpoint);
    for (const QModelIndex& row : rows)
        emit dataChanged(row, row.siblingAtColumn(columnCount(row.parent()) - 1));
}

// A sent label takes precedence over the device's own until it is forgotten. Display, editor and
// the check for an unchanged entry in setData() all use this text, so they agree while an answer
// is pending.
QString RdmEndpointTreeModel::shownLabel(const RdmEndpointInfo* endpoint) const
{
    for (const SentLabel& sent : m_sentLabels) {
        if (sent.endpoint == endpoint)
            return sent.label;
    }
    return endpoint->getLabel();
}

void RdmEndpointTreeModel::forgetSentLabel(const RdmEndpointInfo* endpoint)
{
    // Backwards, because removeAt() moves the later entries down and a forward loop would skip the
    // one after each removal.
    for (int i = m_sentLabels.size() - 1; i >= 0; --i) {
        // Gone endpoints go as well.
        if (!m_sentLabels.at(i).endpoint || m_sentLabels.at(i).endpoint == endpoint)
            m_sentLabels.removeAt(i);
    }
}

void RdmEndpointTreeModel::refusalChanged(RdmSubDevice* subDevice, quint16 pid, quint8 commandClass)
{
    // Only a refusal that arrived counts; the next request taking it away changes no label.
    if (!subDevice || commandClass != Rdm::SetCommand || !subDevice->refusal(pid) ||
        (pid != Rdm::PidEndpointLabel && pid != Rdm::PidDraftEndpointLabel))
        return;
    // A copy, because forgetSentLabel() changes m_sentLabels inside the loop. The refusal names
    // the sub-device and the parameter but no endpoint, so all pending labels of that sub-device
    // give way to the device's own.
    const QList<SentLabel> sent = m_sentLabels;
    for (const SentLabel& entry : sent) {
        if (!entry.endpoint || entry.endpoint->subDevice() != subDevice)
            continue;
        forgetSentLabel(entry.endpoint);
        const QList<QModelIndex> rows = rowsOf(entry.endpoint);
        for (const QModelIndex& row : rows)
            emit dataChanged(row, row.siblingAtColumn(columnCount(row.parent()) - 1));
    }
}

void RdmEndpointTreeModel::requestEndpoint(RdmEndpointInfo* endpoint)
{
    if (!m_control || !m_device || !m_subDevice)
        return;
    // Asked again, the device's own answer is shown.
    const bool shownSent = shownLabel(endpoint) != endpoint->getLabel();
    // shownSent has to be worked out before this call: afterwards shownLabel() returns the
    // device's label and the two would always be equal.
    forgetSentLabel(endpoint);
    if (shownSent) {
        const QList<QModelIndex> rows = rowsOf(endpoint);
        for (const QModelIndex& row : rows)
            emit dataChanged(row, row.siblingAtColumn(columnCount(row.parent()) - 1));
    }
    // Addressed to the model's own device and sub-device, so callers may pass top-level endpoints
    // only, not those of a responder.
    m_control->rdmGetDefaultEndpointInfo(endpoint->getId(), m_device, m_device->subDeviceNumber(m_subDevice),
                                         true);
}

void RdmEndpointTreeModel::refreshAllEndpoints()
{
    if (m_subDevice) {
        const QList<RdmEndpointInfo*> endpoints = m_subDevice->endpoints().values();
        for (RdmEndpointInfo* endpoint : endpoints)
            requestEndpoint(endpoint);
    }
    modelReset();
}

// A selected row arrives as one index per cell; taking column 0 alone gives each endpoint once.
// Responder rows and their endpoints are passed over.
void RdmEndpointTreeModel::refreshSelectedEndpoints(const QModelIndexList& indexes)
{
    QList<RdmEndpointInfo*> endpoints;
    for (const QModelIndex& index : indexes) {
        if (index.model() != this || index.column() != 0 || levelOf(index) != EndpointLevel)
            continue;
        RdmEndpointInfo* endpoint = endpointAt(index);
        if (endpoint && !endpoints.contains(endpoint))
            endpoints.append(endpoint);
    }
    // Requested only after all indexes have been read: if a request led to a reset, the remaining
    // indexes would no longer fit the tree.
    for (RdmEndpointInfo* endpoint : qAsConst(endpoints))
        requestEndpoint(endpoint);
}

// The invalid index, which stands for the root, gives NoLevel. For others the low two bits of the
// id decide, so the index must be one of this model.
RdmEndpointTreeModel::Level RdmEndpointTreeModel::levelOf(const QModelIndex& index)
{
    if (!index.isValid())
        return NoLevel;
    return Level(index.internalId() & 3);
}

// Null for a foreign index, a responder row, a row beyond the snapshot or an endpoint destroyed
// since. Callers must check the result each time.
RdmEndpointInfo* RdmEndpointTreeModel::endpointAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    const quintptr id = index.internalId();
    switch (levelOf(index)) {
    case EndpointLevel:
        return index.row() < m_tree.size() ? m_tree.at(index.row()).endpoint.data() : nullptr;
    case ResponderEndpointLevel: {
        const int top = topRowOf(id);
        const int responder = responderRowOf(id);
        if (top >= m_tree.size() || responder >= m_tree.at(top).responders.size())
            return nullptr;
        const QList<QPointer<RdmEndpointInfo>>& own = m_tree.at(top).responders.at(responder).endpoints;
        return index.row() < own.size() ? own.at(index.row()).data() : nullptr;
    }
    default:
        return nullptr;
    }
}

RdmDevice* RdmEndpointTreeModel::responderAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this || levelOf(index) != ResponderLevel)
        return nullptr;
    const int top = topRowOf(index.internalId());
    if (top >= m_tree.size() || index.row() >= m_tree.at(top).responders.size())
        return nullptr;
    return m_tree.at(top).responders.at(index.row()).device.data();
}

QModelIndex RdmEndpointTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    // The limits depend on the parent: column 2 exists for an endpoint row but not for a responder
    // row. A parent outside column 0 has no rows, so it gets no children here either.
    if (row < 0 || column < 0 || column >= columnCount(parent) || row >= rowCount(parent))
        return {};
    switch (levelOf(parent)) {
    case NoLevel:
        return createIndex(row, column, encode(EndpointLevel));
    case EndpointLevel:
        return createIndex(row, column, encode(ResponderLevel, parent.row()));
    case ResponderLevel:
        // The responder's row moves from its index into the id of the child, next to the top row
        // carried over from the parent. That is all parent() needs for the way back.
        return createIndex(row, column,
                           encode(ResponderEndpointLevel, topRowOf(parent.internalId()), parent.row()));
    default:
        return {};
    }
}

// Works from the id alone without reading m_tree. A child with top row 3 and responder row 2 gives
// the responder index at row 2, whose id again holds top row 3. Parents are in column 0, the one
// column with children.
QModelIndex RdmEndpointTreeModel::parent(const QModelIndex& child) const
{
    const quintptr id = child.internalId();
    switch (levelOf(child)) {
    case ResponderLevel:
        return createIndex(topRowOf(id), 0, encode(EndpointLevel));
    case ResponderEndpointLevel:
        return createIndex(responderRowOf(id), 0, encode(ResponderLevel, topRowOf(id)));
    default:
        return {};
    }
}

int RdmEndpointTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    switch (levelOf(parent)) {
    case NoLevel:
        return m_tree.size();
    case EndpointLevel:
        return parent.row() < m_tree.size() ? m_tree.at(parent.row()).responders.size() : 0;
    case ResponderLevel: {
        const int top = topRowOf(parent.internalId());
        if (top >= m_tree.size() || parent.row() >= m_tree.at(top).responders.size())
            return 0;
        return m_tree.at(top).responders.at(parent.row()).endpoints.size();
    }
    default:
        return 0;
    }
}

int RdmEndpointTreeModel::columnCount(const QModelIndex& parent) const
{
    // Responder rows show their text in column 1: two columns under an endpoint.
    const Level level = levelOf(parent);
    return level == EndpointLevel || level == ResponderEndpointLevel ? 2 : ColumnCount;
}

QString RdmEndpointTreeModel::responderText(const RdmDevice* responder)
{
    // Both texts go into a single arg() call, so a "%1" inside a model description is not taken
    // for a placeholder. Start address 7 reads "007 (model)", an unset one begins with "NS".
    return QStringLiteral("%1 (%2)").arg(startAddressText(responder->dmxStartAddress(), 3, tr("NS")),
                                         responder->modelDescr());
}

// The tool tip is rich text, so the texts that come from the device are escaped; a "<" in a model
// name would otherwise be read as markup.
QString RdmEndpointTreeModel::responderToolTip(const RdmDevice* responder)
{
    const QString br = QStringLiteral("<br />");
    return QStringLiteral("<b>UID: %1</b>").arg(responder->uid().toHtmlEscaped()) +
           tr("<br /><br />Manufacturer: %1").arg(responder->manufacturer().toHtmlEscaped()) + br +
           tr("Model: %1").arg(responder->modelDescr().toHtmlEscaped()) + br +
           tr("DMX: %1").arg(startAddressText(responder->dmxStartAddress(), 0, tr("Not set"))) + br +
           tr("Universe: %1").arg(responder->universe()) + br + tr("Port: %1").arg(responder->portNo());
}

QVariant RdmEndpointTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (levelOf(index) == ResponderLevel) {
        // Null when the responder has gone; the row then shows nothing.
        const RdmDevice* responder = responderAt(index);
        if (!responder)
            return {};
        if (role == Qt::ToolTipRole)
            return responderToolTip(responder);
        if (role == Qt::DisplayRole)
            return index.column() == LabelColumn ? responderText(responder) : QString();
        return {};
    }
    const RdmEndpointInfo* endpoint = endpointAt(index);
    if (!endpoint)
        return {};
    return endpointData(endpoint, index.column(), role);
}

QVariant RdmEndpointTreeModel::endpointData(const RdmEndpointInfo* endpoint, int column, int role) const
{
    // May be null: mode and timing then appear as plain numbers.
    const RdmContainer* texts = catalogue();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case IdColumn:
            return uint(endpoint->getId());
        case LabelColumn:
            return shownLabel(endpoint);
        case ModeColumn:
            return texts ? texts->endpointModeText(endpoint->getMode())
                         : QString::number(endpoint->getMode());
        case UniverseColumn:
            return uint(endpoint->getUniverse());
        case TimingColumn:
            if (endpoint->getActiveTiming() == 0)
                return tr("Unsupported");
            if (texts && m_device && m_subDevice)
                return texts->endpointTimingDescription(m_subDevice->modelKey(),
                                                        m_device->subDeviceNumber(m_subDevice),
                                                        endpoint->getActiveTiming());
            return uint(endpoint->getActiveTiming());
        default:
            return {};
        }
    case Qt::EditRole:
        // The label editor opens with the label: left untouched it must not erase it.
        if (column == LabelColumn)
            return shownLabel(endpoint);
        // The editor counts from 0 and the timing from 1: timing 3 opens as 2, and setData() adds
        // the 1 again. Timing 0, unsupported, also gives 0, but flags() makes that cell read-only.
        if (column == TimingColumn)
            return endpoint->getActiveTiming() == 0 ? 0 : int(endpoint->getActiveTiming()) - 1;
        return {};
    case Qt::CheckStateRole:
        // Views draw a check box wherever this role has a value, so the other columns must return
        // nothing.
        if (column == IdentifyColumn)
            return endpoint->getIdentify() ? Qt::Checked : Qt::Unchecked;
        if (column == FilterColumn)
            return endpoint->getFilterEnabled() ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        if (column == LabelColumn)
            return {};
        return int(Qt::AlignHCenter);
    default:
        return {};
    }
}

Qt::ItemFlags RdmEndpointTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags plain = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (levelOf(index) == ResponderLevel)
        return plain;
    switch (index.column()) {
    case LabelColumn:
    case UniverseColumn:
        return plain | Qt::ItemIsEditable;
    case TimingColumn: {
        const RdmEndpointInfo* endpoint = endpointAt(index);
        return endpoint && endpoint->getActiveTiming() != 0 ? plain | Qt::ItemIsEditable : plain;
    }
    case IdentifyColumn:
    case FilterColumn:
        return plain | Qt::ItemIsUserCheckable;
    default:
        return plain;
    }
}

// Each accepted edit is sent to the device first and then shown without waiting for the answer.
// False means the entry was refused and nothing was sent; true is also returned for cells that
// have nothing to send.
bool RdmEndpointTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.model() != this)
        return false;
    if (role != Qt::EditRole && role != Qt::CheckStateRole)
        return false;
    if (levelOf(index) == ResponderLevel)
        return true;
    RdmEndpointInfo* endpoint = endpointAt(index);
    if (!endpoint)
        return false;
    // Taken from the endpoint, not from the model: an edit below a responder has to go to that
    // responder.
    RdmDevice* device = endpoint->device();
    RdmSubDevice* subDevice = endpoint->subDevice();
    if (!device || !subDevice || !m_control)
        return true;
    const quint16 id = endpoint->getId();
    const ushort number = device->subDeviceNumber(subDevice);
    // The endpoint may go while its update signal runs: the index is kept as a persistent one.
    const QPersistentModelIndex kept(index);
    if (role == Qt::EditRole) {
        switch (index.column()) {
        case LabelColumn: {
            const QString label = value.toString();
            // An empty entry would write 32 zero bytes over the device's label; an unchanged
            // one has nothing to send.
            if (label.size() > MaxLabelLength || label.isEmpty() || label == shownLabel(endpoint))
                return false;
            m_control->rdmSetEndpointLabel(id, label, device, number, true);
            // Shown at once, but kept apart from the device's label: refused, the device's
            // label shows again.
            forgetSentLabel(endpoint);
            // The earlier entry was removed just before, so an endpoint has at most one pending
            // label and shownLabel() finds the latest.
            m_sentLabels.append(SentLabel{endpoint, label});
            connect(subDevice, &RdmSubDevice::refusalChanged, this, &RdmEndpointTreeModel::refusalChanged,
                    Qt::UniqueConnection);
            break;
        }
        case UniverseColumn: {
            bool ok = false;
            const uint universe = value.toString().trimmed().toUInt(&ok);
            // Empty, negative or non-numeric text fails the conversion. The range is checked
            // before the cast to 16 bits, where 65536 would become 0.
            if (!ok || universe > MaxUniverse)
                return false;
            m_control->rdmSetEndpointToUniverse(id, ushort(universe), device, number, true);
            endpoint->setUniverse(quint16(universe));
            break;
        }
        case TimingColumn: {
            bool ok = false;
            const uint choice = value.toString().trimmed().toUInt(&ok);
            // The timing is one byte, counted from 1.
            if (!ok || choice > 254)
                return false;
            m_control->rdmSetEndpointTiming(id, uchar(choice + 1), device, number, true);
            endpoint->setActiveTiming(quint8(choice + 1));
            break;
        }
        default:
            return true;
        }
    } else {
        // Any state other than unchecked switches on, the partial one included.
        const bool on = value.toInt() != Qt::Unchecked;
        switch (index.column()) {
        case IdentifyColumn:
            m_control->rdmSetEndpointIdentify(id, on, device, number, true);
            endpoint->setIdentify(on);
            break;
        case FilterColumn:
            m_control->rdmSetEndpointRdmTrafficEnable(id, on, device, number, true);
            endpoint->setFilterEnabled(on);
            break;
        default:
            return true;
        }
    }
    // If a reset ran during the edit, the kept index is invalid and the views have read the new
    // value already.
    if (kept.isValid())
        emit dataChanged(kept, kept);
    return true;
}

// The titles fit the endpoint rows. Responder rows share the same header, with their text under
// "Label".
QVariant RdmEndpointTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case IdColumn:
        return tr("ID");
    case LabelColumn:
        return tr("Label");
    case ModeColumn:
        return tr("Mode");
    case UniverseColumn:
        return tr("Universe");
    case TimingColumn:
        return tr("Timing");
    case IdentifyColumn:
        return tr("Identify");
    case FilterColumn:
        return tr("Filter");
    default:
        return {};
    }
}
