/*
 * Keeps the latest ArtDmx frame of one universe from one source, and derives from it a smoothed
 * frame rate, per-channel levels, a flicker check against captured values, and patch labels.
 * Packets enter through updateDmx, which always stores the frame but works out single channels
 * only once setView has created the level array. Changes collect in a bit set and a serial number,
 * which a view can pick up when it repaints. Frame timing comes from one clock shared by all
 * items.
 */
#include "ArtNetUniverseItem.h"

#include "ArtNetProtocol.h"
#include "DmxSlotLabels.h"
#include "DmxViewPreferences.h"

#include <QDomDocument>
#include <QElapsedTimer>
#include <cstring>

namespace {
qint64 monotonicMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

ArtNetUniverseItem::Clock itemClock = monotonicMs;
} // namespace

void ArtNetUniverseItem::setClock(Clock clock)
{
    // Null restores the monotonic clock. Existing items keep a window start taken from the
    // previous clock, so switch before creating items whose rate matters.
    itemClock = clock ? clock : monotonicMs;
}

ArtNetUniverseItem::ArtNetUniverseItem(const DmxValueTexts* valueTexts, const QHostAddress& source)
    : m_valueTexts(valueTexts), m_highlighted(Channels)
{
    // Until a packet is accepted, the zeroed record reads as universe 0 with no channels.
    std::memset(static_cast<void*>(&m_lastPacket), 0, sizeof(m_lastPacket));
    m_windowStart = itemClock();
    m_refreshSync = DmxViewPreferences::readBool("refreshSync");
    m_sourceAddress = source;
}

ArtNetUniverseItem::ArtNetUniverseItem(const DmxValueTexts* valueTexts, const ArtDmx& first,
                                       const QHostAddress& source)
    : ArtNetUniverseItem(valueTexts, source)
{
    updateDmx(first);
    // Must follow updateDmx, because the patch is looked up by the universe of the stored packet.
    readPatchLabels();
}

ArtNetUniverseItem::ArtNetUniverseItem(const DmxValueTexts* valueTexts, const ArtDmx& first,
                                       const QHostAddress& source, Accepted accepted)
    : ArtNetUniverseItem(valueTexts, source)
{
    updateDmx(first, accepted);
    readPatchLabels();
}

ArtNetUniverseItem::~ArtNetUniverseItem() = default;

bool ArtNetUniverseItem::isAcceptable(const ArtDmx& packet)
{
    if (std::memcmp(packet.ID, ArtNet::Id, sizeof(ArtNet::Id)) != 0)
        return false;
    if (ArtNet::opCodeOf(packet) != ArtNet::OpDmx)
        return false;
    const quint16 length = ArtNet::dmxLengthOf(packet);
    // The upper bound keeps applyLevels from reading beyond the 512 data slots.
    return length >= 1 && length <= ArtNet::DmxSlots;
}

bool ArtNetUniverseItem::updateDmx(const ArtDmx& packet)
{
    // A record that does not hold what it claims must not blank or garble the shown levels.
    if (!isAcceptable(packet))
        return false;
    updateDmx(packet, Accepted());
    return true;
}

// Checks nothing itself: the caller vouches with the Accepted tag that isAcceptable holds for the
// packet.
void ArtNetUniverseItem::updateDmx(const ArtDmx& packet, Accepted)
{
    ++m_framesInWindow;
    ++m_packetCount;
    m_idleTicks = 0;
    std::memcpy(static_cast<void*>(&m_lastPacket), &packet, sizeof(ArtDmx));
    // Until a view has been opened nobody looks at single channels.
    if (!m_levels)
        return;
    applyLevels(packet);
    if (m_refreshSync && m_view)
        emit levelsUpdated();
}

void ArtNetUniverseItem::applyLevels(const ArtDmx& packet)
{
    const int n = ArtNet::dmxLengthOf(packet);
    auto& levels = *m_levels;
    bool changed = false;
    for (int i = 0; i < Channels; ++i) {
        ChannelLevel& c = levels[size_t(i)];
        // Slots past Length are not part of the frame: they read as level 0.
        const quint8 v = i < n ? packet.Data[i] : 0;
        // Both values must match, so a channel gets one more pass after a change. Going from 10 to
        // 20, the first frame leaves previous 10 and value 20, the second brings previous to 20,
        // and the third is skipped.
        if (v == c.value && v == c.previousValue)
            continue;
        changed = true;
        // One bit per channel in 64-bit words: channel 70 is bit 6 of word 1.
        m_changed[size_t(i >> 6)] |= quint64(1) << (i & 63);
        // Runs before c.value is overwritten, since it needs the old level. With 100 captured, a
        // frame of 101 gives FlickerOver and a return to 100 gives FlickerEqual; a channel that
        // never moved stays FlickerUnchanged.
        if (c.flicker) {
            if (v != c.value)
                c.changedSinceCapture = true;
            if (c.captureValue < v)
                c.flickerResult = FlickerOver;
            else if (v < c.captureValue)
                c.flickerResult = FlickerBelow;
            else if (c.changedSinceCapture)
                c.flickerResult = FlickerEqual;
        }
        c.previousValue = c.value;
        c.value = v;
    }
    if (changed)
        ++m_levelSerial;
}

