/*
 * Sends and receives Art-Net records through one transport. The plain send methods patch records
 * prepared by initTemplates and reuse them, so they belong to the engine's own thread; the
 * FromAnyThread variants build local records and copy the broadcast address under a lock. Incoming
 * datagrams are read in batches, checked for the Art-Net identifier and for the minimum size of
 * their OpCode, copied into zero-filled records and emitted as signals. The transport is bound by
 * bindSockets, not by the constructor.
 */
#include "ArtNetEngine.h"

#include "ArtNetProtocol.h"
#include "ArtNetTransport.h"
#include "ArtNetUdpTransport.h"

#include <QDebug>
#include <QHash>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace {

// Minimum bytes of a datagram of each OpCode: its fixed header. Anything shorter is dropped
// before a single byte of it is copied.
constexpr int MinPollSize = 14;
constexpr int MinPollReplySize = 239;
// ArtCommand without its data: 528 - 512 = 16, so an empty command passes.
constexpr int MinCommandSize = 16;
// ArtDmx without its slots: 530 - 512 = 18.
constexpr int MinDmxSize = 18;
constexpr int MinSyncSize = 14;
constexpr int MinTodDataSize = 28;
constexpr int MinRdmSize = 26;

// Sizes the array on the stack in processPendingDatagrams; with 16 batches, one wake-up handles at
// most 1024 datagrams.
constexpr int BatchSize = 64;
// Batches read per wake-up before the event loop gets its turn again.
constexpr int MaxBatchesPerWakeUp = 16;

// Copies the datagram into a record and zeroes whatever the datagram did not fill.
template <typename Record> void copyRecord(Record& record, const quint8* data, int size)
{
    // A longer datagram is cut to the record. A shorter one leaves a zeroed tail, so receivers
    // never see stale stack bytes: 118 bytes of an ArtDmx are copied and the other 412 set to 0.
    const int n = std::min<int>(size, int(sizeof(Record)));
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&record);
    std::memcpy(bytes, data, size_t(n));
    std::memset(bytes + n, 0, sizeof(Record) - size_t(n));
}

void writeName(char* field, int width, const QString& text)
{
    // Keep the terminating zero: readers of the field rely on it.
    const QByteArray bytes = text.toLatin1();
    // A field of 18 bytes takes at most 17 characters; a longer text is cut without notice.
    const int n = std::min(bytes.size(), width - 1);
    std::memset(field, 0, size_t(width));
    std::memcpy(field, bytes.constData(), size_t(n));
}

// Takes six groups of one or two hex digits separated by colons, such as 0:1a:2B:3:4:5. The bytes
// are collected in a local array first, so a bad last group leaves the caller's array untouched.
bool parseMac(const QString& text, quint8 (&mac)[6])
{
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() != 6)
        return false;
    quint8 parsed[6];
    for (int i = 0; i < 6; ++i) {
        const QString& part = parts.at(i);
        bool ok = false;
        const uint value = part.toUInt(&ok, 16);
        // The length check also turns away a group such as 001, which toUInt would read as 1.
        if (!ok || part.isEmpty() || part.size() > 2 || value > 0xff)
            return false;
        parsed[i] = quint8(value);
    }
    std::memcpy(mac, parsed, sizeof(parsed));
    return true;
}

} // namespace

ArtNetEngine::ArtNetEngine(const QHostAddress& address, const quint16& port, quint8 style, bool replyToPolls)
    : ArtNetEngine(address, port, style, replyToPolls, new ArtNetUdpTransport)
{
}

// Takes ownership of the transport, which the destructor deletes.
ArtNetEngine::ArtNetEngine(const QHostAddress& address, const quint16& port, quint8 style, bool replyToPolls,
                           ArtNetTransport* transport)
    : m_bindAddress(address), m_subnetMask(QStringLiteral("255.0.0.0")),
      m_broadcastAddress(QHostAddress::Broadcast), m_port(port), m_transport(transport),
      m_replyToPolls(replyToPolls), m_autoPollTimer(new QTimer)
{
    initTemplates(style);
    // With a parent left in place, that parent could delete the transport a second time.
    m_transport->setParent(nullptr);
    connect(m_transport, &ArtNetTransport::readyRead, this, &ArtNetEngine::processPendingDatagrams);
    // The timer stays idle until startAutoPoll.
    m_autoPollTimer->setInterval(1000);
    connect(m_autoPollTimer, &QTimer::timeout, this, &ArtNetEngine::autoPollTimedOut);
}

