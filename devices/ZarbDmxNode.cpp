/*
 * Requests leave through sendRequest(), which frames a payload and emits it to the socket thread;
 * the answers come back later as queued signals, one handler for each type. A handler checks
 * protocol version, firmware version and exact size or size range before it reads by offset, then
 * writes into the DmxPort objects and signals the change. The ports are therefore the shared
 * state: setChannelLevels() writes its levels there at once, while lock words change only when an
 * answer arrives. attachNode() has to come before any request, since without a connected node
 * nothing is sent.
 */
#include "ZarbDmxNode.h"

#include "DmxPort.h"
#include "NetworkPeer.h"
#include "NodeFrame.h"
#include "ZarbNode.h"
#include "ZarbSocketThread.h"

#include <QDebug>
#include <QtEndian>

namespace {

// Message types of the requests sent from here, written into the frame header by sendRequest().
constexpr quint16 GetNodeInfo = 0x0200;
constexpr quint16 GetChannelLocks = 0x0201;
constexpr quint16 SetChannelLocks = 0x0202;
constexpr quint16 GetChannelLevels = 0x0203;
constexpr quint16 SetChannelLevels = 0x0204;
constexpr quint16 GetOutletConfig = 0x0205;

// Reads fixed-width numbers at offsets of a payload whose size the caller has checked.
class PayloadReader
{
public:
    // Keeps a pointer into the payload and no copy, so the byte array must outlive the reader and
    // stay unmodified. The accessors check no bounds.
    explicit PayloadReader(const QByteArray& payload)
        : m_data(reinterpret_cast<const uchar*>(payload.constData())), m_size(payload.size())
    {
    }
    quint8 u8(int offset) const { return m_data[offset]; }
    quint16 be16(int offset) const { return qFromBigEndian<quint16>(m_data + offset); }
    quint32 be32(int offset) const { return qFromBigEndian<quint32>(m_data + offset); }
    // Used for the IP fields: the bytes C0 A8 00 01 become 0x0100A8C0, so the first byte on the
    // wire is the lowest one of the number.
    quint32 le32(int offset) const { return qFromLittleEndian<quint32>(m_data + offset); }
    // Text of a fixed field, ending at its first NUL or at the field's end.
    QString text(int offset, int width) const
    {
        int length = 0;
        // The width is tested before the byte is read, so a field filled to its end without a NUL
        // does not run into the next one.
        while (length < width && m_data[offset + length] != 0)
            ++length;
        return QString::fromUtf8(reinterpret_cast<const char*>(m_data + offset), length);
    }
    // The table's own size decides how much is read: 512 entries take 1024 bytes. Changing the
    // size of a port table therefore shifts it against the offsets in Outlet.
    template <typename Table> void table16(int offset, Table& table) const
    {
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = be16(offset + int(2 * i));
    }
    template <typename Table> void table8(int offset, Table& table) const
    {
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = u8(offset + int(i));
    }
    int size() const { return m_size; }

private:
    const uchar* m_data;
    int m_size;
};

// Offsets of the port configuration fields that follow the merge offset channel, counted from
// field 1 (at 21 in version 1 answers, at 30 in later ones).
namespace Outlet {
// Each offset is the previous one plus that field's width, so a changed width moves all that
// follow. The sums can be checked against the accepted sizes: Field7 is 5151, and 21 + 5151 + 4
// gives the 5176 bytes of version 1; Field8 is 5155, and 30 + 5155 + 4 gives the 5189 bytes of
// version 2.
constexpr int Field1 = 0;
constexpr int Field2 = 4;
constexpr int Table1 = 5;
constexpr int Table2 = Table1 + 1024;
constexpr int Table3 = Table2 + 1024;
constexpr int Table4 = Table3 + 512;
constexpr int Table5 = Table4 + 1024;
constexpr int Field3 = Table5 + 512;
constexpr int Field4 = Field3 + 4;
constexpr int Field5 = Field4 + 1;
constexpr int Field6 = Field5 + 4;
constexpr int Table6 = Field6 + 1;
constexpr int Name = Table6 + 1024;
constexpr int NameWidth = 16;
constexpr int Field7 = Name + NameWidth;
constexpr int Field8 = Field7 + 4;
} // namespace Outlet

// One debug line: a fixed text directly followed by a number. A macro, so that the line is
// logged as the decoder's that wrote it and not as a helper's.
#define debugLine(text, value) qDebug().noquote() << QLatin1String(text) + QString::number(qint64(value))

// Overwrites two bytes in place and does not grow the array, so the caller must have sized it to
// at least offset + 2.
void appendBe16(QByteArray& bytes, int offset, quint16 value)
{
    qToBigEndian<quint16>(value, reinterpret_cast<uchar*>(bytes.data()) + offset);
}

} // namespace

