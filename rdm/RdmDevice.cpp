/*
 * Holds one RDM device as root of its sub-devices: where it hangs in the network, whether it still
 * answers, its status messages and the requests awaiting an answer. Descriptive texts are not
 * stored here but read and written through the shared catalogue under the model key. A request
 * that leaves is registered with its transaction number; the answer is checked against that record
 * and then marked, while unanswered entries expire by time. Missed and received replies drive the
 * online state, and changes of state, location or node are announced to listeners.
 */
#include "RdmDevice.h"

#include "ArtNetDeviceData.h"
#include "ArtNetProtocol.h"
#include "NetworkPeer.h"
#include "RdmContainer.h"
#include "RdmPid.h"
#include "RdmStatusMessage.h"
#include "ZarbNode.h"

#include <algorithm>
#include <cstring>

namespace {
// Puts the two manufacturer bytes of the UID, high byte first, into the top 16 bits and leaves the
// lower 48 zero: bytes 0x12 0x34 give 0x1234000000000000.
quint64 manufacturerKey(const quint8* uidBytes)
{
    return quint64(quint16(uidBytes[0] << 8 | uidBytes[1])) << 48;
}
} // namespace

RdmDevice::RdmDevice(NetworkPeer* node, quint8 port, quint16 universe, const QString& uidText,
                     const quint8* uidBytes, QObject* parent, RdmContainer* catalogue)
    : RdmSubDevice(manufacturerKey(uidBytes), parent, catalogue), m_uid(uidText), m_location(tr("Undefined"))
{
    // The static initialiser runs the registration once per process; Qt needs the pointer type
    // registered to carry it through queued signals.
    static const bool registered = (qRegisterMetaType<RdmStatusMessage*>(), true);
    Q_UNUSED(registered)
    std::memcpy(m_uidBytes, uidBytes, sizeof m_uidBytes);
    m_node = node;
    m_nodeAddress = node ? node->address() : QHostAddress();
    m_portNo = port;
    m_universe = universe;
    computeOutlet();
    setObjectName(QStringLiteral("RdmDevice"));
}

RdmDevice::~RdmDevice()
{
    qDeleteAll(m_statusMessages);
    // The table is emptied before its sub-devices are deleted, so code reacting to a deletion
    // finds no dangling pointer in it.
    const QList<RdmSubDevice*> subDevices = m_subDevices.values();
    m_subDevices.clear();
    qDeleteAll(subDevices);
}

void RdmDevice::setModelDescr(const QString& text)
{
    // The text is filed under the model key, so devices with the same key share it. Without a
    // catalogue it is dropped.
    if (RdmContainer* texts = catalogue())
        texts->addModel(modelKey(), text);
}

QString RdmDevice::modelDescr() const
{
    RdmContainer* texts = catalogue();
    return texts ? texts->modelName(modelKey()) : RdmContainer::tr("Unknown");
}

void RdmDevice::setManufacturer(const QString& text)
{
    if (RdmContainer* texts = catalogue())
        texts->addManufacturer(modelKey(), text);
}

QString RdmDevice::manufacturer() const
{
    const QString unknown = RdmContainer::tr("Unknown");
    RdmContainer* texts = catalogue();
    const QString name = texts ? texts->manufacturerName(modelKey()) : unknown;
    // A missing catalogue and a catalogue answer equal to the translated "Unknown" are treated
    // alike: the manufacturer number from the UID is shown instead.
    if (name == unknown)
        return QStringLiteral("ESTA: 0x%1").arg(manufacturerId(), 4, 16, QLatin1Char(' '));
    return name;
}

void RdmDevice::setSwLabel(const QString& text)
{
    if (RdmContainer* texts = catalogue())
        texts->addSoftwareVersionLabel(modelKey(), text);
}

QString RdmDevice::swLabel() const
{
    RdmContainer* texts = catalogue();
    return texts ? texts->softwareVersionLabel(modelKey()) : RdmContainer::tr("Unknown version");
}

void RdmDevice::setIdentify(quint8 on)
{
    // An identify value also counts as a sign of life and brings the device online, but leaves the
    // count of missed polls alone.
    RdmSubDevice::setIdentify(on);
    if (m_onlineState != Online)
        changeOnlineState(Online);
}

NetworkPeer* RdmDevice::gatewayNode() const
{
    return m_node;
}

void RdmDevice::setLocation(const QString& location)
{
    if (location == m_location)
        return;
    m_location = location;
    announce();
}

void RdmDevice::setNode(NetworkPeer* node, quint8 port, quint16 universe)
{
    m_node = node;
    m_nodeAddress = node ? node->address() : QHostAddress();
    m_portNo = port;
    // Reads the node and port number, so both must be set before this call; the announcement comes
    // last so that listeners see the complete new place.
    computeOutlet();
    m_universe = universe;
    announce();
}

