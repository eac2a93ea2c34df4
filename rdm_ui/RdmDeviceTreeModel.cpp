/*
 * Presents the registry's RDM devices as a flat table and turns edits and menu actions into
 * controller requests. m_rows holds the rows in display order and m_rowOf maps a device's address
 * back to its row, so the two have to change together. Registry signals add, clear and reload
 * rows; device updates are gathered into one row range that a timer shows in a single dataChanged.
 * Most edits and actions change nothing in the table themselves: the cells are read from the
 * device objects. Actions take their devices from the selection through devicesFromIndexes(), and
 * the risky ones ask through m_dialogs first.
 */
#include "RdmDeviceTreeModel.h"

#include "NetworkPeer.h"
#include "RdmActionDialogs.h"
#include "RdmContainer.h"
#include "RdmControl.h"
#include "RdmDevice.h"
#include "RdmDeviceData.h"
#include "RdmDimmerInfo.h"
#include "RdmDmxModeInfo.h"
#include "RdmPid.h"
#include "RdmPresetInfo.h"
#include "RdmRefusal.h"
#include "RdmSubDevice.h"
#include "RdmUiResources.h"

#include <QBrush>
#include <QColor>
#include <QIcon>

#include <algorithm>
#include <functional>

namespace {

// The start address value shown as "NA" in the table and in the tooltip, in place of a number.
const quint16 NoFootprint = 0xFFFF;
// The first splitter software that has the DMX fail, start-up and snapshot modes.
const quint32 SplitterModesVersion = 5;
// The preset a snapshot is captured into and recalled from.
const quint16 SnapshotScene = 2;
// Stands for "All" as the scene and for "Inf" as a delay or hold time in dmxModeText().
const quint16 Infinite = 0xFFFF;

bool isCentred(int column)
{
    switch (column) {
    case RdmDeviceTreeModel::IdColumn:
    case RdmDeviceTreeModel::PortColumn:
    case RdmDeviceTreeModel::UniverseColumn:
    case RdmDeviceTreeModel::DmxColumn:
    case RdmDeviceTreeModel::LampHoursColumn:
        return true;
    default:
        return false;
    }
}

// The owning device of a sub-device: the top-most sub-device of its parent chain.
const QObject* owningDevice(RdmSubDevice* subDevice)
{
    QObject* top = subDevice;
    while (top && qobject_cast<RdmSubDevice*>(top->parent()))
        top = top->parent();
    return top;
}

} // namespace

// The controller is used at once and must not be null, while its registry and catalogue, and the
// dialogs, may be. Without a registry the table stays empty.
RdmDeviceTreeModel::RdmDeviceTreeModel(RdmControl* rdmControl, RdmActionDialogs* dialogs, QObject* parent)
    : QAbstractItemModel(parent), m_control(rdmControl), m_dialogs(dialogs),
      m_registry(rdmControl->getRdmDeviceData()), m_catalogue(rdmControl->catalogue())
{
    // The titles stand in the order of the column enumeration, and headerData() indexes them
    // directly: a new column needs its title at the same place.
    m_titles = QStringList{
        QString(),        tr("ID"),           tr("RDM UID"),  tr("Source"),   tr("Port"),   tr("Short name"),
        tr("Model"),      tr("Manufacturer"), tr("Label"),    tr("Universe"), tr("DMX"),    tr("PWR State"),
        tr("Lamp state"), tr("Lamp hours"),   tr("Category"), tr("Location"), tr("Comment")};
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(RefreshIntervalMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &RdmDeviceTreeModel::refreshUpdatedRows);
    if (m_registry) {
        // Devices found while no model existed are listed from the start.
        const QList<RdmDevice*> devices = m_registry->deviceList();
        // No insert signals are needed here, as no view can be attached before the constructor
        // returns.
        for (RdmDevice* device : devices)
            appendRow(device);
        connect(m_registry, &RdmDeviceData::rdmDeviceAdded, this, &RdmDeviceTreeModel::rdmDeviceAdded);
        connect(m_registry, &RdmDeviceData::rdmDeviceDataCleared, this,
                &RdmDeviceTreeModel::rdmDeviceDataCleared);
        connect(m_registry, &RdmDeviceData::rdmDevicesLoading, this, &RdmDeviceTreeModel::devicesLoading);
        connect(m_registry, &RdmDeviceData::rdmDevicesLoaded, this, &RdmDeviceTreeModel::devicesLoaded);
    }
}

QModelIndex RdmDeviceTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= m_rows.size() || column < 0 || column >= ColumnCount)
        return {};
    return createIndex(row, column, m_rows.at(row).device.data());
}

// No row has a parent, which makes the tree a plain list; rowCount() and columnCount() answer 0
// below a row for the same reason.
QModelIndex RdmDeviceTreeModel::parent(const QModelIndex&) const
{
    return {};
}

int RdmDeviceTreeModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int RdmDeviceTreeModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// Null for a row outside the table and also for a row whose device no longer exists, so callers
// test the result.
RdmDevice* RdmDeviceTreeModel::deviceAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).device.data() : nullptr;
}

RdmContainer* RdmDeviceTreeModel::catalogueOf(const RdmDevice* device) const
{
    // The catalogue the device keeps its model texts in; the controller's when it has none.
    RdmContainer* own = device->catalogue();
    return own ? own : m_catalogue;
}

// Asks by model, not by device: devices with the same model key and catalogue get the same answer.
// Without a catalogue nothing counts as supported, which empties the columns and lists that depend
// on it.
bool RdmDeviceTreeModel::supported(const RdmDevice* device, quint16 pid) const
{
    const RdmContainer* catalogue = catalogueOf(device);
    return catalogue && catalogue->isParamSupported(device->modelKey(), pid);
}