ZarbDmxNode::ZarbDmxNode(OrvinetDeviceTreeItem* parentItem, quint8 portCount)
    : OrvinetDeviceTreeItem(parentItem), m_portCount(portCount)
{
    setObjectName(QStringLiteral("ZarbDmxNode"));
    // The list keeps port number and index equal, which the handlers rely on when they look up a
    // port by the number in an answer. Its size stays portCount for the object's life.
    for (int i = 0; i < portCount; ++i)
        m_ports.append(new DmxPort(this));
}

ZarbDmxNode::~ZarbDmxNode()
{
    qDeleteAll(m_ports);
}

int ZarbDmxNode::childCount() const
{
    return m_ports.size();
}

QVariant ZarbDmxNode::data(int column, int role) const
{
    if (column == 0 && role == Qt::DisplayRole)
        return tr("DMX port config");
    return QVariant();
}

OrvinetDeviceTreeItem* ZarbDmxNode::child(int row) const
{
    return row >= 0 && row < m_ports.size() ? m_ports.at(row) : nullptr;
}

// Finds the position by searching the parent's children for this object. Under a parent that is
// not a NetworkPeer, or that does not list it, the row is 0.
int ZarbDmxNode::row() const
{
    const auto* parent = qobject_cast<const NetworkPeer*>(parentItem());
    if (!parent)
        return 0;
    for (int i = 0; i < parent->childCount(); ++i) {
        if (parent->child(i) == this)
            return i;
    }
    return 0;
}

void ZarbDmxNode::attachNode(ZarbNode* node)
{
    m_node = node;
    if (node && node->socketThread())
        connectSocketThread(node->socketThread());
}

// Queued delivery runs each slot in the thread its receiver lives in, so the ports are changed in
// this object's thread and not in the one that emits the answer.
void ZarbDmxNode::connectSocketThread(ZarbSocketThread* thread)
{
    connect(this, &ZarbDmxNode::sendData, thread, &ZarbSocketThread::handleSendData, Qt::QueuedConnection);
    connect(thread, &ZarbSocketThread::DmxGetNodeInfoReply, this, &ZarbDmxNode::handleDmxGetNodeInfoReply,
            Qt::QueuedConnection);
    connect(thread, &ZarbSocketThread::DmxGetChannelLocksReply, this,
            &ZarbDmxNode::handleDmxGetChannelLocksReply, Qt::QueuedConnection);
    connect(thread, &ZarbSocketThread::DmxSetChannelLocksReply, this,
            &ZarbDmxNode::handleDmxSetChannelLocksReply, Qt::QueuedConnection);
    connect(thread, &ZarbSocketThread::DmxGetChannelLevelsReply, this,
            &ZarbDmxNode::handleDmxGetChannelLevelsReply, Qt::QueuedConnection);
    connect(thread, &ZarbSocketThread::DmxSetChannelLevelsReply, this,
            &ZarbDmxNode::handleDmxSetChannelLevelsReply, Qt::QueuedConnection);
    connect(thread, &ZarbSocketThread::DmxGetOutletConfigReply, this,
            &ZarbDmxNode::handleDmxGetOutletConfigReply, Qt::QueuedConnection);
    connect(thread, &ZarbSocketThread::DmxSetOutletConfigReply, this,
            &ZarbDmxNode::handleDmxSetOutletConfigReply, Qt::QueuedConnection);
}

bool ZarbDmxNode::isConnected() const
{
    return m_node && m_node->isConnected();
}

bool ZarbDmxNode::sendRequest(quint16 type, const QByteArray& payload)
{
    if (!isConnected())
        return false;
    QByteArray frame =
        ZarbSocketThread::makeFrame(NodeFrame::RequestKind, type, m_node->version(), payload.size());
    // Swaps as many bytes as the payload has, starting right behind the header, so a frame already
    // sized for the payload keeps its length.
    frame.replace(NodeFrame::HeaderSize, payload.size(), payload);
    emit sendData(frame);
    return true;
}

