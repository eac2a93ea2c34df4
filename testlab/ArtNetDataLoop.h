#pragma once

#include "ArtDmx.h"

#include <QHostAddress>
#include <QObject>
#include <QVector>

class ArtNetEngine;
class QTimer;

// The Art-Net loop of the bench's DMX tests: the driving port's test pattern
// is sent to its test node at ticks 0 to 4, what the sensing ports send back
// is kept per port, the kept data is cleared just before tick 3 so that only
// data of the steady state counts, and the loop ends at tick 5.
class ArtNetDataLoop : public QObject
{
    Q_OBJECT
public:
    static constexpr int LastTick = 5;

    // ports: the device's ports under test (Port-Addresses 0 to ports - 1).
    ArtNetDataLoop(ArtNetEngine* engine, int ports, int tickMs, QObject* parent = nullptr);
    ~ArtNetDataLoop() override;

    int ports() const { return m_sent.size(); }
    bool isRunning() const { return m_timer != nullptr; }
    int tickCount() const { return m_tickCount; }
    const ArtDmx& sent(int port) const { return m_sent.at(port); }
    const ArtDmx& received(int port) const { return m_received.at(port); }

    // Fills every sent record with its pattern ((port + slot) mod 256) and clears the received ones.
    void resetBuffers();
    // Starts the loop for the driving port, whose pattern goes to target.
    void start(int drivingPort, const QHostAddress& target);
    // Ends the loop without reporting it finished.
    void stop();

signals:
    void sendArtDmx(const ArtDmx& dmx, const QHostAddress& address);
    void showMessage(const QString& text, int milliseconds);
    void stepProgress(int value, int maximum);
    // The loop reached its last tick.
    void finished();

public slots:
    void receivedArtDmx(const ArtDmx& dmx, const QHostAddress& sender, ushort port);

private slots:
    void dataTimeout();

private:
    ArtNetEngine* m_engine;
    int m_tickMs;
    QVector<ArtDmx> m_sent;
    QVector<ArtDmx> m_received;
    QTimer* m_timer = nullptr;
    int m_tickCount = 0;
    int m_drivingPort = 0;
    QHostAddress m_target;
};