QVariant RdmDeviceTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.parent().isValid())
        return {};
    const RdmDevice* device = deviceAt(index.row());
    if (!device)
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return displayData(device, column);
    case Qt::EditRole:
        // The text editors open with the text: left untouched, nothing is lost.
        switch (column) {
        case IdColumn:
            // As the cell shows it; as text, since a number would get a spin box that stops short
            // of the 32 bits the unit number has.
            return device->fixtureId() != 0 ? QString::number(device->fixtureId()) : QString();
        case LabelColumn:
            return device->label();
        case LocationColumn:
            return device->location();
        case CommentColumn:
            return device->comment();
        default:
            return {};
        }
    case Qt::DecorationRole:
        if (column == LabelColumn || column == IdColumn) {
            // The device refused the change asked for in this cell.
            const RdmRefusal* refusal =
                device->refusal(column == LabelColumn ? Rdm::PidDeviceLabel : Rdm::PidDeviceUnitNumber);
            if (refusal && refusal->commandClass == Rdm::SetCommand)
                return refusalIcon();
            return {};
        }
        if (column != StateColumn)
            return {};
        return stateIcon(device->onlineState());
    case Qt::ToolTipRole:
        return deviceSummary(device);
    case Qt::TextAlignmentRole:
        if (isCentred(column))
            return int(Qt::AlignHCenter);
        return {};
    case Qt::BackgroundRole:
        if (column != DmxColumn)
            return {};
        if (device->patchMark() == 1)
            return QBrush(QColor(88, 185, 87, 128));
        if (device->patchMark() == 2)
            return QBrush(QColor(255, 162, 0, 128));
        return {};
    default:
        return {};
    }
}

// Each icon is loaded on first use and kept in its slot, since the views ask for it at every
// repaint. The resources have to be registered before the icon is built from its path.
const QIcon& RdmDeviceTreeModel::stateIcon(int onlineState) const
{
    int slot = 0; // any state but the three: yellow
    const char* file = ":/rdm_icon/rdm_xlr5_yellow";
    switch (onlineState) {
    case RdmDevice::NotYetAnswered:
        slot = 1;
        file = ":/rdm_icon/rdm_xlr5";
        break;
    case RdmDevice::Online:
        slot = 2;
        file = ":/rdm_icon/rdm_xlr5_green";
        break;
    case RdmDevice::Offline:
        slot = 3;
        file = ":/rdm_icon/rdm_xlr5_red";
        break;
    default:
        break;
    }
    QIcon& icon = m_stateIcons[slot];
    if (icon.isNull()) {
        registerRdmUiResources();
        icon = QIcon(QLatin1String(file));
    }
    return icon;
}

const QIcon& RdmDeviceTreeModel::refusalIcon() const
{
    if (m_refusalIcon.isNull()) {
        registerRdmUiResources();
        m_refusalIcon = QIcon(QStringLiteral(":/icons/checkerror_ico"));
    }
    return m_refusalIcon;
}

QVariant RdmDeviceTreeModel::displayData(const RdmDevice* device, int column) const
{
    const RdmContainer* catalogue = catalogueOf(device);
    switch (column) {
    case StateColumn: {
        const int state = device->onlineState();
        // A state outside the known range is shown as 0, in line with the fallback icon of slot 0.
        return state >= RdmDevice::NotYetAnswered && state <= RdmDevice::Offline ? state : 0;
    }
    case IdColumn:
        // Unit number 0 means none is set: the cell stays empty. Other numbers are returned as
        // numbers, not text, so that sorting by value puts 9 before 10.
        if (device->fixtureId() != 0)
            return uint(device->fixtureId());
        return tr("");
    case UidColumn:
        return device->uid();
    case SourceColumn:
        return device->gatewayNode() ? device->nodeAddressText() : tr("");
    case PortColumn:
        return uint(device->outlet());
    case ShortNameColumn: {
        const NetworkPeer* node = device->gatewayNode();
        return node ? node->artNetShortNames() : tr("");
    }
    case ModelColumn:
        return device->modelDescr();
    case ManufacturerColumn:
        return device->manufacturer();
    case LabelColumn:
        return device->label();
    case UniverseColumn:
        return uint(device->universe());
    case DmxColumn:
        // Never read (no device information yet): neither "not set" nor an address.
        if (!device->hasValue(Rdm::PidDmxStartAddress))
            return tr("");
        if (device->dmxStartAddress() == NoFootprint)
            return tr("NA");
        if (device->dmxStartAddress() == 0)
            return tr("NS");
        return uint(device->dmxStartAddress());
    case PowerStateColumn:
        // Two conditions for a value: the model supports the parameter, and this device has
        // reported it. Without the second, a default would look like a real power state.
        if (catalogue && supported(device, Rdm::PidPowerState) && device->hasValue(Rdm::PidPowerState))
            return catalogue->powerStateText(int(device->powerState()));
        return tr("");
    case LampStateColumn:
        if (catalogue && supported(device, Rdm::PidLampState) && device->hasValue(Rdm::PidLampState))
            return catalogue->lampStateText(int(device->lampState()));
        return tr("");
    case LampHoursColumn:
        if (supported(device, Rdm::PidLampHours) && device->hasValue(Rdm::PidLampHours))
            return uint(device->lampHours());
        return tr("");
    case CategoryColumn:
        return catalogue ? catalogue->productCategoryText(device->productCategory()) : QString();
    case LocationColumn:
        return device->location();
    case CommentColumn:
        return device->comment();
    default:
        return {};
    }
}

// Builds the short text for a fail or start-up mode. Scene 2, a delay of 25 tenths, an infinite
// hold and level 10 give "S: No 2, D: 2s, H: Inf, L: 10". Scene 0 is "Off", and null gives
// "undefined".
QString RdmDeviceTreeModel::dmxModeText(const RdmDmxModeInfo* info) const
{
    if (!info)
        return tr("undefined");
    QString scene;
    if (info->scene() == 0)
        scene = tr("Off");
    else if (info->scene() == Infinite)
        scene = tr("All");
    else
        scene = tr("No %1").arg(info->scene());
    const auto seconds = [this](quint16 tenths) {
        // Whole seconds only: the division drops the tenths, so 25 shows as 2 and 9 as 0.
        return tenths == Infinite ? tr("Inf") : QString::number(tenths / 10);
    };
    return tr("S: ") + scene +
           QStringLiteral(", D: %1s, H: %2, L: %3")
               .arg(seconds(info->delay()), seconds(info->hold()))
               .arg(info->level());
}