bool ZarbDmxNode::validChannels(const QList<quint16>& channels) const
{
    for (quint16 channel : channels) {
        // Channel 0 must be refused because the callers index the caches with channel - 1. An
        // empty list passes.
        if (channel < 1 || channel > Channels)
            return false;
    }
    return true;
}

bool ZarbDmxNode::requestNodeInfo()
{
    if (!sendRequest(GetNodeInfo, QByteArray()))
        return false;
    // The node information covers at most four ports and only some of their fields, so the full
    // configuration is asked for port by port. The result depends on the first request alone.
    for (int i = 0; i < m_portCount; ++i)
        sendRequest(GetOutletConfig, QByteArray(1, char(i)));
    return true;
}

bool ZarbDmxNode::requestChannelLevels(quint8 port)
{
    return port < m_portCount && sendRequest(GetChannelLevels, QByteArray(1, char(port)));
}

bool ZarbDmxNode::requestChannelLocks(quint8 port)
{
    return port < m_portCount && sendRequest(GetChannelLocks, QByteArray(1, char(port)));
}

// All arguments are checked before anything is stored, so a refused call leaves the cache as it
// was. A false result can also mean that the node is not connected; the cache then already holds
// the new levels.
bool ZarbDmxNode::setChannelLevels(quint8 port, const QList<quint8>& levels, const QList<quint16>& channels)
{
    const int count = channels.size();
    // The payload needs 3 bytes for port and count, then 3 for each channel: two for its number
    // and one for its level.
    if (port >= m_portCount || levels.size() != count || !validChannels(channels) ||
        3 * count + 3 > NodeFrame::MaxPayload)
        return false;
    DmxPort* target = m_ports.at(port);
    // If a channel is listed twice, the later level stays in the cache, while both entries are
    // sent.
    for (int i = 0; i < count; ++i)
        target->levels[size_t(channels.at(i) - 1)] = levels.at(i);

    // All channel numbers come first, then all levels. For port 0 with channels 1 and 512 at
    // levels 10 and 20 the nine bytes are 00, 00 02, 00 01, 02 00, 0A 14, the levels starting at 3
    // + 2 * 2 = 7.
    QByteArray payload(3 * count + 3, '\0');
    payload[0] = char(port);
    appendBe16(payload, 1, quint16(count));
    for (int i = 0; i < count; ++i) {
        appendBe16(payload, 3 + 2 * i, channels.at(i));
        payload[3 + 2 * count + i] = char(levels.at(i));
    }
    return sendRequest(SetChannelLevels, payload);
}

// Unlike the levels, the locks are not stored here, so the port's lock words keep their old values
// until an answer brings others.
bool ZarbDmxNode::setChannelLocks(quint8 port, const QList<quint8>& locks, const QList<quint16>& channels,
                                  quint8 force)
{
    const int count = channels.size();
    if (port >= m_portCount || locks.size() != count || !validChannels(channels) ||
        3 * count + 4 > NodeFrame::MaxPayload)
        return false;
    // Laid out like the levels request, but the force byte at 3 moves the lists one byte on: two
    // channels stand at 4 and 6, their locks at 8 and 9.
    QByteArray payload(3 * count + 4, '\0');
    payload[0] = char(port);
    appendBe16(payload, 1, quint16(count));
    payload[3] = char(force);
    for (int i = 0; i < count; ++i) {
        appendBe16(payload, 4 + 2 * i, channels.at(i));
        payload[4 + 2 * count + i] = char(locks.at(i));
    }
    return sendRequest(SetChannelLocks, payload);
}

DmxPort* ZarbDmxNode::port(quint8 index) const
{
    return index < m_ports.size() ? m_ports.at(index) : nullptr;
}

quint8 ZarbDmxNode::channelLevel(quint8 port, quint16 channel) const
{
    const DmxPort* target = this->port(port);
    return target ? target->level(channel) : 0;
}

