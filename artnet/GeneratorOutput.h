#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QWaitCondition>

class ArtNetEngine;
class GeneratorControls;

// Sends the generators' frames on their worker thread, one bounded slice of datagrams per turn of
// that thread's event loop and the waiting generators in turn. However many generators cover
// however many universes, the GUI thread does none of this work, the rate timers keep firing
// between slices, and stopping a generator waits for one slice at most.
class GeneratorOutput : public QObject
{
    Q_OBJECT
public:
    // Datagrams sent per turn: about a millisecond of work.
    static constexpr int SliceDatagrams = 256;

    // The engine whose transport the frames go out through (it must send from any thread); null
    // sends nothing. Frames still waiting are dropped, their generators free to build the next.
    void setEngine(ArtNetEngine* engine);
    // One frame of a generator, taken on the worker thread; the generator hears frameDelivered()
    // once its last datagram (and the ArtSync when sync is set) has gone out.
    void enqueue(GeneratorControls* generator, quint32 first, quint32 last, const QByteArray& levels,
                 bool sync);
    // Drops the generator's waiting frame: none of its datagrams goes out after this returns.
    void forget(GeneratorControls* generator);
    // Frames waiting or in progress.
    int waiting() const;

private:
    struct Job
    {
        GeneratorControls* generator = nullptr;
        quint32 next = 0;
        quint32 last = 0;
        QByteArray levels;
        bool sync = false;
    };

    void turn();
    void postTurn();
    // Waits, with m_lock held, until no slice is going out.
    void waitForSlice();

    // Guards the fields below; not held while a slice goes out, so that the GUI thread never
    // queues behind the worker thread for more than that one slice.
    mutable QMutex m_lock;
    QWaitCondition m_sliceDone;
    QList<Job> m_jobs;
    ArtNetEngine* m_engine = nullptr;
    bool m_turnPosted = false;
    // The generator whose slice is going out, and whether it was forgotten meanwhile.
    GeneratorControls* m_sending = nullptr;
    bool m_sendingForgotten = false;
};