QString RdmDeviceTreeModel::refusalSummary(const RdmDevice* device) const
{
    const RdmContainer* catalogue = catalogueOf(device);
    QString text;
    // Adds one line per refused SET of a device or sub-device; number 0 stands for the device
    // itself and is not named in the text. It relies on refusal() having a record for each pid
    // that refusedPids() lists.
    const auto add = [&](const RdmSubDevice* sub, quint16 number) {
        QList<quint16> pids = sub->refusedPids();
        // Sorted, so the lines keep their order from one tooltip to the next.
        std::sort(pids.begin(), pids.end());
        for (quint16 pid : qAsConst(pids)) {
            const RdmRefusal* refusal = sub->refusal(pid);
            if (refusal->commandClass != Rdm::SetCommand)
                continue;
            // Without a catalogue the pid is written as four hex digits: 130 becomes 0x0082.
            const QString parameter = catalogue ? catalogue->pidName(pid)
                                                : QStringLiteral("0x%1").arg(pid, 4, 16, QLatin1Char('0'));
            const QString where =
                number == 0 ? parameter : tr("%1 (sub-device %2)").arg(parameter).arg(number);
            text += tr("<br /><b>Set refused:</b> %1: %2")
                        .arg(where.toHtmlEscaped(), refusal->reasonText.toHtmlEscaped());
        }
    };
    add(device, 0);
    // The cast is there to reach subDevice(); what it returns is held as const again, and nothing
    // is changed.
    RdmDevice* owner = const_cast<RdmDevice*>(device);
    for (quint16 number : device->subDeviceNumbers()) {
        if (const RdmSubDevice* sub = owner->subDevice(number))
            add(sub, number);
    }
    return text;
}

// Falls back to the number when the catalogue has no name for the current personality. A device
// reporting no personalities at all gets the empty name.
QString RdmDeviceTreeModel::personalityName(const RdmContainer& catalogue, const RdmDevice& device) const
{
    const QString name = catalogue.personalityName(device.modelKey(), 0, device.dmxPersonality());
    if (!name.isEmpty() || device.dmxPersTot() == 0)
        return name;
    // Not described by the device: its number stands, never a refusal of the personality itself.
    return catalogue.personalityNumberText(device.dmxPersonality());
}

// Builds the tooltip as rich text. Texts that come from the device are escaped, since a label
// holding "<" would otherwise be read as markup.
QString RdmDeviceTreeModel::deviceSummary(const RdmDevice* device) const
{
    const QString br = QStringLiteral("<br />");
    const quint64 key = device->modelKey();
    QString state;
    switch (device->onlineState()) {
    case RdmDevice::NotYetAnswered:
        state = tr(" (Unknown)");
        break;
    case RdmDevice::Online:
        state = tr(" (Online)");
        break;
    case RdmDevice::Offline:
        state = tr(" (Offline)");
        break;
    default:
        state = tr(" (Error)");
        break;
    }
    QString dmx;
    if (device->dmxStartAddress() == NoFootprint)
        dmx = tr("NA");
    else if (device->dmxStartAddress() == 0)
        dmx = tr("Not set");
    else
        dmx = QString::number(device->dmxStartAddress());
    const RdmContainer* catalogue = catalogueOf(device);
    const quint8 personality = device->dmxPersonality();

    QString text = QStringLiteral("<b>UID: %1</b>").arg(device->uid().toHtmlEscaped()) + state;
    text +=
        QStringLiteral("<br />") + tr("<br />Manufacturer: %1").arg(device->manufacturer().toHtmlEscaped());
    text += br + tr("Model: %1").arg(device->modelDescr().toHtmlEscaped());
    text += br + tr("Version: %1 (%2)")
                     .arg(QString::number(device->softwareVersionId()), device->swLabel().toHtmlEscaped());
    text += br + tr("Sensors: %1").arg(device->sensorCount());
    text += br + tr("Subdevices: %1").arg(device->subDeviceCount());
    text += br + QStringLiteral("DMX: %1").arg(dmx);
    // One substitution for every field: a description holding "%4" stays as it is.
    text += br + QStringLiteral("Pers: %1/%2 %3 (%4)")
                     .arg(QString::number(personality), QString::number(device->dmxPersTot()),
                          catalogue ? personalityName(*catalogue, *device).toHtmlEscaped() : QString(),
                          QString::number(catalogue && catalogue->personalityFootprint(key, personality)
                                              ? catalogue->personalityFootprint(key, personality)
                                              : device->dmxFootprint()));
    // The lines below ask the catalogue for support and for texts, and some use it without a
    // further check.
    if (!catalogue)
        return text;
    // Mandatory parameters are shown even if the model does not list them as supported.
    const auto shown = [&](quint16 pid) { return supported(device, pid) || catalogue->isMandatoryPid(pid); };
    // A value the device never told shows empty.
    const auto read = [device](quint16 pid, const std::function<QString()>& text) {
        return device->hasValue(pid) ? text() : QString();
    };
    if (supported(device, Rdm::PidDmxFailMode))
        text += tr("<br />DMX fail mode: ") + dmxModeText(device->dmxFailModeInfo());
    if (supported(device, Rdm::PidDmxStartupMode))
        text += tr("<br />DMX start mode: ") + dmxModeText(device->dmxStartupModeInfo());
    if (supported(device, Rdm::PidCurve)) {
        // Curve 0 is asked for when the device has no dimmer information.
        const quint8 curve = device->dimmerInfo() ? device->dimmerInfo()->curveId() : 0;
        text += tr("<br />Dimmer curve: %1")
                    .arg(catalogue->dimmerCurveDescription(key, personality, curve).toHtmlEscaped());
    }
    if (shown(Rdm::PidIdentifyDevice))
        text += tr("<br />Identify state: %1").arg(read(Rdm::PidIdentifyDevice, [&] {
            return catalogue->onOffText(device->identifyState());
        }));
    // The identify mode and the time-out below carry no line break: they continue the identify
    // state line, so these three have to stay together in this order.
    if (shown(Rdm::PidIdentifyMode))
        text += tr(" (%1)").arg(read(
            Rdm::PidIdentifyMode, [&] { return catalogue->identifyModeText(int(device->identifyMode())); }));
    if (supported(device, Rdm::PidIdentifyTimeout))
        text += tr(" (%1 sec.)").arg(read(Rdm::PidIdentifyTimeout, [&] {
            return QString::number(device->identifyTimeout());
        }));
    if (supported(device, Rdm::PidDeviceHours))
        text += tr("<br />Dev hours: %1").arg(read(Rdm::PidDeviceHours, [&] {
            return QString::number(device->devHours());
        }));
    if (supported(device, Rdm::PidLampHours))
        text += tr("<br />Lamp hours: %1").arg(read(Rdm::PidLampHours, [&] {
            return QString::number(device->lampHours());
        }));
    if (supported(device, Rdm::PidLampStrikes))
        text += tr("<br />Lamp strikes: %1").arg(read(Rdm::PidLampStrikes, [&] {
            return QString::number(device->lampStrikes());
        }));
    if (supported(device, Rdm::PidLampState))
        text += tr("<br />Lamp state: %1").arg(read(Rdm::PidLampState, [&] {
            return catalogue->lampStateText(int(device->lampState()));
        }));
    if (supported(device, Rdm::PidLampOnMode))
        text += tr("<br />Lamp On mode: %1").arg(read(Rdm::PidLampOnMode, [&] {
            return catalogue->lampOnModeText(int(device->lampOnMode()));
        }));
    if (supported(device, Rdm::PidDevicePowerCycles))
        text += tr("<br />Power cycles: %1").arg(read(Rdm::PidDevicePowerCycles, [&] {
            return QString::number(device->powerCycles());
        }));
    if (supported(device, Rdm::PidPowerState))
        text += tr("<br />Power state: %1").arg(read(Rdm::PidPowerState, [&] {
            return catalogue->powerStateText(int(device->powerState()));
        }));
    if (supported(device, Rdm::PidDisplayInvert))
        text += tr("<br />Display invert: %1").arg(read(Rdm::PidDisplayInvert, [&] {
            return catalogue->displayInvertText(device->displayInvert());
        }));
    if (supported(device, Rdm::PidDisplayLevel))
        text += tr("<br />Display level: %1").arg(read(Rdm::PidDisplayLevel, [&] {
            return QString::number(device->displayLevel());
        }));
    if (supported(device, Rdm::PidPanInvert))
        text += tr("<br />Pan invert: %1").arg(read(Rdm::PidPanInvert, [&] {
            return catalogue->onOffText(device->panInvert());
        }));
    if (supported(device, Rdm::PidTiltInvert))
        text += tr("<br />Tilt invert: %1").arg(read(Rdm::PidTiltInvert, [&] {
            return catalogue->onOffText(device->tiltInvert());
        }));
    if (supported(device, Rdm::PidFactoryDefaults))
        text += tr("<br />Factory default: %1").arg(read(Rdm::PidFactoryDefaults, [&] {
            return catalogue->onOffText(device->factoryDefaults());
        }));
    if (supported(device, Rdm::PidLockState))
        text += tr("<br />Lock state: %1").arg(read(Rdm::PidLockState, [&] {
            return catalogue->lockStateDescription(key, device->lockState()).toHtmlEscaped();
        }));
    if (supported(device, Rdm::PidShippingLock))
        text += tr("<br />Shipping lock state: %1").arg(read(Rdm::PidShippingLock, [&] {
            return catalogue->lockStateText(int(device->shippingLock()));
        }));
    if (supported(device, Rdm::PidEndpointList))
        text += tr("<br />Endpoints: %1").arg(device->endpointCount());
    if (supported(device, Rdm::PidSerialNumber))
        text += tr("<br />Serial Number: %1").arg(device->serialNumber().toHtmlEscaped());
    text += refusalSummary(device);
    return text;
}

