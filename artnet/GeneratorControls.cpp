/*
 * Produces 512-slot test frames. Setting a function builds a base pattern; each timer tick
 * advances the phase, derives a frame from the pattern and emits it for the chosen protocol.
 * Settings, pattern and last frame are guarded by m_lock, which is released before the signals go
 * out. m_frameLock covers a whole tick including its signals, so stop() can wait for one in
 * progress. Where both are needed, m_frameLock is taken first; the reverse order could deadlock.
 */
#include "GeneratorControls.h"

#include <QMutexLocker>

#include <cmath>

namespace {
// 2 pi / 512: one sine period over the 512 slots.
constexpr double SineStep = 0.01227184630308513;
} // namespace

GeneratorControls::GeneratorControls(QObject* parent)
    : QObject(parent), m_pattern(Slots, '\0')
{
    // Runs without m_lock, as no other thread can know the object during construction.
    buildPattern();
}

// The object's own destruction leaves the rate timer: it drops this
// receiver's connections directly, where a disconnect by signal and slot
// searches all of the timer's connections (quadratic when many generators go).
GeneratorControls::~GeneratorControls() = default;

QString GeneratorControls::name() const
{
    QMutexLocker locker(&m_lock);
    return m_name;
}

void GeneratorControls::setName(const QString& name)
{
    QMutexLocker locker(&m_lock);
    m_name = name;
}

quint32 GeneratorControls::firstUniverse() const
{
    QMutexLocker locker(&m_lock);
    return m_firstUniverse;
}

quint32 GeneratorControls::lastUniverse() const
{
    QMutexLocker locker(&m_lock);
    return m_lastUniverse;
}

void GeneratorControls::setFirstUniverse(quint32 universe)
{
    QMutexLocker locker(&m_lock);
    m_firstUniverse = qMin(universe, MaxUniverse);
}

void GeneratorControls::setLastUniverse(quint32 universe)
{
    QMutexLocker locker(&m_lock);
    m_lastUniverse = qMin(universe, MaxUniverse);
}

void GeneratorControls::setUniverseRange(quint32 first, quint32 last)
{
    // Both ends change under one lock, so a frame cannot pair a new first universe with an old
    // last one. Each is capped separately; their order is left to the caller.
    QMutexLocker locker(&m_lock);
    m_firstUniverse = qMin(first, MaxUniverse);
    m_lastUniverse = qMin(last, MaxUniverse);
}

qint32 GeneratorControls::protocol() const
{
    QMutexLocker locker(&m_lock);
    return m_protocol;
}

void GeneratorControls::setProtocol(qint32 protocol)
{
    QMutexLocker locker(&m_lock);
    m_protocol = protocol;
}

quint8 GeneratorControls::priority() const
{
    QMutexLocker locker(&m_lock);
    return m_priority;
}

void GeneratorControls::setPriority(quint8 priority)
{
    QMutexLocker locker(&m_lock);
    m_priority = priority;
}

bool GeneratorControls::isEnabled() const
{
    QMutexLocker locker(&m_lock);
    return m_enabled;
}

void GeneratorControls::setEnabled(bool enabled)
{
    QMutexLocker locker(&m_lock);
    m_enabled = enabled;
}

qint32 GeneratorControls::function() const
{
    QMutexLocker locker(&m_lock);
    return m_function;
}

void GeneratorControls::setFunction(qint32 function)
{
    QMutexLocker locker(&m_lock);
    m_function = function;
    // Rebuilding discards levels written by setLevels(), even when the function is set to its
    // present value. The phase is kept.
    buildPattern();
}

qint32 GeneratorControls::fps() const
{
    QMutexLocker locker(&m_lock);
    return m_fps;
}

void GeneratorControls::setFps(qint32 fps)
{
    QMutexLocker locker(&m_lock);
    m_fps = fps;
}

bool GeneratorControls::isSync() const
{
    QMutexLocker locker(&m_lock);
    return m_sync;
}

void GeneratorControls::setSync(bool sync)
{
    QMutexLocker locker(&m_lock);
    m_sync = sync;
}

void GeneratorControls::setLevels(const QByteArray& levels, int position, int length)
{
    if (position < 0 || length <= 0 || position >= Slots)
        return;
    // Limited by the request, the room left and the bytes supplied: position 510 with length 5
    // writes at most 2 slots.
    const int count = qMin(qMin(length, Slots - position), levels.size());
    QMutexLocker locker(&m_lock);
    char* pattern = m_pattern.data();
    for (int i = 0; i < count; ++i)
        pattern[position + i] = levels.at(i);
}

QByteArray GeneratorControls::pattern() const
{
    QMutexLocker locker(&m_lock);
    return m_pattern;
}

QByteArray GeneratorControls::lastFrame() const
{
    QMutexLocker locker(&m_lock);
    return m_frame.isNull() ? QByteArray(Slots, '\0') : m_frame;
}

quint16 GeneratorControls::phase() const
{
    QMutexLocker locker(&m_lock);
    return m_phase;
}

QByteArray GeneratorControls::panelLevels() const
{
    QMutexLocker locker(&m_lock);
    return m_panelLevels.isNull() ? QByteArray(Slots, '\0') : m_panelLevels;
}