double ArtNetUniverseItem::frameRate()
{
    m_previousRate = m_rate;
    const qint64 now = itemClock();
    const qint64 elapsed = now - m_windowStart;
    // A window shorter than a second stays open and keeps counting, so frequent calls don't
    // disturb the rate.
    if (elapsed < 1000)
        return m_rate;
    double r = double(m_framesInWindow) / double(elapsed) * 1000.0;
    // 44 frames in 1100 ms make 40, averaged with a previous 30 to 35. At 2 or below the old rate
    // is ignored, so a starting stream shows its rate at once and a stopped one reaches 0 instead
    // of halving forever.
    if (m_previousRate > 2)
        r = (r + m_previousRate) / 2;
    m_rate = r;
    m_windowStart = now;
    m_framesInWindow = 0;
    return m_rate;
}

void ArtNetUniverseItem::settleFrameRate()
{
    frameRate();
}

quint16 ArtNetUniverseItem::universe() const
{
    return ArtNet::portAddressOf(m_lastPacket);
}

unsigned ArtNetUniverseItem::channelCount() const
{
    return ArtNet::dmxLengthOf(m_lastPacket);
}

void ArtNetUniverseItem::applyColours()
{
    emit coloursChanged();
}

void ArtNetUniverseItem::applyShowFunction()
{
    emit showFunctionChanged();
}

void ArtNetUniverseItem::applyRefreshSync()
{
    m_refreshSync = DmxViewPreferences::readBool("refreshSync");
    emit refreshPreferencesChanged();
}

void ArtNetUniverseItem::highlightDevices(const QList<int>& ids)
{
    for (int i = 0; i < Channels; ++i) {
        const int id = deviceId(i);
        // Id 0 means no device and is never highlighted, even if the list contains it.
        m_highlighted.setBit(i, id != 0 && ids.contains(id));
    }
    markAllChanged();
}

void ArtNetUniverseItem::markAllChanged()
{
    m_changed.fill(~quint64(0));
    ++m_levelSerial;
}

ArtNetUniverseItem::ChannelSet ArtNetUniverseItem::takeChangedChannels()
{
    // Reading clears the set, so each change is handed out only once.
    const ChannelSet changed = m_changed;
    m_changed.fill(0);
    return changed;
}

void ArtNetUniverseItem::setView(QObject* view)
{
    m_view = view;
    if (view && !m_levels) {
        m_levels = std::make_unique<std::array<ChannelLevel, Channels>>();
        // Show what was last received rather than a blank universe until the next packet.
        applyLevels(m_lastPacket);
        // Without this, the initial fill from 0 would count as a change again on the next
        // identical frame.
        for (ChannelLevel& c : *m_levels)
            c.previousValue = c.value;
    }
    // A new view has seen nothing yet.
    markAllChanged();
}

void ArtNetUniverseItem::setChannelFlicker(int index, bool on)
{
    // Before the first view there are no levels to capture, so the call has no effect.
    if (!m_levels || index < 0 || index >= Channels)
        return;
    ChannelLevel& c = (*m_levels)[size_t(index)];
    c.flicker = on;
    c.captureValue = c.value;
    c.changedSinceCapture = false;
    c.flickerResult = FlickerUnchanged;
    m_changed[size_t(index >> 6)] |= quint64(1) << (index & 63);
    ++m_levelSerial;
}

void ArtNetUniverseItem::handleCaptureStarted()
{
    for (int i = 0; i < Channels; ++i)
        setChannelFlicker(i, true);
}

void ArtNetUniverseItem::handleCaptureStopped()
{
    for (int i = 0; i < Channels; ++i)
        setChannelFlicker(i, false);
}

int ArtNetUniverseItem::deviceId(int index) const
{
    // An empty vector stands for a universe without a patch; otherwise index must be within 0 to
    // 511.
    return m_deviceIds.isEmpty() ? 0 : m_deviceIds.at(index);
}

QString ArtNetUniverseItem::functionText(int index) const
{
    return m_functionTexts.isEmpty() ? QString() : m_functionTexts.at(index);
}

void ArtNetUniverseItem::readPatchLabels()
{
    // The show keeps its patch per universe key; Art-Net is protocol 0, so the key is the
    // port-address itself.
    const DmxSlotLabels* labels = DmxSlotLabels::installed();
    if (!labels || !labels->hasPatch(universe()))
        return;
    // Both vectors get full size first, so slots without a label read as device 0 and empty text.
    m_deviceIds.fill(0, Channels);
    m_functionTexts = QVector<QString>(Channels);
    for (int slot = 0; slot < Channels; ++slot) {
        const std::optional<DmxSlotLabels::Label> label = labels->label(universe(), slot);
        if (!label)
            continue;
        m_deviceIds[slot] = label->deviceId;
        if (label->function)
            m_functionTexts[slot] = *label->function;
    }
}

// Not const, because frameRate may close the current counting window.
QDomElement ArtNetUniverseItem::toXml(QDomDocument& document)
{
    QDomElement element = document.createElement(QStringLiteral("Universe"));
    element.setAttribute(QStringLiteral("id"), int(universe()));
    // Computed like every other reader's value, so a saved project never holds a stale rate.
    element.setAttribute(QStringLiteral("Fps"), frameRate());
    return element;
}
