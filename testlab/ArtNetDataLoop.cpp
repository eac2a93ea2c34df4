/*
 * Sends one port's DMX test pattern on a timer and keeps what comes back, sorted by Port-Address.
 * start() connects the engine in both directions, resets the buffers and starts the timer;
 * dataTimeout() counts the ticks while receivedArtDmx() fills the received records. The timer
 * pointer doubles as the running flag, so stop() ends reception as well as sending.
 */
#include "ArtNetDataLoop.h"

#include "ArtNetEngine.h"
#include "TestLabHooks.h"

#include <QTimer>
#include <cstring>

ArtNetDataLoop::ArtNetDataLoop(ArtNetEngine* engine, int ports, int tickMs, QObject* parent)
    : QObject(parent), m_engine(engine), m_tickMs(tickMs), m_sent(ports), m_received(ports)
{
    resetBuffers();
}

ArtNetDataLoop::~ArtNetDataLoop()
{
    stop();
}

void ArtNetDataLoop::resetBuffers()
{
    emit showMessage(QStringLiteral("Reset ArtNet buffers"), 3000);
    for (int p = 0; p < m_sent.size(); ++p) {
        ArtDmx& dmx = m_sent[p];
        std::memset(&dmx, 0, sizeof dmx);
        // Eight bytes include the terminating zero that is part of the Art-Net ID. The opcode
        // 0x5000 is stored low byte first, but the length high byte first: 0x0200 for 512 slots.
        std::memcpy(dmx.ID, "Art-Net", 8);
        dmx.OpCode[0] = 0x00;
        dmx.OpCode[1] = 0x50;
        dmx.ProtVerHi = 0;
        dmx.ProtVerLo = 14;
        dmx.SubUni = quint8(p & 0xff);
        dmx.Net = quint8((p >> 8) & 0x7f);
        dmx.LengthHi = 0x02;
        dmx.Length = 0x00;
        for (int j = 0; j < 512; ++j)
            dmx.Data[j] = quint8((p + j) % 256);
        std::memset(&m_received[p], 0, sizeof(ArtDmx));
    }
}

void ArtNetDataLoop::start(int drivingPort, const QHostAddress& target)
{
    // A run still active would leave its connections in place, and a second set would send each
    // record twice.
    stop();
    emit showMessage(QStringLiteral("Start ArtNet data"), 3000);
    m_drivingPort = drivingPort;
    m_target = target;
    m_tickCount = 0;
    m_timer = new QTimer(this);
    m_timer->setInterval(TestLabHooks::scaled(m_tickMs));
    connect(m_timer, &QTimer::timeout, this, &ArtNetDataLoop::dataTimeout);
    if (m_engine) {
        connect(this, &ArtNetDataLoop::sendArtDmx, m_engine, &ArtNetEngine::sendArtDmx);
        // Direct: the records are written inside the engine's datagram processing.
        connect(m_engine, &ArtNetEngine::receivedArtDmx, this, &ArtNetDataLoop::receivedArtDmx,
                Qt::DirectConnection);
    }
    resetBuffers();
    m_timer->start();
}

void ArtNetDataLoop::stop()
{
    if (!m_timer)
        return;
    m_timer->stop();
    if (m_engine) {
        disconnect(m_engine, &ArtNetEngine::receivedArtDmx, this, &ArtNetDataLoop::receivedArtDmx);
        disconnect(this, &ArtNetDataLoop::sendArtDmx, m_engine, &ArtNetEngine::sendArtDmx);
    }
    delete m_timer;
    m_timer = nullptr;
    m_tickCount = 0;
}

void ArtNetDataLoop::dataTimeout()
{
    if (m_tickCount == 3)
        resetBuffers();
    // stop() precedes finished(), so a slot that calls start() again finds the loop idle, and the
    // return leaves the new run's tick count alone.
    if (m_tickCount >= LastTick) {
        stop();
        emit finished();
        return;
    }
    emit stepProgress(m_tickCount, 4);
    if (m_drivingPort >= 0 && m_drivingPort < m_sent.size())
        emit sendArtDmx(m_sent.at(m_drivingPort), m_target);
    ++m_tickCount;
}

void ArtNetDataLoop::receivedArtDmx(const ArtDmx& dmx, const QHostAddress&, ushort)
{
    if (!m_timer)
        return;
    // Net 1 with SubUni 2 gives 258. Addresses beyond the ports under test are dropped.
    const int portAddress = dmx.SubUni | (dmx.Net << 8);
    if (portAddress < m_received.size())
        std::memcpy(m_received[portAddress].Data, dmx.Data, sizeof dmx.Data);
}