// Takes names and the short port records from the answer. Fields the records do not carry, such as
// merge mode or tables, are left for the port configuration answer.
void ZarbDmxNode::handleDmxGetNodeInfoReply(const QByteArray& payload, ushort protocolVersion,
                                            ushort firmwareVersion)
{
    if (protocolVersion != NodeFrame::ProtocolVersion)
        return;
    int recordSize = 0;
    if (firmwareVersion == 1) {
        // The size is 86 bytes of fixed part and four records: 86 + 4 * 10 = 126 here and 86 + 4 *
        // 14 = 142 for later firmware, whose two universes take four bytes each and not two.
        if (payload.size() != 126) {
            debugLine("FIRMVER1 handleDmxGetNodeInfoReply :: Invalid datasize ", payload.size());
            return;
        }
        recordSize = 10;
    } else if (firmwareVersion >= 2 && firmwareVersion <= 4) {
        if (payload.size() != 142) {
            debugLine("FIRMVER2 handleDmxGetNodeInfoReply :: Invalid datasize ", payload.size());
            return;
        }
        recordSize = 14;
    } else {
        return;
    }
    const PayloadReader in(payload);
    // A status other than 0 is a refusal, and nothing of the answer may reach the ports.
    if (in.be16(0) != 0)
        return;
    m_shortName = in.text(2, 18);
    m_longName = in.text(20, 64);
    m_nodeWord = in.be16(84);
    int changed = 0;
    // The answer has four records whatever the port count, so further ports are skipped and
    // surplus records are not read.
    for (int i = 0; i < m_ports.size() && i < 4; ++i) {
        DmxPort* target = m_ports.at(i);
        const int record = 86 + i * recordSize;
        const quint32 flags = in.be32(record);
        qint32 destination;
        qint32 source;
        quint16 number;
        if (recordSize == 10) {
            destination = in.be16(record + 4);
            source = in.be16(record + 6);
            number = in.be16(record + 8);
        } else {
            // The 32-bit universes are taken as signed, so FF FF FF FF reads as -1, whereas FF FF
            // in a version 1 record stays 65535.
            destination = qint32(in.be32(record + 4));
            source = qint32(in.be32(record + 8));
            number = in.be16(record + 12);
        }
        // Has to be compared before the assignments below overwrite the old values. Only flags and
        // source universe count here; a new destination or port number alone is announced by
        // dataChanged but not by nodeOutputPortDataChanged.
        if (target->flags != flags || target->sourceUniverse1 != source)
            ++changed;
        target->flags = flags;
        target->destinationUniverse = destination;
        target->sourceUniverse1 = source;
        target->portNumber = number;
        emit dataChanged(this, quint8(i));
    }
    if (changed > 0)
        emit nodeOutputPortDataChanged(this);
}

