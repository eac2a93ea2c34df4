/*
 * Stands in for the socket in memory: sends pile up in a list, while injected datagrams wait in a
 * queue that readDatagrams() empties oldest first, up to the caller's limit.
 */
#include "ArtNetFakeTransport.h"

#include <algorithm>
#include <cstring>

ArtNetFakeTransport::ArtNetFakeTransport(QObject* parent) : ArtNetTransport(parent) {}

bool ArtNetFakeTransport::bind(quint16 port)
{
    ++bindCount;
    // The attempt is counted even when it fails, and a failure leaves m_bound and boundPort as
    // they were.
    if (m_bindFails)
        return false;
    m_bound = true;
    boundPort = port;
    return true;
}

void ArtNetFakeTransport::close()
{
    m_bound = false;
}

void ArtNetFakeTransport::send(const void* data, int size, const QHostAddress& address, quint16 port)
{
    sent.append({QByteArray(static_cast<const char*>(data), size), address, port});
}

int ArtNetFakeTransport::readDatagrams(ArtNetDatagram* out, int max)
{
    // Frees the copies of the previous call, so the data pointers in out are valid only until the
    // next one.
    m_delivered.clear();
    int n = 0;
    while (n < max && !m_pending.isEmpty()) {
        const Pending pending = m_pending.takeFirst();
        const int size = std::min(pending.data.size(), MaxDatagramSize);
        std::unique_ptr<quint8[]> copy(new quint8[size_t(size)]);
        if (size > 0)
            std::memcpy(copy.get(), pending.data.constData(), size_t(size));
        out[n] = {copy.get(), size, pending.ipv4, pending.port};
        m_delivered.push_back(std::move(copy));
        ++n;
    }
    return n;
}

void ArtNetFakeTransport::inject(const QByteArray& datagram, const QHostAddress& sender, quint16 port)
{
    m_pending.append({datagram, sender.toIPv4Address(), port});
    emit readyRead();
}