// Answers true for an editable cell even when nothing was sent, for example for text that is not a
// number. ID and label are only requested from the device here; the cell keeps showing the old
// value until the device object holds the new one.
bool RdmDeviceTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    if (index.parent().isValid())
        return true;
    if (role != Qt::EditRole)
        return false;
    RdmDevice* device = deviceAt(index.row());
    if (!device)
        return false;
    switch (index.column()) {
    case IdColumn: {
        bool ok = false;
        // Text that is empty, negative or above 32 bits does not convert and is dropped. A typed 0
        // is a valid number: over a unit number of 12 it is sent.
        const uint number = value.toString().trimmed().toUInt(&ok);
        // Left as it opened: the device holds that number already.
        if (ok && number != device->fixtureId())
            m_control->rdmSetDevUnitNumber(number, device, 0, false);
        return true;
    }
    case LabelColumn: {
        // An unchanged label has nothing to send; an empty one would erase the device's label.
        const QString label = value.toString();
        if (!label.isEmpty() && label != device->label())
            m_control->rdmSetDevLabel(label, device, 0, false);
        return true;
    }
    case LocationColumn:
        // The operator's own notes: emptied on purpose, they are cleared.
        if (value.toString() != device->location()) {
            device->setLocation(value.toString());
            noteOperatorEdit(tr("the location of RDM device %1 changed").arg(device->uid()));
        }
        return true;
    case CommentColumn:
        if (value.toString() != device->comment()) {
            device->setComment(value.toString());
            noteOperatorEdit(tr("the comment of RDM device %1 changed").arg(device->uid()));
        }
        return true;
    default:
        return true;
    }
}

QVariant RdmDeviceTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section >= 0 && section < ColumnCount)
        return m_titles.at(section);
    // The section just past the last column gets an empty title instead of an invalid value.
    if (section == ColumnCount)
        return QString();
    return {};
}

Qt::ItemFlags RdmDeviceTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    switch (index.column()) {
    case IdColumn:
    case LabelColumn:
    case LocationColumn:
    case CommentColumn:
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    // The DMX cell is enabled but cannot be selected, so it never appears in a selection.
    case DmxColumn:
        return Qt::ItemIsEnabled;
    default:
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    }
}

// Turns a selection into devices by counting the UID cell alone: a selected row has many cells but
// yields its device once. Callers must therefore pass indexes that include the UID column. Indexes
// of another model are skipped, and the devices keep the order of the indexes. A UID index passed
// twice yields its device twice.
QList<RdmDevice*> RdmDeviceTreeModel::devicesFromIndexes(const QModelIndexList& indexes) const
{
    QList<RdmDevice*> devices;
    for (const QModelIndex& index : indexes) {
        if (!index.isValid() || index.model() != this || index.parent().isValid() ||
            index.column() != UidColumn)
            continue;
        if (RdmDevice* device = deviceAt(index.row()))
            devices.append(device);
    }
    return devices;
}