ArtNetEngine::~ArtNetEngine()
{
    delete m_autoPollTimer;
    delete m_transport;
}

// Fills the reusable records once, so that the send methods only change the fields that vary from
// packet to packet.
void ArtNetEngine::initTemplates(quint8 style)
{
    ArtNet::initRecord(m_pollReply, ArtNet::OpPollReply);
    // An engine bound to something other than an IPv4 address reports an address of zeros. The
    // bytes are stored high byte first: 0x01020304 becomes 1, 2, 3, 4.
    const quint32 ip =
        m_bindAddress.protocol() == QAbstractSocket::IPv4Protocol ? m_bindAddress.toIPv4Address() : 0;
    m_pollReply.IpAddress[0] = quint8(ip >> 24);
    m_pollReply.IpAddress[1] = quint8(ip >> 16);
    m_pollReply.IpAddress[2] = quint8(ip >> 8);
    m_pollReply.IpAddress[3] = quint8(ip);
    // Unlike the address, the port goes low byte first: 6454 is 0x1936 and becomes 0x36, 0x19.
    m_pollReply.Port[0] = quint8(m_port & 0xff);
    m_pollReply.Port[1] = quint8(m_port >> 8);
    m_pollReply.OemHi = quint8(ArtNet::OwnOemCode >> 8);
    m_pollReply.Oem = quint8(ArtNet::OwnOemCode & 0xff);
    m_pollReply.EstaManLo = quint8(ArtNet::EstaManufacturerId & 0xff);
    m_pollReply.EstaManHi = quint8(ArtNet::EstaManufacturerId >> 8);
    writeName(m_pollReply.ShortName, sizeof(m_pollReply.ShortName), QStringLiteral("Korvale ArtNet"));
    writeName(m_pollReply.LongName, sizeof(m_pollReply.LongName), QStringLiteral("Korvale ArtNet Engine"));
    m_pollReply.Style = style;
    m_pollReply.Status2 = 0x08;

    ArtNet::initRecord(m_artPoll, ArtNet::OpPoll);
    ArtNet::initRecord(m_todRequest, ArtNet::OpTodRequest);
    ArtNet::initRecord(m_todControl, ArtNet::OpTodControl);
    ArtNet::initRecord(m_timeCode, ArtNet::OpTimeCode);
    ArtNet::initRecord(m_artDmx, ArtNet::OpDmx);
    ArtNet::initRecord(m_artSync, ArtNet::OpSync);
}

bool ArtNetEngine::bindSockets()
{
    // Starts the interval that receivedByteRate measures over; without it the rate stays 0.
    m_rateTimer.start();
    // Allows binding again. The earlier socket is closed before the new attempt, so a failure
    // leaves the engine unbound.
    if (m_transport->isBound()) {
        m_transport->close();
        qDebug() << "Disconnected peer socket";
    }
    // One socket on any IPv4 address: a second socket on the same port would take the unicast
    // traffic away from the first, and a socket bound to a unicast address gets no broadcasts.
    if (!m_transport->bind(m_port)) {
        qDebug() << "ArtNetEngine Unable to bind to m_receiveSocket";
        return false;
    }
    return true;
}

void ArtNetEngine::setShortName(const QString& name)
{
    writeName(m_pollReply.ShortName, sizeof(m_pollReply.ShortName), name);
}

void ArtNetEngine::setLongName(const QString& name)
{
    writeName(m_pollReply.LongName, sizeof(m_pollReply.LongName), name);
}

void ArtNetEngine::setSubnetMask(const QString& mask)
{
    m_subnetMask = QHostAddress(mask);
}

void ArtNetEngine::setBroadcastAddress(const QString& address)
{
    // The FromAnyThread methods read the address under this lock. The other senders read it
    // without, so the setter belongs on the engine's own thread.
    QMutexLocker lock(&m_broadcastLock);
    if (address.isEmpty())
        m_broadcastAddress = QHostAddress(QHostAddress::Broadcast);
    else
        m_broadcastAddress = QHostAddress(address);
}

