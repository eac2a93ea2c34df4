#include "GeneratorOutput.h"

#include "ArtNetEngine.h"
#include "GeneratorControls.h"

#include <QMetaObject>
#include <algorithm>

void GeneratorOutput::setEngine(ArtNetEngine* engine)
{
    QList<Job> dropped;
    {
        QMutexLocker lock(&m_lock);
        m_engine = engine;
        dropped.swap(m_jobs);
    }
    for (const Job& job : qAsConst(dropped))
        job.generator->frameDelivered();
}

void GeneratorOutput::enqueue(GeneratorControls* generator, quint32 first, quint32 last,
                              const QByteArray& levels, bool sync)
{
    {
        QMutexLocker lock(&m_lock);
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
    GeneratorControls* done = nullptr;
    {
        QMutexLocker lock(&m_lock);
        m_turnPosted = false;
        if (m_jobs.isEmpty() || !m_engine)
            return;
        Job job = m_jobs.takeFirst();
        const quint32 sliceLast = std::min<quint64>(quint64(job.next) + SliceDatagrams - 1, job.last);
        m_engine->sendArtDmxPacketsFromAnyThread(job.next, sliceLast, job.levels);
        // Port-addresses end at 0x7fff: the engine sends nothing past it, so neither does this wait.
        if (sliceLast >= job.last || sliceLast >= GeneratorControls::MaxUniverse) {
            if (job.sync)
                m_engine->sendArtSyncFromAnyThread();
            done = job.generator;
        } else {
            job.next = sliceLast + 1;
            // To the back: the other waiting generators send their slices first.
            m_jobs.append(job);
        }
    }
    if (done)
        done->frameDelivered();
    postTurn();
}
