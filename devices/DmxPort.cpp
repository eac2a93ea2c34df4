/*
 * Turns a port's stored configuration into what the device tree shows: an icon and "number: name"
 * in column 0, a status text in column 1. data() is the entry point; it takes the icon from
 * iconName() and the text from statusText(), which builds on modeText(), mergeModeText() and
 * protocolName(). The configuration fields are only read here, so each call reflects their current
 * values. The day or night style is one setting shared by all ports.
 */
#include "DmxPort.h"

#include "ZarbDmxNode.h"
#include "ZarbNode.h"

#include <QHash>
#include <QHostAddress>
#include <QIcon>

// The port icons are compiled into the resources library; make sure they are registered.
static void registerPortIcons()
{
    // This macro must be expanded outside any namespace, so the helper cannot move into the
    // unnamed namespace further down.
    Q_INIT_RESOURCE(port_icons);
}

DmxPort::DmxPort(ZarbDmxNode* node) : OrvinetDeviceTreeItem(node), m_node(node)
{
    setObjectName(QStringLiteral("DmxPort"));
}

OrvinetDeviceTreeItem* DmxPort::child(int row) const
{
    Q_UNUSED(row)
    return nullptr;
}

int DmxPort::row() const
{
    return m_node ? m_node->ports().indexOf(const_cast<DmxPort*>(this)) : -1;
}

quint64 DmxPort::sourceUniverse(int which) const
{
    const bool second = which == 2;
    // The step through quint32 stops a negative universe from sign-extending into the upper half,
    // which would set bit 32 by itself. Universe 5 with protocol 1 gives 0x100000005, with
    // protocol 0 just 5. A value of which other than 2 means source 1.
    const quint64 universe = quint32(second ? sourceUniverse2 : sourceUniverse1);
    const quint8 protocol = second ? source2Protocol : source1Protocol;
    return protocol == 1 ? universe | (quint64(1) << 32) : universe;
}

quint32 DmxPort::lockOwner(int dmxAddress) const
{
    // Addresses count from 1 and the array from 0: address 512 reads lockWords[511], while 0 and
    // 513 both give 0.
    return dmxAddress >= 1 && dmxAddress <= Channels ? lockWords[size_t(dmxAddress - 1)] : 0;
}

quint8 DmxPort::level(int index) const
{
    return index >= 0 && index < Channels ? levels[size_t(index)] : 0;
}

QString DmxPort::modeText() const
{
    // The order of the tests decides when several mode bits are set: InputNormal with InputHtp
    // reads "Normal". A rerouting input skips this block and is named by its output bits, so
    // Input, Reroute and OutputSynced together read "Synced".
    if ((flags & Input) && !(flags & Reroute)) {
        if (flags & InputNormal)
            return tr("Normal");
        if (flags & InputMerge)
            return tr("Merge");
        if (flags & InputHtp)
            return tr("HTP");
        if (flags & InputLtp)
            return tr("LTP");
        if (flags & InputBackup)
            return tr("Backup");
        if (flags & InputCustom)
            return tr("Custom");
        return tr("Disabled");
    }
    if (flags & OutputZero)
        return tr("Zero");
    if (flags & OutputNormal)
        return tr("Normal");
    if (flags & OutputSynced)
        return tr("Synced");
    return tr("Disabled");
}

QString DmxPort::mergeModeText() const
{
    switch (mergeMode) {
    case 0: {
        // Nodes before version 4 call their first merge mode by all three of its names.
        const bool newer = m_node && m_node->node() && m_node->node()->version() > 3;
        return newer ? tr("HTP") : tr("HTP/LTP/Custom");
    }
    case 1:
        return tr("LTP");
    case 2:
        return tr("Custom");
    case 3:
        return tr("Backup");
    // An unlisted mode has an empty name, which statusText() inserts as it is.
    default:
        return QString();
    }
}

QString DmxPort::protocolName(int protocol)
{
    switch (protocol) {
    case 0:
        return QStringLiteral("ArtNet");
    case 1:
        return QStringLiteral("sACN");
    case 2:
        return QStringLiteral("RTTrPL");
    default:
        return QString();
    }
}

namespace {
bool& dayStyleFlag()
{
    static bool day = true;
    return day;
}
} // namespace

void DmxPort::setDayStyle(bool day)
{
    // Only stores the choice. data() picks it up at its next call; nothing here tells a view to
    // ask again.
    dayStyleFlag() = day;
}

bool DmxPort::isDayStyle()
{
    return dayStyleFlag();
}

