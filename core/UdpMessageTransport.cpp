/*
 * Takes at most one datagram per call, so a caller drains the socket by repeating until Stop.
 */
#include "UdpMessageTransport.h"

UdpMessageTransport::Take UdpMessageTransport::takeDatagram(QByteArray* datagram, QHostAddress* sender,
                                                            qint64 maxSize)
{
    if (!hasPendingDatagrams())
        return Take::Stop;
    const qint64 size = pendingDatagramSize();
    quint16 senderPort = 0;
    if (size < 0)
        return Take::Stop;
    // Too large: removed unread, or it would stay at the head and block those behind it.
    if (size > maxSize)
        return readDatagram(nullptr, 0, sender, &senderPort) < 0 ? Take::Stop : Take::Dropped;
    datagram->resize(int(size));
    const qint64 read = readDatagram(datagram->data(), size, sender, &senderPort);
    if (read < 0)
        return Take::Stop;
    datagram->truncate(int(read));
    return Take::Datagram;
}
