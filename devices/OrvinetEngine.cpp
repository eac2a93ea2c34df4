/*
 * Sends and receives the 26-byte detect record over one datagram transport. The constructor
 * prepares the outgoing record, setMacAddress completes it and starts the timer, and each timeout
 * sends it once bindLimitedBroadcast has succeeded. Incoming datagrams are drained in a loop,
 * filtered by size, magic and kind, and passed on as a signal with the sender's address.
 */
#include "OrvinetEngine.h"

#include "NetworkDevice.h"
#include "UdpMessageSocket.h"

#include <QDebug>
#include <QStringList>
#include <QTimer>

#include <cstring>

OrvinetEngine::OrvinetEngine(const QHostAddress& host, QObject* parent)
    : OrvinetEngine(host, new UdpMessageSocket, parent)
{
}

OrvinetEngine::OrvinetEngine(const QHostAddress& host, UdpMessageTransport* transport, QObject* parent)
    : QObject(parent), m_host(host), m_socket(transport), m_heartbeat(new QTimer(this))
{
    // The destructor deletes the transport itself. Detaching it from a parent keeps that parent
    // from deleting it a second time.
    m_socket->setParent(nullptr);
    // The MAC bytes stay zero until setMacAddress fills them in.
    m_template =
        OrvinetRecord::make(DetectKind, OwnProtocol, OwnVersion, OwnProductId, host.toIPv4Address(), nullptr);
    m_heartbeat->setInterval(HeartbeatMs);
    connect(m_heartbeat, &QTimer::timeout, this, &OrvinetEngine::sendHeartbeat);
}

OrvinetEngine::~OrvinetEngine()
{
    delete m_socket;
}

void OrvinetEngine::setSubnetMask(const QString& mask)
{
    m_subnetMask = QHostAddress(mask);
}

void OrvinetEngine::setBroadcastAddress(const QString& address)
{
    m_broadcastAddress = address.isEmpty() ? QHostAddress(QHostAddress::Broadcast) : QHostAddress(address);
}

void OrvinetEngine::setMacAddress(const QString& mac)
{
    m_macAddress = mac;
    const QStringList parts = mac.split(QLatin1Char(':'));
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        // A missing part counts as zero. "1b" gives 0x1b, while "1ff" reads as a number but is
        // above 0xff and becomes zero.
        const uint byte = i < parts.size() ? parts.at(i).toUInt(&ok, 16) : 0;
        // What does not read as a byte stays zero rather than announcing a wrong address.
        m_template.mac[i] = ok && byte <= 0xff ? quint8(byte) : 0;
    }
    // Starting sends nothing at once: the first heartbeat goes out after a full interval, and a
    // further call starts the interval anew.
    m_heartbeat->start();
}

bool OrvinetEngine::bindLimitedBroadcast()
{
    m_bound = m_socket->bind(QHostAddress::AnyIPv4, Port,
                             QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
    if (!m_bound) {
        qDebug() << "OrvinetEngine Unable to bind to limited broadcast";
        return false;
    }
    // The unique connection keeps a repeated bind from handling each readyRead twice.
    connect(m_socket, &UdpMessageTransport::readyRead, this, &OrvinetEngine::processLimitedDatagrams,
            Qt::UniqueConnection);
    return true;
}

bool OrvinetEngine::isHeartbeatRunning() const
{
    return m_heartbeat->isActive();
}

void OrvinetEngine::sendHeartbeat()
{
    // The timer may run before the port is bound, and those beats are dropped.
    if (!m_bound)
        return;
    m_socket->writeDatagram(QByteArray(reinterpret_cast<const char*>(&m_template), sizeof(m_template)),
                            m_broadcastAddress, Port);
}

bool OrvinetEngine::isDetect(const OrvinetDetect& record)
{
    return std::memcmp(record.magic, OrvinetRecord::Magic, sizeof(OrvinetRecord::Magic)) == 0 &&
           OrvinetRecord::kind(record) == DetectKind;
}

void OrvinetEngine::processLimitedDatagrams()
{
    while (m_socket->hasPendingDatagrams()) {
        const qint64 size = m_socket->pendingDatagramSize();
        // An error ends this turn: reading on would spin on the same failing socket.
        if (size < 0)
            break;
        QHostAddress sender;
        quint16 senderPort = 0;
        if (size != qint64(sizeof(OrvinetDetect))) {
            // A datagram of another size still has to be read, or it would stay at the head of the
            // queue and the loop would meet it again. Reading zero bytes discards it.
            if (m_socket->readDatagram(nullptr, 0, &sender, &senderPort) < 0)
                break;
            continue;
        }
        OrvinetDetect record;
        const qint64 read =
            m_socket->readDatagram(reinterpret_cast<char*>(&record), sizeof(record), &sender, &senderPort);
        if (read < 0)
            break;
        if (read != qint64(sizeof(record)) || !isDetect(record))
            continue;
        emit receivedOrvinetDetect(record, NetworkDevice::plainAddress(sender));
    }
}