void ArtNetEngine::setMacAddress(const QString& mac)
{
    quint8 bytes[6];
    // A malformed text changes nothing: the stored text, the poll reply and the UID keep their
    // earlier values.
    if (!parseMac(mac, bytes)) {
        qDebug() << "not a MAC address:" << mac;
        return;
    }
    m_macAddress = mac;
    std::memcpy(m_pollReply.MAC, bytes, sizeof(bytes));
    // The UID starts with the manufacturer id, high byte first, and takes its last three bytes
    // from the MAC address, so it changes with the interface.
    m_rdmUid[0] = quint8(ArtNet::EstaManufacturerId >> 8);
    m_rdmUid[1] = quint8(ArtNet::EstaManufacturerId & 0xff);
    m_rdmUid[2] = 0x1A;
    // The sum wraps within a byte: 0xF0 + 0x26 is 0x116 and is stored as 0x16. Different MAC bytes
    // still give different results.
    m_rdmUid[3] = quint8(bytes[3] + 0x26);
    m_rdmUid[4] = bytes[4];
    m_rdmUid[5] = bytes[5];
}

void ArtNetEngine::setLimitedBroadcast(bool limited)
{
    m_limitedBroadcast = limited;
}

bool ArtNetEngine::isAutoPolling() const
{
    return m_autoPollTimer->isActive();
}

quint32 ArtNetEngine::receivedByteRate()
{
    // The timer is not restarted here, so a silent stretch counts towards the next measured
    // interval.
    if (m_byteCount == 0)
        return 0;
    const qint64 elapsed = m_rateTimer.isValid() ? m_rateTimer.elapsed() : 0;
    if (elapsed < 1)
        return 0; // keep counting: the interval is too short to measure
    // Bytes per second: 5000 bytes in 250 ms give 5000 * 1000 / 250 = 20000. Reading the rate
    // starts a new interval, so two callers would split the count between them.
    const quint64 rate = m_byteCount * 1000u / quint64(elapsed);
    m_byteCount = 0;
    m_rateTimer.restart();
    return rate > 0xffffffffu ? 0xffffffffu : quint32(rate);
}

void ArtNetEngine::startAutoPoll()
{
    // The first poll goes out after one interval, not at once, and calling this while the timer
    // runs starts the interval again.
    m_autoPollTimer->start();
}

void ArtNetEngine::stopAutoPoll()
{
    m_autoPollTimer->stop();
}

void ArtNetEngine::resetPacketCount()
{
    m_packetCount = 0;
}

void ArtNetEngine::restartTimeCode()
{
    m_timeCodeTimer.restart();
}

void ArtNetEngine::sendBytes(const void* data, int size, const QHostAddress& address)
{
    // A null address stands for the broadcast address. The destination port is the one the engine
    // itself binds to.
    m_transport->send(data, size, address.isNull() ? m_broadcastAddress : address, m_port);
}

void ArtNetEngine::sendArtPoll(const ArtPoll& poll, const QHostAddress& address)
{
    sendBytes(&poll, sizeof(poll), address);
}

void ArtNetEngine::sendArtPoll(const QHostAddress& address, bool replyToSender)
{
    // Sets or clears bit 0 and keeps the other flags, as the record is reused by later polls.
    // processDatagram reads the same bit in polls from others.
    m_artPoll.Flags = quint8((m_artPoll.Flags & ~1u) | (replyToSender ? 1u : 0u));
    sendBytes(&m_artPoll, sizeof(m_artPoll), address);
}

void ArtNetEngine::sendArtCommand(const ArtCommand& command, const QHostAddress& address)
{
    sendBytes(&command, sizeof(command), address);
}

void ArtNetEngine::sendArtDmx(const ArtDmx& dmx, const QHostAddress& address)
{
    sendBytes(&dmx, sizeof(dmx), address);
}