void RdmDevice::computeOutlet()
{
    // Art-Net nodes number their ports per bind index: the outlet counts on
    // over all bind indexes of the node. The maker's newer nodes number their
    // outlets themselves.
    m_outlet = m_portNo;
    if (!m_node)
        return;
    const ZarbNode* makerNode = m_node->node();
    if (makerNode && NetworkPeer::productFamily(makerNode->productId()) == ProductFamily::NewerNode)
        return;
    const ArtNetDeviceData* artNet = m_node->artNetData(0);
    // Port 2 on bind index 3 of a node with 4 ports per index becomes outlet 2 + 2 * 4 = 10. Index
    // 1 adds nothing, and index 0 keeps the plain port number.
    if (artNet && artNet->getBindIndex() != 0)
        m_outlet = quint8(m_portNo + (artNet->getBindIndex() - 1) * artNet->getNumPorts());
}

RdmSubDevice* RdmDevice::subDevice(quint16 number)
{
    // Number 0 addresses the root device itself; an unknown number yields null, which callers must
    // check.
    if (number == 0)
        return this;
    return m_subDevices.value(number, nullptr);
}

quint16 RdmDevice::subDeviceNumber(const RdmSubDevice* subDevice) const
{
    for (auto it = m_subDevices.constBegin(); it != m_subDevices.constEnd(); ++it) {
        if (it.value() == subDevice)
            return it.key();
    }
    // 0 stands for the root device but is also the answer for a sub-device that is not in the
    // table.
    return 0;
}