// The indexes are turned into devices before anything is removed, since rows shift: with rows 1
// and 3 selected, the second device is at row 2 once the first is gone.
void RdmDeviceTreeModel::removeDevices(const QModelIndexList& indexes)
{
    QList<RdmDevice*> devices = devicesFromIndexes(indexes);
    QList<RdmDevice*> once;
    for (RdmDevice* device : qAsConst(devices)) {
        if (!once.contains(device))
            once.append(device);
    }
    for (RdmDevice* device : qAsConst(once)) {
        // Looked up anew for each device, because the earlier removals have changed the map.
        const int row = m_rowOf.value(device, -1);
        if (row < 0)
            continue;
        // Copied while the device is certain to exist; the registry's removal may end its life,
        // and the note is written after it.
        const QString uid = device->uid();
        // The row goes first, which also cuts the device's signals to this model, so its
        // destruction does not come back as a second removal.
        removeRow(row);
        if (m_registry)
            m_registry->removeDevice(device);
        noteOperatorEdit(tr("RDM device %1 removed").arg(uid));
    }
    emitCounts();
}

void RdmDeviceTreeModel::noteOperatorEdit(const QString& what)
{
    if (m_registry)
        m_registry->operatorEdits().note(what);
}

// The new row takes the next free number, so the map is filled before the list grows. This sends
// no model signals: the caller either wraps it in an insert, is inside a reset, or is the
// constructor.
void RdmDeviceTreeModel::appendRow(RdmDevice* device)
{
    m_rowOf.insert(device, m_rows.size());
    // The device is stored twice: as the pointer that is tested for null before use, and as the
    // key that still finds the row when the device is being destroyed.
    m_rows.append(Row{device, device});
    connect(device, &RdmSubDevice::rdmDeviceUpdated, this, &RdmDeviceTreeModel::rdmDeviceUpdated);
    connect(device, &RdmSubDevice::refusalChanged, this, &RdmDeviceTreeModel::refusalChanged);
    connect(device, &QObject::destroyed, this, &RdmDeviceTreeModel::deviceDestroyed);
}

// Removes one row with its signals. List, map and gathered range are all brought up to date before
// endRemoveRows(), because views read the model again as soon as that is called. The row is copied
// first, as its place in the list is gone when the signals are disconnected.
void RdmDeviceTreeModel::removeRow(int row)
{
    const Row taken = m_rows.at(row);
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    reindex();
    takeOutOfUpdatedRows(row);
    endRemoveRows();
    if (taken.device)
        disconnect(taken.device, nullptr, this, nullptr);
}

// Rebuilds the whole map, since one removal moves each row behind it up by one.
void RdmDeviceTreeModel::reindex()
{
    m_rowOf.clear();
    m_rowOf.reserve(m_rows.size());
    for (int row = 0; row < m_rows.size(); ++row)
        m_rowOf.insert(m_rows.at(row).key, row);
}

// The object is already being torn down, so its address serves as a key and nothing is read from
// it. An address not in the map belongs to a row that was taken out before.
void RdmDeviceTreeModel::deviceDestroyed(QObject* object)
{
    const int row = m_rowOf.value(object, -1);
    if (row < 0)
        return;
    // During a load the model is inside a reset, where row signals are not allowed: the row is
    // dropped quietly and the end of the reset shows the result.
    if (m_loading) {
        m_rows.removeAt(row);
        reindex();
        takeOutOfUpdatedRows(row);
        return;
    }
    removeRow(row);
    emitCounts();
}

// Opens a reset that stays open until devicesLoaded(). In between rows are added without signals
// and updates are ignored, which spares the views a change for each device. A second start without
// an end is ignored, so the begin and end calls stay paired.
void RdmDeviceTreeModel::devicesLoading()
{
    if (m_loading)
        return;
    m_loading = true;
    beginResetModel();
    // The reset shows every row anew.
    dropUpdatedRows();
}

void RdmDeviceTreeModel::devicesLoaded()
{
    if (!m_loading)
        return;
    m_loading = false;
    endResetModel();
    emitCounts();
}

// Sends the total, then the registry's counts for the states true and false. The numbers come from
// the registry and not from the rows.
void RdmDeviceTreeModel::emitCounts()
{
    // Counts sent now stand for the gathered updates too.
    m_countsDue = false;
    if (!m_registry) {
        emit devCountChanged(0, 0, 0);
        return;
    }
    emit devCountChanged(m_registry->deviceList().size(), m_registry->countDevicesInState(true),
                         m_registry->countDevicesInState(false));
}

void RdmDeviceTreeModel::rdmDeviceAdded(RdmDevice* device)
{
    // A device that is already listed is not added again: a second row would leave the map
    // pointing to one of the two only.
    if (!device || m_rowOf.contains(device))
        return;
    if (m_loading) {
        appendRow(device);
        return;
    }
    // The row number has to be announced before the list grows, and it is the one appendRow() will
    // use.
    const int row = m_rows.size();
    beginInsertRows(QModelIndex(), row, row);
    appendRow(device);
    endInsertRows();
    emitCounts();
}

void RdmDeviceTreeModel::rdmDeviceDataCleared()
{
    // Inside a load the reset is already open and belongs to devicesLoaded(), so it is neither
    // begun nor ended here.
    if (!m_loading)
        beginResetModel();
    for (const Row& row : qAsConst(m_rows)) {
        // Cut loose from this model, so that later signals of devices no longer listed do not
        // reach it.
        if (row.device)
            disconnect(row.device, nullptr, this, nullptr);
    }
    m_rows.clear();
    m_rowOf.clear();
    dropUpdatedRows();
    m_countsDue = false;
    if (m_loading)
        return;
    endResetModel();
    emit devCountChanged(0, 0, 0);
}

// Collects updates instead of showing each one. The range is widened to hold the row: updates of
// rows 2 and 9 give 2 to 9, and the rows between are refreshed too. An update of a sub-device
// counts for the row of its device. The counts become due even when no row is found.
void RdmDeviceTreeModel::rdmDeviceUpdated(RdmSubDevice* subDevice)
{
    if (m_loading)
        return;
    const int row = subDevice ? m_rowOf.value(owningDevice(subDevice), -1) : -1;
    if (row >= 0) {
        m_firstUpdatedRow = m_firstUpdatedRow < 0 ? row : qMin(m_firstUpdatedRow, row);
        m_lastUpdatedRow = qMax(m_lastUpdatedRow, row);
    }
    m_countsDue = true;
    // A running timer is not started again: under a steady stream of updates the table still
    // refreshes once per interval instead of being put off.
    if (!m_refreshTimer.isActive())
        m_refreshTimer.start();
}