QString DmxPort::iconName(bool dayStyle) const
{
    const bool enabled = flags & Enabled;
    const bool active = flags & Active;
    const bool rdm = flags & Rdm;
    QString name;
    // The name is built from direction, state, RDM and style. Input, Enabled and Rdm at night give
    // "input_en_rdm_dark".
    if (!(flags & Input)) {
        if (!enabled)
            name = QStringLiteral("output_dis");
        else if (active)
            name = rdm ? QStringLiteral("output_act_rdm") : QStringLiteral("output_act");
        else
            name = rdm ? QStringLiteral("output_en_rdm") : QStringLiteral("output_en");
    } else if (!(flags & Reroute)) {
        // Active makes no difference for a plain input, and a disabled port of any direction
        // ignores Rdm.
        if (!enabled)
            name = QStringLiteral("input_dis");
        else
            name = rdm ? QStringLiteral("input_en_rdm") : QStringLiteral("input_en");
    } else if (!enabled) {
        name = QStringLiteral("reroute_dis");
    } else if (active) {
        name = rdm ? QStringLiteral("reroute_act_rdm") : QStringLiteral("reroute_act");
    } else {
        name = rdm ? QStringLiteral("reroute_en_rdm") : QStringLiteral("reroute_en");
    }
    // The two active RDM icons read on either background and have one form.
    if (!dayStyle && name != QLatin1String("output_act_rdm") && name != QLatin1String("reroute_act_rdm"))
        name += QStringLiteral("_dark");
    return name;
}

QString DmxPort::universeText(qint32 universe, const QString& protocol) const
{
    return tr("Universe: %1 (%2) | Mode: %3").arg(universe).arg(protocol, modeText());
}

QString DmxPort::mergeSourcesText() const
{
    // Each arg() call fills the lowest markers still left, and the two-string calls fill two at
    // once, so the values must stay in the order of the numbers.
    return QStringLiteral("S1 IP: %1 univ: %2 (%3) / S2 IP: %4 univ: %5 (%6)")
        .arg(QHostAddress(source1Ip).toString())
        .arg(sourceUniverse1)
        .arg(protocolName(source1Protocol), QHostAddress(source2Ip).toString())
        .arg(sourceUniverse2)
        .arg(protocolName(source2Protocol));
}

bool DmxPort::isMergeOffsetPort() const
{
    // Only even port numbers from 2 up qualify, which also keeps the subtraction below from going
    // under 0: port 4 asks the node for port(2).
    if (portNumber < 2 || portNumber % 2 != 0 || !m_node)
        return false;
    const DmxPort* previous = m_node->port(quint8(portNumber - 2));
    return previous && (previous->flags & InputMerge);
}

QString DmxPort::statusText() const
{
    const bool ipMerge = flags & IpMerge;
    if (!(flags & Input)) {
        QString text = universeText(sourceUniverse1, protocolName(source1Protocol));
        // Merge mode 2 is the one that also lists both sources; the others name just the mode.
        if (ipMerge) {
            text += tr(" | %1 IP merge").arg(mergeModeText());
            if (mergeMode == 2)
                text += QStringLiteral(": ") + mergeSourcesText();
        }
        return text;
    }
    // These texts start at %2, which works because arg() replaces the lowest marker present: the
    // universe lands in %2 and the protocol in %3.
    if (flags & Reroute) {
        QString text =
            tr("Reroute to univ: %2 (%3)").arg(destinationUniverse).arg(protocolName(destinationProtocol));
        const QString fromUniverse =
            tr(" from univ: %2 (%3)").arg(sourceUniverse1).arg(protocolName(source1Protocol));
        if (!ipMerge)
            return text + fromUniverse;
        text += tr(" | %1 IP merge").arg(mergeModeText());
        // In mode 2 the list of both sources takes the place of the single source universe.
        return text + (mergeMode == 2 ? QStringLiteral(" from: ") + mergeSourcesText() : fromUniverse);
    }
    if (isMergeOffsetPort()) {
        const quint32 mode =
            flags & (InputNormal | InputMerge | InputHtp | InputLtp | InputBackup | InputCustom);
        // The first set mode bit names the mode, as in modeText().
        const bool customOrBackup = !(mode & (InputNormal | InputMerge | InputHtp | InputLtp)) &&
                                    (mode & (InputBackup | InputCustom));
        // A port with no mode bit at all also comes here, since neither Backup nor Custom is set,
        // and shows its offset channel with the mode "Disabled".
        if (!customOrBackup)
            return tr("Merge offset channel: %1 (Mode: %2)").arg(mergeOffsetChannel).arg(modeText());
        return tr("%1 mode").arg(modeText());
    }
    // Either sign is enough: the port's flag or destination protocol 1.
    const bool sacn = (flags & Sacn) || destinationProtocol == 1;
    return universeText(destinationUniverse, sacn ? QStringLiteral("sACN") : QStringLiteral("ArtNet"));
}

QVariant DmxPort::data(int column, int role) const
{
    if (role == Qt::DecorationRole && column == 0) {
        // One cache serves all ports. Its key is the file name, style suffix included, so day and
        // night icons live side by side and a style change needs no clearing.
        static QHash<QString, QIcon> icons;
        // The cache is empty only until the first icon is inserted, so the resources are
        // registered ahead of the first lookup and not again.
        if (icons.isEmpty())
            registerPortIcons();
        const QString file = iconName(isDayStyle());
        auto found = icons.find(file);
        if (found == icons.end())
            found = icons.insert(file, QIcon(QStringLiteral(":/device_icon/") + file));
        return *found;
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    if (column == 0)
        return QStringLiteral("%1: %2").arg(portNumber).arg(name);
    if (column == 1)
        return statusText();
    return QVariant();
}