// Replaces a port's whole configuration. The firmware version picks the expected size and the
// layout of the head; from field 1 on the layout is shared and only its start moves.
void ZarbDmxNode::handleDmxGetOutletConfigReply(const QByteArray& payload, ushort protocolVersion,
                                                ushort firmwareVersion)
{
    if (protocolVersion != NodeFrame::ProtocolVersion)
        return;
    int expected;
    const char* invalidSize;
    if (firmwareVersion == 1) {
        expected = 5176;
        invalidSize = "FIRMVER1 handleDmxGetOutletConfigReply :: Invalid datasize ";
    } else if (firmwareVersion == 2) {
        expected = 5189;
        invalidSize = "FIRMVER2 handleDmxGetOutletConfigReply :: Invalid datasize ";
    } else if (firmwareVersion == 3 || firmwareVersion == 4) {
        expected = 5192;
        invalidSize = "FIRMVER3 handleDmxGetOutletConfigReply :: Invalid datasize ";
    } else {
        return;
    }
    // This exact match is what makes every fixed offset below valid, including the last protocol
    // byte at 5191 in an answer of 5192 bytes.
    if (payload.size() != expected) {
        debugLine(invalidSize, payload.size());
        return;
    }
    const PayloadReader in(payload);
    // The port number is read before the status is tested, which the size check allows, and is
    // used as an index only after the range test.
    const quint8 index = in.u8(2);
    if (in.be16(0) != 0 || index >= m_ports.size())
        return;
    DmxPort* target = m_ports.at(index);
    const bool first = firmwareVersion == 1;
    target->flags = in.be32(3);
    int base;
    if (first) {
        // In version 1 each universe is a single byte. Later answers use four bytes for each of
        // the three, which moves the rest of the head by 9 and field 1 from 21 to 30.
        target->destinationUniverse = in.u8(7);
        target->sourceUniverse1 = in.u8(8);
        target->sourceUniverse2 = in.u8(9);
        target->mergeMode = in.u8(10);
        target->source1Ip = in.le32(11);
        target->source2Ip = in.le32(15);
        target->mergeOffsetChannel = in.be16(19);
        base = 21;
    } else {
        target->destinationUniverse = qint32(in.be32(7));
        target->sourceUniverse1 = qint32(in.be32(11));
        target->sourceUniverse2 = qint32(in.be32(15));
        target->mergeMode = in.u8(19);
        target->source1Ip = in.le32(20);
        target->source2Ip = in.le32(24);
        target->mergeOffsetChannel = in.be16(28);
        base = 30;
    }
    target->field1 = in.be32(base + Outlet::Field1);
    target->field2 = in.u8(base + Outlet::Field2);
    in.table16(base + Outlet::Table1, target->table1);
    in.table16(base + Outlet::Table2, target->table2);
    in.table8(base + Outlet::Table3, target->table3);
    in.table16(base + Outlet::Table4, target->table4);
    in.table8(base + Outlet::Table5, target->table5);
    target->field3 = in.be32(base + Outlet::Field3);
    target->field4 = in.u8(base + Outlet::Field4);
    target->field5 = in.be32(base + Outlet::Field5);
    target->field6 = in.u8(base + Outlet::Field6);
    in.table16(base + Outlet::Table6, target->table6);
    target->name = in.text(base + Outlet::Name, Outlet::NameWidth);
    target->field7 = in.le32(base + Outlet::Field7);
    // A version 1 answer ends after field 7, so field 8 and the protocols keep what they held
    // before. Version 2 adds field 8, and versions 3 and 4 append the three protocol bytes right
    // behind it.
    if (!first) {
        target->field8 = in.be32(base + Outlet::Field8);
        if (firmwareVersion >= 3) {
            target->destinationProtocol = in.u8(5189);
            target->source1Protocol = in.u8(5190);
            target->source2Protocol = in.u8(5191);
        }
    }
    emit dataChanged(this, index);
}

void ZarbDmxNode::handleDmxGetChannelLevelsReply(const QByteArray& payload, ushort protocolVersion,
                                                 ushort firmwareVersion)
{
    if (protocolVersion != NodeFrame::ProtocolVersion || firmwareVersion < 1 || firmwareVersion > 4)
        return;
    // Two status bytes, the port and one level for each channel: 515 bytes.
    if (payload.size() != 3 + Channels) {
        debugLine("handleDmxGetChannelLevelsReply :: Invalid datasize ", payload.size());
        return;
    }
    const PayloadReader in(payload);
    const quint8 index = in.u8(2);
    if (in.be16(0) != 0 || index >= m_ports.size())
        return;
    // Overwrites the whole level cache of the port, including levels that setChannelLevels()
    // stored but the node has not taken over.
    in.table8(3, m_ports.at(index)->levels);
    emit getChannelLevelsHandled(this, index, true);
}

void ZarbDmxNode::handleDmxGetChannelLocksReply(const QByteArray& payload, ushort protocolVersion,
                                                ushort firmwareVersion)
{
    if (protocolVersion != NodeFrame::ProtocolVersion || firmwareVersion < 1 || firmwareVersion > 4)
        return;
    // Each channel has a 32-bit lock word, so the answer is 3 + 4 * 512 = 2051 bytes long.
    if (payload.size() != 3 + 4 * Channels) {
        debugLine("handleDmxGetLockStatusReply :: Invalid datasize ", payload.size());
        return;
    }
    const PayloadReader in(payload);
    const quint8 index = in.u8(2);
    if (in.be16(0) != 0 || index >= m_ports.size())
        return;
    auto& words = m_ports.at(index)->lockWords;
    for (int i = 0; i < Channels; ++i)
        words[size_t(i)] = in.be32(3 + 4 * i);
    debugLine("handleDmxGetLockStatusReply port: ", index);
    emit getChannelLocksHandled(this, index, true);
}

