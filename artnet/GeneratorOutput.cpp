/*
 * Cuts queued frames into slices and sends one slice per event-loop turn. A frame enters through
 * enqueue(), which posts a turn; turn() takes the front job, sends its slice without holding the
 * lock, puts an unfinished job at the back and posts the next turn. setEngine() and forget() empty
 * the queue from outside and use m_sending and m_sendingForgotten to end a frame whose slice is
 * still going out.
 */
#include "GeneratorOutput.h"

#include "ArtNetEngine.h"
#include "GeneratorControls.h"

#include <QMetaObject>
#include <algorithm>

void GeneratorOutput::setEngine(ArtNetEngine* engine)
{
    QList<Job> dropped;
    GeneratorControls* inFlight = nullptr;
    {
        QMutexLocker lock(&m_lock);
        m_engine = engine;
        dropped.swap(m_jobs);
        // The slice going out still uses the old engine; its frame ends there.
        inFlight = m_sending;
        // Makes turn() neither requeue nor acknowledge the job, so the acknowledgement below is
        // the only one. With no slice out the flag has no effect: turn() resets it for each job.
        m_sendingForgotten = true;
        waitForSlice();
    }
    for (const Job& job : qAsConst(dropped))
        job.generator->frameDelivered();
    if (inFlight)
        inFlight->frameDelivered();
}

void GeneratorOutput::enqueue(GeneratorControls* generator, quint32 first, quint32 last,
                              const QByteArray& levels, bool sync)
{
    {
        QMutexLocker lock(&m_lock);
        // A frame that cannot be sent is acknowledged at once; otherwise its paced generator would
        // never build another.
        if (!m_engine || first > last) {
            lock.unlock();
            generator->frameDelivered();
            return;
        }
        m_jobs.append(Job{generator, first, last, levels, sync});
    }
    postTurn();
}

void GeneratorOutput::forget(GeneratorControls* generator)
{
    QMutexLocker lock(&m_lock);
    m_jobs.erase(std::remove_if(m_jobs.begin(), m_jobs.end(),
                                [generator](const Job& job) { return job.generator == generator; }),
                 m_jobs.end());
    if (m_sending == generator) {
        m_sendingForgotten = true;
        waitForSlice();
    }
}

void GeneratorOutput::waitForSlice()
{
    // The wait releases m_lock, which turn() needs to clear m_sending.
    while (m_sending)
        m_sliceDone.wait(&m_lock);
}

int GeneratorOutput::waiting() const
{
    QMutexLocker lock(&m_lock);
    return m_jobs.size();
}

void GeneratorOutput::postTurn()
{
    QMutexLocker lock(&m_lock);
    if (m_turnPosted || m_jobs.isEmpty())
        return;
    m_turnPosted = true;
    // Queued even on this thread: the turn runs after the events already waiting, the rate
    // timers' among them.
    QMetaObject::invokeMethod(this, &GeneratorOutput::turn, Qt::QueuedConnection);
}

void GeneratorOutput::turn()
{
    Job job;
    ArtNetEngine* engine;
    {
        QMutexLocker lock(&m_lock);
        // Cleared before sending, so a frame enqueued during the slice can post the next turn
        // itself.
        m_turnPosted = false;
        if (m_jobs.isEmpty() || !m_engine)
            return;
        job = m_jobs.takeFirst();
        engine = m_engine;
        m_sending = job.generator;
        m_sendingForgotten = false;
    }
    // Added in 64 bits so the sum cannot wrap. Universes 0 to 999 go out as 0-255, 256-511,
    // 512-767 and 768-999.
    const quint32 sliceLast = std::min<quint64>(quint64(job.next) + SliceDatagrams - 1, job.last);
    engine->sendArtDmxPacketsFromAnyThread(job.next, sliceLast, job.levels);
    // Port-addresses end at 0x7fff: the engine sends nothing past it, so neither does this wait.
    const bool complete = sliceLast >= job.last || sliceLast >= GeneratorControls::MaxUniverse;
    if (complete && job.sync)
        engine->sendArtSyncFromAnyThread();
    bool delivered = false;
    {
        QMutexLocker lock(&m_lock);
        if (!m_sendingForgotten) {
            if (complete) {
                delivered = true;
            } else {
                job.next = sliceLast + 1;
                // To the back: the other waiting generators send their slices first.
                m_jobs.append(job);
            }
        }
        m_sending = nullptr;
        m_sliceDone.wakeAll();
    }
    if (delivered)
        job.generator->frameDelivered();
    postTurn();
}