void ArtNetEngine::sendArtDmxPackets(uint first, uint last, const QByteArray& data)
{
    // Port-addresses are 15 bits; never loop past the last one (nor forever on 0xffffffff).
    constexpr uint MaxPortAddress = 0x7fff;
    if (first > last || first > MaxPortAddress)
        return;
    // A range from 0x7ffe to 0x9000 is cut to two frames, 0x7ffe and 0x7fff.
    last = std::min(last, MaxPortAddress);
    const int size = std::min(data.size(), ArtNet::DmxSlots);
    // The whole record is sent whatever the slot count, so old slots must not linger. With an
    // unchanged length the copy below overwrites each used slot; when 24 slots follow 512, the
    // clearing sets slots 25 to 512 to 0.
    if (size != ArtNet::dmxLengthOf(m_artDmx)) {
        std::memset(m_artDmx.Data, 0, sizeof(m_artDmx.Data));
        m_artDmx.LengthHi = quint8(size >> 8);
        m_artDmx.Length = quint8(size & 0xff);
    }
    std::memcpy(m_artDmx.Data, data.constData(), size_t(size));
    for (uint u = first; u <= last; ++u) {
        ArtNet::setPortAddress(m_artDmx, quint16(u));
        sendBytes(&m_artDmx, sizeof(m_artDmx), m_broadcastAddress);
    }
}

void ArtNetEngine::sendArtSync()
{
    sendBytes(&m_artSync, sizeof(m_artSync), m_broadcastAddress);
}

bool ArtNetEngine::sendsFromAnyThread() const
{
    return m_transport->sendsFromAnyThread();
}

// Does the work of sendArtDmxPackets with a local record, because m_artDmx is changed by the
// engine's own thread. It relies on a transport that accepts such sends, which
// sendsFromAnyThread() reports.
void ArtNetEngine::sendArtDmxPacketsFromAnyThread(uint first, uint last, const QByteArray& data)
{
    constexpr uint MaxPortAddress = 0x7fff;
    if (first > last || first > MaxPortAddress)
        return;
    last = std::min(last, MaxPortAddress);
    QHostAddress broadcast;
    {
        // Copying the address keeps the lock short: it is not held during the sends, which can
        // number 32768.
        QMutexLocker lock(&m_broadcastLock);
        broadcast = m_broadcastAddress;
    }
    ArtDmx dmx;
    ArtNet::initRecord(dmx, ArtNet::OpDmx);
    const int size = std::min(data.size(), ArtNet::DmxSlots);
    // The full record goes out for a short frame too, so the slots past its length have to be
    // zero.
    std::memset(dmx.Data, 0, sizeof(dmx.Data));
    dmx.LengthHi = quint8(size >> 8);
    dmx.Length = quint8(size & 0xff);
    std::memcpy(dmx.Data, data.constData(), size_t(size));
    for (uint u = first; u <= last; ++u) {
        ArtNet::setPortAddress(dmx, quint16(u));
        m_transport->send(&dmx, sizeof(dmx), broadcast, m_port);
    }
}

void ArtNetEngine::sendArtSyncFromAnyThread()
{
    QHostAddress broadcast;
    {
        QMutexLocker lock(&m_broadcastLock);
        broadcast = m_broadcastAddress;
    }
    ArtSync sync;
    ArtNet::initRecord(sync, ArtNet::OpSync);
    m_transport->send(&sync, sizeof(sync), broadcast, m_port);
}

void ArtNetEngine::sendArtPollReply(const ArtPollReply& reply, const QHostAddress& address)
{
    sendBytes(&reply, sizeof(reply), address);
}

void ArtNetEngine::sendArtRdm(const ArtRdm& rdm, const QHostAddress& address)
{
    // Header (24), message length byte at record byte 25, plus 16 more: the message, its checksum
    // and slack, always inside the 303-byte record (24 + 255 + 16 < 303).
    const int size = int(rdm.RdmPacket[1]) + 40;
    // Only the used part of the record is sent: a message length of 24 gives 24 + 40 = 64 bytes.
    sendBytes(&rdm, size, address);
}

void ArtNetEngine::sendArtTodControl(const ArtTodControl& control, const QHostAddress& address)
{
    sendBytes(&control, sizeof(control), address);
}

void ArtNetEngine::sendForceDiscovery()
{
    m_todControl.Net = 0;
    m_todControl.Command = 1;
    // Broadcasts one record for each of the 256 low address bytes, with net 0 throughout.
    for (int address = 0; address < 256; ++address) {
        m_todControl.Address = quint8(address);
        sendBytes(&m_todControl, sizeof(m_todControl), m_broadcastAddress);
    }
}

void ArtNetEngine::sendArtTodRequest(const ArtTodRequest& request, const QHostAddress& address)
{
    sendBytes(&request, sizeof(request), address);
}