void ZarbDmxNode::handleDmxSetChannelLevelsReply(const QByteArray& payload, ushort protocolVersion,
                                                 ushort firmwareVersion)
{
    if (protocolVersion != NodeFrame::ProtocolVersion || firmwareVersion < 1 || firmwareVersion > 4)
        return;
    // The lower limit covers status, port and count, the upper one a list of all 512 channels: 5 +
    // 3 * 512 = 1541 bytes.
    if (payload.size() < 5 || payload.size() > 5 + 3 * Channels) {
        debugLine("handleDmxSetChannelLevelsReply :: Invalid datasize ", payload.size());
        return;
    }
    const PayloadReader in(payload);
    // Nothing is left to store on success, because setChannelLevels() put the levels into the
    // cache when it sent them.
    if (in.be16(0) == 0) {
        qDebug() << "handleDmxSetChannelLevelsReply :: SUCCESS";
        return;
    }
    const quint8 index = in.u8(2);
    if (index >= m_ports.size())
        return;
    // The node refused some levels and reports the ones it has.
    const int count = in.be16(3);
    auto& levels = m_ports.at(index)->levels;
    for (int i = 0; i < count; ++i) {
        const int channelAt = 5 + 2 * i;
        const int levelAt = 5 + 2 * count + i;
        // The count comes from the wire and may promise more than the answer holds. With 11 bytes
        // a count of 2 fits, its levels at 9 and 10; a count of 3 would put the first level at 11,
        // past the end, so the loop stops before it stores anything.
        if (channelAt + 2 > in.size() || levelAt + 1 > in.size())
            break;
        const quint16 channel = in.be16(channelAt);
        if (channel >= 1 && channel <= Channels)
            levels[size_t(channel - 1)] = in.u8(levelAt);
    }
}

// Reports the outcome through setChannelLocksHandled. Even an answer of invalid size is reported
// as failed, with port 0 and no channels; only a version mismatch ends without a signal.
void ZarbDmxNode::handleDmxSetChannelLocksReply(const QByteArray& payload, ushort protocolVersion,
                                                ushort firmwareVersion)
{
    if (protocolVersion != NodeFrame::ProtocolVersion || firmwareVersion < 1 || firmwareVersion > 4)
        return;
    if (payload.size() < 5 || payload.size() > 5 + 6 * Channels) {
        debugLine("handleDmxSetChannelLocksReply :: Invalid datasize ", payload.size());
        emit setChannelLocksHandled(this, 0, false, QList<quint16>());
        return;
    }
    const PayloadReader in(payload);
    const quint8 index = in.u8(2);
    // On success the lock words stay as they are; requestChannelLocks() fetches the current ones.
    if (in.be16(0) == 0) {
        emit setChannelLocksHandled(this, index, true, QList<quint16>());
        return;
    }
    if (index >= m_ports.size()) {
        emit setChannelLocksHandled(this, 0, false, QList<quint16>());
        return;
    }
    // The node refused some locks and reports the lock owners it has for the channels it lists.
    const int count = in.be16(3);
    auto& words = m_ports.at(index)->lockWords;
    QList<quint16> channels;
    for (int i = 0; i < count; ++i) {
        const int channelAt = 5 + 2 * i;
        // The lock words follow the complete channel list: with a count of 2 the channels stand at
        // 5 and 7 and the words at 9 and 13, 17 bytes in all.
        const int wordAt = 5 + 2 * count + 4 * i;
        if (channelAt + 2 > in.size() || wordAt + 4 > in.size())
            break;
        const quint16 channel = in.be16(channelAt);
        // A channel out of range is skipped and the loop goes on, since the positions of later
        // entries depend only on count and i. It is also left out of the list that the signal
        // carries.
        if (channel < 1 || channel > Channels)
            continue;
        words[size_t(channel - 1)] = in.be32(wordAt);
        channels.append(channel);
    }
    emit setChannelLocksHandled(this, index, false, channels);
}

void ZarbDmxNode::handleDmxSetOutletConfigReply(const QByteArray& payload, ushort protocolVersion,
                                                ushort firmwareVersion)
{
    if (protocolVersion != NodeFrame::ProtocolVersion || firmwareVersion < 1 || firmwareVersion > 4)
        return;
    // Only the size is looked at; the status is not decoded, no port changes and no signal is
    // emitted.
    if (payload.size() != 2)
        debugLine("handleDmxSetOutletConfigReply :: Invalid datasize ", payload.size());
}

void ZarbDmxNode::releaseChannels() {}