void RdmDeviceTreeModel::refreshUpdatedRows()
{
    m_refreshTimer.stop();
    const int first = m_firstUpdatedRow;
    // Kept within the table, should the range reach past the last row.
    const int last = qMin(m_lastUpdatedRow, m_rows.size() - 1);
    // Emptied before the signal, so an update that arrives while the views react starts a new
    // range and is not lost.
    dropUpdatedRows();
    if (first >= 0 && first <= last)
        emit dataChanged(index(first, 0), index(last, ColumnCount - 1));
    if (m_countsDue)
        emitCounts();
}

// Keeps the gathered range on the same devices after a row is removed. With 3 to 5 gathered,
// removing row 1 gives 2 to 4, removing row 4 gives 3 to 4, and removing row 7 changes nothing.
// With 3 to 3, removing row 3 leaves last below first, and the range is dropped.
void RdmDeviceTreeModel::takeOutOfUpdatedRows(int row)
{
    if (m_firstUpdatedRow < 0)
        return;
    if (row < m_firstUpdatedRow)
        --m_firstUpdatedRow;
    if (row <= m_lastUpdatedRow)
        --m_lastUpdatedRow;
    if (m_lastUpdatedRow < m_firstUpdatedRow)
        dropUpdatedRows();
}

void RdmDeviceTreeModel::dropUpdatedRows()
{
    m_firstUpdatedRow = -1;
    m_lastUpdatedRow = -1;
}

void RdmDeviceTreeModel::refusalChanged(RdmSubDevice* subDevice, quint16 pid, quint8 commandClass)
{
    Q_UNUSED(pid)
    // The list shows refused changes only; a refused or answered GET leaves the row as it is.
    if (commandClass == Rdm::SetCommand)
        rdmDeviceUpdated(subDevice);
}

// The reset makes the views read the table anew, and they lose their selection with it. The rows
// themselves stay; changes to the devices arrive through the registry's signals.
void RdmDeviceTreeModel::forceDiscovery()
{
    m_control->forceDiscovery();
    beginResetModel();
    dropUpdatedRows();
    endResetModel();
}

void RdmDeviceTreeModel::refreshData()
{
    m_control->requestDefaultInfoAll();
    beginResetModel();
    dropUpdatedRows();
    endResetModel();
}

// The failure text is optional: a null pointer is accepted here and passed on.
bool RdmDeviceTreeModel::sendStatusMail(QString* failure)
{
    if (!m_registry) {
        if (failure)
            *failure = tr("No RDM devices");
        return false;
    }
    return m_registry->sendDailyOnlineMail(failure);
}

// ---- device actions ----

void RdmDeviceTreeModel::setIdentify(const QModelIndexList& indexes, bool on)
{
    for (RdmDevice* device : devicesFromIndexes(indexes))
        m_control->rdmSetIdentifyDevice(on, device, 0, false);
}

void RdmDeviceTreeModel::setIdentifyMode(const QModelIndexList& indexes, int mode)
{
    for (RdmDevice* device : devicesFromIndexes(indexes))
        m_control->rdmSetIdentifyMode(Rdm::rdm_identify_mode(quint8(mode)), device, 0, false);
}

// An empty selection here means all devices in the registry, unlike in the other setters. Any
// value other than 0 is stored as mark 1; data() also has a colour for mark 2, which is not set
// from here.
void RdmDeviceTreeModel::setPatchMark(const QModelIndexList& indexes, int value)
{
    QList<RdmDevice*> devices;
    if (indexes.isEmpty()) {
        if (m_registry)
            devices = m_registry->deviceList();
    } else {
        devices = devicesFromIndexes(indexes);
    }
    for (RdmDevice* device : qAsConst(devices)) {
        // Compared with the value read back, so that setting a mark that is already there leaves
        // no operator edit behind.
        const int before = device->patchMark();
        device->setPatchMark(value != 0 ? 1 : 0);
        // The mark lives only in the project's schedule, never in the device: the operator's own.
        if (device->patchMark() != before)
            noteOperatorEdit(device->patchMark() != 0
                                 ? tr("the patch mark of RDM device %1 set").arg(device->uid())
                                 : tr("the patch mark of RDM device %1 cleared").arg(device->uid()));
    }
}

void RdmDeviceTreeModel::refreshDevices(const QModelIndexList& indexes)
{
    for (RdmDevice* device : devicesFromIndexes(indexes))
        m_control->rdmGetDeviceInfo(device, 0, false);
}

void RdmDeviceTreeModel::setPersonality(const QModelIndexList& indexes, int personality)
{
    // The menu list is built again to get the valid range: with 4 personalities, 1 to 4 pass. A
    // selection of mixed models has an empty list, so nothing is sent to it.
    const int count = personalityList(indexes).size();
    if (personality < 1 || personality > count)
        return;
    for (RdmDevice* device : devicesFromIndexes(indexes))
        m_control->rdmSetDmxPers(uchar(personality), device, 0, false);
}

void RdmDeviceTreeModel::setDimmerCurve(const QModelIndexList& indexes, int curve)
{
    // Curves are counted from 1 like personalities, and the bounds come from the list for the
    // shared model.
    const int count = curveList(indexes).size();
    if (curve < 1 || curve > count)
        return;
    for (RdmDevice* device : devicesFromIndexes(indexes))
        m_control->rdmSetDimmerCurve(uchar(curve), device, 0, false);
}

void RdmDeviceTreeModel::setLampState(const QModelIndexList& indexes, int state)
{
    for (RdmDevice* device : devicesFromIndexes(indexes))
        m_control->rdmSetLampState(Rdm::rdm_lamp_state(quint8(state)), device, 0, false);
}

void RdmDeviceTreeModel::setDisplayInvert(const QModelIndexList& indexes, int value)
{
    for (RdmDevice* device : devicesFromIndexes(indexes))
        m_control->rdmSetDisplayInvert(uchar(value), device, 0, false);
}

