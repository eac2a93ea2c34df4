/*
 * Runs one node's TCP connection: queued requests from the node arrive as slots, and received
 * bytes are cut into frames and passed on as signals by frame type. The socket and the receive
 * timer are created on demand inside handleConnect(), so they belong to the thread that slot runs
 * in. A null m_socket means there is no stream, and the slots that use it check for that first.
 * The node's connected flag follows the stream's connected and disconnected signals.
 */
#include "ZarbSocketThread.h"

#include "NodeTcpStream.h"
#include "ProductTable.h"
#include "ZarbNode.h"

#include <QDebug>
#include <QTimer>
#include <QtEndian>

namespace {
constexpr quint16 FirmwareUpgradeType = 0x0303;
}

ZarbSocketThread::ZarbSocketThread(ZarbNode* node, StreamFactory streamFactory)
    : m_node(node), m_streamFactory(std::move(streamFactory))
{
    // An empty std::function would throw when called, so the default is filled in here and start()
    // can call the factory unchecked.
    if (!m_streamFactory)
        m_streamFactory = [](QObject* parent) { return new NodeTcpStream(parent); };
}

ZarbSocketThread::~ZarbSocketThread() = default;

// Lays out the head with all numbers in big-endian order: the magic first, then kind at offset 8,
// protocol version at 10, type at 12, firmware version at 14 and length at 16. A length of 258
// (0x0102) is stored as the bytes 01 02. Bytes after the head are left as they were.
void ZarbSocketThread::writeFrameHeader(QByteArray& frame, quint16 kind, quint16 type,
                                        quint16 firmwareVersion, quint16 length)
{
    // Must come before the data pointer is taken, since resizing can move the buffer.
    if (frame.size() < NodeFrame::HeaderSize)
        frame.resize(NodeFrame::HeaderSize);
    uchar* head = reinterpret_cast<uchar*>(frame.data());
    const QByteArray magic = NodeFrame::magic();
    std::copy(magic.cbegin(), magic.cend(), head);
    qToBigEndian<quint16>(kind, head + 8);
    qToBigEndian<quint16>(NodeFrame::ProtocolVersion, head + 10);
    qToBigEndian<quint16>(type, head + 12);
    qToBigEndian<quint16>(firmwareVersion, head + 14);
    qToBigEndian<quint16>(length, head + 16);
}

QByteArray ZarbSocketThread::makeFrame(quint16 kind, quint16 type, quint16 firmwareVersion, int length)
{
    // The length counts the payload alone: a length of 4 gives a 22-byte frame whose length field
    // says 4, with four zero bytes for the caller to fill.
    QByteArray frame(NodeFrame::HeaderSize + length, '\0');
    writeFrameHeader(frame, kind, type, firmwareVersion, quint16(length));
    return frame;
}

void ZarbSocketThread::start()
{
    // Without an address there is nothing to connect to, and an existing socket is kept, so
    // repeated calls never make a second one.
    if (m_node->address().isNull() || m_socket)
        return;
    // Queued connections can only carry argument types the meta-object system knows.
    qRegisterMetaType<QAbstractSocket::SocketError>("QAbstractSocket::SocketError");
    qRegisterMetaType<QAbstractSocket::SocketState>("QAbstractSocket::SocketState");
    m_socket = m_streamFactory(this);
    connect(m_socket, &NodeByteStream::connected, this, &ZarbSocketThread::receivedConnected);
    connect(m_socket, &NodeByteStream::disconnected, this, &ZarbSocketThread::receivedDisconnected);
    connect(m_socket, &NodeByteStream::readyRead, this, &ZarbSocketThread::readReady);
    connect(m_socket, &NodeByteStream::errorOccurred, this, &ZarbSocketThread::handleSocketError);
    connect(m_socket, &NodeByteStream::stateChanged, this, &ZarbSocketThread::handleSocketStateChanged);
}

void ZarbSocketThread::stop()
{
    // Both pointers end up null, so a second call does nothing and a later start() can make a new
    // socket.
    if (m_socket) {
        // No slot of ours may run on a half-destroyed socket.
        m_socket->disconnect(this);
        m_socket->close();
        delete m_socket;
        m_socket = nullptr;
    }
    if (m_receiveTimer) {
        m_receiveTimer->stop();
        delete m_receiveTimer;
        m_receiveTimer = nullptr;
    }
}