void ArtNetEngine::sendArtTodRequest(const QList<quint8>& addresses, uchar net, const QHostAddress& address)
{
    // A list longer than the record can hold sends nothing, rather than a request that silently
    // leaves addresses out. An empty list is still sent, with a count of 0.
    if (addresses.size() > int(sizeof(m_todRequest.Address)))
        return;
    m_todRequest.AdCount = quint8(addresses.size());
    m_todRequest.Net = net;
    // Entries past the count are zero: a node must never see a port-address of an earlier request.
    std::memset(m_todRequest.Address, 0, sizeof(m_todRequest.Address));
    for (int i = 0; i < addresses.size(); ++i)
        m_todRequest.Address[i] = addresses.at(i);
    sendBytes(&m_todRequest, sizeof(m_todRequest), address);
}

void ArtNetEngine::setTimeCodePosition(ArtTimeCode& record, quint64 elapsedMs, uchar type)
{
    const quint64 t = elapsedMs;
    // Only the part below a second is turned into frames, so the frame number starts again at 0
    // each second and stays below the frame rate.
    const quint64 r = t % 1000;
    quint64 frames;
    switch (type) {
    case 1:
        // Truncated, not rounded: 500 ms gives 500 * 25 / 1000 = 12, and 999 ms gives 24, the last
        // frame of the second.
        frames = r * 25 / 1000;
        break;
    case 2:
        frames = r * 2997 / 100000; // r * 29.97 / 1000, truncated
        break;
    case 3:
        frames = r * 30 / 1000;
        break;
    default:
        // Type 0 and unlisted types count 24 frames a second, while the record keeps the type it
        // was given.
        frames = r * 24 / 1000;
        break;
    }
    record.Type = type;
    // 3723500 ms becomes 1 hour, 2 minutes and 3 seconds, with 500 ms left for the frames. The
    // hours wrap to 0 after 23.
    record.Hours = quint8((t / 3600000) % 24);
    record.Minutes = quint8((t % 3600000) / 60000);
    record.Seconds = quint8((t % 60000) / 1000);
    record.Frames = quint8(frames);
}

void ArtNetEngine::sendArtTimeCode(uchar type, const QHostAddress& address)
{
    // Before the first restartTimeCode the time code stands at zero.
    const quint64 t = m_timeCodeTimer.isValid() ? quint64(m_timeCodeTimer.elapsed()) : 0;
    setTimeCodePosition(m_timeCode, t, type);
    sendBytes(&m_timeCode, sizeof(m_timeCode), address);
}

void ArtNetEngine::sendArtAddress(const ArtAddress& address, const QHostAddress& destination)
{
    sendBytes(&address, sizeof(address), destination);
}

void ArtNetEngine::autoPollTimedOut()
{
    // An earlier sendArtPoll may have left bit 0 set in the shared record; automatic polls ask for
    // broadcast replies.
    m_artPoll.Flags = quint8(m_artPoll.Flags & ~1u);
    sendBytes(&m_artPoll, sizeof(m_artPoll), m_broadcastAddress);
    // The limited broadcast comes in addition to the configured address and does not replace it.
    if (m_limitedBroadcast)
        sendBytes(&m_artPoll, sizeof(m_artPoll), QHostAddress(QHostAddress::Broadcast));
}

void ArtNetEngine::processPendingDatagrams()
{
    ArtNetDatagram batch[BatchSize];
    for (int round = 0; round < MaxBatchesPerWakeUp; ++round) {
        const int n = m_transport->readDatagrams(batch, BatchSize);
        for (int i = 0; i < n; ++i)
            processDatagram(batch[i].data, batch[i].size, batch[i].senderIpv4, batch[i].senderPort);
        // A batch that is not full means nothing more was waiting. A full one is followed by
        // another read, up to the limit per wake-up.
        if (n < BatchSize)
            break;
    }
}

// Keeps one QHostAddress for each sender, so that frequent traffic does not build a new one for
// every datagram. The reference points into the hash and holds only until a later call inserts or
// clears.
const QHostAddress& ArtNetEngine::senderAddress(quint32 ipv4)
{
    auto it = m_senderAddresses.constFind(ipv4);
    if (it != m_senderAddresses.constEnd())
        return *it;
    // Bounds the memory when very many source addresses turn up; senders still active are simply
    // added again.
    if (m_senderAddresses.size() >= 4096)
        m_senderAddresses.clear();
    return *m_senderAddresses.insert(ipv4, QHostAddress(ipv4));
}