QList<quint16> RdmDevice::subDeviceNumbers() const
{
    QList<quint16> numbers = m_subDevices.keys();
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

void RdmDevice::setSubDeviceCount(quint16 count)
{
    // A different count discards every existing sub-device, so pointers fetched earlier become
    // invalid. The signal is sent only when some were actually removed.
    if (count != subDeviceCount()) {
        const QList<RdmSubDevice*> subDevices = m_subDevices.values();
        m_subDevices.clear();
        qDeleteAll(subDevices);
        if (!subDevices.isEmpty())
            emit subDeviceNumbersChanged();
    }
    m_pendingSubDeviceCount = count;
}

void RdmDevice::createSubDevice(quint16 number)
{
    // An existing sub-device is kept, with its data and the pointers others hold to it.
    if (m_subDevices.contains(number))
        return;
    auto* subDevice = new RdmSubDevice(manufacturerKey(m_uidBytes), this, catalogue());
    m_subDevices.insert(number, subDevice);
    // Whoever shows the device hears of its sub-devices' changes through the device.
    connect(subDevice, &RdmSubDevice::rdmDeviceUpdated, this, &RdmSubDevice::rdmDeviceUpdated);
    connect(subDevice, &RdmSubDevice::refusalChanged, this, &RdmSubDevice::refusalChanged);
    // The guard keeps the unsigned counter from wrapping to 65535 when more sub-devices appear
    // than were announced.
    if (m_pendingSubDeviceCount > 0)
        --m_pendingSubDeviceCount;
    emit subDeviceNumbersChanged();
}

void RdmDevice::applyDmxBlockAddress(quint16 totalFootprint, quint16 baseAddress)
{
    // Addresses are dealt out in ascending sub-device order, each starting where the previous
    // footprint ends. Base 100, total 30 and three footprints of 10 give 100, 110 and 120; the
    // loop then stops at 130. Sub-devices beyond the block keep their address.
    const quint16 end = quint16(baseAddress + totalFootprint);
    quint16 address = baseAddress;
    const QList<quint16> numbers = subDeviceNumbers();
    for (quint16 number : numbers) {
        RdmSubDevice* target = m_subDevices.value(number);
        target->setDmxStartAddress(address);
        address = quint16(address + target->dmxFootprint());
        if (address >= end)
            break;
    }
}

quint8 RdmDevice::missedReply()
{
    // Two misses in a row only raise the count to 1 and 2. The third takes the device offline
    // while the count stays at 2, until a reply resets it.
    if (m_missedPolls < 2) {
        ++m_missedPolls;
    } else if (m_missedPolls == 2) {
        if (m_onlineState != Offline)
            changeOnlineState(Offline);
    } else {
        m_missedPolls = 0;
    }
    return m_missedPolls;
}

void RdmDevice::setOnlineState(int state)
{
    if (m_onlineState == state)
        return;
    changeOnlineState(state);
}

void RdmDevice::changeOnlineState(int state)
{
    // The new state is stored before the signal goes out, so a listener that queries the device
    // already sees it. Callers check beforehand that the state really differs.
    const int previous = m_onlineState;
    m_onlineState = state;
    emit onlineStateChanged(previous, state);
    announce();
}

void RdmDevice::replyReceived()
{
    // Must run before the count is reset, because it reads it. A device set offline without a
    // missed poll is not brought back by a reply.
    if ((m_missedPolls > 0 || m_onlineState == NotYetAnswered) && m_onlineState != Online)
        changeOnlineState(Online);
    m_missedPolls = 0;
}

void RdmDevice::addStatusMessage(RdmStatusMessage* message)
{
    // The device takes ownership. Messages pushed out by the limit are deleted, so a pointer
    // received through the signal is valid only as long as its message stays listed.
    m_statusMessages.append(message);
    // Only a snapshot empties the list; without snapshots the oldest give way.
    while (m_statusMessages.size() > maxStatusMessages)
        delete m_statusMessages.takeFirst();
    emit addMessage(message);
}

void RdmDevice::clearStatusMessages()
{
    const QList<RdmStatusMessage*> messages = m_statusMessages;
    m_statusMessages.clear();
    qDeleteAll(messages);
}

void RdmDevice::queueStatusIdRequest(quint16 id, bool atFront)
{
    if (atFront)
        m_statusIdRequests.prepend(id);
    else
        m_statusIdRequests.append(id);
}

quint16 RdmDevice::takeStatusIdRequest()
{
    // 0 means that nothing is queued.
    return m_statusIdRequests.isEmpty() ? 0 : m_statusIdRequests.takeFirst();
}

void RdmDevice::setExpectedTransactionNumber(quint8 number, qint64 now, quint16 pid, quint16 subDevice)
{
    m_expectedTransactionNumber = number;
    m_statusIdByTransaction.remove(number);
    // Transaction numbers are 8 bits and come round again. An older entry with the same number has
    // to go first, or its earlier deadline would later clear the mark of the new request.
    expireAnswers(now);
    forgetAwaited(number);
    m_unansweredRequests.set(number);
    const bool list = pid == Rdm::PidSupportedParameters;
    // Appending keeps the list sorted by deadline as long as callers pass a time that does not run
    // backwards. The flag, not the stored 0, tells other requests from a parameter list asked of
    // the root device.
    m_awaitedAnswers.push_back({now + answerTimeoutMs, list ? subDevice : quint16(0), number, list});
    m_awaitedLists += list ? 1 : 0;
}

bool RdmDevice::awaitsAnswer(quint8 number, qint64 now)
{
    // Overdue requests are dropped first, so an answer arriving exactly at its deadline is already
    // too late.
    expireAnswers(now);
    return m_unansweredRequests.test(number);
}

void RdmDevice::markAnswered(quint8 number)
{
    forgetAwaited(number);
}

bool RdmDevice::awaitsSupportedList(quint16 subDevice, qint64 now)
{
    // Asked for every filtered request that leaves: mostly none is on its way.
    if (m_awaitedLists == 0)
        return false;
    expireAnswers(now);
    return std::any_of(m_awaitedAnswers.begin(), m_awaitedAnswers.end(),
                       [subDevice](const AwaitedAnswer& awaited) {
                           return awaited.supportedList && awaited.supportedListOf == subDevice;
                       });
}

void RdmDevice::expireAnswers(qint64 now)
{
    // They time out in the order they left.
    auto end = m_awaitedAnswers.begin();
    // Stops at the first entry not yet due. Clearing the mark by number is sound because at most
    // one entry per number is kept.
    while (end != m_awaitedAnswers.end() && end->deadline <= now) {
        m_unansweredRequests.reset(end->number);
        m_awaitedLists -= end->supportedList ? 1 : 0;
        ++end;
    }
    m_awaitedAnswers.erase(m_awaitedAnswers.begin(), end);
}

void RdmDevice::forgetAwaited(quint8 number)
{
    if (!m_unansweredRequests.test(number))
        return;
    m_unansweredRequests.reset(number);
    const auto awaited =
        std::find_if(m_awaitedAnswers.begin(), m_awaitedAnswers.end(),
                     [number](const AwaitedAnswer& entry) { return entry.number == number; });
    if (awaited != m_awaitedAnswers.end()) {
        // The count of awaited lists is adjusted while the entry still exists; it must match the
        // list, since awaitsSupportedList() trusts a zero without searching.
        m_awaitedLists -= awaited->supportedList ? 1 : 0;
        m_awaitedAnswers.erase(awaited);
    }
}

quint16 RdmDevice::takeStatusIdOfTransaction(quint8 transaction)
{
    // Without an entry this yields 0. Otherwise the id also leaves the request queue, one
    // occurrence only, so it is not asked for again.
    const quint16 id = m_statusIdByTransaction.take(transaction);
    if (id != 0)
        m_statusIdRequests.removeOne(id);
    return id;
}

bool RdmDevice::isOwnManufacturer() const
{
    return m_uidBytes[0] == quint8(ArtNet::EstaManufacturerId >> 8) &&
           m_uidBytes[1] == quint8(ArtNet::EstaManufacturerId & 0xFF);
}

bool RdmDevice::usesFinalEndpointPids() const
{
    // The draft numbers apply only to listed models with software below 6: version 5 gives false,
    // version 6 true. An unlisted model gives true at any version.
    return !(hasListedModelId() && softwareVersionId() < 6);
}
