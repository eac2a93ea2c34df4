#include "ArtNetUdpTransport.h"

#include <QDebug>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// The per-batch bookkeeping of the system call, allocated once with the transport.
struct ArtNetUdpTransport::Native
{
#ifdef __linux__
    mmsghdr messages[BatchSize];
#endif
    iovec vectors[BatchSize];
    sockaddr_in senders[BatchSize];
};

ArtNetUdpTransport::ArtNetUdpTransport(QObject* parent)
    : ArtNetTransport(parent), m_readTimer(new QTimer(this)), m_buffers(BatchSize * MaxDatagramSize),
      m_native(new Native)
{
    m_readTimer->setSingleShot(true);
    m_readTimer->setTimerType(Qt::PreciseTimer);
    m_readTimer->setInterval(ReadIntervalMs);
    connect(m_readTimer, &QTimer::timeout, this, &ArtNetUdpTransport::readTimerFired);
    std::memset(m_native, 0, sizeof(Native));
    for (int i = 0; i < BatchSize; ++i) {
        m_native->vectors[i].iov_base = m_buffers.data() + i * MaxDatagramSize;
        m_native->vectors[i].iov_len = MaxDatagramSize;
#ifdef __linux__
        m_native->messages[i].msg_hdr.msg_iov = &m_native->vectors[i];
        m_native->messages[i].msg_hdr.msg_iovlen = 1;
        m_native->messages[i].msg_hdr.msg_name = &m_native->senders[i];
#endif
    }
}

ArtNetUdpTransport::~ArtNetUdpTransport()
{
    close();
    delete m_native;
}

bool ArtNetUdpTransport::bind(quint16 port)
{
    close();
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        qDebug() << "socket failed:" << strerror(errno);
        return false;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on));
    // As large a receive buffer as we may have: a busy network sends hundreds of universes in
    // bursts at every frame, and the GUI thread must be allowed to look away for a moment.
    int size = 16 * 1024 * 1024;
#ifdef SO_RCVBUFFORCE
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof(size)) != 0)
#endif
    {
        size = INT_MAX;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    }
    sockaddr_in address;
    std::memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        qDebug() << "port" << port << ":" << strerror(errno);
        ::close(fd);
        return false;
    }
    {
        QMutexLocker lock(&m_fdLock);
        m_fd = fd;
    }
    // Datagrams the buffer holds; the kernel charges about 2.3 KB for a full ArtDmx on loopback.
    m_bufferCapacity = quint64(std::max(receiveBufferSize() / 2304, 16));
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ArtNetUdpTransport::notifierActivated);
    return true;
}

void ArtNetUdpTransport::close()
{
    m_readTimer->stop();
    delete m_notifier;
    m_notifier = nullptr;
    QMutexLocker lock(&m_fdLock);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

int ArtNetUdpTransport::receiveBufferSize() const
{
    if (m_fd < 0)
        return 0;
    int size = 0;
    socklen_t length = sizeof(size);
    ::getsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &size, &length);
    return size;
}

void ArtNetUdpTransport::send(const void* data, int size, const QHostAddress& address, quint16 port)
{
    if (address.protocol() != QAbstractSocket::IPv4Protocol)
        return;
    QMutexLocker lock(&m_fdLock);
    if (m_fd < 0)
        return;
    sockaddr_in to;
    std::memset(&to, 0, sizeof(to));
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(address.toIPv4Address());
    ::sendto(m_fd, data, size_t(size), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
}

int ArtNetUdpTransport::readDatagrams(ArtNetDatagram* out, int max)
{
    if (m_fd < 0 || max <= 0)
        return 0;
    if (max > BatchSize)
        max = BatchSize;
#ifdef __linux__
    for (int i = 0; i < max; ++i) {
        m_native->messages[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
        m_native->messages[i].msg_hdr.msg_flags = 0;
        m_native->messages[i].msg_len = 0;
    }
    int n;
    do {
        n = ::recvmmsg(m_fd, m_native->messages, unsigned(max), MSG_DONTWAIT, nullptr);
    } while (n < 0 && errno == EINTR);
    m_lastReadFull = n == max;
    if (n <= 0)
        return 0;
    m_readSinceTimer += quint64(n);
    for (int i = 0; i < n; ++i) {
        const sockaddr_in& sender = m_native->senders[i];
        // Longer datagrams arrive cut to the buffer size (MSG_TRUNC set, msg_len the bytes kept).
        const int size = int(m_native->messages[i].msg_len);
        out[i] = {static_cast<const quint8*>(m_native->vectors[i].iov_base),
                  size > MaxDatagramSize ? MaxDatagramSize : size, ntohl(sender.sin_addr.s_addr),
                  ntohs(sender.sin_port)};
    }
    return n;
#else
    int n = 0;
    while (n < max) {
        sockaddr_in& sender = m_native->senders[n];
        socklen_t length = sizeof(sender);
        const ssize_t size = ::recvfrom(m_fd, m_native->vectors[n].iov_base, MaxDatagramSize, MSG_DONTWAIT,
                                        reinterpret_cast<sockaddr*>(&sender), &length);
        if (size < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        out[n] = {static_cast<const quint8*>(m_native->vectors[n].iov_base),
                  size > MaxDatagramSize ? MaxDatagramSize : int(size), ntohl(sender.sin_addr.s_addr),
                  ntohs(sender.sin_port)};
        ++n;
    }
    m_lastReadFull = n == max;
    m_readSinceTimer += quint64(n);
    return n;
#endif
}

void ArtNetUdpTransport::notifierActivated()
{
    // Read the first datagram at once (a poll reply is not kept waiting), then switch to reading
    // on the timer while more arrive.
    m_notifier->setEnabled(false);
    m_readSinceTimer = 0;
    m_readTimer->start(ReadIntervalMs);
    emit readyRead();
}

void ArtNetUdpTransport::readTimerFired()
{
    if (m_fd < 0)
        return;
    const quint64 before = m_readSinceTimer;
    m_lastReadFull = false;
    emit readyRead();
    if (m_fd < 0)
        return; // closed by a receiver
    const quint64 read = m_readSinceTimer - before;
    m_readSinceTimer = 0;
    if (read == 0) {
        // Silence: watch the socket again.
        if (m_notifier)
            m_notifier->setEnabled(true);
        return;
    }
    // The receiver stopped with datagrams left: let the event loop run, then go on at once.
    // A read that took a quarter of what the receive buffer holds: read more often.
    if (m_lastReadFull)
        m_readTimer->start(0);
    else if (read > m_bufferCapacity / 4)
        m_readTimer->start(1);
    else
        m_readTimer->start(ReadIntervalMs);
}