void ArtNetEngine::processDatagram(const quint8* data, int size, quint32 senderIpv4, quint16 senderPort)
{
    // Traffic without the Art-Net identifier is dropped here and enters neither the packet count
    // nor the byte count.
    if (size < 8 || std::memcmp(data, ArtNet::Id, sizeof(ArtNet::Id)) != 0)
        return;
    size = std::min(size, ArtNet::MaxPacketSize);
    // Counted before the OpCode is looked at, so packets that are later dropped as too short or
    // unknown are included.
    ++m_packetCount;
    m_byteCount += quint64(size);
    if (size < 10)
        return;
    // Low byte first: the bytes 0x00, 0x50 give 0x5000, an ArtDmx.
    const quint16 opCode = quint16(data[8] | (data[9] << 8));
    const QHostAddress& sender = senderAddress(senderIpv4);

    switch (opCode) {
    case ArtNet::OpPoll: {
        if (size < MinPollSize)
            return;
        ArtPoll poll;
        copyRecord(poll, data, size);
        // Bit 0 of the flags asks for an answer to the sender alone; without it, or with a sender
        // address of 0, the reply is broadcast. The signal below is emitted whether or not the
        // engine replies.
        if (m_replyToPolls) {
            // Answers always go to the Art-Net port, never to the poll's source port.
            const bool toSender = (poll.Flags & 0x01) && !sender.isNull() && senderIpv4 != 0;
            sendBytes(&m_pollReply, sizeof(m_pollReply), toSender ? sender : m_broadcastAddress);
        }
        emit receivedArtPoll(poll, sender, senderPort);
        break;
    }
    case ArtNet::OpPollReply: {
        if (size < MinPollReplySize)
            return;
        ArtPollReply reply;
        copyRecord(reply, data, size);
        emit receivedArtPollReply(reply, sender, senderPort);
        break;
    }
    case ArtNet::OpCommand: {
        if (size < MinCommandSize)
            return;
        ArtCommand command;
        copyRecord(command, data, size);
        // The usable length is the smallest of what the sender claims, what arrived and what fits:
        // 36 bytes claiming 100 give min(100, 20, 512) = 20. It is written back, so receivers can
        // go by the record's own length.
        const int length = std::min(
            {(command.LengthHi << 8) | command.LengthLo, size - MinCommandSize, int(sizeof(command.Data))});
        command.LengthHi = quint8(length >> 8);
        command.LengthLo = quint8(length & 0xff);
        emit receivedArtCommand(command, sender, senderPort);
        break;
    }
    case ArtNet::OpDmx: {
        if (size < MinDmxSize)
            return;
        ArtDmx dmx;
        copyRecord(dmx, data, size);
        // Limited in the same way: a 42-byte datagram claiming 512 slots carries 42 - 18 = 24, and
        // 24 is what receivers see.
        const int length =
            std::min({int(ArtNet::dmxLengthOf(dmx)), size - MinDmxSize, int(sizeof(dmx.Data))});
        dmx.LengthHi = quint8(length >> 8);
        dmx.Length = quint8(length & 0xff);
        emit receivedArtDmx(dmx, sender, senderPort);
        break;
    }
    case ArtNet::OpSync: {
        if (size < MinSyncSize)
            return;
        ArtSync sync;
        copyRecord(sync, data, size);
        emit receivedArtSync(sync, sender, senderPort);
        break;
    }
    case ArtNet::OpTodData: {
        if (size < MinTodDataSize)
            return;
        ArtTodData tod;
        copyRecord(tod, data, size);
        // Counts only UIDs that arrived whole, at 6 bytes each: 40 bytes hold (40 - 28) / 6 = 2,
        // so a claimed 5 becomes 2. The result never exceeds 200.
        tod.UidCount = quint8(std::min({int(tod.UidCount), 200, (size - MinTodDataSize) / 6}));
        emit receivedArtTodData(tod, sender, senderPort);
        break;
    }
    case ArtNet::OpRdm: {
        if (size < MinRdmSize)
            return;
        ArtRdm rdm;
        copyRecord(rdm, data, size);
        emit receivedArtRdm(rdm, sender, senderPort);
        break;
    }
    default:
        break; // counted, not dispatched
    }
}