bool GeneratorControls::hasPanelLevels() const
{
    QMutexLocker locker(&m_lock);
    return !m_panelLevels.isNull();
}

void GeneratorControls::setPanelLevels(const QByteArray& levels)
{
    QByteArray bounded = levels.left(Slots);
    // Cutting to 512 first keeps this count from going negative. Even empty input ends as 512
    // zeros, not a null array, so hasPanelLevels() then reports true.
    bounded.append(Slots - bounded.size(), '\0');
    QMutexLocker locker(&m_lock);
    m_panelLevels = bounded;
}

void GeneratorControls::attachTimer(QTimer* timer)
{
    // Without this, the old timer would go on driving frames alongside the new one. A null timer
    // just detaches.
    if (m_timer)
        disconnect(m_timer, &QTimer::timeout, this, &GeneratorControls::frameTimeOut);
    m_timer = timer;
    // A direct connection runs frameTimeOut() in the thread where the timer fires, which may
    // differ from the one changing the settings; hence the locks.
    if (timer)
        connect(timer, &QTimer::timeout, this, &GeneratorControls::frameTimeOut, Qt::DirectConnection);
}

void GeneratorControls::stop()
{
    // Waits for a frame being sent from another thread; later ticks see m_stopped and send
    // nothing.
    QMutexLocker frameLocker(&m_frameLock);
    QMutexLocker locker(&m_lock);
    m_stopped = true;
}

// Called with m_lock held.
void GeneratorControls::buildPattern()
{
    m_pattern.fill('\0', Slots);
    uchar* pattern = reinterpret_cast<uchar*>(m_pattern.data());
    switch (m_function) {
    case Ramp:
        for (int j = 0; j < Slots; ++j)
            pattern[j] = uchar(j % 256);
        break;
    case Alternate:
        // Rises from 0 to 255, then falls: slot 256 holds 255 and slot 511 holds 0.
        for (int j = 0; j < Slots; ++j)
            pattern[j] = uchar(j < 256 ? j : 511 - j);
        break;
    case Step:
        pattern[0] = 255;
        break;
    case Sine:
        // The sine is scaled from -1..1 to 0..255: j = 127 gives the peak 255, j = 383 gives 0.
        for (int j = 0; j < Slots; ++j)
            pattern[j] = uchar(int((std::sin(SineStep * (j + 1)) + 1.0) * 127.5));
        break;
    default:
        // Control starts dark until the panel writes its levels; On/Off does
        // not read the pattern; unknown functions send darkness.
        break;
    }
}

void GeneratorControls::setPacedOutput(bool paced)
{
    // Cleared before pacing is switched on, so a flag left from earlier does not block the first
    // paced frame.
    m_framePending.store(false);
    m_paced.store(paced);
}

void GeneratorControls::frameTimeOut()
{
    // The previous frame still waits for the receiver: this one is skipped.
    if (m_paced.load() && m_framePending.load())
        return;
    QMutexLocker frameLocker(&m_frameLock);
    quint32 first;
    quint32 last;
    qint32 protocol;
    quint8 priority;
    bool sync;
    QByteArray frame;
    {
        // One consistent snapshot of settings and pattern per frame.
        QMutexLocker locker(&m_lock);
        if (!m_enabled || m_stopped)
            return;
        // Reached only when enabled and not stopped, so a disabled generator resumes from the
        // phase where it paused.
        m_phase = (m_phase + 1) % Slots;
        const uchar* pattern = reinterpret_cast<const uchar*>(m_pattern.constData());
        if (m_frame.isNull())
            m_frame = QByteArray(Slots, '\0');
        // data() detaches from copies still held by receivers or lastFrame() callers, so their
        // frames do not change.
        uchar* out = reinterpret_cast<uchar*>(m_frame.data());
        const int phase = m_phase;
        switch (m_function) {
        case Ramp:
        case Step:
        case Sine:
            // The pattern moves towards lower slots: Step lights index 511 at phase 1 and 510 at
            // phase 2.
            for (int i = 0; i < Slots; ++i)
                out[i] = pattern[(i + phase) % Slots];
            break;
        case Alternate: {
            // Odd and even indexes fade against each other: phase 100 gives 100 for odd and
            // pattern[355] = 156 for even.
            const uchar odd = pattern[phase];
            const uchar even = pattern[(phase + 255) % Slots];
            for (int i = 0; i < Slots; ++i)
                out[i] = (i % 2) ? odd : even;
            break;
        }
        case OnOff:
            // Flips on every frame, so a full on-off cycle takes two.
            memset(out, (phase % 2) ? 255 : 0, Slots);
            break;
        default:
            memcpy(out, pattern, Slots);
            break;
        }
        first = m_firstUniverse;
        last = m_lastUniverse;
        protocol = m_protocol;
        priority = m_priority;
        sync = m_sync;
        frame = m_frame;
    }
    if (protocol == ArtNet) {
        // Raised before the emit, because a receiver may finish during it; setting the flag
        // afterwards would overwrite that release and hold back later frames.
        if (m_paced.load())
            m_framePending.store(true);
        emit sendArtDmxPackets(first, last, frame);
        if (sync)
            emit sendArtSync();
    } else if (protocol == SAcn) {
        emit sendSAcnPackets(first, last, priority, frame);
    }
}
