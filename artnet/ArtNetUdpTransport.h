#pragma once

#include "ArtNetTransport.h"

#include <QMutex>
#include <QVector>

class QSocketNotifier;
class QTimer;

// The real Art-Net socket: a non-blocking UDP socket on any IPv4 address with broadcast enabled,
// read in batches (recvmmsg on Linux) into buffers allocated once.
//
// One wake-up per datagram costs more CPU than everything done with the datagram, so while
// traffic flows the socket is not watched: it is read every ReadIntervalMs, each time draining
// what arrived meanwhile. When a read finds nothing, watching resumes and the next datagram is
// read at once.
class ArtNetUdpTransport : public ArtNetTransport
{
    Q_OBJECT
public:
    static constexpr int BatchSize = 64;
    static constexpr int ReadIntervalMs = 5;

    explicit ArtNetUdpTransport(QObject* parent = nullptr);
    ~ArtNetUdpTransport() override;

    bool bind(quint16 port) override;
    bool isBound() const override { return m_fd >= 0; }
    void close() override;
    void send(const void* data, int size, const QHostAddress& address, quint16 port) override;
    bool sendsFromAnyThread() const override { return true; }
    int readDatagrams(ArtNetDatagram* out, int max) override;

    // The socket's receive buffer size in bytes as the kernel reports it (0 when unbound).
    int receiveBufferSize() const;

private:
    void notifierActivated();
    void readTimerFired();

    int m_fd = -1;
    // Guards the descriptor against a close or rebind while another thread sends on it.
    QMutex m_fdLock;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_readTimer;
    // Datagrams read since the read timer was last started.
    quint64 m_readSinceTimer = 0;
    // The last read filled the caller's batch: more may be waiting.
    bool m_lastReadFull = false;
    quint64 m_bufferCapacity = 16;
    QVector<quint8> m_buffers; // BatchSize buffers of MaxDatagramSize bytes
    struct Native;
    Native* m_native = nullptr;
};