void ZarbSocketThread::handleConnect()
{
    // The socket is made at the first connection request, not for every node heard of.
    start();
    if (!m_socket)
        return;
    const QAbstractSocket::SocketState state = m_socket->state();
    // A repeated request leaves a running attempt or an open connection alone and does not restart
    // its time-out.
    if (state == QAbstractSocket::ConnectingState || state == QAbstractSocket::ConnectedState)
        return;
    // Another monitor program announces itself too, but serves no node protocol.
    if (!ProductTable::isMonitor(m_node->productId()))
        m_socket->connectToHost(m_node->address(), NodeFrame::TcpPort);
    if (!m_receiveTimer) {
        m_receiveTimer = new QTimer(this);
        m_receiveTimer->setSingleShot(true);
        connect(m_receiveTimer, &QTimer::timeout, this, &ZarbSocketThread::handleBeatTimeOut);
    }
    // The time counts from the request, so it covers the connection attempt as well. If bytes last
    // arrive 4 seconds after the request, the time-out comes at 15 seconds.
    m_receiveTimer->start(ReceiveTimeoutMs);
    emit started();
}

void ZarbSocketThread::handleDisConnect()
{
    if (m_socket)
        m_socket->disconnectFromHost();
}

void ZarbSocketThread::handleBeatTimeOut()
{
    // The node is not marked as disconnected here; that happens in receivedDisconnected() once the
    // stream reports it.
    if (m_socket)
        m_socket->disconnectFromHost();
}

void ZarbSocketThread::handleSendData(const QByteArray& frame)
{
    // The frame was queued in another thread and the connection may have dropped since; it is then
    // discarded, not kept for the next connection.
    if (!m_socket || !m_node->isConnected() || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    const qint64 written = m_socket->write(frame);
    // A short write is only logged; the missing bytes are not sent again.
    if (written != frame.size())
        qDebug().noquote() << QStringLiteral(
                                  "handleSendData :: Unable to send total length %1, original length %2")
                                  .arg(written)
                                  .arg(frame.size());
    m_socket->flush();
}

void ZarbSocketThread::receivedConnected()
{
    // Part of a frame left over from an earlier connection would otherwise be joined to the first
    // bytes of this one.
    m_receiveBuffer.clear();
    qDebug().noquote() << m_node->address().toString() + QStringLiteral(" : Node connected");
    m_node->setConnected(true);
}

void ZarbSocketThread::receivedDisconnected()
{
    m_receiveBuffer.clear();
    qDebug().noquote() << m_node->address().toString() + QStringLiteral(" : Node disconnected");
    m_node->setConnected(false);
}

void ZarbSocketThread::handleSocketError()
{
    if (m_socket)
        qDebug().noquote() << "Socket error:" << int(m_socket->error()) << m_socket->errorString()
                           << m_node->address().toString();
}

void ZarbSocketThread::handleSocketStateChanged(QAbstractSocket::SocketState state)
{
    Q_UNUSED(state)
}

void ZarbSocketThread::readReady()
{
    if (!m_socket)
        return;
    // Any received bytes count as a sign of life, even when they do not complete a frame.
    if (m_receiveTimer)
        m_receiveTimer->start(ReceiveTimeoutMs);
    // TCP keeps no message boundaries: one read may bring several frames or only part of one. The
    // buffer is a member so that a frame can be completed by a later read.
    m_receiveBuffer.append(m_socket->readAll());
    NodeFrame frame;
    while (m_receiveBuffer.next(&frame))
        dispatch(frame);
}

void ZarbSocketThread::dispatch(const NodeFrame& frame)
{
    // Receivers get this program's protocol constant, while the firmware version is taken from the
    // frame.
    const ushort protocol = NodeFrame::ProtocolVersion;
    const ushort version = frame.firmwareVersion;
    switch (frame.type) {
    case 0x0200:
        emit DmxGetNodeInfoReply(frame.payload, protocol, version);
        break;
    case 0x0201:
        emit DmxGetChannelLocksReply(frame.payload, protocol, version);
        break;
    case 0x0202:
        emit DmxSetChannelLocksReply(frame.payload, protocol, version);
        break;
    case 0x0203:
        emit DmxGetChannelLevelsReply(frame.payload, protocol, version);
        break;
    case 0x0204:
        emit DmxSetChannelLevelsReply(frame.payload, protocol, version);
        break;
    case 0x0205:
        emit DmxGetOutletConfigReply(frame.payload, protocol, version);
        break;
    case 0x0206:
        emit DmxSetOutletConfigReply(frame.payload, protocol, version);
        break;
    case 0x0207:
        emit DmxGetGlobalConfigReply(frame.payload, protocol, version);
        break;
    case 0x0208:
        emit DmxSetGlobalConfigReply(frame.payload, protocol, version);
        break;
    case FirmwareUpgradeType:
        emit DevFirmwareUpgradeReply(frame.payload, protocol, version);
        break;
    default:
        break; // a reply type nobody asks for
    }
}