void RdmDeviceTreeModel::setDisplayLevel(const QModelIndexList& indexes, int level)
{
    for (RdmDevice* device : devicesFromIndexes(indexes))
        m_control->rdmSetDisplayLevel(uchar(level), device, 0, false);
}

void RdmDeviceTreeModel::setPanInvert(const QModelIndexList& indexes, bool on)
{
    for (RdmDevice* device : devicesFromIndexes(indexes))
        m_control->rdmSetPanInvert(on, device, 0, false);
}

void RdmDeviceTreeModel::setTiltInvert(const QModelIndexList& indexes, bool on)
{
    for (RdmDevice* device : devicesFromIndexes(indexes))
        m_control->rdmSetTiltInvert(on, device, 0, false);
}

void RdmDeviceTreeModel::setPanTiltSwap(const QModelIndexList& indexes, bool on)
{
    for (RdmDevice* device : devicesFromIndexes(indexes))
        m_control->rdmSetPanTiltSwap(on, device, 0, false);
}

// Without dialogs the answer is No, so no risky request goes out unasked.
bool RdmDeviceTreeModel::confirm(const QString& title, const QString& text) const
{
    return m_dialogs && m_dialogs->confirm(title, text);
}

void RdmDeviceTreeModel::setFactoryDefaults(const QModelIndexList& indexes)
{
    if (!confirm(tr("Set factory defaults"),
                 tr("Are you sure to set selected device(s) to factory default settings?")))
        return;
    // Taken after the answer: the list may have changed while the question was open.
    for (RdmDevice* device : devicesFromIndexes(indexes))
        m_control->rdmSetFactDef(device, 0, false);
}

void RdmDeviceTreeModel::resetDevices(const QModelIndexList& indexes, int kind)
{
    if (!confirm(tr("Reset device"), tr("Are you sure to reset the selected device(s)?")))
        return;
    for (RdmDevice* device : devicesFromIndexes(indexes))
        m_control->rdmSetResetDevice(uchar(kind), device, 0, false);
}

void RdmDeviceTreeModel::setPowerState(const QModelIndexList& indexes, int state)
{
    if (!confirm(tr("Power state"), tr("Are you sure to change the power state of the selected device(s)?")))
        return;
    for (RdmDevice* device : devicesFromIndexes(indexes))
        m_control->rdmSetPowerState(uchar(state), device, 0, false);
}

void RdmDeviceTreeModel::setLockState(const QModelIndexList& indexes, int state)
{
    // Lock states are counted from 0, unlike personalities and curves: a list of 3 allows 0 to 2.
    // These checks come before the PIN question, so that the operator is not asked for a PIN that
    // would not be used.
    const int count = lockStateList(indexes).size();
    if (count == 0 || state < 0 || state >= count || devicesFromIndexes(indexes).isEmpty())
        return;
    if (!m_dialogs)
        return;
    const RdmActionDialogs::LockPin answer = m_dialogs->askLockPin(tr("Enter PIN..."));
    if (!answer.accepted)
        return;
    for (RdmDevice* device : devicesFromIndexes(indexes))
        m_control->rdmSetLockState(answer.pin, uchar(state), device, 0, false);
}

void RdmDeviceTreeModel::setLockPin(const QModelIndexList& indexes)
{
    if (!m_dialogs || devicesFromIndexes(indexes).isEmpty())
        return;
    // One answer serves the whole selection: each device is sent the same old and new PIN.
    const RdmActionDialogs::LockPinChange answer = m_dialogs->askLockPinChange();
    if (!answer.accepted)
        return;
    for (RdmDevice* device : devicesFromIndexes(indexes))
        m_control->rdmSetLockPin(answer.oldPin, answer.newPin, device, 0, false);
}

bool RdmDeviceTreeModel::isOwnSplitter(const RdmDevice* device)
{
    return device && device->isOwnManufacturer() && device->hasListedModelId();
}

// Tests the maker and the model first, because the version number of another product says nothing
// about these modes.
bool RdmDeviceTreeModel::hasSplitterModes(const RdmDevice* device)
{
    return isOwnSplitter(device) && device->softwareVersionId() >= SplitterModesVersion;
}

void RdmDeviceTreeModel::setDmxFailMode(const QModelIndexList& indexes,
                                        Rdm::rideroror_dmx_failmode_option option)
{
    for (RdmDevice* device : devicesFromIndexes(indexes)) {
        const RdmDmxModeInfo* info = device->dmxFailModeInfo();
        // The request carries delay, hold and level besides the option, and these are taken from
        // the device's own information to stay as they are. A device that has not reported them is
        // skipped, since there would be nothing to keep.
        if (!hasSplitterModes(device) || !info)
            continue;
        m_control->rdmSetDmxFailMode(ushort(option), info->delay(), info->hold(), info->level(), device, 0,
                                     false);
    }
}

void RdmDeviceTreeModel::setDmxStartupMode(const QModelIndexList& indexes,
                                           Rdm::rideroror_dmx_startup_option option)
{
    // The snapshot option recalls the scene captureSnapshot() fills; any other option sends scene
    // 0, which dmxModeText() shows as "Off".
    const ushort scene = option == Rdm::StartupModeSendSnapshot ? SnapshotScene : 0;
    for (RdmDevice* device : devicesFromIndexes(indexes)) {
        const RdmDmxModeInfo* info = device->dmxStartupModeInfo();
        if (!hasSplitterModes(device) || !info)
            continue;
        m_control->rdmSetDmxStartUpMode(scene, info->delay(), info->hold(), info->level(), device, 0, false);
    }
}

void RdmDeviceTreeModel::captureSnapshot(const QModelIndexList& indexes)
{
    for (RdmDevice* device : devicesFromIndexes(indexes)) {
        const RdmPresetInfo* info = device->presetInfo();
        if (!hasSplitterModes(device) || !info)
            continue;
        // The device's own maximum fade time is passed twice, followed by its maximum wait time;
        // without preset information there are no such limits, and the device was skipped above.
        m_control->rdmSetCapturePreset(SnapshotScene, info->maxFadeTime(), info->maxFadeTime(),
                                       info->maxWaitTime(), device, 0, false);
    }
}

