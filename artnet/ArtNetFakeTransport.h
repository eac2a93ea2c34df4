#pragma once

#include "ArtNetTransport.h"

#include <QByteArray>
#include <QList>

#include <memory>
#include <vector>

// A transport without a network for tests: records every datagram sent and delivers datagrams
// that a test injects, exactly as the real socket would (cut to the maximum size).
class ArtNetFakeTransport : public ArtNetTransport
{
    Q_OBJECT
public:
    struct Sent
    {
        QByteArray data;
        QHostAddress address;
        quint16 port;
    };

    explicit ArtNetFakeTransport(QObject* parent = nullptr);

    bool bind(quint16 port) override;
    bool isBound() const override { return m_bound; }
    void close() override;
    void send(const void* data, int size, const QHostAddress& address, quint16 port) override;
    int readDatagrams(ArtNetDatagram* out, int max) override;

    // Queues a datagram from sender:port and emits readyRead.
    void inject(const QByteArray& datagram, const QHostAddress& sender, quint16 port);
    // Makes the next bind() fail (a port in use).
    void setBindFails(bool fails) { m_bindFails = fails; }

    QList<Sent> sent;
    int bindCount = 0;
    quint16 boundPort = 0;

private:
    struct Pending
    {
        QByteArray data;
        quint32 ipv4;
        quint16 port;
    };
    QList<Pending> m_pending;
    // Copies handed out by the last readDatagrams(), each allocated with exactly the datagram's
    // size so that AddressSanitizer catches any read past its end.
    std::vector<std::unique_ptr<quint8[]>> m_delivered;
    bool m_bound = false;
    bool m_bindFails = false;
};