// An empty selection logs the whole registry. The result is empty when nothing failed, and also
// when there is no registry; a failure text shared by several devices appears once.
QString RdmDeviceTreeModel::logDevices(const QModelIndexList& indexes)
{
    if (!m_registry)
        return QString();
    const QList<RdmDevice*> devices =
        indexes.isEmpty() ? m_registry->deviceList() : devicesFromIndexes(indexes);
    QStringList failures;
    for (RdmDevice* device : devices) {
        QString failure;
        if (!m_registry->logRdmDevice(device, &failure) && !failures.contains(failure))
            failures.append(failure);
    }
    return failures.join(QLatin1Char('\n'));
}

// The kind travels as an int and is turned back into ToolWindow here. The call returns when the
// modal window has closed.
void RdmDeviceTreeModel::openToolWindow(int kind, const QList<RdmDevice*>& devices)
{
    if (!m_dialogs || devices.isEmpty())
        return;
    m_dialogs->openToolWindow(RdmActionDialogs::ToolWindow(kind), devices, m_control);
}

void RdmDeviceTreeModel::openControlPanel(const QModelIndexList& indexes)
{
    openToolWindow(int(RdmActionDialogs::ToolWindow::ControlPanel), devicesFromIndexes(indexes));
}

void RdmDeviceTreeModel::openStatusMessages(const QModelIndexList& indexes)
{
    const QList<RdmDevice*> devices = devicesFromIndexes(indexes);
    // This window is opened for the first selected device alone. Taking one element of an empty
    // list gives an empty list, which openToolWindow() turns away.
    openToolWindow(int(RdmActionDialogs::ToolWindow::StatusMessages), devices.mid(0, 1));
}

void RdmDeviceTreeModel::openPatchWindow(const QModelIndexList& indexes)
{
    openToolWindow(int(RdmActionDialogs::ToolWindow::Patch), devicesFromIndexes(indexes));
}

void RdmDeviceTreeModel::openSplitterUpgrade(const QModelIndexList& indexes)
{
    openToolWindow(int(RdmActionDialogs::ToolWindow::SplitterUpgrade), devicesFromIndexes(indexes));
}

// ---- the menu's value lists ----

RdmDevice* RdmDeviceTreeModel::sharedModelDevice(const QModelIndexList& indexes) const
{
    const QList<RdmDevice*> devices = devicesFromIndexes(indexes);
    if (devices.isEmpty())
        return nullptr;
    const quint64 key = devices.first()->modelKey();
    if (key == 0)
        return nullptr;
    for (const RdmDevice* device : devices) {
        if (device->modelKey() != key)
            return nullptr;
    }
    return devices.last();
}

QStringList RdmDeviceTreeModel::personalityList(const QModelIndexList& indexes) const
{
    QStringList list;
    const RdmDevice* device = sharedModelDevice(indexes);
    const RdmContainer* catalogue = device ? catalogueOf(device) : nullptr;
    if (!catalogue || !supported(device, Rdm::PidDmxPersonality))
        return list;
    const quint64 key = device->modelKey();
    // Entry 0 of the list is personality 1. The device reports a footprint for its current
    // personality only, so the others are passed 0.
    for (int i = 1; i <= device->dmxPersTot(); ++i)
        list.append(catalogue->personalityText(key, 0, quint8(i),
                                               i == device->dmxPersonality() ? device->dmxFootprint() : 0));
    return list;
}

QStringList RdmDeviceTreeModel::curveList(const QModelIndexList& indexes) const
{
    QStringList list;
    const RdmDevice* device = sharedModelDevice(indexes);
    const RdmContainer* catalogue = device ? catalogueOf(device) : nullptr;
    if (!catalogue || !supported(device, Rdm::PidCurve))
        return list;
    const quint64 key = device->modelKey();
    const quint8 personality = device->dmxPersonality();
    // Curve descriptions depend on the personality, so the list is for the one the chosen device
    // currently runs.
    const int count = catalogue->dimmerCurveDescriptionCount(key, personality);
    for (int i = 1; i <= count; ++i)
        list.append(catalogue->dimmerCurveDescription(key, personality, quint8(i)));
    return list;
}

QStringList RdmDeviceTreeModel::displayInvertList(const QModelIndexList& indexes) const
{
    const RdmDevice* device = sharedModelDevice(indexes);
    const RdmContainer* catalogue = device ? catalogueOf(device) : nullptr;
    if (!catalogue)
        return {};
    // The position in the list is the value that setDisplayInvert() expects, 0 to 2.
    return {catalogue->displayInvertText(0), catalogue->displayInvertText(1),
            catalogue->displayInvertText(2)};
}

QStringList RdmDeviceTreeModel::lockStateList(const QModelIndexList& indexes) const
{
    QStringList list;
    const RdmDevice* device = sharedModelDevice(indexes);
    const RdmContainer* catalogue = device ? catalogueOf(device) : nullptr;
    if (!catalogue || !supported(device, Rdm::PidLockState))
        return list;
    const quint64 key = device->modelKey();
    const int count = catalogue->lockStateDescriptionCount(key);
    // Starts at 0, so that the position in the list is the state number setLockState() checks and
    // sends.
    for (int i = 0; i < count; ++i)
        list.append(catalogue->lockStateDescription(key, quint8(i)));
    return list;
}

bool RdmDeviceTreeModel::allSupport(const QList<RdmDevice*>& devices, quint16 pid) const
{
    // Without this an empty selection would count as supporting everything, and canSetLockPin()
    // would call first() on an empty list.
    if (devices.isEmpty())
        return false;
    for (const RdmDevice* device : devices) {
        if (!supported(device, pid))
            return false;
    }
    return true;
}

// One PIN change goes to the whole selection, so the devices must match in model and in current
// lock state; a model key of 0 is refused even if they share it.
bool RdmDeviceTreeModel::canSetLockPin(const QList<RdmDevice*>& devices) const
{
    if (!allSupport(devices, Rdm::PidLockPin))
        return false;
    const quint64 key = devices.first()->modelKey();
    const quint8 lock = devices.first()->lockState();
    if (key == 0)
        return false;
    for (const RdmDevice* device : devices) {
        if (device->modelKey() != key || device->lockState() != lock)
            return false;
    }
    return true;
}
